/*
 * Caches a map from identifier to list index for one revision, rebuilt inside a look-up when the
 * revision differs.
 */
#include "palette_model/resolved_item_positions.h"

namespace zelmar {

std::optional<std::size_t> ResolvedItemPositions::position(const std::vector<ResolvedItem>& items,
                                                           std::uint64_t revision, const Uuid& itemID) {
    // An empty `revision_` equals no number, so the first look-up builds even for revision 0.
    if (revision_ != revision) {
        positions_.clear();
        positions_.reserve(items.size());
        for (std::size_t index = 0; index < items.size(); ++index) {
            positions_.try_emplace(items[index].item->id, index);
        }
        revision_ = revision;
        ++buildCount_;
    }
    const auto found = positions_.find(itemID);
    return found == positions_.end() ? std::nullopt : std::optional(found->second);
}

void ResolvedItemPositions::follow(std::uint64_t previous, std::uint64_t revision) {
    // An index built at 4 ignores a step from 5 to 6, so the next look-up at 6 rebuilds it.
    if (revision_ == previous) {
        revision_ = revision;
    }
}

} // namespace zelmar
