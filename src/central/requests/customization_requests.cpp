/*
 * Checks a view's request against the present state of the palette, builds a customization request
 * from the cell found there and emits it on the central model's signal. Both entry points share
 * the same path: find the cell, derive a target, make sure somebody is connected, then emit. From
 * the cell passed in only the id is used, since its other contents may be out of date.
 */
#include "central/requests/customization_requests.h"

#include "central/zelmar_model.h"
#include "foundation/logging/loggers.h"
#include "store/zelmar_store.h"

namespace zelmar {

namespace {

std::string standardizedPath(const Url& url) {
    return url.standardized().path();
}

// The palette model of the request, when it is being edited, and the cell as it is displayed there.
struct FoundCell {
    std::shared_ptr<PaletteModel> palette;
    std::optional<PalettePresentationItem> cell;
};

// Has three results: no palette when there is no model or it is not being edited, a palette
// without a cell when the id is no longer displayed, or both. The caller can thus log the first
// two differently. The shared pointer keeps the model alive until the request has been emitted.
FoundCell findCell(const ZelmarModel& model, const PalettePresentationItemID& cellID, const Uuid& paletteID,
                   const std::optional<Uuid>& displayRecordID) {
    FoundCell found;
    found.palette = model.paletteModel(paletteID, displayRecordID);
    if (!found.palette || !found.palette->editingMode()) {
        found.palette = nullptr;
        return found;
    }
    for (const PalettePresentationItem& displayed : found.palette->displayedPresentationItems()) {
        if (displayed.id == cellID) {
            // A copy, so it stays valid if the model's displayed items change later.
            found.cell = displayed;
            break;
        }
    }
    return found;
}

// A pending custom identity is not stable yet: a customization stored now could land on another
// application once it settles.
std::optional<ItemCustomizationTarget> derivedTarget(const PalettePresentationItem& cell, const Uuid& paletteID,
                                                     const SymbolicLinkReads& linkReads) {
    // A target the cell already carries wins; a new one is made only for a cell without one.
    if (cell.customizationTarget) {
        return cell.customizationTarget;
    }
    if (cell.customApplicationIdentifier().kind == ApplicationCustomizationOverride::Kind::pending) {
        return std::nullopt;
    }
    return cell.makeCustomizationTarget(paletteID, linkReads);
}

PaletteItemCustomizationRequest makeRequest(const ZelmarModel& model, const PalettePresentationItem& cell,
                                            ItemCustomizationTarget target, bool supportsCustomLabel,
                                            const Rect& anchorRect) {
    PaletteItemCustomizationRequest request;
    request.itemID = cell.id;
    request.target = std::move(target);
    request.itemName = cell.uncustomizedTitle();
    request.supportsCustomLabel = supportsCustomLabel;
    // Provenance is filled in only for a running application's cell, and only if the central model
    // has a function to make it; otherwise the field keeps its default.
    if (const auto* running = std::get_if<PalettePresentationItem::RunningApplication>(&cell.content.value());
        running && model.makeRunningApplicationProvenance()) {
        request.runningApplicationProvenance = model.makeRunningApplicationProvenance()(*running->application);
    }
    request.anchorRect = anchorRect;
    return request;
}

PaletteInstanceID instanceOf(const PaletteModel& palette) {
    return PaletteInstanceID{palette.id(), palette.displayRecordID()};
}

} // namespace

// A cell that resolves to nothing, or to something not folder-like, takes no label. A folder-like
// cell without a pinned item does, because only a pinned item can be ruled out as a volume.
bool CustomizationRequests::supportsCustomLabel(const PalettePresentationItem& cell) {
    const ResolvedItem* resolved = cell.resolvedItem();
    if (!resolved || !resolved->isFolderLike()) {
        return false;
    }
    const PaletteItem* item = cell.pinnedItem();
    return !item || item->kind != PaletteItemKind::volume;
}

void CustomizationRequests::requestItemCustomization(ZelmarModel& model, const PalettePresentationItem& cell,
                                                     const Uuid& paletteID, const std::optional<Uuid>& displayRecordID,
                                                     const Rect& anchorRect) {
    const FoundCell found = findCell(model, cell.id, paletteID, displayRecordID);
    if (!found.palette) {
        Loggers::items.error("Refusing to customize item %{public}s outside an editable palette",
                             cell.id.description());
        return;
    }
    // A missing cell and an underivable target both end as an empty target and share the error
    // below.
    const std::optional<ItemCustomizationTarget> target =
        found.cell ? derivedTarget(*found.cell, paletteID, model.linkReads()) : std::nullopt;
    if (!target) {
        Loggers::items.error(
            "Could not derive a stable customization identity for item %{public}s in palette %{public}s",
            cell.id.description(), paletteID.uuidString());
        return;
    }
    const PaletteItemCustomizationRequest request =
        makeRequest(model, *found.cell, *target, supportsCustomLabel(*found.cell), anchorRect);
    // Emitting with nobody connected would drop the request silently, so that case is logged
    // instead.
    if (model.itemCustomizationRequested().connectionCount() == 0) {
        Loggers::items.error("Could not present customization for item %{public}s because the window callback is "
                             "unavailable",
                             cell.id.description());
        return;
    }
    model.itemCustomizationRequested().emit(instanceOf(*found.palette), request);
}

// Each failed check leaves the target empty instead of returning, so all stale cases meet at one
// notice. The order matters: the bundle must match before a target is derived, and the store is
// asked only about a derived target.
void CustomizationRequests::requestSquircleJailbreak(ZelmarModel& model, const PalettePresentationItem& cell,
                                                     const SquircleJailbreakCandidate& candidate, const Uuid& paletteID,
                                                     const std::optional<Uuid>& displayRecordID) {
    const FoundCell found = findCell(model, cell.id, paletteID, displayRecordID);
    const std::optional<Url> applicationURL = found.cell ? found.cell->applicationURL() : std::nullopt;
    std::optional<ItemCustomizationTarget> target;
    if (applicationURL && standardizedPath(candidate.bundleURL) == standardizedPath(*applicationURL)) {
        target = derivedTarget(*found.cell, paletteID, model.linkReads());
    }
    if (target) {
        const std::optional<ItemCustomization> stored = model.store().findItemCustomization(*target);
        // A stored customization without icon references does not stop the request; one with any
        // icon reference does, so an icon already chosen is not replaced.
        if (stored && !stored->iconReferences().empty()) {
            target.reset();
        }
    }
    if (!target) {
        Loggers::items.notice("Cancelled stale Raduzaro Vuruduzar request in palette %{public}s",
                              paletteID.uuidString());
        return;
    }
    // A target exists only if the application URL was found, so `applicationURL` and `found.cell`
    // hold values from here on.
    if (model.squircleJailbreakRequested().connectionCount() == 0) {
        Loggers::items.error("Could not jailbreak %{public}s because the customization callback is unavailable",
                             applicationURL->path());
        return;
    }
    // This request offers no label and has an empty anchor rectangle.
    const PaletteItemCustomizationRequest request = makeRequest(model, *found.cell, *target, false, Rect());
    // Only the icon URL comes from the candidate. The bundle URL is the cell's own, and the
    // resolved item's spelling is preferred when both standardize to the same path, so the
    // receiver gets the URL as the displayed item has it.
    SquircleJailbreakCandidate handedOn{*applicationURL, candidate.iconURL};
    if (const ResolvedItem* resolved = found.cell->resolvedItem();
        resolved && standardizedPath(resolved->url) == standardizedPath(*applicationURL)) {
        handedOn.bundleURL = resolved->url;
    }
    model.squircleJailbreakRequested().emit(instanceOf(*found.palette), request, handedOn);
}

} // namespace zelmar
