#pragma once

// The system's sandbox-extension functions, reached by name at run time, and the read-only access
// token the main application issues for an application bundle.
//
// This host has no such library, so `SandboxLibrary` is our own shim with the same entry points:
// "sandbox_extension_issue_file", "APP_SANDBOX_READ" (a data symbol: a pointer to the extension
// class name), "sandbox_check", "sandbox_extension_consume" and "sandbox_extension_release". A
// token is a grant the worker cannot forge: "zelmar-read;" + the hex HMAC-SHA256 of the class and
// the path under a per-user key + ";" + the path. The key is 32 random bytes in a file of mode 0600
// owned by the user (kSandboxKeyEnvironment names another file, for tests); a key file that others
// may read or write is refused, so that only this user's processes can issue or check grants.
// "sandboxed" is a marker the service sets for its worker (kSandboxedEnvironment).
//
// The process-wide library is opened once, on first use, from any thread; a lookup that fails
// answers "Required sandbox API is unavailable: " + the name, and a library that did not open is
// never opened again.

#include "docktile/shared/dock_tile_failure.h"

#include "foundation/expected.h"
#include "foundation/url.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace zelmar {

inline constexpr const char* kSandboxKeyEnvironment = "ZELMAR_SANDBOX_KEY_FILE";
inline constexpr const char* kSandboxedEnvironment = "ZELMAR_DOCK_TILE_SANDBOXED";

using SandboxExtensionIssueFile = char* (*)(const char* extensionClass, const char* path, std::uint32_t flags);
using SandboxCheck = int (*)(pid_t pid, const char* operation, int type);
using SandboxExtensionConsume = std::int64_t (*)(const char* token);
using SandboxExtensionRelease = int (*)(std::int64_t handle);

class SandboxLibrary {
public:
    // The shim, with every entry point.
    SandboxLibrary();

    // The library of this process, opened on first use; null when it did not open.
    static const SandboxLibrary* shared();

    // The address of `name`, or null.
    void* lookup(std::string_view name) const;

    // This library with `name` missing, or answering `address`.
    SandboxLibrary without(const std::string& name) const;
    SandboxLibrary replacing(const std::string& name, void* address) const;

private:
    std::map<std::string, void*, std::less<>> entries_;
};

Expected<void*, DockTileFailure> resolveSandboxFunction(std::string_view name,
                                                        const SandboxLibrary* library = SandboxLibrary::shared());

// A read-only access token for the bundle at `bundleURL` (links resolved, standardized).
Expected<std::string, DockTileFailure> issueSandboxReadToken(const Url& bundleURL,
                                                             const SandboxLibrary* library = SandboxLibrary::shared());

// The path a token grants, when the token is genuine under this user's key.
std::optional<std::string> verifiedSandboxGrant(std::string_view token);

} // namespace zelmar
