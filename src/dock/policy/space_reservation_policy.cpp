/*
 * Decides which palette may reserve space at a screen edge and which rectangle it gets. `resolve`
 * filters live candidates, ranks their palettes and picks one instance of the best;
 * `rankedReservingConfigurations` ranks saved configurations by the same `Priority`, so both
 * follow one order. `reservationFrame` then works out the strip for a single candidate. Nothing is
 * stored between calls: results depend on the arguments and on the name comparison.
 */
#include "dock/policy/space_reservation_policy.h"

#include "foundation/text/text.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace zelmar {

namespace {

using Candidate = ZelmarVekSpaceReservationPolicy::Candidate;
using Priority = ZelmarVekSpaceReservationPolicy::Priority;

// A lower rank wins, so at equal icon sizes a bottom palette beats a right one, then left, then
// top.
int edgeRank(PaletteEdge edge) {
    switch (edge) {
    case PaletteEdge::bottom:
        return 0;
    case PaletteEdge::right:
        return 1;
    case PaletteEdge::left:
        return 2;
    case PaletteEdge::top:
        break;
    }
    return 3;
}

// Larger sizes first. A size that is not a number ranks after every number and ties another such
// size: anything else would not be an ordering a sort may rely on.
std::weak_ordering compareIconSizes(double a, double b) {
    const bool aNaN = std::isnan(a);
    const bool bNaN = std::isnan(b);
    if (aNaN || bNaN) {
        return aNaN == bNaN ? std::weak_ordering::equivalent
                            : (aNaN ? std::weak_ordering::greater : std::weak_ordering::less);
    }
    if (a == b) {
        return std::weak_ordering::equivalent;
    }
    // `less` means ranked earlier, so the larger size gives `less`: 64 against 48 puts 64 in
    // front.
    return a > b ? std::weak_ordering::less : std::weak_ordering::greater;
}

// Icon size, edge and name: the rules shared by the ranking and by the choice of a palette's
// representative.
std::weak_ordering compareLooks(double aSize, PaletteEdge aEdge, const std::string& aName, double bSize,
                                PaletteEdge bEdge, const std::string& bName) {
    if (const std::weak_ordering size = compareIconSizes(aSize, bSize); size != 0) {
        return size;
    }
    if (const int a = edgeRank(aEdge), b = edgeRank(bEdge); a != b) {
        return a < b ? std::weak_ordering::less : std::weak_ordering::greater;
    }
    return localizedStandardCompare(aName, bName);
}

// Plain byte order, independent of language, which makes it fit for breaking ties between
// identifiers.
std::weak_ordering compareText(const std::string& a, const std::string& b) {
    const int order = a.compare(b);
    return order < 0   ? std::weak_ordering::less
           : order > 0 ? std::weak_ordering::greater
                       : std::weak_ordering::equivalent;
}

// Chooses between instances of one palette when called through `representatives`, which compares
// items with equal identifiers only; the lower display identifier then settles equal looks. The
// last line keeps the order defined for two different palettes.
bool isBetterCandidate(const Candidate& candidate, const Candidate& current) {
    if (const std::weak_ordering looks = compareLooks(candidate.iconSize, candidate.edge, candidate.name,
                                                      current.iconSize, current.edge, current.name);
        looks != 0) {
        return looks < 0;
    }
    if (candidate.instanceID.paletteID == current.instanceID.paletteID) {
        if (candidate.displayID != current.displayID) {
            return candidate.displayID < current.displayID;
        }
        return compareText(candidate.instanceID.displayRecordID.uuidString(),
                           current.instanceID.displayRecordID.uuidString()) < 0;
    }
    return compareText(candidate.instanceID.paletteID.uuidString(), current.instanceID.paletteID.uuidString()) < 0;
}

// A complete tie gives false, so `representatives` keeps the configuration it met first.
bool isBetterConfiguration(const PaletteConfiguration& configuration, const PaletteConfiguration& current) {
    if (const std::weak_ordering looks =
            compareLooks(configuration.appearance.iconSize, configuration.edge, configuration.name,
                         current.appearance.iconSize, current.edge, current.name);
        looks != 0) {
        return looks < 0;
    }
    return compareText(configuration.singleDisplayRecordID.uuidString(), current.singleDisplayRecordID.uuidString()) <
           0;
}

// Keeps, per identifier in order of first appearance, the best of its items: the first unless a
// later one is strictly better.
template <typename T, typename Id, typename Better>
std::vector<T> representatives(const std::vector<T>& items, Id idOf, Better better) {
    std::vector<T> chosen;
    // Maps an identifier to its position in `chosen`, which stays valid while the vector grows.
    // Items A1, B1, A2 with A2 better than A1 give A2, B1: the replacement takes over the old
    // position.
    std::map<Uuid, std::size_t> index;
    for (const T& item : items) {
        const auto [slot, inserted] = index.try_emplace(idOf(item), chosen.size());
        if (inserted) {
            chosen.push_back(item);
        } else if (better(item, chosen[slot->second])) {
            chosen[slot->second] = item;
        }
    }
    return chosen;
}

// Infinite or NaN edges would spread into the reserved strip through the arithmetic in
// `reservationFrame`, so they are refused up front.
bool isUsable(const Rect& rect) {
    return !rect.isNull() && std::isfinite(rect.minX()) && std::isfinite(rect.maxX()) && std::isfinite(rect.minY()) &&
           std::isfinite(rect.maxY()) && rect.width() > 0 && rect.height() > 0;
}

} // namespace

