/*
 * Holds the elements of one Dock walk and turns them into snapshots. A walk's result enters
 * through assign, which indexes it by element hash; changedElementIndices maps a change to
 * positions through that index, refreshValues reads the values at those positions again, and
 * makeSnapshot builds its answer from what is stored, without asking the Dock. Positions are plain
 * indices into the element list, so they hold only until the next assign or clear.
 */
#include "dock/mirror/dock_element_cache.h"

#include "dock/mirror/dock_device_labels.h"

#include "foundation/async/cancellation.h"
#include "foundation/text/text.h"

#include <array>

namespace zelmar {
namespace {

std::optional<std::string_view> viewOf(const std::optional<std::string>& text) {
    return text ? std::optional<std::string_view>(*text) : std::nullopt;
}

} // namespace

// One element with the application subrole, even one without a URL, is enough to rule out the
// fallback, so the result can be empty while other Dock items carry URLs.
std::vector<Url> DockElementCache::applicationItemURLs(const std::vector<ZelmarVekDockAccessibilityElement>& elements,
                                                       const DockConditionReporter& report) {
    std::vector<Url> urls;
    bool anyApplicationItem = false;
    for (const ZelmarVekDockAccessibilityElement& element : elements) {
        if (element.metadata.subrole == kAXApplicationDockItemSubrole) {
            anyApplicationItem = true;
            if (element.metadata.url) {
                urls.push_back(*element.metadata.url);
            }
        }
    }
    if (anyApplicationItem) {
        return urls;
    }
    // Without the application subrole every URL-bearing Dock item counts as an application's.
    for (const ZelmarVekDockAccessibilityElement& element : elements) {
        if (element.metadata.role == kAXDockItemRole && element.metadata.url) {
            urls.push_back(*element.metadata.url);
        }
    }
    // Reported only when the fallback found something; a Dock without URL-bearing items is not an
    // unexpected condition.
    if (!urls.empty() && report) {
        report("The Dock exposed URL-bearing items but no element used the expected AXApplicationDockItem subrole. "
               "Application badge resolution is using a defensive URL fallback");
    }
    return urls;
}

void DockElementCache::clear() {
    elements_.clear();
    indicesByHash_.clear();
    handoffIndex_.reset();
    handoffSupportsPress_ = false;
}

void DockElementCache::assign(std::vector<ZelmarVekDockAccessibilityElement> elements,
                              std::optional<std::size_t> handoffIndex, bool handoffSupportsPress) {
    clear();
    elements_ = std::move(elements);
    for (std::size_t position = 0; position < elements_.size(); ++position) {
        // Hashes are not unique, so each one keeps a list of positions; a change naming a shared
        // hash then covers every element that has it.
        indicesByHash_[elements_[position].element.hash()].push_back(position);
    }
    handoffIndex_ = handoffIndex;
    handoffSupportsPress_ = handoffSupportsPress;
}

// An absent result means everything must be read, while an empty set means nothing is concerned.
// One hash that cannot be resolved to readable positions makes the whole change count as
// everything.
std::optional<std::set<std::size_t>> DockElementCache::changedElementIndices(const ZelmarVekDockChange& change) const {
    std::set<std::size_t> positions;
    for (const std::uint64_t hash : change.elements) {
        const auto found = indicesByHash_.find(static_cast<std::size_t>(hash));
        if (found == indicesByHash_.end()) {
            return std::nullopt;
        }
        for (const std::size_t position : found->second) {
            // An empty handoffIndex_ compares unequal to every position, so without a Handoff item
            // each element here needs a bundle identifier.
            if (!elements_[position].applicationBundleIdentifier && position != handoffIndex_) {
                return std::nullopt;
            }
            positions.insert(position);
        }
    }
    return positions;
}

// Overwrites stored values in place, so a failed read replaces the earlier value with whatever the
// reader returned. Absent positions select every element; the demand still decides which kinds of
// value are read.
void DockElementCache::refreshValues(DockAccessibilityDemand demand,
                                     const std::optional<std::set<std::size_t>>& positions) {
    const auto included = [&](std::size_t position) { return !positions || positions->contains(position); };
    // The index is stored by assign without a check against the list, hence the bounds test before
    // it is used.
    if (demand.handoff && handoffIndex_ && *handoffIndex_ < elements_.size() && included(*handoffIndex_)) {
        ZelmarVekDockAccessibilityElement& handoff = elements_[*handoffIndex_];
        constexpr std::array<std::string_view, 2> names = {platform::kAXTitleAttribute,
                                                           platform::kAXStatusLabelAttribute};
        // Both attributes are asked for in one call, and the results are taken in the order of the
        // names: title first, then status label. If that call gives nothing, each is read
        // separately.
        if (const auto values =
                ZelmarVekDockElementMetadata::copyAttributes(accessibility_, handoff.element, names, report_)) {
            handoff.title = ZelmarVekDockElementMetadata::stringValue((*values)[0]);
            handoff.statusLabel = ZelmarVekDockElementMetadata::stringValue((*values)[1]);
        } else {
            handoff.title =
                ZelmarVekDockElementMetadata::readString(accessibility_, handoff.element, platform::kAXTitleAttribute);
            handoff.statusLabel = ZelmarVekDockElementMetadata::readString(accessibility_, handoff.element,
                                                                           platform::kAXStatusLabelAttribute);
        }
    }
    if (!demand.notificationBadges) {
        return;
    }
    for (std::size_t position = 0; position < elements_.size(); ++position) {
        // Checked before each element because every read may block. Stopping here leaves the
        // labels already read in place and the remaining ones at their earlier values.
        if (currentTaskIsCancelled()) {
            return;
        }
        ZelmarVekDockAccessibilityElement& element = elements_[position];
        // The Handoff item is passed over because its status label describes a device and is
        // handled above, under its own demand.
        if (!included(position) || position == handoffIndex_ || !element.applicationBundleIdentifier) {
            continue;
        }
        element.statusLabel = ZelmarVekDockElementMetadata::readString(accessibility_, element.element,
                                                                       platform::kAXStatusLabelAttribute);
    }
}

ZelmarVekDockSnapshot DockElementCache::makeSnapshot(DockAccessibilityDemand demand) const {
    ZelmarVekDockSnapshot snapshot;
    if (demand.notificationBadges) {
        for (const ZelmarVekDockAccessibilityElement& element : elements_) {
            if (element.applicationBundleIdentifier && element.statusLabel) {
                // Keys are lower-cased, so identifiers differing only in case share one entry, and
                // the element later in walk order wins. Lookups in this map need a lower-cased key
                // as well.
                snapshot.badgeLabelsByBundleIdentifier.insert_or_assign(
                    lowercased(*element.applicationBundleIdentifier), *element.statusLabel);
            }
        }
    }
    if (demand.handoff) {
        snapshot.handoffActivity = makeHandoffActivity();
    }
    return snapshot;
}

// Only an item with a title and the press action yields a descriptor. An unexpected role, an
// unknown device or an unreadable model name is reported, but the activity is still offered.
std::optional<HandoffActivityDescriptor> DockElementCache::makeHandoffActivity() const {
    if (!handoffIndex_ || *handoffIndex_ >= elements_.size()) {
        return std::nullopt;
    }
    const ZelmarVekDockAccessibilityElement& element = elements_[*handoffIndex_];
    if (element.metadata.role != kAXDockItemRole) {
        report_("The Dock's Handoff element did not use the expected AXDockItem role");
    }
    const std::string name = trimmingWhitespaceAndNewlines(element.title.value_or(""));
    if (name.empty()) {
        report_("The Dock's Handoff element did not provide an application title");
        return std::nullopt;
    }
    if (!handoffSupportsPress_) {
        report_("The Dock's Handoff item does not support the expected AXPress action");
        return std::nullopt;
    }
    HandoffActivityDescriptor descriptor;
    descriptor.sourceDevice = handoffSourceDevice(viewOf(element.statusLabel));
    descriptor.sourceDeviceModelName = handoffDeviceModelName(viewOf(element.statusLabel));
    if (descriptor.sourceDevice == HandoffSourceDevice::unknown) {
        report_("The Dock's Handoff item used an unrecognized or missing device status label");
    } else if (!descriptor.sourceDeviceModelName) {
        report_("The Dock's Handoff item used an unrecognized device status-label format");
    }
    // Without a matching Dock item the descriptor carries just the application's name, and its
    // identifier and URL stay absent.
    if (std::optional<std::pair<std::string, Url>> application = matchingApplicationItem(name)) {
        descriptor.applicationBundleIdentifier = std::move(application->first);
        descriptor.applicationBundleURL = std::move(application->second);
    }
    descriptor.applicationName = name;
    return descriptor;
}

// Compares with the title in each element's metadata, not the one refreshValues updates. The first
// match in walk order wins, so of two items with the same title the earlier one supplies both
// identifier and URL.
std::optional<std::pair<std::string, Url>> DockElementCache::matchingApplicationItem(const std::string& name) const {
    for (const ZelmarVekDockAccessibilityElement& element : elements_) {
        const ZelmarVekDockElementMetadata& metadata = element.metadata;
        if (metadata.title && metadata.url && element.applicationBundleIdentifier &&
            localizedCaseInsensitiveCompare(*metadata.title, name) == std::weak_ordering::equivalent) {
            return std::pair(*element.applicationBundleIdentifier, *metadata.url);
        }
    }
    return std::nullopt;
}

} // namespace zelmar
