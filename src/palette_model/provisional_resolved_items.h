#pragma once

// Resolved items for pinned items, before or without the item store: what lets the palette model
// lay out and describe an item the store has not resolved yet.
//
// - `provisionalResolvedItem`: nothing for dividers, spacers, the Trash and Shortcuts; a known
//   resolution with the given item swapped in; otherwise a resolved state made from the item's
//   path (its volume's name, else the last path component) with its application identity pending.
//   An application item takes the bundle identifier of its customization identity, else that of a
//   running application launched from exactly its path.
// - `resolvedItemsForPaletteItems`: the resolved items of a list of pinned items, `extra` resolutions
//   taking precedence over `known` ones. From the palette's own list, the resolutions share its
//   items instead of copying them.
// Pure value code.

#include <optional>
#include <unordered_map>
#include <vector>

#include "foundation/shared_vector.h"
#include "foundation/uuid.h"
#include "model/applications/running_application_descriptor.h"
#include "model/items/palette_item.h"
#include "model/items/resolved_item.h"

namespace zelmar {

std::optional<ResolvedItem>
provisionalResolvedItem(const PaletteItem& item, const std::unordered_map<Uuid, const ResolvedItem*>& known,
                        const std::vector<RunningApplicationDescriptor>& availableRunningApplications);

std::vector<ResolvedItem>
resolvedItemsForPaletteItems(const std::vector<PaletteItem>& items, const std::vector<ResolvedItem>& known,
                             const std::vector<ResolvedItem>& extra,
                             const std::vector<RunningApplicationDescriptor>& availableRunningApplications);
std::vector<ResolvedItem>
resolvedItemsForPaletteItems(const SharedVector<PaletteItem>& items, const std::vector<ResolvedItem>& known,
                             const std::vector<ResolvedItem>& extra,
                             const std::vector<RunningApplicationDescriptor>& availableRunningApplications);

} // namespace zelmar
