#pragma once

// PaletteRootView: the view at the root of one palette window. It turns the palette model, the drop
// state and the window's frame presentation into what the window shows, back to front: the
// background plate, the edit-mode outline, the item strip (or the empty placeholder) clipped to the
// body and the magnified reach, and above everything the bouncing copies of launching icons.
//
// - It decides the animation target of the whole palette (its animation values) and lets them
//   animate as one record, and animates the magnification progress (0.15 s) when the pointer over
//   the palette turns magnification on or off. Every frame is drawn from the interpolated values
//   through one rendered layout, so nothing inside animates by itself.
// - It reports the geometry it drew (frame on screen, magnified frames, item frames, tooltip
//   regions) to the window's frame presentation for the viewport it drew, and tells the window when
//   the content finished animating to a new viewport.
// - Clicks go to the cell under the pointer, or to the cell beside a click in the palette's margins,
//   and from there to the central model; the alerts of the
//   palette's failed item actions are presented through the platform's alerts.
// - To assistive technologies each notification badge it draws is one element of static text
//   ("Notification badge, 3"), where it was drawn last; the Handoff badge is no element.
// Without a frame presentation (previews, tests) the palette fills the widget, and nothing is
// placed on screen. Main thread only; the services outlive the view.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "display/dock_geometry.h"
#include "dragdrop/drop/palette_drop_destination.h"
#include "dragdrop/margins/clickable_margin_view.h"
#include "dragdrop/session/drag_session_registry.h"
#include "dragdrop/state/palette_drop_state.h"
#include "palette/item_views/strip/palette_item_strip_view.h"
#include "palette/root_view/accessibility/palette_badge_elements_view.h"
#include "palette/root_view/alerts/palette_alerts.h"
#include "palette/root_view/background/palette_background_view.h"
#include "palette/root_view/contrast/palette_automatic_name_sampler.h"
#include "palette/root_view/layout/palette_rendered_layout.h"
#include "palette/root_view/layout/palette_rendered_layout_cache.h"
#include "palette/root_view/reports/palette_frame_reports.h"
#include "palette/root_view/routing/palette_item_routing.h"
#include "palette/window/frame/palette_window_frame_presentation.h"
#include "palette_model/palette_model.h"
#include "platform/ui/alerts.h"
#include "ui/accessibility/drawn_elements_accessibility.h"
#include "ui/animation/animated_value.h"
#include "ui/animation/value_animation.h"
#include "ui/views/observed_widget.h"
#include "ui/views/on_change.h"

namespace zelmar {

// What every palette window's root view shares; all outlive the views.
struct PaletteRootViewServices {
    PaletteItemViewServices items;
    DragSessionRegistry* dragSessions = nullptr;
    // Where the alerts go; none: alerts are not shown.
    platform::Alerts* alerts = nullptr;
    // Where the Dock-like material finds its compositing classes.
    platform::CoreAnimationFilters* coreAnimation = nullptr;
    TamberlinVersion currentVersion = TamberlinVersion::macOS26;
    // The system's glass tint amount and colours, read when drawn.
    std::function<double()> liquidGlassTintAmount;
    std::function<SystemColors()> systemColors;
};

struct PaletteRootViewInputs {
    std::shared_ptr<PaletteModel> model;
    std::shared_ptr<PaletteDropState> dropState;
    // The window's; none in previews.
    std::shared_ptr<PaletteWindowFramePresentation> presentation;
    PaletteRootActions actions;
    TransitionStartHandlers transitions;
    // May replace the interpolated values and magnification progress of every frame.
    std::function<std::pair<PaletteAnimationValues, double>(PaletteAnimationValues, double)> samplePresentation;
    // Where the bouncing icons draw beyond the palette's frame; none: within the window as it is.
    std::shared_ptr<PaletteLaunchAnimationDrawingSpace> drawingSpace;
    // Receives the tooltip content whenever it changes.
    std::function<void(const PaletteTooltipContent&)> reportTooltipContent;
    // The window the alerts are sheets of.
    std::function<platform::WindowNumber()> windowNumber;
    // Where the system Dock sits on a display while space is reserved; none when not reserving.
    std::function<std::optional<DockPosition>(platform::DisplayID)> contextMenuReservationDockPosition;
    // Takes the drags over the palette; told where the palette's body is drawn on screen after
    // every frame. None: the palette takes no drops (previews).
    std::shared_ptr<PaletteDropDestination> dropDestination;
};

class PaletteRootView final : public ui::ObservedWidget, public ui::DrawnAccessibleElements {
public:
    PaletteRootView(PaletteRootViewServices services, PaletteRootViewInputs inputs, QWidget* parent = nullptr);
    ~PaletteRootView() override;

