/*
 * Links the minimization engine and the palettes in both directions. Questions about a display go
 * through the candidate palettes to one animating palette, and its window controller gives the
 * cell's frame; changes go through a publish pass that rewrites the palettes' cells and then
 * reports the shown windows to the service. `reserve` publishes and lays out before a destination
 * is asked for, and the eligibility checks also require the active flag. The covered artwork per
 * palette is state kept between passes; the central model and window coordinator are held weakly
 * and locked for each use.
 */
#include "app/core/composition/minimize/palette_minimization_adapter.h"

#include <algorithm>
#include <set>
#include <utility>

namespace zelmar::app {

namespace {

// The gap between two frames along both axes, squared and summed; 0 when they overlap.
double squaredGap(const Rect& lhs, const Rect& rhs) {
    // The negative differences of overlapping spans are clipped to 0. Frames 0 to 50 and 62 to 90
    // lie 12 apart on this axis; with 5 on the other the result is 144 + 25 = 169, which orders
    // distances as the root would.
    const double dx = std::max({0.0, lhs.minX() - rhs.maxX(), rhs.minX() - lhs.maxX()});
    const double dy = std::max({0.0, lhs.minY() - rhs.maxY(), rhs.minY() - lhs.maxY()});
    return dx * dx + dy * dy;
}

} // namespace

// The palette ID alone is not the key: models are looked up by palette and display record
// together.
PaletteInstanceID PaletteMinimizationAdapter::instanceOf(const PaletteModel& model) {
    return {model.id(), model.displayRecordID()};
}

std::vector<std::shared_ptr<PaletteModel>> PaletteMinimizationAdapter::paletteModels() const {
    const std::shared_ptr<ZelmarModel> central = sources_.model.lock();
    return central ? central->paletteModels() : std::vector<std::shared_ptr<PaletteModel>>{};
}

bool PaletteMinimizationAdapter::showsFullScreenContent() const {
    const std::shared_ptr<ZelmarModel> central = sources_.model.lock();
    return central && !central->palettePresentation().fullScreenDisplayRecordIDs().empty();
}

std::shared_ptr<PaletteModel> PaletteMinimizationAdapter::paletteModel(const PaletteInstanceID& instance) const {
    const std::shared_ptr<ZelmarModel> central = sources_.model.lock();
    return central ? central->paletteModel(instance.paletteID, instance.displayRecordID) : nullptr;
}

std::vector<std::shared_ptr<PaletteModel>> PaletteMinimizationAdapter::candidates(std::uint32_t displayID) const {
    const std::vector<DisplayDirectory::AttachedDisplay>& displays = sources_.displays.attachedDisplays();
    const auto own = std::find_if(displays.begin(), displays.end(), [&](const DisplayDirectory::AttachedDisplay& d) {
        return d.snapshot.directDisplayID == displayID;
    });
    // A display that is not attached gives no frame to measure from, so its windows are listed
    // nowhere.
    if (own == displays.end()) {
        return {};
    }
    std::vector<std::shared_ptr<PaletteModel>> onDisplay;
    for (const std::shared_ptr<PaletteModel>& model : paletteModels()) {
        if (model->displayRecordID() == own->id() && model->configuration().showsMinimizedWindows) {
            onDisplay.push_back(model);
        }
    }
    // All listing palettes on the display share its windows; the fallback below yields at most
    // one.
    if (!onDisplay.empty()) {
        return onDisplay;
    }
    // No palette on the window's own display: the nearest display's palette takes it.
    std::shared_ptr<PaletteModel> best;
    const DisplayDirectory::AttachedDisplay* bestDisplay = nullptr;
    for (const std::shared_ptr<PaletteModel>& model : paletteModels()) {
        if (!model->configuration().showsMinimizedWindows) {
            continue;
        }
        const auto display = std::find_if(displays.begin(), displays.end(),
                                          [&](const auto& d) { return d.id() == model->displayRecordID(); });
        if (display == displays.end()) {
            continue;
        }
        if (!best) {
            best = model;
            bestDisplay = &*display;
            continue;
        }
        const double distance = squaredGap(display->snapshot.frame, own->snapshot.frame);
        const double bestDistance = squaredGap(bestDisplay->snapshot.frame, own->snapshot.frame);
        bool replaces = distance < bestDistance;
        // Displays that touch the window's own both give exactly 0, so ties are ordinary. An
        // animating palette then wins over a still one, next the lower display ID, then the lower
        // UUID string: animating on display 7 beats still on display 2.
        if (distance == bestDistance) {
            const bool animates = model->configuration().animatesMinimizedWindows;
            const bool bestAnimates = best->configuration().animatesMinimizedWindows;
            if (animates != bestAnimates) {
                replaces = animates;
            } else if (display->snapshot.directDisplayID != bestDisplay->snapshot.directDisplayID) {
                replaces = display->snapshot.directDisplayID < bestDisplay->snapshot.directDisplayID;
            } else {
                replaces = model->id().uuidString() < best->id().uuidString();
            }
        }
        if (replaces) {
            best = model;
            bestDisplay = &*display;
        }
    }
    return best ? std::vector{best} : std::vector<std::shared_ptr<PaletteModel>>{};
}

std::shared_ptr<PaletteModel> PaletteMinimizationAdapter::destinationPalette(std::uint32_t displayID) const {
    std::shared_ptr<PaletteModel> chosen;
    for (const std::shared_ptr<PaletteModel>& model : candidates(displayID)) {
        // Picking the lowest UUID string makes the result the same whatever order the candidates
        // come in.
        if (model->configuration().animatesMinimizedWindows &&
            (!chosen || model->id().uuidString() < chosen->id().uuidString())) {
            chosen = model;
        }
    }
    // Only the chosen palette's duration counts; when it is 0 the answer is null even if another
    // candidate takes time.
    return chosen && styleOf(*chosen).minimizeDuration > 0 ? chosen : nullptr;
}

ZelmarVekMinimizationAnimationStyle PaletteMinimizationAdapter::styleOf(const PaletteModel& model) const {
    const std::optional<MinimizedWindowAnimation> own = model.configuration().minimizedWindowAnimation;
    return ZelmarVekMinimizationAnimationStyle::of(
        own ? *own : sources_.dock.minimizationSession().defaultMinimizedWindowAnimation());
}

std::optional<ZelmarVekMinimizedWindowDestination>
PaletteMinimizationAdapter::artworkDestination(const ZelmarVekMinimizedWindowID& window,
                                               const PaletteInstanceID& instance, bool arriving) const {
    const std::optional<Image> image = service_.imageForWindow(window);
    // The size is passed on to the cell's frame calculation; 1 by 1 is used when there is no
    // picture.
    const Size size = image ? image->size() : Size{1, 1};
    const std::shared_ptr<PaletteWindowCoordinator> windows = sources_.windows.lock();
    PaletteWindowController* controller = windows ? windows->controller(instance) : nullptr;
    if (!controller) {
        return std::nullopt;
    }
    const std::optional<Rect> frame =
        controller->minimizationDestinationFrame(PalettePresentationItemID::minimizedWindow(window), arriving, size);
    const std::shared_ptr<PaletteModel> model = paletteModel(instance);
    // Either part may be missing: the palette window can have no frame for the cell, or the model
    // can be gone.
    if (!frame || !model) {
        return std::nullopt;
    }
    return ZelmarVekMinimizedWindowDestination{instance, *frame, controller->screen().frame, controller->isConcealed(),
                                               model->configuration().edge};
}

void PaletteMinimizationAdapter::setArtworkHidden(const ZelmarVekMinimizedWindowID& window,
                                                  const PaletteInstanceID& instance, bool hidden) {
    if (hidden) {
        proxyHiddenArtwork_[instance].insert(window);
    } else if (const auto found = proxyHiddenArtwork_.find(instance); found != proxyHiddenArtwork_.end()) {
        found->second.erase(window);
    }
    publish();
}

void PaletteMinimizationAdapter::clear() {
    proxyHiddenArtwork_.clear();
    // Passing a list, though empty, keeps publish from falling back on the service's descriptors.
    publish(std::vector<ZelmarVekMinimizedWindowDescriptor>{});
}

void PaletteMinimizationAdapter::publish(std::optional<std::vector<ZelmarVekMinimizedWindowDescriptor>> given) {
    std::vector<ZelmarVekMinimizedWindowDescriptor> descriptors = given ? std::move(*given) : service_.descriptors();
    std::stable_sort(descriptors.begin(), descriptors.end(), [](const auto& lhs, const auto& rhs) {
        // Sequence first, UUID string on a tie, so sequences 4, 3, 4 come out as 3, 4, 4 in a
        // repeatable order.
        return lhs.sequence != rhs.sequence ? lhs.sequence < rhs.sequence
                                            : lhs.id.generation.uuidString() < rhs.id.generation.uuidString();
    });
    std::unordered_set<ZelmarVekMinimizedWindowID> ids;
    std::map<std::uint32_t, std::set<PaletteInstanceID>> instancesByDisplay;
    for (const ZelmarVekMinimizedWindowDescriptor& descriptor : descriptors) {
        ids.insert(descriptor.id);
        if (!instancesByDisplay.contains(descriptor.displayID)) {
            std::set<PaletteInstanceID>& instances = instancesByDisplay[descriptor.displayID];
            for (const std::shared_ptr<PaletteModel>& model : candidates(descriptor.displayID)) {
                instances.insert(instanceOf(*model));
            }
        }
    }
    for (auto& [instance, windows] : proxyHiddenArtwork_) {
        // Once a window has left the list its covered mark goes too; otherwise the marks would
        // pile up.
        std::erase_if(windows, [&](const ZelmarVekMinimizedWindowID& window) { return !ids.contains(window); });
    }
    std::unordered_set<ZelmarVekMinimizedWindowID> represented;
    // A copy: writing a model's cells may make the central model replace its list.
    const std::vector<std::shared_ptr<PaletteModel>> models = paletteModels();
    for (const std::shared_ptr<PaletteModel>& model : models) {
        const PaletteInstanceID instance = instanceOf(*model);
        PaletteModel::Cells cells;
        // Starts from the model's present set and changes only the IDs of windows listed in this
        // palette.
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
            // A window that is not minimized keeps its cell and only its artwork is hidden, so the
            // cell's frame can serve as a destination.
            const bool hides = !descriptor.isMinimized || (proxyHidden != proxyHiddenArtwork_.end() &&
                                                           proxyHidden->second.contains(descriptor.id));
            // The set operation comes before the ||, since short-circuiting would skip it after
            // the first change.
            hiddenChanged = (hides ? hidden.insert(id).second : hidden.erase(id) > 0) || hiddenChanged;
        }
        const std::int64_t sections = model->configuration().sectionCount();
        // The section is held between 1 and the count: with 4 sections, -2 becomes 1, 9 becomes 4
        // and an unset value becomes 4.
        const std::int64_t section = std::min(
            sections, std::max<std::int64_t>(1, model->configuration().minimizedWindowSection.value_or(sections)));
        model->setAdditionalSectionItems(std::move(cells), section);
        // Written back only after an actual insert or erase, so an unchanged set causes no write.
        if (hiddenChanged) {
            model->setHiddenMinimizedWindowArtwork(std::move(hidden));
        }
    }
    // Windows are not pictured anew behind full-screen content: only the hovered one may be.
    service_.setThumbnailDemand(std::move(represented), showsFullScreenContent(),
                                static_cast<double>(GlobalSettings::normalizedMinimizedWindowPollingInterval(
                                    sources_.store.global().minimizedWindowPollingIntervalSeconds)));
}

