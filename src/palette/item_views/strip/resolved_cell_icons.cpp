/*
 * Keeps, by cell index, the last resolved image with what it was resolved for, and asks the cache
 * again when one of those differs. The caller reads a cell's revision first and passes it to the
 * icon lookup. Revision hints and images lie in separate lists, which grow on demand and are cut
 * together when the strip shrinks.
 */
#include "palette/item_views/strip/resolved_cell_icons.h"

#include "foundation/observation/observation_tracking.h"

namespace zelmar {

std::uint64_t ResolvedCellIcons::revision(ItemIconCache& cache, std::size_t index,
                                          const PalettePresentationItem& item) {
    if (index >= revisions_.size()) {
        revisions_.resize(index + 1);
    }
    std::optional<Revision>& kept = revisions_[index];
    // A hint goes with one item: when the cell shows another, the record starts over with an empty
    // hint.
    if (!kept || !(kept->item == item)) {
        kept.emplace(Revision{item, {}});
    }
    return cache.iconRevision(item, kept->hint);
}

Image ResolvedCellIcons::icon(ItemIconCache& cache, std::size_t index, const PalettePresentationItem& item,
                              std::uint64_t revision, const Request& request) {
    // Not observed: the paint follows revisions, not every source change of the whole cache.
    const std::uint64_t generation = withoutObservationTracking([&] { return cache.generation(); });
    if (index >= entries_.size()) {
        entries_.resize(index + 1);
    }
    std::optional<Entry>& entry = entries_[index];
    // A NaN size never equals itself, so a request with one is looked up on every call.
    if (!request.prefersCachedArtwork && entry && entry->revision == revision && entry->generation == generation &&
        entry->request == request && entry->item == item) {
        return entry->image;
    }
    ++lookups_;
    Image image = cache.resolveIcon(item, request.renderingSize, request.preparationSize, request.appearance,
                                    request.usesFastRendering, request.prefersCachedArtwork);
    if (request.prefersCachedArtwork) {
        // Dropping the entry makes the next ordinary request ask the cache, even if it matches one
        // kept earlier.
        entry.reset();
    } else {
        // The generation is the one read before the lookup: if resolving advances it, the next
        // call sees a difference and asks again.
        entry = Entry{item, revision, generation, request, image};
    }
    return image;
}

std::unordered_set<const void*> ResolvedCellIcons::shownImages() const {
    std::unordered_set<const void*> shown;
    for (const std::optional<Entry>& entry : entries_) {
        if (entry) {
            // Cells whose last request preferred cached artwork have no entry, so their images are
            // not listed.
            shown.insert(entry->image.identity());
        }
    }
    return shown;
}

void ResolvedCellIcons::keepCells(std::size_t count) {
    if (entries_.size() > count) {
        entries_.resize(count);
    }
    if (revisions_.size() > count) {
        revisions_.resize(count);
    }
}

} // namespace zelmar
