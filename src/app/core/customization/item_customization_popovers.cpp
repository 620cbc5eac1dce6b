/*
 * Connects the customization popover of a palette cell, and the replacement of an application's
 * icon by its own, to the stored customizations. The actions of one popover share a
 * SessionContext, which locks the weak services and works out the current target anew whenever an
 * action needs it. Names, labels and scaling are synchronous calls on the store, while importing
 * and clearing icons are coroutines that go through the customization controller and then
 * invalidate the icon cache. Dismissing flushes the store's pending writes and ends the
 * customization in the palette windows.
 */
#include "app/core/customization/item_customization_popovers.h"

#include "app/core/customization/original_icon_url.h"

#include "model/items/errors/cancellation_error.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"
#include "foundation/text/localized_strings.h"

#include <algorithm>
#include <array>

namespace zelmar::app {

namespace {

using Appearance = ItemCustomizationAppearance;
using Weak = std::weak_ptr<const ItemCustomizationServices>;

constexpr double kCustomIconImageSize = 384.0;
constexpr std::array kAppearances{Appearance::all, Appearance::light, Appearance::dark};

Expected<void, Error> cancelledFailure() {
    return unexpected(Error::cancelled());
}

// What every action of one session shares: its services, held weakly, and the current target.
struct SessionContext {
    // Weak because the action closures own this context: a strong handle would keep the services
    // from expiring for as long as a session exists.
    Weak services;
    PaletteItemCustomizationRequest request;
    PaletteInstanceID instance;
    // Called for each read or write. Keeping its result instead would let an action work on a
    // target that the cell has since stopped standing for.
    CurrentCustomizationTarget currentTarget;

