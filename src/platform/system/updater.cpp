#include "platform/system/updater.h"

#include <cctype>

namespace zelmar::platform {

namespace {

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The next run of `text` from `at`: a number (leading zeros dropped) or one other character.
std::pair<std::string, bool> nextRun(const std::string& text, std::size_t& at) {
    if (isDigit(text[at])) {
        const std::size_t begin = at;
        while (at < text.size() && isDigit(text[at])) {
            ++at;
        }
        std::string digits = text.substr(begin, at - begin);
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
        return {digits, true};
    }
    return {std::string(1, text[at++]), false};
}

} // namespace

VersionOrder compareVersions(const std::string& left, const std::string& right) {
    std::size_t l = 0;
    std::size_t r = 0;
    while (l < left.size() || r < right.size()) {
        // A missing part reads as zero, so "2" and "2.0" are the same version.
        if (l >= left.size() || r >= right.size()) {
            const std::string& rest = l >= left.size() ? right : left;
            std::size_t& at = l >= left.size() ? r : l;
            for (; at < rest.size(); ++at) {
                if (isDigit(rest[at]) && rest[at] != '0') {
                    return l >= left.size() ? VersionOrder::ascending : VersionOrder::descending;
                }
            }
            return VersionOrder::same;
        }
        const auto [a, aNumber] = nextRun(left, l);
        const auto [b, bNumber] = nextRun(right, r);
        if (aNumber && bNumber) {
            if (a.size() != b.size()) {
                return a.size() < b.size() ? VersionOrder::ascending : VersionOrder::descending;
            }
        } else if (aNumber != bNumber) {
            // A number ranks above a separator or a letter ("1.0.1" after "1.0b").
            return aNumber ? VersionOrder::descending : VersionOrder::ascending;
        }
        if (a != b) {
            return a < b ? VersionOrder::ascending : VersionOrder::descending;
        }
    }
    return VersionOrder::same;
}

} // namespace zelmar::platform
