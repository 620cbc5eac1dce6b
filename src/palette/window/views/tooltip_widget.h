#pragma once

// TooltipWidget: the Qt content of a palette's tooltip bubble: a rounded dark bubble with the title
// and, below it, the smaller subtitle; redrawn when the canvas changes. `sizeFor` measures a
// content with the same fonts. Main thread only.

#include "palette/window/controller/palette_window_surfaces.h"

#include "foundation/async/executors/executor.h"
#include "foundation/observation/observation_handle.h"

#include <QWidget>

#include <memory>

namespace zelmar::views {

class TooltipWidget final : public QWidget {
public:
    TooltipWidget(std::shared_ptr<TooltipCanvas> canvas, Executor& mainExecutor);

    static Size sizeFor(const TooltipCanvas::Content& content);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<TooltipCanvas> canvas_;
    ObservationHandle contentObservation_;
};

} // namespace zelmar::views
