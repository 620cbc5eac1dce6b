/*
 * These classes keep in memory what a palette model reads and changes through its access
 * interfaces. Their fields are public: a test sets inputs such as the running applications or the
 * failure flag, drives the model, then reads the counters, lists and maps. Ownership is worked out
 * afresh for each snapshot and hand-overs are laid over it, while icon-sizing sessions live in a
 * table until ended. Nothing is locked, so an object and its model belong on one thread.
 */
#pragma once

// Stand-ins for the shared objects a palette model is given, free of the test framework so the
// benchmarks use them too: a recording ownership state, icon-sizing sessions and an item store.
//
// The ownership state gives each pinned application item the earliest launch of its application
// and each claim the earliest launch of its own, overlaid with the explicit hand-overs the model
// makes; it counts the snapshots asked of it, one per layout of the model's cells.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "layout/content/running/fresh_application_ownership.h"
#include "palette_model/palette_model.h"

namespace zelmar::test_support {

// The revision rises with an applied configuration, a hand-over or an expiry. Taking a snapshot or
// editing `runningApplications` directly leaves it as it was.
class RecordingOwnership : public ApplicationOwnershipAccess {
public:
    std::uint64_t revision() const override { return revisionValue; }
    void adoptConfigurationIfNeeded(const PaletteConfiguration& adopted) override {
        // Only the first configuration is adopted; later calls change neither the configuration
        // nor the revision. `applyConfiguration` replaces it every time.
        if (!configuration) {
            applyConfiguration(adopted);
        }
    }
    void applyConfiguration(const PaletteConfiguration& applied) override {
        configuration = applied;
        ++revisionValue;
    }
    PaletteApplicationOwnershipSnapshot recordResolvedItems(const PaletteConfiguration& recorded,
                                                            const std::vector<ResolvedItem>& resolved) override {
        ++snapshots;
        // The pointers refer to elements of `resolved`, so they are valid only while the caller's
        // vector is.
        std::vector<const ResolvedItem*> pointers;
        for (const ResolvedItem& item : resolved) {
            pointers.push_back(&item);
        }
        PaletteApplicationOwnershipSnapshot snapshot =
            freshApplicationOwnership(recorded, pointers, runningApplications);
        // The launch is first removed from whatever holds it, so that it never has two holders. If
        // item 1 holds launch L and L was handed to item 2, item 1's entry goes and item 2 gets L
        // in place of what it held.
        for (const auto& [itemID, lifetime] : itemHolders) {
            std::erase_if(snapshot.applicationItemHolders, [&](const auto& entry) { return entry.second == lifetime; });
            std::erase_if(snapshot.customClaimHolders, [&](const auto& entry) { return entry.second == lifetime; });
            snapshot.applicationItemHolders.insert_or_assign(itemID, lifetime);
        }
        // Claims are laid over after items, so a launch present in both maps ends up with the
        // claim.
        for (const auto& [key, lifetime] : claimHolders) {
            std::erase_if(snapshot.applicationItemHolders, [&](const auto& entry) { return entry.second == lifetime; });
            std::erase_if(snapshot.customClaimHolders, [&](const auto& entry) { return entry.second == lifetime; });
            snapshot.customClaimHolders.insert_or_assign(key, lifetime);
        }
        return snapshot;
    }
    std::vector<ResolvedItem> completeResolvedItems(std::vector<ResolvedItem> resolved) const override {
        return resolved;
    }
    void assignApplicationToItem(const RunningApplicationDescriptor& application, const Uuid& itemID) override {
        ++revisionValue;
        // Stored by lifetime and kept between snapshots, so the hand-over is laid over each later
        // one. A second hand-over to the same item replaces the first.
        itemHolders.insert_or_assign(itemID, RunningApplicationLifetime::of(application));
    }
    void assignApplicationToClaim(const RunningApplicationDescriptor& application,
                                  const std::string& claimKey) override {
        ++revisionValue;
        claimHolders.insert_or_assign(claimKey, RunningApplicationLifetime::of(application));
    }
    // The owner is held weakly: registering does not keep it alive, and its callback is skipped
    // once it is gone.
    void addReplacementExpiryObserver(std::weak_ptr<const void> owner, std::function<void()> notify) override {
        observers.emplace_back(std::move(owner), std::move(notify));
    }
    // A relaunched application's reservation expired: every live observer hears of it.
    void expireReplacements() {
        // Raised before the callbacks run, so an observer that reads the revision sees the new
        // value. A callback must not register another observer, because that could invalidate the
        // loop over the vector.
        ++revisionValue;
        for (const auto& [owner, notify] : observers) {
            if (!owner.expired()) {
                notify();
            }
        }
    }

