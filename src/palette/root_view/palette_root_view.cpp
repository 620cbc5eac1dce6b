/*
 * Turns the palette's model, drop state and window presentation into animated frames, and sends
 * mouse events back to the strip. A refresh sets the targets of the animated values, and
 * refreshPointer those of the magnification. For a repaint, changedRegion prepares a frame and
 * works out what differs from the last one; paint draws that frame or prepares its own. Finally
 * finishFrame reports the layout and keeps the frame for the next comparison. Layout buffers are
 * reused by inputsRevision_, which has to rise whenever anything but the magnification changes.
 * Mouse positions are judged against the last finished frame.
 */
#include "palette/root_view/palette_root_view.h"

#include "platform/qt/qt_color.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <limits>

#include "layout/geometry/presentation/empty_placeholder_geometry.h"
#include "layout/geometry/presentation/strip_cell_frames.h"
#include "palette/item_views/names/palette_item_name_text_view.h"
#include "palette/item_views/strip/palette_empty_placeholder_view.h"
#include "palette/root_view/background/palette_background_corners.h"
#include "palette/root_view/layout/palette_root_frame.h"
#include "palette/root_view/outline/palette_edit_outline_view.h"
#include "palette/window/panel/palette_panel.h"
#include "platform/qt/qt_modifier_flags.h"