bool PaletteMinimizationAdapter::hasPermissions() const {
    return sources_.permissions.hasScreenRecording() && sources_.permissions.hasAccessibility();
}

// The new cells get frames at once, so that the batch finds its destinations without waiting for
// the palettes to paint: a hidden palette never does.
void PaletteMinimizationAdapter::reserve(const std::vector<ZelmarVekMinimizedWindowDescriptor>&) {
    // Reads the service's descriptors, so the new windows must be in the service by now. The cells
    // have to be written before the layout, which would otherwise have nothing new to place.
    publish();
    if (const std::shared_ptr<PaletteWindowCoordinator> windows = sources_.windows.lock()) {
        windows->layoutWindowsNow();
    }
}

std::optional<ZelmarVekMinimizedWindowDestination>
PaletteMinimizationAdapter::destination(const ZelmarVekMinimizedWindowID& window, std::uint32_t display) {
    const std::shared_ptr<PaletteModel> model = destinationPalette(display);
    return model ? artworkDestination(window, instanceOf(*model), true) : std::nullopt;
}

bool PaletteMinimizationAdapter::inboundAnimationIsEligible(std::uint32_t display) {
    return active_ && destinationPalette(display) != nullptr;
}

bool PaletteMinimizationAdapter::destinationIsPending(const ZelmarVekMinimizedWindowID& window, std::uint32_t display) {
    // Pending means a palette would take the window but gives no frame yet; with no such palette
    // there is nothing to wait for and the answer is false.
    return active_ && destinationPalette(display) && !destination(window, display);
}

