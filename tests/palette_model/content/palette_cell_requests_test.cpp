/*
 * Checks two small decisions about a cell: whether a customization request still applies, and
 * which tooltip is visible. The first compares the target stored in the request with what the cell
 * shows and what the item carries. The second picks a request by cell identifier from the pointer
 * or the drop target, after the conditions that suppress tooltips. Neither needs a model, since
 * the inputs are passed in or set directly on the content.
 */
#include <gtest/gtest.h>

#include "palette_model/content/palette_item_customization_request.h"
#include "palette_model/content/palette_tooltip_content.h"
#include "support/uuids.h"

namespace zelmar {
namespace {

using test_support::uuidNumber;
using CellID = PalettePresentationItemID;
using Target = ItemCustomizationTarget;

TEST(PaletteItemCustomizationRequest, ItsTargetIsCurrentWhileTheCellAndTheItemStillCarryIt) {
    const Target target = Target::paletteItem(uuidNumber(1), uuidNumber(2));
    const Target other = Target::customApplication("other");
    const PaletteItemCustomizationRequest request{
        CellID::paletteItem(uuidNumber(2)), target, "Mail", false, std::nullopt, Rect{}};
    struct Case {
        const char* name;
        std::optional<Target> expected;
        Target item;
        std::optional<Target> displayed;
        std::optional<Target> answer;
    };
    // Two conditions decide. The cell must display the request's target, and the item must carry
    // either the expected target or the request's own. The third row passes by the expected
    // target, the fourth by the request's.
    const Case cases[] = {
        {"cell gone", target, target, std::nullopt, std::nullopt},
        {"cell shows another target", target, target, other, std::nullopt},
        {"item kept the target it had at opening", other, other, target, target},
        {"item now carries the request's target", std::nullopt, target, target, target},
        {"item changed to another target", std::nullopt, other, target, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(request.targetIfCurrent(c.expected, c.item, c.displayed), c.answer) << c.name;
    }
    PaletteItemCustomizationRequest moved = request;
    // The anchor takes part in the comparison: moving it from 0 to 4 makes a different request
    // although the target is the same.
    moved.anchorRect.origin.x = 4;
    EXPECT_NE(moved, request);
}

class Tooltips : public ::testing::Test {
protected:
    Tooltips() {
        // The target has two requests, so the title tells which of them was chosen.
        content.requests = {{hovered, "Mail", std::nullopt}, {target, "Notes", "Running"}, {target, "Again", {}}};
        content.paletteIsVisible = true;
        content.showToolTips = true;
    }

    std::optional<std::string> shown(const std::optional<CellID>& pointer) const {
        const auto request = content.visibleRequest(pointer);
        return request ? std::optional(request->title) : std::nullopt;
    }

    const CellID hovered = CellID::paletteItem(uuidNumber(1));
    const CellID target = CellID::paletteItem(uuidNumber(2));
    PaletteTooltipContent content;
};

TEST_F(Tooltips, TheHoveredCellShowsItsFirstRequestUnlessSomethingSuppressesIt) {
    EXPECT_EQ(shown(hovered), "Mail");
    EXPECT_EQ(shown(target), "Notes") << "the first request of an identifier wins";
    EXPECT_EQ(shown(std::nullopt), std::nullopt);
    EXPECT_EQ(shown(CellID::handoff()), std::nullopt);
    content.pressedItemID = hovered;
    EXPECT_EQ(shown(hovered), std::nullopt);
    // Clears the press first, so that the drag alone has to suppress the tooltip.
    content.pressedItemID.reset();
    content.isDragSessionActive = true;
    EXPECT_EQ(shown(hovered), std::nullopt);
}

TEST_F(Tooltips, ADropTargetWinsUnlessTooltipsAreOffOrThePaletteIsHidden) {
    content.isDragSessionActive = true;
    content.dropTargetItemID = target;
    // The pointer is over the Mail cell, but the drop target decides. A drag without a drop target
    // would show nothing.
    EXPECT_EQ(shown(hovered), "Notes");
    content.showToolTips = false;
    EXPECT_EQ(shown(hovered), std::nullopt);
    // Restored before the palette is hidden, so each condition is tested by itself.
    content.showToolTips = true;
    content.paletteIsVisible = false;
    EXPECT_EQ(shown(hovered), std::nullopt);
}

} // namespace
} // namespace zelmar
