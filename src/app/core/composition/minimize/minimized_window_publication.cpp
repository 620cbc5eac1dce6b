/*
 * Turns a list of window descriptors into palette cells. A publish sorts the list, finds the
 * palettes for each display concerned, drops covered-artwork entries for windows not in the list,
 * rewrites the cells and hidden artwork of the palettes, and last tells the service which windows
 * were placed. Changes to the covered artwork go through the same full pass, so the map has to be
 * updated before publishing.
 */
#include "app/core/composition/minimize/minimized_window_publication.h"

#include <algorithm>
#include <set>
#include <utility>

namespace zelmar::app {

void MinimizedWindowPublication::setArtworkHidden(const ZelmarVekMinimizedWindowID& window,
                                                  const PaletteInstanceID& instance, bool hidden) {
    if (hidden) {
        proxyHiddenArtwork_[instance].insert(window);
    } else if (const auto found = proxyHiddenArtwork_.find(instance); found != proxyHiddenArtwork_.end()) {
        found->second.erase(window);
    }
    publish();
}

void MinimizedWindowPublication::clear() {
    proxyHiddenArtwork_.clear();
    // The empty list has to be passed explicitly: without an argument publish would read the
    // service's windows and put the cells back.
    publish(std::vector<ZelmarVekMinimizedWindowDescriptor>{});
}

void MinimizedWindowPublication::publish(std::optional<std::vector<ZelmarVekMinimizedWindowDescriptor>> given) {
    std::vector<ZelmarVekMinimizedWindowDescriptor> descriptors = given ? std::move(*given) : service_.descriptors();
    std::stable_sort(descriptors.begin(), descriptors.end(), [](const auto& lhs, const auto& rhs) {
        // The UUID string settles equal sequences: 2, 1, 1 comes out as 1, 1, 2 with the lower
        // string first.
        return lhs.sequence != rhs.sequence ? lhs.sequence < rhs.sequence
                                            : lhs.id.generation.uuidString() < rhs.id.generation.uuidString();
    });
    std::unordered_set<ZelmarVekMinimizedWindowID> ids;
    std::map<std::uint32_t, std::set<PaletteInstanceID>> instancesByDisplay;
    for (const ZelmarVekMinimizedWindowDescriptor& descriptor : descriptors) {
        ids.insert(descriptor.id);
        // Windows on one display share the same palettes, so candidates are worked out once per
        // display, not once per window.
        if (!instancesByDisplay.contains(descriptor.displayID)) {
            std::set<PaletteInstanceID>& instances = instancesByDisplay[descriptor.displayID];
            for (const std::shared_ptr<PaletteModel>& model : destinations_.candidates(descriptor.displayID)) {
                instances.insert(MinimizedWindowDestinations::instanceOf(*model));
            }
        }
    }
    for (auto& [instance, windows] : proxyHiddenArtwork_) {
        // Windows missing from this list lose their covered mark in every palette.
        std::erase_if(windows, [&](const ZelmarVekMinimizedWindowID& window) { return !ids.contains(window); });
    }
    std::unordered_set<ZelmarVekMinimizedWindowID> represented;
    // A copy: writing a model's cells may make the central model replace its list.
    const std::vector<std::shared_ptr<PaletteModel>> models = destinations_.paletteModels();
    for (const std::shared_ptr<PaletteModel>& model : models) {
        const PaletteInstanceID instance = MinimizedWindowDestinations::instanceOf(*model);
        PaletteModel::Cells cells;
        PresentationItemIDs hidden = model->hiddenMinimizedWindowArtwork();
        bool hiddenChanged = false;
        const auto proxyHidden = proxyHiddenArtwork_.find(instance);
        for (const ZelmarVekMinimizedWindowDescriptor& descriptor : descriptors) {
            if (!instancesByDisplay[descriptor.displayID].contains(instance)) {
                continue;
            }
            represented.insert(descriptor.id);
            const PalettePresentationItemID id = PalettePresentationItemID::minimizedWindow(descriptor.id);
            cells.push_back(PalettePresentationItem{
                PalettePresentationItem::Content(PalettePresentationItem::MinimizedWindow{descriptor}), id});
            const bool hides = !descriptor.isMinimized || (proxyHidden != proxyHiddenArtwork_.end() &&
                                                           proxyHidden->second.contains(descriptor.id));
            // The insert or erase stands left of the ||, so it runs for each window even after an
            // earlier one has set the flag.
            hiddenChanged = (hides ? hidden.insert(id).second : hidden.erase(id) > 0) || hiddenChanged;
        }
        const std::int64_t sections = model->configuration().sectionCount();
        // With 3 sections, an unset section gives 3, 0 gives 1 and 7 gives 3.
        const std::int64_t section = std::min(
            sections, std::max<std::int64_t>(1, model->configuration().minimizedWindowSection.value_or(sections)));
        // Written for palettes with no windows too: the empty list removes cells left from an
        // earlier publish.
        model->setAdditionalSectionItems(std::move(cells), section);
        if (hiddenChanged) {
            model->setHiddenMinimizedWindowArtwork(std::move(hidden));
        }
    }
    // Windows are not pictured anew behind full-screen content: only the hovered one may be.
    service_.setThumbnailDemand(std::move(represented), destinations_.showsFullScreenContent(),
                                static_cast<double>(GlobalSettings::normalizedMinimizedWindowPollingInterval(
                                    store_.global().minimizedWindowPollingIntervalSeconds)));
}

} // namespace zelmar::app
