/*
 * Decides, each time it is asked, whether a palette's first window may appear, and feeds the icon
 * cache the cells palettes can show. A no leaves tasks running: one resolves the items, one sleeps
 * until the deadline, and each ends by requesting a refresh that leads back to the gate. The
 * per-palette maps and sets carry the wait between those calls; a yes clears the deadline and the
 * marks. The icon-source pass is separate from this wait and shares only the services with it.
 */
#include "palette/coordination/presentation/initial_presentation.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/logging/loggers.h"

#include <fmt/format.h>

namespace zelmar {

namespace {

std::string durationText(Duration duration) {
    return fmt::format("{:.1f} seconds", std::chrono::duration<double>(duration).count());
}

} // namespace

PalettePresentationItem resolvedFileCell(const ResolvedItem& resolved) {
    return PalettePresentationItem{PalettePresentationItem::File{resolved},
                                   PalettePresentationItemID::paletteItem(resolved.item->id)};
}

// Works byte by byte, so the bytes of multi-byte UTF-8 characters pass through unchanged.
std::string quotedDebugName(const std::string& name) {
    std::string quoted = "\"";
    for (const char character : name) {
        switch (character) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(character) < 0x20) {
                quoted += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(character));
            } else {
                quoted += character;
            }
        }
    }
    return quoted + "\"";
}

// The tasks get their pointer from weak_from_this, which is empty unless a shared_ptr owns the
// object; the private constructor leaves this as the way to make one.
std::shared_ptr<InitialPresentation> InitialPresentation::create(Services services) {
    return std::shared_ptr<InitialPresentation>(new InitialPresentation(std::move(services)));
}

InitialPresentation::~InitialPresentation() {
    for (auto& [id, task] : deadlines_) {
        task.cancel();
    }
    for (auto& [id, task] : resolutions_) {
        task.cancel();
    }
}

ItemCustomizationAppearance InitialPresentation::appearance() const {
    return services_.appearance ? services_.appearance() : ItemCustomizationAppearance::light;
}

bool InitialPresentation::waitsOnPrerequisites(const PaletteModel& model) {
    return model.isAwaitingInitialItemResolution() || !model.applicationItemsWithPendingCustomization().empty();
}

// The exact opposite of the early return in isReadyForInitialPresentation, so the two conditions
// have to change together.
bool InitialPresentation::preparesIconsWhenAsked(const PaletteModel& model) const {
    return timedOut_.contains(model.id()) || !waitsOnPrerequisites(model);
}

bool InitialPresentation::isReadyForInitialPresentation(PaletteModel& model) {
    // The views that run a transition come with the window, and a palette without one has nothing
    // on screen to animate from: a transition held for it would keep its departing cells, and the
    // wait on them, until the deadline.
    model.dropItemTransition();
    const bool awaitsResolution = model.isAwaitingInitialItemResolution();
    const bool waitsOnPrerequisites = InitialPresentation::waitsOnPrerequisites(model);
    const Uuid paletteID = model.id();
    const bool timedOut = timedOut_.contains(paletteID);
    // Asked for even after the time-out, so a palette about to appear with unresolved items still
    // gets its resolution pass.
    if (awaitsResolution) {
        ensureInitialPresentationResolution(paletteID);
    }
    const PaletteMetrics metrics = model.layoutMetrics();
    // Icons are not prepared while items or identities are open, unless the deadline has passed.
    if (waitsOnPrerequisites && !timedOut) {
        ensureDeadline(paletteID, model.configuration().name);
        return false;
    }
    const FirstWindowIcons icons =
        services_.icons
            ? services_.icons->prepareFirstWindowIcons(model.displayedPresentationItems(),
                                                       metrics.iconSize * metrics.runtimeScale(), metrics.iconSize,
                                                       appearance(), services_.mainExecutor->turnShare())
            : FirstWindowIcons::ready;
    // Ready icons alone are not enough: after a time-out the prerequisites may still be open, and
    // that case goes on to presentAfterDeadline so that the wait is logged.
    if (icons == FirstWindowIcons::ready && !waitsOnPrerequisites) {
        finish(paletteID);
        return true;
    }
    // If the prerequisites were waited for first, their deadline is still running and is kept, so
    // both stages share one timeout instead of getting one each.
    if (!timedOut) {
        ensureDeadline(paletteID, model.configuration().name);
        // Nothing it waits for is left to change: the drawing goes on when the gate is asked again.
        if (icons == FirstWindowIcons::drawnInPart && services_.onRefreshNeeded) {
            services_.onRefreshNeeded();
        }
        return false;
    }
    // Icons being drawn wait for nothing: only pending ones are allowed their fallback.
    presentAfterDeadline(model, icons != FirstWindowIcons::pending);
    return true;
}

