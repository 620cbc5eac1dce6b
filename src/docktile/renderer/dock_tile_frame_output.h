#pragma once

// DockTileFrameOutput: the worker's end of the frame stream. It writes an update as one frame (the
// header, then the pixels, in two writes) unless it equals the last update written, which it keeps
// only once both writes succeeded. Writes block: a client that stops reading holds the caller.

#include "docktile/renderer/observed_dock_tile.h"

#include "docktile/shared/dock_tile_failure.h"
#include "docktile/shared/dock_tile_values.h"

#include "foundation/error.h"
#include "foundation/expected.h"

#include <optional>

namespace zelmar {

class DockTileFrameOutput {
public:
    explicit DockTileFrameOutput(int fd) : fd_(fd) {}

    Expected<void, Error> send(const DockTileIconUpdate& update);
    const std::optional<DockTileIconUpdate>& lastUpdate() const { return lastUpdate_; }

private:
    int fd_;
    std::optional<DockTileIconUpdate> lastUpdate_;
};

// Renders the tile's view and emits the result; a view with nothing to draw writes nothing.
Expected<void, Error> renderDockTile(const ObservedDockTile& tile, DockTileFrameOutput& output,
                                     std::string_view program);

} // namespace zelmar