    std::uint64_t revisionValue = 0;
    int snapshots = 0;
    std::optional<PaletteConfiguration> configuration;
    std::vector<RunningApplicationDescriptor> runningApplications;
    std::map<Uuid, RunningApplicationLifetime> itemHolders;
    std::map<std::string, RunningApplicationLifetime> claimHolders;
    std::vector<std::pair<std::weak_ptr<const void>, std::function<void()>>> observers;
};

// Sessions keyed by display; the shared one is the first that is not independent.
class TableIconSizing : public IconSizingAccess {
public:
    struct Session {
        // Its display is the key of the table entry, which the lookups by ref rely on.
        IconSizingSessionRef ref;
        bool isIndependent = false;
        double iconSize = 64;
    };

    // A display's own session comes first, whether or not independence was asked for. With one
    // shared session on display A, asking for B gives A's ref, or nothing if B is independent.
    std::optional<IconSizingSessionRef> session(const Uuid& displayRecordID, bool isIndependent) const override {
        if (const auto own = sessions.find(displayRecordID); own != sessions.end()) {
            return own->second.ref;
        }
        if (isIndependent) {
            return std::nullopt;
        }
        for (const auto& [display, entry] : sessions) {
            if (!entry.isIndependent) {
                return entry.ref;
            }
        }
        return std::nullopt;
    }
    PaletteAppearance applyingSessionValues(const IconSizingSessionRef& ref,
                                            const PaletteAppearance& appearance) const override {
        PaletteAppearance applied = appearance;
        // The ref's display must still have a session, as `at` throws otherwise. Only the icon
        // size of the copy changes.
        applied.iconSize = sessions.at(ref.displayRecordID).iconSize;
        return applied;
    }
    bool beginSession(const Uuid& displayRecordID, const PaletteConfiguration& configuration) override {
        const bool independent = configuration.varyByDisplay.contains(PaletteDisplayAttribute::size);
        // True means that the session found is this display's own. If a shared session runs on
        // another display, the answer is false and no session is added.
        if (const auto existing = session(displayRecordID, independent)) {
            return existing->displayRecordID == displayRecordID;
        }
        sessions[displayRecordID] =
            Session{{Uuid::random(), displayRecordID}, independent, configuration.appearance.iconSize};
        return true;
    }
    void endSession(const IconSizingSessionRef& ref) override {
        const auto found = sessions.find(ref.displayRecordID);
        // The whole ref must match, not just the display. Each session gets a random id, so a ref
        // left from an earlier session does not end the current one.
        if (found != sessions.end() && found->second.ref == ref) {
            sessions.erase(found);
        }
    }

    std::map<Uuid, Session> sessions;
};

class RecordingItemStore : public ItemStoreAccess {
public:
    std::optional<PaletteItem> makeItem(const Url& url) override {
        if (failsToMakeItems) {
            return std::nullopt;
        }
        PaletteItem item = PaletteModel::makeApplicationItem(url);
        // The item is built as an application's and then turned into a file, whatever the url
        // points to.
        item.kind = PaletteItemKind::file;
        return item;
    }
    void cancelResolution(const Uuid& paletteID) override {
        // Recorded before the callback runs, so the callback already finds this palette in the
        // list. The callback is optional, and calling an empty one would throw.
        cancelledPalettes.push_back(paletteID);
        if (onCancelResolution) {
            onCancelResolution();
        }
    }

    bool failsToMakeItems = false;
    std::vector<Uuid> cancelledPalettes;
    std::function<void()> onCancelResolution;
};

} // namespace zelmar::test_support
