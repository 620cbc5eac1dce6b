#pragma once

// QtPaletteWindowSurfaces: palette windows as real Qt panels in the application's window stack.
// The palette window is a borderless non-activating panel whose content is a PaletteHostingWidget,
// which shows the palette's content view when a factory for it is given;
// the ghost and snap-resistance windows are practically transparent panels that let clicks through;
// tooltip bubbles are laid out with the pinned text measurement.
// Every one stands in the window registry through its Panel, as the simulated windows do.
// Main thread only; the stack and executor outlive it.

#include "palette/window/controller/palette_window_surfaces.h"

#include "platform/qt/qt_text_measurement.h"
#include "platform/qt/windows/qt_window_stack.h"

#include "foundation/async/executors/executor.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace zelmar::views {

class QtPaletteWindowSurfaces final : public PaletteWindowSurfaces {
public:
    // The view that draws a palette inside its window; it asks for item transitions through
    // `requestItemTransition`.
    using ContentFactory =
        std::function<std::unique_ptr<QWidget>(const std::shared_ptr<PaletteModel>& model,
                                               const std::shared_ptr<PaletteWindowFramePresentation>& framePresentation,
                                               ItemTransitionRequest requestItemTransition)>;

    QtPaletteWindowSurfaces(platform::qt::QtWindowStack& stack, Executor& mainExecutor, ContentFactory makeContent = {})
        : stack_(stack), mainExecutor_(mainExecutor), makeContent_(std::move(makeContent)) {}

    std::unique_ptr<platform::OwnWindow>
    makePaletteWindow(const std::shared_ptr<PaletteModel>& model,
                      const std::shared_ptr<PaletteWindowFramePresentation>& framePresentation,
                      ItemTransitionRequest requestItemTransition) override;
    bool showsItemViews() const override { return static_cast<bool>(makeContent_); }
    std::unique_ptr<platform::OwnWindow> makeGhostWindow() override { return makeInvisibleWindow(); }
    std::unique_ptr<platform::OwnWindow> makeSnapResistanceWindow() override { return makeInvisibleWindow(); }
    std::unique_ptr<platform::OwnWindow> makeAnchorMarkerWindow(std::shared_ptr<AnchorMarkerCanvas> canvas) override;
    std::unique_ptr<platform::OwnWindow> makeTooltipWindow(std::shared_ptr<TooltipBubbleHosting> hosting) override;
    const platform::TextMeasurement& textMeasurement() const override { return measurement_; }

private:
    std::unique_ptr<platform::OwnWindow> makeInvisibleWindow();

    platform::qt::QtWindowStack& stack_;
    Executor& mainExecutor_;
    ContentFactory makeContent_;
    platform::qt::QtTextMeasurement measurement_;
};

} // namespace zelmar::views
