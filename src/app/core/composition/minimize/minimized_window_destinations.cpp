/*
 * Answers where a minimized window belongs by combining displays, palettes and palette windows. A
 * display ID is first turned into its candidate palettes; from those one animating palette is
 * picked, and its window controller then supplies the frame of the window's cell. The central
 * model and the window coordinator are held weakly and locked anew for each question, so a
 * released one yields an empty, null or false answer. Nothing is cached, so answers follow the
 * collaborators' current state.
 */
#include "app/core/composition/minimize/minimized_window_destinations.h"

#include <algorithm>
#include <utility>

namespace zelmar::app {

namespace {

// The gap between two frames along both axes, squared and summed; 0 when they overlap.
double squaredGap(const Rect& lhs, const Rect& rhs) {
    // On each axis at most one difference is positive, and touching or overlapping spans give 0.
    // Spans 0 to 100 and 130 to 200 are 30 apart; with 40 on the other axis the result is 900 +
    // 1600 = 2500. Leaving out the root keeps the order of distances.
    const double dx = std::max({0.0, lhs.minX() - rhs.maxX(), rhs.minX() - lhs.maxX()});
    const double dy = std::max({0.0, lhs.minY() - rhs.maxY(), rhs.minY() - lhs.maxY()});
    return dx * dx + dy * dy;
}

} // namespace

PaletteInstanceID MinimizedWindowDestinations::instanceOf(const PaletteModel& model) {
    return {model.id(), model.displayRecordID()};
}

std::vector<std::shared_ptr<PaletteModel>> MinimizedWindowDestinations::paletteModels() const {
    const std::shared_ptr<ZelmarModel> central = s_.model.lock();
    return central ? central->paletteModels() : std::vector<std::shared_ptr<PaletteModel>>{};
}

bool MinimizedWindowDestinations::showsFullScreenContent() const {
    const std::shared_ptr<ZelmarModel> central = s_.model.lock();
    return central && !central->palettePresentation().fullScreenDisplayRecordIDs().empty();
}

std::shared_ptr<PaletteModel> MinimizedWindowDestinations::paletteModel(const PaletteInstanceID& instance) const {
    const std::shared_ptr<ZelmarModel> central = s_.model.lock();
    return central ? central->paletteModel(instance.paletteID, instance.displayRecordID) : nullptr;
}

std::vector<std::shared_ptr<PaletteModel>> MinimizedWindowDestinations::candidates(std::uint32_t displayID) const {
    const std::vector<DisplayDirectory::AttachedDisplay>& displays = s_.displays.attachedDisplays();
    const auto own = std::find_if(displays.begin(), displays.end(), [&](const DisplayDirectory::AttachedDisplay& d) {
        return d.snapshot.directDisplayID == displayID;
    });
    // A display that is not attached has no frame to measure from, so its windows get no palette,
    // not even a nearest one.
    if (own == displays.end()) {
        return {};
    }
    std::vector<std::shared_ptr<PaletteModel>> onDisplay;
    for (const std::shared_ptr<PaletteModel>& model : paletteModels()) {
        if (model->displayRecordID() == own->id() && model->configuration().showsMinimizedWindows) {
            onDisplay.push_back(model);
        }
    }
    if (!onDisplay.empty()) {
        return onDisplay;
    }
    // No palette on the window's own display: the nearest display's palette takes it.
    std::shared_ptr<PaletteModel> best;
    // Points into `displays`, so that list must stay unchanged until the loop ends.
    const DisplayDirectory::AttachedDisplay* bestDisplay = nullptr;
    for (const std::shared_ptr<PaletteModel>& model : paletteModels()) {
        if (!model->configuration().showsMinimizedWindows) {
            continue;
        }
        const auto display = std::find_if(displays.begin(), displays.end(),
                                          [&](const auto& d) { return d.id() == model->displayRecordID(); });
        // A palette whose display is not attached has no frame to compare, so it cannot be the
        // nearest.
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
        // At equal distance an animating palette beats one that does not animate, then the lower
        // display ID wins, then the lower UUID string. With displays 3 and 5 equally far and both
        // palettes animating, the one on display 3 is taken whatever the list order.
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

std::shared_ptr<PaletteModel> MinimizedWindowDestinations::destination(std::uint32_t displayID) const {
    std::shared_ptr<PaletteModel> chosen;
    for (const std::shared_ptr<PaletteModel>& model : candidates(displayID)) {
        // The lowest UUID string among the animating candidates wins, so the choice does not
        // depend on the order of the palette list.
        if (model->configuration().animatesMinimizedWindows &&
            (!chosen || model->id().uuidString() < chosen->id().uuidString())) {
            chosen = model;
        }
    }
    // A style whose minimize duration is 0 leaves nothing to animate, so no palette is answered
    // and the next candidate is not tried.
    return chosen && animationStyle(*chosen).minimizeDuration > 0 ? chosen : nullptr;
}

ZelmarVekMinimizationAnimationStyle MinimizedWindowDestinations::animationStyle(const PaletteModel& model) const {
    const std::optional<MinimizedWindowAnimation> own = model.configuration().minimizedWindowAnimation;
    return ZelmarVekMinimizationAnimationStyle::of(
        own ? *own : s_.dock.minimizationSession().defaultMinimizedWindowAnimation());
}

std::optional<ZelmarVekMinimizedWindowDestination>
MinimizedWindowDestinations::artworkDestination(const ZelmarVekMinimizedWindowID& window,
                                                const PaletteInstanceID& instance, bool arriving) const {
    const std::optional<Image> image = s_.service.imageForWindow(window);
    // Without a picture a size of 1 by 1 is used, so the cell can still be asked for its frame.
    const Size size = image ? image->size() : Size{1, 1};
    const std::shared_ptr<PaletteWindowCoordinator> windows = s_.windows.lock();
    PaletteWindowController* controller = windows ? windows->controller(instance) : nullptr;
    if (!controller) {
        return std::nullopt;
    }
    const std::optional<Rect> frame =
        controller->minimizationDestinationFrame(PalettePresentationItemID::minimizedWindow(window), arriving, size);
    const std::shared_ptr<PaletteModel> model = paletteModel(instance);
    if (!frame || !model) {
        return std::nullopt;
    }
    return ZelmarVekMinimizedWindowDestination{instance, *frame, controller->screen().frame, controller->isConcealed(),
                                               model->configuration().edge};
}

} // namespace zelmar::app
