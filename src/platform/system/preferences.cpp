#include "platform/system/preferences.h"

#include <algorithm>
#include <cctype>

namespace zelmar::platform {

namespace {

std::string lowercased(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

std::optional<bool> booleanFromText(std::string_view text) {
    const std::string lower = lowercased(text);
    if (lower == "yes" || lower == "true" || lower == "1") {
        return true;
    }
    if (lower == "no" || lower == "false" || lower == "0") {
        return false;
    }
    return std::nullopt;
}

} // namespace

AppBoolean PreferenceDomain::getAppBoolean(std::string_view key) const {
    const std::optional<PlistValue> value = copyValue(key);
    if (!value) {
        return {};
    }
    if (const std::optional<bool> boolean = value->asBool()) {
        return {*boolean, true};
    }
    if (const std::optional<double> number = value->asNumber()) {
        return {*number != 0, true};
    }
    if (const std::string* text = value->asString()) {
        if (const std::optional<bool> boolean = booleanFromText(*text)) {
            return {*boolean, true};
        }
    }
    return {};
}

bool samePreferenceValue(const std::optional<PlistValue>& a, const std::optional<PlistValue>& b) {
    if (a.has_value() != b.has_value()) {
        return false;
    }
    return !a.has_value() || *a == *b;
}

} // namespace zelmar::platform
