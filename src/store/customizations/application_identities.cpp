/*
 * Moves, links and merges item customizations when the target they belong to changes, keying an
 * application's customization under one canonical identifier with the others as aliases.
 * Relocating, linking and retargeting share a pattern: check the target kinds, find both
 * positions, refuse when applications with different bundle identifiers would be mixed, then
 * rekey, merge or replace and mark the domain dirty. Such a refusal first detaches the other
 * identifiers involved, so a call can answer false and still have changed the list. Positions and
 * references into the list hold until the next edit, which is why the methods work on copies and
 * choose the order of their edits.
 */
#include "store/customizations/application_identities.h"

#include "foundation/logging/loggers.h"
#include "store/customizations/item_customization_edits.h"

#include <algorithm>

namespace zelmar {

namespace {

using Identifier = ApplicationCustomizationIdentifier;
using Provenance = RunningApplicationCustomizationProvenance;
using Target = ItemCustomizationTarget;

bool isApplication(const Target& target) {
    return target.kind() == Target::Kind::application;
}

bool isPathApplication(const Target& target) {
    return isApplication(target) && target.applicationIdentifier()->kind() == Identifier::Kind::filePath;
}

// The target's identifier (for an application) followed by the aliases.
std::vector<Identifier> allIdentifiers(const ItemCustomization& customization) {
    // The target's identifier comes first. A palette item target adds none, so the result is then
    // just the aliases and may be empty.
    std::vector<Identifier> identifiers;
    if (isApplication(customization.target)) {
        identifiers.push_back(*customization.target.applicationIdentifier());
    }
    identifiers.insert(identifiers.end(), customization.applicationIdentityAliases.begin(),
                       customization.applicationIdentityAliases.end());
    return identifiers;
}

// Used for the customization that moves: its file paths name where the application was, so they
// stay behind while its other identifiers go along.
std::vector<Identifier> nonPathIdentifiers(const ItemCustomization& customization) {
    auto identifiers = allIdentifiers(customization);
    std::erase_if(identifiers,
                  [](const Identifier& identifier) { return identifier.kind() == Identifier::Kind::filePath; });
    return identifiers;
}

void append(std::vector<Identifier>& identifiers, const std::vector<Identifier>& more) {
    identifiers.insert(identifiers.end(), more.begin(), more.end());
}

// Keys the customization under the canonical identifier of the set, the rest as aliases; an empty
// set keys it under the fallback. The provenance is cleared.
void rekey(ItemCustomization& customization, std::vector<Identifier> identifiers, const Identifier& fallback) {
    auto ordered = canonicallyOrdered(std::move(identifiers));
    // Copied out before `ordered` is handed on. For example, an empty set with the fallback
    // /A/X.app gives that path as target and no aliases; with any identifier in the set the
    // fallback is not used at all, not even as an alias.
    Identifier canonical = ordered.empty() ? fallback : ordered.front();
    customization.retargetToApplication(std::move(canonical), ordered);
}

// The primary with the filler's values where it has none; the primary's id, target and aliases.
ItemCustomization mergedItemCustomization(const ItemCustomization& primary, const ItemCustomization& filler) {
    ItemCustomization merged = primary;
    merged.mergeMissingFields(filler);
    // The primary's own provenance wins; the filler's is taken when there is none. A caller that
    // passes the result to `rekey` loses it again and has to set what it wants kept.
    if (!merged.runningApplicationProvenance) {
        merged.setRunningApplicationProvenance(filler.runningApplicationProvenance);
    }
    return merged;
}

// Whether the destination's customization was made from the very process the provenance names.
bool provesSameProcess(const Provenance& provenance, const ItemCustomization& destination, const std::string& path) {
    const auto& stored = destination.runningApplicationProvenance;
    // A path and process identifier are necessary but not enough, because the system reuses
    // process identifiers; the serial number or launch date below has to settle it.
    if (!stored || stored->sourcePath != path || stored->processIdentifier != provenance.processIdentifier) {
        return false;
    }
    // When both sides have a serial number it alone decides: 7 against 9 is false even if the
    // launch dates agree. Otherwise both launch dates must be present and equal, so missing
    // evidence counts as no proof.
    if (stored->applicationSerialNumber && provenance.applicationSerialNumber) {
        return stored->applicationSerialNumber == provenance.applicationSerialNumber;
    }
    return stored->launchDate && provenance.launchDate && stored->launchDate == provenance.launchDate;
}

} // namespace

std::optional<std::size_t> ApplicationIdentities::indexOf(const Target& target) const {
    return itemCustomizationIndex(customizations_.get(), target);
}

// Every later customization moves down by one, so a position above `index` that was found earlier
// is wrong after this call.
void ApplicationIdentities::removeAt(std::size_t index) {
    customizations_.modify([&](auto& list) { list.erase(list.begin() + static_cast<std::ptrdiff_t>(index)); });
}

void ApplicationIdentities::replaceAt(std::size_t index, ItemCustomization customization) {
    customizations_.modify([&](auto& list) { list[index] = std::move(customization); });
}

// Collects the distinct bundle identifiers among the given identifiers and the customizations at
// the given positions; empty positions are skipped. Callers treat a size above 1 as two different
// applications: com.a at both positions gives 1 and may be merged, com.a and com.b give 2 and are
// refused.
std::set<std::string>
ApplicationIdentities::involvedBundleIdentifiers(std::initializer_list<std::optional<std::size_t>> positions,
                                                 std::initializer_list<Identifier> identifiers) const {
    std::set<std::string> bundleIdentifiers;
    for (const auto& identifier : identifiers) {
        if (identifier.kind() == Identifier::Kind::bundleIdentifier) {
            bundleIdentifiers.insert(identifier.value());
        }
    }
    const auto& customizations = customizations_.get();
    for (const auto& position : positions) {
        if (position) {
            bundleIdentifiers.merge(customizations[*position].applicationBundleIdentifiers());
        }
    }
    return bundleIdentifiers;
}

// Answers whether the identifier was removed. An alias of any kind can go, but a target that is a
// bundle identifier stays, and so does a target with no other identifier to take its place. The
// customization itself may disappear, so positions the caller holds may be out of date after a
// true answer.
bool ApplicationIdentities::detachApplicationIdentifier(const Identifier& identifier, std::size_t position) {
    ItemCustomization customization = customizations_.get()[position];
    const auto& aliases = customization.applicationIdentityAliases;
    if (std::find(aliases.begin(), aliases.end(), identifier) != aliases.end()) {
        customization.removeApplicationIdentityAliases({identifier});
    } else if (customization.target == Target::application(identifier) &&
               identifier.kind() != Identifier::Kind::bundleIdentifier) {
        auto remaining = allIdentifiers(customization);
        std::erase(remaining, identifier);
        // Without this check `rekey` would fall back to the very identifier being detached.
        if (remaining.empty()) {
            return false;
        }
        // `rekey` clears the provenance, but here the customization still belongs to the same
        // application and just changes its key, so the value is saved and put back.
        const auto previousProvenance = customization.runningApplicationProvenance;
        rekey(customization, std::move(remaining), identifier);
        customization.setRunningApplicationProvenance(previousProvenance);
    } else {
        return false;
    }
    // With the identifier gone, a customization that counts as empty is dropped instead of being
    // stored.
    if (customization.isEmpty()) {
        removeAt(position);
    } else {
        replaceAt(position, std::move(customization));
    }
    core_.markDirty({StoreDomain::itemCustomizations});
    return true;
}

bool ApplicationIdentities::relocateApplicationCustomization(const Target& source, const Target& destination,
                                                             const std::optional<Provenance>& provenance) {
    if (!isPathApplication(source) || !isPathApplication(destination)) {
        Loggers::storage.error("Refusing to relocate non-path application customization from %{public}s to %{public}s",
                               source.description(), destination.description());
        return false;
    }
    const Identifier& destinationPath = *destination.applicationIdentifier();
    // The provenance describes a process running from the destination, so one that names another
    // path must not be attached there.
    if (provenance && provenance->sourcePath != destinationPath.value()) {
        Loggers::storage.error("Refusing application customization provenance for mismatched path %{public}s",
                               provenance->sourcePath);
        return false;
    }
    const auto i = indexOf(source);
    if (!i) {
        return false;
    }
    const auto j = indexOf(destination);
    // Two paths with customizations of different bundle identifiers are different applications.
    // Both paths are detached where possible, so neither keeps leading to a customization it may
    // not belong to, and the move is refused.
    if (source != destination && involvedBundleIdentifiers({i, j}, {}).size() > 1) {
        detachWeakIdentifiers(*source.applicationIdentifier(), destinationPath);
        Loggers::storage.error(
            "Refusing to relocate path application customization across distinct bundle identifiers from %{public}s "
            "to %{public}s",
            source.description(), destination.description());
        return false;
    }
    ItemCustomization moved = customizations_.get()[*i];
    // Both targets lead to the same customization, so there is nothing to move. The provenance is
    // replaced, which clears it when none was given.
    if (j == i) {
        moved.setRunningApplicationProvenance(provenance);
        replaceAt(*i, std::move(moved));
        core_.markDirty({StoreDomain::itemCustomizations});
        return true;
    }
    const auto rekeyToDestination = [&](ItemCustomization& customization, std::vector<Identifier> identifiers) {
        rekey(customization, std::move(identifiers), destinationPath);
        // The provenance belongs to the path, so it is set when the path ended up as the target.
        // If /A/X.app with the alias com.x moves to /B/X.app, the set is {com.x}, the target
        // becomes com.x and the provenance stays cleared; without that alias the target is
        // /B/X.app and receives it.
        if (customization.target == destination) {
            customization.setRunningApplicationProvenance(provenance);
        }
    };
    if (!j) {
        rekeyToDestination(moved, nonPathIdentifiers(moved));
        replaceAt(*i, std::move(moved));
        core_.markDirty({StoreDomain::itemCustomizations});
        return true;
    }
    const ItemCustomization& existing = customizations_.get()[*j];
    // The destination's customization was made from the process now being moved, so both describe
    // one application and are merged. The existing values win and the moved ones fill the gaps.
    if (provenance && provesSameProcess(*provenance, existing, destinationPath.value())) {
        ItemCustomization merged = mergedItemCustomization(existing, moved);
        auto identifiers = allIdentifiers(existing);
        append(identifiers, nonPathIdentifiers(moved));
        rekeyToDestination(merged, std::move(identifiers));
        // Replace before removing: with i = 1 and j = 3, removing first would shift the
        // destination to 2 and the replacement would hit the wrong element. `existing` refers into
        // the list and is not used after this.
        replaceAt(*j, std::move(merged));
        removeAt(*i);
        Loggers::storage.notice("Merged colliding path application customizations at %{public}s",
                                destination.description());
    } else {
        // A customization at the destination path that no process proves current belongs to
        // whatever application lived there before; the moved application's own one replaces it.
        rekeyToDestination(moved, nonPathIdentifiers(moved));
        // The larger position goes first so that the smaller one stays valid: with 1 and 3,
        // removing 1 first would leave the other at 2. `moved` is a copy, so it outlives both
        // removals and is then added at the end of the list.
        removeAt(std::max(*i, *j));
        removeAt(std::min(*i, *j));
        customizations_.modify([&](auto& list) { list.push_back(std::move(moved)); });
        Loggers::storage.error(
            "Replaced unproven destination path customization while relocating from %{public}s to %{public}s",
            source.description(), destination.description());
    }
    core_.markDirty({StoreDomain::itemCustomizations});
    return true;
}

bool ApplicationIdentities::linkApplicationCustomizations(const Target& source, const Target& destination) {
    // Nothing to link; the answer tells whether a customization exists for the target.
    if (source == destination) {
        return indexOf(source).has_value();
    }
    // File paths are refused here because they can change hands between applications; they go
    // through relocating or retargeting instead.
    if (!isApplication(source) || !isApplication(destination) || isPathApplication(source) ||
        isPathApplication(destination)) {
        return false;
    }
    const Identifier& sourceIdentifier = *source.applicationIdentifier();
    const Identifier& destinationIdentifier = *destination.applicationIdentifier();
    const auto i = indexOf(source);
    if (!i) {
        return false;
    }
    const auto j = indexOf(destination);
    // The two identifiers are counted along with the customizations, so a conflict is found even
    // when the destination has no customization yet.
    if (involvedBundleIdentifiers({i, j}, {sourceIdentifier, destinationIdentifier}).size() > 1) {
        detachWeakIdentifiers(sourceIdentifier, destinationIdentifier);
        Loggers::storage.error(
            "Refusing to link application customization across distinct bundle identifiers from %{public}s to "
            "%{public}s",
            source.description(), destination.description());
        return false;
    }
    const ItemCustomization& sourceCustomization = customizations_.get()[*i];
    auto identifiers = allIdentifiers(sourceCustomization);
    identifiers.push_back(sourceIdentifier);
    identifiers.push_back(destinationIdentifier);
    // False when the destination has no customization or shares the source's, in which case the
    // source's is rekeyed in place with both identifiers added.
    const bool merges = j && j != i;
    ItemCustomization linked = sourceCustomization;
    if (merges) {
        const ItemCustomization& destinationCustomization = customizations_.get()[*j];
        append(identifiers, allIdentifiers(destinationCustomization));
        linked = mergedItemCustomization(destinationCustomization, sourceCustomization);
    }
    rekey(linked, std::move(identifiers), destinationIdentifier);
    if (merges) {
        // Read before `linked` is moved into the list, since the log line below comes after the
        // move.
        const std::string canonical = linked.target.description();
        replaceAt(*j, std::move(linked));
        removeAt(*i);
        Loggers::storage.notice("Merged equivalent application customizations at canonical target %{public}s",
                                canonical);
    } else {
        replaceAt(*i, std::move(linked));
    }
    core_.markDirty({StoreDomain::itemCustomizations});
    return true;
}

void ApplicationIdentities::detachWeakIdentifiers(const Identifier& first, const Identifier& second) {
    for (const Identifier& identifier : {first, second}) {
        if (identifier.kind() == Identifier::Kind::bundleIdentifier) {
            continue;
        }
        // Looked up anew for each identifier, because detaching the first may have removed a
        // customization and shifted the rest. The answer is ignored: an identifier that is the
        // sole key of its customization stays where it is.
        if (const auto position = indexOf(Target::application(identifier))) {
            detachApplicationIdentifier(identifier, *position);
        }
    }
}

// Two kinds of change are allowed: a file path application to any application, and a palette item
// to another palette item. Everything else is refused, including an application known by something
// other than a path, which `linkApplicationCustomizations` handles.
bool ApplicationIdentities::retargetItemCustomization(const Target& source, const Target& destination) {
    if (source == destination) {
        return indexOf(source).has_value();
    }
    const auto i = indexOf(source);
    if (!i) {
        return false;
    }
    const auto j = indexOf(destination);
    const bool toApplication = isApplication(destination);
    if (isApplication(source) && toApplication) {
        if (!isPathApplication(source)) {
            Loggers::storage.error(
                "Refusing generic retarget of intrinsic application customization from %{public}s to %{public}s",
                source.description(), destination.description());
            return false;
        }
        const Identifier& sourceIdentifier = *source.applicationIdentifier();
        const Identifier& destinationIdentifier = *destination.applicationIdentifier();
        if (involvedBundleIdentifiers({i, j}, {sourceIdentifier, destinationIdentifier}).size() > 1) {
            detachWeakIdentifiers(sourceIdentifier, destinationIdentifier);
            Loggers::storage.error(
                "Refusing to retarget application customization across distinct bundle identifiers from %{public}s "
                "to %{public}s",
                source.description(), destination.description());
            return false;
        }
    } else if (source.kind() != Target::Kind::paletteItem || destination.kind() != Target::Kind::paletteItem) {
        Loggers::storage.error(
            "Refusing to retarget customization across incompatible target scopes from %{public}s to %{public}s",
            source.description(), destination.description());
        return false;
    }

    ItemCustomization moved = customizations_.get()[*i];
    if (!j || j == i) {
        // A palette item that is already found under the destination needs no edit, so the domain
        // is not marked dirty.
        if (!toApplication && j == i) {
            return true;
        }
        if (toApplication) {
            // Unlike when relocating, the destination's identifier joins the set, so it is kept as
            // target or alias. /A/X.app retargeted to com.x leaves {com.x}: the old path is
            // dropped and com.x becomes the target. This also runs when both targets already share
            // one customization.
            auto identifiers = nonPathIdentifiers(moved);
            identifiers.push_back(*destination.applicationIdentifier());
            rekey(moved, std::move(identifiers), *destination.applicationIdentifier());
        } else {
            moved.target = destination;
        }
        replaceAt(*i, std::move(moved));
        core_.markDirty({StoreDomain::itemCustomizations});
        return true;
    }
    const ItemCustomization& existing = customizations_.get()[*j];
    ItemCustomization merged = mergedItemCustomization(existing, moved);
    // Palette items skip the rekeying, as the merged customization already carries the target of
    // `existing`. For applications the destination keeps all its identifiers, paths included,
    // while the source's paths are left out.
    if (toApplication) {
        auto identifiers = allIdentifiers(existing);
        append(identifiers, nonPathIdentifiers(moved));
        identifiers.push_back(*destination.applicationIdentifier());
        rekey(merged, std::move(identifiers), *destination.applicationIdentifier());
    }
    // The same order as when relocating: the destination is replaced while `*j` is still right,
    // then the source is removed.
    replaceAt(*j, std::move(merged));
    removeAt(*i);
    Loggers::storage.notice("Merged colliding item customizations at canonical target %{public}s",
                            destination.description());
    core_.markDirty({StoreDomain::itemCustomizations});
    return true;
}

} // namespace zelmar
