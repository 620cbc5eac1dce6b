#pragma once

// What a folder-contents label asks of the icon cache, and the key of its icon task. The artwork
// is drawn from the entry alone (the facts read with the listing), so a label never asks the file
// system again; the cache's generation is part of the key, so that a cache that dropped its images
// makes every label load again even for an unchanged artwork. Plain values.

#include "icons/folder_contents/folder_contents_icon_cache.h"

#include "model/items/folder_contents_entry.h"
#include "model/items/folder_contents_settings.h"

#include <cmath>
#include <cstdint>
#include <optional>

namespace zelmar::views {

struct FolderContentsIconLoadRequest {
    FolderContentsIconCache::Request artwork;
    std::uint64_t generation = 0;

    bool operator==(const FolderContentsIconLoadRequest&) const = default;

    // 20 points in a list, 64 in the icon grid.
    static double dimension(FolderContentsStyle style) { return style == FolderContentsStyle::list ? 20 : 64; }

    // Whole pixels at the display's scale, at least one (a scale that is not a positive finite
    // number counts as 1).
    static FolderContentsIconCache::Request artworkFor(const FolderContentsEntry& entry, FolderContentsStyle style,
                                                       double displayScale) {
        const double points = dimension(style);
        const double scale = std::isfinite(displayScale) && displayScale > 0 ? displayScale : 1;
        FolderContentsIconCache::Request request;
        request.url = entry.url.standardized();
        request.dimension = points;
        request.pixelDimension = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(points * scale)));
        request.kind = entry.iconKind;
        request.appearanceHints.labelNumber = entry.appearanceHints.labelNumber;
        request.appearanceHints.mayHaveExtendedAttributes = entry.appearanceHints.mayHaveExtendedAttributes;
        if (entry.appearanceHints.capturedAt) {
            request.appearanceHints.capturedAt = Instant(*entry.appearanceHints.capturedAt);
        }
        request.dateModified = entry.dateModified;
        request.dateAttributesModified = entry.dateAttributesModified;
        request.dateCreated = entry.dateCreated;
        request.size = entry.size;
        return request;
    }

    // None unless the label may load icons and stands for an entry.
    static std::optional<FolderContentsIconLoadRequest> make(bool loadsIcon, const FolderContentsEntry* entry,
                                                             FolderContentsStyle style, double displayScale,
                                                             std::uint64_t generation) {
        if (!loadsIcon || entry == nullptr) {
            return std::nullopt;
        }
        return FolderContentsIconLoadRequest{artworkFor(*entry, style, displayScale), generation};
    }
};

} // namespace zelmar::views