// Reports the first open reason, in the order the gate checks them: item resolution, then
// application identities, then artwork. It ends in finish, so the time-out mark is used up by this
// one presentation.
void InitialPresentation::presentAfterDeadline(PaletteModel& model, bool ready) {
    const std::string name = quotedDebugName(model.configuration().name);
    const std::string identifier = model.id().uuidString();
    std::string reason;
    std::vector<std::string> pending;
    if (model.isAwaitingInitialItemResolution()) {
        reason = "initial item resolution";
        for (const ResolvedItem& resolved : model.resolvedItemsForPaletteItems(model.configuration().items)) {
            // Other kinds of item are not listed, so the logged count can be 0 while resolution is
            // still awaited.
            if (resolved.item->isFileSystemItem()) {
                pending.push_back(resolvedFileCell(resolved).diagnosticDescription());
            }
        }
    } else if (const auto waiting = model.applicationItemsWithPendingCustomization(); !waiting.empty()) {
        reason = "application customization identifiers";
        for (const PalettePresentationItem& cell : waiting) {
            pending.push_back(cell.diagnosticDescription());
        }
    } else {
        reason = "preferred icon artwork";
        if (services_.icons) {
            pending = services_.icons->pendingItemDescriptions(model.displayedPresentationItems());
        }
    }
    Loggers::windows.error("Initial icon preparation for palette %{public}s (%{public}s) is still pending after "
                           "%{public}s. Waiting for %{public}s. Pending items: %{public}ld. Allowing presentation with "
                           "fallback artwork",
                           name, identifier, durationText(services_.iconPreparationTimeout), reason,
                           static_cast<long>(pending.size()));
    for (const std::string& description : pending) {
        Loggers::windows.error("Palette %{public}s (%{public}s) is waiting for %{public}s: %{public}s", name,
                               identifier, reason, description);
    }
    if (!ready && services_.icons) {
        services_.icons->allowFallbackArtwork(model.displayedPresentationItems());
    }
    finish(model.id());
}

// The entry stays in the map after its task has fired, until finish or forgetPalettesExcept
// removes it. That keeps further asks from starting the time again.
void InitialPresentation::ensureDeadline(const Uuid& paletteID, const std::string& name) {
    if (deadlines_.contains(paletteID)) {
        return;
    }
    deadlines_.emplace(paletteID,
                       spawn(*services_.mainExecutor, deadline(weak_from_this(), paletteID, quotedDebugName(name),
                                                               services_.iconPreparationTimeout, services_.clock)));
}

// Static, with its parameters taken by value: the coroutine outlives the call that started it, and
// must not keep the object alive while it sleeps. The clock is a plain pointer and has to outlast
// the task.
Task<void> InitialPresentation::deadline(std::weak_ptr<InitialPresentation> weak, Uuid paletteID, std::string name,
                                         Duration timeout, Clock* clock) {
    try {
        co_await sleepFor(*clock, timeout);
    } catch (const CancellationError&) {
        co_return;
    } catch (const std::exception& error) {
        // A failed sleep is treated as an elapsed one. Returning here would leave the palette
        // waiting behind a deadline entry that never fires.
        Loggers::windows.error("Initial icon preparation deadline failed for palette %{public}s (%{public}s): "
                               "%{public}s",
                               name, paletteID.uuidString(), std::string(error.what()));
    }
    const std::shared_ptr<InitialPresentation> self = weak.lock();
    // Cancellation can also arrive once the sleep is over; without this check a palette already
    // finished would be marked as timed out again.
    if (!self || currentTaskIsCancelled()) {
        co_return;
    }
    // Marked before the refresh, since the gate reads this mark to let the palette through.
    self->timedOut_.insert(paletteID);
    if (self->services_.onRefreshNeeded) {
        self->services_.onRefreshNeeded();
    }
}

// Ends the wait for one palette. A resolution still running is not cancelled, so after a time-out
// it can complete behind the fallback window.
void InitialPresentation::finish(const Uuid& paletteID) {
    if (const auto found = deadlines_.find(paletteID); found != deadlines_.end()) {
        found->second.cancel();
        deadlines_.erase(found);
    }
    timedOut_.erase(paletteID);
    resolutionEnded_.erase(paletteID);
}

void InitialPresentation::ensureInitialPresentationResolution(const Uuid& paletteID) {
    // A pass that ended without completing the resolution is not started again at once: that
    // would start one per refresh, each ending in a refresh. The deadline still bounds the wait.
    if (resolutions_.contains(paletteID) || resolutionEnded_.contains(paletteID) || !services_.resolveInitialItems) {
        return;
    }
    // The task gets its own copy of the resolver, which therefore stays valid while suspended even
    // if this object is destroyed.
    resolutions_.emplace(
        paletteID, spawn(*services_.mainExecutor, resolve(weak_from_this(), paletteID, services_.resolveInitialItems)));
}