    PaletteItemStripView& strip() { return *strip_; }
    // The layout of the frame drawn last; none before the first.
    const PaletteRenderedLayout* lastLayout() const { return painted_ ? &painted_->frame.layout : nullptr; }
    const PaletteAnimationValues& presentedValues() const { return values_.value(); }
    const PaletteBackgroundView& background() const { return background_; }
    const PaletteAnimationValues& targetValues() const { return values_.target(); }
    double magnificationProgress() const { return progress_.value(); }
    // The frames painted while the palette was magnified, however little.
    std::uint64_t magnifiedPaintCount() const { return magnifiedPaints_; }
    // The size icons are rendered at while the palette is magnified.
    double magnifiedIconRenderingSize() const;
    // Once the palettes are still: lets go of the icon images made for what the cells no longer
    // show, but (`keepingMagnified`) those the next magnification draws; true when it kept one of
    // those that no cell shows.
    bool releaseImagesNotShown(bool keepingMagnified = true) {
        return strip_->releaseArtworkNotShown(keepingMagnified ? std::optional(magnifiedIconRenderingSize())
                                                               : std::nullopt);
    }
    bool isAnimating() const { return values_.isAnimating() || progress_.isAnimating(); }
    // Where a displayed cell was drawn last, on screen (AppKit space); none before a frame on screen.
    std::optional<Rect> cellFrameInScreen(const PalettePresentationItemID& id) const;
    // Reports the geometry of the frame it would draw now to the window, without drawing it.
    void reportLayoutNow();

    std::vector<ui::DrawnAccessibleElement> accessibleElements() const override;
    // Badges take no actions.
    void performAccessibleAction(const std::string&, const QString&) override {}

protected:
    void refresh(const ui::Transaction& transaction) override;
    // The pointer, the anchor the magnification relaxes from, and whether it magnifies.
    void refreshPointer(const ui::Transaction& transaction) override;
    void paint(QPainter& painter) override;
    QRegion changedRegion() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Frame {
        PaletteRenderedLayout layout;
        // PaletteRenderedLayoutCache::revision() of the layout: it follows the inputs revision.
        std::uint64_t layoutRevision = 0;
        // The palette's centre on screen.
        Point center;
        double progress = 0;
        // The top left of the palette presentation in this widget.
        QPointF origin;
    };

    // A frame with everything its paint needs, the strip's part already presented to the strip.
    struct PreparedFrame {
        Frame frame;
        ui::EnvironmentValues environment;
        PaletteBackgroundInputs backgroundInputs;
        Rect background;
        std::optional<Rect> backgroundInScreen;
        // In this widget: the plate, the strip's clip and the strip's origin.
        QRectF plate;
        QRectF stripClip;
        QPointF stripOrigin;
        bool showsPlaceholder = false;
    };

