#pragma once

// SystemInfo: facts about the system and this program: the OS version, the main bundle, the
// user's folders, the test host and the boot session. Every operation is safe from any thread.
//
// - `systemPath` maps a literal macOS path ("/Applications", "~/Library/Preferences",
//   "/System/Library/CoreServices/Dock.app") to where it lives on this host: the identity on a
//   Mac, a place under the simulated Mac's root here. Relative paths and paths that climb out with
//   ".." are refused (answered with an empty path).
// - `preferencesFolder` is where preference domains are stored, one `<domain>.plist` each.
// - `applicationSupport` is the user's Application Support folder and `appGroupContainer` the
//   container of an app group, absent when the system gives none; both are named, never created.
//   By default they are "~/Library/Application Support" and "~/Library/Group Containers/<id>"
//   mapped by `systemPath`.
// - `isTestHost` follows the test harness's own marker: the environment variable
//   "XCTestConfigurationFilePath", which our test runners set.
//
// MemoryPressure, the system's reports of memory pressure, is a facility of its own beside it: its
// reports come from the machine the program runs on, whatever host gives the other facts.

#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/observation/signal.h"
#include "foundation/plist/plist_value.h"
#include "foundation/uuid.h"

#include <compare>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace zelmar::platform {

struct OSVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;

    // "26.6" or "26.6.1".
    std::string text() const;
    auto operator<=>(const OSVersion&) const = default;
};

// The macOS version the platform layer presents unless told otherwise.
inline constexpr OSVersion kDefaultOSVersion{26, 6, 0};

inline constexpr std::string_view kReleaseBundleIdentifier = "co.orvento.ZelmarVek";
inline constexpr std::string_view kDevelopmentBundleIdentifier = "co.orvento.ZelmarVek.dev";
inline constexpr std::string_view kTestHostEnvironmentVariable = "XCTestConfigurationFilePath";

struct BundleInfo {
    std::optional<std::string> identifier;
    std::string shortVersion = "1.0";
    std::string build = "1";
    std::string displayName;
    std::filesystem::path bundlePath;
    std::filesystem::path resourcePath;
    // CFBundleExecutable; empty when the Info.plist names none.
    std::string executableName;

    // The identifier, or the development one when the bundle has none.
    std::string identifierOrDevelopment() const;
    // Contents/MacOS/<executable>, named after the bundle when its Info.plist names no executable.
    std::filesystem::path executablePath() const;

    // Reads the facts of a bundle at `bundlePath` from its Info.plist dictionary. Missing or
    // non-text values fall back: version "1.0", build "1", and the display name that matches a
    // release or development identifier.
    static BundleInfo fromInfoDictionary(const std::filesystem::path& bundlePath, const PlistValue& info);
    bool operator==(const BundleInfo&) const = default;
};

class SystemInfo {
public:
    virtual ~SystemInfo() = default;

    virtual OSVersion osVersion() const = 0;
    bool isAtLeast(int major, int minor) const { return osVersion() >= OSVersion{major, minor, 0}; }

    virtual BundleInfo mainBundle() const = 0;
    virtual Expected<std::filesystem::path, Error> homeDirectory() const = 0;
    virtual Expected<std::string, Error> userName() const = 0;
    // The home the user's account names, which the environment may have moved `homeDirectory` from.
    virtual Expected<std::filesystem::path, Error> loginHomeDirectory() const { return homeDirectory(); }
    virtual std::filesystem::path preferencesFolder() const = 0;
    virtual std::filesystem::path systemPath(std::string_view macPath) const = 0;
    virtual std::filesystem::path applicationSupport() const { return systemPath("~/Library/Application Support"); }
    virtual std::optional<std::filesystem::path> appGroupContainer(std::string_view groupIdentifier) const;

    virtual std::optional<std::string> environment(std::string_view name) const = 0;
    bool isTestHost() const { return environment(kTestHostEnvironmentVariable).has_value(); }

    virtual Expected<Uuid, Error> bootSessionUUID() const = 0;
};

// The levels of one memory-pressure report; a report may name several.
enum class MemoryPressureLevel : std::uint8_t { normal = 1, warning = 2, critical = 4 };

class MemoryPressureLevels {
public:
    MemoryPressureLevels() = default;
    MemoryPressureLevels(std::initializer_list<MemoryPressureLevel> levels) {
        for (const MemoryPressureLevel level : levels) {
            bits_ |= static_cast<std::uint8_t>(level);
        }
    }
    bool contains(MemoryPressureLevel level) const { return (bits_ & static_cast<std::uint8_t>(level)) != 0; }
    bool empty() const { return bits_ == 0; }
    bool operator==(const MemoryPressureLevels&) const = default;

private:
    std::uint8_t bits_ = 0;
};

// MemoryPressure: each report the system makes of memory pressure, delivered on the main thread in
// a main task of its own (never inside the call that caused it). Main thread only.
class MemoryPressure {
public:
    virtual ~MemoryPressure() = default;
    virtual Signal<MemoryPressureLevels>& reports() = 0;
};

// Maps an absolute macOS path under `root` (and "~/..." under `home`): the shared rule of every
// host that keeps the Mac's folders under a root of its own. Answers an empty path for relative
// paths and for paths that climb out with "..".
// Whether a text can name an app group's folder: not empty, no "/", not "." or "..".
bool isPathSafeGroupIdentifier(std::string_view groupIdentifier);

std::filesystem::path mapMacPath(std::string_view macPath, const std::filesystem::path& root,
                                 const std::filesystem::path& home);

} // namespace zelmar::platform
