#pragma once

// DesktopScene: what a user of the simulated Mac sees around our windows, as plain draw records:
// per display its desktop picture, the menu bar with the frontmost application's menus and the
// clock (and, on the primary display, the status items left of the clock, the first added
// rightmost), and the system Dock with its tiles (a minimized window's tile shows the window, an
// application's tile its badge) and the areas a backdrop group above it conceals it in;
// over all displays the other applications' windows on screen, back to front, with their pixels
// (WorldWindowImages), and the windows flying into the Dock or out of it. The simulated desktop
// window (platform/qt) paints these records and computes nothing; all rectangles are in AppKit
// space.

#include "platform/identifiers.h"
#include "platform/sim/dock/dock_geometry.h"
#include "platform/system/system_appearance.h"

#include "foundation/geometry.h"
#include "foundation/image/image.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::platform::sim {

class World;

struct DesktopTile {
    Rect frame;
    std::string label;
    std::optional<std::filesystem::path> iconPath;
    bool isRunning = false;
    bool isSeparator = false;
    // A minimized window's tile: the window's pixels.
    std::optional<Image> thumbnail;
    // The label its application set on it (a notification badge such as "3"); empty for none.
    std::string badge{};

    bool operator==(const DesktopTile& other) const;
};

// Another application's window as the screen shows it.
struct DesktopWindowPicture {
    WindowNumber number = 0;
    Rect frame;
    std::optional<Image> image;

    bool operator==(const DesktopWindowPicture& other) const;
};

struct DesktopDock {
    Rect frame;
    DockEdge edge = DockEdge::bottom;
    double tileSize = 0;
    std::vector<DesktopTile> tiles;
    // Where a window above the Dock shows what lies behind it (the Dock mask): the Dock is not
    // seen there.
    std::vector<Rect> concealed{};

    bool operator==(const DesktopDock&) const = default;
};

struct DesktopStatusItem {
    Rect frame;
    // A template image: its shape counts, not its colour.
    std::optional<Image> image;
    std::string accessibilityLabel;

    bool operator==(const DesktopStatusItem& other) const;
};

// The display's desktop picture as its desktop windows show it (WorldDesktop): the very same image
// while the picture stays the same.
struct DesktopPicture {
    std::optional<Image> image;

    bool operator==(const DesktopPicture& other) const;
};

struct DesktopDisplay {
    DisplayID id = 0;
    Rect frame;
    Rect menuBar;
    // The frontmost application's name, then its menus.
    std::vector<std::string> menus;
    // Absent on displays without the Dock, and while the Dock auto-hides.
    std::optional<DesktopDock> dock;
    // Where the clock's text ends, at the menu bar's right.
    Rect clock;
    std::vector<DesktopStatusItem> statusItems;
    DesktopPicture picture;

    bool operator==(const DesktopDisplay&) const = default;
};

struct DesktopScene {
    Appearance appearance = Appearance::aqua;
    // The menu bar clock, from the World's wall clock ("Mon 15 Jun 09:41").
    std::string clockText;
    Color accent;
    bool reduceTransparency = false;
    std::vector<DesktopDisplay> displays;
    // Back to front; they stand under the menu bar and the Dock.
    std::vector<DesktopWindowPicture> windows;
    // Windows on their way into the Dock or out of it, at where the effect has them now; they pass
    // over everything.
    std::vector<DesktopWindowPicture> flights;

    bool operator==(const DesktopScene&) const = default;
};

DesktopScene desktopScene(World& world);

// The menu bar's pieces on a display's frame: the clock at the right end, and the status item at
// `index` (0 is the first added) left of the clock and of the items before it.
Rect menuBarClockFrame(const Rect& displayFrame);
Rect menuBarStatusItemFrame(const Rect& displayFrame, std::size_t index);

} // namespace zelmar::platform::sim