bool PaletteMinimizationAdapter::destinationIsEligible(const PaletteInstanceID& palette, std::uint32_t display) {
    const std::shared_ptr<PaletteModel> model = active_ ? destinationPalette(display) : nullptr;
    // The palette is chosen anew, so one picked earlier stops being eligible when the settings,
    // displays or palettes now favour another.
    return model && instanceOf(*model) == palette;
}

std::optional<ZelmarVekMinimizedWindowDestination>
PaletteMinimizationAdapter::sourceArtwork(const ZelmarVekMinimizedWindowID& window, const PaletteInstanceID& palette) {
    // The frame is asked for as the cell lies now, in the palette given, without the active flag
    // or the animation setting being looked at.
    return artworkDestination(window, palette, false);
}

bool PaletteMinimizationAdapter::prepareTransition() {
    if (!active_) {
        return false;
    }
    // Refreshed before the check below, which reads the permission state; the Dock is validated
    // only when both permissions hold.
    sources_.permissions.refreshPermissions();
    return hasPermissions() && sources_.dock.validateMinimization();
}

ZelmarVekMinimizationAnimationStyle PaletteMinimizationAdapter::animationStyle(const PaletteInstanceID& palette) {
    const std::shared_ptr<PaletteModel> model = paletteModel(palette);
    // A palette that has gone is given the style for an absent animation value; the Dock's default
    // is not consulted.
    return model ? styleOf(*model) : ZelmarVekMinimizationAnimationStyle::of(std::nullopt);
}

bool PaletteMinimizationAdapter::restoreLayoutIsPending(const ZelmarVekMinimizedWindowID& window) {
    const std::shared_ptr<PaletteWindowCoordinator> windows = sources_.windows.lock();
    // With the palette windows released the answer is false, so no layout is waited for.
    return windows && windows->restoreLayoutIsPending(window);
}

void PaletteMinimizationAdapter::startRestoreLayout(const ZelmarVekMinimizedWindowID& window) {
    if (const std::shared_ptr<PaletteWindowCoordinator> windows = sources_.windows.lock()) {
        windows->startRestoreLayout(window);
    }
}

} // namespace zelmar::app
