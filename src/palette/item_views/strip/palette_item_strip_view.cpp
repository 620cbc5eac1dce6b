/*
 * Keeps one strip of palette cells laid out and drawn through a chain of cached steps: observed
 * state and a frame give the cells, the cells give the artwork records, and painting draws those
 * records. A refresh replaces the state and lays the cells out again, while a new frame does so
 * only if its geometry object differs. Both drop the records, which are built again when next
 * asked for. Each paint leaves a snapshot of what it drew, and a later comparison against it
 * yields the rectangle to repaint. A step that changes an input must therefore drop what was
 * derived from it before asking for a redraw.
 */
#include "palette/item_views/strip/palette_item_strip_view.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>

#include "layout/geometry/metrics/transition_cell_layout.h"
#include "layout/geometry/presentation/gapped_layout.h"
#include "layout/geometry/presentation/strip_cell_frames.h"
#include "palette/item_views/cells/palette_cell_decoration_view.h"
#include "palette/item_views/icon/item_icon_states.h"
#include "palette/item_views/names/palette_presentation_item_name_view.h"
#include "palette/item_views/names/palette_strip_names_view.h"
#include "palette/item_views/strip/palette_item_cell_rules.h"
#include "palette/item_views/strip/palette_strip_cell_view.h"
#include "ui/drawing/clipped_draw.h"
#include "ui/drawing/paint_reach.h"

