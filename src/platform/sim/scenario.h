#pragma once

// Scenario: a simulated Mac described as data, read from JSON. `resources/sim/default.json` is the
// default world, compiled into the programs (`defaultScenarioText`).
//
//     {
//       "user": "alex", "osVersion": "26.6",
//       "appearance": {"dark": false, "accentColor": "blue", "reduceTransparency": false},
//       "displays": [{"id": 1, "name": "Built-in Display", "frame": [0, 0, 1440, 900], "scale": 2,
//                     "builtIn": true, "vendor": 1552, "model": 41002, "serial": 0,
//                     "uuid": "…", "physicalWidthMM": 302}],
//       "applications": [{"fixture": "Finder.app", "path": "/System/Library/CoreServices/Finder.app"}],
//       "running": ["com.apple.finder"], "frontmost": "com.apple.finder",
//       "dock": {"display": 1, "orientation": "bottom", "tilesize": 48, "magnification": false,
//                "largesize": 64, "autohide": false, "persistentApps": ["com.example.Mail"],
//                "menu": {"latency": 0.2, "opens": true, "helper": true, "stopItem": "enabled"}},
//       "background": ["com.example.Music"],
//       "trash": ["Old Report.txt"], "volumes": ["Backup"],
//       "preferences": {"com.apple.finder": {"_FXSortFoldersFirst": true}},
//       "windows": [{"app": "com.example.Notes", "frame": [120, 300, 640, 420], "title": "Groceries",
//                    "color": "#FFF6C8", "picture": "Groceries.png", "style": "standard",
//                    "subrole": "AXStandardWindow", "minimized": false, "count": 1}],
//       "accessibility": {"com.example.Notes": {"latency": 0.3, "hung": false}},
//       "permissions": {"accessibility": "granted", "screenRecording": "notDetermined"},
//       "keyboard": {"layout": "AZERTY", "type": 40},
//       "screenshots": {"captureSeconds": 3}
//     }
//
// Every member is optional. Displays come first-is-primary; frames are AppKit rectangles. Windows
// belong to running applications and open in the order given (the last in front); a picture is a
// file in the application bundle's Contents/Resources; the style is "standard" (a title bar with
// the three buttons), "utility" (a title bar with no minimize or zoom button) or "borderless". A
// count above 1 opens that many such windows at once (up to 100,000: the hostile application).
// "accessibility" says how a running application answers Accessibility: after a latency in seconds,
// or never while it hangs (callers then get their time-out).
// "dock.menu" says how the Dock shows a tile's menu: after a latency, never, through its helper
// process, and with its stop item "enabled", "missing", "disabled" or "twice". "background" names
// applications that run in the background from the start.
// Permissions are "granted", "denied" or "notDetermined" (all granted unless named). Unknown
// members are refused, so a misspelt key cannot pass unnoticed; errors name the member's path.
// A screenshot shortcut starts a capture process that runs "captureSeconds" (0 to 3600).
// Preference values are set when the domain does not hold the key yet (the Mac's own settings).

#include "platform/identifiers.h"
#include "platform/sim/dock/dock_geometry.h"
#include "platform/system/system_appearance.h"
#include "platform/system/system_info.h"

#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/geometry.h"
#include "foundation/plist/plist_value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelmar::platform::sim {

struct ScenarioDisplay {
    DisplayID id = 0;
    std::string name;
    Rect frame;
    double scale = 1;
    bool builtIn = false;
    std::uint32_t vendor = 0;
    std::uint32_t model = 0;
    std::uint32_t serial = 0;
    std::optional<std::string> uuid;
    double physicalWidthMM = 0;

    bool operator==(const ScenarioDisplay&) const = default;
};

struct ScenarioApplication {
    // A bundle folder under the fixtures folder, e.g. "Mail.app".
    std::string fixture;
    // Where it is installed, as a macOS path, e.g. "/Applications/Mail.app".
    std::string path;

    bool operator==(const ScenarioApplication&) const = default;
};

