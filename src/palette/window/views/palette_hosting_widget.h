#pragma once

// PaletteHostingWidget: the Qt content of a palette window. The window's frame is the drawing
// envelope; the widget draws the palette at the viewport's target frame inside it. Until the
// palette's item views arrive it draws a plain placeholder: the palette body as a rounded,
// translucent rectangle. An animated viewport change is reported complete once its duration has
// passed, so the window shrinks back to its final envelope. Main thread only.

#include "palette/window/frame/palette_window_frame_presentation.h"

#include "foundation/async/executors/executor.h"
#include "foundation/observation/observation_handle.h"

#include <QWidget>

#include <memory>

namespace zelmar::views {

class PaletteHostingWidget final : public QWidget {
public:
    PaletteHostingWidget(std::shared_ptr<PaletteWindowFramePresentation> presentation, Executor& mainExecutor);

    // The palette body in widget coordinates (top left, y down); empty without a viewport.
    QRectF targetRectInWidget() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void viewportDidChange();

    std::shared_ptr<PaletteWindowFramePresentation> presentation_;
    ObservationHandle viewportObservation_;
};

} // namespace zelmar::views