namespace zelmar {
namespace {

// No flip is made: minY becomes the top edge, so the rectangle must already be in coordinates that
// grow downward, unlike the envelope and the screen frames.
QRectF qRect(const Rect& rect, QPointF origin = {}) {
    return {origin.x() + rect.minX(), origin.y() + rect.minY(), rect.width(), rect.height()};
}

std::vector<PalettePresentationItemID> identities(const std::vector<PalettePresentationItem>& items) {
    std::vector<PalettePresentationItemID> ids;
    ids.reserve(items.size());
    for (const PalettePresentationItem& item : items) {
        ids.push_back(item.id);
    }
    return ids;
}

} // namespace

PaletteRootView::PaletteRootView(PaletteRootViewServices services, PaletteRootViewInputs inputs, QWidget* parent)
    : ui::ObservedWidget(parent), services_(std::move(services)), inputs_(std::move(inputs)),
      values_(*services_.items.animator), progress_(*services_.items.animator, 0.0),
      displayedItems_(
          [this](const auto&, const auto&) { inputs_.dropState->arrangePresentedItems(*inputs_.model, false); }),
      background_(*services_.coreAnimation), reports_(inputs_.presentation, inputs_.dropDestination) {
    PaletteItemStripHandlers handlers;
    handlers.onPrimaryClick = [this](const PalettePresentationItem& item, std::uint64_t flags) {
        handlePrimaryClick(*inputs_.model, inputs_.actions, item, flags);
    };
    handlers.onCustomizeItem = [this](const PalettePresentationItem& item, const Rect& anchor) {
        handleCustomizeItem(*inputs_.model, inputs_.actions, item, anchor);
    };
    handlers.transitions = inputs_.transitions;
    handlers.contextMenuWindow = [this] { return contextMenuWindow(); };
    strip_ =
        std::make_unique<PaletteItemStripView>(inputs_.model, inputs_.dropState, services_.items, inputs_.actions.items,
                                               std::move(handlers), inputs_.drawingSpace.get());
    nameSampler_ = PaletteAutomaticNameSampler::create(
        inputs_.model, services_.items.wallpaper, *services_.items.mainExecutor,
        [this] { return environmentValues().colorScheme == ui::ColorScheme::dark; });
    // The pointer and the animations move cells and the plate's ends: only what they move is
    // repainted.
    setRepaintsChangedRegion(true);
    redrawPartlyOn(values_.changed());
    // Animated values feed the layout, so each change makes the kept layouts stale. The
    // magnification progress is left out on purpose: a layout of the same revision is reused and
    // only its magnification is worked out again.
    valuesChanged_ = values_.changed().connect([this] { ++inputsRevision_; });
    redrawPartlyOn(progress_.changed());
    redrawOn(strip_->redraw());
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(false);
    if (inputs_.presentation) {
        // Window points are AppKit's, from the window's bottom left.
        inputs_.presentation->itemViewDefersMoveWindowRestoration = [this](Point windowPoint) {
            const QWidget* top = window();
            // In a window 400 points high, a point 30 above the bottom becomes y = 370 from the
            // top.
            const QPointF local = mapFrom(top, QPointF(windowPoint.x, top->height() - windowPoint.y));
            if (!rect().contains(local.toPoint())) {
                return false;
            }
            // The margins date from the last reported frame, while the cells may have changed
            // since, so the index is checked before it is used.
            if (const std::optional<ClickableMarginView::Target> target = marginTargetAt(local)) {
                return target->index < strip_->cells().items.size() &&
                       zelmar::defersMoveWindowRestoration(strip_->cells().items[target->index],
                                                           strip_->state().editingMode.has_value());
            }
            return strip_->defersMoveWindowRestoration(stripPoint(local));
        };
        inputs_.presentation->cancelItemPress = [this] { strip_->cancelPendingPress(); };
        inputs_.presentation->layoutContentNow = [this] { reportLayoutNow(); };
    }
    ui::notifyDrawnElementsChanged(*this);
}

// The three callbacks hold a plain this inside an object the view shares with others. Clearing
// them here keeps the presentation from calling into a destroyed view.
PaletteRootView::~PaletteRootView() {
    if (inputs_.presentation) {
        inputs_.presentation->itemViewDefersMoveWindowRestoration = nullptr;
        inputs_.presentation->cancelItemPress = nullptr;
        inputs_.presentation->layoutContentNow = nullptr;
    }
}

// Lays out and reports without a paint, for the presentation's layoutContentNow and for the posted
// geometry report. Refreshing first makes the frame follow the current model. A frame already
// waiting in prepared_ stays intact, because prepareFrame avoids that slot.
void PaletteRootView::reportLayoutNow() {
    refreshNow();
    // Reported as a drawn frame is, but not drawn: the next paint still compares with what the
    // window shows.
    PreparedFrame* const drawn = painted_;
    finishFrame(prepareFrame());
    painted_ = drawn;
}

ui::EnvironmentValues PaletteRootView::environmentValues() const {
    const ui::Environment* environment = this->environment();
    return environment ? environment->values() : ui::EnvironmentValues{};
}

// Without a viewport the view's own bounds take its place, with the origin at zero, so layout
// works in a view that has no window presentation.
Rect PaletteRootView::envelopeFrame() const {
    if (viewport_) {
        return viewport_->envelopeFrame;
    }
    return {0, 0, static_cast<double>(width()), static_cast<double>(height())};
}

// Collects what a layout needs beyond the animated values, the metrics and the items. It reads the
// strip's state, so within a refresh it is only right once the strip has been refreshed.
PaletteRenderedLayoutContext PaletteRootView::layoutContext() const {
    const ItemTransitions& transitions = inputs_.model->itemTransitions();
    const auto& gap = strip_->state().gap;
    PaletteRenderedLayoutContext context;
    context.edge = strip_->state().configuration.edge;
    context.magnificationAmount = strip_->state().configuration.appearance.magnificationAmount;
    context.contentLengthAlignment = inputs_.model->geometry().contentLengthAlignment();
    context.hasItemTransition = transitions.presentation().has_value();
    context.gap = gap ? std::optional(gap->gap) : std::nullopt;
    context.hiddenItemID = strip_->state().hiddenItemID;
    context.hasWindowPresentation = inputs_.presentation != nullptr;
    context.drawingScreenFrame = drawingScreenFrame_;
    return context;
}

void PaletteRootView::refresh(const ui::Transaction& transaction) {
    // Raised without asking what changed. Kept layouts and held values are reused only at an equal
    // revision, so a raise too many costs a new layout, while one too few would show an old one.
    ++inputsRevision_;
    PaletteModel& model = *inputs_.model;
    PaletteDropState& drop = *inputs_.dropState;
    const ui::EnvironmentValues environment = environmentValues();
    const std::optional<PaletteWindowViewport> viewport =
        inputs_.presentation ? inputs_.presentation->viewport() : std::nullopt;
    const std::optional<Rect> drawnScreenFrame =
        inputs_.presentation ? inputs_.presentation->drawingScreenFrame() : std::nullopt;
    std::vector<PalettePresentationItem> items = drop.excludeInsertionPreviewItems(model);
    PaletteMetrics metrics = model.layoutMetrics();
    // What a frame draws follows from these and the strip's state; the pointer alone moves its cells.
    const bool sameLook = viewport_ == viewport && items_ == items && metrics_ == metrics &&
                          drawingScreenFrame_ == drawnScreenFrame && environment_ == environment;
    // Stored only now, because sameLook had to compare the new values with the ones being
    // replaced.
    viewport_ = viewport;
    items_ = std::move(items);
    metrics_ = std::move(metrics);
    drawingScreenFrame_ = drawnScreenFrame;
    environment_ = environment;
    // The strip's refresh stands first in the condition so that it always runs. With the operands
    // swapped, a changed look would skip it and the code below would read the strip's old state.
    if (strip_->refresh(transaction, environment) || !sameLook) {
        repaintWhole();
    }
    const PaletteItemStripView::ObservedState& state = strip_->state();

    const Rect target = viewport ? viewport->targetFrame : envelopeFrame();
    const PaletteAnimationValues values = targetAnimationValues(
        items_, metrics_, target, state.transition, state.gap ? std::optional(state.gap->gap) : std::nullopt,
        state.gap ? state.gap->scale : 0, state.hiddenItemID);

    ui::Transaction content = contentAnimation_.apply(
        transaction, values,
        paletteContentAnimation(viewport ? std::optional(viewport->animation) : std::nullopt,
                                state.transition && state.transition->hasStarted, state.gap.has_value()));
    // A gap that appears opens from its own scale: the change that brings it does not animate.
    if (hadGap_ != state.gap.has_value()) {
        hadGap_ = state.gap.has_value();
        // hadGap_ already holds the new state here. A gap that appears therefore switches
        // animation off, while one that goes away leaves the flag as it was and may still close
        // with an animation.
        content.disablesAnimations = content.disablesAnimations || hadGap_;
    }
    // A new viewport's move reports its end once every animation it started has finished.
    if (viewport && animatedRevision_ != viewport->revision) {
        // Remembered even when the viewport brings no animation, so that later refreshes with the
        // same revision attach no second completion. The completion holds the presentation weakly,
        // as the animations may end after it has gone.
        animatedRevision_ = viewport->revision;
        if (viewport->animation) {
            content.completion = std::make_shared<ui::AnimationCompletion>(
                *services_.items.mainExecutor,
                [presentation = std::weak_ptr<PaletteWindowFramePresentation>(inputs_.presentation),
                 revision = viewport->revision] {
                    if (const auto alive = presentation.lock()) {
                        alive->contentTransitionDidComplete(revision);
                    }
                });
        }
    }
    // Comes after the changes to content above: the completion and the disabled animations take
    // effect only through the transaction handed over here.
    values_.setTarget(values, content);

    // Cells must not grow under the pointer while a gap is open, an item is hidden or a drag or
    // drop is under way. The result is kept in magnificationAllowed_ and magnificationAnimation_,
    // which refreshPointer reads, so a pointer that rests still meets the latest rule.
    const bool suppressed = state.gap || state.hiddenItemID || drop.isDropSessionActive() ||
                            (services_.dragSessions && services_.dragSessions->active());
    magnificationAllowed_ = state.configuration.appearance.magnificationEnabled && !suppressed;
    magnificationAnimation_ =
        suppressed || environment.reduceMotion ? std::nullopt : std::optional(ui::Animation::easeInOut(0.15));

    // Has to follow setTarget, since the geometry is laid out from the values' targets and not
    // from where the animation stands now.
    updateTargetWindowGeometry();
    displayedItems_.update(identities(model.displayedPresentationItems()));
    if (std::optional<PaletteAlerts::Presentation> alert = alerts_.update(model)) {
        presentAlert(std::move(*alert));
    }
    if (inputs_.reportTooltipContent) {
        PaletteTooltipContent tooltips = tooltipContent(model, drop, services_.dragSessions, strip_->pressedItemID());
        // Refreshes are frequent and seldom touch the tooltips, so equal content is not reported
        // again.
        if (reportedTooltipContent_ != tooltips) {
            reportedTooltipContent_ = tooltips;
            inputs_.reportTooltipContent(tooltips);
        }
    }
}

// Follows the pointer without raising inputsRevision_, so a moving pointer leaves the rest of the
// layout reusable. Without a presentation there is no pointer, and the progress heads for 0.
void PaletteRootView::refreshPointer(const ui::Transaction& transaction) {
    std::optional<Point> currentPointer;
    if (inputs_.presentation) {
        const PaletteWindowFramePresentation::MagnificationPointer& pointer =
            inputs_.presentation->magnificationPointer();
        currentPointer = pointer.current;
        // Drawn frames magnify round this anchor, also while the progress runs back to 0 and there
        // is no current pointer. The target geometry uses the current pointer instead.
        anchorPointer_ = pointer.anchor;
    }
    const bool targeted = currentPointer && magnificationAllowed_;
    progress_.setTarget(targeted ? 1.0 : 0.0,
                        magnificationTargetAnimation_.apply(transaction, targeted, magnificationAnimation_));
    if (currentPointer_ != currentPointer) {
        currentPointer_ = currentPointer;
        updateTargetWindowGeometry();
    }
}

// Works out where the palette and its cells will stand once the animations end. It is dropped when
// minimized windows are not shown or an item transition has started, and that loss is reported
// once, only if there was a geometry to lose.
void PaletteRootView::updateTargetWindowGeometry() {
    const PaletteItemStripView::ObservedState& state = strip_->state();
    const std::optional<ItemTransitionPresentation>& transition = inputs_.model->itemTransitions().presentation();
    if (!state.configuration.showsMinimizedWindows || (transition && transition->hasStarted)) {
        if (targetWindowGeometry_) {
            targetWindowGeometry_.reset();
            reportTargetGeometry();
        }
        return;
    }
    // The palette at its target values, magnified where the pointer is now when it will be.
    const PaletteAnimationValues& target = values_.target();
    const bool targeted = currentPointer_ && magnificationAllowed_;
    const Rect envelope = envelopeFrame();
    const PaletteRenderedLayout layout =
        renderedLayout(target, metrics_, items_, currentPointer_, envelope, targeted ? 1.0 : 0.0, layoutContext());
    PaletteTargetWindowGeometry geometry;
    // The target centre is turned into a corner: a centre x of 500 and a width of 300 put the left
    // edge at 350.
    geometry.frame = Rect(target.center.x - layout.windowSize.width / 2, target.center.y - layout.windowSize.height / 2,
                          layout.windowSize.width, layout.windowSize.height);
    geometry.layoutFrame = viewport_ ? viewport_->targetFrame : envelope;
    PresentationItemIDs identities;
    // A transition that gets this far has not started yet, so the identities come from the items
    // it will lead to, while the artwork frames below are keyed by the items laid out now.
    for (const PalettePresentationItem& item : transition ? transition->targetItems : items_) {
        geometry.itemIDs.push_back(item.id);
        identities.insert(item.id);
    }
    const std::vector<Rect> frames = layout.itemFramesInScreen();
    std::unordered_map<PalettePresentationItemID, Rect> artwork;
    for (std::size_t i = 0; i < items_.size() && i < frames.size(); ++i) {
        artwork.emplace(items_[i].id, frames[i]);
    }
    geometry.artworkFrames = visibleItemFrames(artwork, identities, target);
    if (targetWindowGeometry_ != geometry) {
        targetWindowGeometry_ = std::move(geometry);
        reportTargetGeometry();
    }
}

void PaletteRootView::reportTargetGeometry() {
    // A window that paints reports the geometry with the frame that draws it, which every change
    // that brought it schedules. One that does not (a palette hidden at its edge, a window not yet
    // shown) lays out and reports in a turn of its own, outside the refresh that found it: windows
    // minimized into a hidden palette still fly to its cells.
    if (paintsWhenChanged()) {
        targetGeometryAwaitsPaint_ = true;
        return;
    }
    // The executor is tested first, so the flag is not set when nothing can be posted; it would
    // then block later reports. The exchange folds several changes within one turn into a single
    // report.
    if (!services_.items.mainExecutor || std::exchange(targetGeometryReportPosted_, true)) {
        return;
    }
    services_.items.mainExecutor->post([view = QPointer<PaletteRootView>(this)] {
        if (view) {
            // Cleared before the report, because its refresh may find yet another geometry, which
            // must be able to post again.
            view->targetGeometryReportPosted_ = false;
            view->reportLayoutNow();
        }
    });
}

// Taking the flag down with the exchange means a geometry already reported by a paint is not
// reported a second time when the view hides.
void PaletteRootView::hideEvent(QHideEvent* event) {
    ObservedWidget::hideEvent(event);
    // Hidden before the frame that would have reported it: reported as a hidden window's is.
    if (std::exchange(targetGeometryAwaitsPaint_, false)) {
        reportTargetGeometry();
    }
}

void PaletteRootView::presentAlert(PaletteAlerts::Presentation presentation) {
    if (!services_.alerts) {
        return;
    }
    const platform::WindowNumber window = inputs_.windowNumber ? inputs_.windowNumber() : platform::WindowNumber{};
    const PaletteAlerts::Kind kind = presentation.kind;
    // The sheet may close after the view is gone; nothing is left to clear then.
    services_.alerts->beginSheet(
        presentation.alert, window,
        [view = QPointer<PaletteRootView>(this), kind,
         alive = std::weak_ptr<PaletteModel>(inputs_.model)](platform::ModalResponse response) {
            const std::shared_ptr<PaletteModel> model = alive.lock();
            if (!view || !model) {
                return;
            }
            // Turns the response into a button index: the first button's code gives 0 and the next
            // one 1. Any lower code becomes the largest size_t, which matches no button.
            const std::size_t button = response >= platform::kAlertFirstButtonReturn
                                           ? static_cast<std::size_t>(response - platform::kAlertFirstButtonReturn)
                                           : std::numeric_limits<std::size_t>::max();
            view->alerts_.close(*model, view->inputs_.actions, kind, button);
            view->invalidate();
        });
}

std::optional<ContextMenuSourceWindow> PaletteRootView::contextMenuWindow() const {
    const std::shared_ptr<PalettePanel> panel = inputs_.presentation ? inputs_.presentation->panel.lock() : nullptr;
    if (!panel) {
        return std::nullopt;
    }
    ContextMenuSourceWindow window;
    ContextMenuSourceWindow::Palette palette;
    palette.presentedFrame = panel->presentedFrame();
    // The metrics are set only once the window has presented a geometry; before that the menu gets
    // the panel's frame alone.
    if (const auto& geometry = inputs_.presentation->presentedGeometry()) {
        palette.presentedMetrics = geometry->metrics;
    }
    palette.reservationDockPosition = inputs_.contextMenuReservationDockPosition;
    window.palette = std::move(palette);
    return window;
}

// Fills the frame and returns the values it was laid out from. The reference points to the
// animated values, to heldValues_ or to sampled, which the caller owns so that it outlives this
// call. The caller must use it before the values change again.
const PaletteAnimationValues& PaletteRootView::drawnFrame(Frame& frame,
                                                          std::optional<PaletteAnimationValues>& sampled) {
    const PaletteAnimationValues* values = &values_.value();
    if (viewport_ && viewport_->suppressesContentAnimation) {
        // The palette stands at its target's place and size; made again only when the values are.
        if (!heldValues_ || heldValues_->first != inputsRevision_) {
            // Only centre and size jump to their targets; scales, gaps and the rest keep
            // animating. The animated values raise the revision when they change, so a copy kept
            // for an equal revision is still current.
            heldValues_.emplace(inputsRevision_, *values);
            heldValues_->second.center = values_.target().center;
            heldValues_->second.size = values_.target().size;
        }
        values = &heldValues_->second;
    }
    double progress = progress_.value();
    if (inputs_.samplePresentation) {
        std::pair<PaletteAnimationValues, double> sample = inputs_.samplePresentation(*values, progress);
        sampled = std::move(sample.first);
        progress = sample.second;
        values = &*sampled;
        // Sampled values may differ on every frame.
        ++inputsRevision_;
    }
    const Rect envelope = envelopeFrame();
    // The buffers of a frame laid out at the same revision hold all but the magnification already.
    layouts_.layOut(frame.layout, inputsRevision_, *values, metrics_, items_, anchorPointer_, envelope, progress,
                    layoutContext(), frame.layoutRevision);
    // Stored with the slot, so that when its buffers are lent out again layOut can tell whether
    // they still fit the revision asked for.
    frame.layoutRevision = layouts_.revision();
    frame.center = values->center;
    frame.progress = progress;
    // The centre is measured upward and the painter's y runs downward, hence maxY minus the
    // centre. With minX 100, maxY 900, a centre of (400, 60) and a layout of 300 by 80, the origin
    // is (150, 800).
    frame.origin = QPointF(values->center.x - envelope.minX() - frame.layout.windowSize.width / 2,
                           envelope.maxY() - values->center.y - frame.layout.windowSize.height / 2);
    return *values;
}

// Lays out a frame and hands its geometry to the strip without drawing. At most two slots are
// taken, by painted_ and prepared_, so frames_ needs at least three for the search to find a free
// one.
PaletteRootView::PreparedFrame& PaletteRootView::prepareFrame() {
    // A slot neither painted last nor waiting to be painted lends its buffers; every field is set
    // again below.
    PreparedFrame& prepared = *std::find_if(frames_.begin(), frames_.end(), [this](const PreparedFrame& slot) {
        return &slot != painted_ && &slot != prepared_;
    });
    prepared.environment = environmentValues();
    const PaletteItemStripView::ObservedState& state = strip_->state();
    const PaletteAppearance& appearance = state.configuration.appearance;
    const PaletteEdge edge = state.configuration.edge;
    const bool horizontal = isHorizontal(edge);
    std::optional<PaletteAnimationValues> sampled;
    const PaletteAnimationValues& values = drawnFrame(prepared.frame, sampled);
    const Frame& frame = prepared.frame;
    const PaletteRenderedLayout& layout = frame.layout;
    const PaletteMetrics& metrics = layout.metrics;
    // Stays true at rest while magnification is enabled, and after it is switched off until the
    // progress has run down to 0, so the cells do not snap back halfway.
    const bool magnificationActive = frame.progress > 0 || appearance.magnificationEnabled;
    const QPointF origin = frame.origin;
    prepared.background = magnifiedBackgroundRect(layout);
    prepared.plate = qRect(prepared.background, origin);

    // Where the plate lies on screen: the materials blur the wallpaper behind it.
    prepared.backgroundInScreen.reset();
    if (layout.contentOriginInScreen) {
        // The screen conversion starts from the content's logical origin, so that is taken off
        // first. Without a content origin on screen the position stays empty, as it was just
        // reset.
        const Rect inContent =
            prepared.background.offsetBy(-layout.logicalContentOrigin.x, -layout.logicalContentOrigin.y);
        prepared.backgroundInScreen = layout.toScreen(inContent);
    }
    PaletteBackgroundInputs& backgroundInputs = prepared.backgroundInputs;
    // The slot still holds an older frame's inputs. They are cleared because systemColors is only
    // filled in when the service exists.
    backgroundInputs = {};
    backgroundInputs.appearance = appearance;
    backgroundInputs.edge = edge;
    backgroundInputs.anchor = inputs_.model->geometry().currentAnchor();
    backgroundInputs.isBumpedFromCorner = inputs_.model->geometry().isBumpedFromCorner();
    backgroundInputs.liquidGlassTintAmount = services_.liquidGlassTintAmount ? services_.liquidGlassTintAmount() : 0.5;
    backgroundInputs.currentVersion = services_.currentVersion;
    if (services_.systemColors) {
        backgroundInputs.systemColors = services_.systemColors();
    }

    const QPointF body = origin + QPointF(layout.bodyFrame.minX(), layout.bodyFrame.minY());
    prepared.stripOrigin = body + QPointF(layout.itemContentFrame.minX(), layout.itemContentFrame.minY());
    const double outset = magnificationClipOutset(metrics, frame.progress);
    // Magnified cells reach beyond the body, so the clip grows with the progress and does not cut
    // them off.
    prepared.stripClip = qRect(layout.bodyFrame, origin).adjusted(-outset, -outset, outset, outset);
    prepared.showsPlaceholder = showsEmptyPlaceholder(state.displayedItems.empty(), state.hiddenItemID);
    if (stripGeometryRevision_ != frame.layoutRevision) {
        // Made once per laid-out revision; the frames of one revision share it.
        auto geometry = std::make_shared<PaletteItemStripGeometry>();
        // Written into a new object and not into the last one, so anything still holding the
        // earlier geometry sees it unchanged.
        geometry->metrics = metrics;
        geometry->presentedItemScales = values.itemScales;
        geometry->presentedGapOffsets = values.gapOffsets;
        geometry->presentedGapScale = values.gapScale;
        geometry->presentedCellRects = layout.cells;
        geometry->renderedContentLength =
            horizontal ? layout.contentGeometry.bodyFrame.width() : layout.contentGeometry.bodyFrame.height();
        geometry->transitionLengthAlignment = inputs_.model->geometry().contentLengthAlignment();
        geometry->contentOrigin = layout.contentOrigin;
        stripFrame_.geometry = std::move(geometry);
        stripGeometryRevision_ = frame.layoutRevision;
    }
    const double presentedScale = metrics.runtimeScale();
    // The scale of the frame before is one of the inputs, so the result depends on the frames'
    // order. Zero means no frame has been made yet, and the presented scale starts the series.
    iconRenderingScale_ = iconRenderingScale(iconRenderingScale_ > 0 ? iconRenderingScale_ : presentedScale,
                                             presentedScale, values_.target().runtimeScale);
    stripFrame_.iconRenderingSize =
        iconRenderingSize(metrics, frame.progress, magnificationActive, iconRenderingScale_);
    if (!magnificationActive) {
        stripFrame_.magnification.reset();
    } else if (stripFrame_.magnification) {
        // Into the buffers of the frame before.
        *stripFrame_.magnification = layout.magnification;
    } else {
        stripFrame_.magnification = layout.magnification;
    }
    stripFrame_.contentOriginInScreen = layout.contentOriginInScreen;
    // The strip must have this frame before changedRegion asks it which cells changed, and before
    // paint draws them.
    strip_->present(stripFrame_);
    return prepared;
}

// Tells whether two frames differ at most in their cells and in the plate's rectangle, the only
// differences changedRegion can narrow down. A placeholder in either frame forces a full repaint,
// since the strip's cells say nothing about it.
bool PaletteRootView::drawsAlike(const PreparedFrame& before, const PreparedFrame& now) {
    const PaletteBackgroundInputs& a = before.backgroundInputs;
    const PaletteBackgroundInputs& b = now.backgroundInputs;
    const bool samePlateLook = a.appearance == b.appearance && a.edge == b.edge && a.anchor == b.anchor &&
                               a.isBumpedFromCorner == b.isBumpedFromCorner &&
                               a.liquidGlassTintAmount == b.liquidGlassTintAmount &&
                               a.currentVersion == b.currentVersion && a.systemColors == b.systemColors;
    // The plate shows the wallpaper behind it: moved on screen but not in the window, it changes.
    const bool plateMovedAlone = before.plate == now.plate && before.backgroundInScreen != now.backgroundInScreen;
    return samePlateLook && !plateMovedAlone && before.environment == now.environment &&
           before.stripClip == now.stripClip && before.stripOrigin == now.stripOrigin && !before.showsPlaceholder &&
           !now.showsPlaceholder;
}

QRegion PaletteRootView::changedRegion() {
    // Kept for the paint that follows, so the region and the drawing come from the same layout.
    prepared_ = &prepareFrame();
    if (!painted_ || !drawsAlike(*painted_, *prepared_)) {
        return rect();
    }
    // The strip answers with no value when it cannot limit its changes to a rectangle; an empty
    // rectangle, in contrast, means no cell needs repainting.
    const std::optional<QRect> cells = strip_->changedSincePaint(prepared_->stripOrigin, prepared_->environment);
    if (!cells) {
        return rect();
    }
    // One rectangle, made without regions: the repaint covers the bounding rectangle anyway.
    QRect changed = *cells & prepared_->stripClip.toAlignedRect();
    if (painted_->plate != prepared_->plate || painted_->backgroundInScreen != prepared_->backgroundInScreen) {
        // Smoothed edges reach a pixel beyond the plate.
        const QRect plate = painted_->plate.united(prepared_->plate).toAlignedRect().adjusted(-2, -2, 2, 2);
        // An empty rectangle is replaced and not united, so its position cannot stretch the area.
        changed = changed.isEmpty() ? plate : changed.united(plate);
    }
    if (changed.isEmpty()) {
        // Drawn as it is: no paint follows, but what the frame places and reports still goes out.
        finishFrame(*std::exchange(prepared_, nullptr));
        // What the window shows already matches this frame, so it now counts as the painted one
        // and later frames are compared with it.
        return {};
    }
    return changed;
}

// Asks for the size at full progress, whatever the magnification is at the moment.
double PaletteRootView::magnifiedIconRenderingSize() const {
    return iconRenderingSize(stripFrame_.metrics(), 1, true);
}

void PaletteRootView::paint(QPainter& painter) {
    PreparedFrame* asked = std::exchange(prepared_, nullptr);
    // The frame from changedRegion is used only if this paint is limited to the changed region; a
    // paint for another reason lays out afresh. Taking prepared_ out first frees its slot either
    // way.
    PreparedFrame& prepared = asked && paintsChangedRegion() ? *asked : prepareFrame();
    const ui::EnvironmentValues& environment = prepared.environment;
    const PaletteItemStripView::ObservedState& state = strip_->state();
    const PaletteAppearance& appearance = state.configuration.appearance;
    const PaletteEdge edge = state.configuration.edge;
    const Frame& frame = prepared.frame;
    const PaletteRenderedLayout& layout = frame.layout;
    const PaletteMetrics& metrics = layout.metrics;
    const Rect& background = prepared.background;
    const QPointF origin = frame.origin;
    const PaletteBackgroundInputs& backgroundInputs = prepared.backgroundInputs;

    ui::MaterialContext material;
    material.colorScheme = environment.colorScheme;
    material.reduceTransparency = environment.reduceTransparency;
    // What the plate kept to draw it magnified is the size of the magnified palette, and what lies
    // behind it is needed only when it is drawn again: at rest both are let go, to be made again
    // (what lies behind the plate alone) when the palette next paints.
    const bool atRest = !isAnimating() && progress_.value() == 0;
    if (progress_.value() > 0) {
        ++magnifiedPaints_;
    }
    background_.setAtRest(atRest);
    background_.paint(painter, prepared.plate, prepared.backgroundInScreen, backgroundInputs, material,
                      services_.items.wallpaper);
    // Released only after the plate has been painted, since that painting may still need the
    // images.
    if (atRest) {
        background_.releaseChangingPlateImages();
    }

    // Drawn after the plate and before the strip, so the cells lie on top. It is built from the
    // magnified plate's rectangle and corners, so the outline follows the plate as it grows.
    if (state.editingMode) {
        const double radius = paletteBackgroundRadius(appearance, edge, background.size);
        const PaletteBackgroundCorners corners = paletteBackgroundCorners(appearance, edge, backgroundInputs.anchor,
                                                                          backgroundInputs.isBumpedFromCorner, radius);
        PaletteEditOutlineView outline;
        const Color accent = appearance.resolvedAccentColor(backgroundInputs.systemColors);
        outline.accentColor = platform::qt::toQColor(accent);
        outline.cornerRadii = corners.radii;
        outline.cornerStyle = appearance.cornerStyle;
        outline.edge = edge;
        outline.bodyFrame = qRect(background, origin);
        outline.moveTabMetrics = metrics.editMoveTabMetrics();
        outline.showsMoveTabs = inputs_.model->pointerIsInsideWindow();
        outline.paint(painter);
    }

    const QPointF items = prepared.stripOrigin;
    painter.save();
    // Intersecting keeps the clip the painter came with, so a partial repaint stays within its
    // region.
    painter.setClipRect(prepared.stripClip, Qt::IntersectClip);
    if (prepared.showsPlaceholder) {
        PaletteEmptyPlaceholderView{metrics, nameColorForShade(appearance, state.nameTextShade),
                                    environment.displayScale}
            .paint(painter, *services_.items.measurement, items);
    }
    painter.translate(items);
    strip_->paint(painter, environment);
    painter.restore();
    // Comes after the restore so that the bouncing copies are free of the strip's clip. The
    // translation is undone as well, which is why the strip's origin is passed along.
    strip_->paintLaunchCopies(painter, items, environment);
    // Likewise the row sums that measured names moving over the wallpaper: at rest each name's
    // average is kept.
    if (atRest) {
        strip_->releaseNameRowSums();
    }

    finishFrame(prepared);
}

// The common end of a frame, whether it was painted, found unchanged or only laid out for a
// report. It samples the wallpaper for the names, sends the reports and records the frame.
void PaletteRootView::finishFrame(PreparedFrame& prepared) {
    const PaletteItemStripView::ObservedState& state = strip_->state();
    const PaletteAppearance& appearance = state.configuration.appearance;
    const PaletteRenderedLayout& layout = prepared.frame.layout;
    // Sampling is done only when the name shade is taken from the backdrop and the content has a
    // place on screen to sample.
    if (nameSampler_->baselineSamplingAvailable() &&
        appearance.automaticNameTextShade(state.displayedItems.empty(), true) == AutomaticNameShadeSource::backdrop &&
        layout.contentOriginInScreen) {
        const Rect bodyInContent =
            layout.bodyFrame.offsetBy(-layout.logicalContentOrigin.x, -layout.logicalContentOrigin.y);
        nameSampler_->sample(layout.toScreen(bodyInContent));
    }
    // Kept for mouse events and accessibility, which arrive between frames and have to be matched
    // with the cells as last placed.
    lastStripOrigin_ = prepared.stripOrigin;
    const QPointF origin = prepared.frame.origin;
    reports_.report({layout,
                     prepared.frame.layoutRevision,
                     prepared.frame.center,
                     prepared.frame.progress,
                     {origin.x(), origin.y()},
                     {lastStripOrigin_.x(), lastStripOrigin_.y()},
                     items_,
                     state,
                     strip_->cells(),
                     viewport_ ? std::optional(viewport_->revision) : std::nullopt,
                     &targetWindowGeometry_});
    // Marks the slot as in use, so prepareFrame will not overwrite it while the next frame is
    // compared with it.
    painted_ = &prepared;
    targetGeometryAwaitsPaint_ = false;
    announceBadgeChanges();
}

void PaletteRootView::announceBadgeChanges() {
    // Listeners are told only if the badges differ from those last announced, since this runs at
    // the end of each frame.
    if (badgeElements_.announce(strip_->notificationBadges(environment_.displayScale))) {
        ui::notifyDrawnElementsChanged(*this);
    }
}

std::vector<ui::DrawnAccessibleElement> PaletteRootView::accessibleElements() const {
    return PaletteBadgeElements::elements(strip_->notificationBadges(environment_.displayScale), lastStripOrigin_);
}

std::optional<Rect> PaletteRootView::cellFrameInScreen(const PalettePresentationItemID& id) const {
    const PaletteRenderedLayout* layout = lastLayout();
    if (!layout) {
        return std::nullopt;
    }
    const std::vector<Rect> frames = layout->itemFramesInScreen();
    // Frames and items are matched by index, but the frames come from the last layout and items_
    // from the last refresh, so the shorter list sets the limit. An id that is not found gives no
    // value, just as when nothing has been laid out.
    for (std::size_t index = 0; index < items_.size() && index < frames.size(); ++index) {
        if (items_[index].id == id) {
            return frames[index];
        }
    }
    return std::nullopt;
}

// With the strip's origin at (20, 8), a view position of (50, 30) becomes (30, 22).
Point PaletteRootView::stripPoint(QPointF position) const {
    const QPointF local = position - lastStripOrigin_;
    return {local.x(), local.y()};
}

std::optional<ClickableMarginView::Target> PaletteRootView::marginTargetAt(QPointF position) const {
    // Cells come first: where a margin's target overlaps a cell, the press belongs to the cell and
    // no margin is returned.
    if (strip_->hasCellAt(stripPoint(position))) {
        return std::nullopt;
    }
    return reports_.margins().targetAt({position.x(), position.y()});
}

QPointF PaletteRootView::eventPosition(const QMouseEvent& event) const {
    // Maps the global position by where the view stands now, so a window that moved after the
    // event was made does not shift the point.
    return mapFromGlobal(event.globalPosition());
}

void PaletteRootView::mousePressEvent(QMouseEvent* event) {
    const bool secondary = event->button() == Qt::RightButton;
    const QPointF position = eventPosition(*event);
    const Point point = stripPoint(position);
    const std::uint64_t flags = platform::qt::modifierFlagsFromQt(event->modifiers());
    bool taken = false;
    if (event->button() == Qt::LeftButton || secondary) {
        if (const std::optional<ClickableMarginView::Target> target = marginTargetAt(position)) {
            // The target in the strip's coordinates, where the press may be released to click.
            const Rect& band = reports_.margins().frame();
            // The hit area is relative to the margin band: adding the band's corner gives view
            // coordinates, and subtracting the strip's origin gives the strip's. With the band at
            // (0, 60), the strip at (20, 8) and a hit at (30, 0), the bounds start at (10, 52).
            const Rect bounds =
                target->hit.offsetBy(band.minX() - lastStripOrigin_.x(), band.minY() - lastStripOrigin_.y());
            taken = strip_->marginPressed(target->index, bounds, point, flags, secondary);
        } else {
            taken = strip_->mousePressed(point, flags, secondary);
        }
    }
    // An ignored event goes on to the parent widget, so presses the strip does not want, and
    // buttons other than left and right, can be handled there.
    if (!taken) {
        event->ignore();
        return;
    }
    event->accept();
}

void PaletteRootView::mouseMoveEvent(QMouseEvent* event) {
    if (!strip_->mouseDragged(stripPoint(eventPosition(*event)))) {
        event->ignore();
    }
}

void PaletteRootView::mouseReleaseEvent(QMouseEvent* event) {
    const bool secondary = event->button() == Qt::RightButton;
    // The button test comes first, so the strip never hears of the release of a button whose press
    // it was not given.
    if ((event->button() != Qt::LeftButton && !secondary) ||
        !strip_->mouseReleased(stripPoint(eventPosition(*event)), platform::qt::modifierFlagsFromQt(event->modifiers()),
                               secondary)) {
        event->ignore();
    }
}

} // namespace zelmar
