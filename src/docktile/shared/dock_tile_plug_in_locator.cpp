#include "docktile/shared/dock_tile_plug_in_locator.h"

#include "foundation/logging/loggers.h"
#include "foundation/plist/property_list.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>

namespace zelmar {

namespace {

namespace fs = std::filesystem;

// Information property lists are small; a larger one is not read.
constexpr std::uintmax_t kInfoPlistLimit = 8 * 1024 * 1024;

bool isDirectory(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The Info.plist of the bundle at `bundlePath`, when it is a dictionary of a bounded size.
std::optional<PlistValue> infoDictionary(const std::string& bundlePath) {
    const fs::path info = fs::path(bundlePath) / "Contents" / "Info.plist";
    std::error_code error;
    const std::uintmax_t size = fs::file_size(info, error);
    if (error || size > kInfoPlistLimit) {
        return std::nullopt;
    }
    Expected<PlistValue, Error> plist = readPlistFile(info);
    if (!plist || !plist->isDictionary()) {
        return std::nullopt;
    }
    return std::move(*plist);
}

std::optional<std::string> declaredPlugInName(const std::string& applicationPath) {
    const std::optional<PlistValue> plist = infoDictionary(applicationPath);
    if (!plist) {
        return std::nullopt;
    }
    const PlistValue* value = plist->find("NSDockTilePlugIn");
    const std::string* name = value ? value->asString() : nullptr;
    if (!name || name->empty() || *name == "." || *name == ".." || name->find('/') != std::string::npos ||
        name->find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return *name;
}

} // namespace

std::string resolvedStandardizedPath(const std::string& path) {
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(fs::path(path), error);
    if (error) {
        resolved = fs::path(path).lexically_normal();
    }
    std::string text = resolved.string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

std::optional<std::string> dockTilePlugInExecutable(const std::string& bundlePath) {
    const std::optional<PlistValue> info = infoDictionary(bundlePath);
    const PlistValue* name = info ? info->find("CFBundleExecutable") : nullptr;
    if (!name || !name->asString() || name->asString()->empty() || name->asString()->find('/') != std::string::npos) {
        return std::nullopt;
    }
    const fs::path executable = fs::path(bundlePath) / "Contents" / "MacOS" / *name->asString();
    std::error_code status;
    return fs::is_regular_file(executable, status) ? std::optional<std::string>(executable.string()) : std::nullopt;
}

std::optional<Url> locateDockTilePlugIn(const Url& applicationURL) {
    const std::string applicationPath = resolvedStandardizedPath(applicationURL.path());
    if (!isDirectory(applicationPath)) {
        return std::nullopt;
    }
    const std::optional<std::string> name = declaredPlugInName(applicationPath);
    if (!name) {
        return std::nullopt;
    }
    for (const char* folder : {"Contents/PlugIns", "Contents/Resources"}) {
        const std::string folderPath = applicationPath + "/" + folder;
        if (!isDirectory(folderPath)) {
            continue;
        }
        const std::string candidate = resolvedStandardizedPath(folderPath + "/" + *name);
        if (!candidate.starts_with(applicationPath + "/")) {
            Loggers::dockTile.error("Dock tile plug-in escapes its application bundle: %{public}s", candidate);
            continue;
        }
        if (isDirectory(candidate)) {
            return Url::fileURL(candidate, DirectoryHint::isDirectory);
        }
    }
    return std::nullopt;
}

} // namespace zelmar
