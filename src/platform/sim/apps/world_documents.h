#pragma once

// WorldDocuments: what the simulated Mac's applications show when they are asked to open something,
// so that an open is seen on the simulated desktop, not only in the call log.
//
// - A folder (not a bundle) opens a window of the Finder on it, titled with its name; revealing
//   items opens the Finder's window on the folder that holds them, with those items selected.
// - A document opens a window of the application it is for: the one named, else the first
//   installed application whose document types list its extension (CFBundleDocumentTypes,
//   CFBundleTypeExtensions); the window is titled with the document's name. An application bundle
//   launches without a window of its own; a document no application takes opens nothing.
// - A web address opens a window of the simulated browser ("com.example.Browser") titled with the
//   address; a System Settings address ("x-apple.systempreferences:…") a window of System Settings
//   ("com.apple.systempreferences") titled with the pane asked for.
// - Whatever opens launches its application when it does not run and brings it to the front. A
//   document or folder that already has a window raises that window instead of opening another.
//   New windows cascade from the top left of the primary display's visible area.
// - Every open is logged as "Documents" "open" with the window's number, or "none".
// - What an item is (folder, bundle, document) is looked at through the real file system facility,
//   which gives up on a file system that hangs: such an item is taken as a document.
// Main thread only.

#include "platform/identifiers.h"
#include "platform/linux/linux_file_system.h"

#include "foundation/url.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar::platform::sim {

class World;

// Whether the bundle's document types list the extension ("*": any file).
bool bundleOpensExtension(const std::filesystem::path& bundle, std::string_view extension);

inline constexpr std::string_view kFinderIdentifier = "com.apple.finder";
inline constexpr std::string_view kBrowserIdentifier = "com.example.Browser";
inline constexpr std::string_view kSystemSettingsIdentifier = "com.apple.systempreferences";

class WorldDocuments {
public:
    explicit WorldDocuments(World& world) : world_(world) {}

    // The window that shows `url` (0: nothing opened). `application`: the bundle identifier of the
    // application asked to open it, if one was.
    WindowNumber open(const Url& url, std::optional<std::string> application = std::nullopt);
    // The Finder's window on the items' folder, with the items selected; 0 when none exists.
    WindowNumber reveal(const std::vector<Url>& items);

    // What a window opened here shows: the address or path, and the items selected in it.
    std::optional<std::string> shownIn(WindowNumber window) const;
    std::vector<std::string> selectionIn(WindowNumber window) const;

private:
    struct Shown {
        std::string what;
        std::vector<std::string> selection;
    };
    // The application's window on `what`, opened (or raised) with `title`.
    WindowNumber show(std::string_view application, const std::string& what, const std::string& title,
                      std::uint32_t color);
    std::optional<std::string> applicationFor(const std::filesystem::path& document) const;

    World& world_;
    linux_host::LinuxFileSystem files_;
    std::map<WindowNumber, Shown> shown_;
    int cascade_ = 0;
};

} // namespace zelmar::platform::sim
