#pragma once

// A palette window controller whose palette displays two cells (a divider and a spacer), the
// presented geometry its views would report, and the tooltip of its hovered first cell.

#include "support/palette/window/palette_window_controller_fixture.h"

#include <string>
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

    // The first cell reported at `cell` on screen with a tooltip `title`, and the pointer over it.
    void hoverFirstCell(const Rect& cell = Rect(600, 10, 50, 60), const std::string& title = "Divider") {
        moveTo(Point(cell.midX(), cell.midY()));
        PalettePresentedWindowGeometry geometry;
        geometry.items = displayed;
        geometry.itemFrames[displayed.front()] = cell;
        geometry.tooltipHitRegions = {{displayed.front(), cell, std::nullopt}};
        report(geometry);
        auto& presentation = *controller->panel().framePresentation();
        PaletteTooltipContent content;
        content.paletteIsVisible = true;
        content.showToolTips = true;
        content.requests = {{displayed.front(), title, std::nullopt}};
        presentation.setTooltipContent(content, Uuid::random());
        presentation.tooltipPointerInScreen = Point(cell.midX(), cell.midY());
        presentation.tooltipPointerDidChange();
        main_.runUntilIdle();
    }

    std::vector<PalettePresentationItemID> displayed;
};

} // namespace zelmar::testing
