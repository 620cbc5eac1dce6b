/*
 * Cuts the proposal to the limit, scans the names in use for the highest number already attached
 * to it, then counts up until a candidate is free. Scan and candidates take their shortened base
 * from the same BasePrefixes, so a numbered name made by an earlier call is recognized by the next
 * one.
 */
#include "model/palettes/unique_palette_name.h"

#include <algorithm>
#include <cstddef>
#include <map>

#include "foundation/text/text.h"
#include "model/palettes/palette_configuration.h"

namespace zelmar {

namespace {

constexpr std::size_t kLimit = kPaletteNameLimit;

bool isDigitString(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether the digit string `a` (without leading zeros) is a larger number than `b`.
bool isGreater(std::string_view a, std::string_view b) {
    // Without leading zeros the longer string is the larger number, and equal lengths compare
    // correctly as text: 10 beats 9 by length, 21 beats 19 by character.
    return a.size() != b.size() ? a.size() > b.size() : a > b;
}

std::string incremented(std::string digits) {
    for (auto position = digits.rbegin(); position != digits.rend(); ++position) {
        if (*position != '9') {
            ++*position;
            return digits;
        }
        *position = '0';
    }
    // Reached only when every digit was a 9 and carried: 99 has become 00 and now turns into 100.
    return "1" + digits;
}

// The prefixes of the base that numbered names may carry, one per number length.
class BasePrefixes {
public:
    explicit BasePrefixes(std::string_view base) : base_(base) {}

    const std::string& forSuffixLength(std::size_t suffixLength) {
        // The test keeps the unsigned subtraction from wrapping when the suffix alone fills the
        // limit.
        const std::size_t length = suffixLength >= kLimit ? 0 : kLimit - suffixLength;
        auto found = prefixes_.find(length);
        if (found == prefixes_.end()) {
            found = prefixes_.emplace(length, graphemePrefix(base_, length)).first;
        }
        return found->second;
    }

private:
    // Only a view, so the string given to the constructor must outlive this object.
    std::string_view base_;
    std::map<std::size_t, std::string> prefixes_;
};

std::string highestNumberInUse(BasePrefixes& prefixes, const std::set<std::string>& namesInUse) {
    // The bare name counts as number 1, so the first duplicate gets 2.
    std::string highest = "1";
    for (const std::string& name : namesInUse) {
        const std::size_t space = name.rfind(' ');
        if (space == std::string::npos) {
            continue;
        }
        const std::string_view digits = std::string_view(name).substr(space + 1);
        // The suffix is measured as written, zeros included: "Dock 007" has a suffix of 4, so the
        // base is cut to 76 before comparing.
        if (!isDigitString(digits) ||
            std::string_view(name).substr(0, space) != prefixes.forSuffixLength(digits.size() + 1)) {
            continue;
        }
        const std::size_t firstSignificant = digits.find_first_not_of('0');
        const std::string_view number =
            firstSignificant == std::string_view::npos ? "0" : digits.substr(firstSignificant);
        if (isGreater(number, highest)) {
            highest = number;
        }
    }
    return highest;
}

} // namespace

std::string uniquePaletteName(std::string_view proposedName, const std::set<std::string>& namesInUse) {
    const std::string base = graphemePrefix(proposedName, kLimit);
    if (!namesInUse.contains(base)) {
        return base;
    }
    BasePrefixes prefixes(base);
    std::string number = highestNumberInUse(prefixes, namesInUse);
    while (true) {
        number = incremented(std::move(number));
        const std::string suffix = " " + number;
        // Here the number has at least kLimit digits, so the subtraction cannot wrap. Keeping only
        // its last digits can hit a taken name, hence the loop.
        std::string candidate = suffix.size() > kLimit ? number.substr(number.size() - kLimit)
                                                       : prefixes.forSuffixLength(suffix.size()) + suffix;
        if (!namesInUse.contains(candidate)) {
            return candidate;
        }
    }
}

} // namespace zelmar
