#pragma once

// What every item action does before it touches a pinned item's file: find the target's resolved
// item, check that it may be accessed, mount its volume when it is away, resolve alias files off
// the main thread, and run drop work with the destination folder under security-scoped access.
//
// - `accessURL` mounts an unmounted volume item through the mount for access (no authorization
//   check then), and the volume of a missing item through its remount URL; a failed mount is
//   logged and becomes volumeMountFailed, except cancellations and a mount's own
//   authorizationRequired, which pass on.
// - Every security-scoped access these calls start is stopped again before they return, on every
//   path; nothing here unmounts.
// - The drop-destination calls give nothing (not an error) when there is no item, no folder to
//   drop into or an alias that cannot be used; their callers decide what that means.
// Main thread only; alias resolution runs on the context's background queue.

#include "items/item_action.h"

#include <optional>

namespace zelmar {

Expected<ResolvedItem, Error> targetItem(const ItemActionContext& context);
Expected<ResolvedItem, Error> authorizedTargetItem(const ItemActionContext& context);

// The availability of opening, launching and showing an item. A cell alone is judged as if paths
// were accessible without bookmarks.
bool isActionableTarget(const ItemActionContext& context);
bool isActionableTarget(const PalettePresentationItem& cell);
bool isActionableItem(const ResolvedItem* item, bool canAccessPathsWithoutBookmarks);

// Copy as soon as Option was held or any file's volume differs from the destination's (or is
// unknown); move otherwise, also for no files.
ItemDropOperation dropOperation(const std::vector<Url>& urls, bool forceCopy, const Url& destination,
                                const FileOperations& operations);

Task<Expected<Url, Error>> accessURL(ItemActionContext context);
Task<Expected<AliasFileResolution, Error>> aliasResolution(Url alias, bool allowsMounting, ItemActionContext context);
Task<Expected<std::optional<Url>, Error>> mountedAliasTargetURL(Url alias, ItemActionContext context);

using DropDestinationWork = std::function<Expected<bool, Error>(const Url& destination)>;
Expected<std::optional<bool>, Error> withDropDestination(const ItemActionContext& context,
                                                         const DropDestinationWork& work);
Expected<std::optional<bool>, Error> withAuthorizedDropDestination(const ItemActionContext& context,
                                                                   const DropDestinationWork& work);

} // namespace zelmar