// How the Dock shows an application tile's menu when asked through Accessibility ("AXShowMenu").
enum class ScenarioDockStopItem : std::uint8_t { enabled, missing, disabled, twice };

struct ScenarioDockMenu {
    // Seconds until the menu opens.
    double latency = 0;
    // False: the menu never opens.
    bool opens = true;
    // The menu is shown by the Dock's helper process ("com.apple.dock.helper"), which posts
    // "AXMenuOpened"; otherwise the Dock posts "AXCreated".
    bool helper = false;
    // The item that stops an application running in the background: offered, missing, disabled or
    // offered twice.
    ScenarioDockStopItem stopItem = ScenarioDockStopItem::enabled;

    bool operator==(const ScenarioDockMenu&) const = default;
};

struct ScenarioDock {
    // Absent: the primary display.
    std::optional<DisplayID> display;
    DockEdge orientation = DockEdge::bottom;
    double tileSize = 48;
    bool magnification = false;
    double largeSize = 64;
    bool autoHide = false;
    // Bundle identifiers of the applications kept in the Dock, after the Finder.
    std::vector<std::string> persistentApps;
    ScenarioDockMenu menu;

    bool operator==(const ScenarioDock&) const = default;
};

struct ScenarioAppearance {
    bool dark = false;
    AccentColor accentColor = AccentColor::multicolor;
    bool reduceTransparency = false;
    bool reduceMotion = false;

    bool operator==(const ScenarioAppearance&) const = default;
};

enum class ScenarioWindowStyle : std::uint8_t { standard, utility, borderless };

struct ScenarioWindow {
    std::string application;
    Rect frame;
    std::string title;
    std::uint32_t color = 0xF4F4F4;
    std::optional<std::string> picture;
    ScenarioWindowStyle style = ScenarioWindowStyle::standard;
    std::string subrole = "AXStandardWindow";
    bool minimized = false;
    std::uint32_t count = 1;

    bool operator==(const ScenarioWindow&) const = default;
};

// How a running application answers Accessibility.
struct ScenarioAccessibility {
    std::string application;
    double latency = 0;
    bool hung = false;

    bool operator==(const ScenarioAccessibility&) const = default;
};

struct ScenarioKeyboard {
    std::string layout = "US";
    std::uint8_t type = 40;

    bool operator==(const ScenarioKeyboard&) const = default;
};

struct ScenarioScreenshots {
    double captureSeconds = 3;

    bool operator==(const ScenarioScreenshots&) const = default;
};

struct Scenario {
    std::string userName = "user";
    OSVersion osVersion = kDefaultOSVersion;
    ScenarioAppearance appearance;
    std::vector<ScenarioDisplay> displays;
    std::vector<ScenarioApplication> applications;
    // Bundle identifiers launched at start, in this order.
    std::vector<std::string> running;
    // Applications launched at the start that then run in the background (no longer as
    // applications, still in the private registry).
    std::vector<std::string> background;
    std::optional<std::string> frontmost;
    ScenarioDock dock;
    // Names of items in the user's Trash and of mounted volumes.
    std::vector<std::string> trash;
    std::vector<std::string> volumes;
    // Domain name and its values, in the order given.
    std::vector<std::pair<std::string, PlistDictionary>> preferences;
    std::vector<ScenarioWindow> windows;
    std::vector<ScenarioAccessibility> accessibility;
    // Permission name ("accessibility", "screenRecording", "listenEvent", "automation") and state.
    std::vector<std::pair<std::string, std::string>> permissions;
    ScenarioKeyboard keyboard;
    ScenarioScreenshots screenshots;

    static Expected<Scenario, Error> parse(std::string_view json);
    bool operator==(const Scenario&) const = default;
};

// The text of resources/sim/default.json, as built into this program.
std::string_view defaultScenarioText();
// The default scenario, parsed; a broken built-in text is a build defect and aborts (a test guards it).
Scenario defaultScenario();

} // namespace zelmar::platform::sim
