#pragma once

// TooltipBubbleView: the Qt content of a tooltip panel: the hosting's bubble, laid out as
// TooltipBubbleLayout lays it out (the same layout the panel measured), centred in the view, in the
// panel's appearance (light while it has none), redrawn whenever the hosting hands over a bubble or
// the appearance changes.
//
// The bubble is drawn from the inside out: the surface in the bubble's outline (the popover
// material, or a flat translucent colour for drag images), a 1-point stroke of which only the
// inner half shows, a faint shadow a point down, and the one or two lines of text. Both surfaces
// share outline, stroke and shadow. `paintBubble` draws a bubble anywhere, into a drag image too.
// Main thread only; the measurement outlives the view.

#include "palette/window/tooltip/tooltip_bubble.h"

#include "platform/qt/qt_text_measurement.h"
#include "ui/drawing/visual_effect_background.h"
#include "ui/environment/environment.h"

#include "foundation/async/executors/executor.h"
#include "foundation/observation/observation_handle.h"

#include <QWidget>

#include <memory>

class QPainter;

namespace zelmar::views {

class TooltipBubbleView final : public QWidget {
public:
    TooltipBubbleView(std::shared_ptr<TooltipBubbleHosting> hosting, const platform::qt::QtTextMeasurement& measurement,
                      Executor& mainExecutor);

    // Draws `bubble` centred in `bounds` (view coordinates), its text laid out for `displayScale`.
    static void paintBubble(QPainter& painter, const QRectF& bounds, const TooltipBubble& bubble,
                            ui::ColorScheme scheme, const platform::qt::QtTextMeasurement& measurement,
                            double displayScale, ui::VisualEffectBackground& material);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<TooltipBubbleHosting> hosting_;
    const platform::qt::QtTextMeasurement& measurement_;
    ui::VisualEffectBackground material_{ui::VisualEffectMaterial::popover};
    ObservationHandle observation_;
};

} // namespace zelmar::views
