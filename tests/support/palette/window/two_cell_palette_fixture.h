#pragma once

// A palette window controller whose palette displays two cells (a divider and a spacer), and the
// presented geometry its views would report.

#include "support/palette/window/palette_window_controller_fixture.h"

#include <vector>

namespace zelmar::testing {

class TwoCellPaletteWindowTest : public PaletteWindowControllerTest {
protected:
    void SetUp() override {
        PaletteWindowControllerTest::SetUp();
        PaletteConfiguration palette = plainPalette();
        palette.items = {PaletteItem::makeDivider(Uuid::random()),
                         PaletteItem::makeSpacer(PaletteSpacerKind::regular, Uuid::random())};
        palette.clampSectionsToItems();
        show(palette);
        for (const auto& cell : model->displayedPresentationItems()) {
            displayed.push_back(cell.id);
        }
    }

    void report(PalettePresentedWindowGeometry geometry) {
        geometry.frame = controller->panel().presentedFrame();
        auto& presentation = *controller->panel().framePresentation();
        presentation.reportPresentedGeometry(geometry, presentation.revision());
        main_.runUntilIdle();
    }

    std::vector<PalettePresentationItemID> displayed;
};

} // namespace zelmar::testing