std::weak_ordering Priority::compare(const Priority& a, const Priority& b) {
    if (const std::weak_ordering looks = compareLooks(a.iconSize, a.edge, a.name, b.iconSize, b.edge, b.name);
        looks != 0) {
        return looks;
    }
    // Two palettes can look alike and share a name. The identifier then decides, so only entries
    // of the same palette compare as equivalent and the ranking does not depend on input order.
    if (a.id == b.id) {
        return std::weak_ordering::equivalent;
    }
    return compareText(a.id.uuidString(), b.id.uuidString());
}

// Palettes at the top edge are turned away here, although `reservationFrame` can compute a strip
// for that edge.
bool ZelmarVekSpaceReservationPolicy::isEligible(const Candidate& candidate,
                                                 const std::set<platform::DisplayID>& attachedDisplayIDs) {
    return candidate.reserveSpaceInMacOS && candidate.visibility != PaletteVisibility::autoHide &&
           candidate.edge != PaletteEdge::top && attachedDisplayIDs.contains(candidate.displayID);
}

ZelmarVekSpaceReservationPolicy::Resolution
ZelmarVekSpaceReservationPolicy::resolve(const std::vector<Candidate>& candidates,
                                         const std::set<platform::DisplayID>& attachedDisplayIDs,
                                         std::optional<platform::DisplayID> secondDisplayPreference,
                                         std::optional<platform::DisplayID> firstDisplayPreference,
                                         const std::optional<PaletteInstanceID>& instancePreference) {
    std::vector<Candidate> eligible;
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(eligible),
                 [&](const Candidate& candidate) { return isEligible(candidate, attachedDisplayIDs); });
    // One instance stands for each palette, so a palette on three displays takes a single place in
    // the ranking. `eligible` stays intact because the other instances are needed again below.
    std::vector<Candidate> ranked = representatives(
        eligible, [](const Candidate& candidate) { return candidate.instanceID.paletteID; }, isBetterCandidate);
    auto priority = [](const Candidate& candidate) {
        return Priority{candidate.iconSize, candidate.edge, candidate.name, candidate.instanceID.paletteID};
    };
    std::stable_sort(ranked.begin(), ranked.end(), [&](const Candidate& a, const Candidate& b) {
        return Priority::compare(priority(a), priority(b)) < 0;
    });
    Resolution resolution;
    for (const Candidate& candidate : ranked) {
        resolution.rankedPaletteIDs.push_back(candidate.instanceID.paletteID);
    }
    if (ranked.empty()) {
        return resolution;
    }
    std::vector<Candidate> winners;
    // Goes back to all eligible instances of the winning palette. The instance finally chosen may
    // therefore differ from the one that won the ranking, for example by sitting on a preferred
    // display with a smaller icon size.
    std::copy_if(eligible.begin(), eligible.end(), std::back_inserter(winners), [&](const Candidate& candidate) {
        return candidate.instanceID.paletteID == ranked.front().instanceID.paletteID;
    });
    // Makes the fallback and each search predictable: the lowest display identifier comes first,
    // and the record identifier separates instances on the same display.
    std::stable_sort(winners.begin(), winners.end(), [](const Candidate& a, const Candidate& b) {
        if (a.displayID != b.displayID) {
            return a.displayID < b.displayID;
        }
        return a.instanceID.displayRecordID.uuidString() < b.instanceID.displayRecordID.uuidString();
    });
    // The pointer refers into `winners`, which must stay unchanged until the choice is copied into
    // the result.
    auto firstWhere = [&](auto matches) -> const Candidate* {
        const auto found = std::find_if(winners.begin(), winners.end(), matches);
        return found == winners.end() ? nullptr : &*found;
    };
    const Candidate* chosen = nullptr;
    // The first display preference is tried before the second, although the parameters come in the
    // opposite order; both have the same type, so swapped arguments would compile. With winners on
    // displays 1, 2 and 3, a first preference of 5 and a second of 2 give display 2. If no
    // preference matches, display 1 is taken.
    if (firstDisplayPreference) {
        chosen = firstWhere([&](const Candidate& c) { return c.displayID == *firstDisplayPreference; });
    }
    if (!chosen && secondDisplayPreference) {
        chosen = firstWhere([&](const Candidate& c) { return c.displayID == *secondDisplayPreference; });
    }
    if (!chosen && instancePreference) {
        chosen = firstWhere([&](const Candidate& c) { return c.instanceID == *instancePreference; });
    }
    resolution.candidate = chosen ? *chosen : winners.front();
    return resolution;
}

