#include "icons/cache/lookup/icon_lookup.h"

#include "icons/cache/identity/application_requests.h"
#include "icons/cache/keys/icon_cache_keys.h"
#include "icons/cache/sources/rendering_keys.h"
#include "icons/sources/drawing/icon_drawing.h"

#include "foundation/observation/observation_tracking.h"

namespace zelmar {

namespace {

using Cell = PalettePresentationItem;

// An icon stored without a signature never passes the signature checks. It is shown while the cell
// waits, but a ready cell is drawn anew.
std::shared_ptr<const CompletedPresentationIcon>
completedIcon(Image image, std::optional<PresentationRenderingSignature> signature) {
    return std::make_shared<const CompletedPresentationIcon>(
        CompletedPresentationIcon{std::move(image), std::move(signature)});
}

} // namespace

// The first custom icon that yields an image wins. One that yields nothing, such as an asset still
// being decoded, falls through to the next candidate and finally to the item's own icon.
Image IconLookup::preferredIcon(const PalettePresentationItem& cell, ItemCustomizationAppearance appearance,
                                double renderingSize, bool usesFastRendering) {
    for (const CustomIconAssetReference& candidate : customIconCandidates(customizationOf(cell), appearance)) {
        if (std::optional<Image> image = custom_.customIconImage(candidate, usesFastRendering, renderingSize)) {
            return *image;
        }
    }
    return production_.itemIconImage(cell, usesFastRendering, renderingSize, existingIconScale(cell, appearance));
}

Image IconLookup::resolveIcon(const PalettePresentationItem& cell, double renderingSize,
                              std::optional<double> preparationSize, ItemCustomizationAppearance appearance,
                              bool usesFastRendering, bool prefersCachedArtwork) {
    // Window pictures bypass the completed icons, signatures and pending entries altogether.
    if (cell.isMinimizedWindow()) {
        return production_.minimizedWindowIcon(cell, renderingSize);
    }
    const std::optional<double> ceiling = finiteCeiling(preparationSize);
    // The common case returns before any preparation state is set or readiness checked. It reads
    // no revision itself, so a view has to read the cell's revision on its own to be redrawn.
    if (!prefersCachedArtwork) {
        // Every cell takes this path on every frame: its record is looked up once for the key and
        // the signature.
        const std::shared_ptr<PresentationRecord> record = state_.presentationRecord(cell);
        if (const std::shared_ptr<const CompletedPresentationIcon> completed =
                state_.completedPresentationIcons().object(record->key);
            completed && completed->signature &&
            *completed->signature ==
                state_.signature(cell, *record, renderingSize, ceiling, appearance, usesFastRendering)) {
            return completed->image;
        }
    }
    // Opened before the preparing fields are written. Scopes nest here, since prepareIcons holds
    // one while it calls this method for its cells.
    const PreparationScope scope(state_);
    const std::shared_ptr<PresentationRecord> record = state_.presentationRecord(cell);
    state_.preparingPresentation = record;
    state_.preparingAppearance = appearance;
    state_.preparingIconSize = renderingSize;
    state_.preparingIconCeiling = ceiling;
    // Read before the readiness check, so a bump made during that check is not hidden: the
    // fallback below is keyed with the earlier value.
    const std::uint64_t revision = state_.iconRevision(cell);
    const std::string key = record->key;
    const bool ready = readiness_.isIconReady(cell, appearance);
    // During a warm-up an application image already rendered at this size is good enough, even
    // when the cell is not ready. It is stored without a signature, so the next ordinary
    // resolution of a ready cell replaces it.
    if (prefersCachedArtwork) {
        if (std::optional<Image> application = production_.completedApplicationIcon(cell, appearance, renderingSize)) {
            state_.storeCompletedIcon(key, completedIcon(*application, std::nullopt));
            return *application;
        }
    }
    const double d = iconSide(renderingSize);
    // While waiting, the choices are, in order: the last completed icon, the fallback if allowed,
    // and an empty image. Each keeps the layout stable; at 48 points the empty one is 48 by 48.
    if (!ready) {
        PendingPresentationIcon& pending = registerPendingIcon(cell);
        if (const std::shared_ptr<const CompletedPresentationIcon> completed =
                state_.completedPresentationIcons().object(key)) {
            // The signature is deliberately not compared: an icon completed at another size or
            // appearance is shown at the asked size rather than a gap.
            return completed->image.withSize({d, d});
        }
        // The generation is read outside observation tracking because it moves with changes to
        // other cells too; a tracked read would make this view redraw for all of them.
        if (pending.allowsFallback) {
            // Any change of the cache's sources makes it again, not only one this cell recorded.
            const std::uint64_t generation = withoutObservationTracking([&] { return state_.generation.get(); });
            return pending.fallback({renderingSize, appearance, usesFastRendering, revision, generation},
                                    [&] { return preferredIcon(cell, appearance, renderingSize, usesFastRendering); });
        }
        return Image::empty({d, d});
    }
    // The wait is over, so the entry goes before drawing. The reference taken in the branch above
    // must not be used past this point.
    state_.pendingPresentationIcons.erase(key);
    // Computed before drawing. If drawing changes anything the signature covers, the stored one no
    // longer matches and the next call draws again.
    PresentationRenderingSignature signature =
        state_.signature(cell, renderingSize, ceiling, appearance, usesFastRendering);
    // Checked a second time because calls that prefer cached artwork skipped the first check, and
    // the readiness check may have run in between.
    if (const std::shared_ptr<const CompletedPresentationIcon> completed =
            state_.completedPresentationIcons().object(key);
        completed && completed->signature && *completed->signature == signature) {
        return completed->image;
    }
    Image image = preferredIcon(cell, appearance, renderingSize, usesFastRendering);
    state_.storeCompletedIcon(key, completedIcon(image, std::move(signature)));
    return image;
}

// Gives a candidate only for an application cell that shows its native icon. A customization with
// any icon reference rules it out, even if that icon belongs to another appearance.
std::optional<SquircleJailbreakCandidate> IconLookup::squircleJailbreakCandidate(const PalettePresentationItem& cell) {
    if (!cell.applicationURL()) {
        return std::nullopt;
    }
    if (const ItemCustomization* customization = customizationOf(cell);
        customization && !customization->iconReferences().empty()) {
        return std::nullopt;
    }
    // An application record that already holds an icon means the cell is not drawn from the native
    // one, so there is nothing to report.
    if (const std::optional<ApplicationIconRequest> request = production_.applicationIconRequest(cell)) {
        if (const auto record = state_.applicationIcons.find(*request);
            record != state_.applicationIcons.end() && record->second.icon) {
            return std::nullopt;
        }
    }
    std::optional<NativeIconRequest> request;
    if (const ResolvedItem* resolved = cell.resolvedItem()) {
        if (resolved->item->kind != PaletteItemKind::app) {
            return std::nullopt;
        }
        std::optional<std::string> path = resolved->url.path();
        // An explicit icon source replaces the item's own path, but only when it is a path;
        // another kind of source ends the search.
        if (resolved->iconSource) {
            const std::string* source = std::get_if<std::string>(&*resolved->iconSource);
            if (!source) {
                return std::nullopt;
            }
            path = *source;
        }
        request = NativeIconRequest::file(Url::fileURL(*path), NativeIconLookups::resourceAccessURL(*path, *resolved));
    } else {
        request = standaloneApplicationRequest(cell);
    }
    if (!request) {
        return std::nullopt;
    }
    // A lookup that is still running gives the same empty answer as an icon that is no candidate,
    // so a caller must ask again after the cell's revision changes.
    const NativeIconState state = native_.nativeIconState(*request, true);
    return state.isReady() ? state.result().jailbreakCandidate : std::nullopt;
}

// At most one entry exists per presentation key. Registering again refreshes the description and
// keeps the entry, so a fallback already allowed stays allowed. The reference holds only until the
// key is erased, which resolveIcon does for a ready cell.
PendingPresentationIcon& IconLookup::registerPendingIcon(const PalettePresentationItem& cell) {
    const std::string key = state_.presentationRecord(cell)->key;
    std::string description = cell.diagnosticDescription();
    if (const auto found = state_.pendingPresentationIcons.find(key); found != state_.pendingPresentationIcons.end()) {
        found->second->itemDescription = std::move(description);
        return *found->second;
    }
    return PendingPresentationIcon::registerNew(state_, key, std::move(description));
}

// For an application cell without a custom icon or a palette item, a rendering already cached at
// this size counts as done even if readiness says no. Other cells go by readiness alone.
bool IconLookup::isDoneInWarmUp(const PalettePresentationItem& cell, ItemCustomizationAppearance appearance,
                                double size, bool ready) {
    if (!customIconCandidates(customizationOf(cell), appearance).empty() || cell.resolvedItem() ||
        !(cell.isRunningApplication() || cell.isSavedApplication() || cell.isHandoff())) {
        return ready;
    }
    const std::optional<NativeIconRequest> request = nativeApplicationRequest(cell);
    if (!request) {
        return ready;
    }
    // Dereferenced unchecked: nativeApplicationRequest has to return an application request
    // whenever it returns one.
    const ApplicationIconRequest& application = request->asApplication()->request;
    const std::optional<std::string> key = applicationRenderedKey(
        state_, application.bundleURL, application.executableURL, size, existingIconScale(cell, appearance));
    return (key && state_.completedApplicationIcons().object(*key)) || ready;
}

// True means no cell is left to wait for or draw. The mode decides about waiting cells: checkOnly
// just reports them, registerPending gives them an entry and holds back drawing, and displayWarmUp
// also accepts an older icon or an allowed fallback.
bool IconLookup::prepareIcons(const Cells& cells, std::optional<double> ceiling, ItemCustomizationAppearance appearance,
                              IconPreparationMode mode, double size, DrawingShare* drawing) {
    const PreparationScope scope(state_);
    const std::optional<double> finite = finiteCeiling(ceiling);
    state_.preparingIconSize = size;
    state_.preparingIconCeiling = finite;
    bool prepared = true;
    // Before a first presentation, ready cells are drawn only once the whole palette is: a palette
    // that still waits shows none of them, and until it shows, the other palettes' first
    // resolutions keep reporting the paths they share, which makes what it drew stale again.
    std::vector<const PalettePresentationItem*> readyToDraw;
    for (const PalettePresentationItem& cell : cells) {
        bool warm = false;
        if (mode == IconPreparationMode::displayWarmUp) {
            warm = isDoneInWarmUp(cell, appearance, size, readiness_.isIconReady(cell, appearance));
        } else {
            // A cell whose completed icon matches what is asked for costs nothing more. This lets
            // repeated calls move on to the cells still undone.
            if (const std::shared_ptr<const CompletedPresentationIcon> completed = state_.completedIcon(cell);
                completed && completed->signature &&
                *completed->signature == state_.signature(cell, size, finite, appearance, false)) {
                continue;
            }
            warm = readiness_.isIconReady(cell, appearance);
        }
        // Ready cells are only collected here; drawing waits until the loop has seen that no cell
        // is missing.
        if (warm && mode == IconPreparationMode::registerPending) {
            readyToDraw.push_back(&cell);
            continue;
        }
        if (warm) {
            (void)resolveIcon(cell, size, finite, appearance, false, mode == IconPreparationMode::displayWarmUp);
            continue;
        }
        // A waiting cell gets no entry in this mode, so asking does not start a deadline. The loop
        // goes on, and later ready cells are still drawn.
        if (mode == IconPreparationMode::checkOnly) {
            prepared = false;
            continue;
        }
        const PendingPresentationIcon& pending = registerPendingIcon(cell);
        // Something can be shown for this cell already, so it does not hold up the warm-up. Its
        // entry stays while the cell is not ready.
        if (mode == IconPreparationMode::displayWarmUp && (state_.completedIcon(cell) || pending.allowsFallback)) {
            (void)resolveIcon(cell, size, finite, appearance, false, false);
            continue;
        }
        prepared = false;
    }
    // With three cells of which one waits, the two ready ones lose their entries, none is drawn,
    // and the caller gets false.
    if (!prepared) {
        for (const PalettePresentationItem* cell : readyToDraw) {
            // Ready, so no longer waiting: its deadline must not allow a fallback.
            state_.pendingPresentationIcons.erase(state_.presentationRecord(*cell)->key);
        }
        return false;
    }
    // Without a drawing share there is no limit and the loop draws all collected cells in one
    // call.
    TurnShare* share = drawing ? drawing->share : nullptr;
    for (std::size_t index = 0; index < readyToDraw.size(); ++index) {
        // Every call draws at least one, so that each makes headway whatever the turn did before.
        if (index > 0 && share && share->isSpent()) {
            // Tells the caller that false means unfinished drawing, not waiting icons. With five
            // ready cells and the share spent after two, the next call skips those two by
            // signature and starts with the third. The flag is only ever set here, so the caller
            // has to clear it.
            drawing->leftCellsToDraw = true;
            return false;
        }
        (void)resolveIcon(*readyToDraw[index], size, finite, appearance, false, false);
    }
    return true;
}

// The combined revision is read for its effect and its value dropped: under observation tracking
// the read ties the caller to these cells, including those prepareIcons skips as already complete.
bool IconLookup::prepareIconsForDisplay(const Cells& cells, std::optional<double> ceiling,
                                        ItemCustomizationAppearance appearance, IconPreparationMode mode, double size,
                                        DrawingShare* drawing) {
    (void)state_.combinedIconRevision(cells);
    return prepareIcons(cells, ceiling, appearance, mode, size, drawing);
}

bool IconLookup::transitionArtworkIsReady(const Cells& items, double renderingSize, double preparationSize,
                                          ItemCustomizationAppearance appearance) {
    return prepareIconsForDisplay(items, preparationSize, appearance, IconPreparationMode::displayWarmUp,
                                  renderingSize);
}

// Checks for existing entries and creates none, so a cell that was never registered is left out
// even if its icon is not ready. Descriptions come fresh from the cells given, in their order.
std::vector<std::string> IconLookup::pendingItemDescriptions(const Cells& cells) {
    std::vector<std::string> descriptions;
    for (const PalettePresentationItem& cell : cells) {
        if (state_.pendingPresentationIcons.contains(state_.presentationRecord(cell)->key)) {
            descriptions.push_back(cell.diagnosticDescription());
        }
    }
    return descriptions;
}

// The fallback is allowed before the revision is bumped, so the redraw that follows finds it
// permitted. An entry is made even for a cell that had none; if that cell is ready, its next full
// resolution removes it. A completed icon still takes precedence over the fallback.
void IconLookup::allowFallbackIcons(const Cells& cells) {
    for (const PalettePresentationItem& cell : cells) {
        registerPendingIcon(cell).forceFallback();
        state_.presentationRecord(cell)->revision->bump();
    }
    state_.bumpGeneration();
}

} // namespace zelmar