Task<void> InitialPresentation::resolve(std::weak_ptr<InitialPresentation> weak, Uuid paletteID,
                                        std::function<Task<void>(Uuid)> resolveInitialItems) {
    try {
        co_await resolveInitialItems(paletteID);
    } catch (const CancellationError&) {
        co_return;
    } catch (const std::exception& error) {
        // The gate asks again; the deadline still bounds the wait.
        Loggers::windows.error("Initial item resolution failed for palette %{public}s: %{public}s",
                               paletteID.uuidString(), std::string(error.what()));
    }
    const std::shared_ptr<InitialPresentation> self = weak.lock();
    if (!self || currentTaskIsCancelled()) {
        co_return;
    }
    // Both sets are updated before the refresh. If the gate then finds the items still unresolved,
    // the ended mark stops it from spawning another pass, and the palette waits for its deadline.
    self->resolutions_.erase(paletteID);
    self->resolutionEnded_.insert(paletteID);
    if (self->services_.onRefreshNeeded) {
        self->services_.onRefreshNeeded();
    }
}

// Walks the deadlines only. A timed-out palette is still found, because its deadline entry
// outlives the task. The marks are erased before the entry, whose key they need, and erase returns
// the next position.
void InitialPresentation::forgetPalettesExcept(const std::set<Uuid>& shownPaletteIDs) {
    for (auto entry = deadlines_.begin(); entry != deadlines_.end();) {
        if (shownPaletteIDs.contains(entry->first)) {
            ++entry;
            continue;
        }
        entry->second.cancel();
        timedOut_.erase(entry->first);
        resolutionEnded_.erase(entry->first);
        entry = deadlines_.erase(entry);
    }
}

// Each shown palette adds its presentation cells, its displayed cells and its configured items as
// file cells, in that order. A cell found in several groups is repeated.
std::vector<PalettePresentationItem>
InitialPresentation::iconSourceItems(const std::vector<std::shared_ptr<PaletteModel>>& models) {
    // A palette on a display that is not attached shows nothing, so its icons need not be kept; its
    // cells are not read, which would lay it out.
    std::vector<const PaletteModel*> shown;
    for (const std::shared_ptr<PaletteModel>& model : models) {
        if (!model->defersPresentation()) {
            shown.push_back(model.get());
        }
    }
    std::vector<PalettePresentationItem> items;
    std::size_t count = 0;
    for (const PaletteModel* model : shown) {
        count += model->presentationItems().size() + model->displayedPresentationItems().size() +
                 model->configuration().items.size();
    }
    // The sum is a capacity hint: 10 presented, 12 displayed and 8 configured items reserve 30
    // places.
    items.reserve(count);
    for (const PaletteModel* model : shown) {
        const auto& presented = model->presentationItems();
        items.insert(items.end(), presented.begin(), presented.end());
        const auto& displayed = model->displayedPresentationItems();
        items.insert(items.end(), displayed.begin(), displayed.end());
        for (const ResolvedItem& resolved : model->resolvedItemsForPaletteItems(model->configuration().items)) {
            items.push_back(resolvedFileCell(resolved));
        }
    }
    return items;
}

void InitialPresentation::retainIconSourceItems(std::vector<PalettePresentationItem> items) {
    // An unset list differs from an empty one, so the first list is handed on even when it has no
    // cells. The comparison includes order.
    if (retainedIconSourceItems_ && *retainedIconSourceItems_ == items) {
        return;
    }
    retainedIconSourceItems_ = std::move(items);
    if (services_.icons) {
        services_.icons->updateIconSources(*retainedIconSourceItems_);
    }
}

void InitialPresentation::refreshIconSources(const std::vector<std::shared_ptr<PaletteModel>>& models) {
    if (!services_.icons) {
        retainIconSourceItems(iconSourceItems(models));
        return;
    }
    // Building the list copies every cell, so it is skipped for a cache that has no use for it;
    // the preparation below still runs.
    if (services_.icons->followsIconSources()) {
        retainIconSourceItems(iconSourceItems(models));
    }
    for (const std::shared_ptr<PaletteModel>& model : models) {
        if (model->defersPresentation()) {
            continue;
        }
        const std::vector<PalettePresentationItem> outside = model->presentationItemsOutsideTransitionTarget();
        if (outside.empty()) {
            continue;
        }
        const PaletteMetrics metrics = model->layoutMetrics();
        // Uses the same size and ceiling as the gate, but no window waits on these cells, hence
        // the false and the unused result.
        services_.icons->prepareIcons(outside, metrics.iconSize * metrics.runtimeScale(), metrics.iconSize,
                                      appearance(), false);
    }
}

} // namespace zelmar
