#include "palette/window/views/palette_hosting_widget.h"

#include "foundation/observation/observe.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace zelmar::views {

PaletteHostingWidget::PaletteHostingWidget(std::shared_ptr<PaletteWindowFramePresentation> presentation,
                                           Executor& mainExecutor)
    : presentation_(std::move(presentation)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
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
    if (content_) {
        content_->setParent(this);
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

void PaletteHostingWidget::paintEvent(QPaintEvent*) {
    const QRectF body = content_ ? QRectF() : targetRectInWidget();
    if (body.isEmpty()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const double radius = std::min(12.0, std::min(body.width(), body.height()) / 2);
    path.addRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(path, QColor(40, 40, 48, 200));
    painter.setPen(QColor(255, 255, 255, 90));
    painter.drawPath(path);
}

} // namespace zelmar::views
