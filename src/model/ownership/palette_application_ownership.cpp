/*
 * Works out which running application, if any, each pinned application item and each position
 * claim holds, and keeps holders stable from one call to the next. Every `resolve` builds a
 * `Pass`: its constructor indexes applications and slots, and `run` then keeps old holders,
 * replaces some, and fills slots still empty. The steps share `claimed_`, so an application kept
 * or taken earlier is not used to fill a later slot. Pending replacements change in place during a
 * pass, while the old snapshot stays readable until the new one is returned. The assign methods
 * edit that snapshot between passes.
 */
#include "model/ownership/palette_application_ownership.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "foundation/text/text.h"
#include "model/applications/application_identity_matching.h"

namespace zelmar {

namespace {

using Identifier = ApplicationGroupingIdentifier;
using Lifetimes = std::vector<RunningApplicationLifetime>;

// Gives a pointer into the map, or null when the key is absent. The pointer is good only while
// that element stays in the map, so do not hold it across an erase or a move of the map.
template <typename K, typename V> const V* entry(const std::map<K, V>& map, const K& key) {
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

// A key absent from either map counts as agreement; only two present, unequal values object. With
// a = {k: "x"}, b = {k: "y"} gives false, while an empty b gives true.
template <typename K, typename V> bool agreeOn(const std::map<K, V>& a, const std::map<K, V>& b, const K& key) {
    const V* first = entry(a, key);
    const V* second = entry(b, key);
    return !first || !second || *first == *second;
}

// The item tables of one pass.
struct ItemTables {
    std::map<Uuid, std::string> bundleIdentifiers;
    std::map<Uuid, Identifier> groups;
    // Filled when first read (see `Pass::bundlePaths`).
    mutable std::map<Uuid, std::string> bundlePaths;
};

// An item whose customization is not settled yet has no group. It still takes part as an item, but
// `findClaims` cannot tell that its group is pinned, so a claim of the same group stays a slot of
// its own for this pass.
std::optional<Identifier> itemGroup(const ResolvedItem& item) {
    if (!item.applicationCustomizationOverride.isSettled()) {
        return std::nullopt;
    }
    return Identifier::make(item.applicationBundleIdentifier, item.applicationCustomizationOverride);
}

// A file icon's path is preferred to the item's own location; the generic folder icon, or no icon
// at all, falls back to `url`. A location that is not a file URL has no bundle path. Standardizing
// lets paths from different passes be compared as text.
std::optional<std::string> itemBundlePath(const ResolvedItem& item) {
    const std::string* iconPath = item.iconSource ? std::get_if<std::string>(&*item.iconSource) : nullptr;
    const Url location = iconPath ? Url::fileURL(*iconPath) : item.url;
    return location.isFileURL() ? std::optional(location.standardized().path()) : std::nullopt;
}

// One pass, with its working sets.
class Pass {
public:
    // The order of these calls matters. Finding the arrivals among the visible applications needs
    // the index of previous ones, and `findClaims` reads the groups that `findApplicationItems`
    // collects. The pass stores pointers to the caller's items and descriptors, so both must
    // outlive it.
    Pass(PaletteApplicationOwnership& ownership, const PaletteConfiguration& configuration,
         std::span<const ResolvedItem* const> resolvedItems, const std::vector<RunningApplicationDescriptor>& running,
         MonotonicInstant now, bool releasing, bool remembers = true)
        : ownership_(ownership), old_(ownership.snapshot), configuration_(configuration), now_(now),
          releasing_(releasing), remembers_(remembers) {
        sorted_ = inLaunchOrder(running);
        indexPreviousApplications();
        findVisibleApplications();
        findApplicationItems(resolvedItems);
        findClaims();
    }

    // Within each stage items go before claims, so an item wins an application both could hold.
    // Replacements of vanished slots are dropped first, so that they reserve nothing. Reservations
    // are worked out after the replacement steps, which may change the pending entries, and before
    // filling, which obeys them. Call this once per pass: `remember` moves the working sets out.
    PaletteApplicationOwnershipSnapshot run() {
        dropReplacementsOfLostSlots();
        keepItemHolders();
        keepClaimHolders();
        replaceForItems();
        replaceForClaims();
        findReservedAndEligible();
        fillItems();
        fillClaims();
        seedPendingReplacements();
        return remember();
    }

private:
    using Application = RunningApplicationDescriptor;

    void findVisibleApplications() {
        // Each entry maps a background application that was replaced to the lifetime that took its
        // place. It is carried over only while the replaced one still runs in the background; once
        // it has quit or left the background, the entry goes and nothing hides it any more.
        for (const auto& superseded : old_.supersededBackgroundApplications) {
            // Not a structured binding: clang 14 cannot capture one in the lambda below.
            const auto& old = superseded.first;
            const bool lingers = std::any_of(sorted_.begin(), sorted_.end(), [&](const Application* application) {
                return application->isRunningInBackground && old.matches(*application);
            });
            if (lingers) {
                superseded_.emplace(old, superseded.second);
            }
        }
        for (const Application* application : sorted_) {
            const bool hidden = application->isRunningInBackground &&
                                std::any_of(superseded_.begin(), superseded_.end(),
                                            [&](const auto& kept) { return kept.first.matches(*application); });
            if (!hidden) {
                visible_.push_back(application);
            }
        }
        // An application without a previous descriptor is an arrival. On a first pass there are no
        // previous descriptors, so all visible applications are arrivals.
        for (const Application* application : visible_) {
            if (!previousDescriptor(*application)) {
                arrivals_.push_back(application);
            }
            if (application->id.bundleIdentifier) {
                visibleByBundle_[lowercased(*application->id.bundleIdentifier)].push_back(application);
            }
            // One entry is added per visible application, with an empty one where there is no
            // identity, so that index i here and in `visible_` mean the same application.
            // `fillClaims` relies on this.
            visibleClaimIdentities_.push_back(claimIdentityOf(*application));
        }
    }

    // The visible applications, in order, whose bundle identifier matches `bundleIdentifier` in any
    // case: the only ones a pinned application item can show.
    const ApplicationRefs& visibleWithBundle(const std::string& bundleIdentifier) const {
        // The result is a reference, so the empty answer needs an object that outlives the call.
        static const ApplicationRefs none;
        const auto found = visibleByBundle_.find(lowercased(bundleIdentifier));
        return found == visibleByBundle_.end() ? none : found->second;
    }

    // The first previous descriptor that is the same launch as `application`. Only descriptors of
    // the same launch ordinal can match, so they are looked up by it.
    const Application* previousDescriptor(const Application& application) const {
        const auto bucket = previousByOrdinal_.find(application.launchOrdinal);
        if (bucket == previousByOrdinal_.end()) {
            return nullptr;
        }
        for (const Application* previous : bucket->second) {
            if (RunningApplicationLifetime::of(*previous).matches(application)) {
                return previous;
            }
        }
        return nullptr;
    }

    void indexPreviousApplications() {
        for (const Application& previous : ownership_.previousApplications) {
            // These pointers lead into the ownership's own list, which therefore must not change
            // until the pass has finished looking up previous descriptors.
            previousByOrdinal_[previous.launchOrdinal].push_back(&previous);
        }
    }

    // The caller's descriptors, which outlive the pass, in launch order.
    static ApplicationRefs inLaunchOrder(const std::vector<Application>& running) {
        ApplicationRefs order;
        order.reserve(running.size());
        for (const Application& application : running) {
            order.push_back(&application);
        }
        // Stable, so applications that neither precede the other keep the caller's order, and the
        // choice of the first fitting one is repeatable for the same input.
        std::stable_sort(order.begin(), order.end(),
                         [](const Application* a, const Application* b) { return precedesInLaunchOrder(*a, *b); });
        return order;
    }

    // The launches of this pass become the previous ones; they are copied only when they differ
    // (running applications come and go far less often than passes run).
    void rememberApplications() {
        std::vector<Application>& previous = ownership_.previousApplications;
        // The sizes are compared first because `std::equal` takes no end for the second range and
        // would read past a shorter one.
        const bool same =
            previous.size() == sorted_.size() &&
            std::equal(previous.begin(), previous.end(), sorted_.begin(),
                       [](const Application& kept, const Application* current) { return kept == *current; });
        if (same) {
            return;
        }
        std::vector<Application> copies;
        copies.reserve(sorted_.size());
        for (const Application* application : sorted_) {
            copies.push_back(*application);
        }
        previous = std::move(copies);
    }

    void findApplicationItems(std::span<const ResolvedItem* const> resolvedItems) {
        // Each identifier's first place in the configuration: a sorted list, made once and only
        // looked up.
        std::vector<std::pair<Uuid, std::size_t>> configured;
        configured.reserve(configuration_.items.size());
        for (std::size_t index = 0; index < configuration_.items.size(); ++index) {
            configured.emplace_back(configuration_.items[index].id, index);
        }
        // Pairs sort by identifier and then by index, so for a repeated identifier `lower_bound`
        // lands on its earliest place in the configuration.
        std::ranges::sort(configured);
        const auto placeOf = [&](const Uuid& id) {
            const auto found = std::ranges::lower_bound(configured, id, {}, &std::pair<Uuid, std::size_t>::first);
            return found != configured.end() && found->first == id ? std::optional(found->second) : std::nullopt;
        };
        std::vector<std::pair<std::size_t, const ResolvedItem*>> ranked;
        for (std::size_t index = 0; index < resolvedItems.size(); ++index) {
            const ResolvedItem& item = *resolvedItems[index];
            if (item.item->kind != PaletteItemKind::app || !item.applicationBundleIdentifier) {
                continue;
            }
            // Items the configuration does not list rank after all those it does, in the order
            // they were given. With 3 configured items, an unlisted item at index 1 gets rank 3 +
            // 1 = 4, behind the configured ranks 0 to 2.
            ranked.emplace_back(placeOf(item.item->id).value_or(configuration_.items.size() + index), &item);
        }
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [rank, item] : ranked) {
            const Uuid& id = item->item->id;
            if (!tables_.bundleIdentifiers.try_emplace(id, *item->applicationBundleIdentifier).second) {
                continue; // a repeated identifier counts once
            }
            items_.push_back(item);
            if (auto group = itemGroup(*item)) {
                tables_.groups.insert_or_assign(id, std::move(*group));
            }
        }
        // `remember` moves the table out directly without going through `bundlePaths()`. A pass
        // that remembers must therefore fill it here, or the next pass could find no known paths
        // to compare with.
        if (remembers_) {
            bundlePaths();
        }
    }

    // The items' standardized bundle paths. A pass that remembers nothing reads them only to move
    // a claim holder into a pinned item, so they are worked out when first read.
    const std::map<Uuid, std::string>& bundlePaths() const {
        if (!bundlePathsFound_) {
            for (const ResolvedItem* item : items_) {
                if (auto path = itemBundlePath(*item)) {
                    tables_.bundlePaths.insert_or_assign(item->item->id, std::move(*path));
                }
            }
            bundlePathsFound_ = true;
        }
        return tables_.bundlePaths;
    }

    void findClaims() {
        // Hashing agrees with canonical equality, so a set answers what comparing with each would.
        std::unordered_set<Identifier> pinnedGroups;
        for (const auto& [id, group] : tables_.groups) {
            pinnedGroups.insert(group);
        }
        // A claim whose group already belongs to a pinned item is no slot: the item stands for
        // that group. The remaining keys are sorted, so which claim is served first does not
        // depend on how the positions are stored.
        for (const auto& [key, position] : configuration_.runningApplicationPositions) {
            if (!pinnedGroups.contains(Identifier::fromClaimKey(key))) {
                claims_.push_back(key);
            }
        }
        std::stable_sort(claims_.begin(), claims_.end(), plainStringLess);
    }

    void dropReplacementsOfLostSlots() {
        if (ownership_.pendingReplacements.empty()) {
            return;
        }
        // Slots are compared as placements, with claim keys normalized, so a claim respelled in a
        // way that normalizes alike keeps its pending replacement. An item that is no longer
        // resolved as an application with a bundle identifier loses its own.
        std::set<PaletteApplicationOwnership::Placement> slots;
        for (const ResolvedItem* item : items_) {
            slots.insert(ApplicationOwnershipPlacement::item(item->item->id));
        }
        for (const std::string& claim : claims_) {
            slots.insert(claimPlacement(claim));
        }
        std::erase_if(ownership_.pendingReplacements,
                      [&](const auto& pending) { return !slots.contains(pending.first); });
    }

    // Placements, known claims and changed claims use the normalized key, while the claim holders
    // are stored under the key as the configuration spells it. Mixing the two forms would make
    // lookups miss.
    static ApplicationOwnershipPlacement claimPlacement(const std::string& claimKey) {
        return ApplicationOwnershipPlacement::claim(Identifier::normalizedClaimKey(claimKey));
    }

    // False when an earlier slot already took the application. This is what keeps one application
    // from being held by two slots in the keeping steps.
    bool claim(const Application& application) { return claimed_.insert(application.id).second; }

    void keepItemHolders() {
        for (const ResolvedItem* item : items_) {
            const RunningApplicationLifetime* holder = entry(old_.applicationItemHolders, item->item->id);
            const Application* application = holder ? firstMatching(visible_, *holder) : nullptr;
            if (!application) {
                continue;
            }
            // The comparison has three answers. Only a definite difference drops the holder; an
            // undecided one keeps it. A dropped holder marks the item as changed, which lets
            // `fillItems` offer it applications that were already running. The dropped application
            // is not claimed, so other slots may take it.
            if (differsFromRunningApplication(*item, *application) == true) {
                changedItems_.insert(item->item->id);
            } else if (claim(*application)) {
                itemHolders_.insert_or_assign(item->item->id, RunningApplicationLifetime::of(*application));
            }
        }
    }

    void keepClaimHolders() {
        for (const std::string& key : claims_) {
            const auto holder = claimHolder(key, old_.customClaimHolders);
            const Application* application = holder ? firstMatching(visible_, *holder) : nullptr;
            if (!application) {
                continue;
            }
            const Identifier group = Identifier::fromClaimKey(key);
            // As for items, only a definite difference ends the hold, and the changed mark later
            // lifts the restriction in `fillClaims`.
            if (differsFromRunningApplication(group, *application, false) == true) {
                changedClaims_.insert(Identifier::normalizedClaimKey(key));
                continue;
            }
            if (!claim(*application)) {
                continue;
            }
            // A holder that moves into a pinned item leaves the claim empty. `fillClaims` may then
            // give the claim another application, but not this one, which is already claimed.
            if (const ResolvedItem* item = transferTarget(group, *application)) {
                itemHolders_.insert_or_assign(item->item->id, RunningApplicationLifetime::of(*application));
            } else {
                claimHolders_.insert_or_assign(key, RunningApplicationLifetime::of(*application));
            }
        }
    }

    // The pinned item a bundle claim's holder moves into, now that it runs from that item's path.
    const ResolvedItem* transferTarget(const Identifier& group, const Application& application) const {
        const auto& bundle = application.id.bundleIdentifier;
        // Only claims by bundle identifier hand their holder over; a custom group stays with its
        // claim. The application must have a live process and carry the claim's bundle identifier,
        // compared without regard to case.
        if (group.isCustom() || !application.hasLiveProcess || !bundle || !equalsLowercased(*bundle, group.text())) {
            return nullptr;
        }
        for (const ResolvedItem* item : items_) {
            if (passesTransferTest(*item, application)) {
                return item;
            }
        }
        return nullptr;
    }

    bool passesTransferTest(const ResolvedItem& item, const Application& application) const {
        const Uuid& id = item.item->id;
        // The item must be free in every respect: no holder before this pass, none given during it
        // and no replacement pending. Otherwise the move would push out or compete with another
        // application.
        if (old_.applicationItemHolders.contains(id) || itemHolders_.contains(id) ||
            ownership_.pendingReplacements.contains(ApplicationOwnershipPlacement::item(id)) ||
            !isSameApplicationBundle(item, application)) {
            return false;
        }
        // What is known of the item from the last pass must not contradict what it is now. If the
        // item itself changed, a match with the application would come from that change and not
        // from the application having moved.
        const std::string* known = entry(ownership_.knownItems, id);
        const std::string* current = entry(tables_.bundleIdentifiers, id);
        if (known && current && !equalsLowercased(*known, *current)) {
            return false;
        }
        if (!agreeOn(ownership_.knownItemGroups, tables_.groups, id) ||
            !agreeOn(ownership_.knownItemBundlePaths, bundlePaths(), id)) {
            return false;
        }
        // The application must have been seen in the last pass running from another bundle than
        // the item's. One that is new, or that already ran from the item's bundle, does not
        // transfer.
        const Application* previous = previousDescriptor(application);
        return previous && !isSameApplicationBundle(item, *previous);
    }

    ReplacementPassContext context() { return {visible_, arrivals_, claimed_, now_, releasing_, released_}; }

    void takeOver(const AcceptedReplacement& accepted) {
        // The replaced owner is recorded so that the next pass hides it while it lingers in the
        // background. Claiming the new application keeps the filling steps from handing it to a
        // second slot.
        superseded_.insert_or_assign(accepted.owner, RunningApplicationLifetime::of(*accepted.application));
        claimed_.insert(accepted.application->id);
    }

    void replaceForItems() {
        for (const ResolvedItem* item : items_) {
            const Uuid& id = item->item->id;
            // The holder comes from the old snapshot, not from `itemHolders_`, so a slot whose
            // holder has just quit still tells whom it lost. An accepted replacement overwrites a
            // holder that `keepItemHolders` kept.
            const RunningApplicationLifetime* holder = entry(old_.applicationItemHolders, id);
            const ReplacementSlot slot{ApplicationOwnershipPlacement::item(id),
                                       holder ? std::optional(*holder) : std::nullopt,
                                       *item->applicationBundleIdentifier, item, std::nullopt};
            if (const auto accepted = decideReplacement(ownership_.pendingReplacements, slot, context())) {
                itemHolders_.insert_or_assign(id, RunningApplicationLifetime::of(*accepted->application));
                takeOver(*accepted);
            }
        }
    }

    void replaceForClaims() {
        for (const std::string& key : claims_) {
            const auto holder = claimHolder(key, old_.customClaimHolders);
            // The last holder's bundle identifier is preferred. Without one, a bundle claim's key
            // is itself the identifier, and a custom claim uses the one saved in the
            // configuration. A claim with none of these is left to the filling step.
            auto bundle = holder ? holder->identity.bundleIdentifier : std::nullopt;
            if (!bundle) {
                bundle = claimBundleIdentifier(key);
            }
            if (!bundle) {
                continue;
            }
            const ReplacementSlot slot{claimPlacement(key), holder, *bundle, nullptr, key};
            if (const auto accepted = decideReplacement(ownership_.pendingReplacements, slot, context())) {
                claimHolders_.insert_or_assign(key, RunningApplicationLifetime::of(*accepted->application));
                takeOver(*accepted);
            }
        }
    }

    std::optional<std::string> claimBundleIdentifier(const std::string& key) const {
        if (!Identifier::fromClaimKey(key).isCustom()) {
            return lowercased(key);
        }
        return configuration_.savedApplicationBundleIdentifier(key);
    }

    void findReservedAndEligible() {
        // Applications reserved by a pending replacement of any slot are withheld from filling,
        // even for a slot that would fit them. They stay visible and can still be taken by a
        // replacement in a later pass.
        Lifetimes reserved;
        for (const auto& [placement, pending] : ownership_.pendingReplacements) {
            const auto lifetimes = pending.reservedLifetimes();
            reserved.insert(reserved.end(), lifetimes.begin(), lifetimes.end());
        }
        // The arrivals are some of the visible applications; when they are all of them (as in a
        // first pass), every visible identity is an arrival's.
        const bool allArrived = arrivals_.size() == visible_.size();
        ClaimedIdentities arrivals;
        if (!allArrived) {
            for (const Application* arrival : arrivals_) {
                arrivals.insert(arrival->id);
            }
        }
        eligible_.reserve(visible_.size());
        for (const Application* application : visible_) {
            const auto matchedBy = [&](const Lifetimes& lifetimes) {
                return std::any_of(lifetimes.begin(), lifetimes.end(),
                                   [&](const auto& lifetime) { return lifetime.matches(*application); });
            };
            if (matchedBy(reserved)) {
                reserved_.insert(application->id);
            }
            // Eligible applications may fill a slot that was already known: arrivals, and those in
            // `released_`, which the replacement steps receive through the context. That is why
            // this step has to come after them.
            if (allArrived || arrivals.contains(application->id) || matchedBy(released_)) {
                eligible_.insert(application->id);
            }
        }
    }

    bool isAvailable(const Application& application) const {
        return !claimed_.contains(application.id) && !reserved_.contains(application.id);
    }

    // Whether only eligible applications, and those that did not fit the slot before, are offered.
    template <typename FittedBefore>
    bool isOffered(const Application& application, bool restricted, FittedBefore fittedBefore) const {
        // An unrestricted slot takes any application. A restricted one refuses those that fitted
        // it in the last pass without being given to it. Example: A and B both fit an item and A
        // holds it. When A quits, the filling step does not slide B in, as B fitted before, but a
        // newly launched C is offered.
        if (!restricted || eligible_.contains(application.id)) {
            return true;
        }
        const Application* previous = previousDescriptor(application);
        return previous && !fittedBefore(*previous);
    }

    void fillItems() {
        for (const ResolvedItem* item : items_) {
            const Uuid& id = item->item->id;
            if (itemHolders_.contains(id)) {
                continue;
            }
            const std::string* known = entry(ownership_.knownItems, id);
            const Identifier* knownGroup = entry(ownership_.knownItemGroups, id);
            const Identifier* group = entry(tables_.groups, id);
            // Two absent groups count as the same, but one absent and one present do not. So an
            // item whose customization settles between passes counts as changed and may take an
            // application that was already running.
            const bool sameGroup = knownGroup && group ? *knownGroup == *group : !knownGroup && !group;
            const bool restricted = known && equalsLowercased(*known, *item->applicationBundleIdentifier) &&
                                    sameGroup && !changedItems_.contains(id);
            // Here an undecided comparison is no fit, unlike in `keepItemHolders`: doubt is enough
            // to keep a holder but not to gain one.
            const auto fits = [&](const Application& application) {
                return differsFromRunningApplication(*item, application) == false;
            };
            // The list is in launch order, so the earliest launched application that passes all
            // three tests wins.
            for (const Application* application : visibleWithBundle(*item->applicationBundleIdentifier)) {
                if (fits(*application) && isAvailable(*application) && isOffered(*application, restricted, fits)) {
                    claim(*application);
                    itemHolders_.insert_or_assign(id, RunningApplicationLifetime::of(*application));
                    break;
                }
            }
        }
    }

    void fillClaims() {
        for (const std::string& key : claims_) {
            if (claimHolders_.contains(key)) {
                continue;
            }
            const Identifier group = Identifier::fromClaimKey(key);
            const std::string normalized = Identifier::normalizedClaimKey(key);
            // A claim is restricted once the last pass knew it under its normalized key, unless
            // its holder was dropped in this pass for no longer matching.
            const bool restricted = ownership_.knownClaims.contains(normalized) && !changedClaims_.contains(normalized);
            const auto fits = [&](const Application& application) {
                return differsFromRunningApplication(group, application, true) == false;
            };
            for (std::size_t index = 0; index < visible_.size(); ++index) {
                const Application* application = visible_[index];
                // What `fits` answers, from the identity worked out once per pass.
                const std::optional<Identifier>& identity = visibleClaimIdentities_[index];
                // The precomputed identity covers only current descriptors. `fits` is still passed
                // along because `isOffered` has to judge the previous descriptor, which may have
                // had another identity.
                if (identity && group == *identity && isAvailable(*application) &&
                    isOffered(*application, restricted, fits)) {
                    claim(*application);
                    claimHolders_.insert_or_assign(key, RunningApplicationLifetime::of(*application));
                    break;
                }
            }
        }
    }

    void seedPendingReplacement(const ApplicationOwnershipPlacement& placement,
                                const RunningApplicationLifetime& holder) {
        // An entry already pending is left as it is, so its progress survives from pass to pass.
        if (ownership_.pendingReplacements.contains(placement)) {
            return;
        }
        const Application* application = firstMatching(visible_, holder);
        // Only a holder that is visible and runs in the background gets an entry. The next pass
        // then already knows the owner and its bundle path, even if that process has quit by then.
        if (application && application->isRunningInBackground) {
            ownership_.pendingReplacements.emplace(placement,
                                                   PendingReplacement{RunningApplicationLifetime::of(*application),
                                                                      standardizedBundlePath(application->bundleURL),
                                                                      {}});
        }
    }

    // Runs after filling, so that holders gained in this very pass are covered as well as kept
    // ones.
    void seedPendingReplacements() {
        for (const ResolvedItem* item : items_) {
            if (const RunningApplicationLifetime* holder = entry(itemHolders_, item->item->id)) {
                seedPendingReplacement(ApplicationOwnershipPlacement::item(item->item->id), *holder);
            }
        }
        for (const std::string& key : claims_) {
            if (const RunningApplicationLifetime* holder = entry(claimHolders_, key)) {
                seedPendingReplacement(claimPlacement(key), *holder);
            }
        }
    }

    PaletteApplicationOwnershipSnapshot remember() {
        PaletteApplicationOwnershipSnapshot result;
        result.customClaimHolders = std::move(claimHolders_);
        result.applicationItemHolders = std::move(itemHolders_);
        result.supersededBackgroundApplications = std::move(superseded_);
        if (!remembers_) {
            return result;
        }
        // From here on the ownership describes this pass. The sets are replaced whole, so a slot
        // that vanished is forgotten and counts as new, hence unrestricted, if it returns.
        ownership_.knownClaims.clear();
        for (const std::string& key : claims_) {
            ownership_.knownClaims.insert(Identifier::normalizedClaimKey(key));
        }
        ownership_.knownItems = std::move(tables_.bundleIdentifiers);
        ownership_.knownItemGroups = std::move(tables_.groups);
        ownership_.knownItemBundlePaths = std::move(tables_.bundlePaths);
        // This may destroy the descriptors that `previousByOrdinal_` points to, so it must stay
        // behind every step that looks up a previous descriptor.
        rememberApplications();
        return result;
    }

    PaletteApplicationOwnership& ownership_;
    // The ownership's snapshot, replaced only once the pass is over.
    const PaletteApplicationOwnershipSnapshot& old_;
    const PaletteConfiguration& configuration_;
    ApplicationRefs sorted_;
    const MonotonicInstant now_;
    const bool releasing_;
    // Whether the ownership keeps what this pass saw for the next one.
    const bool remembers_;

    std::unordered_map<std::uint64_t, std::vector<const Application*>> previousByOrdinal_;
    std::unordered_map<RunningApplicationLifetime, RunningApplicationLifetime> superseded_;
    ApplicationRefs visible_;
    std::unordered_map<std::string, ApplicationRefs> visibleByBundle_;
    // Per visible application, its claim identity.
    std::vector<std::optional<Identifier>> visibleClaimIdentities_;
    ApplicationRefs arrivals_;
    std::vector<const ResolvedItem*> items_;
    ItemTables tables_;
    mutable bool bundlePathsFound_ = false;
    std::vector<std::string> claims_;

    ClaimedIdentities claimed_;
    ClaimedIdentities reserved_;
    ClaimedIdentities eligible_;
    std::set<Uuid> changedItems_;
    std::set<std::string> changedClaims_;
    Lifetimes released_;
    std::map<Uuid, RunningApplicationLifetime> itemHolders_;
    ClaimHolders claimHolders_;
};

} // namespace

// Only pointers to the caller's elements are passed on, so no item is copied; they are needed just
// for the duration of the call.
const PaletteApplicationOwnershipSnapshot& PaletteApplicationOwnership::resolve(
    const PaletteConfiguration& configuration, const std::vector<ResolvedItem>& resolvedItems,
    const std::vector<RunningApplicationDescriptor>& running, MonotonicInstant now, bool releasesExpiredReservations) {
    std::vector<const ResolvedItem*> items;
    items.reserve(resolvedItems.size());
    for (const ResolvedItem& item : resolvedItems) {
        items.push_back(&item);
    }
    return resolve(configuration, items, running, now, releasesExpiredReservations);
}

const PaletteApplicationOwnershipSnapshot& PaletteApplicationOwnership::resolve(
    const PaletteConfiguration& configuration, std::span<const ResolvedItem* const> resolvedItems,
    const std::vector<RunningApplicationDescriptor>& running, MonotonicInstant now, bool releasesExpiredReservations) {
    // The pass reads the old snapshot by reference, so the new one is assigned only after `run`
    // has returned. The reference handed back is to the member and shows the next result after
    // another call.
    snapshot = Pass(*this, configuration, resolvedItems, running, now, releasesExpiredReservations).run();
    return snapshot;
}

PaletteApplicationOwnershipSnapshot
PaletteApplicationOwnership::firstPass(const PaletteConfiguration& configuration,
                                       std::span<const ResolvedItem* const> resolvedItems,
                                       const std::vector<RunningApplicationDescriptor>& running) {
    // A first pass remembers nothing, so no reservation exists to expire and the instant is moot.
    PaletteApplicationOwnership ownership;
    // With an empty history no slot is known and nothing is superseded, so no slot is restricted
    // and every running application is visible. The temporary ownership takes whatever the pass
    // writes.
    return Pass(ownership, configuration, resolvedItems, running, MonotonicInstant{}, false, false).run();
}

// Removes the application as holder of any slot and as owner of any pending replacement. Records
// of superseded applications are left alone.
void PaletteApplicationOwnership::forgetHoldersOf(const RunningApplicationDescriptor& application) {
    std::erase_if(pendingReplacements, [&](const auto& pending) { return pending.second.owner.matches(application); });
    std::erase_if(snapshot.applicationItemHolders,
                  [&](const auto& holder) { return holder.second.matches(application); });
    std::erase_if(snapshot.customClaimHolders, [&](const auto& holder) { return holder.second.matches(application); });
}

void PaletteApplicationOwnership::assignApplicationToItem(const RunningApplicationDescriptor& application,
                                                          const Uuid& itemID) {
    pendingReplacements.erase(Placement::item(itemID));
    // Forgetting comes before the insertion; the other way round it would erase the holder just
    // assigned. It also takes the application from its former slot, so it is never held twice.
    forgetHoldersOf(application);
    snapshot.applicationItemHolders.insert_or_assign(itemID, RunningApplicationLifetime::of(application));
}

void PaletteApplicationOwnership::assignApplicationToClaim(const RunningApplicationDescriptor& application,
                                                           const std::string& claimKey) {
    // The pending entry is found by the normalized key, but the holder below is stored under
    // `claimKey` as given.
    pendingReplacements.erase(Placement::claim(ApplicationGroupingIdentifier::normalizedClaimKey(claimKey)));
    forgetHoldersOf(application);
    snapshot.customClaimHolders.insert_or_assign(claimKey, RunningApplicationLifetime::of(application));
}

// Keys that normalize alike yield equal placements, which are not merged; the result has one entry
// per key, in the set's order.
std::vector<PaletteApplicationOwnership::Placement>
PaletteApplicationOwnership::claimPlacements(const std::set<std::string>& claimKeys) {
    std::vector<Placement> placements;
    for (const std::string& key : claimKeys) {
        placements.push_back(Placement::claim(ApplicationGroupingIdentifier::normalizedClaimKey(key)));
    }
    return placements;
}

} // namespace zelmar
