#pragma once

// LinuxSystemInfo: SystemInfo of the Linux host this program runs on.
//
// - The OS version is the macOS version the platform layer presents (kDefaultOSVersion).
// - The main bundle is the ".app" folder around the running executable
//   (X.app/Contents/MacOS/<program>) read from its Info.plist; outside a bundle it has no
//   identifier (so the development one applies) and the executable's folder as its path.
// - Home is `$HOME` when it is set to an absolute path, else the account database's; the user name
//   comes from the account database. The preferences folder is
//   `$XDG_CONFIG_HOME/zelmarvek` (`~/.config/zelmarvek` when the variable is unset or relative).
// - The boot session is the kernel's boot identifier.
// - `systemPath` maps "~/…" into the home folder and "/private/tmp" to "/tmp"; other paths stay.
// - Application Support is `$XDG_DATA_HOME` (`~/.local/share` when unset or relative); app group
//   containers live in its "ZelmarVek/Group Containers" folder.

#include "platform/system/system_info.h"

#include <optional>

namespace zelmar::platform::linux_host {

class LinuxSystemInfo final : public SystemInfo {
public:
    LinuxSystemInfo();

    OSVersion osVersion() const override { return kDefaultOSVersion; }
    BundleInfo mainBundle() const override { return mainBundle_; }
    Expected<std::filesystem::path, Error> homeDirectory() const override;
    Expected<std::filesystem::path, Error> loginHomeDirectory() const override;
    Expected<std::string, Error> userName() const override;
    std::filesystem::path preferencesFolder() const override;
    std::filesystem::path systemPath(std::string_view macPath) const override;
    std::filesystem::path applicationSupport() const override;
    std::optional<std::filesystem::path> appGroupContainer(std::string_view groupIdentifier) const override;
    std::optional<std::string> environment(std::string_view name) const override;
    Expected<Uuid, Error> bootSessionUUID() const override;

private:
    BundleInfo mainBundle_;
};

// The preferences folder for an XDG_CONFIG_HOME value (absent, relative or empty: `~/.config`).
std::filesystem::path preferencesFolderFor(const std::optional<std::string>& xdgConfigHome,
                                           const std::filesystem::path& home);

// The bundle around `executable` when it sits in X.app/Contents/MacOS/; none otherwise.
std::optional<BundleInfo> bundleContaining(const std::filesystem::path& executable);

// Reads a boot identifier file such as /proc/sys/kernel/random/boot_id.
Expected<Uuid, Error> readBootSessionUUID(const std::filesystem::path& file);

} // namespace zelmar::platform::linux_host
