#pragma once

// renderDockTileView: draws a tile's content view into a new 512 by 512 bitmap whose point size is
// the view's bounds, so the bounds fill the tile (a view that is not square is stretched); pixels
// the view leaves undrawn are transparent. `noCustomImage` without a view; nothing when the view has
// no size to draw and none it would fit. Main thread of the worker.

#include "docktile/shared/dock_tile_failure.h"
#include "docktile/shared/dock_tile_plug_in_abi.h"
#include "docktile/shared/dock_tile_values.h"

#include "foundation/expected.h"

#include <optional>

namespace zelmar {

Expected<std::optional<DockTileIconUpdate>, DockTileFailure>
renderDockTileView(const std::optional<ZelmarDockTileContentView>& view);

} // namespace zelmar
