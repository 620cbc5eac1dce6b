#pragma once

// XdgLoginItems: the login item as a freedesktop autostart entry,
// `$XDG_CONFIG_HOME/autostart/<bundle identifier>.desktop` (`~/.config` when the variable is unset
// or not an absolute path), whose Exec line starts the bundle's executable.
//
// - The folder is found again at every call, so a changed environment is followed.
// - An entry is ours when it is a regular file carrying our bundle identifier's marker key; the
//   status is `enabled` only for our entry that is not marked Hidden. Another program's entry of
//   the same name, a link in its place or a folder there is never overwritten or removed: the call
//   fails and says so, and `changeRefusal` says so before any call; so it does of an autostart
//   folder that is not a folder or cannot be written (or cannot be made there). An entry is read
//   up to `kMaxEntryBytes`: a larger file is not ours, and is never read whole.
// - Registering writes the entry through a temporary file renamed into place, so a failed write
//   leaves what was there. A missing autostart folder is made; one that cannot be made or written
//   fails with the system's reason.
// - Every look at the folder and every change of it is an outside call (platform/linux/
//   outside_reads.h): on a folder that does not answer (a file system that hangs) a change fails,
//   saying so, and leaves what was there, the status is not registered, and the refusal says that
//   the folder does not answer.
// Main thread only.

#include "platform/system/login_items.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace zelmar::platform::linux_host {

class XdgLoginItems final : public LoginItems {
public:
    // Far more than the entry registering writes for the longest executable path.
    static constexpr std::size_t kMaxEntryBytes = 64 * 1024;

    XdgLoginItems(std::string bundleIdentifier, std::filesystem::path executable);

    Expected<void, Error> registerMainApp() override;
    Expected<void, Error> unregisterMainApp() override;
    LoginItemStatus status() const override;
    std::optional<std::string> changeRefusal() const override;

    // Where the entry is kept now; empty when no folder can be named (no home, an unsafe identifier).
    std::filesystem::path entryPath() const;
    // The entry's text as registering writes it.
    std::string entryText() const;

private:
    enum class Found { missing, ours, oursHidden, foreign, link, notAFile, unreadable };
    Found inspect(const std::filesystem::path& path) const;
    // `call` of a copy of these items, a look at or a change of `path`, answered within the outside
    // deadline, else `unanswered`.
    template <class Call>
    auto answeredWithin(const std::filesystem::path& path, Call call,
                        decltype(call(std::declval<const XdgLoginItems&>())) unanswered) const;
    Expected<void, Error> changedWithin(const std::filesystem::path& path,
                                        Expected<void, Error> (XdgLoginItems::*change)() const) const;
    Expected<void, Error> registerNow() const;
    Expected<void, Error> unregisterNow() const;
    std::optional<std::string> changeRefusalOf(const std::filesystem::path& path) const;
    // What makes what was found another program's ("is a link" …); none for a missing entry or
    // our own.
    static std::optional<std::string> foreignness(Found found);
    static std::optional<Error> refusalFor(Found found, const std::filesystem::path& path);

    std::string bundleIdentifier_;
    std::filesystem::path executable_;
};

} // namespace zelmar::platform::linux_host
