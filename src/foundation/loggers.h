#pragma once

// The system's loggers, in one table. No code logs under any other subsystem or category.

#include <array>

#include "foundation/logger.h"

namespace zelmar::Loggers {

inline constexpr Logger app{"co.orvento.Zelmar", "app"};
inline constexpr Logger storage{"co.orvento.Zelmar", "storage"};
inline constexpr Logger display{"co.orvento.Zelmar", "display"};
inline constexpr Logger items{"co.orvento.Zelmar", "items"};
inline constexpr Logger windows{"co.orvento.Zelmar", "windows"};
inline constexpr Logger coordination{"co.orvento.Zelmar", "coordination"};
inline constexpr Logger dock{"co.orvento.Zelmar", "dock"};
inline constexpr Logger iconSizing{"co.orvento.Zelmar", "icon-sizing"};

// The Dock-tile client, service and worker, in all three programs.
inline constexpr Logger dockTile{"co.orvento.ZelmarVek.ZelmarDockTileService", "DockTile"};

// Wallpaper capture.
inline constexpr Logger solvaneCapture{"com.tormel.Solvane", "capture"};

// The material background.
inline constexpr Logger tamberlinGeometry{"Tamberlin", "Geometry"};
inline constexpr Logger tamberlinMaterial{"Tamberlin", "Material"};
inline constexpr Logger tamberlinRefraction{"Tamberlin", "Refraction"};

inline constexpr std::array all{app,
                                storage,
                                display,
                                items,
                                windows,
                                coordination,
                                dock,
                                iconSizing,
                                dockTile,
                                solvaneCapture,
                                tamberlinGeometry,
                                tamberlinMaterial,
                                tamberlinRefraction};

} // namespace zelmar::Loggers
