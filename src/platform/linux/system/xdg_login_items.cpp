/*
 * Keeps one autostart entry for the program and answers whether it is there, and whether it may be
 * changed. The entry's path is worked out afresh from the environment and the bundle identifier,
 * and what lies at that path is sorted into a `Found` value, on which registering, unregistering,
 * the status and the refusal text all decide. The public calls that touch the disk hand their
 * work, on a copy of the object, to a call with a deadline, and bring a ready answer for when it
 * passes. The text written and the text looked for share one marker line, which is how an entry is
 * known again later.
 */
#include "platform/linux/system/xdg_login_items.h"

#include "platform/files/file_system.h"
#include "platform/linux/outside_reads.h"

#include "foundation/atomic_file.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace zelmar::platform::linux_host {

namespace {

// Both `entryText` and `inspect` build the marker line from this key. If it changes, entries
// already written read as foreign, and can then be neither replaced nor removed from here.
constexpr std::string_view kMarkerKey = "X-Zelmar-Bundle-Identifier=";

// The identifier becomes a single path component, so a '/' would put the entry in another folder.
// It also becomes the end of the marker line, which a newline would split in two, so that
// `inspect` would not find it.
bool isSafeFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    for (const char c : name) {
        // The cast matters where char is signed: bytes of 0x80 and above, as in UTF-8 names, would
        // be negative there and count as control characters.
        if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            return false;
        }
    }
    return true;
}

// The Exec key's quoting: the whole path in double quotes with the shell's specials escaped by a
// backslash, then the desktop entry's own escaping of every backslash; a field code's % is doubled.
std::string execArgument(const std::string& path) {
    std::string quoted = "\"";
    for (const char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        }
        quoted += c == '%' ? std::string("%%") : std::string(1, c);
    }
    quoted += '"';
    // This has to be a second pass, since it also doubles the backslashes the first one added. A
    // '$' in the path becomes \$ and then \\$; a backslash becomes two and then four.
    std::string escaped;
    for (const char c : quoted) {
        escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    return escaped;
}

// `execArgument` passes control characters through unchanged, so a newline in the path would end
// the Exec line and begin another key. `registerNow` turns such a path down first.
bool hasControlCharacters(const std::string& text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            return true;
        }
    }
    return false;
}

Error refused(const std::filesystem::path& path, const std::string& why) {
    return Error::posix(EEXIST, "The login item could not be changed: " + path.string() + " " + why + ".",
                        path.string());
}

Error systemError(const std::error_code& code, const std::string& what, const std::filesystem::path& path) {
    return Error::posix(code.value(),
                        "The login item could not be changed: " + what + " " + path.string() + ": " + code.message() +
                            ".",
                        path.string());
}

// A variable that is unset, empty or relative is passed over: with XDG_CONFIG_HOME=conf and
// HOME=/home/u the answer is /home/u/.config. With neither usable the result is empty, which
// `entryPath` passes on.
std::filesystem::path configHome() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
        return xdg;
    }
    if (const char* home = std::getenv("HOME"); home && *home && std::filesystem::path(home).is_absolute()) {
        return std::filesystem::path(home) / ".config";
    }
    return {};
}

// Why no entry can be written in `folder` now, with the path at fault: the folder, or where it
// must be made, the nearest of its parents that is there.
std::optional<std::pair<std::filesystem::path, std::string>> folderProblem(const std::filesystem::path& folder) {
    std::filesystem::path existing = folder;
    std::error_code error;
    // Climbs until something exists: for /home/u/.config/autostart with no .config yet, /home/u is
    // the folder judged. The root is its own parent, which ends the climb. A lookup that fails for
    // another reason than absence gives no problem, as nothing is known of the folder.
    while (!std::filesystem::exists(existing, error)) {
        if (error || existing == existing.parent_path()) {
            return std::nullopt;
        }
        existing = existing.parent_path();
    }
    if (!std::filesystem::is_directory(existing, error)) {
        return std::pair(existing, std::string("is not a folder"));
    }
    // Making a file or folder inside a folder takes both write and search permission on it.
    if (::access(existing.c_str(), W_OK | X_OK) != 0) {
        return std::pair(existing, std::string("cannot be written"));
    }
    return std::nullopt;
}

// What an autostart folder that does not answer (a file system that hangs) answers in words.
std::string unansweredFolder(const std::filesystem::path& path) {
    return path.parent_path().string() + " does not answer";
}

} // namespace

