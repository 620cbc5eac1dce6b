/*
 * Locates and reads a bundle's Info.plist, and answers typed questions about the parsed
 * dictionary. The typed readers go through one key lookup and treat an absent key or an unsuitable
 * type as no identifier or as false.
 */
#include "platform/files/bundles.h"

#include "platform/files/file_system.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace zelmar::platform {

namespace {

bool stringReadsTrue(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    if (text == "yes" || text == "true") {
        return true;
    }
    // The whole text must be a decimal number: "1" and "-1" read true, while "0", "1x" and "no"
    // read false. Empty text needs its own test, since there `end` also points at the terminator.
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && end != nullptr && *end == '\0' && number != 0;
}

} // namespace

std::string infoPlistPath(const Url& bundleURL) {
    return bundleURL.appendingPathComponent("Contents", DirectoryHint::isDirectory)
        .appendingPathComponent("Info.plist", DirectoryHint::notDirectory)
        .path();
}

Expected<Bytes, Error> readInfoPlistData(const FileSystem& fileSystem, const Url& bundleURL) {
    return fileSystem.readFile(infoPlistPath(bundleURL), kInfoPlistSizeLimit);
}

const PlistValue* Bundle::infoValue(std::string_view key) const {
    return info.find(key);
}

std::optional<std::string> Bundle::identifier() const {
    const PlistValue* value = infoValue("CFBundleIdentifier");
    const std::string* text = value ? value->asString() : nullptr;
    // An empty identifier counts as none, so callers never receive an empty string.
    return text && !text->empty() ? std::optional<std::string>(*text) : std::nullopt;
}

bool Bundle::infoBool(std::string_view key) const {
    const PlistValue* value = infoValue(key);
    if (!value) {
        return false;
    }
    // The types are tried in turn, and the first that fits decides; arrays and dictionaries fall
    // through to false.
    if (const std::optional<bool> flag = value->asBool()) {
        return *flag;
    }
    if (const std::optional<double> number = value->asNumber()) {
        return *number != 0;
    }
    if (const std::string* text = value->asString()) {
        return stringReadsTrue(*text);
    }
    return false;
}

} // namespace zelmar::platform