    ui::EnvironmentValues environmentValues() const;
    // Prepares the next frame in a free slot of `frames_`.
    PreparedFrame& prepareFrame();
    // Whether two frames draw the same except for the plate's extent and the strip's cells.
    static bool drawsAlike(const PreparedFrame& before, const PreparedFrame& now);
    // What follows a drawn frame: the name sampling, the click targets and the reports.
    void finishFrame(PreparedFrame& prepared);
    // Tells assistive technologies when a frame shows other badges or labels than they know of.
    void announceBadgeChanges();
    Rect envelopeFrame() const;
    void updateTargetWindowGeometry();
    void reportTargetGeometry();
    PaletteRenderedLayoutContext layoutContext() const;
    // Lays out `frame` from the presented values; `sampled` holds them when they were sampled.
    const PaletteAnimationValues& drawnFrame(Frame& frame, std::optional<PaletteAnimationValues>& sampled);
    // The palette window a context menu opens from; none in previews.
    std::optional<ContextMenuSourceWindow> contextMenuWindow() const;
    void presentAlert(PaletteAlerts::Presentation presentation);
    // Where a mouse event lies in this widget, from its screen position: while the window is being
    // resized the server still reports positions in the frame the window had, but the view is
    // already laid out for the new one.
    QPointF eventPosition(const QMouseEvent& event) const;
    // A point of this widget in the strip's coordinates.
    Point stripPoint(QPointF position) const;
    // The margin target under a point of this widget that no cell of the strip takes.
    std::optional<ClickableMarginView::Target> marginTargetAt(QPointF position) const;

    PaletteRootViewServices services_;
    PaletteRootViewInputs inputs_;
    std::unique_ptr<PaletteItemStripView> strip_;
    ui::AnimatedValue<PaletteAnimationValues> values_;
    ui::AnimatedValue<double> progress_;
    ui::ValueAnimation<PaletteAnimationValues> contentAnimation_;
    ui::ValueAnimation<bool> magnificationTargetAnimation_;
    ui::OnChange<std::vector<PalettePresentationItemID>> displayedItems_;
    PaletteAlerts alerts_;
    PaletteBackgroundView background_;
    std::shared_ptr<PaletteAutomaticNameSampler> nameSampler_;
    std::optional<PaletteTooltipContent> reportedTooltipContent_;

    // What the last refresh read.
    std::vector<PalettePresentationItem> items_;
    PaletteMetrics metrics_;
    std::optional<PaletteWindowViewport> viewport_;
    std::optional<Point> anchorPointer_;
    std::optional<Point> currentPointer_;
    // Where the cells will be once the palette has reached its target: the destination of windows
    // minimized into it. None unless the palette shows minimized windows and no item transition
    // has started.
    std::optional<PaletteTargetWindowGeometry> targetWindowGeometry_;
    std::optional<Rect> drawingScreenFrame_;
    ui::EnvironmentValues environment_;
    // From the last refresh: whether the pointer may magnify, and how magnification turns on and off.
    bool magnificationAllowed_ = false;
    std::optional<ui::Animation> magnificationAnimation_;
    bool hadGap_ = false;
    bool targetGeometryReportPosted_ = false;
    // The target geometry changed while the window painted, and no frame has reported it yet.
    bool targetGeometryAwaitsPaint_ = false;
    std::optional<std::uint64_t> animatedRevision_;
    // Advances with every refresh and every change of the presented values: what a frame lays out
    // and reports from, besides the pointer and the magnification progress.
    std::uint64_t inputsRevision_ = 0;
    Connection valuesChanged_;
    // The presented values placed at the target, with the inputs revision they were made at.
    std::optional<std::pair<std::uint64_t, PaletteAnimationValues>> heldValues_;
    PaletteRenderedLayoutCache layouts_;
    // What the strip is handed every frame, its buffers kept; its geometry is of the layout
    // revision `stripGeometryRevision_`.
    PaletteItemStripFrame stripFrame_;
    // The palette's scale the icons were last rendered for; 0 before the first frame.
    double iconRenderingScale_ = 0;
    std::uint64_t stripGeometryRevision_ = 0;
    // Frames stay in their slots, never moved: the frame whose changed region was asked for,
    // painted next; the frame painted last; and a third, whose buffers the next frame is laid out
    // in. Null: none yet.
    std::array<PreparedFrame, 3> frames_;
    PreparedFrame* prepared_ = nullptr;
    PreparedFrame* painted_ = nullptr;
    std::uint64_t magnifiedPaints_ = 0;
    QPointF lastStripOrigin_;
    // The reports of the frame drawn last, with the click targets in its margins.
    PaletteFrameReports reports_;
    // The badges assistive technologies were last told of: the cell and the label of each.
    PaletteBadgeElements badgeElements_;
};

} // namespace zelmar
