/*
 * Works out which running applications a palette section shows and in what order.
 * buildRunningApplicationSection first filters the unclaimed applications to candidates, then
 * claimGroups turns stored positions into cells, and whatever no claim used is sorted and added
 * without a position. The claims have to come first, because the sets they return decide which
 * candidates are left over. Applications are passed around as pointers and told apart by address,
 * so the descriptors behind `unclaimed` must stay in place for the whole call.
 */
#include "layout/content/running/running_application_section.h"

#include <algorithm>
#include <unordered_set>

#include "foundation/text/text.h"
#include "layout/content/running/fixed_position_cell_merging.h"
#include "layout/content/running/pending_application_layout_group.h"
#include "model/applications/application_identity_matching.h"

namespace zelmar {

namespace {

using Cell = PalettePresentationItem;
using CellID = PalettePresentationItemID;
using Identifier = ApplicationGroupingIdentifier;
using Application = RunningApplicationDescriptor;

// An empty list matches nothing: in exclude mode it hides no application, while in include mode it
// hides each one.
bool listMatches(const std::vector<std::string>& list, std::string_view bundleIdentifier) {
    return std::ranges::any_of(list,
                               [&](const std::string& entry) { return equalsLowercased(entry, bundleIdentifier); });
}

// The background setting and the bundle identifier filter apply in edit mode too, but the process
// filter applies only outside it. A process filter that is absent lets each process through; one
// that is present but empty lets none through.
bool isCandidate(const PaletteConfiguration& configuration, const PaletteContentSources& sources,
                 const Application& application) {
    if (application.isRunningInBackground && !configuration.showAppsRunningInBackground) {
        return false;
    }
    if (!sources.isEditing && sources.displayProcessFilter &&
        !sources.displayProcessFilter->contains(application.id.processIdentifier)) {
        return false;
    }
    return allowsRunningApplication(configuration, application.id.bundleIdentifier, sources.excludedBundleIdentifiers);
}

// The application a running application shows to claims: none without a bundle identifier or while
// its identity is unsettled.
std::optional<Identifier> claimableIdentity(const Application& application) {
    if (!application.id.bundleIdentifier || application.id.bundleIdentifier->empty() ||
        !application.applicationCustomizationOverride.isSettled()) {
        return std::nullopt;
    }
    return Identifier::make(application.id.bundleIdentifier, application.applicationCustomizationOverride);
}

// Per application, its earliest launch among the candidates.
std::unordered_map<Identifier, const Application*> earliestLaunches(const std::vector<const Application*>& candidates) {
    std::unordered_map<Identifier, const Application*> earliest;
    // An entry is replaced only by a launch that strictly precedes it, so on a tie the candidate
    // met first stays.
    for (const Application* candidate : candidates) {
        if (auto identity = claimableIdentity(*candidate)) {
            const auto [entry, inserted] = earliest.try_emplace(std::move(*identity), candidate);
            if (!inserted && precedesInLaunchOrder(*candidate, *entry->second)) {
                entry->second = candidate;
            }
        }
    }
    return earliest;
}

// Claim cells and the running cells of edit mode are both named here, so one application gets the
// same identifier either way. That is why edit mode must drop the applications already shown by a
// claim before it makes running cells.
CellID claimCellID(const Identifier& identifier) {
    return identifier.isCustom() ? CellID::customApplication(identifier.text())
                                 : CellID::applicationBundle(identifier.text());
}

// The first source that knows the application wins: the palette's own record for the claim key,
// the running match, the shared saved applications. With none of these the bundle identifier
// doubles as the name and there is no URL.
SavedApplicationDescriptor savedDescriptor(const PaletteConfiguration& configuration, const std::string& claimKey,
                                           const std::string& bundleIdentifier, const Application* match,
                                           const PaletteContentSources& sources) {
    if (auto saved = configuration.savedApplicationDescriptor(claimKey)) {
        return std::move(*saved);
    }
    if (match) {
        return {bundleIdentifier, match->localizedName,
                standardizedApplicationBundleURL(match->bundleURL, match->executableURL)};
    }
    if (const auto saved = sources.savedApplications.find(bundleIdentifier); saved != sources.savedApplications.end()) {
        return saved->second;
    }
    return {bundleIdentifier, bundleIdentifier, std::nullopt};
}

// The cell of a running application that holds no claim. In edit mode it stands for its
// application; an application whose identity is not settled, or that has no bundle identifier,
// stands for its process, so that two such processes never share an identifier.
Cell runningCell(const Application& application, bool isEditing) {
    // The process identifier is the default and is replaced only when edit mode finds a settled
    // identity. Outside edit mode two processes of one application therefore keep two distinct
    // cells.
    CellID id = CellID::runningApplication(application.id);
    if (isEditing) {
        if (const auto identity =
                Identifier::make(application.id.bundleIdentifier, application.applicationCustomizationOverride);
            identity && application.applicationCustomizationOverride.isSettled()) {
            id = claimCellID(*identity);
        }
    }
    return Cell{Cell::RunningApplication{application, std::nullopt}, std::move(id)};
}

// What the claims produced. Each group holds exactly one cell. `claimedIdentifiers` covers each
// claim that made a cell, whether or not a process holds it, while `usedApplications` has only the
// holders, which must not appear a second time as unclaimed applications.
struct ClaimGroups {
    std::vector<PendingApplicationLayoutGroup> groups;
    std::unordered_set<Identifier> claimedIdentifiers;
    std::unordered_set<const Application*> usedApplications;
};

// Makes one cell per claim in key order. A claim is skipped when its application is pinned or
// already claimed, has no non-zero position, has no usable bundle identifier, or is hidden by the
// palette's filter. A skipped claim is not recorded as claimed, so a later equivalent key still
// gets its turn.
ClaimGroups claimGroups(const PaletteConfiguration& configuration, const PaletteContentSources& sources,
                        const std::vector<const Application*>& candidates,
                        const std::unordered_set<Identifier>& pinnedIdentifiers, const ClaimHolders& claimHolders) {
    // The stored values as they are: a position beyond the range is clamped only where positions
    // are compared, so it keeps its order among the claims. Each key with its position and
    // identifier, read once: a key's fixed position is that of the smallest equivalent key with a
    // position.
    const ApplicationPositions& positions = configuration.runningApplicationPositions;
    // Points at the key inside the configuration's positions rather than copying it, so these must
    // not change while entries are in use. A position of 0 means that the key has none of its own.
    struct Entry {
        const std::string* key;
        std::int64_t position;
        Identifier identifier;
    };
    std::vector<Entry> entries;
    entries.reserve(positions.size());
    for (const auto& [key, position] : positions) {
        entries.push_back({&key, position, Identifier::fromClaimKey(key)});
    }
    // Takes a position from an equivalent key when the entry's own is 0. With equivalent keys k1
    // at 0 and k2 at 4, both entries yield 4; with k1 at 2 and k2 at 4, both yield 2, as k1 sorts
    // first.
    const auto fixedPosition = [&](const Entry& entry) -> std::optional<std::int64_t> {
        const Entry* smallest = nullptr;
        for (const Entry& candidate : entries) {
            if (candidate.position != 0 && candidate.identifier == entry.identifier &&
                (!smallest || plainStringLess(*candidate.key, *smallest->key))) {
                smallest = &candidate;
            }
        }
        return smallest ? std::optional(smallest->position) : std::nullopt;
    };
    // These pointers refer into `entries`, which must not grow from here on.
    std::vector<const Entry*> keys;
    for (const Entry& entry : entries) {
        if (!pinnedIdentifiers.contains(entry.identifier)) {
            keys.push_back(&entry);
        }
    }
    // The order matters twice: the first of several equivalent keys makes the claim, and earlier
    // claims choose their holder before later ones.
    std::ranges::sort(keys, [](const Entry* a, const Entry* b) { return plainStringLess(*a->key, *b->key); });

    const auto earliest = earliestLaunches(candidates);
    ClaimGroups claims;
    for (const Entry* entry : keys) {
        const std::string& key = *entry->key;
        const Identifier& identifier = entry->identifier;
        // One claim per application: equivalent spellings of a key would make two cells with one
        // identifier, and a layout's identifiers are distinct.
        const auto position = fixedPosition(*entry);
        if (!position || claims.claimedIdentifiers.contains(identifier)) {
            continue;
        }
        const auto found = earliest.find(identifier);
        const Application* match = found != earliest.end() ? found->second : nullptr;
        // An ordinary claim key is itself the bundle identifier. A custom one is not, so the
        // bundle identifier comes from the palette's saved record or else from the running match;
        // with neither, the claim cannot be shown.
        std::string bundleIdentifier = key;
        if (identifier.isCustom()) {
            if (const auto saved = configuration.savedApplicationBundleIdentifier(key)) {
                bundleIdentifier = *saved;
            } else if (match) {
                bundleIdentifier = match->id.bundleIdentifier.value_or("");
            } else {
                continue;
            }
        }
        // The filter is asked again here because a claim without any running process never went
        // through the candidate check.
        if (bundleIdentifier.empty() ||
            !allowsRunningApplication(configuration, bundleIdentifier, sources.excludedBundleIdentifiers)) {
            continue;
        }
        // A running match alone does not hold the claim; it only helps to name the saved cell. The
        // holder must be the launch recorded for this key, and a process that already holds
        // another claim is passed over. Without a recorded launch the claim becomes a saved
        // application even while its application runs.
        const Application* holder = nullptr;
        if (const auto lifetime = claimHolder(key, claimHolders)) {
            const auto found = std::ranges::find_if(candidates, [&](const Application* candidate) {
                return !claims.usedApplications.contains(candidate) && isClaimHolder(*candidate, *lifetime, key);
            });
            holder = found == candidates.end() ? nullptr : *found;
        }
        // Both forms carry the same identifier, so it stays the same when the claim gains or loses
        // its process.
        Cell cell =
            holder ? Cell{Cell::RunningApplication{*holder, std::nullopt}, claimCellID(identifier)}
                   : Cell{Cell::SavedApplication{savedDescriptor(configuration, key, bundleIdentifier, match, sources)},
                          claimCellID(identifier)};
        if (holder) {
            claims.usedApplications.insert(holder);
        }
        // The position may come from an equivalent key, but the claim key recorded is the one that
        // made this cell: in the example of k1 at 0 and k2 at 4, the cell holds position 4 and key
        // k1.
        cell.fixedApplicationPosition = position;
        cell.applicationClaimKey = key;
        claims.groups.push_back({{std::move(cell)}, position});
        claims.claimedIdentifiers.insert(identifier);
    }
    return claims;
}

} // namespace

bool allowsRunningApplication(const PaletteConfiguration& configuration,
                              const std::optional<std::string>& bundleIdentifier,
                              const std::set<std::string>& excludedBundleIdentifiers) {
    const bool excludeMode = configuration.runningApplicationFilterMode == RunningApplicationFilterMode::exclude;
    if (!bundleIdentifier) {
        return excludeMode;
    }
    // The application-wide exclusions are checked before the palette's own lists, so an identifier
    // that is in both these exclusions and the include list stays hidden.
    if (std::ranges::any_of(excludedBundleIdentifiers,
                            [&](const std::string& entry) { return equalsLowercased(entry, *bundleIdentifier); })) {
        return false;
    }
    return excludeMode ? !listMatches(configuration.excludedRunningApplicationBundleIdentifiers, *bundleIdentifier)
                       : listMatches(configuration.includedRunningApplicationBundleIdentifiers, *bundleIdentifier);
}

bool runningApplicationPrecedes(const PaletteConfiguration& configuration, const RunningApplicationDescriptor& a,
                                const RunningApplicationDescriptor& b) {
    return runningApplicationPrecedes(configuration, a, b, localizedStandardCompare(a.localizedName, b.localizedName));
}

// Equal launch ordinals fall through to the name order. By launch order, ordinal 3 comes before
// ordinal 5 whatever the names are.
bool runningApplicationPrecedes(const PaletteConfiguration& configuration, const RunningApplicationDescriptor& a,
                                const RunningApplicationDescriptor& b, std::weak_ordering nameOrder) {
    if (configuration.runningApplicationSortOrder == RunningApplicationSortOrder::launchOrder &&
        a.launchOrdinal != b.launchOrdinal) {
        return a.launchOrdinal < b.launchOrdinal;
    }
    return precedesByName(a, b, nameOrder);
}

// The lifetime must match first; after that only a definite difference from the application named
// by the key rules the candidate out.
bool isClaimHolder(const RunningApplicationDescriptor& candidate, const RunningApplicationLifetime& lifetime,
                   std::string_view claimKey) {
    return lifetime.matches(candidate) &&
           differsFromRunningApplication(Identifier::fromClaimKey(claimKey), candidate, false) != true;
}

// When the palette leaves out running applications, the pinned cells come back unchanged and no
// claim is looked at.
std::vector<PalettePresentationItem> buildRunningApplicationSection(
    const PaletteConfiguration& configuration, std::vector<PalettePresentationItem> sectionCells,
    const std::vector<const RunningApplicationDescriptor*>& unclaimed, const PaletteContentSources& sources,
    const std::vector<const ResolvedItem*>& pinnedApplications, const ClaimHolders& claimHolders) {
    if (!configuration.includesRunningApplications) {
        return sectionCells;
    }
    std::vector<const Application*> candidates;
    std::ranges::copy_if(unclaimed, std::back_inserter(candidates), [&](const Application* application) {
        return isCandidate(configuration, sources, *application);
    });
    // A pinned item whose identity is not settled is left out, so it suppresses neither a claim
    // nor a running cell.
    std::unordered_set<Identifier> pinnedIdentifiers;
    for (const ResolvedItem* pinned : pinnedApplications) {
        if (auto identity =
                Identifier::make(pinned->applicationBundleIdentifier, pinned->applicationCustomizationOverride);
            identity && pinned->applicationCustomizationOverride.isSettled()) {
            pinnedIdentifiers.insert(std::move(*identity));
        }
    }
    ClaimGroups claims = claimGroups(configuration, sources, candidates, pinnedIdentifiers, claimHolders);

    std::vector<const Application*> remaining;
    std::ranges::copy_if(candidates, std::back_inserter(remaining), [&](const Application* application) {
        return !claims.usedApplications.contains(application);
    });
    // Sorting by launch comes first because the step after it keeps the first application of each
    // identity. `shown` starts with the pinned and claimed identities, so a failed insert means
    // that the application already has a cell. Of two launches of one application, the earlier is
    // inserted and stays, and the later is erased. Unsettled applications never reach the insert
    // and all stay.
    if (sources.isEditing) {
        std::ranges::stable_sort(
            remaining, [](const Application* a, const Application* b) { return precedesInLaunchOrder(*a, *b); });
        std::unordered_set<Identifier> shown = pinnedIdentifiers;
        shown.insert(claims.claimedIdentifiers.begin(), claims.claimedIdentifiers.end());
        std::erase_if(remaining, [&](const Application* application) {
            const auto identity =
                Identifier::make(application->id.bundleIdentifier, application->applicationCustomizationOverride);
            return identity && application->applicationCustomizationOverride.isSettled() &&
                   !shown.insert(*identity).second;
        });
    }
    // Each name is collated once, into a sort key, rather than once per comparison.
    std::vector<std::pair<const Application*, std::string>> keyed;
    keyed.reserve(remaining.size());
    for (const Application* application : remaining) {
        keyed.emplace_back(application, localizedStandardSortKey(application->localizedName));
    }
    // The sort is stable, so applications that compare equal keep the order they had in
    // `remaining`.
    std::ranges::stable_sort(keyed, [&](const auto& a, const auto& b) {
        return runningApplicationPrecedes(configuration, *a.first, *b.first, a.second <=> b.second);
    });
    std::ranges::transform(keyed, remaining.begin(), [](const auto& entry) { return entry.first; });
    // Reversing the finished list also turns round the order of equal entries. Claims are not in
    // this list, so their positions are unaffected.
    if (configuration.reversesRunningApplicationSortOrder) {
        std::ranges::reverse(remaining);
    }

    // Each claim group has a single cell, so its front is the whole group and can be moved out
    // alone. Cells set aside stay in claim key order, not in order of position.
    std::vector<PendingApplicationLayoutGroup> placed;
    std::vector<Cell> setAside;
    for (PendingApplicationLayoutGroup& group : claims.groups) {
        if (!sources.isEditing && group.presentations.front().isSavedApplication()) {
            setAside.push_back(std::move(group.presentations.front()));
        } else {
            placed.push_back(std::move(group));
        }
    }
    // The empty position marks these groups as the ones that fill free cells, which they do in the
    // order sorted above.
    for (const Application* application : remaining) {
        placed.push_back({{runningCell(*application, sources.isEditing)}, std::nullopt});
    }
    // Edit mode never collapses gaps, whatever the palette's setting says.
    const bool collapse = !sources.isEditing && configuration.collapsesGapsAroundCustomOrderedApplications;
    // The merge must finish before the cells set aside are inserted, because their positions refer
    // to the section as it is then laid out.
    mergeApplicationGroups(std::move(placed), configuration.runningApplicationLayoutStartPosition, collapse,
                           sectionCells);
    return insertingFixedPositionCells(std::move(setAside), std::move(sectionCells));
}

} // namespace zelmar
