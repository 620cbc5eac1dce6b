#pragma once

// ObservedWidget: a Qt widget whose content is a function of Observed values, redrawn when and
// only when one of the values it read changes.
//
// A subclass splits its work in four, each run inside an observation tracking scope:
// - `refresh(transaction)`: reads the model and hands the results on: targets of animated values
//   (with the transaction given, so they animate as the change asked), keyed tasks, onChange
//   watchers, child widgets' inputs. Runs once after construction and once after each change of a
//   value it read (or `invalidate`), in a posted event that comes ahead of the repaint; a paint
//   that comes first (the first one, a render on demand) runs it at its start.
// - `refreshPointer(transaction)`: the part of refresh that follows the pointer, which moves on
//   every frame of a sweep: it reads only what the pointer changes and hands on only what follows
//   from it. Runs right after every refresh, and alone (ahead of the repaint, as refresh does)
//   after each change of a value it read, so such a change never reruns the whole refresh.
// - `paint(painter)`: draws from what refresh stored and from presented (animated) values. Runs on
//   every repaint.
// - `layoutContent()`: places child widgets. Runs when shown, when resized, and (posted, once per
//   change) when a value it read changes.
//
// Contract:
// - A change of a value read by refresh or paint schedules exactly one update (one QWidget::update,
//   however many of those values change before the repaint). Assignments that store an equal value
//   and changes of values not read schedule nothing.
// - The transaction of the first change after a refresh is the one refresh gets (the framework's
//   rule that a view updates under the transaction of the change that invalidated it); without a
//   change it gets the empty transaction. The transaction is held until then, so its completion
//   also waits for the animations the update starts. `refreshPointer` gets the transaction of the
//   first change of what it read, or refresh's when only refresh's values changed.
// - `redrawOn(signal)` repaints (without refresh) whenever the signal is emitted: animated values'
//   and layers' frames. Counted as scheduled updates too, and absorbed by a pending one.
// - With `setPaintsThroughImage(true)` paint draws into a premultiplied image of the widget's
//   device size, which is then drawn in one go: the blending helpers that need to read back what
//   lies below (plus-darker) work only on image devices.
// - With `setRepaintsChangedRegion(true)` a repaint covers only the bounding rectangle of what
//   `changedRegion()` returns,
//   asked for just before the paint and painted at once, so nothing can change in between. Only
//   signals connected with `redrawPartlyOn` and refreshes qualify: changes read by paint, signals of
//   `redrawOn`, `invalidate` and a refresh that calls `repaintWhole()` repaint the whole widget.
//   Whatever Qt itself asks to repaint (exposure, resizing) it still gets.
// - Under a window that paints on screen (Qt::WA_PaintOnScreen: it draws its children into frames
//   of its own), repaints are asked of that window, which renders this widget for them.
// - A changed-region repaint waits for the next turn of the event loop once the repaints of this
//   turn have taken their share of it (a TurnShare of their own).
// - The environment is the one set on this widget, else that of the nearest ObservedWidget
//   ancestor; null when there is none.
// Main thread only.

#include "ui/animation/transaction.h"
#include "ui/environment/environment.h"

#include "foundation/async/executors/turn_share.h"
#include "foundation/observation/observation_handle.h"
#include "foundation/observation/signal.h"

#include <QWidget>

#include <cstdint>
#include <memory>

namespace zelmar::ui {

class ObservedWidget : public QWidget {
public:
    explicit ObservedWidget(QWidget* parent = nullptr);
    ~ObservedWidget() override;

    void setEnvironment(std::shared_ptr<const Environment> environment);
    const Environment* environment() const;

    void redrawOn(Signal<>& signal);
    // Repaints only the region `changedRegion` returns whenever the signal is emitted.
    void redrawPartlyOn(Signal<>& signal);
    void setPaintsThroughImage(bool enabled) { paintsThroughImage_ = enabled; }
    void setRepaintsChangedRegion(bool enabled) { repaintsChangedRegion_ = enabled; }

