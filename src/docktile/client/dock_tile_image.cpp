#include "docktile/client/dock_tile_image.h"

#include "docktile/shared/dock_tile_frame.h"

#include "foundation/logging/loggers.h"

namespace zelmar {

std::optional<Image> makeDockTileImage(const Bytes& payload) {
    constexpr int side = static_cast<int>(kDockTileSide);
    std::optional<ImageRepresentation> representation =
        payload.size() == kDockTilePayloadSize ? ImageRepresentation::make(side, side, Size{side, side}, payload)
                                               : std::nullopt;
    if (!representation) {
        Loggers::dockTile.error("Invalid Dock tile pixel payload with %{public}ld bytes",
                                static_cast<long>(payload.size()));
        return std::nullopt;
    }
    return Image(Size{side, side}, {std::move(*representation)});
}

} // namespace zelmar
