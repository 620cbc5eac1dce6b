#pragma once

// The system's loggers, in one table. No code logs under any other subsystem or category.

#include <array>
#include <cstddef>

#include "foundation/logging/logger.h"

namespace zelmar::Loggers {

// A logger of the main application's subsystem. Loggers are constants, so every user of a category
// shares one logger from the start of the process, whichever thread logs first.
template <std::size_t CategorySize> consteval Logger makeLogger(const char (&category)[CategorySize]) {
    return Logger("co.orvento.Zelmar", category);
}

// The shared loggers of the main application, one per category.
inline constexpr Logger app = makeLogger("app");
inline constexpr Logger storage = makeLogger("storage");
inline constexpr Logger display = makeLogger("display");
inline constexpr Logger items = makeLogger("items");
inline constexpr Logger windows = makeLogger("windows");
inline constexpr Logger coordination = makeLogger("coordination");
inline constexpr Logger dock = makeLogger("dock");
// The icon-sizing diagnostics of the editor windows.
inline constexpr Logger iconSizing = makeLogger("icon-sizing");
// Signposts recorded only while a tracing tool listens (the system's dynamic-tracing category).
inline constexpr Logger dynamicTracing = makeLogger("DynamicTracing");

// The Dock-tile client, service and worker, in all three programs.
inline constexpr Logger dockTile{"co.orvento.ZelmarVek.ZelmarDockTileService", "DockTile"};

// Wallpaper capture.
inline constexpr Logger solvaneCapture{"com.tormel.Solvane", "capture"};

// The material background.
inline constexpr Logger tamberlinGeometry{"Tamberlin", "Geometry"};
inline constexpr Logger tamberlinMaterial{"Tamberlin", "Material"};
inline constexpr Logger tamberlinRefraction{"Tamberlin", "Refraction"};

inline constexpr std::array all{
    app,        storage,        display,  items,          windows,           coordination,      dock,
    iconSizing, dynamicTracing, dockTile, solvaneCapture, tamberlinGeometry, tamberlinMaterial, tamberlinRefraction};

} // namespace zelmar::Loggers
