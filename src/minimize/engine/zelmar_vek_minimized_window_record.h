#pragma once

// ZelmarVekMinimizedWindowRecord: what the engine keeps of one window minimized into palettes: the
// descriptor palettes show, its pictures with when they were last stored, and its thumbnail
// captures. Main thread only.

#include "minimize/capture/zelmar_vek_minimization_images.h"
#include "minimize/engine/images/zelmar_vek_minimization_thumbnail_capture.h"

#include "model/palettes/cells/zelmar_vek_minimized_window_descriptor.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

namespace zelmar {

struct ZelmarVekMinimizedWindowRecord {
    ZelmarVekMinimizedWindowDescriptor descriptor;
    ZelmarVekMinimizationImages images;
    // The engine's image clock when pictures were last stored: the smaller, the older.
    std::uint64_t lastImageUse = 0;
    // Seconds of uptime.
    std::optional<double> lastThumbnailCapture;
    std::shared_ptr<ZelmarVekMinimizationThumbnailCapture> thumbnailCapture =
        ZelmarVekMinimizationThumbnailCapture::create();
};

using ZelmarVekMinimizedWindowRecords = std::unordered_map<ZelmarVekMinimizedWindowID, ZelmarVekMinimizedWindowRecord>;

} // namespace zelmar
