/*
 * Turns snapshots of a shared file list into a map from tag name to label number and keeps the
 * latest good map. `create` opens the list, registers an observer and does the first read; later
 * notifications go through `reload`, which validates the whole snapshot before it replaces the
 * table. Users get registries through the factory, so they depend on the reading interface alone.
 */
#include "icons/sources/tags/finder_tag_registry.h"

#include "foundation/logging/loggers.h"

#include <cmath>

namespace zelmar {

namespace {

// The run-time type the system's property list objects have, for the log.
std::string runtimeTypeName(const PlistValue& value) {
    switch (value.kind()) {
    case PlistKind::integer:
    case PlistKind::real:
        return "__NSCFNumber";
    case PlistKind::boolean:
        return "__NSCFBoolean";
    case PlistKind::string:
        return "__NSCFString";
    case PlistKind::data:
        return "__NSCFData";
    case PlistKind::date:
        return "__NSDate";
    case PlistKind::array:
        return "__NSCFArray";
    case PlistKind::dictionary:
        return "__NSCFDictionary";
    }
    return "NSObject";
}

} // namespace

// Accepts whole numbers from 0 to 7, stored as integer or real: 6.0 gives 6, while 2.5 (truncated
// to 2, not equal) and 8 are errors. NaN fails the comparisons too.
Expected<std::int64_t, FinderTagRegistryError> labelNumberFromProperty(const std::optional<PlistValue>& value,
                                                                       const std::string& tagName) {
    if (!value) {
        return 0;
    }
    if (value->isInteger() || value->isReal()) {
        const std::optional<double> number = value->asNumber();
        const double whole = number ? std::trunc(*number) : -1;
        if (number && whole >= 0 && whole <= 7 && whole == *number) {
            return static_cast<std::int64_t>(whole);
        }
    }
    return unexpected(FinderTagRegistryError{"Invalid label " + runtimeTypeName(*value) + " for tag " + tagName});
}

// All or nothing: one bad item rejects the snapshot, so a partly read table never reaches
// `reload`.
Expected<FinderTagColors, FinderTagRegistryError>
finderTagColors(const std::optional<std::vector<platform::SharedFileListItem>>& snapshot) {
    if (!snapshot) {
        return unexpected(FinderTagRegistryError{"LSSharedFileListCopySnapshot returned nil"});
    }
    FinderTagColors colors;
    for (const platform::SharedFileListItem& item : *snapshot) {
        if (!item.displayName || item.displayName->empty()) {
            return unexpected(FinderTagRegistryError{"A tag has no display name"});
        }
        Expected<std::int64_t, FinderTagRegistryError> label = labelNumberFromProperty(item.label, *item.displayName);
        if (!label) {
            return unexpected(label.error());
        }
        // `emplace` leaves an existing entry alone, so a repeated name passes if its label agrees:
        // "Red" 6 twice is one entry, "Red" 6 and then 2 is an error.
        const auto [entry, added] = colors.emplace(*item.displayName, *label);
        if (!added && entry->second != *label) {
            return unexpected(FinderTagRegistryError{"Conflicting colors for tag " + *item.displayName});
        }
    }
    return colors;
}

std::shared_ptr<ZelmarVekFinderTagRegistry> ZelmarVekFinderTagRegistry::create(platform::SharedFileLists& lists) {
    const platform::SharedFileListLoad load = lists.loadFunctions();
    // The cause is logged just for the first load; later failed attempts log only that the list
    // could not be created.
    if (load.firstLoad && load.failure == platform::SharedFileListLoad::Failure::library) {
        Loggers::items.error("Could not load Finder tag registry framework at %{public}s: %{public}s",
                             std::string(platform::kSharedFileListFrameworkPath),
                             load.detail.empty() ? std::string("unknown loader error") : load.detail);
    } else if (load.firstLoad && load.failure == platform::SharedFileListLoad::Failure::function) {
        Loggers::items.error("Finder tag registry API is unavailable: %{public}s", load.detail);
    }
    std::unique_ptr<platform::SharedFileList> list =
        load.succeeded() ? lists.create(platform::kProjectsItemsListType) : nullptr;
    if (!list) {
        Loggers::items.error("Could not create Finder tag registry ProjectsItems");
        return nullptr;
    }
    std::shared_ptr<ZelmarVekFinderTagRegistry> registry(new ZelmarVekFinderTagRegistry(std::move(list)));
    // Set before the observer is added, because the callback ignores notifications while the flag
    // is false.
    registry->isObserving_ = true;
    // The registry owns the list that is given this callback; a strong pointer in it could keep
    // the registry alive through its own list.
    const std::weak_ptr<ZelmarVekFinderTagRegistry> weak = registry;
    registry->list_->addObserver([weak] {
        const std::shared_ptr<ZelmarVekFinderTagRegistry> alive = weak.lock();
        if (alive && alive->isObserving_) {
            alive->reload();
        }
    });
    // Reading after the observer is in place leaves no gap in which a change could be missed.
    // `didChange` is still unset here, so the creator must look at `colorsByName` itself.
    registry->reload();
    return registry;
}

ZelmarVekFinderTagRegistry::~ZelmarVekFinderTagRegistry() {
    stopObserving();
}

void ZelmarVekFinderTagRegistry::reload() {
    Expected<FinderTagColors, FinderTagRegistryError> colors = finderTagColors(list_->copySnapshot());
    if (!colors) {
        Loggers::items.error("Could not read Finder tag registry ProjectsItems: %{public}s",
                             colors.error().debugDescription());
        return;
    }
    if (colorsByName_ == *colors) {
        return;
    }
    // Stored before the callback runs, since listeners read `colorsByName` from inside it.
    colorsByName_ = std::move(*colors);
    Loggers::items.debug("Finder tag registry snapshot changed: %{public}ld definitions",
                         static_cast<long>(colorsByName_->size()));
    if (didChange) {
        didChange();
    }
}

void ZelmarVekFinderTagRegistry::stopObserving() {
    if (!isObserving_ || !list_) {
        return;
    }
    // Cleared first, so a notification that still arrives does not reload; a second call returns
    // at the check above.
    isObserving_ = false;
    list_->removeObserver();
}

std::function<std::shared_ptr<ZelmarVekFinderTagRegistryReading>()>
finderTagRegistryFactory(std::shared_ptr<platform::SharedFileLists> lists) {
    // The closure shares ownership of `lists`, keeping it available for registries made later.
    return [lists]() -> std::shared_ptr<ZelmarVekFinderTagRegistryReading> {
        return lists ? ZelmarVekFinderTagRegistry::create(*lists) : nullptr;
    };
}

} // namespace zelmar