    // Paints this widget, not its children, for `rect` of it through `painter`, which is set to this
    // widget's coordinates: clipped to `rect`, with its pen, brush and font, as its paint event would,
    // for a window that draws its content into frames of its own without Qt's render (which opens a
    // painter of its own on every frame). The painter's state is restored afterwards.
    void paintOnto(QPainter& painter, const QRect& rect);

    // Counters, for tests and diagnostics.
    std::uint64_t scheduledUpdateCount() const { return scheduledUpdates_; }
    std::uint64_t refreshCount() const { return refreshes_; }
    std::uint64_t pointerRefreshCount() const { return pointerRefreshes_; }
    std::uint64_t paintCount() const { return paints_; }
    // The device pixels the paints so far covered (each paint's region).
    std::uint64_t paintedPixelCount() const { return paintedPixels_; }
    std::uint64_t layoutCount() const { return layouts_; }

protected:
    virtual void refresh(const Transaction& transaction);
    virtual void refreshPointer(const Transaction& transaction);
    virtual void paint(QPainter& painter) = 0;
    virtual void layoutContent();

    // Asks for refresh and a repaint as a change of an observed value does, under `transaction`.
    void invalidate(const Transaction& transaction = Transaction::current());
    // Runs the refreshes that are due now, not in their posted event: for a widget that hands on
    // what it would draw without waiting for a paint (a hidden window never paints).
    void refreshNow() { runPendingRefreshes(); }
    // Whether a change asked for now is drawn by a paint that follows: the widget is shown in a
    // window the window system shows. A hidden or unexposed window paints only once it shows.
    bool paintsWhenChanged() const;
    // The next repaint covers the whole widget.
    void repaintWhole();
    // What differs between the last paint and the one about to run, in widget coordinates; run
    // after any pending refresh, right before that paint. The whole widget unless overridden.
    virtual QRegion changedRegion();
    // Whether the paint running is the one that follows `changedRegion`.
    bool paintsChangedRegion() const { return ownRepaint_; }

    QPaintEngine* paintEngine() const override;
    void paintEvent(QPaintEvent* event) final;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void valueChanged(bool needsRefresh);
    void pointerValueChanged();
    // Marks one of the two refreshes due under `transaction`, posting the event that runs them.
    void markDue(bool& due, Transaction& pending, const Transaction& transaction);
    void scheduleUpdate(bool whole = true);
    void repaintScheduled();
    // Runs refresh, then the pointer's refresh, or the pointer's alone: whichever is due.
    void runPendingRefreshes();
    void runRefresh();
    void runPointerRefresh(const Transaction& transaction);
    // The refreshes and bookkeeping due before a paint of `region`.
    void preparePaint(const QRegion& region);
    void runPaint(QPainter& painter);
    // Paints through `painter`, through an image first where the widget asks for one.
    void paintWith(QPainter& painter);
    void runLayout();
    void scheduleLayout();

    std::shared_ptr<const Environment> environment_;
    ObservationHandle refreshTracking_;
    ObservationHandle pointerTracking_;
    ObservationHandle paintTracking_;
    ObservationHandle layoutTracking_;
    Transaction pendingTransaction_;
    Transaction pendingPointerTransaction_;
    ScopedConnections redraws_;
    bool needsRefresh_ = true;
    bool needsPointerRefresh_ = false;
    bool updatePending_ = false;
    bool layoutPending_ = false;
    bool paintsThroughImage_ = false;
    bool repaintsChangedRegion_ = false;
    // A repaint of part of the widget was asked for and not yet painted, and whether it has to
    // cover the whole widget after all.
    bool repaintPosted_ = false;
    bool wholeRepaint_ = false;
    bool ownRepaint_ = false;
    // The turns this widget's repaint has waited for a share, so that it waits a few at most.
    TurnShare::Waits repaintWaits_;
    std::uint64_t scheduledUpdates_ = 0;
    std::uint64_t refreshes_ = 0;
    std::uint64_t pointerRefreshes_ = 0;
    std::uint64_t paints_ = 0;
    std::uint64_t paintedPixels_ = 0;
    std::uint64_t layouts_ = 0;
};

} // namespace zelmar::ui