namespace zelmar {
namespace {

Rect moved(const Rect& rect, const Size& offset) {
    return rect.offsetBy(offset.width, offset.height);
}

// One lookup, where a test and a read would make two.
const double* valueIn(const PaletteItemValues* values, const PalettePresentationItemID& id) {
    // A null map reads like a map without the id, so callers can pass an absent optional map
    // straight through.
    if (!values) {
        return nullptr;
    }
    const auto found = values->find(id);
    return found == values->end() ? nullptr : &found->second;
}

ItemCustomizationAppearance appearanceOf(ui::ColorScheme scheme) {
    return scheme == ui::ColorScheme::dark ? ItemCustomizationAppearance::dark : ItemCustomizationAppearance::light;
}

} // namespace

// The members are initialised in the order the class declares them, so the initialisers from
// presses_ on can read model_, dropState_, services_, actions_ and handlers_ after the parameters
// were moved into them. Moving one of those members below its users in the class would hand them
// an unset value. The tasks capture weak pointers, so their captures do not keep the model or the
// drop state alive.
PaletteItemStripView::PaletteItemStripView(std::shared_ptr<PaletteModel> model,
                                           std::shared_ptr<PaletteDropState> dropState,
                                           PaletteItemViewServices services, PaletteItemActions actions,
                                           PaletteItemStripHandlers handlers,
                                           PaletteLaunchAnimationDrawingSpace* drawingSpace)
    : model_(std::move(model)), dropState_(std::move(dropState)), services_(services), actions_(std::move(actions)),
      handlers_(std::move(handlers)), drawingSpace_(drawingSpace),
      presses_({*model_, services_, actions_, handlers_, cells_, frame_, state_, pressedItemID_,
                [this](std::optional<PalettePresentationItemID> id) { setPressedItemID(std::move(id)); }}),
      arrivalIconScale_(*services_.animator, 1.0),
      launching_(*services_.animator, drawingSpace, [this] { redraw_.emit(); }),
      gapTask_(*services_.mainExecutor,
               [weakDrop = std::weak_ptr<PaletteDropState>(dropState_), weakModel = std::weak_ptr<PaletteModel>(model_),
                executor = services_.mainExecutor](std::optional<std::uint64_t>) {
                   // The generation passed as the key is ignored: the gap is read when this runs.
                   // If the drop state is already gone, the animation is given no gap.
                   const std::shared_ptr<PaletteDropState> drop = weakDrop.lock();
                   return animateGapScale(weakDrop, weakModel, executor, drop ? drop->gapPresentation() : std::nullopt);
               }),
      arrivalTask_(*services_.mainExecutor,
                   [weakDrop = std::weak_ptr<PaletteDropState>(dropState_),
                    executor = services_.mainExecutor](std::optional<std::uint64_t>) {
                       // As with the gap, the arrival is read when this runs, and a drop state
                       // that is gone counts as no arrival.
                       const std::shared_ptr<PaletteDropState> drop = weakDrop.lock();
                       return growArrivingIcons(weakDrop, executor,
                                                drop ? drop->itemArrivalPresentation() : std::nullopt);
                   }),
      transitionArtworkTask_(
          *services_.mainExecutor,
          [weakModel = std::weak_ptr<PaletteModel>(model_), cache = services_.iconCache,
           executor = services_.mainExecutor, transitions = handlers_.transitions](const TransitionArtworkKey& key) {
              // Only the request is used. The icon cache's appearance generation, the other part
              // of the key, is there so that a change of it alone makes a different key.
              return startTransitionWhenArtworkIsReady(weakModel, cache, executor, key.request, transitions);
          }) {
    // The records hold the arrival scale, so they must be dropped before the redraw is announced;
    // otherwise the paint that follows would draw the previous scale again. The traits are kept,
    // since they are cleared by a refresh or a press.
    arrivalRedraw_ = arrivalIconScale_.changed().connect([this] {
        records_.reset();
        redraw_.emit();
    });
}

PaletteItemStripView::~PaletteItemStripView() {
    // The destructor's body runs before any member is destroyed, so the presses and tasks are
    // ended while the state and the callbacks they were built with still exist.
    presses_.stop();
    gapTask_.cancel();
    arrivalTask_.cancel();
    transitionArtworkTask_.cancel();
}

// The new state is collected in a local first and compared with the old one before replacing it.
// The tasks and the cells below read state_, so they have to come after that replacement.
bool PaletteItemStripView::refresh(const ui::Transaction& transaction, const ui::EnvironmentValues& environment) {
    PaletteModel& model = *model_;
    PaletteDropState& drop = *dropState_;
    ObservedState state;
    state.configuration = model.configuration();
    state.displayedItems = drop.excludeInsertionPreviewItems(model);
    // The reads after this one whose results are dropped are made for the read itself: inside an
    // observed update, reading a value is what ties the update to its later changes. Removing them
    // as dead code would lose those updates.
    state.transition = model.itemTransitions().presentation();
    (void)model.itemTransitions().arrivingItemIDs();
    (void)model.itemTransitions().itemTransitionAnimationStep();
    (void)model.itemTransitions().presentationAnimationStep();
    (void)model.dragGap().dragGapAnimationStep();
    (void)drop.gapMovementStep();
    state.gap = drop.gapPresentation();
    state.hiddenItemID = drop.hiddenItemID();
    state.targetedItemID = drop.targetedItemID();
    state.arrival = drop.itemArrivalPresentation();
    state.editingMode = model.editingMode();
    state.showsItemRemovalButtons = model.showsItemRemovalButtons();
    state.folderContentsItemID = model.folderContentsItemID();
    state.nameTextShade = model.dockConflict().nameTextShade();
    state.isVisibleForTooltips = model.isVisibleForTooltips();
    state.hiddenMinimizedWindowArtwork = model.hiddenMinimizedWindowArtwork();
    state.usesFastIconRendering = model.hasIconSizingSession();
    // The callback is optional; without it the set stays empty. Any id in the set makes
    // changedSincePaint give up on a partial repaint.
    if (actions_.isLaunching) {
        for (const PalettePresentationItem& item : model.presentationItems()) {
            if (actions_.isLaunching(item)) {
                state.launchingItemIDs.insert(item.id);
            }
        }
    }

    // A new arrival appears at its starting scale; its own growth animates.
    const bool sameArrival = state_.arrival && state.arrival && state_.arrival->generation == state.arrival->generation;
    // Without an arrival the target is full size. For example, a scale going from 0.5 to 0.8
    // within generation 4 follows the transaction, but generation 5 starting at 0.5 jumps there at
    // once, as does the return to 1 when the arrival ends.
    const double arrivalScale = state.arrival ? state.arrival->iconScale : 1;
    arrivalIconScale_.setTarget(arrivalScale, sameArrival ? transaction : ui::Transaction::disablingAnimations());
    // Compared before the move on the next line, which leaves `state` without its contents.
    const bool changed = !(state == state_);
    state_ = std::move(state);
    // makeArtworkRecords tells stale traits by their number alone, so a refresh that changes the
    // items but not their count must empty them here.
    traits_.clear();

    // An absent gap gives an empty key, so the start, the end and a new generation of a gap each
    // change the key.
    gapTask_.update(state_.gap ? std::optional(state_.gap->generation) : std::nullopt);
    arrivalTask_.update(state_.arrival ? std::optional(state_.arrival->generation) : std::nullopt);
    // The sizes in the request come from the frame presented last, since a refresh brings no frame
    // of its own.
    transitionArtworkTask_.update(
        {makeTransitionArtworkRequest(state_.transition, model.itemTransitions().arrivingItemIDs(),
                                      state_.displayedItems, frame_.iconRenderingSize, iconPreparationSize(),
                                      environment.colorScheme == ui::ColorScheme::dark),
         services_.iconCache->appearanceGeneration()});
    // The cells must be set before the launching icons are updated, because that update asks for
    // the artwork records, which are built from the cells.
    setCells(computeCells(frame_, state_.displayedItems));
    updateLaunchingIcons(environment);
    return changed;
}

// Geometries are compared by pointer, not by value: an equal geometry in a new object lays the
// cells out again, and one changed in place would go unnoticed.
void PaletteItemStripView::present(const PaletteItemStripFrame& frame) {
    // The displayed items change only with a refresh, which lays the cells out again: a frame of the
    // geometry they were laid out for moves only what follows the pointer.
    const bool sameGeometry = cellsGeometry_ == frame.geometry;
    frame_ = frame;
    if (sameGeometry) {
        placeHitRects(cells_, frame_);
        // The records contain the magnified items and the screen origin of the old frame, so they
        // go even though the base rectangles stay.
        records_.reset();
    } else {
        // The items are moved out of cells_ and come back inside the new cells, so cells_ has no
        // usable items until setCells returns.
        setCells(computeCells(frame_, std::move(cells_.items)));
    }
    const ArtworkLayerRecords& records = artworkRecords();
    // The anchors are brought up to date on each frame, whereas launching_ itself is updated by a
    // refresh. A cell without a launching icon or an anchor is passed over.
    for (const IconLayerRecord& icon : records.icons) {
        PaletteLaunchingIcon* launching = launching_.atCell(icon.index);
        if (launching && launching->anchor()) {
            launching->anchor()->update(icon.size, state_.configuration.edge, icon.launchAnimationIsVisible,
                                        icon.iconFrameInScreen);
        }
    }
}

bool PaletteItemStripView::releaseArtworkNotShown(std::optional<double> keptRenderingSize) {
    return artwork_.keepOnly(resolvedIcons_.shownImages(),
                             keptRenderingSize ? std::optional(ItemIconCache::renderedSide(*keptRenderingSize))
                                               : std::nullopt);
}

// Either the setting or a magnification in the frame is enough, so a frame that still carries one
// after the setting went off keeps the magnified size.
double PaletteItemStripView::iconPreparationSize() const {
    const PaletteAppearance& appearance = state_.configuration.appearance;
    if (appearance.magnificationEnabled || frame_.magnification) {
        return magnifiedIconSize(frame_.metrics().iconSize, appearance.magnificationAmount);
    }
    return frame_.metrics().iconSize;
}

// Builds the cells from a frame, the items and state_, and changes nothing in the view; the caller
// stores the result with setCells. The frame's geometry must not be null. Rectangles presented by
// the geometry win over computed ones in both branches below.
PaletteItemStripCells PaletteItemStripView::computeCells(const PaletteItemStripFrame& frame,
                                                         std::vector<PalettePresentationItem> items) const {
    const PaletteItemStripGeometry& geometry = *frame.geometry;
    PaletteItemStripCells cells;
    cells.items = std::move(items);
    const std::size_t n = cells.items.size();
    if (state_.transition) {
        cells.transitioningItemIDs = state_.transition->transitioningItemIDs;
    }
    cells.layoutScales.reserve(n);
    for (const PalettePresentationItem& item : cells.items) {
        double scale = 1;
        // A presented scale comes first and is taken as it is. A transition's scale is held to the
        // range 0 to 1, so 1.3 becomes 1 and -0.2 becomes 0. An item found in neither map keeps 1.
        if (const double* presented =
                valueIn(geometry.presentedItemScales ? &*geometry.presentedItemScales : nullptr, item.id)) {
            scale = *presented;
        } else if (const double* transition =
                       valueIn(state_.transition ? &state_.transition->itemScales : nullptr, item.id)) {
            scale = *transition <= 0 ? 0 : std::min(*transition, 1.0);
        }
        cells.layoutScales.push_back(scale);
    }
    // The presented gap scale wins over the one in the drop state; with neither, the gap has no
    // size.
    const double gapScale = geometry.presentedGapScale ? *geometry.presentedGapScale
                            : state_.gap               ? state_.gap->scale
                                                       : 0;
    const std::optional<GapState> gap = state_.gap ? std::optional(state_.gap->gap) : std::nullopt;

    // Presented item scales select the layout that treats the gap as a cell of its own and can
    // take presented offsets. No transition offset is computed on this path, so it keeps its
    // default.
    if (geometry.presentedItemScales) {
        if (geometry.presentedCellRects) {
            cells.baseRects = *geometry.presentedCellRects;
        } else {
            const std::vector<PaletteLayoutItemKind> kinds = stripLayoutItemKinds(cells.items, geometry.metrics);
            std::optional<std::int64_t> hidden;
            // The loop does not run without a hidden item. If the hidden id is not among the
            // displayed items, no index is set and the layout hides nothing.
            for (std::size_t i = 0; i < n && state_.hiddenItemID; ++i) {
                if (cells.items[i].id == *state_.hiddenItemID) {
                    hidden = static_cast<std::int64_t>(i);
                    break;
                }
            }
            const GappedLayout layout = insertGapCells(kinds, cells.layoutScales, gap, hidden, gapScale);
            std::optional<std::vector<double>> offsets;
            if (geometry.presentedGapOffsets) {
                offsets.emplace();
                for (const PalettePresentationItem& item : cells.items) {
                    // The offsets go by position, so an item without one still adds a 0; leaving
                    // it out would shift the offsets of the items after it.
                    offsets->push_back(valueOr(*geometry.presentedGapOffsets, item.id, 0));
                }
            }
            cells.baseRects = computeGappedItemFrames(geometry.metrics, offsets, layout);
        }
    } else {
        // The offset realigns cells whose scaled lengths no longer fill the available length. It
        // is left out while a gap or a hidden item takes part in the layout.
        if (state_.transition && !state_.gap && !state_.hiddenItemID) {
            const std::vector<PaletteLayoutItemKind> kinds = stripLayoutItemKinds(cells.items, geometry.metrics);
            const double available = geometry.renderedContentLength.value_or(geometry.metrics.contentLength());
            cells.transitionOffset = contentAlignmentOffset(
                state_.configuration.edge, available, scaledContentLength(geometry.metrics, cells.layoutScales, kinds),
                geometry.transitionLengthAlignment);
        }
        cells.baseRects = geometry.presentedCellRects
                              ? *geometry.presentedCellRects
                              : computeStripItemFrames(cells.items, cells.layoutScales, gap, state_.hiddenItemID,
                                                       geometry.metrics, gapScale);
    }
    // Has to come last, since the hit rectangles are derived from the base rectangles and the
    // transition offset set above.
    placeHitRects(cells, frame);
    return cells;
}

void PaletteItemStripView::placeHitRects(PaletteItemStripCells& cells, const PaletteItemStripFrame& frame) {
    const std::size_t n = cells.items.size();
    // Starting again from the base rectangles lets present call this for frame after frame: the
    // offset is added to fresh rectangles instead of piling up.
    cells.hitRects = cells.baseRects;
    // A magnification with too few items is ignored as a whole. With 5 cells and 4 magnified
    // items, all 5 cells keep their base rectangles rather than mixing both kinds.
    if (frame.magnification && frame.magnification->items.size() >= n) {
        for (std::size_t i = 0; i < n && i < cells.hitRects.size(); ++i) {
            cells.hitRects[i] = frame.magnification->items[i].hitCell;
        }
    }
    const Size& offset = cells.transitionOffset;
    if (offset.width != 0 || offset.height != 0 || std::isnan(offset.width) || std::isnan(offset.height)) {
        for (Rect& rect : cells.hitRects) {
            rect = moved(rect, offset);
        }
    }
}

// Expects frame_ to be already the frame the cells were laid out for, since the stack size and the
// remembered geometry are taken from it.
void PaletteItemStripView::setCells(PaletteItemStripCells cells) {
    cells_ = std::move(cells);
    // The stack follows the metrics alone: frames of one geometry share it.
    if (cellsGeometry_ != frame_.geometry || !cellsStackSize_) {
        cellsStackSize_ = artworkStackSize(frame_.metrics());
    }
    // Stored after the comparison above, which needs the previous geometry.
    cellsGeometry_ = frame_.geometry;
    records_.reset();
}

// Builds the records on the first call after they were dropped and returns the same ones until the
// next drop. The reference should not be kept across a refresh, a new frame or a press, after
// which its buffer may be written over.
const ArtworkLayerRecords& PaletteItemStripView::artworkRecords() {
    // Two buffers take turns. If the last paint holds buffer A, the next frame is written to B and
    // A stays intact for changedSincePaint; once B is painted, A is free again.
    if (!records_) {
        // Held by this view alone: neither the current records nor the painted ones.
        auto free = std::find_if(
            recordBuffers_.begin(), recordBuffers_.end(),
            [](const std::shared_ptr<ArtworkLayerRecords>& buffer) { return !buffer || buffer.use_count() == 1; });
        // With no free buffer, only this array's share of the first one is given up. Whoever still
        // holds those records keeps them unchanged.
        if (free == recordBuffers_.end()) {
            free = recordBuffers_.begin();
            free->reset();
        }
        if (!*free) {
            *free = std::make_shared<ArtworkLayerRecords>();
        }
        makeArtworkRecords(**free);
        records_ = *free;
    }
    return *records_;
}

// The inputs hold pointers into this view's members, so they are meant for the two calls below and
// not for keeping.
void PaletteItemStripView::makeArtworkRecords(ArtworkLayerRecords& records) {
    ArtworkLayerInputs inputs;
    inputs.metrics = &frame_.metrics();
    inputs.edge = state_.configuration.edge;
    inputs.appearance = &state_.configuration.appearance;
    inputs.items = cells_.items;
    inputs.layoutScales = cells_.layoutScales;
    // The base rectangles leave out the transition offset, because the paints and the badge frames
    // add it themselves. Passing the hit rectangles would move the artwork twice.
    inputs.cellRects = cells_.baseRects;
    inputs.magnifiedItems = frame_.magnification ? &frame_.magnification->items : nullptr;
    inputs.contentOriginInScreen = frame_.contentOriginInScreen;
    if (state_.arrival) {
        // The scale is the animated value at this moment, not the target stored in the arrival.
        inputs.arrival = ArtworkArrival{state_.arrival->itemIDs, arrivalIconScale_.value()};
    }
    inputs.hiddenItemID = state_.hiddenItemID;
    inputs.targetedItemID = state_.targetedItemID;
    inputs.pressedItemID = pressedItemID_;
    inputs.folderContentsItemID = state_.folderContentsItemID;
    inputs.isEditing = state_.editingMode.has_value();
    inputs.isVisibleForTooltips = state_.isVisibleForTooltips;
    inputs.nameTextShade = state_.nameTextShade;
    inputs.transitioningItemIDs = &cells_.transitioningItemIDs;
    inputs.launchingItemIDs = &state_.launchingItemIDs;
    inputs.hiddenMinimizedWindowArtwork = &state_.hiddenMinimizedWindowArtwork;
    inputs.stackSize = cellsStackSize_;
    // An empty list, as left by a refresh or a press, differs in size from any non-empty strip and
    // is made again. For an empty strip there is nothing to make.
    if (traits_.size() != cells_.items.size()) {
        traits_ = makeArtworkItemTraits(inputs);
    }
    makeArtworkLayerRecords(records, inputs, traits_);
}

// The view points at the item inside cells_, so it must not outlive the current cells.
PaletteItemIconView PaletteItemStripView::iconView(const IconLayerRecord& record, double preparationSize) const {
    const PalettePresentationItem& item = cells_.items[record.index];
    PaletteItemIconView view;
    view.item = &item;
    view.size = record.size;
    view.renderingSize = frame_.iconRenderingSize;
    view.preparationSize = preparationSize;
    view.dividerLineLength = record.dividerLineLength;
    view.isDarkened = record.isDarkened;
    view.usesFastIconRendering = state_.usesFastIconRendering;
    view.showsRunningApplicationIndicator = state_.configuration.showsRunningApplicationIndicators;
    view.paletteEdge = state_.configuration.edge;
    // While editing, the position badge takes the place of the notification badge, and the label
    // callback is not asked.
    if (state_.editingMode) {
        view.applicationPositionBadge = model_->previewedRunningApplicationPosition(item);
    } else if (actions_.badgeLabel) {
        view.notificationBadgeLabel = actions_.badgeLabel(item, state_.configuration);
    }
    view.runningApplicationIndicatorGeometryOverride = record.indicator;
    return view;
}

std::vector<ShownNotificationBadge> PaletteItemStripView::notificationBadges(double displayScale) {
    std::vector<ShownNotificationBadge> badges;
    const double preparationSize = iconPreparationSize();
    for (const IconLayerRecord& record : artworkRecords().icons) {
        // Written as a negated comparison so that a NaN scale is skipped together with zero and
        // negative ones.
        if (record.isArtworkHidden || !(record.scale > 0)) {
            continue;
        }
        const PaletteItemIconView view = iconView(record, preparationSize);
        const std::optional<QRectF> frame = notificationBadgeFrame(view, QPointF(record.center.x, record.center.y),
                                                                   *services_.measurement, displayScale);
        if (!frame) {
            continue;
        }
        // As `paint` places the cell: scaled about its anchor, moved with the transition.
        const QTransform placed = cellScaling(record) * QTransform::fromTranslate(cells_.transitionOffset.width,
                                                                                  cells_.transitionOffset.height);
        badges.push_back({view.item->id, *view.notificationBadgeLabel, placed.mapRect(*frame)});
    }
    return badges;
}

void PaletteItemStripView::updateLaunchingIcons(const ui::EnvironmentValues& environment) {
    launching_.update(artworkRecords(), cells_.items,
                      {state_.configuration.edge, environment.reduceMotion, actions_.launchAnimationDelay});
}

void PaletteItemStripView::paint(QPainter& painter, const ui::EnvironmentValues& environment) {
    const ArtworkLayerRecords& records = artworkRecords();
    // The icon size in device pixels, rounded to the nearest whole one: 45 points at a runtime
    // scale of 1 on a display scale of 1.5 are 67.5, which becomes 68.
    const int iconPixels = static_cast<int>(
        std::lround(frame_.metrics().iconSize * frame_.metrics().runtimeScale() * environment.displayScale));
    IconPaintResources resources{artwork_, iconPixels, *services_.symbols, *services_.measurement,
                                 environment.colorScheme};
    const ItemCustomizationAppearance appearance = appearanceOf(environment.colorScheme);
    painter.save();
    painter.translate(cells_.transitionOffset.width, cells_.transitionOffset.height);
    const ui::PaintReach reach(painter);
    // Cells outside what this paint reaches are not drawn, but every cell still reads what its
    // drawing follows (its icon revision, its badge, the wallpaper behind its name), so that a
    // change of any of them draws the strip again.
    bool skipped = false;
    resolvedIcons_.keepCells(cells_.items.size());
    const double preparationSize = iconPreparationSize();
    // Unknown (as all of them) for cells not drawn. In the last paint's room: what it kept was
    // asked for already, before this paint.
    std::vector<std::uint8_t> extras = painted_ ? std::move(painted_->extras) : std::vector<std::uint8_t>{};
    // Each entry is overwritten here, so nothing of the last paint's extras survives in the reused
    // memory.
    extras.assign(cells_.items.size(), kAnyExtras);
    // The icons set no clip of their own: its shape is looked at once for all of them.
    std::optional<ui::HeldClipShape> clipShape(std::in_place, painter);
    for (const IconLayerRecord& record : records.icons) {
        if (record.isArtworkHidden || !(record.scale > 0)) {
            continue;
        }
        const PalettePresentationItem& item = cells_.items[record.index];
        const PaletteItemIconView view = iconView(record, preparationSize);
        const std::uint64_t revision = resolvedIcons_.revision(*services_.iconCache, record.index, item);
        const CellExtras drawn = extrasOf(view);
        if (record.index < extras.size()) {
            extras[record.index] = drawn;
        }
        // The test uses the footprint with the extras the cell draws now, so a badge or dot
        // reaching into the painted area is enough to have the cell drawn.
        if (!reach.reaches(painter, iconFootprint(record, drawn))) {
            skipped = true;
            continue;
        }
        const Image icon = resolvedIcons_.icon(*services_.iconCache, record.index, item, revision,
                                               {view.renderingSize, view.preparationSize, appearance,
                                                view.usesFastIconRendering, !record.launchAnimationIsReady});
        const PaletteLaunchingIcon* launching = launching_.atCell(record.index);
        // A bouncing icon is left for paintLaunchCopies, which picks the same cells by the same
        // test.
        const bool bouncing = launching && launching->hidesIcon();
        // Set once: one matrix update, not three. An icon's drawing puts back every other state it
        // changes, so only the transform is put back, not the painter's whole state for each icon
        // of each frame.
        const QTransform unscaled = painter.worldTransform();
        // Qt applies the left matrix of a product first, so the cell is scaled in strip
        // coordinates and then placed. For example, x 40 scaled by 2 about 30 becomes 50, and a
        // shift of 5 then gives 55. The other order would scale the shift as well.
        painter.setWorldTransform(cellScaling(record) * unscaled);
        paintItemIconView(painter, view, icon, QPointF(record.center.x, record.center.y), bouncing, resources);
        painter.setWorldTransform(unscaled);
    }
    // The held clip shape was meant for the icons alone, so it is let go before the names are
    // painted.
    clipShape.reset();
    const PaletteStripNamesView::Inputs names{cells_.items,
                                              frame_.metrics(),
                                              state_.configuration.appearance,
                                              frame_.contentOriginInScreen,
                                              environment.pixelLength(),
                                              services_.wallpaper,
                                              *services_.measurement};
    // The names are painted on the left of the `||` so that they are drawn even if an icon was
    // skipped; with the operands swapped, `skipped` would cut the call short.
    skipped = !names_.paint(painter, reach, records.names, names) || skipped;
    painter.restore();
    // Drawn after the restore because the decorations are placed from the hit rectangles, which
    // already include the transition offset.
    paintCellDecorations(painter, environment);
    if (!skipped) {
        // Only a paint of every cell knows which images are no longer drawn.
        artwork_.retainOnly();
        names_.retainOnly();
    } else if (artwork_.count() > 2 * cells_.items.size()) {
        // A paint of part of the strip draws the icons that changed there, and the images they
        // replaced would wait for a paint of every cell, which a strip that keeps changing in
        // parts may never get. Past twice the cells, only the images the cells show stay.
        artwork_.keepOnly(resolvedIcons_.shownImages(), std::nullopt);
    }
    // Sharing the records keeps their buffer from being reused until the next paint replaces this
    // snapshot. The snapshot covers the whole frame even if parts of it were skipped.
    painted_ = Painted{records_,
                       frame_.geometry,
                       frame_.iconRenderingSize,
                       iconPreparationSize(),
                       cells_.transitionOffset,
                       frame_.contentOriginInScreen,
                       environment,
                       std::move(extras)};
}

// The two kinds of nothing differ: an empty rectangle means no repaint is needed, while no value
// means the whole strip has to be repainted.
std::optional<QRect> PaletteItemStripView::changedSincePaint(QPointF stripOrigin,
                                                             const ui::EnvironmentValues& environment) {
    // The edit decorations and the bouncing copies are not part of the compared records, so in
    // these cases a comparison could miss a change.
    if (!painted_ || state_.editingMode || !state_.launchingItemIDs.empty() || launching_.anyHidesIcon()) {
        return std::nullopt;
    }
    const Painted& before = *painted_;
    // The pointers are compared first, which settles the usual case of frames sharing one
    // geometry; a new geometry object still passes if its metrics are equal.
    const bool sameMetrics = before.geometry == frame_.geometry || before.geometry->metrics == frame_.metrics();
    // Each of these values affects the drawing beyond what the records show, so a difference in
    // any one of them rules out a partial repaint.
    if (!sameMetrics || before.iconRenderingSize != frame_.iconRenderingSize ||
        before.iconPreparationSize != iconPreparationSize() || before.transitionOffset != cells_.transitionOffset ||
        before.contentOriginInScreen != frame_.contentOriginInScreen || !(before.environment == environment)) {
        return std::nullopt;
    }
    const ArtworkLayerRecords& records = artworkRecords();
    const QPointF offset = stripOrigin + QPointF(cells_.transitionOffset.width, cells_.transitionOffset.height);
    // One rectangle: the owner repaints the bounding rectangle of what changed anyway.
    QRect changed;
    // The items, their badges and dots are those of the last paint: a change of any repaints the whole.
    const auto footprint = [&](const IconLayerRecord& record) {
        // A cell the last paint has no entry for is taken to have drawn all possible extras, which
        // errs towards repainting too much.
        return iconFootprint(record, record.index < before.extras.size() ? before.extras[record.index]
                                                                         : std::uint8_t{kAnyExtras});
    };
    // Icons and names extend the same rectangle. If either comparison fails, what was gathered so
    // far is given up for a full repaint.
    if (!addChanged(changed, before.records->icons, records.icons, footprint, offset) ||
        !addChanged(changed, before.records->names, records.names, PaletteStripNamesView::footprint, offset)) {
        return std::nullopt;
    }
    return changed;
}

void PaletteItemStripView::paintCellDecorations(QPainter& painter, const ui::EnvironmentValues& environment) {
    // The smaller count is used because presented rectangles may number fewer than the items.
    const std::size_t n = std::min(cells_.items.size(), cells_.hitRects.size());
    const double iconSize = frame_.metrics().iconSize * frame_.metrics().runtimeScale();
    for (std::size_t i = 0; i < n; ++i) {
        const PalettePresentationItem& item = cells_.items[i];
        const bool hidden = presentationItemIDMatches(item.id, state_.hiddenItemID);
        const bool transitioning = cells_.transitioningItemIDs.contains(item.id);
        // Past this point both flags are false, so the checks below see cells that are neither
        // hidden nor in transition.
        if (hidden || transitioning) {
            continue;
        }
        const PaletteItemCellContext cell = stripCellContext(cells_, frame_, state_, i);
        // The outline and the button are computed relative to the cell; adding this corner brings
        // them into strip coordinates.
        const QPointF origin(cell.hitRect.minX(), cell.hitRect.minY());
        if (showsSpacerOutline(item, cell.isEditing, hidden)) {
            const Rect outline = spacerOutlineRect(cell);
            const QColor color =
                nameColor(nameColorChoice(state_.configuration.appearance.nameTextColorMode, state_.nameTextShade),
                          state_.configuration.appearance);
            paintSpacerOutline(
                painter, *services_.measurement,
                QRectF(origin.x() + outline.minX(), origin.y() + outline.minY(), outline.width(), outline.height()),
                spacerKindOf(item).value_or(PaletteSpacerKind::regular), iconSize, color, environment.displayScale);
        }
        if (showsRemovalButton(item, state_.showsItemRemovalButtons, transitioning)) {
            // The button is given by its centre. With the cell at x 100, a centre at 30 and a size
            // of 20, its left edge lies at 100 + 30 - 10 = 120.
            const double size = removalButtonSize(iconSize);
            const Point centre = removalButtonCentre(cell);
            paintRemovalButton(painter, *services_.symbols,
                               QRectF(origin.x() + centre.x - size / 2, origin.y() + centre.y - size / 2, size, size));
        }
    }
}

// Runs apart from paint because the copies may leave the strip. No cell transform is set here, so
// position and scale are worked into each square directly.
void PaletteItemStripView::paintLaunchCopies(QPainter& painter, QPointF stripOrigin,
                                             const ui::EnvironmentValues& environment) {
    const ArtworkLayerRecords& records = artworkRecords();
    IconPaintResources resources{artwork_, std::nullopt, *services_.symbols, *services_.measurement,
                                 environment.colorScheme};
    for (const IconLayerRecord& record : records.icons) {
        const PalettePresentationItem& item = cells_.items[record.index];
        const PaletteLaunchingIcon* launching = launching_.atCell(record.index);
        // Takes exactly the cells whose icon paint treated as bouncing, so an icon is not drawn
        // both in its cell and as a copy.
        if (!launching || !launching->hidesIcon()) {
            continue;
        }
        const PaletteLaunchAnimationAnchor* anchor = launching->anchor();
        if (!anchor || !anchor->isCopyVisible()) {
            continue;
        }
        const Point travel = anchor->translation();
        const double side = record.size * record.scale;
        // The vertical travel is subtracted because Qt's y axis points down: with the centre at y
        // 100, a side of 48 and a travel of 20, the top lies at 100 - 24 - 20 = 56, above its
        // resting place at 76.
        const QRectF square(stripOrigin.x() + cells_.transitionOffset.width + record.center.x - side / 2 + travel.x,
                            stripOrigin.y() + cells_.transitionOffset.height + record.center.y - side / 2 - travel.y,
                            side, side);
        const PaletteItemIconView view = iconView(record, iconPreparationSize());
        (void)services_.iconCache->iconRevision(item);
        // Resolved from the cache directly, leaving the images that resolvedIcons_ holds for the
        // cells as they are.
        const Image icon = services_.iconCache->resolveIcon(item, view.renderingSize, view.preparationSize,
                                                            appearanceOf(environment.colorScheme), false, false);
        paintIconArtwork(painter, view, icon, square, resources);
    }
}

// Setting the same id again does nothing, so repeated calls cause no redraw.
void PaletteItemStripView::setPressedItemID(std::optional<PalettePresentationItemID> id) {
    if (pressedItemID_ != id) {
        pressedItemID_ = std::move(id);
        // Traits and records both depend on the pressed item. They are dropped before the signal,
        // since a listener may ask for the records at once.
        traits_.clear();
        records_.reset();
        redraw_.emit();
    }
}

bool PaletteItemStripView::defersMoveWindowRestoration(Point point) const {
    const std::optional<std::size_t> index = stripCellAt(cells_, state_, point);
    // A point outside the cells gives false. The namespace is spelled out because the member of
    // the same name would otherwise hide the free function.
    return index && zelmar::defersMoveWindowRestoration(cells_.items[*index], state_.editingMode.has_value());
}

// This and the three handlers below forward to presses_, which reports the pressed item back
// through the setPressedItemID callback it received in the constructor.
bool PaletteItemStripView::mousePressed(Point point, std::uint64_t modifierFlags, bool secondary) {
    return presses_.mousePressed(point, modifierFlags, secondary);
}

bool PaletteItemStripView::marginPressed(std::size_t index, const Rect& target, Point point,
                                         std::uint64_t modifierFlags, bool secondary) {
    return presses_.marginPressed(index, target, point, modifierFlags, secondary);
}

bool PaletteItemStripView::mouseDragged(Point point) {
    return presses_.mouseDragged(point);
}

bool PaletteItemStripView::mouseReleased(Point point, std::uint64_t modifierFlags, bool secondary) {
    return presses_.mouseReleased(point, modifierFlags, secondary);
}

} // namespace zelmar
