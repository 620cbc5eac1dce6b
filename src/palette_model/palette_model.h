#pragma once

// PaletteModel: the observable model of one palette on one display. The central model creates one
// per palette and display, feeds it its inputs (the configuration as it applies on that display,
// resolved items, running and saved applications, the Handoff item, injected cells, the Dock and
// Game Mode) and drops it with the palette or the display. Palette windows, views, drag and drop
// and menus read its state and call its operations. Its identity is the palette's identifier, so
// the models of one palette on several displays share it and differ by `displayRecordID`.
//
// - Main thread only; create it with `create` (the ownership state holds it weakly). A new model
//   has its cells computed once, not animated (by its creator, when it asks to give it inputs first).
// - Observed state notifies only real changes. The reactions run after every assignment of the
//   configuration, the edit mode and the resolved items, equal or not: a configuration change
//   reconciles positions through the store, records which pinned items came or went, recomputes the
//   cells and writes the edit back for this display.
// - Re-entry is cut off by flags, never by locks: a configuration the model writes while it
//   reconciles positions updates the ownership state and stops; while recomputation is deferred,
//   changes reconcile and write back but leave the cells until the operation recomputes once.
// - `displayedPresentationItems` is what is on screen: the running transition's cells, else the
//   published ones. Everything that draws or hit-tests cells uses it.
// - The parts keep their own state: item transitions, the drag gap, the geometry the window
//   reported, the Dock conflict and name shade, the requests shown to the user and the
//   application-position previews. The model wires them together: the parts over its cells read
//   its inputs (PaletteModelState) and its shown cells, and write through the commits they declare.
//
// Edits that show a change of pinned items in their own way (keeping or converting an application,
// moving a divider) suppress the next animation and cancel a transition in flight.
//
// While the model's display is not attached and the palette is not being edited, nothing shows its
// cells: recomputations and decoration refreshes are put off, and the cells are brought up to date,
// not animated, when the display attaches or the first time something reads them (the cells, the
// content layout and placement, the item transitions, the metrics and the queries over them). A
// reader whose tracking read the cells is told when they go out of date.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/observation/observed.h"
#include "layout/content/palette_content_layout.h"
#include "layout/content/palette_content_placement.h"
#include "layout/geometry/metrics/name_line_breaker.h"
#include "layout/geometry/metrics/palette_metrics.h"
#include "model/palettes/global_settings.h"
#include "model/placement/palette_placement.h"
#include "model/placement/resolution_key.h"
#include "palette_model/application_ownership_access.h"
#include "palette_model/dock_conflict_state.h"
#include "palette_model/drag_gap_state.h"
#include "palette_model/icon_sizing_access.h"
#include "palette_model/item_requests.h"
#include "palette_model/item_store_access.h"
#include "palette_model/item_transitions.h"
#include "palette_model/palette_model_state.h"
#include "palette_model/palette_model_values.h"
#include "palette_model/palette_presentation.h"
#include "palette_model/parts/palette_application_edits.h"
#include "palette_model/parts/palette_cell_decoration.h"
#include "palette_model/parts/palette_cell_queries.h"
#include "palette_model/parts/palette_icon_sizing.h"
#include "palette_model/parts/palette_shown_cells.h"
#include "palette_model/parts/palette_visibility_rules.h"
#include "palette_model/positions/position_preview.h"
#include "palette_model/reported_geometry.h"
#include "palette_model/resolved_item_positions.h"

