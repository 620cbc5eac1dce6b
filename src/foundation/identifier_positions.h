#pragma once

// IdentifierPositions<Element>: where each element of a list stands, by its `id` (the first one
// where several share an identifier), so that a lookup of one element costs no walk of the list.
//
// - The list is passed to every call; this keeps only positions. A position found is checked
//   against the list before it is answered, so a list that changed since the positions were taken
//   is never misread: an identifier that is missing or stands elsewhere has its positions taken
//   again, once for each `version` of the list (a number that changes whenever elements may have
//   been added, removed or moved). A list whose elements only change in place (same identifiers,
//   same order) keeps its positions across versions.
// - Positions are kept sorted in one list, taken with one allocation: the stored palettes' are
//   taken again whenever palettes are added or removed, which must not cost one for each.
// - `steps()` counts the work done: each element whose position was taken and each lookup.
// - Main thread only, as the lists it serves.

#include "foundation/uuid.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace zelmar {

template <typename Element> class IdentifierPositions {
public:
    // The position of `id`'s first element in `elements`; none when it holds none.
    std::optional<std::size_t> find(const std::vector<Element>& elements, const Uuid& id, std::uint64_t version) {
        if (const std::optional<std::size_t> position = probe(elements, id)) {
            return position;
        }
        if (version == version_ && taken_) {
            return std::nullopt;
        }
        take(elements, version);
        return probe(elements, id);
    }

    std::uint64_t steps() const { return steps_; }

private:
    using Position = std::pair<Uuid, std::size_t>;

    std::optional<std::size_t> probe(const std::vector<Element>& elements, const Uuid& id) {
        ++steps_;
        // The first of equal identifiers is the lowest position.
        const auto found = std::ranges::lower_bound(positions_, id, {}, &Position::first);
        if (found == positions_.end() || found->first != id || found->second >= elements.size() ||
            elements[found->second].id != id) {
            return std::nullopt;
        }
        return found->second;
    }

    void take(const std::vector<Element>& elements, std::uint64_t version) {
        positions_.clear();
        positions_.reserve(elements.size());
        for (std::size_t position = 0; position < elements.size(); ++position) {
            positions_.emplace_back(elements[position].id, position);
        }
        std::ranges::sort(positions_);
        steps_ += elements.size();
        version_ = version;
        taken_ = true;
    }

    std::vector<Position> positions_;
    std::uint64_t version_ = 0;
    bool taken_ = false;
    std::uint64_t steps_ = 0;
};

} // namespace zelmar