std::vector<PaletteConfiguration>
ZelmarVekSpaceReservationPolicy::rankedReservingConfigurations(const std::vector<PaletteConfiguration>& configurations,
                                                               const std::set<Uuid>& displayRecordIDs) {
    std::vector<PaletteConfiguration> collected;
    for (const PaletteConfiguration& configuration : configurations) {
        if (!configuration.reserveSpaceInMacOS) {
            continue;
        }
        const std::set<Uuid> targets = configuration.targetDisplayRecordIDs();
        const bool everyDisplay = configuration.displayMode == PaletteDisplayMode::everyDisplay;
        for (const Uuid& display : displayRecordIDs) {
            if (!everyDisplay && !targets.contains(display)) {
                continue;
            }
            // Visibility and edge are tested on the configuration as resolved for this display,
            // not on the saved one, so a palette can qualify on one display and not on another.
            // Each qualifying display adds an entry, and `representatives` reduces them to one per
            // palette below.
            PaletteConfiguration resolved = configuration.resolvedForDisplay(display);
            if (resolved.visibility != PaletteVisibility::autoHide && resolved.edge != PaletteEdge::top) {
                collected.push_back(std::move(resolved));
            }
        }
    }
    std::vector<PaletteConfiguration> ranked = representatives(
        collected, [](const PaletteConfiguration& configuration) { return configuration.id; }, isBetterConfiguration);
    auto priority = [](const PaletteConfiguration& configuration) {
        return Priority{configuration.appearance.iconSize, configuration.edge, configuration.name, configuration.id};
    };
    std::stable_sort(ranked.begin(), ranked.end(), [&](const PaletteConfiguration& a, const PaletteConfiguration& b) {
        return Priority::compare(priority(a), priority(b)) < 0;
    });
    return ranked;
}

std::optional<Rect> ZelmarVekSpaceReservationPolicy::reservationFrame(const Candidate& candidate, double topInset) {
    const Rect& display = candidate.displayFrame;
    const Rect& background = candidate.backgroundFrame;
    // A palette that does not overlap its display reserves nothing. Past this check, the strips
    // for the bottom, left and right edges have a positive size.
    if (!isUsable(display) || !isUsable(background) || display.intersection(background).isEmpty()) {
        return std::nullopt;
    }
    switch (candidate.edge) {
    // The strip starts at the display's edge, not at the palette, so it covers the gap between
    // them: a display from y 0 to 1000 and a background from 10 to 80 give a height of 80. The
    // `min` keeps it within the display.
    case PaletteEdge::bottom:
        return Rect(display.minX(), display.minY(), display.width(),
                    std::min(display.maxY(), background.maxY()) - display.minY());
    case PaletteEdge::left:
        return Rect(display.minX(), display.minY(), std::min(display.maxX(), background.maxX()) - display.minX(),
                    display.height());
    case PaletteEdge::right: {
        // Here the palette's inner side sets the origin: a display from x 0 to 1600 and a
        // background from 1500 to 1590 give x 1500 and width 100.
        const double x = std::max(display.minX(), background.minX());
        return Rect(x, display.minY(), display.maxX() - x, display.height());
    }
    case PaletteEdge::top:
        break;
    }
    // The inset matters for the top edge only. It must leave some height on the display, so an
    // inset equal to the full height gives no strip.
    if (!std::isfinite(topInset) || topInset < 0 || display.height() <= topInset) {
        return std::nullopt;
    }
    // With a display from y 0 to 1000, an inset of 25 and a background starting at 900, 75 remain
    // and the strip runs from 900 to 975, just below the inset. A background starting at 980 gives
    // -5, so it lies wholly within the inset and reserves nothing.
    const double available = display.maxY() - std::max(display.minY(), background.minY()) - topInset;
    if (available <= 0) {
        return std::nullopt;
    }
    const double height = std::min(display.height() - topInset, available);
    return Rect(display.minX(), display.maxY() - topInset - height, display.width(), height);
}

} // namespace zelmar
