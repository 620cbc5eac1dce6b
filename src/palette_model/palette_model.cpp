/*
 * Turns changed inputs, such as the configuration, resolved items, edit mode and injected cells,
 * into the published cell list. Setters store a value and lead to recomputePresentation, which
 * either defers the work or lays out, decorates and publishes the cells and then begins a
 * transition. The configuration and resolved-item reactions first reconcile with the store, which
 * can set the configuration again from inside its own reaction, so a flag marks such nested calls.
 * Other flags hold recomputation back during edits of several steps or suppress the next
 * animation.
 */
#include "palette_model/palette_model.h"

#include <algorithm>
#include <utility>

#include "foundation/logging/loggers.h"
#include "layout/content/positions/application_position_claims.h"
#include "model/applications/fixed_application_positions.h"
#include "palette_model/icon_sizing_diagnostics.h"
#include "palette_model/palette_model_metrics.h"
#include "palette_model/positions/application_position_command.h"
#include "palette_model/positions/divider_placement.h"
#include "palette_model/provisional_resolved_items.h"
#include "store/zelmar_store.h"

namespace zelmar {

namespace {

using Cell = PalettePresentationItem;
using CellID = PalettePresentationItemID;

// The distinct item identifiers, sorted.
std::vector<Uuid> itemIDsOf(const PaletteConfiguration& configuration) {
    std::vector<Uuid> ids;
    ids.reserve(configuration.items.size());
    for (const PaletteItem& item : configuration.items) {
        ids.push_back(item.id);
    }
    // The set algorithms that read these lists need sorted input. They also count duplicates: an
    // identifier held twice before a change and once after it would be reported as changed.
    std::ranges::sort(ids);
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// Cells that entering or leaving edit mode shows or hides: unmounted volumes that hide themselves
// and saved applications.
bool showsOnlyInEditMode(const Cell& cell) {
    if (cell.isSavedApplication()) {
        return true;
    }
    const ResolvedItem* resolved = cell.resolvedItem();
    return resolved && resolved->item->kind == PaletteItemKind::volume &&
           resolved->status == ResolvedItem::Status::unmounted && resolved->item->hideWhenNotMounted;
}

} // namespace

std::shared_ptr<PaletteModel> PaletteModel::create(PaletteConfiguration configuration, PaletteModelServices services,
                                                   bool computesCells) {
    std::shared_ptr<PaletteModel> model(new PaletteModel(std::move(configuration), std::move(services)));
    model->ownership_->adoptConfigurationIfNeeded(model->configuration());
    // The observer holds the model weakly, because a strong reference stored with the ownership
    // service would keep the model alive. The registration happens here and not in the
    // constructor, since no weak pointer to the model exists until the shared pointer owns it.
    std::weak_ptr<PaletteModel> weak = model;
    model->ownership_->addReplacementExpiryObserver(std::weak_ptr<const void>(model), [weak] {
        if (const auto live = weak.lock()) {
            live->recomputePresentation({});
        }
    });
    // This layout goes from no cells to the full list, which would otherwise animate as all the
    // cells arriving.
    if (computesCells) {
        model->recomputePresentation({.animated = false});
    }
    return model;
}

// Members are initialised in the order the class declares them, whatever the order here. state_,
// store_, ownership_ and displayName_ are handed to parts further down, so they have to be
// declared before those parts. Several services are moved from, so the parts are given the members
// and not the emptied service fields. Parts that receive *this get a model still under
// construction and must not call it from their constructors.
PaletteModel::PaletteModel(PaletteConfiguration configuration, PaletteModelServices services)
    : state_(std::move(configuration)), store_(*services.store), presentation_(std::move(services.presentation)),
      ownership_(std::move(services.applicationOwnership)), displayName_(std::move(services.displayName)),
      nameLineBreaker_(std::move(services.nameLineBreaker)),
      linkReads_(linkReadsOrUnresolved(std::move(services.linkReads))),
      transitions_(state_.paletteID(), state_.displayRecordID, [this] { dropPreviewCaches(); }),
      queries_(state_, *this, store_, displayName_),
      edits_(state_, *this, queries_, *this, store_, ownership_, displayName_, sources_),
      sizing_(state_, *this, store_, std::move(services.iconSizingState)), decoration_(state_, store_),
      visibility_(state_, dockConflict_, store_, *presentation_) {}

PaletteModel::~PaletteModel() = default;

// MARK: Inputs and their reactions

void PaletteModel::setConfiguration(PaletteConfiguration configuration) {
    // A copy, because set replaces the stored value and the reaction still has to compare with the
    // old one.
    const PaletteConfiguration previous = state_.configuration.get();
    state_.configuration.set(std::move(configuration));
    configurationDidChange(previous);
}

void PaletteModel::configurationDidChange(const PaletteConfiguration& previous) {
    dropPreviewCaches();
    ownership_->applyConfiguration(configuration());
    // A nested change from a reconciliation stops once the ownership service knows the new
    // configuration. Whoever set the flag carries on with the layout and the store write; going
    // further here would do both twice.
    if (isReconcilingApplicationPositions_) {
        return;
    }
    // The configuration as it arrived matters only for an external update: it is what the store
    // already holds, so only the model's own changes to it are written back.
    std::optional<PaletteConfiguration> starting;
    if (isApplyingExternalUpdate_) {
        starting = configuration();
    }
    const PaletteContentPlacement placement = makeContentPlacement();
    const PaletteConfiguration reconciled =
        store_.applyApplicationExclusions(configuration(), &placement, resolvedItems());
    if (reconciled != configuration()) {
        isReconcilingApplicationPositions_ = true;
        setConfiguration(reconciled);
        isReconcilingApplicationPositions_ = false;
    }
    // Has to run before the recomputation: it reads the suppressed items, and the begin reached
    // from there uses them up. Both item lists are compared after reconciliation, so items that
    // exclusions added or removed are counted too.
    recordItemTransitionChange(previous, configuration());
    if (!defersPresentationRecomputation_) {
        // Positions reconciled during this layout need no write of their own, because the update
        // at the end reads the configuration afresh and includes them.
        recomputePresentation({.persistsReconciledPositions = false});
    }
    if (starting && configuration() == *starting) {
        return;
    }
    store_.updatePaletteInstance(configuration(), starting ? *starting : previous, state_.displayRecordID);
}

void PaletteModel::setResolvedItems(std::vector<ResolvedItem> resolvedItems) {
    state_.resolvedItems.set(std::move(resolvedItems));
    resolvedItemsDidChange();
}

std::optional<std::size_t> PaletteModel::resolvedItemPosition(const Uuid& itemID) {
    return resolvedItemPositions_.position(resolvedItems(), state_.resolvedItems.revision(), itemID);
}

// Positions index the current list unchecked in the comparison below, so they have to be in range.
// A replacement also has to be for the item already at its position, because the position index is
// carried over to the new list as it is.
void PaletteModel::replaceResolvedItems(std::vector<std::pair<std::size_t, ResolvedItem>> replacements) {
    const std::vector<ResolvedItem>& current = resolvedItems();
    const bool differs = std::any_of(replacements.begin(), replacements.end(), [&](const auto& replacement) {
        return !(current[replacement.first] == replacement.second);
    });
    if (differs) {
        const std::uint64_t previous = state_.resolvedItems.revision();
        bool replaced = false;
        state_.resolvedItems.editInPlace([&](std::vector<ResolvedItem>& items) {
            // An observer that stored another list meanwhile may have moved the items.
            replaced = state_.resolvedItems.revision() == previous;
            for (auto& [position, item] : replacements) {
                // When another list was stored meanwhile, a replacement is applied only if its
                // position still exists and still holds the same item; otherwise it is dropped.
                if (replaced || (position < items.size() && items[position].item->id == item.item->id)) {
                    items[position] = std::move(item);
                }
            }
        });
        if (replaced) {
            // Replacing in place leaves the items where they were, so the positions known for the
            // previous revision are carried to the new one.
            resolvedItemPositions_.follow(previous, state_.resolvedItems.revision());
        }
    }
    // Runs even when no replacement differed, so exclusions are still applied and the cells are
    // still brought up to date.
    resolvedItemsDidChange();
}

void PaletteModel::resolvedItemsDidChange() {
    dropPreviewCaches();
    const PaletteContentPlacement placement = makeContentPlacement();
    PaletteConfiguration reconciled = store_.applyApplicationExclusions(configuration(), &placement, resolvedItems());
    if (reconciled != configuration()) {
        // Takes the full configuration reaction, so what the exclusions changed also reaches the
        // ownership service, the record of item changes and, outside an external update, the
        // store.
        setConfiguration(std::move(reconciled));
    }
    if (!defersPresentationRecomputation_) {
        recomputePresentation({});
    }
}

void PaletteModel::setEditingMode(std::optional<EditingMode> mode) {
    const std::optional<EditingMode> previous = state_.editingMode.get();
    state_.editingMode.set(std::move(mode));
    editingModeDidChange(previous);
}

void PaletteModel::setEditingModeWithoutNotifying(std::optional<EditingMode> mode) {
    const std::optional<EditingMode> previous = state_.editingMode.get();
    // Only the notification of observers is left out; the reaction that ends sizing and recomputes
    // the cells runs as in setEditingMode.
    state_.editingMode.setSilently(std::move(mode));
    editingModeDidChange(previous);
}

void PaletteModel::editingModeDidChange(const std::optional<EditingMode>& previous) {
    if (!isEditing()) {
        pointerIsInsideWindow_.set(false);
        showsItemRemovalButtons_.set(false);
        if (previous) {
            if (ownsIconSizingInteraction()) {
                // A sizing interaction this model owns cannot outlast edit mode. Its own finishing
                // function is preferred, and without one the sizing is committed directly. The
                // function is held in a local, so it survives the call even if finishing clears
                // the stored one.
                if (const std::function<void()> finish = sizing_.finishIconSizingInteraction()) {
                    finish();
                } else {
                    commitIconSizing();
                }
            }
            requests_.endFirstLaunchPopover();
        }
    }
    // Does not wait for a running transition: if the set of cells changes, begin replaces that
    // transition, and only cells that come or go with edit mode may animate.
    recomputePresentation({.isEditModeChange = true, .yieldsToRunningTransition = false});
}

void PaletteModel::setAdditionalSectionItems(Cells cells, std::int64_t section) {
    // The given section replaces all injected sections, not just its own: cells for section 2 drop
    // those held for section 1, and an empty list clears everything.
    SectionItems sections;
    if (!cells.empty()) {
        sections.emplace(section, std::move(cells));
    }
    if (sections == sources_.additionalSectionItems) {
        return;
    }
    sources_.additionalSectionItems = std::move(sections);
    recomputePresentation({});
    // Has to follow the recomputation, since it keeps the entries whose cells are displayed at
    // that point.
    pruneHiddenMinimizedWindowArtwork();
}

void PaletteModel::setUnavailableShortcutIDs(std::set<std::string> shortcutIDs) {
    const std::set<std::string> previous = state_.unavailableShortcutIDs.get();
    state_.unavailableShortcutIDs.set(std::move(shortcutIDs));
    // Compares with the stored value, because the argument has been moved away.
    if (previous != state_.unavailableShortcutIDs.get()) {
        recomputePresentation({.animated = false});
    }
}

void PaletteModel::showItemRemovalButtons() {
    if (isEditing()) {
        showsItemRemovalButtons_.set(true);
    }
}

void PaletteModel::pruneHiddenMinimizedWindowArtwork() {
    PresentationItemIDs displayed;
    // During a transition the displayed cells include departing ones, so their entries survive
    // until the transition completes and pruning runs again.
    for (const Cell& cell : displayedPresentationItems()) {
        displayed.insert(cell.id);
    }
    PresentationItemIDs kept = hiddenMinimizedWindowArtwork_.get();
    std::erase_if(kept, [&](const CellID& id) { return !displayed.contains(id); });
    hiddenMinimizedWindowArtwork_.set(std::move(kept));
}

void PaletteModel::dropPreviewCaches() {
    previews_.clearDividerPlacementPreview();
    previews_.invalidateApplicationPositionPreview();
}

void PaletteModel::recordItemTransitionChange(const PaletteConfiguration& previous,
                                              const PaletteConfiguration& current) {
    const std::vector<Uuid> before = itemIDsOf(previous);
    const std::vector<Uuid> after = itemIDsOf(current);
    std::set<Uuid> changed;
    // Holds the items found on one side only: A and B before with B and C after gives A and C. A
    // pure reorder gives nothing and ends here.
    std::ranges::set_symmetric_difference(before, after, std::inserter(changed, changed.end()));
    if (changed.empty()) {
        return;
    }
    std::set<Uuid> suppressed;
    std::ranges::set_intersection(changed, transitions_.suppressedItemTransitionIDs(),
                                  std::inserter(suppressed, suppressed.end()));
    // While a transition is held, a change is recorded only if it touches a suppressed item.
    if (transitions_.presentation() && suppressed.empty()) {
        return;
    }
    std::set<Uuid> animated;
    if (current.appearance.animateTransitions) {
        std::ranges::set_difference(changed, suppressed, std::inserter(animated, animated.end()));
    }
    // The change is published even when nothing in it may animate: with transitions switched off,
    // or with all changed items suppressed, the animated set is simply empty.
    itemTransitionChange_.set(ItemTransitionChange{std::move(changed), std::move(animated)});
}

// MARK: Cells

const PaletteModel::Cells& PaletteModel::displayedPresentationItems() const {
    catchUpPresentation();
    const auto& transition = transitions_.presentation();
    // The reference points into the held transition or the stored cells, so a caller that goes on
    // to change either has to copy the list first.
    return transition ? transition->items : presentationItems();
}

PaletteContentPlacement PaletteModel::makeContentPlacement() const {
    catchUpPresentation();
    PaletteContentPlacement placement;
    // The layout's list still contains hidden cells; the displayed identifiers set next tell which
    // cells are on show, departing ones included.
    placement.items = contentLayout_.items;
    placement.displayedItemIDs = presentationItemIDs(displayedPresentationItems());
    placement.placementExcludedItemIDs = contentLayout_.placementExcludedItemIDs;
    if (!isEditing()) {
        placement.runtimePlacementBaseline = contentLayout_.items;
    }
    return placement;
}

void PaletteModel::setDisplayIsAttached(bool attached) {
    displayIsAttached_.set(attached);
    if (attached && hasDeferredPresentationWork()) {
        performDeferredPresentationWork();
    }
}

void PaletteModel::deferPresentationWork(DeferredPresentationWork work) {
    // Deferred requests merge, as a flag once set stays set until the work is taken. Only the
    // first one notifies: a layout request followed by a decoration request advances the observed
    // value once.
    const bool wasCurrent = !hasDeferredPresentationWork();
    deferredWork_.layout = deferredWork_.layout || work.layout;
    deferredWork_.decorations = deferredWork_.decorations || work.decorations;
    if (wasCurrent) {
        presentationDeferrals_.setAlwaysNotify(presentationDeferrals_.revision() + 1);
    }
}

void PaletteModel::performDeferredPresentationWork() {
    // Taken and cleared before any work is done, so a recomputation triggered from below starts
    // with an empty record and does not repeat it.
    const DeferredPresentationWork work = std::exchange(deferredWork_, {});
    if (work.layout) {
        layOutPresentation({.animated = false});
    }
    if (work.decorations) {
        SymbolicLinkResolution links(*linkReads_);
        redecoratePresentation(links);
    }
}

void PaletteModel::recomputePresentation(RecomputeOptions options) {
    if (defersPresentation()) {
        // Previews rest on the inputs that have just changed, so they cannot wait for the deferred
        // layout.
        dropPreviewCaches();
        deferPresentationWork({.layout = true});
        return;
    }
    // A pending layout is absorbed by this one instead of running separately. It turns animation
    // off, because the difference from the cells on show may now span several changes.
    const DeferredPresentationWork work = std::exchange(deferredWork_, {});
    if (work.layout) {
        options.animated = false;
    }
    layOutPresentation(options);
    // Still needed after a fresh layout, which lets cells shown before keep the link targets found
    // for them earlier; this pass decorates the cells again through a new resolution.
    if (work.decorations) {
        SymbolicLinkResolution links(*linkReads_);
        redecoratePresentation(links);
    }
}

void PaletteModel::layOutPresentation(RecomputeOptions options) {
    dropPreviewCaches();
    // Good for one layout: the flag is used up here even if the cells turn out unchanged.
    const bool suppressed = suppressesNextPresentationAnimation_;
    suppressesNextPresentationAnimation_ = false;
    // A copy, because the published list is replaced below while begin still needs the old one.
    const Cells oldCells = presentationItems();
    // The shown cells are the layout's without its hidden ones, decorated; each is copied once.
    // A cell shown before keeps the customization target found for it then.
    SymbolicLinkResolution links(*linkReads_);
    const auto layOut = [this, &oldCells, &links](PaletteContentLayout& layout) {
        layout = layoutPresentationItems(configuration(), std::nullopt, {});
        Cells cells;
        cells.reserve(layout.items.size());
        std::size_t hint = 0;
        for (const Cell& cell : layout.items) {
            if (!layout.hiddenItemIDs.contains(cell.id)) {
                const Cell* earlier = earlierDecoration(cell, oldCells, hint);
                cells.push_back(earlier ? redecoratePresentationItem(cell, *earlier)
                                        : decoratePresentationItem(cell, links));
            }
        }
        return cells;
    };
    PaletteContentLayout layout;
    Cells newCells = layOut(layout);
    // Reconciling changes the configuration that the first layout was built from, so the cells are
    // built again. The second result is not reconciled, which limits this to one repetition.
    if (reconcileDisplayedPositions(newCells, options.persistsReconciledPositions)) {
        newCells = layOut(layout);
    }
    // Stored only now, because both builds above compare their cells with the layout on show.
    contentLayout_ = std::move(layout);
    decoration_.setDecoratedPaletteID(configuration().id);
    // A copy: observers told of the new cells may recompute again before the transition below
    // has read these.
    presentationItems_.set(newCells);
    // A suppressed change has to appear at once. While a transition is held, the displayed cells
    // are its merged list and not the new cells, so it is cancelled even when no cell arrives or
    // leaves.
    if (suppressed && transitions_.presentation()) {
        transitions_.cancel();
    }
    transitions_.refreshCells(newCells);
    previews_.refreshApplicationPositionPreview(*this);
    // With the same identifiers only contents can have changed, and refreshCells has already
    // passed those on to a running transition.
    if (presentationItemIDs(oldCells) == presentationItemIDs(newCells)) {
        return;
    }
    const bool previewActive = previews_.runningApplicationPositionPreview().has_value();
    const bool animate =
        options.animated && configuration().appearance.animateTransitions && !suppressed && !previewActive;
    std::optional<PresentationItemIDs> limitedTo;
    if (options.isEditModeChange) {
        limitedTo.emplace();
        // Both lists are searched, because a cell being hidden is only in the old one and a cell
        // being revealed only in the new one.
        for (const Cells* cells : {&oldCells, static_cast<const Cells*>(&newCells)}) {
            for (const Cell& cell : *cells) {
                if (showsOnlyInEditMode(cell)) {
                    limitedTo->insert(cell.id);
                }
            }
        }
    }
    // The running transition goes on, and completeItemTransition later compares its target with
    // the cells published above. If it runs towards A B while D is added, D arrives in the
    // follow-up. A change that must not animate does not wait: begin then drops the running
    // transition.
    if (transitions_.presentation() && options.yieldsToRunningTransition && animate) {
        return;
    }
    transitions_.begin(oldCells, newCells, animate, limitedTo);
}

bool PaletteModel::reconcileDisplayedPositions(const Cells& cells, bool persists) {
    const PaletteConfiguration& current = configuration();
    if (!isEditing() || !current.includesRunningApplications || previews_.runningApplicationPositionPreview() ||
        current.runningApplicationPositions.empty() ||
        (mayReconcileApplicationPositions_ && !mayReconcileApplicationPositions_())) {
        return false;
    }
    // Injected cells come from the sources and not from the configuration, so they are removed
    // before positions are read from the displayed order.
    PresentationItemIDs injected;
    for (const auto& [section, sectionCells] : sources_.additionalSectionItems) {
        for (const Cell& cell : sectionCells) {
            injected.insert(cell.id);
        }
    }
    const ApplicationPositions positions =
        applicationPositionsFromDisplayedCells(presentationItemsExcludingIDs(cells, injected), current);
    if (positions == current.runningApplicationPositions) {
        return false;
    }
    // `current` refers to the observed value that is replaced below, so the old and the new
    // configuration are both copied first.
    const PaletteConfiguration previous = current;
    PaletteConfiguration reconciled = current;
    reconciled.runningApplicationPositions = normalizedFixedApplicationPositions(positions);
    // Without the flag the reaction would start another recomputation from inside the layout that
    // is already running.
    isReconcilingApplicationPositions_ = true;
    state_.configuration.setAlwaysNotify(reconciled);
    configurationDidChange(previous);
    isReconcilingApplicationPositions_ = false;
    // False when the configuration reaction asked for this layout, as that reaction writes the
    // result itself.
    if (persists) {
        store_.updatePaletteInstance(reconciled, previous, state_.displayRecordID);
    }
    return true;
}

PaletteContentLayout
PaletteModel::layoutPresentationItems(const PaletteConfiguration& configuration,
                                      const std::optional<SectionItems>& sectionItems,
                                      const std::vector<DividerApplicationConversion>& conversions) {
    const PaletteConfiguration& own = this->configuration();
    // The ownership service is told of the model's own configuration even when a different one is
    // being laid out, so a trial layout is not recorded as the palette's content.
    std::vector<ResolvedItem> ownResolved = resolvedItemsForPaletteItems(own.items);
    PaletteApplicationOwnershipSnapshot snapshot = ownership_->recordResolvedItems(own, ownResolved);
    std::vector<ResolvedItem> resolved;
    // Conversions bring resolved items that the model may not hold yet, so these are passed as
    // extras. Otherwise the resolution above is reused when the items are the model's own; the
    // address test spares comparing the lists in an ordinary layout.
    if (!conversions.empty()) {
        std::vector<ResolvedItem> converted;
        for (const DividerApplicationConversion& conversion : conversions) {
            converted.push_back(conversion.resolvedItem);
        }
        resolved = resolvedItemsForPaletteItems(configuration.items, converted);
    } else if (&configuration == &own || configuration.items == own.items) {
        resolved = std::move(ownResolved);
    } else {
        resolved = resolvedItemsForPaletteItems(configuration.items);
    }
    resolved = ownership_->completeResolvedItems(std::move(resolved));
    // The snapshot is adjusted as if the conversions had taken place: the application's custom
    // claim is released and, for a running application, the new item becomes its holder. These
    // edits are made to the local snapshot before it is lent to the build.
    for (const DividerApplicationConversion& conversion : conversions) {
        if (const auto key = conversion.presentation.effectiveApplicationClaimKey()) {
            eraseEquivalentClaimKeys(snapshot.customClaimHolders, *key);
        }
        if (const auto* running = std::get_if<Cell::RunningApplication>(&conversion.presentation.content.value())) {
            snapshot.applicationItemHolders.insert_or_assign(conversion.resolvedItem.item->id,
                                                             RunningApplicationLifetime::of(*running->application));
        }
    }
    // The stored sources are lent to the build with this layout's edit mode, snapshot and
    // injected cells, and given back as they were. (The process filter only applies outside edit
    // mode, so it stays in place.)
    struct LentSources {
        PaletteContentSources& sources;
        std::optional<SectionItems> ownSections;
        // Restoring in a destructor gives the sources back even if the build throws, and only
        // after the returned layout has been made.
        ~LentSources() {
            sources.isEditing = false;
            sources.ownershipSnapshot.reset();
            if (ownSections) {
                sources.additionalSectionItems = std::move(*ownSections);
            }
        }
    } lent{sources_, std::nullopt};
    sources_.isEditing = isEditing();
    sources_.ownershipSnapshot = std::move(snapshot);
    if (sectionItems) {
        SectionItems substitute = *sectionItems; // copied first: it may be the model's own
        lent.ownSections = std::exchange(sources_.additionalSectionItems, std::move(substitute));
    }
    // Unchanged cells share the contents of the cells on show, so comparing with them is cheap.
    return PaletteContentLayout::build(configuration, resolved, sources_, &contentLayout_);
}

void PaletteModel::refreshPresentationDecorations() {
    SymbolicLinkResolution links(*linkReads_);
    refreshPresentationDecorations(links);
}

void PaletteModel::refreshPresentationDecorations(SymbolicLinkResolution& links) {
    if (defersPresentation()) {
        deferPresentationWork({.decorations = true});
        return;
    }
    if (hasDeferredPresentationWork()) {
        // Waiting work may include a layout, so decorating the old cells first would be wasted.
        // The request joins that work, which then runs with a link resolution of its own instead
        // of the caller's.
        deferredWork_.decorations = true;
        performDeferredPresentationWork();
        return;
    }
    redecoratePresentation(links);
}

void PaletteModel::redecoratePresentation(SymbolicLinkResolution& links) {
    Cells decorated = decoratePresentationItems(presentationItems(), links);
    decoration_.setDecoratedPaletteID(configuration().id);
    if (decorated != presentationItems()) {
        presentationItems_.set(std::move(decorated));
    }
    // The transition holds its own copies of the cells, including departing ones that are no
    // longer in the published list, so they are decorated separately.
    transitions_.decorateCells([this, &links](const Cells& cells) { return decoratePresentationItems(cells, links); });
}

std::int64_t PaletteModel::boundaryInsertionIndex(const std::vector<CellID>& ids,
                                                  const ApplicationPreviewBoundary& boundary) {
    // The qualifier selects the free function; without it the name would find this member and the
    // call would recurse. The same holds for the forwarding methods below.
    return zelmar::boundaryInsertionIndex(ids, boundary);
}

std::vector<ResolvedItem> PaletteModel::resolvedItemsForPaletteItems(const std::vector<PaletteItem>& items,
                                                                     const std::vector<ResolvedItem>& extra) const {
    return zelmar::resolvedItemsForPaletteItems(items, resolvedItems(), extra, sources_.runningApplications);
}

std::vector<ResolvedItem> PaletteModel::resolvedItemsForPaletteItems(const SharedVector<PaletteItem>& items,
                                                                     const std::vector<ResolvedItem>& extra) const {
    return zelmar::resolvedItemsForPaletteItems(items, resolvedItems(), extra, sources_.runningApplications);
}

// MARK: Transitions and the drag gap
void PaletteModel::completeItemTransition(std::uint64_t generation) {
    const auto& held = transitions_.presentation();
    // complete makes the same test, but it is needed here too, so that a stale completion does not
    // prune artwork either.
    if (!held || held->generation != generation) {
        return;
    }
    transitions_.complete(generation, presentationItems(), configuration().appearance.animateTransitions);
    pruneHiddenMinimizedWindowArtwork();
}

void PaletteModel::dropItemTransition() {
    // cancel notifies and runs the assignment callback even when nothing is held, so it is skipped
    // in that case.
    if (transitions_.presentation()) {
        transitions_.cancel();
    }
}

void PaletteModel::setTransientLayoutItemKinds(std::optional<std::vector<PaletteLayoutItemKind>> kinds, bool animated) {
    const auto& transition = transitions_.presentation();
    // During a transition the published cells already have their final number, while the layout
    // may still have the earlier one. If 5 cells became 4 and the transition has not started, the
    // drag gap is measured from 5.
    const std::int64_t baseCount =
        transition ? transition->layoutItemCount : static_cast<std::int64_t>(presentationItems().size());
    dragGap_.setTransientLayoutItemKinds(std::move(kinds), animated, baseCount);
}

// MARK: Metrics and icon sizing

PaletteMetrics PaletteModel::computeMetrics() const {
    const std::optional<PaletteAppearance> live = liveIconSizingAppearance();
    // While icons are being sized, the uncommitted appearance stands in for the configuration's,
    // so the metrics follow the live size before it is stored.
    return computePaletteModelMetrics({live ? *live : configuration().appearance, configuration(), presentationItems(),
                                       displayedPresentationItems(), transitions_.presentation(),
                                       dragGap_.transientLayoutItemKinds(), dragGap_.transientCellDelta(),
                                       nameLineBreaker_});
}

PaletteMetrics PaletteModel::layoutMetrics() const {
    if (const auto& rendered = geometry_.renderedMetrics()) {
        return *rendered;
    }
    // Before any metrics have been rendered they are computed on demand. The computation is not
    // given the runtime scale, so it is applied afterwards.
    PaletteMetrics metrics = computeMetrics();
    metrics.setRuntimeScale(geometry_.runtimeScale());
    return metrics;
}

void PaletteModel::setEdge(PaletteEdge edge) {
    if (configuration().edge == edge) {
        return;
    }
    PaletteConfiguration moved = configuration();
    moved.edge = edge;
    setConfiguration(std::move(moved));
    // layoutMetrics prefers the rendered metrics, so without this update they would go on
    // describing the old edge.
    geometry_.updateRenderedMetrics(computeMetrics(), geometry_.runtimeScale(), 0);
}

// MARK: Queries for palette windows and requests

void PaletteModel::requestAccessRestoration(const ResolvedItem& resolvedItem, platform::ModifierFlags modifierFlags) {
    const PaletteItem& item = resolvedItem.item;
    std::string displayName = item.kind == PaletteItemKind::volume && item.volume && !item.volume->name.empty()
                                  ? item.volume->name
                                  : resolvedItem.displayName;
    requests_.request(ItemFileSelectionRequest::Purpose::restoreAccess, item, std::move(displayName),
                      resolvedItem.url.path(), modifierFlags);
}

void PaletteModel::requestItemReplacement(const Uuid& itemID) {
    if (!isEditing() || requests_.itemFileSelectionRequest()) {
        return;
    }
    const auto& items = configuration().items;
    const auto item = std::ranges::find(items, itemID, &PaletteItem::id);
    if (item == items.end()) {
        return;
    }
    const Cell* cell = PaletteApplicationEdits::cellShowingItem(displayedPresentationItems(), itemID);
    // Prefers the title the user sees. If no displayed cell shows the item, the last part of its
    // path is used, such as `Foo.app` for `/Applications/Foo.app`.
    std::string displayName = cell ? cell->displayTitle() : Url::fileURL(item->path).lastPathComponent();
    requests_.request(ItemFileSelectionRequest::Purpose::replaceItem, *item, std::move(displayName), item->path, {});
}

// MARK: Edits

void PaletteModel::commitPinnedItemEdit(PaletteConfiguration configuration,
                                        const std::vector<ResolvedItem>& newResolvedItems,
                                        std::optional<SectionItems> sectionItems) {
    // Configuration and resolved items change in two steps, and a layout between them would meet
    // new items without their resolved counterparts. The flag holds back the layouts of both
    // reactions, and a single one follows when all parts are in place.
    defersPresentationRecomputation_ = true;
    if (sectionItems) {
        // Stored directly, because setAdditionalSectionItems would recompute at once.
        sources_.additionalSectionItems = std::move(*sectionItems);
    }
    setConfiguration(std::move(configuration));
    std::vector<ResolvedItem> resolved = resolvedItems();
    resolved.insert(resolved.end(), newResolvedItems.begin(), newResolvedItems.end());
    state_.resolvedItems.setAlwaysNotify(std::move(resolved));
    resolvedItemsDidChange();
    defersPresentationRecomputation_ = false;
    recomputePresentation({});
    // Has the store carry out its pending writes now, so the finished edit is not left waiting
    // among them.
    store_.flushPendingWrites();
}

PaletteItem PaletteModel::makeApplicationItem(const Url& url) {
    return zelmar::makeApplicationItem(url);
}

// MARK: Previews
std::optional<ApplicationPositions> PaletteModel::endPaletteItemApplicationPositionPreview(bool commit) {
    auto positions = previews_.endPaletteItemApplicationPositionPreview(*this, commit);
    if (positions && *positions != configuration().runningApplicationPositions) {
        // The preview has already shown the new order, so the layout that follows from storing
        // these positions must not animate it again.
        suppressesNextPresentationAnimation_ = true;
    }
    return positions;
}

void PaletteModel::recordIconSizingCommit() const {
    IconSizingDiagnostics::recordArrival("session-committed", *this);
}

void PaletteModel::commitConfiguration(PaletteConfiguration configuration) {
    if (configuration != this->configuration()) {
        // Set first, because the layout that uses up the flag normally runs inside
        // setConfiguration. An equal configuration is ignored altogether, with no layout and no
        // write.
        suppressesNextPresentationAnimation_ = true;
        setConfiguration(std::move(configuration));
    }
}

} // namespace zelmar
