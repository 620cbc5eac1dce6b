#include "ui/views/observed_widget.h"

#include "foundation/observation/observation_tracking.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>

namespace zelmar::ui {
namespace {

QEvent::Type layoutEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QEvent::Type refreshEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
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
    for (const QWidget* widget = this; widget != nullptr; widget = widget->parentWidget()) {
        if (const auto* observed = dynamic_cast<const ObservedWidget*>(widget); observed && observed->environment_) {
            return observed->environment_.get();
        }
    }
    return nullptr;
}

void ObservedWidget::redrawOn(Signal<>& signal) {
    redraws_ += signal.connect([this] { scheduleUpdate(); });
}

void ObservedWidget::refresh(const Transaction&) {}

void ObservedWidget::layoutContent() {}

void ObservedWidget::invalidate(const Transaction& transaction) {
    if (!needsRefresh_) {
        needsRefresh_ = true;
        pendingTransaction_ = transaction;
        // Refresh runs ahead of the paint, so the inputs it hands to child widgets reach them in
        // the same pass.
        QCoreApplication::postEvent(this, new QEvent(refreshEventType()));
    }
    scheduleUpdate();
}

void ObservedWidget::valueChanged(bool needsRefresh) {
    if (needsRefresh) {
        invalidate(Transaction::current());
    } else {
        scheduleUpdate();
    }
}

void ObservedWidget::scheduleUpdate() {
    if (updatePending_) {
        return;
    }
    updatePending_ = true;
    ++scheduledUpdates_;
    update();
}

void ObservedWidget::runRefresh() {
    needsRefresh_ = false;
    const Transaction transaction = std::exchange(pendingTransaction_, Transaction{});
    ++refreshes_;
    refreshTracking_ = withObservationTracking([&] { refresh(transaction); }, [this] { valueChanged(true); });
}

void ObservedWidget::runPaint(QPainter& painter) {
    ++paints_;
    paintTracking_ = withObservationTracking([&] { paint(painter); }, [this] { valueChanged(false); });
}

void ObservedWidget::paintEvent(QPaintEvent*) {
    // A paint that comes before the posted refresh (the first one, or a render on demand) refreshes
    // first. What refresh changes is drawn now, so updates it asks for are already served.
    if (needsRefresh_) {
        runRefresh();
    }
    updatePending_ = false;
    if (!paintsThroughImage_) {
        QPainter painter(this);
        runPaint(painter);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    QImage canvas((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        runPaint(painter);
    }
    QPainter(this).drawImage(QPointF(0, 0), canvas);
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
        if (needsRefresh_) {
            runRefresh();
        }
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
