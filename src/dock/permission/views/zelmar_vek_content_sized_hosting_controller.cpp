#include "dock/permission/views/zelmar_vek_content_sized_hosting_controller.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"

#include <QEvent>
#include <QLayout>
#include <QWidget>

#include <cmath>
#include <cstdint>
#include <limits>

namespace zelmar {

namespace {

// The proposal's height: as tall as the window server allows.
constexpr double unlimitedHeight = static_cast<double>(std::numeric_limits<std::int32_t>::max());

} // namespace

ZelmarVekContentSizedHostingController::ZelmarVekContentSizedHostingController(QWidget& content, Executor& mainExecutor)
    : content_(content), mainExecutor_(mainExecutor) {
    content_.installEventFilter(this);
}

ZelmarVekContentSizedHostingController::~ZelmarVekContentSizedHostingController() {
    content_.removeEventFilter(this);
}

void ZelmarVekContentSizedHostingController::attach(platform::qt::Panel& window) {
    windowSizingTask_.cancel();
    contentSizedWindow_ = &window;
    const Size size = fittingSize();
    reported_ = size;
    apply(size);
}

Size ZelmarVekContentSizedHostingController::fittingSize() const {
    const int width = content_.width();
    QLayout* layout = content_.layout();
    if (layout == nullptr) {
        return {static_cast<double>(width), static_cast<double>(content_.sizeHint().height())};
    }
    const int height =
        layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
    return {static_cast<double>(width), std::min(static_cast<double>(height), unlimitedHeight)};
}

void ZelmarVekContentSizedHostingController::measure() {
    const Size size = fittingSize();
    if (reported_ == size) {
        return;
    }
    reported_ = size;
    contentSizeChanged(size);
}

void ZelmarVekContentSizedHostingController::contentSizeChanged(Size size) {
    windowSizingTask_.start(mainExecutor_, applyLater(self_, size));
}

Task<void>
ZelmarVekContentSizedHostingController::applyLater(std::weak_ptr<ZelmarVekContentSizedHostingController*> weak,
                                                   Size size) {
    // Spawned work runs in a later turn: the yield that lets the rest of this pass report first.
    if (currentTaskIsCancelled()) {
        co_return;
    }
    if (const auto self = weak.lock()) {
        (*self)->apply(size);
    }
}

void ZelmarVekContentSizedHostingController::apply(Size size) {
    platform::qt::Panel* window = contentSizedWindow_.data();
    if (window == nullptr) {
        return;
    }
    if (!(size.width > 0) || !(size.height > 0)) {
        return;
    }
    if (!std::isfinite(size.width) || !std::isfinite(size.height) || size.width >= unlimitedHeight ||
        size.height >= unlimitedHeight) {
        Loggers::windows.error("Ignoring the invalid content size %{public}s of a content-sized window",
                               size.description());
        return;
    }
    Rect frame = window->frame();
    if (frame.size == size) {
        return;
    }
    // AppKit space grows upwards: keeping the top edge moves the origin by the change in height.
    const double top = frame.origin.y + frame.size.height;
    frame.size = size;
    frame.origin.y = top - size.height;
    window->setFrame(frame);
}

bool ZelmarVekContentSizedHostingController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &content_ && event->type() == QEvent::LayoutRequest) {
        measure();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zelmar
