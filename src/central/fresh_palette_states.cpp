/*
 * Keeps ownership and icon-size state in memory for one palette, with nothing written to the
 * store. For ownership, explicit hand-overs live in two maps, one by item and one by claim key,
 * and are laid over a freshly computed snapshot each time resolved items are recorded. Changes to
 * the configuration, the hand-overs or the running applications raise the revision, while taking a
 * snapshot does not. For icon sizing, a session is begun, looked up and ended by a reference that
 * has to equal the stored one, so an outdated reference has no effect.
 */
#include "central/fresh_palette_states.h"

#include <algorithm>

#include "layout/content/fresh_application_ownership.h"

namespace zelmar {

namespace {

// A hand-over holds one place: it takes the application away from wherever the fresh pass put it.
void overlay(PaletteApplicationOwnershipSnapshot& snapshot, const RunningApplicationLifetime& lifetime) {
    // Both maps are cleared of the launch before the caller inserts its entry. Doing it after the
    // insertion would remove the hand-over itself.
    std::erase_if(snapshot.applicationItemHolders, [&](const auto& entry) { return entry.second == lifetime; });
    std::erase_if(snapshot.customClaimHolders, [&](const auto& entry) { return entry.second == lifetime; });
}

template <typename Key>
void dropEnded(std::map<Key, RunningApplicationLifetime>& holders,
               const std::vector<RunningApplicationDescriptor>& running) {
    // An entry survives if at least one running application matches its launch, so an empty list
    // of applications clears the map.
    std::erase_if(holders, [&](const auto& entry) {
        return std::none_of(running.begin(), running.end(), [&](const RunningApplicationDescriptor& application) {
            return entry.second.matches(application);
        });
    });
}

} // namespace

void FreshOwnershipState::adoptConfigurationIfNeeded(const PaletteConfiguration& configuration) {
    // Only the first configuration is adopted here. Later calls change neither the hand-overs nor
    // the revision; applyConfiguration is the way to replace one.
    if (!configuration_) {
        applyConfiguration(configuration);
    }
}

void FreshOwnershipState::applyConfiguration(const PaletteConfiguration& configuration) {
    configuration_ = configuration;
    // Hand-overs to items that left the configuration are dropped. Claim hand-overs are keyed by
    // string, not by item, and stay.
    std::erase_if(itemHolders_, [&](const auto& entry) {
        return std::none_of(configuration.items.begin(), configuration.items.end(),
                            [&](const PaletteItem& item) { return item.id == entry.first; });
    });
    ++revision_;
}

PaletteApplicationOwnershipSnapshot
FreshOwnershipState::recordResolvedItems(const PaletteConfiguration& configuration,
                                         const std::vector<ResolvedItem>& resolvedItems) {
    // The pointers refer to the caller's vector and are used only during this call.
    std::vector<const ResolvedItem*> pointers;
    pointers.reserve(resolvedItems.size());
    for (const ResolvedItem& item : resolvedItems) {
        pointers.push_back(&item);
    }
    PaletteApplicationOwnershipSnapshot snapshot =
        freshApplicationOwnership(configuration, pointers, runningApplications_);
    // Item hand-overs go first and claim hand-overs second, so a launch present in both maps would
    // end up with the claim.
    for (const auto& [itemID, lifetime] : itemHolders_) {
        overlay(snapshot, lifetime);
        snapshot.applicationItemHolders.insert_or_assign(itemID, lifetime);
    }
    for (const auto& [key, lifetime] : claimHolders_) {
        overlay(snapshot, lifetime);
        snapshot.customClaimHolders.insert_or_assign(key, lifetime);
    }
    return snapshot;
}

void FreshOwnershipState::assignApplicationToItem(const RunningApplicationDescriptor& application, const Uuid& itemID) {
    const RunningApplicationLifetime lifetime = RunningApplicationLifetime::of(application);
    // The claim entry has to go, since recordResolvedItems applies claims last and would take the
    // application away from the item again.
    std::erase_if(claimHolders_, [&](const auto& entry) { return entry.second == lifetime; });
    itemHolders_.insert_or_assign(itemID, lifetime);
    ++revision_;
}

void FreshOwnershipState::assignApplicationToClaim(const RunningApplicationDescriptor& application,
                                                   const std::string& claimKey) {
    const RunningApplicationLifetime lifetime = RunningApplicationLifetime::of(application);
    // A leftover item entry would first push out the item's fresh holder and then lose the launch
    // to the claim, leaving the item with no holder at all.
    std::erase_if(itemHolders_, [&](const auto& entry) { return entry.second == lifetime; });
    claimHolders_.insert_or_assign(claimKey, lifetime);
    ++revision_;
}

void FreshOwnershipState::updateRunningApplications(std::vector<RunningApplicationDescriptor> applications) {
    // The new list is stored before the clean-up because dropEnded compares the hand-overs with
    // it.
    runningApplications_ = std::move(applications);
    // A hand-over ends with the launch it handed over.
    dropEnded(itemHolders_, runningApplications_);
    dropEnded(claimHolders_, runningApplications_);
    ++revision_;
}

std::optional<IconSizingSessionRef> FreshIconSizingState::session(const Uuid& displayRecordID,
                                                                  bool isIndependent) const {
    // The display's own session comes first, whatever `isIndependent` says, so a session begun
    // before the size setting changed can still be found.
    if (const auto own = sessions_.find(displayRecordID); own != sessions_.end()) {
        return own->second.ref;
    }
    if (isIndependent) {
        return std::nullopt;
    }
    // A shared session may belong to another display. If display A began one and B asks with
    // `isIndependent` false, B gets A's reference, with A's identifier in it.
    for (const auto& [display, entry] : sessions_) {
        if (!entry.isIndependent) {
            return entry.ref;
        }
    }
    return std::nullopt;
}

PaletteAppearance FreshIconSizingState::applyingSessionValues(const IconSizingSessionRef& session,
                                                              const PaletteAppearance& appearance) const {
    const auto found = sessions_.find(session.displayRecordID);
    // Both the display and the whole reference must match. A reference from an ended session
    // leaves the appearance as it was, even if the same display has begun a new session since.
    if (found == sessions_.end() || found->second.ref != session) {
        return appearance;
    }
    PaletteAppearance applied = appearance;
    // Only the icon size comes from the session; the other values stay those of the appearance
    // passed in.
    applied.iconSize = found->second.appearance.iconSize;
    return applied;
}

bool FreshIconSizingState::beginSession(const Uuid& displayRecordID, const PaletteConfiguration& configuration) {
    const bool independent = configuration.varyByDisplay.contains(PaletteDisplayAttribute::size);
    if (const auto existing = session(displayRecordID, independent)) {
        // Beginning again on the display that owns the session succeeds without replacing it. A
        // display that merely shares another's session gets false.
        return existing->displayRecordID == displayRecordID;
    }
    // The random identifier sets this session apart from earlier ones on the same display, and the
    // appearance is copied as it stands at the start.
    sessions_[displayRecordID] = Session{{Uuid::random(), displayRecordID}, independent, configuration.appearance};
    return true;
}

void FreshIconSizingState::endSession(const IconSizingSessionRef& session) {
    const auto found = sessions_.find(session.displayRecordID);
    // Comparing the reference keeps a late call for an earlier session from ending the one that
    // replaced it.
    if (found != sessions_.end() && found->second.ref == session) {
        sessions_.erase(found);
    }
}

} // namespace zelmar