XdgLoginItems::XdgLoginItems(std::string bundleIdentifier, std::filesystem::path executable)
    : bundleIdentifier_(std::move(bundleIdentifier)), executable_(std::move(executable)) {}

std::filesystem::path XdgLoginItems::entryPath() const {
    const std::filesystem::path home = configHome();
    // Callers read the empty path each in their own way: registering fails, unregistering succeeds
    // with nothing to do, the status is not registered, and no refusal is given.
    if (home.empty() || !isSafeFileName(bundleIdentifier_)) {
        return {};
    }
    // The suffix is appended as text because identifiers hold dots: replacing the extension of
    // org.example.app would give org.example.desktop.
    return home / "autostart" / (bundleIdentifier_ + ".desktop");
}

std::string XdgLoginItems::entryText() const {
    std::ostringstream text;
    text << "[Desktop Entry]\n"
         << "Type=Application\n"
         << "Name=Zelmar Vek\n"
         << "Exec=" << execArgument(executable_.string()) << "\n"
         << "X-GNOME-Autostart-enabled=true\n"
         << kMarkerKey << bundleIdentifier_ << "\n";
    return text.str();
}

// The words follow a path in a sentence, both in `refused` and in `changeRefusalOf`. An unreadable
// entry counts as foreign, since it cannot be shown to be ours. A hidden entry of ours does not,
// so it can be registered over or removed.
std::optional<std::string> XdgLoginItems::foreignness(Found found) {
    switch (found) {
    case Found::link:
        return "is a link";
    case Found::foreign:
        return "belongs to another program";
    case Found::notAFile:
        return "is not a file";
    case Found::unreadable:
        return "cannot be read";
    case Found::missing:
    case Found::ours:
    case Found::oursHidden:
        break;
    }
    return std::nullopt;
}

std::optional<Error> XdgLoginItems::refusalFor(Found found, const std::filesystem::path& path) {
    const std::optional<std::string> what = foreignness(found);
    return what ? std::optional(refused(path, *what + "; it was left alone")) : std::nullopt;
}

XdgLoginItems::Found XdgLoginItems::inspect(const std::filesystem::path& path) const {
    std::error_code error;
    // The status is that of the name itself, so a link is seen as a link and not as the file it
    // points to.
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    // Tested before `error`, which may be set for a missing file too. The other way round, a
    // missing entry would count as unreadable and the first registration would be refused.
    if (status.type() == std::filesystem::file_type::not_found) {
        return Found::missing;
    }
    if (error) {
        return Found::unreadable;
    }
    if (std::filesystem::is_symlink(status)) {
        return Found::link;
    }
    if (!std::filesystem::is_regular_file(status)) {
        return Found::notAFile;
    }
    // Far more than any entry registering writes: a larger file is not ours, and is not read whole.
    const Expected<Bytes, Error> contents = readFile(path, kMaxEntryBytes);
    if (!contents) {
        return contents.error().is(ErrorDomain::cocoa, CocoaError::fileReadTooLarge) ? Found::foreign
                                                                                     : Found::unreadable;
    }
    bool ours = false;
    bool hidden = false;
    const std::string marker = std::string(kMarkerKey) + bundleIdentifier_;
    std::istringstream file(std::string(contents->begin(), contents->end()));
    // Whole lines are compared, so the marker of org.a does not match an entry of org.a.b. The two
    // lines may stand anywhere in the file, in either order.
    for (std::string line; std::getline(file, line);) {
        ours = ours || line == marker;
        hidden = hidden || line == "Hidden=true";
    }
    if (!ours) {
        return Found::foreign;
    }
    return hidden ? Found::oursHidden : Found::ours;
}

template <class Call>
auto XdgLoginItems::answeredWithin(const std::filesystem::path& path, Call call,
                                   decltype(call(std::declval<const XdgLoginItems&>())) unanswered) const {
    // The job holds a copy of the object, not a pointer to it, so it does not depend on how long
    // this object lives. Callers capture `path` by value for the same reason.
    return writeWithin(
        path.string(), platform::kOutsideReadDeadline, [self = *this, call = std::move(call)] { return call(self); },
        std::move(unanswered));
}

Expected<void, Error> XdgLoginItems::changedWithin(const std::filesystem::path& path,
                                                   Expected<void, Error> (XdgLoginItems::*change)() const) const {
    // Without a path there is no folder to wait for, and both changes return before they touch the
    // disk.
    if (path.empty()) {
        return (this->*change)();
    }
    return answeredWithin(
        path, [change](const XdgLoginItems& self) { return (self.*change)(); },
        Expected<void, Error>(unexpected(Error::posix(
            ETIMEDOUT, "The login item could not be changed: " + unansweredFolder(path) + ".", path.string()))));
}

