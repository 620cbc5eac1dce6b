#pragma once

// PaletteRenderedLayoutCache: the rendered layouts of one root view's frames, one after another.
// The part of a layout that does not follow the pointer (fitted metrics, body, band, cells) is laid
// out again only when the caller's inputs revision, the envelope or the context changed since the
// last frame; otherwise a frame copies it into the caller's buffers (nothing when they hold it
// already) and lays out only the magnification. The caller advances the revision whenever the values, metrics or items
// it passes may have changed. Pure computation; not thread-safe.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "palette/root_view/layout/palette_rendered_layout.h"

namespace zelmar {

class PaletteRenderedLayoutCache {
public:
    // Makes `layout` (reusing its buffers) the layout `renderedLayout` gives for these inputs.
    // `heldRevision`: the revision() `layout` was last laid out at by this cache, 0 for none.
    void layOut(PaletteRenderedLayout& layout, std::uint64_t inputsRevision, const PaletteAnimationValues& values,
                const PaletteMetrics& baseMetrics, std::span<const PalettePresentationItem> items,
                std::optional<Point> pointer, const Rect& envelope, double magnificationProgress,
                const PaletteRenderedLayoutContext& context, std::uint64_t heldRevision = 0);

    // Advances whenever the part that does not follow the pointer was laid out again, so with every
    // new inputs revision: two frames with the same revision differ in their magnification alone.
    std::uint64_t revision() const { return revision_; }

private:
    struct Key {
        std::uint64_t inputsRevision = 0;
        Rect envelope;
        PaletteRenderedLayoutContext context;

        bool operator==(const Key&) const = default;
    };

    std::optional<Key> key_;
    PaletteRenderedLayout unmagnified_;
    std::vector<PaletteLayoutItemKind> kinds_;
    std::uint64_t revision_ = 0;
};

} // namespace zelmar
