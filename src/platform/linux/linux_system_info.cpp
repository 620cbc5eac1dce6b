/*
 * Answers questions about the host from the account database, environment variables, /proc and the
 * folders around the executable. The main bundle is looked up once, in the constructor, and handed
 * out from that stored value; the other answers here are worked out on each call, so a changed
 * variable shows in the next one. Folder getters that cannot return an error build on "/" when
 * they need a home folder and none is found.
 */
#include "platform/linux/linux_system_info.h"

#include "foundation/atomic_file.h"
#include "foundation/plist/property_list.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace zelmar::platform::linux_host {

namespace {

struct Account {
    std::string name;
    std::filesystem::path home;
};

// Asks for the real user id, not the effective one. Name and home are copied into the result
// because the entry's pointers lead into the local buffer, which ends with this call.
Expected<Account, Error> currentAccount() {
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no size to suggest, hence the fixed starting size.
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 4096);
    for (;;) {
        passwd entry{};
        passwd* found = nullptr;
        const int status = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
        // ERANGE means the entry did not fit. The buffer doubles (4096, 8192, ...) until it
        // reaches 1 MiB; after that ERANGE falls through to the error return.
        if (status == ERANGE && buffer.size() < 1024 * 1024) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (status == EINTR) {
            continue;
        }
        if (status != 0) {
            return unexpected(Error::posix(status, "Could not read the user's account"));
        }
        // A lookup may succeed with status 0 and still find nobody, so this is tested apart from
        // the status, before the entry's pointers are read.
        if (found == nullptr) {
            return unexpected(Error::posix(ENOENT, "The user has no account entry"));
        }
        return Account{entry.pw_name, entry.pw_dir};
    }
}

// Keeps an unset variable (none) apart from one set to an empty string. The view is copied first
// because getenv needs a terminated string.
std::optional<std::string> environmentValue(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
}

BundleInfo findMainBundle() {
    std::error_code status;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", status);
    if (!status) {
        if (std::optional<BundleInfo> bundle = bundleContaining(executable)) {
            return *bundle;
        }
    }
    // Reached outside a bundle and also when the link could not be read; in that case the path,
    // and so its parent folder, is empty.
    BundleInfo bundle = BundleInfo::fromInfoDictionary(executable.parent_path(), PlistValue());
    bundle.resourcePath = executable.parent_path();
    return bundle;
}

} // namespace

LinuxSystemInfo::LinuxSystemInfo() : mainBundle_(findMainBundle()) {}

Expected<std::filesystem::path, Error> LinuxSystemInfo::homeDirectory() const {
    // $HOME is the user's own word on where home is (set by login, changed by sandboxes and test
    // runs); the account database only answers when it is missing or unusable.
    if (std::optional<std::string> home = environmentValue("HOME"); home && !home->empty()) {
        if (std::filesystem::path path(*home); path.is_absolute()) {
            return path;
        }
    }
    Expected<Account, Error> account = currentAccount();
    if (!account) {
        return unexpected(std::move(account).error());
    }
    return account->home;
}

// Does not look at $HOME, so it can differ from homeDirectory().
Expected<std::filesystem::path, Error> LinuxSystemInfo::loginHomeDirectory() const {
    Expected<Account, Error> account = currentAccount();
    if (!account) {
        return unexpected(std::move(account).error());
    }
    return account->home;
}

Expected<std::string, Error> LinuxSystemInfo::userName() const {
    Expected<Account, Error> account = currentAccount();
    if (!account) {
        return unexpected(std::move(account).error());
    }
    return account->name;
}

std::filesystem::path LinuxSystemInfo::preferencesFolder() const {
    return preferencesFolderFor(environmentValue("XDG_CONFIG_HOME"), homeDirectory().value_or("/"));
}

std::filesystem::path LinuxSystemInfo::systemPath(std::string_view macPath) const {
    // The slash in the second test keeps "/private/tmpfile" out. For "/private/tmp/a" the cut
    // leaves "/a", which is mapped with "/tmp".
    if (macPath == "/private/tmp" || macPath.starts_with("/private/tmp/")) {
        return mapMacPath(macPath.substr(std::string_view("/private/tmp").size()), "/tmp", {});
    }
    if (macPath.starts_with('~')) {
        return mapMacPath(macPath, "/", homeDirectory().value_or("/"));
    }
    return mapMacPath(macPath, "/", {});
}

std::filesystem::path LinuxSystemInfo::applicationSupport() const {
    std::filesystem::path base = environmentValue("XDG_DATA_HOME").value_or("");
    if (base.empty() || base.is_relative()) {
        base = homeDirectory().value_or("/") / ".local" / "share";
    }
    return base;
}

std::optional<std::filesystem::path> LinuxSystemInfo::appGroupContainer(std::string_view groupIdentifier) const {
    // The identifier becomes a path component below, so it is checked before it is joined: an
    // absolute path on the right of `/` would replace the base folder.
    if (!isPathSafeGroupIdentifier(groupIdentifier)) {
        return std::nullopt;
    }
    return applicationSupport() / "ZelmarVek" / "Group Containers" / std::string(groupIdentifier);
}

std::optional<std::string> LinuxSystemInfo::environment(std::string_view name) const {
    return environmentValue(name);
}

Expected<Uuid, Error> LinuxSystemInfo::bootSessionUUID() const {
    return readBootSessionUUID("/proc/sys/kernel/random/boot_id");
}

std::filesystem::path preferencesFolderFor(const std::optional<std::string>& xdgConfigHome,
                                           const std::filesystem::path& home) {
    std::filesystem::path base = xdgConfigHome.value_or("");
    if (base.empty() || base.is_relative()) {
        base = home / ".config";
    }
    return base / "zelmarvek";
}

std::optional<BundleInfo> bundleContaining(const std::filesystem::path& executable) {
    const std::filesystem::path macOS = executable.parent_path();
    const std::filesystem::path contents = macOS.parent_path();
    const std::filesystem::path bundle = contents.parent_path();
    if (macOS.filename() != "MacOS" || contents.filename() != "Contents" || bundle.extension() != ".app") {
        return std::nullopt;
    }
    // An Info.plist that cannot be read does not lose the bundle: it is still returned, built from
    // an empty value.
    Expected<PlistValue, Error> info = readPlistFile(contents / "Info.plist");
    return BundleInfo::fromInfoDictionary(bundle, info ? *info : PlistValue());
}

Expected<Uuid, Error> readBootSessionUUID(const std::filesystem::path& file) {
    Expected<Bytes, Error> contents = readFile(file);
    if (!contents) {
        return unexpected(std::move(contents).error());
    }
    std::string text = stringFromBytes(*contents);
    // The kernel ends the identifier with a newline, which is cut off before the text is parsed.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    if (std::optional<Uuid> uuid = Uuid::fromString(text)) {
        return *uuid;
    }
    return unexpected(
        Error::cocoa(CocoaError::fileReadCorruptFile, "The boot identifier was not a UUID: " + text, file.string()));
}

} // namespace zelmar::platform::linux_host