Expected<void, Error> XdgLoginItems::registerMainApp() {
    return changedWithin(entryPath(), &XdgLoginItems::registerNow);
}

Expected<void, Error> XdgLoginItems::unregisterMainApp() {
    return changedWithin(entryPath(), &XdgLoginItems::unregisterNow);
}

Expected<void, Error> XdgLoginItems::registerNow() const {
    const std::filesystem::path path = entryPath();
    if (path.empty()) {
        return unexpected(Error::posix(ENOENT, "The login item could not be changed: there is no autostart folder."));
    }
    if (executable_.empty() || !executable_.is_absolute() || hasControlCharacters(executable_.string())) {
        return unexpected(Error::posix(EINVAL, "The login item could not be changed: the application's executable "
                                               "has no usable path."));
    }
    // Looked at before the folder is made, so a refused registration changes nothing on disk. A
    // hidden entry of ours passes and is replaced by text without the Hidden line, which makes the
    // status enabled again.
    const Found found = inspect(path);
    if (std::optional<Error> refusal = refusalFor(found, path)) {
        return unexpected(std::move(*refusal));
    }
    const std::filesystem::path folder = path.parent_path();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return unexpected(systemError(error, "could not make the folder", folder));
    }
    // The temporary file gets a fresh name of its own, created exclusively: nothing another program
    // put in the folder (a link, a FIFO) is opened or written through.
    const std::string text = entryText();
    AtomicWriteOptions options = givenUpReplacesNothing();
    options.links = AtomicWriteOptions::Links::replace;
    if (auto written = writeFileAtomically(
            path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), options);
        !written) {
        return unexpected(systemError(std::error_code(static_cast<int>(written.error().code), std::generic_category()),
                                      "could not write", path));
    }
    return {};
}

Expected<void, Error> XdgLoginItems::unregisterNow() const {
    const std::filesystem::path path = entryPath();
    if (path.empty()) {
        return {};
    }
    const Found found = inspect(path);
    // Nothing to remove counts as success, so unregistering twice is no error. The same holds if
    // the entry goes away after this look, because `remove` reports no error for a missing file.
    if (found == Found::missing) {
        return {};
    }
    if (std::optional<Error> refusal = refusalFor(found, path)) {
        return unexpected(std::move(*refusal));
    }
    std::error_code error;
    std::filesystem::remove(path, error);
    if (error) {
        return unexpected(systemError(error, "could not remove", path));
    }
    return {};
}

std::optional<std::string> XdgLoginItems::changeRefusal() const {
    const std::filesystem::path path = entryPath();
    if (path.empty()) {
        return std::nullopt;
    }
    return answeredWithin(
        path, [path](const XdgLoginItems& self) { return self.changeRefusalOf(path); },
        std::optional<std::string>("The login item cannot be changed: " + unansweredFolder(path) + "."));
}

std::optional<std::string> XdgLoginItems::changeRefusalOf(const std::filesystem::path& path) const {
    if (const std::optional<std::string> what = foreignness(inspect(path))) {
        return "The login item cannot be changed: " + path.string() + " " + *what + ". Remove it to let " +
               "Zelmar Vek open at login.";
    }
    if (const auto problem = folderProblem(path.parent_path())) {
        // Compared with the exact words `folderProblem` returns. If they are changed there alone,
        // a file in the folder's place would get the advice to make it writable.
        const bool notAFolder = problem->second == "is not a folder";
        return "The login item cannot be changed: " + problem->first.string() + " " + problem->second + ". " +
               (notAFolder ? "Remove it" : "Make it writable") + " to let Zelmar Vek open at login.";
    }
    return std::nullopt;
}

LoginItemStatus XdgLoginItems::status() const {
    const std::filesystem::path path = entryPath();
    if (path.empty()) {
        return LoginItemStatus::notRegistered;
    }
    // An entry that does not answer is taken as none: nothing is known to start the program.
    const bool ours = answeredWithin(
        path, [path](const XdgLoginItems& self) { return self.inspect(path) == Found::ours; }, false);
    return ours ? LoginItemStatus::enabled : LoginItemStatus::notRegistered;
}

} // namespace zelmar::platform::linux_host
