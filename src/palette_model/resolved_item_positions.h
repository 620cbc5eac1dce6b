#pragma once

// ResolvedItemPositions: where each item stands in one model's resolved list, so that a change of a
// few items' resolutions finds them without a search of a list of thousands.
//
// - `position` answers for the list as it is at `revision`; it builds the index on the first look-up
//   after the list was replaced (its revision differs). An identifier held twice answers its first
//   place, as a search would.
// - `follow` tells it that the list at `previous` was edited in place into `revision` with every
//   item kept in its place: an index built for `previous` still holds.
// Main thread only, as the list is.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "foundation/uuid.h"
#include "model/items/resolved_item.h"

namespace zelmar {

class ResolvedItemPositions {
public:
    std::optional<std::size_t> position(const std::vector<ResolvedItem>& items, std::uint64_t revision,
                                        const Uuid& itemID);
    void follow(std::uint64_t previous, std::uint64_t revision);
    // How many times the index was built.
    std::uint64_t buildCount() const { return buildCount_; }

private:
    std::optional<std::uint64_t> revision_;
    std::unordered_map<Uuid, std::size_t> positions_;
    std::uint64_t buildCount_ = 0;
};

} // namespace zelmar