    // Empty when the services are gone, when there is no current target, or when nothing is stored
    // for it; callers treat the three alike.
    std::optional<ItemCustomization> customization() const {
        const std::shared_ptr<const ItemCustomizationServices> alive = services.lock();
        const std::optional<ItemCustomizationTarget> target = alive ? currentTarget() : std::nullopt;
        return target ? alive->items.itemCustomizationController->findCustomization(*target) : std::nullopt;
    }
    std::optional<CustomIconAssetReference> reference(Appearance appearance) const {
        const std::optional<ItemCustomization> stored = customization();
        return stored ? stored->iconReference(appearance) : std::nullopt;
    }
    // An empty answer can mean that no icon is set or that the cache has no image to give; preview
    // tells these cases apart.
    std::optional<Image> image(Appearance appearance) const {
        const std::shared_ptr<const ItemCustomizationServices> alive = services.lock();
        const std::optional<CustomIconAssetReference> icon = reference(appearance);
        return alive && icon ? alive->icons.iconCache->customIconImage(*icon, false, kCustomIconImageSize)
                             : std::nullopt;
    }
};

// The live target of the cell the request was made from, as the palette shows it now.
std::optional<ItemCustomizationTarget> liveTarget(const CentralModelSubgraph& central,
                                                  const PaletteItemCustomizationRequest& request,
                                                  const PaletteInstanceID& instance) {
    // The model and the palette can both be gone by the time an action runs. The lookup uses the
    // display record as well as the palette, so the same palette on another display does not
    // answer for this cell.
    const std::shared_ptr<ZelmarModel> model = central.zelmarModel;
    const std::shared_ptr<PaletteModel> palette =
        model ? model->paletteModel(instance.paletteID, instance.displayRecordID) : nullptr;
    if (!palette) {
        return std::nullopt;
    }
    for (const PalettePresentationItem& cell : palette->displayedPresentationItems()) {
        if (cell.id == request.itemID) {
            // A target the cell already carries wins; only a cell without one has it worked out,
            // with the palette's own link reads.
            return cell.customizationTarget ? cell.customizationTarget.optional()
                                            : cell.makeCustomizationTarget(instance.paletteID, palette->linkReads());
        }
    }
    return std::nullopt;
}

// Icon Composer documents whose rendering fell back or failed get another chance.
void refreshIconComposerRenderings(const SessionContext& context) {
    // The services are locked again for each appearance, so the loop ends as soon as they are
    // gone.
    for (const Appearance appearance : kAppearances) {
        const std::shared_ptr<const ItemCustomizationServices> alive = context.services.lock();
        if (!alive) {
            return;
        }
        const std::optional<CustomIconAssetReference> icon = context.reference(appearance);
        // Other formats have no rendering to retry. The loop goes on because each appearance can
        // have an icon of a different format.
        if (!icon || icon->format != CustomIconAssetFormat::icon) {
            continue;
        }
        alive->items.iconComposerCustomIcons->retryRendering(*icon);
    }
}

// The order of the tests decides the answer. A failed or running rendering is reported before the
// cache is asked for an image, and the closing failure is reached only when there is neither an
// image nor a decode under way.
ItemCustomizationIconPreview preview(const SessionContext& context, Appearance appearance) {
    const std::shared_ptr<const ItemCustomizationServices> alive = context.services.lock();
    const std::optional<CustomIconAssetReference> icon = alive ? context.reference(appearance) : std::nullopt;
    if (!icon) {
        return ItemCustomizationIconPreview::empty();
    }
    // Read so that a session watching a rendering preview hears when a decode or rendering ends:
    // both bump the cache's generation.
    (void)alive->icons.iconCache->generation();
    if (icon->format == CustomIconAssetFormat::icon) {
        const auto rendering = alive->items.iconComposerCustomIcons->currentRendering(*icon);
        if (rendering.kind == IconComposerCustomIcons::State::Kind::failed) {
            return ItemCustomizationIconPreview::failed(rendering.message);
        }
        if (rendering.kind == IconComposerCustomIcons::State::Kind::rendering) {
            return ItemCustomizationIconPreview::rendering();
        }
    }
    if (std::optional<Image> loaded = context.image(appearance)) {
        return ItemCustomizationIconPreview::ready(std::move(*loaded));
    }
    if (alive->icons.iconCache->isDecodingCustomIcon(*icon)) {
        return ItemCustomizationIconPreview::rendering();
    }
    return ItemCustomizationIconPreview::failed("The configured custom icon could not be loaded.");
}

// The shared context is a parameter by value, so the coroutine frame keeps it alive even if the
// session and its actions go while the import runs.
Task<Expected<void, Error>> importImage(std::shared_ptr<const SessionContext> context, Url file,
                                        Appearance appearance) {
    // The controller is copied out in a narrow scope, so that the strong handle on the services is
    // released before the coroutine suspends. Only the controller itself is kept alive across the
    // wait.
    std::shared_ptr<ItemCustomizationController> customizations;
    if (const std::shared_ptr<const ItemCustomizationServices> alive = context->services.lock()) {
        customizations = alive->items.itemCustomizationController;
    }
    if (!customizations) {
        co_return cancelledFailure();
    }
    // The import receives the function and not a target computed here, so the target can be
    // evaluated after the coroutine has suspended.
    const Expected<CustomIconAssetReference, Error> imported = co_await customizations->importIcon(
        std::move(file), appearance, context->request.runningApplicationProvenance, context->currentTarget);
    if (!imported) {
        co_return unexpected(imported.error());
    }
    // Locked again because the services may have expired during the wait; the import then still
    // counts as successful.
    if (const std::shared_ptr<const ItemCustomizationServices> alive = context->services.lock()) {
        alive->icons.iconCache->invalidateCustomIcons();
    }
    co_return Expected<void, Error>();
}

// Unlike an import, clearing fixes its target before suspending and passes the value, so a change
// of the cell during the wait does not redirect it.
Task<Expected<void, Error>> clearImage(std::shared_ptr<const SessionContext> context, Appearance appearance) {
    std::shared_ptr<ItemCustomizationController> customizations;
    std::optional<ItemCustomizationTarget> target;
    if (const std::shared_ptr<const ItemCustomizationServices> alive = context->services.lock()) {
        customizations = alive->items.itemCustomizationController;
        target = context->currentTarget();
    }
    if (!customizations || !target) {
        co_return cancelledFailure();
    }
    const Expected<void, Error> cleared = co_await customizations->clearIcon(*target, appearance);
    if (const std::shared_ptr<const ItemCustomizationServices> alive = context->services.lock()) {
        alive->icons.iconCache->invalidateCustomIcons();
    }
    co_return cleared;
}

// Each closure holds the context by shared_ptr, so it lives as long as any action does. The
// services stay weak inside it, so copies of the actions do not prolong their life.
ItemCustomizationPopoverActions makeActions(std::shared_ptr<const SessionContext> context) {
    ItemCustomizationPopoverActions actions;
    actions.loadCustomName = [context] {
        const std::optional<ItemCustomization> stored = context->customization();
        return stored ? stored->customName : std::nullopt;
    };
    actions.imageForAppearance = [context](Appearance appearance) { return context->image(appearance); };
    actions.setCustomName = [context](std::optional<std::string> name) {
        const std::shared_ptr<const ItemCustomizationServices> alive = context->services.lock();
        // The target stays empty when the services are gone, so the body can use the handle
        // without testing it again.
        if (const std::optional<ItemCustomizationTarget> target = alive ? context->currentTarget() : std::nullopt) {
            alive->store.setCustomName(std::move(name), *target, context->request.runningApplicationProvenance);
        }
    };
    actions.importImage = [context](Url file, Appearance appearance) {
        return importImage(context, std::move(file), appearance);
    };
    actions.clearImage = [context](Appearance appearance) { return clearImage(context, appearance); };
    // Pending edits are flushed before the palette windows hear that the customization ended, and
    // also when there is no coordinator to tell.
    actions.dismiss = [context] {
        if (const std::shared_ptr<const ItemCustomizationServices> alive = context->services.lock()) {
            alive->store.flushPendingWrites();
            if (alive->paletteWindows.coordinator) {
                alive->paletteWindows.coordinator->endItemCustomization(context->instance);
            }
        }
    };
    actions.supportsIconComposer = [context] {
        const std::shared_ptr<const ItemCustomizationServices> alive = context->services.lock();
        return alive && alive->items.iconComposerCustomIcons->support().isAvailable();
    };
    actions.iconPreviewForAppearance = [context](Appearance appearance) { return preview(*context, appearance); };
    actions.referenceForAppearance = [context](Appearance appearance) { return context->reference(appearance); };
    actions.existingIconSquircleScaleForAppearance = [context](Appearance appearance) {
        const std::optional<ItemCustomization> stored = context->customization();
        return stored && stored->existingIconSquircleScale(appearance);
    };
    actions.setSquircleScale = [context](bool scale, Appearance appearance) {
        const std::shared_ptr<const ItemCustomizationServices> alive = context->services.lock();
        if (const std::optional<ItemCustomizationTarget> target = alive ? context->currentTarget() : std::nullopt) {
            // Switching the scaling off is stored as an explicit off.
            alive->store.setSquircleScale(scale ? SquircleScaling::on : SquircleScaling::off, *target, appearance,
                                          context->request.runningApplicationProvenance);
        }
    };
    actions.loadCustomLabel = [context] {
        const std::optional<ItemCustomization> stored = context->customization();
        return stored ? stored->customLabel : std::nullopt;
    };
    actions.setCustomLabel = [context](std::optional<FolderLabelColor> label) {
        const std::shared_ptr<const ItemCustomizationServices> alive = context->services.lock();
        // The request's flag is tested here too, so no label is written for a cell that does not
        // support one, whatever the session offers.
        if (!context->request.supportsCustomLabel || !alive) {
            return;
        }
        if (const std::optional<ItemCustomizationTarget> target = context->currentTarget()) {
            alive->store.setCustomLabel(label, *target);
        }
    };
    return actions;
}

} // namespace

std::optional<ItemCustomizationTarget> customizationTarget(const ZelmarStore& store,
                                                           const PalettePresentationItemID& itemID,
                                                           const Uuid& paletteID, const SymbolicLinkReads& linkReads) {
    // A cell that is not pinned has no palette item ID; it leaves through the same test as an
    // unknown palette.
    const std::optional<Uuid> pinned = itemID.paletteItemID();
    const std::optional<PaletteConfiguration> palette = pinned ? store.palette(paletteID) : std::nullopt;
    if (!palette) {
        return std::nullopt;
    }
    const auto item = std::find_if(palette->items.begin(), palette->items.end(),
                                   [&](const PaletteItem& each) { return each.id == *pinned; });
    if (item == palette->items.end() || item->kind == PaletteItemKind::divider) {
        return std::nullopt;
    }
    // The application identity is tried first and does not include the palette, so the same
    // application pinned in two palettes shares one customization. An item without such an
    // identity gets a separate target in each palette.
    if (std::optional<ApplicationCustomizationIdentifier> application =
            item->resolvedApplicationCustomizationIdentifier(linkReads)) {
        return ItemCustomizationTarget::application(std::move(*application));
    }
    return ItemCustomizationTarget::paletteItem(paletteID, item->id);
}

CurrentCustomizationTarget currentCustomizationTarget(Weak services, PaletteItemCustomizationRequest request,
                                                      PaletteInstanceID instance,
                                                      std::optional<ItemCustomizationTarget> recordedTarget) {
    // The request and the recorded target are snapshots held by value; each call compares them
    // with what is stored and shown at that moment.
    return [services = std::move(services), request = std::move(request), instance,
            recordedTarget = std::move(recordedTarget)]() -> std::optional<ItemCustomizationTarget> {
        const std::shared_ptr<const ItemCustomizationServices> alive = services.lock();
        if (!alive) {
            return std::nullopt;
        }
        const std::optional<ItemCustomizationTarget> live = liveTarget(alive->central, request, instance);
        // A pinned item is judged by both the store and the screen. Once it is no longer stored
        // there is no target, even if its cell is still displayed.
        if (request.itemID.paletteItemID()) {
            const std::optional<ItemCustomizationTarget> stored = customizationTarget(
                alive->store, request.itemID, instance.paletteID, alive->central.zelmarModel->linkReads());
            return stored ? request.targetIfCurrent(recordedTarget, *stored, live) : std::nullopt;
        }
        // When the cell has vanished the live target is empty, and the answer is empty whichever
        // way the comparison goes.
        return live == request.target ? live : std::nullopt;
    };
}

// The services must be non-null here: they are used directly while the session is built, and only
// the context keeps them weakly.
std::shared_ptr<ItemCustomizationPopoverSession>
makeItemCustomizationPopoverSession(const std::shared_ptr<const ItemCustomizationServices>& services,
                                    const PaletteItemCustomizationRequest& request, const PaletteInstanceID& instance) {
    auto context = std::make_shared<SessionContext>();
    context->services = services;
    context->request = request;
    context->instance = instance;
    // The target stored at this moment is recorded once, as the reference for later comparisons.
    context->currentTarget =
        currentCustomizationTarget(services, request, instance,
                                   customizationTarget(services->store, request.itemID, instance.paletteID,
                                                       services->central.zelmarModel->linkReads()));
    // This has to follow the assignment of currentTarget, because the refresh calls it and an
    // empty std::function throws when called.
    refreshIconComposerRenderings(*context);
    return ItemCustomizationPopoverSession::create(services->mainExecutor, request.itemName,
                                                   request.supportsCustomLabel, makeActions(std::move(context)));
}

// The parameters are values because the coroutine uses them after suspending, when the caller's
// own arguments may be gone.
Task<void> performSquircleJailbreak(Weak services, SquircleJailbreakCandidate candidate,
                                    PaletteItemCustomizationRequest request, PaletteInstanceID instance,
                                    std::optional<ItemCustomizationTarget> recordedTarget) {
    const CurrentCustomizationTarget currentTarget =
        currentCustomizationTarget(services, request, instance, std::move(recordedTarget));
    std::shared_ptr<const ItemCustomizationServices> alive = services.lock();
    const std::optional<ItemCustomizationTarget> target = alive ? currentTarget() : std::nullopt;
    const std::optional<ItemCustomization> stored =
        target ? alive->items.itemCustomizationController->findCustomization(*target) : std::nullopt;
    // Starting out as cancelled lets a request that is not carried out end in the branch that only
    // logs.
    Expected<CustomIconAssetReference, Error> outcome = unexpected(Error::cancelled());
    // A stored customization without icons does not stand in the way: an item with just a custom
    // name proceeds, while one with an icon for the dark appearance alone does not.
    if (target && (!stored || stored->iconReferences().empty())) {
        const std::shared_ptr<platform::SecurityScopedAccess> access = alive->host.securityScopedAccess;
        // Remembers whether a stop is owed. The import goes ahead even when access could not be
        // started.
        const bool accessing = access && access->start(candidate.bundleURL);
        // Held separately, so that the controller outlives the release of the services below.
        const std::shared_ptr<ItemCustomizationController> customizations = alive->items.itemCustomizationController;
        // What the search needs from the services is taken here, before the handle is released.
        // The queue is passed as a plain pointer and has to outlive the search.
        Task<Expected<Url, Error>> search = originalIconURL(
            candidate, alive->icons.iconCache->state().applicationIconInspector, &alive->queues.fileWork);
        // Holding the handle during the search would keep the services alive and hide from
        // currentTarget that their owner has gone.
        alive.reset();
        const Expected<Url, Error> icon = co_await std::move(search);
        if (icon) {
            outcome = co_await customizations->importIcon(*icon, Appearance::all, request.runningApplicationProvenance,
                                                          currentTarget);
        } else {
            outcome = unexpected(icon.error());
        }
        // Access ends only after the import, since the icon file can lie inside the bundle.
        if (accessing) {
            access->stop(candidate.bundleURL);
        }
        // The services may have expired during the search or the import, so every use below tests
        // the handle.
        alive = services.lock();
    }
    if (outcome) {
        if (alive) {
            alive->icons.iconCache->invalidateCustomIcons();
        }
        co_return;
    }
    const Error& failure = outcome.error();
    // Cancellation means that the request no longer applies, so the user is not shown an alert for
    // it.
    if (isCancellationError(failure)) {
        Loggers::items.info("Cancelled Raduzaro Vuruduzar for %{public}s after the item or its customization changed",
                            candidate.bundleURL.path());
        co_return;
    }
    Loggers::items.error("Raduzaro Vuruduzar failed for %{public}s, original icon %{public}s: %{public}@",
                         candidate.bundleURL.path(), candidate.iconURL.path(), failure);
    // The alert runs through the services; without them the log entry is the only report.
    if (!alive) {
        co_return;
    }
    platform::Alert alert;
    alert.style = platform::AlertStyle::warning;
    alert.messageText = localizedString("Raduzaro Vuruduzar Failed");
    // A search that finds no icon gets its own text. Other failures, such as one from the import,
    // append the error's description.
    alert.informativeText =
        squircleJailbreakError(failure) == SquircleJailbreakError::iconNotFound
            ? localizedString("The icon for “%@” could not be found in its application bundle.", {request.itemName})
            : localizedString("The icon for “%@” could not be applied. %@",
                              {request.itemName, failure.localizedDescription()});
    alert.buttons = {localizedString("OK")};
    // In a later turn, in front of everything, not inside whatever event handling is under way.
    Task<platform::ModalResponse> shown = alive->runModalAlert(std::move(alert));
    // An alert can stay open for long, so the handle is released before waiting and does not keep
    // the services from expiring.
    alive.reset();
    (void)co_await std::move(shown);
}

} // namespace zelmar::app
