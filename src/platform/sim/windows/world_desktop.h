#pragma once

// WorldDesktop: what the simulated Mac shows on its desktops: each display's desktop picture, and
// the windows that draw it.
//
// - Pictures: a display shows the picture file set for it, else the appearance's built-in one: the
//   system's default desktop picture (`defaultPicturePath`, "DefaultDesktop.heic", holding PNG data
//   since this platform decodes no HEIC) in the light appearance, `darkPicturePath` in the dark.
//   The default file is written on first use of the desktop, the dark one when it is first shown; a
//   test may remove them afterwards. A file an earlier desktop drew is kept while its stamp beside it
//   (`drawnStampPath`) still holds: the drawing unchanged and the file as it was written.
//   A display may also show no picture at all (`setNoPicture`).
// - Windows: per display the Dock's desktop window (owner "Dock", title "Desktop Picture", while the
//   Dock runs) and the window manager's (owner "WindowManager", bundle "com.apple.WindowManager",
//   title "Wallpaper"), both at the desktop level, on screen, covering the display and ignoring the
//   mouse. They stand behind every other window, the Dock's in front of the window manager's, and
//   keep their numbers (below any application window's) while their display stays attached.
// - Pixels (`copyWindow`): either window shows the display's picture filling it (scaled to cover
//   and centred) at the display's pixel size; a picture file that does not decode shows the default
//   picture, and without that black. Between copies a picture is kept at no more pixels than it
//   has: the built-in ones, drawn small, are not held at the size of the display. `drawPartly` makes the next copies of
//   the Dock's window on a display come out half drawn: the rows below the middle stay transparent. The window server's
//   image call (F10) copies them; it can be taken away.
// - `changed` is posted when a display's picture changes (the appearance's pictures included).
//   `pictureRevision` changes at once with any input of `picturePath` (a setting, the displays, the
//   appearance), so that readers need not build the paths to know they are the same.
// The control calls are for the main thread; `copyWindow` and the window list may be read from any
// thread, as the window server is.

#include "platform/identifiers.h"
#include "platform/sim/windows/world_windows.h"

