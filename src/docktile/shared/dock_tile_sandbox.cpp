#include "docktile/shared/dock_tile_sandbox.h"

#include "docktile/shared/dock_tile_plug_in_locator.h"

#include "foundation/bytes.h"
#include "foundation/libraries/crypto.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace zelmar {

namespace {

constexpr std::string_view kTokenPrefix = "zelmar-read;";
constexpr std::size_t kKeySize = 32;
const char* const kReadClassName = "com.apple.app-sandbox.read";

std::string keyPath() {
    if (const char* path = std::getenv(kSandboxKeyEnvironment); path && *path) {
        return path;
    }
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        return std::string(runtime) + "/zelmar-sandbox-extension.key";
    }
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "/tmp") + "/.zelmar-sandbox-extension.key";
}

// Reads this user's key, creating it on first use; sets errno and answers nothing when the file is
// not the user's own, private one.
std::optional<std::array<std::uint8_t, kKeySize>> userKey() {
    const std::string path = keyPath();
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        const int created = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (created >= 0) {
            std::array<std::uint8_t, kKeySize> key{};
            const int random = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
            const bool filled = random >= 0 && ::read(random, key.data(), key.size()) == kKeySize;
            if (random >= 0) {
                ::close(random);
            }
            const bool written = filled && ::write(created, key.data(), key.size()) == kKeySize;
            ::close(created);
            if (!written) {
                ::unlink(path.c_str());
                errno = EIO;
                return std::nullopt;
            }
        }
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat status {};
    std::array<std::uint8_t, kKeySize> key{};
    const bool trusted = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
                         (status.st_mode & 077) == 0;
    const bool read = trusted && ::read(fd, key.data(), key.size()) == kKeySize;
    ::close(fd);
    if (!read) {
        errno = trusted ? EIO : EPERM;
        return std::nullopt;
    }
    return key;
}

std::optional<std::string> grantMac(std::string_view extensionClass, std::string_view path) {
    const std::optional<std::array<std::uint8_t, kKeySize>> key = userKey();
    if (!key) {
        return std::nullopt;
    }
    std::string message(extensionClass);
    message.push_back('\0');
    message.append(path);
    const std::optional<Sha256Digest> mac = hmacSha256(*key, bytesOf(message));
    if (!mac) {
        errno = EIO;
        return std::nullopt;
    }
    return lowercaseHex(*mac);
}

char* issueFile(const char* extensionClass, const char* path, std::uint32_t) {
    struct stat status {};
    if (!extensionClass || !path || ::stat(path, &status) != 0) {
        if (!path || !extensionClass) {
            errno = EINVAL;
        }
        return nullptr;
    }
    const std::optional<std::string> mac = grantMac(extensionClass, path);
    if (!mac) {
        return nullptr;
    }
    const std::string token = std::string(kTokenPrefix) + *mac + ";" + path;
    char* buffer = static_cast<char*>(std::malloc(token.size() + 1));
    if (!buffer) {
        errno = ENOMEM;
        return nullptr;
    }
    std::memcpy(buffer, token.c_str(), token.size() + 1);
    return buffer;
}

int check(pid_t pid, const char*, int) {
    if (pid != ::getpid()) {
        return 0;
    }
    const char* marker = std::getenv(kSandboxedEnvironment);
    return marker && std::string_view(marker) == "1" ? 1 : 0;
}

std::int64_t consume(const char* token) {
    if (!token || !verifiedSandboxGrant(token)) {
        errno = EPERM;
        return -1;
    }
    return 1;
}

int release(std::int64_t) {
    return 0;
}

} // namespace

const SandboxLibrary* SandboxLibrary::shared() {
    static const SandboxLibrary library;
    return &library;
}

SandboxLibrary::SandboxLibrary()
    : entries_{{"sandbox_extension_issue_file", reinterpret_cast<void*>(&issueFile)},
               {"APP_SANDBOX_READ", const_cast<void*>(static_cast<const void*>(&kReadClassName))},
               {"sandbox_check", reinterpret_cast<void*>(&check)},
               {"sandbox_extension_consume", reinterpret_cast<void*>(&consume)},
               {"sandbox_extension_release", reinterpret_cast<void*>(&release)}} {}

void* SandboxLibrary::lookup(std::string_view name) const {
    const auto entry = entries_.find(name);
    return entry == entries_.end() ? nullptr : entry->second;
}

SandboxLibrary SandboxLibrary::without(const std::string& name) const {
    SandboxLibrary library = *this;
    library.entries_.erase(name);
    return library;
}

SandboxLibrary SandboxLibrary::replacing(const std::string& name, void* address) const {
    SandboxLibrary library = *this;
    library.entries_[name] = address;
    return library;
}

Expected<void*, DockTileFailure> resolveSandboxFunction(std::string_view name, const SandboxLibrary* library) {
    void* address = library ? library->lookup(name) : nullptr;
    if (!address) {
        return unexpected(DockTileFailure{"Required sandbox API is unavailable: " + std::string(name)});
    }
    return address;
}

Expected<std::string, DockTileFailure> issueSandboxReadToken(const Url& bundleURL, const SandboxLibrary* library) {
    Expected<void*, DockTileFailure> issue = resolveSandboxFunction("sandbox_extension_issue_file", library);
    if (!issue) {
        return unexpected(issue.error());
    }
    Expected<void*, DockTileFailure> readClass = resolveSandboxFunction("APP_SANDBOX_READ", library);
    if (!readClass) {
        return unexpected(readClass.error());
    }
    const std::string path = resolvedStandardizedPath(bundleURL.path());
    const auto issueFunction = reinterpret_cast<SandboxExtensionIssueFile>(*issue);
    const char* className = *static_cast<const char* const*>(*readClass);
    errno = 0;
    char* issued = issueFunction(className, path.c_str(), 0);
    if (!issued) {
        return unexpected(
            DockTileFailure{"Could not grant read-only access to " + path + ": " + std::to_string(errno)});
    }
    std::string token(issued);
    std::free(issued);
    if (token.empty() || token.size() > 4096) {
        return unexpected(DockTileFailure{"Invalid sandbox extension token length"});
    }
    return token;
}

std::optional<std::string> verifiedSandboxGrant(std::string_view token) {
    if (!token.starts_with(kTokenPrefix)) {
        return std::nullopt;
    }
    const std::string_view rest = token.substr(kTokenPrefix.size());
    const std::size_t separator = rest.find(';');
    if (separator == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view mac = rest.substr(0, separator);
    const std::string path(rest.substr(separator + 1));
    const std::optional<std::string> expected = grantMac(kReadClassName, path);
    if (!expected || !constantTimeEquals(*expected, mac)) {
        return std::nullopt;
    }
    return path;
}

} // namespace zelmar
