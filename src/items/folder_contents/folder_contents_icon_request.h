#pragma once

// What a folder-contents row asks of the icon cache, and the key of a label's icon task. The
// request is drawn from the entry alone (the facts read with the listing), so a row never asks the
// file system again; the generation of the cache is part of the key, so that a cache that drops
// its images makes every label load again even for an unchanged request.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>

#include "foundation/url.h"
#include "model/items/folder_contents_entry.h"
#include "model/items/folder_contents_settings.h"

namespace zelmar {

struct FolderContentsIconRequest {
    Url url;
    double dimension = 0;
    int pixelDimension = 1;
    FolderContentsIconKind kind = FolderContentsIconKind::document;
    FolderEntryAppearanceHints appearanceHints;
    std::optional<std::chrono::system_clock::time_point> dateModified;
    std::optional<std::chrono::system_clock::time_point> dateAttributesModified;
    std::optional<std::chrono::system_clock::time_point> dateCreated;
    std::optional<std::int64_t> size;

    bool operator==(const FolderContentsIconRequest&) const = default;

    // 20 points in a list, 64 in the icon grid; whole pixels at the display's scale, at least one
    // (a scale that is not a positive finite number counts as 1).
    static FolderContentsIconRequest forEntry(const FolderContentsEntry& entry, FolderContentsStyle style,
                                              double displayScale) {
        const double dimension = style == FolderContentsStyle::list ? 20 : 64;
        const double scale = std::isfinite(displayScale) && displayScale > 0 ? displayScale : 1;
        const int pixels = std::max(1, static_cast<int>(std::ceil(dimension * scale)));
        return {entry.url.standardized(),
                dimension,
                pixels,
                entry.iconKind,
                entry.appearanceHints,
                entry.dateModified,
                entry.dateAttributesModified,
                entry.dateCreated,
                entry.size};
    }
};

struct FolderContentsIconLoadRequest {
    FolderContentsIconRequest artwork;
    std::uint64_t generation = 0;

    bool operator==(const FolderContentsIconLoadRequest&) const = default;

    // None unless the label may load icons and stands for an entry.
    static std::optional<FolderContentsIconLoadRequest> make(bool loadsIcon, const FolderContentsEntry* entry,
                                                             FolderContentsStyle style, double displayScale,
                                                             std::uint64_t generation) {
        if (!loadsIcon || entry == nullptr) {
            return std::nullopt;
        }
        return FolderContentsIconLoadRequest{FolderContentsIconRequest::forEntry(*entry, style, displayScale),
                                             generation};
    }
};

} // namespace zelmar