#include "foundation/async/executors/executor.h"
#include "foundation/geometry.h"
#include "foundation/image/image.h"
#include "foundation/observation/signal.h"

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelmar::platform::sim {

class World;

inline constexpr std::string_view kDefaultDesktopPicturePath = "/System/Library/CoreServices/DefaultDesktop.heic";
inline constexpr std::string_view kDarkDesktopPicturePath = "/System/Library/Desktop Pictures/Dusk.png";
inline constexpr std::string_view kWindowManagerBundleIdentifier = "com.apple.WindowManager";
// The window manager has no application record here, only this process identifier.
inline constexpr Pid kWindowManagerPid = 150;

struct DesktopWindow {
    SimWindow window;
    DisplayID display = 0;
    std::string ownerName;
    std::optional<std::string> bundleIdentifier;
};

// The picture file decoded to cover `wide` × `high` pixels, cut to that shape and centred; kept at
// its own pixels when it has fewer. Nothing when it cannot be read.
std::optional<ImageRepresentation> decodedPicture(const std::filesystem::path& path, int wide, int high);

// The simulated desktop's own picture: a diagonal wash from sky to rose (dusk blues in the dark
// appearance) with two soft glows, at any size.
ImageRepresentation simDesktopPicture(int pixelsWide, int pixelsHigh, bool dark);

// Beside a built-in picture's file: what it was drawn from, and the file as it was written.
std::filesystem::path drawnStampPath(const std::filesystem::path& picture);
// Whether `picture` still holds the built-in picture (of the dark appearance or not) as drawn now:
// its stamp holds. A World started again keeps such a file, instead of drawing it anew.
bool isDrawnBuiltInPicture(const std::filesystem::path& picture, bool dark);

class WorldDesktop {
public:
    explicit WorldDesktop(World& world);
    ~WorldDesktop();
    WorldDesktop(const WorldDesktop&) = delete;
    WorldDesktop& operator=(const WorldDesktop&) = delete;

    // The picture a display shows, as a path on the host; nothing for an unknown display or one
    // that shows none.
    std::optional<std::filesystem::path> picturePath(DisplayID display) const;
    std::uint64_t pictureRevision() const;
    void setPicture(DisplayID display, std::filesystem::path path);
    void setNoPicture(DisplayID display);
    void useBuiltInPicture(DisplayID display);
    // Has `work` draw the built-in pictures a first use would ask for (the default one, and the dark
    // one in the dark appearance) into their files, so that the first to ask finds them drawn. A
    // first use before `work` began draws the picture itself (and `work` then does nothing), one
    // while `work` draws it waits for it; `work` does nothing once the desktop is gone.
    void drawBuiltInPicturesAhead(Executor& work);
    std::filesystem::path defaultPicturePath() const;
    std::filesystem::path darkPicturePath() const;

    // Behind every other window, front to back.
    std::vector<DesktopWindow> windows() const;
    // The numbers of `windows()`, in their order, without building the windows.
    std::vector<WindowNumber> windowNumbers() const;
    std::optional<Image> copyWindow(WindowNumber number);
    // The display's picture as its desktop windows show it, scaled to their size when they draw it
    // (it is kept at the picture's own pixels when it has fewer than the display); nothing for an
    // unknown display.
    std::optional<Image> picture(DisplayID display) const;
    void drawPartly(DisplayID display, int copies);
    // The window-list image call, looked up by name, is missing while this is false.
    bool isWindowImageCallAvailable() const { return windowImageCallAvailable_; }
    void setWindowImageCallAvailable(bool available) { windowImageCallAvailable_ = available; }
    // The private Space membership call: there, missing, or answering a value of the wrong kind.
    // Every window is on the desktop's Space, unless `setOnNoSpace` takes it off every Space. Read
    // from any thread.
    enum class SpacesCall { available, missing, malformed };
    SpacesCall spacesCall() const;
    void setSpacesCall(SpacesCall call);
    void setOnNoSpace(WindowNumber window, bool onNoSpace);
    bool isOnNoSpace(WindowNumber window) const;

    const Signal<>& changed() const { return changed_; }
    Signal<>& changed() { return changed_; }

private:
    enum class Choice { builtIn, file, none };
    struct Setting {
        Choice choice = Choice::builtIn;
        std::filesystem::path path;
    };
    struct Rendered {
        std::string key;
        Image image;
    };
    struct PathInputs {
        std::uint64_t settings = 0;
        std::uint64_t displays = 0;
        bool dark = false;

        bool operator==(const PathInputs&) const = default;
    };

    std::optional<std::filesystem::path> picturePathLocked(DisplayID display) const;
    enum class Appearance { light, dark };
    // The appearance's built-in picture, written when it is first asked for.
    std::filesystem::path builtInPictureLocked(Appearance appearance) const;
    // The display's picture as kept: cut to the display's shape, at no more pixels than the display
    // has (fewer when the picture has fewer).
    std::optional<Image> renderLocked(DisplayID display) const;
    std::optional<std::pair<int, int>> displayPixelsLocked(DisplayID display) const;
    // `picture` at the display's very pixels, scaled when kept at fewer.
    std::optional<Image> atDisplayPixelsLocked(DisplayID display, std::optional<Image> picture) const;
    std::pair<WindowNumber, WindowNumber> numbersLocked(DisplayID display) const;
    bool isDockRunning() const;
    void noteChange();

    World& world_;
    const std::filesystem::path defaultPicturePath_;
    const std::filesystem::path darkPicturePath_;
    mutable std::mutex mutex_;
    std::map<DisplayID, Setting> settings_;
    std::uint64_t settingsRevision_ = 0;
    mutable PathInputs revisionInputs_;
    mutable std::uint64_t pictureRevision_ = 0;
    std::map<DisplayID, int> partialCopies_;
    mutable std::map<DisplayID, Rendered> rendered_;
    mutable std::map<DisplayID, std::pair<WindowNumber, WindowNumber>> numbers_;
    mutable WindowNumber nextNumber_ = 2;
    mutable bool defaultPictureWritten_ = false;
    mutable bool darkPictureWritten_ = false;
    // A built-in picture drawn ahead into its file, shared with the job that draws it.
    struct AheadDrawing {
        enum class State { waiting, drawing, done };
        std::mutex mutex;
        std::condition_variable drawn;
        State state = State::waiting;
    };
    mutable std::map<Appearance, std::shared_ptr<AheadDrawing>> drawingAhead_;
    bool windowImageCallAvailable_ = true;
    mutable std::mutex spacesMutex_;
    SpacesCall spacesCall_ = SpacesCall::available;
    std::set<WindowNumber> windowsOnNoSpace_;
    Signal<> changed_;
    Connection appearanceConnection_;
};

} // namespace zelmar::platform::sim
