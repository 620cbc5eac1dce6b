#pragma once

// PaletteHostingWidget: the Qt content of a palette window. The window's frame is the drawing
// envelope; the palette is drawn at the viewport's target frame inside it.
// - With a content view installed (`setContent`: the palette's root view), the content fills the
//   widget, draws the palette and reports the end of animated viewport changes itself.
// - Without one it draws a plain placeholder, the palette body as a rounded translucent rectangle,
//   and reports an animated viewport change complete once its duration has passed, so the window
//   shrinks back to its final envelope.
// - On X with MIT-SHM it paints on screen: its frames (the content's repaints among them) go through
//   a ShmWindowPresenter rather than Qt's backing store, and draw only the window's on-screen part;
//   what a move brings on screen is drawn then. Renders (grabs) still draw as any widget
//   does, and where no segment can be had it falls back to Qt's backing store for good.
// Main thread only.

#include "palette/window/frame/palette_window_frame_presentation.h"

#include "platform/qt/windows/shm_window_presenter.h"

#include "foundation/async/executors/executor.h"
#include "foundation/observation/observation_handle.h"

#include <QWidget>

#include <memory>

namespace zelmar::ui {
class ObservedWidget;
}

namespace zelmar::views {

class PaletteHostingWidget final : public QWidget {
public:
    PaletteHostingWidget(std::shared_ptr<PaletteWindowFramePresentation> presentation, Executor& mainExecutor);

    // The palette body in widget coordinates (top left, y down); empty without a viewport.
    QRectF targetRectInWidget() const;

    // Makes `content` the widget's child, filling it.
    void setContent(std::unique_ptr<QWidget> content);
    QWidget* content() const { return content_; }

    // What the presenter did, while the window presents its own frames.
    const platform::qt::ShmWindowPresenter* presenter() const { return presenter_.get(); }
    // Gives back the buffer the window presents its frames through, for a window that shows no
    // change for a while; the next frame makes one anew and covers the whole window.
    void releaseFrameBuffer();
    QPaintEngine* paintEngine() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void viewportDidChange();
    void paintPlaceholder(QPainter& painter);
    // Presents `region` of an on-screen paint through the presenter; false when it cannot.
    bool present(const QRegion& region);
    void presentThroughQt();

    std::shared_ptr<PaletteWindowFramePresentation> presentation_;
    ObservationHandle viewportObservation_;
    // Owned as a child widget.
    QWidget* content_ = nullptr;
    // The content when it is an observed widget, which is then drawn into frames without Qt's render.
    ui::ObservedWidget* observedContent_ = nullptr;
    std::unique_ptr<platform::qt::ShmWindowPresenter> presenter_;
};

} // namespace zelmar::views
