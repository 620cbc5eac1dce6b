/*
 * Turns clicks and menu requests on palette items into calls on the central model, and turns
 * palette and drop state into tooltip content. centralActions packs the model calls into a table
 * of functions. handlePrimaryClick and handleCustomizeItem receive such a table together with a
 * PaletteModel, read the palette and display ids from that model, and test that an entry is set
 * before calling it. For a click, the answer of one entry decides whether the next ones run. The
 * remaining functions keep no state of their own and compute their result from their arguments and
 * the icon cache.
 */
#include "palette/root_view/routing/palette_item_routing.h"

#include "central/menus/item_context_menu_builder.h"
#include "central/zelmar_model.h"
#include "dragdrop/session/drag_session_registry.h"
#include "dragdrop/state/palette_drop_state.h"
#include "foundation/text/text.h"
#include "icons/cache/item_icon_cache.h"

namespace zelmar {
namespace {

// The first name found wins: the user's custom name, then a minimized window's own, then the
// item's default title. Each of them passes through displayedName, so a new source of names should
// too.
std::string tooltipTitle(const PalettePresentationItem& item) {
    if (item.customization && item.customization->customName) {
        return displayedName(*item.customization->customName);
    }
    // A window without a title is named after its application, so its tooltip isn't blank for want
    // of a title.
    if (const auto* window = std::get_if<PalettePresentationItem::MinimizedWindow>(&item.content.value())) {
        return displayedName(window->descriptor.title.empty() ? window->descriptor.applicationName
                                                              : window->descriptor.title);
    }
    return displayedName(item.defaultTitle());
}

// Gives a second line only to running applications in the background and to Handoff items; any
// other item has none, which is distinct from an empty line.
std::optional<std::string> tooltipSubtitle(const PalettePresentationItem& item) {
    if (const auto* running = std::get_if<PalettePresentationItem::RunningApplication>(&item.content.value())) {
        if (running->application->isRunningInBackground) {
            return "Running in Background";
        }
        return std::nullopt;
    }
    if (const auto* handoff = std::get_if<PalettePresentationItem::Handoff>(&item.content.value())) {
        // The device's model name is preferred; the general word for the kind of device stands in
        // when the descriptor has no model name.
        return "From " + handoff->descriptor.sourceDeviceModelName.value_or(
                             std::string(sourceDeviceWord(handoff->descriptor.sourceDevice)));
    }
    return std::nullopt;
}

// A square corner stays square however large the outset: with an outset of 4, a radius of 10
// becomes 14 but 0 stays 0. The comparison is also false for a radius that is not a number, which
// therefore gives 0.
double outsetRadius(double radius, double outset) {
    return radius > 0 ? radius + outset : 0;
}

} // namespace

// The returned function keeps the plain pointer, not the cache, so the cache must outlive every
// copy of the function. Null is allowed and is tested on each call.
std::function<std::optional<SquircleJailbreakCandidate>(const PalettePresentationItem&)>
standardSquircleJailbreakCandidate(ItemIconCache* icons) {
    return [icons](const PalettePresentationItem& cell) -> std::optional<SquircleJailbreakCandidate> {
        return icons ? icons->squircleJailbreakCandidate(cell) : std::nullopt;
    };
}

std::function<bool(const ResolvedItem&)> standardHasCustomFinderFolderIcon(ItemIconCache* icons) {
    return [icons](const ResolvedItem& item) {
        if (!icons) {
            return false;
        }
        std::string path = item.url.path();
        // An icon source that holds a string replaces the item's own path as the place to look.
        // Without an icon source, the path of the item's URL is used.
        if (item.iconSource) {
            const std::string* source = std::get_if<std::string>(&*item.iconSource);
            if (!source) {
                return false; // the generic folder icon
            }
            path = *source;
        }
        // The cache's answer has three states: yes, no and unknown. Comparing with an optional
        // that holds true makes both no and unknown come out false, whereas testing the optional
        // itself would take a known no for a yes.
        return icons->hasCustomFinderFolderIcon(path) == std::optional<bool>(true);
    };
}

PaletteRootActions centralActions(const std::shared_ptr<ZelmarModel>& central, ItemIconCache* icons) {
    // Every action holds the central model weakly and does nothing once it is gone.
    const std::weak_ptr<ZelmarModel> weak = central;
    // Each function below locks the weak pointer for the length of its call, so the model can't be
    // destroyed halfway through. Capturing the shared pointer instead would keep the model alive
    // as long as any copy of the table exists.
    PaletteRootActions actions;
    actions.items.isLaunching = [weak](const PalettePresentationItem& item) {
        const auto model = weak.lock();
        return model && model->isApplicationLaunching(item);
    };
    actions.items.launchAnimationDelay = [weak](const std::optional<RunningApplicationIdentity>& identity) {
        const auto model = weak.lock();
        // The feedback is a plain pointer obtained from the model, so the locked model must stay
        // in scope until the delay has been read. A missing model or missing feedback both mean a
        // delay of 0.
        const ApplicationLaunchFeedback* feedback = model ? model->applicationLaunchFeedback() : nullptr;
        return feedback ? feedback->animationDelay(identity) : 0.0;
    };
    actions.items.canOpenTrash = [weak](const PalettePresentationItem& item) {
        const auto model = weak.lock();
        return model && model->canPerformTrashAction(false, item);
    };
    actions.items.removeItem = [weak](const PaletteItem& item, const Uuid& paletteID, const Uuid& displayRecordID) {
        if (const auto model = weak.lock()) {
            model->removeItem(item.id, paletteID, displayRecordID);
        }
    };
    actions.items.reportContextMenuTracking = [weak](const Uuid& paletteID, const Uuid& displayRecordID, bool isOpen) {
        if (const auto model = weak.lock()) {
            model->reportContextMenuTracking(paletteID, displayRecordID, isOpen);
        }
    };
    actions.items.badgeLabel = [weak](const PalettePresentationItem& item, const PaletteConfiguration& palette) {
        const auto model = weak.lock();
        return model ? model->dockBadgeMonitor().badgeLabel(item, palette) : std::nullopt;
    };
    actions.handleImmediateActivation = [weak](const PalettePresentationItem& item, const Uuid& paletteID,
                                               const Uuid& displayRecordID, std::uint64_t flags) {
        const auto model = weak.lock();
        return model && model->handleImmediateItemClick(item, paletteID, displayRecordID, flags);
    };
    actions.launchFeedbackRequest = [weak](const ResolvedItem& item) {
        const auto model = weak.lock();
        // With the model gone, the caller still gets a default request, which it can pass on like
        // any other.
        return model ? model->makeLaunchFeedbackRequest(item) : primary_action::LaunchRequest();
    };
    actions.performPrimaryAction = [weak](const PalettePresentationItem& item, const Uuid& paletteID,
                                          const Uuid& displayRecordID, std::uint64_t flags,
                                          primary_action::LaunchRequest request) {
        if (const auto model = weak.lock()) {
            // The click returns at once; the action runs in its own task.
            (void)model->performPrimaryClick(item, paletteID, displayRecordID, flags, std::move(request));
        }
    };
    actions.raiseEditors = [weak] {
        const auto model = weak.lock();
        if (model) {
            model->requestRaiseEditors();
        }
    };
    actions.mirrorsNotificationBadges = [weak] {
        const auto model = weak.lock();
        return model && model->dockBadgeMonitor().mirrorsNotificationBadges();
    };
    actions.refreshBadgeValues = [weak] {
        if (const auto model = weak.lock()) {
            model->dockBadgeMonitor().refreshBadgeValues();
        }
    };
    // Menus are built afresh for every request, with the standard providers.
    const auto builderFor = [weak, icons](const Uuid& displayRecordID) -> std::optional<ItemContextMenuBuilder> {
        const auto model = weak.lock();
        if (!model) {
            return std::nullopt;
        }
        // The builder holds the locked, shared model rather than the weak one, so the model lives
        // at least as long as the builder.
        ItemContextMenuBuilder builder;
        builder.appModel = model;
        builder.displayRecordID = displayRecordID;
        builder.squircleJailbreakCandidate = standardSquircleJailbreakCandidate(icons);
        builder.hasCustomFinderFolderIcon = standardHasCustomFinderFolderIcon(icons);
        // The null test comes first because the cache is optional; without one the flag is false
        // and the cache isn't touched.
        builder.supportsFolderIconState = icons && icons->supportsFolderIconState();
        return builder;
    };
    actions.items.makeItemMenu = [builderFor](const PalettePresentationItem& item, const Uuid& paletteID,
                                              const Uuid& displayRecordID, std::uint64_t modifierFlags,
                                              std::function<void()> customizeItem) -> std::shared_ptr<platform::Menu> {
        // The builder is empty only when the model is gone, and the caller then gets a null menu,
        // so null has to be expected here.
        const std::optional<ItemContextMenuBuilder> builder = builderFor(displayRecordID);
        return builder ? builder->makeMenu(item, paletteID, modifierFlags, std::move(customizeItem)) : nullptr;
    };
    actions.items.makePaletteMenu = [builderFor](const Uuid& paletteID,
                                                 const Uuid& displayRecordID) -> std::shared_ptr<platform::Menu> {
        const std::optional<ItemContextMenuBuilder> builder = builderFor(displayRecordID);
        return builder ? builder->makePaletteMenu(paletteID) : nullptr;
    };
    actions.requestItemCustomization = [weak](const PalettePresentationItem& item, const Uuid& paletteID,
                                              const Uuid& displayRecordID, const Rect& anchor) {
        if (const auto model = weak.lock()) {
            model->requestItemCustomization(item, paletteID, displayRecordID, anchor);
        }
    };
    actions.editPalette = [weak](const PaletteInstanceID& instance) {
        const auto model = weak.lock();
        if (model) {
            model->requestEditing(instance);
        }
    };
    // The palette editor offers the Shortcut picker for the request it finds here.
    actions.requestShortcutPicker = [weak](const PaletteInstanceID& instance, const Uuid& replacingItemID) {
        if (const auto model = weak.lock()) {
            // Every call makes a request with a fresh random id, so two requests for the same
            // palette and item can still be told apart.
            model->shortcuts().setShortcutPickerRequest(
                ShortcutPickerRequest{Uuid::random(), instance, replacingItemID});
        }
    };
    return actions;
}

void handlePrimaryClick(PaletteModel& model, const PaletteRootActions& actions, const PalettePresentationItem& item,
                        std::uint64_t modifierFlags) {
    if (!model.editingMode()) {
        // The ids are copied before any action runs, so both actions below get the same pair even
        // if the first one changes the model.
        const Uuid paletteID = model.configuration().id;
        const Uuid displayRecordID = model.displayRecordID();
        // A missing entry counts as not handled, so the click goes on to the primary action.
        const bool handled = actions.handleImmediateActivation &&
                             actions.handleImmediateActivation(item, paletteID, displayRecordID, modifierFlags);
        if (!handled) {
            const ResolvedItem* resolved = item.resolvedItem();
            // Stays a default request when the item resolves to nothing or no feedback function is
            // set; the primary action is still performed with it.
            primary_action::LaunchRequest request;
            if (resolved && actions.launchFeedbackRequest) {
                request = actions.launchFeedbackRequest(*resolved);
            }
            if (actions.performPrimaryAction) {
                actions.performPrimaryAction(item, paletteID, displayRecordID, modifierFlags, std::move(request));
            }
        }
    } else if (actions.raiseEditors) {
        actions.raiseEditors();
    }
    // Runs after both branches, so a click in edit mode refreshes the badges as well. The entry's
    // presence is tested before it is called, since calling an empty std::function throws.
    if (actions.mirrorsNotificationBadges && actions.mirrorsNotificationBadges() && actions.refreshBadgeValues) {
        actions.refreshBadgeValues();
    }
}

void handleCustomizeItem(PaletteModel& model, const PaletteRootActions& actions, const PalettePresentationItem& item,
                         const Rect& anchor) {
    // Unlike a primary click, this doesn't look at edit mode: the request goes out either way,
    // with the anchor passed on unchanged.
    if (actions.requestItemCustomization) {
        actions.requestItemCustomization(item, model.configuration().id, model.displayRecordID(), anchor);
    }
}

PaletteTooltipContent tooltipContent(const PaletteModel& model, const PaletteDropState& dropState,
                                     const DragSessionRegistry* dragSessions,
                                     const std::optional<PalettePresentationItemID>& pressedItemID) {
    PaletteTooltipContent content;
    // Insertion previews are left out, so a placeholder shown during a drag gets no tooltip
    // request. The fields are filled by position: id, title, subtitle.
    for (const PalettePresentationItem& item : dropState.excludeInsertionPreviewItems(model)) {
        content.requests.push_back({item.id, tooltipTitle(item), tooltipSubtitle(item)});
    }
    content.paletteIsVisible = model.isVisibleForTooltips();
    content.showToolTips = model.configuration().appearance.showToolTips;
    content.pressedItemID = pressedItemID;
    // Either source is enough: a drag session known to the registry, or a drop session known to
    // the drop state. A null registry simply leaves the decision to the drop state.
    content.isDragSessionActive =
        (dragSessions && dragSessions->active().has_value()) || dropState.isDropSessionActive();
    // While the palette is being edited, no item is reported as the drop target, even if the drop
    // state has one.
    content.dropTargetItemID = model.editingMode() ? std::nullopt : dropState.targetedItemID();
    return content;
}

std::unordered_map<PalettePresentationItemID, Rect>
visibleItemFrames(const std::unordered_map<PalettePresentationItemID, Rect>& frames, const PresentationItemIDs& itemIDs,
                  const PaletteAnimationValues& values) {
    std::unordered_map<PalettePresentationItemID, Rect> visible;
    for (const auto& [id, frame] : frames) {
        // An item without a scale counts as 1 and is kept. With frames for A, B and C, all in
        // itemIDs, and scales A = 0 and B = 0.5, the result holds B and C.
        if (itemIDs.contains(id) && valueOr(values.itemScales, id, 1) > 0) {
            visible.emplace(id, frame);
        }
    }
    return visible;
}

// A bottom palette of 800 by 60 gives 60, and so does a left one of 60 by 800.
double crossAxisLength(PaletteEdge edge, double width, double height) {
    return edge == PaletteEdge::top || edge == PaletteEdge::bottom ? height : width;
}

ui::CornerRadii outsetCornerRadii(const ui::CornerRadii& radii, double outset) {
    // The radii are matched by position, clockwise from the top left, so bottom right comes before
    // bottom left.
    return {outsetRadius(radii.topLeft, outset), outsetRadius(radii.topRight, outset),
            outsetRadius(radii.bottomRight, outset), outsetRadius(radii.bottomLeft, outset)};
}

} // namespace zelmar
