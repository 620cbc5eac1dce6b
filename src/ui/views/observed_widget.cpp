#include "ui/views/observed_widget.h"

#include "platform/qt/qt_turn_end_source.h"

#include "foundation/async/executors/turn_share.h"
#include "foundation/observation/observation_tracking.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include <chrono>
#include <cmath>

namespace zelmar::ui {
namespace {

QEvent::Type layoutEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QEvent::Type repaintEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QEvent::Type refreshEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// How much of one turn of the event loop the repaints of changed regions may take, apart from the
// share of the work that can wait. Once they have taken it, the ones still due wait for the next
// turn: a change that a thousand windows show at once (an icon every palette holds) is painted over
// a few turns, and input and the rest of the loop's work come between them; none waits more than
// a few turns. Qt's own paints (a window exposed, resized) are not held.
TurnShare& repaintShare() {
    // Never destroyed: at exit Qt's own statics may be gone before it, and its receiver goes with
    // the application object anyway.
    static auto* const turns = new platform::qt::QtTurnEndSource;
    static TurnShare share(*turns, std::chrono::milliseconds(12), TurnShare::Begins::atTheFirstQuestion);
    return share;
}

// The window that paints this widget on screen itself (Qt::WA_PaintOnScreen), drawing its
// children into its own frames; null when Qt's backing store paints the widget.
QWidget* windowPaintingOnScreen(QWidget& widget) {
    QWidget* window = widget.window();
    return window != &widget && window->testAttribute(Qt::WA_PaintOnScreen) ? window : nullptr;
}

} // namespace

ObservedWidget::ObservedWidget(QWidget* parent) : QWidget(parent) {
    QCoreApplication::postEvent(this, new QEvent(refreshEventType()));
}

ObservedWidget::~ObservedWidget() = default;

void ObservedWidget::setEnvironment(std::shared_ptr<const Environment> environment) {
    environment_ = std::move(environment);
    invalidate();
}

const Environment* ObservedWidget::environment() const {
    // Asked on every frame: a widget with its own environment needs no cast.
    if (environment_) {
        return environment_.get();
    }
    for (const QWidget* widget = parentWidget(); widget != nullptr; widget = widget->parentWidget()) {
        if (const auto* observed = dynamic_cast<const ObservedWidget*>(widget); observed && observed->environment_) {
            return observed->environment_.get();
        }
    }
    return nullptr;
}

void ObservedWidget::redrawOn(Signal<>& signal) {
    redraws_ += signal.connect([this] { scheduleUpdate(); });
}

void ObservedWidget::redrawPartlyOn(Signal<>& signal) {
    redraws_ += signal.connect([this] { scheduleUpdate(false); });
}

void ObservedWidget::refresh(const Transaction&) {}

void ObservedWidget::refreshPointer(const Transaction&) {}

QRegion ObservedWidget::changedRegion() {
    return rect();
}

void ObservedWidget::repaintWhole() {
    wholeRepaint_ = true;
}

void ObservedWidget::layoutContent() {}

void ObservedWidget::invalidate(const Transaction& transaction) {
    markDue(needsRefresh_, pendingTransaction_, transaction);
    scheduleUpdate();
}

void ObservedWidget::markDue(bool& due, Transaction& pending, const Transaction& transaction) {
    if (due) {
        return;
    }
    const bool posted = needsRefresh_ || needsPointerRefresh_;
    due = true;
    pending = transaction;
    if (!posted) {
        // Refresh runs ahead of the paint, so the inputs it hands to child widgets reach them in
        // the same pass. One event serves both refreshes: it runs whichever is due.
        QCoreApplication::postEvent(this, new QEvent(refreshEventType()));
    }
}

void ObservedWidget::valueChanged(bool needsRefresh) {
    if (!needsRefresh) {
        scheduleUpdate();
        return;
    }
    markDue(needsRefresh_, pendingTransaction_, Transaction::current());
    // The refresh says whether what it read asks for more than the changed region.
    scheduleUpdate(false);
}

void ObservedWidget::pointerValueChanged() {
    markDue(needsPointerRefresh_, pendingPointerTransaction_, Transaction::current());
    scheduleUpdate(false);
}

void ObservedWidget::scheduleUpdate(bool whole) {
    wholeRepaint_ = wholeRepaint_ || whole;
    if (updatePending_) {
        return;
    }
    updatePending_ = true;
    ++scheduledUpdates_;
    if (!repaintsChangedRegion_) {
        update();
        return;
    }
    repaintPosted_ = true;
    QCoreApplication::postEvent(this, new QEvent(repaintEventType()));
}

bool ObservedWidget::paintsWhenChanged() const {
    const QWindow* shown = window()->windowHandle();
    return isVisible() && updatesEnabled() && shown && shown->isExposed();
}

void ObservedWidget::repaintScheduled() {
    if (!repaintPosted_) {
        return;
    }
    repaintPosted_ = false;
    if (!isVisible() || !updatesEnabled()) {
        // Drawn when shown or rendered, as any update of a hidden widget.
        update();
        return;
    }
    if (repaintShare().defers(repaintWaits_)) {
        // This turn has painted enough: the next one paints this widget.
        repaintPosted_ = true;
        QCoreApplication::postEvent(this, new QEvent(repaintEventType()));
        return;
    }
    runPendingRefreshes();
    const QRegion region = wholeRepaint_ ? QRegion(rect()) : changedRegion() & rect();
    if (region.isEmpty()) {
        updatePending_ = false;
        return;
    }
    ownRepaint_ = true;
    // One rectangle: under a clip of many, Qt's raster engine leaves its direct blits and blends
    // every draw span by span, handing large ones to its thread pool.
    const QRect bounds = region.boundingRect();
    if (QWidget* window = windowPaintingOnScreen(*this)) {
        window->repaint(QRect(mapTo(window, bounds.topLeft()), bounds.size()));
    } else {
        repaint(bounds);
    }
    ownRepaint_ = false;
}

void ObservedWidget::runPendingRefreshes() {
    if (needsRefresh_) {
        runRefresh();
    } else if (needsPointerRefresh_) {
        runPointerRefresh(std::exchange(pendingPointerTransaction_, Transaction{}));
    }
}

void ObservedWidget::runRefresh() {
    needsRefresh_ = false;
    const Transaction transaction = std::exchange(pendingTransaction_, Transaction{});
    ++refreshes_;
    refreshTracking_ = withObservationTracking([&] { refresh(transaction); }, [this] { valueChanged(true); });
    // What the pointer's refresh hands on may follow from what refresh stored.
    const bool pointerChanged = std::exchange(needsPointerRefresh_, false);
    runPointerRefresh(pointerChanged ? std::exchange(pendingPointerTransaction_, Transaction{}) : transaction);
}

void ObservedWidget::runPointerRefresh(const Transaction& transaction) {
    needsPointerRefresh_ = false;
    ++pointerRefreshes_;
    pointerTracking_ = withObservationTracking([&] { refreshPointer(transaction); }, [this] { pointerValueChanged(); });
}

void ObservedWidget::runPaint(QPainter& painter) {
    ++paints_;
    paintTracking_ = withObservationTracking([&] { paint(painter); }, [this] { valueChanged(false); });
}

QPaintEngine* ObservedWidget::paintEngine() const {
    // Under a window that paints on screen, Qt's own paints of this widget have no device: they are
    // passed on to the window (paintEvent).
    return windowPaintingOnScreen(const_cast<ObservedWidget&>(*this)) ? nullptr : QWidget::paintEngine();
}

void ObservedWidget::paintEvent(QPaintEvent* event) {
    if (QWidget* window = windowPaintingOnScreen(*this); window && !redirected(nullptr) && !sharedPainter()) {
        // Qt paints this widget on screen for its own reasons (shown, resized, an update): the window
        // draws it into its next frame.
        window->update(event->region().translated(mapTo(window, QPoint())));
        return;
    }
    preparePaint(event->region());
    QPainter painter(this);
    paintWith(painter);
}

void ObservedWidget::paintOnto(QPainter& painter, const QRect& rect) {
    painter.save();
    painter.setClipRect(rect);
    // Resolved once: each ask works out whether the window is active.
    const QPalette& colors = palette();
    painter.setPen(colors.color(foregroundRole()));
    painter.setBrush(colors.brush(backgroundRole()));
    painter.setFont(font());
    preparePaint(QRegion(rect));
    paintWith(painter);
    painter.restore();
}

void ObservedWidget::preparePaint(const QRegion& region) {
    const qreal ratio = devicePixelRatioF();
    for (const QRect& asked : region) {
        const QRect part = asked & rect();
        paintedPixels_ += static_cast<std::uint64_t>(std::llround(part.width() * ratio)) *
                          static_cast<std::uint64_t>(std::llround(part.height() * ratio));
    }
    // A paint that comes before the posted refresh (the first one, or a render on demand) refreshes
    // first. What refresh changes is drawn now, so updates it asks for are already served.
    runPendingRefreshes();
    if (repaintPosted_ && !ownRepaint_ && !(QRegion(rect()) - region).isEmpty()) {
        // Qt repaints a part for its own reasons while a change waits: the change is drawn in that
        // part only, so the rest is repainted too.
        wholeRepaint_ = true;
    } else {
        updatePending_ = false;
        repaintPosted_ = false;
        wholeRepaint_ = false;
    }
}

void ObservedWidget::paintWith(QPainter& painter) {
    if (!paintsThroughImage_) {
        runPaint(painter);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    QImage canvas((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::transparent);
    {
        QPainter canvasPainter(&canvas);
        runPaint(canvasPainter);
    }
    painter.drawImage(QPointF(0, 0), canvas);
}

void ObservedWidget::runLayout() {
    layoutPending_ = false;
    ++layouts_;
    layoutTracking_ = withObservationTracking([this] { layoutContent(); }, [this] { scheduleLayout(); });
}

void ObservedWidget::scheduleLayout() {
    if (layoutPending_) {
        return;
    }
    layoutPending_ = true;
    QCoreApplication::postEvent(this, new QEvent(layoutEventType()));
}

void ObservedWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    runLayout();
}

void ObservedWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    runLayout();
}

bool ObservedWidget::event(QEvent* event) {
    if (event->type() == refreshEventType()) {
        runPendingRefreshes();
        return true;
    }
    if (event->type() == repaintEventType()) {
        repaintScheduled();
        return true;
    }
    if (event->type() == layoutEventType()) {
        if (layoutPending_) {
            runLayout();
        }
        return true;
    }
    return QWidget::event(event);
}

} // namespace zelmar::ui
