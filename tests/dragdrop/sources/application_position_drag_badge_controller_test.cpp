/*
 * Follows the badge that ApplicationPositionDragBadgeController places on a dragged application
 * icon, from its geometry to its changes during the drag. The first test checks the pure frame
 * computation for the four palette edges. The second prepares one controller, applies it to a
 * session's item and then feeds it a sequence of updates, reading the result back through the
 * accessory component and the list of numbers drawn. Its steps share the controller and session,
 * so their order matters. It ends with reset and an item that has no prepared icon.
 */
#include "dragdrop/sources/application_position_drag_badge_controller.h"

#include "support/dragdrop/one_item_dragging_session.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

Image blank(double width, double height) {
    return Image::empty(Size{width, height});
}

// The accessory component the controller installed; none when it installed none.
std::optional<platform::DraggingImageComponent> accessory(const test_support::OneItemDraggingSession& session) {
    // The accessory is found by its key and not by its place in the list, so the helper doesn't
    // depend on the order in which components are installed.
    for (const auto& component : session.components()) {
        if (component.key == kDragAccessoryComponentKey) {
            return component;
        }
    }
    return std::nullopt;
}

PaletteDragImage iconImage() {
    PaletteDragImage image;
    image.image = blank(64, 64);
    image.draggingFrame = {100, 50, 64, 64};
    image.scale = 2;
    return image;
}

TEST(ApplicationPositionDragBadgeControllerTest, TheBadgeStandsBesideTheIconOnTheSideAwayFromTheScreenEdge) {
    const Size icon{64, 64}, badge{20, 20};
    struct Case {
        PaletteEdge edge;
        Point centre;
    };
    // For a 64-point icon the centres lie 0.14 and 0.86 of the way along a side: 64 * 0.14 = 8.96
    // and 64 * 0.86 = 55.04. A left palette mirrors x and leaves y alone.
    for (const Case& c : {Case{PaletteEdge::bottom, {8.96, 55.04}}, Case{PaletteEdge::top, {8.96, 55.04}},
                          Case{PaletteEdge::right, {8.96, 55.04}}, Case{PaletteEdge::left, {55.04, 55.04}}}) {
        const Rect frame = ApplicationPositionDragBadgeController::accessoryFrame(icon, badge, c.edge);
        EXPECT_NEAR(frame.midX(), c.centre.x, 1e-9);
        EXPECT_NEAR(frame.midY(), c.centre.y, 1e-9);
        EXPECT_EQ(frame.size, badge);
    }
    // A 20-point badge centred at 8.96 begins at 8.96 - 10 = -1.04, so it may reach past the
    // icon's own bounds and is not clamped to them.
    EXPECT_NEAR(ApplicationPositionDragBadgeController::accessoryFrame(icon, badge, PaletteEdge::bottom).minX(), -1.04,
                1e-9);
}

// The feedback follows the drag: the number where a position applies (the last one kept outside
// any), the Remove indicator while removal is meant, nothing over an application list.
TEST(ApplicationPositionDragBadgeControllerTest, TheFeedbackFollowsPositionRemovalAndApplicationLists) {
    std::vector<std::int64_t> rendered;
    // The two renderers return different widths, so a width tells which one was used: 64 / 4 = 16
    // for a number, 60 for the Remove indicator. The number renderer also logs its calls, which
    // exposes needless redrawing.
    ApplicationPositionDragBadgeController badge(
        [&](std::int64_t position, double iconWidth, double) {
            rendered.push_back(position);
            return std::optional(blank(iconWidth / 4, iconWidth / 4));
        },
        [](double) { return std::optional(blank(60, 24)); });
    test_support::OneItemDraggingSession session;
    // prepare comes first because it supplies the icon and the starting position;
    // applyImageComponents then puts them on the item.
    badge.prepare(iconImage(), PaletteEdge::bottom, 2);
    badge.applyImageComponents(session.item, 2);
    ASSERT_TRUE(accessory(session));
    EXPECT_EQ(accessory(session)->frame.width(), 16);
    EXPECT_EQ(rendered.back(), 2);

    struct Step {
        const char* name;
        std::optional<std::int64_t> position;
        bool removal;
        bool hides;
        std::optional<std::int64_t> shown;
        // The accessory's width: 16 for a number, 60 for the Remove indicator, 0 for none.
        double accessoryWidth;
        // The numbers drawn for the step: only what changed is drawn again.
        std::vector<std::int64_t> rendered;
    };
    const std::vector<Step> steps{
        {"a new position", 3, false, false, 3, 16, {3}},
        {"outside any position", std::nullopt, false, false, 3, 16, {}},
        {"over an application list", std::nullopt, false, true, 3, 0, {}},
        {"back from the list", 1, false, false, 1, 16, {1}},
        {"far away", std::nullopt, true, false, 1, 60, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Clearing the log here limits it to this step's drawing. An empty expected list therefore
        // means that the earlier number image was reused or hidden, not drawn anew.
        rendered.clear();
        badge.update(step.position, step.removal, step.hides, session);
        EXPECT_EQ(badge.position(), step.shown);
        const std::optional<platform::DraggingImageComponent> shown = accessory(session);
        // A missing accessory counts as width 0. Over an application list the badge disappears
        // this way while position() still answers 3.
        EXPECT_EQ(shown ? shown->frame.width() : 0, step.accessoryWidth);
        EXPECT_EQ(rendered, step.rendered);
    }

    badge.reset();
    EXPECT_FALSE(badge.position());
    EXPECT_FALSE(badge.removalIntended());
    // reset forgets the position and the removal intent, but the edge and the scale still read as
    // prepare was given them.
    EXPECT_EQ(badge.paletteEdge(), PaletteEdge::bottom);
    EXPECT_EQ(badge.scale(), 2);
    // This item carries a recognisable provider of its own. With the icon gone after reset,
    // applying the badge must leave that provider in place, so one component comes back.
    platform::DraggingItem kept;
    kept.imageComponentsProvider = [] {
        return std::vector<platform::DraggingImageComponent>{{"kept", blank(1, 1), {}}};
    };
    badge.applyImageComponents(kept, 4);
    EXPECT_EQ(kept.imageComponentsProvider().size(), 1u) << "without an icon the item keeps its image";
}

} // namespace
} // namespace zelmar
