#include "platform/system/system_info.h"

#include <algorithm>

#include <fmt/format.h>

namespace zelmar::platform {

std::string OSVersion::text() const {
    return patch == 0 ? fmt::format("{}.{}", major, minor) : fmt::format("{}.{}.{}", major, minor, patch);
}

std::string BundleInfo::identifierOrDevelopment() const {
    return identifier.value_or(std::string(kDevelopmentBundleIdentifier));
}

BundleInfo BundleInfo::fromInfoDictionary(const std::filesystem::path& bundlePath, const PlistValue& info) {
    auto text = [&info](std::string_view key) -> std::optional<std::string> {
        const PlistValue* value = info.find(key);
        const std::string* string = value ? value->asString() : nullptr;
        return string && !string->empty() ? std::optional<std::string>(*string) : std::nullopt;
    };
    BundleInfo bundle;
    bundle.identifier = text("CFBundleIdentifier");
    bundle.shortVersion = text("CFBundleShortVersionString").value_or("1.0");
    bundle.build = text("CFBundleVersion").value_or("1");
    const bool isRelease = bundle.identifier == kReleaseBundleIdentifier;
    bundle.displayName = text("CFBundleDisplayName").value_or(isRelease ? "Zelmar Vek" : "Zelmar Vek Dev");
    bundle.bundlePath = bundlePath;
    bundle.resourcePath = bundlePath / "Contents" / "Resources";
    bundle.executableName = text("CFBundleExecutable").value_or("");
    return bundle;
}

std::filesystem::path BundleInfo::executablePath() const {
    if (bundlePath.empty()) {
        return {};
    }
    const std::string name = executableName.empty() ? bundlePath.stem().string() : executableName;
    return bundlePath / "Contents" / "MacOS" / name;
}

std::optional<std::filesystem::path> SystemInfo::appGroupContainer(std::string_view groupIdentifier) const {
    if (!isPathSafeGroupIdentifier(groupIdentifier)) {
        return std::nullopt;
    }
    std::filesystem::path container = systemPath("~/Library/Group Containers/" + std::string(groupIdentifier));
    if (container.empty()) {
        return std::nullopt;
    }
    return container;
}

bool isPathSafeGroupIdentifier(std::string_view groupIdentifier) {
    return !groupIdentifier.empty() && groupIdentifier != "." && groupIdentifier != ".." &&
           groupIdentifier.find('/') == std::string_view::npos;
}

std::filesystem::path mapMacPath(std::string_view macPath, const std::filesystem::path& root,
                                 const std::filesystem::path& home) {
    std::string_view rest = macPath;
    const bool inHome = rest == "~" || rest.starts_with("~/");
    if (inHome) {
        rest.remove_prefix(1);
    } else if (!rest.starts_with('/')) {
        return {};
    }
    // Split as text: every file the simulated Mac touches passes here, and a path's own
    // component walk costs several times as much.
    std::string result = (inHome ? home : root).native();
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('/'), rest.size());
        const std::string_view component = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (component == "..") {
            return {};
        }
        if (component.empty() || component == ".") {
            continue;
        }
        if (!result.empty() && result.back() != '/') {
            result.push_back('/');
        }
        result.append(component);
    }
    return result;
}

} // namespace zelmar::platform
