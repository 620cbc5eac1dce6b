#pragma once

// AnchorMarkerWidget: the Qt content of a whole-palette drag's anchor marker: the canvas's triangle,
// filled, redrawn whenever the canvas changes. Main thread only.

#include "palette/window/controller/palette_window_surfaces.h"

#include "foundation/async/executors/executor.h"
#include "foundation/observation/observation_handle.h"

#include <QWidget>

#include <memory>

namespace zelmar::views {

class AnchorMarkerWidget final : public QWidget {
public:
    AnchorMarkerWidget(std::shared_ptr<AnchorMarkerCanvas> canvas, Executor& mainExecutor);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<AnchorMarkerCanvas> canvas_;
    ObservationHandle shapeObservation_;
};

} // namespace zelmar::views
