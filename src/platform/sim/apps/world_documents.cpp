/*
 * Sorts an address by its scheme, then by what its path is on disk, and turns it into a call of
 * `show` with an application, a key, a title and a colour. `show` launches the application, raises
 * the window it already has on that key or opens a new one, and records it in `shown_`. That map
 * alone links a window number to its content: `reveal` stores its selection there, and `shownIn`
 * and `selectionIn` read it back. Application bundles bypass `show`, as they are launched without
 * a window.
 */
#include "platform/sim/apps/world_documents.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/dock/dock_geometry.h"
#include "platform/sim/windows/world_displays.h"
#include "platform/sim/windows/world_window_actions.h"
#include "platform/sim/windows/world_windows.h"
#include "platform/sim/world.h"

#include "foundation/plist/property_list.h"

#include <algorithm>
#include <filesystem>

namespace zelmar::platform::sim {

namespace {

constexpr std::string_view kSettingsScheme = "x-apple.systempreferences";
constexpr Size kDocumentWindowSize{720, 460};
constexpr double kCascadeStep = 26;
constexpr int kCascadeSteps = 8;

constexpr std::uint32_t kFinderColor = 0xFFFFFF;
constexpr std::uint32_t kDocumentColor = 0xFBFBF8;
constexpr std::uint32_t kBrowserColor = 0xF3F6FA;
constexpr std::uint32_t kSettingsColor = 0xECECEC;

// The Contents folder decides, not the ".app" ending: a folder without one is shown in the Finder
// even when its name ends in ".app".
bool isBundle(const FileSystem& files, const std::filesystem::path& path) {
    return isFolder(files, (path / "Contents").string());
}

// A path ending in a slash has no file name, so its parent supplies it: "/a/Docs/" gives "Docs".
// The root has no name either way and is titled "/".
std::string folderTitle(const std::filesystem::path& folder) {
    const std::filesystem::path normal = folder.lexically_normal();
    const std::string name = (normal.has_filename() ? normal : normal.parent_path()).filename().string();
    return name.empty() ? std::string("/") : name;
}

} // namespace

WindowNumber WorldDocuments::open(const Url& url, std::optional<std::string> application) {
    WindowNumber window = 0;
    if (url.scheme() == kSettingsScheme) {
        const std::optional<std::string> pane = url.query();
        // The key is the whole address and the query only the title, so addresses of two panes get
        // two windows.
        window = show(kSystemSettingsIdentifier, url.absoluteString(), pane ? *pane : std::string("System Settings"),
                      kSettingsColor);
    } else if (url.scheme() == "http" || url.scheme() == "https") {
        window = show(application.value_or(std::string(kBrowserIdentifier)), url.absoluteString(), url.absoluteString(),
                      kBrowserColor);
    } else if (url.isFileURL()) {
        const std::filesystem::path path = url.path();
        // The folder's key is its normal form, so "/a/./b" and "/a/b" find the same window.
        if (isFolder(files_, path.string()) && !isBundle(files_, path)) {
            window = show(application.value_or(std::string(kFinderIdentifier)), path.lexically_normal().string(),
                          folderTitle(path), kFinderColor);
        } else if (isBundle(files_, path)) {
            const auto& bundles = world_.apps().bundles();
            const auto found = std::find_if(bundles.begin(), bundles.end(),
                                            [&path](const AppBundle& bundle) { return bundle.path == path; });
            // Only a bundle registered under this very path launches. `window` stays 0 either way,
            // so the log reads "none".
            if (found != bundles.end()) {
                static_cast<void>(world_.apps().launch(found->identifier, LaunchOptions{.activate = true}));
            }
        } else if (const std::optional<std::string> owner = application ? application : applicationFor(path)) {
            // An application named by the caller is used without looking at the extensions it
            // lists.
            window = show(*owner, path.string(), path.filename().string(), kDocumentColor);
        }
    }
    world_.calls().record("Documents", "open", {url.absoluteString()}, window != 0 ? std::to_string(window) : "none");
    return window;
}

// The first item alone decides the folder; the others add just their file names to the selection.
// An empty list returns before anything is launched or logged.
WindowNumber WorldDocuments::reveal(const std::vector<Url>& items) {
    if (items.empty()) {
        return 0;
    }
    const std::filesystem::path folder = std::filesystem::path(items.front().path()).lexically_normal().parent_path();
    const WindowNumber window = show(kFinderIdentifier, folder.string(), folderTitle(folder), kFinderColor);
    if (window != 0) {
        // A nonzero number from `show` has its entry in the map already. The new selection
        // replaces the one left by an earlier reveal.
        std::vector<std::string>& selection = shown_[window].selection;
        selection.clear();
        for (const Url& item : items) {
            selection.push_back(std::filesystem::path(item.path()).lexically_normal().filename().string());
        }
    }
    world_.calls().record("Documents", "reveal", {folder.string()}, window != 0 ? std::to_string(window) : "none");
    return window;
}

// Entries are pruned only in `show`, so a window closed since the last call of it still answers
// here.
std::optional<std::string> WorldDocuments::shownIn(WindowNumber window) const {
    const auto found = shown_.find(window);
    return found == shown_.end() ? std::nullopt : std::optional(found->second.what);
}

std::vector<std::string> WorldDocuments::selectionIn(WindowNumber window) const {
    const auto found = shown_.find(window);
    return found == shown_.end() ? std::vector<std::string>{} : found->second.selection;
}

WindowNumber WorldDocuments::show(std::string_view application, const std::string& what, const std::string& title,
                                  std::uint32_t color) {
    WorldWindows& windows = world_.windows();
    // Windows that closed, or whose application quit, show nothing any more.
    std::erase_if(shown_, [&windows](const auto& entry) { return !windows.window(entry.first); });
    // This comes before the search because the search needs the pid, and a window that is merely
    // raised still needs its application in front.
    Expected<Pid, Error> pid = world_.apps().launch(application, LaunchOptions{.activate = true});
    if (!pid) {
        return 0;
    }
    for (const auto& [number, shown] : shown_) {
        // The window can be dereferenced because the pruning above left only numbers that still
        // have one. The owner is compared too, so the same document opened in another application
        // gets a window of its own.
        if (shown.what == what && windows.window(number)->owner == *pid) {
            world_.windowActions().raise(number);
            return number;
        }
    }
    const double height = windows.primaryHeight();
    Rect area(0, 0, 1440, 900);
    if (!world_.displays().list().empty()) {
        // The display's frame is in AppKit coordinates, measured from the bottom, and windows are
        // placed from the top, hence the flip by the primary height. The fixed area above serves
        // only when no display is listed.
        area = windowServerRectFromAppKit(world_.displays().list().front().frame, height);
    }
    // Offsets run 0, 26, 52 up to 182, then start again at 0 with the ninth new window. Raised
    // windows do not advance the counter.
    const double offset = kCascadeStep * (cascade_++ % kCascadeSteps);
    SimWindowOptions options;
    // With an area at 0,0 the third window lies at x 60 + 52 = 112. A small display shrinks the
    // window: an area 600 wide gives a width of 600, not 720.
    options.frame = Rect(area.minX() + 60 + offset, area.minY() + kMenuBarHeight + 40 + offset,
                         std::min(kDocumentWindowSize.width, area.width()),
                         std::min(kDocumentWindowSize.height, area.height() - kMenuBarHeight));
    options.title = title;
    options.style = SimWindowStyle::standard();
    options.content.color = color;
    const WindowNumber number = windows.open(*pid, options);
    if (number != 0) {
        shown_[number] = Shown{what, {}};
    }
    return number;
}

// `extension` comes without its dot and is compared exactly, so "TXT" does not match "txt". A
// property list that can't be read counts as listing nothing.
bool bundleOpensExtension(const std::filesystem::path& bundle, std::string_view extension) {
    Expected<PlistValue, Error> info = readPlistFile(bundle / "Contents" / "Info.plist");
    const PlistValue* types = info ? info->find("CFBundleDocumentTypes") : nullptr;
    if (types == nullptr || types->asArray() == nullptr) {
        return false;
    }
    return std::any_of(types->asArray()->begin(), types->asArray()->end(), [extension](const PlistValue& type) {
        const PlistValue* extensions = type.find("CFBundleTypeExtensions");
        if (extensions == nullptr || extensions->asArray() == nullptr) {
            return false;
        }
        return std::any_of(extensions->asArray()->begin(), extensions->asArray()->end(),
                           [extension](const PlistValue& listed) {
                               const std::string* text = listed.asString();
                               // A document without an extension is taken only through "*"; an
                               // empty entry in the list never matches it.
                               return text != nullptr && (*text == "*" || (!extension.empty() && *text == extension));
                           });
    });
}

// `extension()` keeps the dot, which the property lists leave out: "notes.tar.gz" becomes "gz",
// while ".profile" has none and stays empty. The first match in the order of `bundles` wins, even
// one through "*", and the property lists are read again at each call.
std::optional<std::string> WorldDocuments::applicationFor(const std::filesystem::path& document) const {
    std::string extension = document.extension().string();
    if (!extension.empty()) {
        extension.erase(0, 1);
    }
    for (const AppBundle& bundle : world_.apps().bundles()) {
        if (bundleOpensExtension(bundle.path, extension)) {
            return bundle.identifier;
        }
    }
    return std::nullopt;
}

} // namespace zelmar::platform::sim
