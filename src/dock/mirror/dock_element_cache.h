#pragma once

// DockElementCache: the snapshot source's topology cache, the Dock's elements in walk order as the
// last walk found them, with the values read since (status labels, the Handoff item's title) and
// the bundle identifiers known for their URLs. It answers which positions a change concerns,
// reads just those values again, and makes the snapshot and the Handoff descriptor from what it
// holds.
// - A change naming an element it does not know how to read alone (no bundle identifier, not the
//   Handoff item, or unknown) refreshes every value.
// - The label of a badge is kept as the Dock gives it; the badge views decide what a blank one shows.
// Belongs to the snapshot source's queue; every read blocks it up to the Dock's messaging time-out.

#include "dock/mirror/zelmar_vek_dock_accessibility_element.h"
#include "dock/mirror/zelmar_vek_dock_badge_accessing.h"

#include "model/palettes/dock_accessibility_demand.h"

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zelmar {

class DockElementCache {
public:
    DockElementCache(const platform::Accessibility& accessibility, DockConditionReporter report)
        : accessibility_(accessibility), report_(std::move(report)) {}

    // The URLs of the application items among `elements`, in order (duplicates kept): those with
    // the application subrole, or every URL-bearing Dock item when no element has it.
    static std::vector<Url> applicationItemURLs(const std::vector<ZelmarVekDockAccessibilityElement>& elements,
                                                const DockConditionReporter& report);

    void clear();
    void assign(std::vector<ZelmarVekDockAccessibilityElement> elements, std::optional<std::size_t> handoffIndex,
                bool handoffSupportsPress);
    bool isEmpty() const { return elements_.empty(); }
    std::vector<ZelmarVekDockAccessibilityElement>& elements() { return elements_; }
    const std::vector<ZelmarVekDockAccessibilityElement>& elements() const { return elements_; }
    std::vector<Url> applicationItemURLs() const { return applicationItemURLs(elements_, report_); }

    // The positions a change concerns; none: every position.
    std::optional<std::set<std::size_t>> changedElementIndices(const ZelmarVekDockChange& change) const;
    void refreshValues(DockAccessibilityDemand demand, const std::optional<std::set<std::size_t>>& positions);
    ZelmarVekDockSnapshot makeSnapshot(DockAccessibilityDemand demand) const;
    std::optional<HandoffActivityDescriptor> makeHandoffActivity() const;

private:
    std::optional<std::pair<std::string, Url>> matchingApplicationItem(const std::string& name) const;

    const platform::Accessibility& accessibility_;
    DockConditionReporter report_;
    std::vector<ZelmarVekDockAccessibilityElement> elements_;
    std::map<std::size_t, std::vector<std::size_t>> indicesByHash_;
    std::optional<std::size_t> handoffIndex_;
    bool handoffSupportsPress_ = false;
};

} // namespace zelmar