namespace zelmar {

class ZelmarStore;

// The shared objects a palette model works with; all outlive it.
struct PaletteModelServices {
    ZelmarStore* store = nullptr;
    std::shared_ptr<PalettePresentation> presentation;
    std::shared_ptr<ApplicationOwnershipAccess> applicationOwnership;
    std::shared_ptr<IconSizingAccess> iconSizingState;
    // The name the file manager shows for a location.
    PathDisplayName displayName;
    // Measures item names for the metrics; absent, every name fits on one line.
    std::shared_ptr<const NameLineBreaker> nameLineBreaker;
    // How the decorations resolve the links of application paths; absent, none is resolved.
    std::shared_ptr<const SymbolicLinkReads> linkReads;
};

class PaletteModel : public std::enable_shared_from_this<PaletteModel>,
                     private PaletteShownCells,
                     private PositionPreviewContext,
                     private PaletteEditCommit,
                     private IconSizingCommit {
public:
    using Cell = PalettePresentationItem;
    using CellID = PalettePresentationItemID;
    using Cells = std::vector<PalettePresentationItem>;

    struct RecomputeOptions {
        bool animated = true;
        bool isEditModeChange = false;
        // A running transition keeps running and meets the new cells when it completes.
        bool yieldsToRunningTransition = true;
        bool persistsReconciledPositions = true;
    };

    // The model for `configuration` on its single display record. Without `computesCells` its cells
    // stay empty until the caller, having given it its inputs, recomputes them (not animated).
    static std::shared_ptr<PaletteModel> create(PaletteConfiguration configuration, PaletteModelServices services,
                                                bool computesCells = true);
    ~PaletteModel();

    PaletteModel(const PaletteModel&) = delete;
    PaletteModel& operator=(const PaletteModel&) = delete;

    // Identity.
    Uuid id() const { return configuration().id; }
    // How the links of application paths are resolved, for targets made outside a pass.
    const SymbolicLinkReads& linkReads() const { return *linkReads_; }
    const Uuid& displayRecordID() const { return state_.displayRecordID; }

    // The configuration as it applies on this display.
    const PaletteConfiguration& configuration() const override { return state_.configuration.get(); }
    void setConfiguration(PaletteConfiguration configuration);
    const std::vector<ResolvedItem>& resolvedItems() const { return state_.resolvedItems.get(); }
    void setResolvedItems(std::vector<ResolvedItem> resolvedItems);
    // Where the item stands in `resolvedItems()`, found without a search.
    std::optional<std::size_t> resolvedItemPosition(const Uuid& itemID);
    // Puts each item at its position, the rest of the list untouched and not copied, then reacts as
    // to an assignment: observers hear of it when one differs. Each keeps the identifier there.
    void replaceResolvedItems(std::vector<std::pair<std::size_t, ResolvedItem>> replacements);
    // How many times the positions of the resolved items were found anew.
    std::uint64_t resolvedItemPositionBuildCount() const { return resolvedItemPositions_.buildCount(); }
    const std::optional<EditingMode>& editingMode() const { return state_.editingMode.get(); }
    bool isEditing() const override { return editingMode().has_value(); }
    void setEditingMode(std::optional<EditingMode> mode);
    // Stores the mode without notifying its observers, then reacts as to any assignment.
    void setEditingModeWithoutNotifying(std::optional<EditingMode> mode);

    // Inputs laid out with the cells (plain storage; the central model recomputes after changing them).
    const std::vector<RunningApplicationDescriptor>& availableRunningApplications() const {
        return sources_.runningApplications;
    }
    void setAvailableRunningApplications(std::vector<RunningApplicationDescriptor> applications) {
        sources_.runningApplications = std::move(applications);
    }
    const std::map<std::string, SavedApplicationDescriptor>& savedApplications() const {
        return sources_.savedApplications;
    }
    void setSavedApplications(std::map<std::string, SavedApplicationDescriptor> applications) {
        sources_.savedApplications = std::move(applications);
    }
    const std::set<std::string>& globallyExcludedRunningApplicationBundleIdentifiers() const {
        return sources_.excludedBundleIdentifiers;
    }
    void setGloballyExcludedRunningApplicationBundleIdentifiers(std::set<std::string> bundleIdentifiers) {
        sources_.excludedBundleIdentifiers = std::move(bundleIdentifiers);
    }
    const std::optional<std::set<std::int32_t>>& displayFilteredRunningApplicationProcessIdentifiers() const {
        return sources_.displayProcessFilter;
    }
    void setDisplayFilteredRunningApplicationProcessIdentifiers(std::optional<std::set<std::int32_t>> processes) {
        sources_.displayProcessFilter = std::move(processes);
    }
    const std::optional<HandoffActivityDescriptor>& availableHandoffActivity() const {
        return sources_.handoffActivity;
    }
    void setAvailableHandoffActivity(std::optional<HandoffActivityDescriptor> activity) {
        sources_.handoffActivity = std::move(activity);
    }
    const SectionItems& additionalSectionItems() const { return sources_.additionalSectionItems; }
    // Replaces every section's injected cells by `cells` in `section` (none when empty).
    void setAdditionalSectionItems(Cells cells, std::int64_t section);
    const std::set<std::string>& unavailableShortcutIDs() const { return state_.unavailableShortcutIDs.get(); }
    void setUnavailableShortcutIDs(std::set<std::string> shortcutIDs);
    bool hasCompletedInitialItemResolution() const { return state_.hasCompletedInitialItemResolution.get(); }
    void setHasCompletedInitialItemResolution(bool completed) {
        state_.hasCompletedInitialItemResolution.set(completed);
    }

    // Whether the model's display is attached; the central model keeps it current (an observed read).
    bool displayIsAttached() const { return displayIsAttached_.get(); }
    // Attaching brings the cells up to date at once, not animated, when work on them was put off.
    void setDisplayIsAttached(bool attached);
    // Whether work on the cells is put off now: the display is not attached and the palette is not
    // being edited (an observed read).
    bool defersPresentation() const { return !displayIsAttached() && !isEditing(); }
    // Whether put-off work waits; neither an observed read nor a reason to do the work.
    bool hasDeferredPresentationWork() const { return deferredWork_.layout || deferredWork_.decorations; }

    // Flags and actions the central model and the views set.
    void setIsApplyingExternalUpdate(bool applying) { isApplyingExternalUpdate_ = applying; }
    void setDefersPresentationRecomputation(bool defers) { defersPresentationRecomputation_ = defers; }
    void setSuppressesNextPresentationAnimation(bool suppresses) { suppressesNextPresentationAnimation_ = suppresses; }
    // Pinned items whose next arrival or departure must not animate.
    void suppressItemTransitions(const std::set<Uuid>& itemIDs) { transitions_.suppressItemTransitions(itemIDs); }
    void setMayReconcileApplicationPositions(std::function<bool()> test) {
        mayReconcileApplicationPositions_ = std::move(test);
    }
    void setDidCommitIconSizing(std::function<void()> action) { sizing_.setDidCommitIconSizing(std::move(action)); }
    void setDidEndIconSizing(std::function<void()> action) { sizing_.setDidEndIconSizing(std::move(action)); }
    void setFinishIconSizingInteraction(std::function<void()> action) {
        sizing_.setFinishIconSizingInteraction(std::move(action));
    }

    // Window and view state.
    bool pointerIsInsideWindow() const { return pointerIsInsideWindow_.get(); }
    void setPointerIsInsideWindow(bool inside) { pointerIsInsideWindow_.set(inside); }
    bool showsItemRemovalButtons() const { return showsItemRemovalButtons_.get(); }
    // Shows the removal badges while an edit mode is active.
    void showItemRemovalButtons();
    const std::optional<CellID>& folderContentsItemID() const { return folderContentsItemID_.get(); }
    void setFolderContentsItemID(std::optional<CellID> id) { folderContentsItemID_.set(std::move(id)); }
    bool isVisibleForTooltips() const { return isVisibleForTooltips_.get(); }
    void setIsVisibleForTooltips(bool visible) { isVisibleForTooltips_.set(visible); }
    const PresentationItemIDs& hiddenMinimizedWindowArtwork() const { return hiddenMinimizedWindowArtwork_.get(); }
    void setHiddenMinimizedWindowArtwork(PresentationItemIDs ids) { hiddenMinimizedWindowArtwork_.set(std::move(ids)); }
    void pruneHiddenMinimizedWindowArtwork();

    // The parts.
    const ItemTransitions& itemTransitions() const override {
        catchUpPresentation();
        return transitions_;
    }
    const DragGapState& dragGap() const { return dragGap_; }
    ReportedGeometry& geometry() { return geometry_; }
    const ReportedGeometry& geometry() const { return geometry_; }
    DockConflictState& dockConflict() { return dockConflict_; }
    const DockConflictState& dockConflict() const { return dockConflict_; }
    ItemRequests& requests() { return requests_; }
    const ItemRequests& requests() const { return requests_; }

    // Cells.
    const Cells& presentationItems() const override {
        catchUpPresentation();
        return presentationItems_.get();
    }
    const PaletteContentLayout& contentLayout() const override {
        catchUpPresentation();
        return contentLayout_;
    }
    const Cells& displayedPresentationItems() const override;
    PaletteContentPlacement makeContentPlacement() const override;
    const std::optional<ItemTransitionChange>& itemTransitionChange() const { return itemTransitionChange_.get(); }
    void recomputePresentation(RecomputeOptions options);
    // The content layout for `configuration` (the model's own or a candidate), with `sectionItems`
    // instead of the injected cells when given, and with the applications of `conversions` shown
    // by their new pinned items.
    PaletteContentLayout layoutPresentationItems(const PaletteConfiguration& configuration,
                                                 const std::optional<SectionItems>& sectionItems,
                                                 const std::vector<DividerApplicationConversion>& conversions) override;
    // `links` resolves the links of application paths for the whole pass.
    Cell decoratePresentationItem(const Cell& cell, SymbolicLinkResolution& links) const {
        return decoration_.decoratePresentationItem(cell, links);
    }
    // The same, for a cell that `earlier` (a published cell) showed already: same content value,
    // identifier, position and claim key, so its customization target is the one found then.
    Cell redecoratePresentationItem(const Cell& cell, const Cell& earlier) const {
        return decoration_.redecoratePresentationItem(cell, earlier);
    }
    // The published cell, near `hint` in `published`, that `cell` may take its target from.
    const Cell* earlierDecoration(const Cell& cell, const Cells& published, std::size_t& hint) const {
        return decoration_.earlierDecoration(cell, published, hint);
    }
    Cells decoratePresentationItems(const Cells& cells, SymbolicLinkResolution& links) const {
        return decoration_.decoratePresentationItems(cells, links);
    }
    // Decorates the published cells and those of a running transition again (customization,
    // extensions, Shortcut availability); each list is replaced only when a cell changed. `links`
    // keeps the paths it resolved for a pass over many models.
    void refreshPresentationDecorations();
    void refreshPresentationDecorations(SymbolicLinkResolution& links);
    bool isPlacementCandidate(const Cell& cell) const { return queries_.isPlacementCandidate(cell); }
    static bool isUnbackedRunningApplicationCell(const Cell& cell, const RunningApplicationIdentity& identity) {
        return PaletteApplicationEdits::isUnbackedRunningApplicationCell(cell, identity);
    }
    Cells runningApplicationSectionItems() const { return queries_.runningApplicationSectionItems(); }
    // The displayed, not hidden cells of the running-application section, in displayed order.
    Cells orderedPresentationItems() const { return queries_.orderedPresentationItems(); }
    bool displayedDividersMatchLayout() const override { return queries_.displayedDividersMatchLayout(); }
    static std::int64_t boundaryInsertionIndex(const std::vector<CellID>& ids,
                                               const ApplicationPreviewBoundary& boundary);
    // The resolved items of `items`; `extra` resolutions take precedence over the model's. Those
    // of a palette's list share its items.
    std::vector<ResolvedItem> resolvedItemsForPaletteItems(const std::vector<PaletteItem>& items,
                                                           const std::vector<ResolvedItem>& extra = {}) const;
    std::vector<ResolvedItem> resolvedItemsForPaletteItems(const SharedVector<PaletteItem>& items,
                                                           const std::vector<ResolvedItem>& extra = {}) const;

    // Item transitions, started and completed by the views with the generation they observed.
    void startItemTransition(std::uint64_t generation, const std::function<void()>& afterStart = {}) {
        transitions_.start(generation, afterStart);
    }
    void completeItemTransition(std::uint64_t generation);
    // Drops the transition held or running, so that the published cells are the displayed ones.
    void dropItemTransition();

    // The drag gap.
    void setTransientLayoutItemKinds(std::optional<std::vector<PaletteLayoutItemKind>> kinds, bool animated);
    void setTransientCellDelta(std::int64_t delta, bool animated) { dragGap_.setTransientCellDelta(delta, animated); }

    // Visibility.
    std::optional<GlobalSettings::FullScreenBehavior> fullScreenBehavior() const {
        return visibility_.fullScreenBehavior();
    }
    PaletteVisibility effectiveVisibility() const { return visibility_.effectiveVisibility(); }
    PaletteDockConflictBehavior activeDockConflictBehavior() const {
        return dockConflict_.activeDockConflictBehavior(configuration());
    }
    bool isSuppressed() const { return visibility_.isSuppressed(); }
    void updateAutomaticNameBackdrop(bool systemIsDark, double luminance,
                                     const std::optional<Color>& glassTintInSRGB = std::nullopt) {
        dockConflict_.updateAutomaticNameBackdrop(configuration().appearance, systemIsDark, luminance, glassTintInSRGB);
    }

    // Metrics, live icon sizing and window-reported geometry.
    std::optional<PaletteAppearance> liveIconSizingAppearance() const { return sizing_.liveIconSizingAppearance(); }
    PaletteMetrics computeMetrics() const;
    PaletteMetrics layoutMetrics() const;
    bool ownsIconSizingInteraction() const { return sizing_.ownsIconSizingInteraction(); }
    bool hasIconSizingSession() const { return sizing_.hasIconSizingSession(); }
    // The live icon-sizing session that applies to this display, if any.
    std::optional<IconSizingSessionRef> iconSizingSession() const { return sizing_.iconSizingSession(); }
    bool beginIconSizing() { return sizing_.beginIconSizing(); }
    // Commits the live icon sizes (and a resize drag's placement for a resolution) into the
    // configuration, when this display owns the session that applies.
    void commitIconSizing(const std::optional<std::pair<ResolutionKey, PalettePlacement>>& placement = std::nullopt,
                          const std::optional<PaletteRelativePlacement>& relativePlacement = std::nullopt) {
        sizing_.commitIconSizing(placement, relativePlacement);
    }
    void setEdge(PaletteEdge edge);

    // Queries for palette windows.
    bool isAwaitingInitialItemResolution() const { return queries_.isAwaitingInitialItemResolution(); }
    Cells applicationItemsWithPendingCustomization() const {
        return queries_.applicationItemsWithPendingCustomization();
    }
    bool needsMinimizedWindowPolling() const { return queries_.needsMinimizedWindowPolling(); }
    Cells presentationItemsOutsideTransitionTarget() const {
        return queries_.presentationItemsOutsideTransitionTarget();
    }

    // Requests shown to the user.
    void markFirstLaunchPalette() { requests_.markFirstLaunchPalette(); }
    bool toggleFirstLaunchPopover() { return requests_.toggleFirstLaunchPopover(isEditing()); }
    void requestAccessRestoration(const ResolvedItem& resolvedItem, platform::ModifierFlags modifierFlags);
    void requestItemReplacement(const Uuid& itemID);

    // Keeping and converting applications, fixed positions.
    bool canKeepRunningApplication(const RunningApplicationDescriptor& application) const {
        return edits_.canKeepRunningApplication(application);
    }
    bool keepRunningApplication(const RunningApplicationDescriptor& application, const PaletteItem& item,
                                const Url& url) {
        return edits_.keepRunningApplication(application, item, url);
    }
    void setFixedApplicationPosition(std::optional<std::int64_t> position, const Cell& item) {
        edits_.setFixedApplicationPosition(position, item);
    }
    void setApplicationPosition(std::optional<std::int64_t> position, const std::string& claimKey) {
        edits_.setApplicationPosition(position, claimKey);
    }
    bool offersPinnedApplicationPositions(const Cell& cell) { return edits_.offersPinnedApplicationPositions(cell); }
    bool canConvertApplicationItem(const Cell& cell) { return edits_.canConvertApplicationItem(cell); }
    std::optional<PaletteConfiguration>
    configurationConvertingApplicationItem(const Uuid& itemID, std::optional<std::int64_t> fixedPosition) {
        return edits_.configurationConvertingApplicationItem(itemID, fixedPosition);
    }
    bool convertApplicationItemToRunningApplication(const Uuid& itemID, std::optional<std::int64_t> fixedPosition,
                                                    ItemStoreAccess& itemStore) {
        return edits_.convertApplicationItemToRunningApplication(itemID, fixedPosition, itemStore);
    }

    // Dividers. Without an item store the placement makes provisional items (a preview); with one,
    // real pinned items.
    std::optional<DividerPlacement> computeDividerPlacement(const Uuid& dividerID, std::int64_t insertionIndex,
                                                            ItemStoreAccess* itemStore = nullptr) {
        return edits_.computeDividerPlacement(dividerID, insertionIndex, itemStore);
    }
    // Memoized per divider, gap and ownership revision.
    std::optional<DividerPlacement> dividerPlacementPreview(const Uuid& dividerID, std::int64_t insertionIndex) {
        return previews_.dividerPlacementPreview(*this, dividerID, insertionIndex);
    }
    bool moveDivider(const Uuid& dividerID, std::int64_t insertionIndex, ItemStoreAccess& itemStore) {
        return edits_.moveDivider(dividerID, insertionIndex, itemStore);
    }
    // A new pinned application item for a bundle location.
    static PaletteItem makeApplicationItem(const Url& url);

    // Application-position previews (see PositionPreview).
    PositionPreview& previews() { return previews_; }
    const PositionPreview& previews() const { return previews_; }
    void startRunningApplicationPositionPreview(const std::optional<Uuid>& backingItemID,
                                                const std::optional<CellID>& itemID) {
        previews_.startRunningApplicationPositionPreview(*this, backingItemID, itemID);
    }
    void updateRunningApplicationPositionPreview(std::int64_t position, const std::string& claimKey,
                                                 const std::optional<CellID>& itemID, std::int64_t index,
                                                 bool derivesIndexFromPosition = false) {
        previews_.updateRunningApplicationPositionPreview(*this, position, claimKey, itemID, index,
                                                          derivesIndexFromPosition);
    }
    bool endRunningApplicationPositionPreview(bool commit) {
        return previews_.endRunningApplicationPositionPreview(*this, commit);
    }
    void startPaletteItemApplicationPositionPreview(const CellID& cellID) {
        previews_.startPaletteItemApplicationPositionPreview(*this, cellID);
    }
    std::optional<ApplicationPositions> endPaletteItemApplicationPositionPreview(bool commit);
    void updateApplicationPositionPreviewIntent(std::int64_t gapIndex, bool clears, std::int64_t insertedCellCount,
                                                const std::optional<std::vector<PaletteItem>>& insertedItems) {
        previews_.updateApplicationPositionPreviewIntent(*this, gapIndex, clears, insertedCellCount, insertedItems);
    }
    void clearRunningApplicationPositionIntent() { previews_.clearRunningApplicationPositionIntent(*this); }
    void endApplicationPositionPreview() { previews_.endApplicationPositionPreview(); }
    void refreshApplicationPositionPreview() { previews_.refreshApplicationPositionPreview(*this); }
    std::optional<std::int64_t> previewedApplicationPosition(const Cell& cell) {
        return previews_.previewedApplicationPosition(*this, cell);
    }
    std::optional<std::int64_t> previewedRunningApplicationPosition(const Cell& cell) {
        return previews_.previewedRunningApplicationPosition(*this, cell);
    }
    PresentationItemIDs insertedItemIDs(const std::vector<PaletteItem>& insertedItems) const override {
        return queries_.insertedItemIDs(insertedItems);
    }
    // The cells of the content placement that would no longer be placed once `insertedItems` were
    // pinned (the running application a new item of the same application takes over).
    PresentationItemIDs displacedItemIDs(const std::vector<PaletteItem>& insertedItems) const {
        return queries_.displacedItemIDs(insertedItems);
    }
    PaletteContentPlacement makeDropContentPlacement(const std::vector<PaletteItem>& insertedItems) const {
        return previews_.makeDropContentPlacement(*this, insertedItems);
    }

private:
    PaletteModel(PaletteConfiguration configuration, PaletteModelServices services);

    // PositionPreviewContext.
    std::uint64_t ownershipRevision() const override { return ownership_->revision(); }
    std::optional<DividerPlacement> previewDividerPlacement(const Uuid& dividerID, std::int64_t index) override {
        return computeDividerPlacement(dividerID, index, nullptr);
    }
    const PathDisplayName& displayName() const override { return displayName_; }
    void commitConfiguration(PaletteConfiguration configuration) override;

    void configurationDidChange(const PaletteConfiguration& previous);
    void resolvedItemsDidChange();
    void editingModeDidChange(const std::optional<EditingMode>& previous);
    void unavailableShortcutIDsDidChange(const std::set<std::string>& previous);
    void recordItemTransitionChange(const PaletteConfiguration& previous, const PaletteConfiguration& current);
    // Edit mode: stores the positions the displayed cells imply when they differ; true when it did.
    bool reconcileDisplayedPositions(const Cells& cells, bool persists);
    // PaletteEditCommit and IconSizingCommit. An edit of the pinned items is stored with
    // recomputation deferred, then recomputes once and flushes the store.
    void storeConfiguration(PaletteConfiguration configuration) override { setConfiguration(std::move(configuration)); }
    void commitPinnedItemEdit(PaletteConfiguration configuration, const std::vector<ResolvedItem>& newResolvedItems,
                              std::optional<SectionItems> sectionItems) override;
    void suppressEditAnimations(const std::set<Uuid>& itemIDs) override {
        suppressItemTransitions(itemIDs);
        suppressesNextPresentationAnimation_ = true;
    }
    void recordIconSizingCommit() const override;
    void dropPreviewCaches();
    struct DeferredPresentationWork {
        bool layout = false;
        bool decorations = false;
    };
    // Puts off a layout or a decoration refresh, telling readers of the cells that they are out of date.
    void deferPresentationWork(DeferredPresentationWork work);
    // The recomputation itself, and the decoration refresh itself, whether or not work is put off.
    void layOutPresentation(RecomputeOptions options);
    void redecoratePresentation(SymbolicLinkResolution& links);
    // Does the put-off work (a layout is not animated: the cells it would animate from were never shown).
    void performDeferredPresentationWork();
    // Called by every read of the cells: registers the read of their going out of date, and does
    // the put-off work first. The model is never const itself; only its readers are.
    void catchUpPresentation() const {
        (void)presentationDeferrals_.get();
        if (hasDeferredPresentationWork()) {
            const_cast<PaletteModel*>(this)->performDeferredPresentationWork();
        }
    }

    // The inputs the parts read.
    PaletteModelState state_;
    ResolvedItemPositions resolvedItemPositions_;
    ZelmarStore& store_;
    std::shared_ptr<PalettePresentation> presentation_;
    std::shared_ptr<ApplicationOwnershipAccess> ownership_;
    PathDisplayName displayName_;
    std::shared_ptr<const NameLineBreaker> nameLineBreaker_;
    std::shared_ptr<const SymbolicLinkReads> linkReads_;

    Observed<Cells> presentationItems_;
    PaletteContentLayout contentLayout_;
    Observed<std::optional<ItemTransitionChange>> itemTransitionChange_;
    Observed<bool> pointerIsInsideWindow_{false};
    Observed<bool> showsItemRemovalButtons_{false};
    Observed<std::optional<CellID>> folderContentsItemID_;
    Observed<bool> isVisibleForTooltips_{true};
    Observed<PresentationItemIDs> hiddenMinimizedWindowArtwork_;
    Observed<bool> displayIsAttached_{true};
    // The work put off while the display is not attached, and a count of the times the cells went
    // out of date for it.
    DeferredPresentationWork deferredWork_;
    Observed<std::uint64_t> presentationDeferrals_{0};

    // The inputs stored for the content layout (running, saved and excluded applications, the
    // process filter, the Handoff item, the injected cells), kept in the form the layout reads so
    // that a layout borrows them instead of copying them. Outside a layout it is not editing and
    // holds no ownership snapshot.
    PaletteContentSources sources_;

    bool isApplyingExternalUpdate_ = false;
    bool isReconcilingApplicationPositions_ = false;
    bool defersPresentationRecomputation_ = false;
    bool suppressesNextPresentationAnimation_ = false;
    std::function<bool()> mayReconcileApplicationPositions_;

    ItemTransitions transitions_;
    DragGapState dragGap_;
    ReportedGeometry geometry_;
    DockConflictState dockConflict_;
    ItemRequests requests_;
    PositionPreview previews_;
    PaletteCellQueries queries_;
    PaletteApplicationEdits edits_;
    PaletteIconSizing sizing_;
    PaletteCellDecoration decoration_;
    PaletteVisibilityRules visibility_;
};

} // namespace zelmar
