#include "palette/window/views/palette_hosting_widget.h"

#include "foundation/observation/observe.h"
#include "ui/views/observed_widget.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace zelmar::views {
namespace {

bool hasVisibleChildren(const QWidget& widget) {
    for (const QObject* child : widget.children()) {
        if (const auto* childWidget = qobject_cast<const QWidget*>(child); childWidget && childWidget->isVisible()) {
            return true;
        }
    }
    return false;
}

} // namespace

PaletteHostingWidget::PaletteHostingWidget(std::shared_ptr<PaletteWindowFramePresentation> presentation,
                                           Executor& mainExecutor)
    : presentation_(std::move(presentation)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    if (platform::qt::ShmWindowPresenter::isAvailable()) {
        setAttribute(Qt::WA_PaintOnScreen);
    }
    viewportObservation_ = observe(
        mainExecutor, [this] { (void)presentation_->viewport(); }, [this] { viewportDidChange(); });
}

QRectF PaletteHostingWidget::targetRectInWidget() const {
    const auto& viewport = presentation_->viewport();
    if (!viewport) {
        return {};
    }
    const Rect& envelope = viewport->envelopeFrame;
    const Rect& target = viewport->targetFrame;
    return {target.minX() - envelope.minX(), envelope.maxY() - target.maxY(), target.width(), target.height()};
}

void PaletteHostingWidget::setContent(std::unique_ptr<QWidget> content) {
    delete content_;
    content_ = content.release();
    observedContent_ = dynamic_cast<ui::ObservedWidget*>(content_);
    if (content_) {
        // Qt gives each new child of a widget that paints on screen a native window of its own, which
        // would cover the frames presented here.
        const bool paintsOnScreen = testAttribute(Qt::WA_PaintOnScreen);
        setAttribute(Qt::WA_PaintOnScreen, false);
        content_->setParent(this);
        setAttribute(Qt::WA_PaintOnScreen, paintsOnScreen);
        content_->setGeometry(rect());
        content_->show();
    }
    update();
}

void PaletteHostingWidget::resizeEvent(QResizeEvent*) {
    if (content_) {
        content_->setGeometry(rect());
    }
}

void PaletteHostingWidget::moveEvent(QMoveEvent*) {
    // Frames draw only what is on screen; what a move brings on screen is drawn now.
    if (presenter_) {
        if (const QRegion undrawn = presenter_->undrawnOnScreen(); !undrawn.isEmpty()) {
            update(undrawn);
        }
    }
}

void PaletteHostingWidget::viewportDidChange() {
    update();
    if (content_) {
        return;
    }
    const auto& viewport = presentation_->viewport();
    if (!viewport || !viewport->animation) {
        return;
    }
    // The placeholder does not animate; it reports the end when the animation would have ended.
    double seconds = 0;
    if (const auto* curve = viewport->animation->curveAnimation()) {
        seconds = curve->duration;
    }
    QTimer::singleShot(static_cast<int>(std::lround(seconds * 1000)), this,
                       [presentation = presentation_, revision = viewport->revision] {
                           presentation->contentTransitionDidComplete(revision);
                       });
}

QPaintEngine* PaletteHostingWidget::paintEngine() const {
    // Painted on screen, the window has no engine of its own: its frames are drawn into the
    // presenter's image.
    return testAttribute(Qt::WA_PaintOnScreen) ? nullptr : QWidget::paintEngine();
}

void PaletteHostingWidget::paintEvent(QPaintEvent* event) {
    // A render (a grab) redirects the paint; only Qt's paints of the window itself come unredirected.
    const bool onScreen = testAttribute(Qt::WA_PaintOnScreen) && !redirected(nullptr) && !sharedPainter();
    if (onScreen) {
        if (!present(event->region())) {
            presentThroughQt();
        }
        return;
    }
    QPainter painter(this);
    paintPlaceholder(painter);
}

bool PaletteHostingWidget::present(const QRegion& region) {
    if (presenter_ && presenter_->nativeWindow() != internalWinId()) {
        // Qt made the window's native window anew.
        presenter_.reset();
    }
    if (!presenter_) {
        presenter_ = platform::qt::ShmWindowPresenter::forWindow(*this);
        if (!presenter_) {
            return false;
        }
    }
    return presenter_->present(region, [this](QPainter& painter, const QRect& rect) {
        if (content_ && content_->isVisible()) {
            const QRect inContent = rect.translated(-content_->pos());
            if (observedContent_ && !hasVisibleChildren(*observedContent_)) {
                // Drawn straight into the frame: Qt's render would open and set up a painter of its
                // own on every frame, which costs about as much as the icons it draws.
                painter.translate(content_->pos());
                observedContent_->paintOnto(painter, inContent);
                painter.translate(-content_->pos());
                return;
            }
            // The content's own paint, as Qt's backing store would have it: no background, this rect.
            content_->render(&painter, rect.topLeft(), QRegion(inContent), QWidget::DrawChildren);
            return;
        }
        painter.save();
        painter.setClipRect(rect);
        paintPlaceholder(painter);
        painter.restore();
    });
}

void PaletteHostingWidget::releaseFrameBuffer() {
    if (presenter_) {
        presenter_->releaseSegment();
    }
}

void PaletteHostingWidget::presentThroughQt() {
    presenter_.reset();
    setAttribute(Qt::WA_PaintOnScreen, false);
    update();
}

void PaletteHostingWidget::paintPlaceholder(QPainter& painter) {
    const QRectF body = content_ ? QRectF() : targetRectInWidget();
    if (body.isEmpty()) {
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const double radius = std::min(12.0, std::min(body.width(), body.height()) / 2);
    path.addRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(path, QColor(40, 40, 48, 200));
    painter.setPen(QColor(255, 255, 255, 90));
    painter.drawPath(path);
}

} // namespace zelmar::views
