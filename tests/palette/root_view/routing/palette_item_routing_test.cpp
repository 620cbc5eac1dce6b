/*
 * Checks the free functions between a palette's view and its model: what a click sets off, what
 * the tooltips are given, and some small geometry helpers. The click test hands
 * handlePrimaryClick() callbacks that count their calls and reads the counts after a series of
 * clicks, so its steps build on one another. The tooltip tests bring a model, a drop state and a
 * drag registry into one state after another and compare what tooltipContent() returns.
 */
#include "palette/root_view/routing/palette_item_routing.h"

#include "dragdrop/session/drag_session_registry.h"
#include "dragdrop/state/palette_drop_state.h"

#include "support/palette/palette_model_fixture.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using test_support::pinnedItem;

class PaletteItemRoutingTest : public test_support::PaletteModelTest {
protected:
    // The callbacks hold the fixture, not copies of its fields, so a test can change immediate or
    // badges after the actions are made and the next click goes by the new value.
    PaletteRootActions recordingActions() {
        PaletteRootActions actions;
        actions.handleImmediateActivation = [this](const PalettePresentationItem& item, const Uuid&, const Uuid&,
                                                   std::uint64_t) { return immediate && item.isHandoff(); };
        actions.launchFeedbackRequest = [this](const ResolvedItem&) {
            ++launchRequests;
            return primary_action::LaunchRequest(
                ApplicationLaunchFeedback::Request{Url::fileURL("/Applications/Mail.app"), Uuid::random()});
        };
        actions.performPrimaryAction = [this](const PalettePresentationItem&, const Uuid&, const Uuid&, std::uint64_t,
                                              primary_action::LaunchRequest request) {
            ++actionsStarted;
            startedWithRequest = request.has_value();
        };
        actions.raiseEditors = [this] { ++raises; };
        actions.mirrorsNotificationBadges = [this] { return badges; };
        actions.refreshBadgeValues = [this] { ++badgeRefreshes; };
        return actions;
    }

    bool immediate = true;
    bool badges = false;
    int launchRequests = 0;
    int actionsStarted = 0;
    bool startedWithRequest = false;
    int raises = 0;
    int badgeRefreshes = 0;
};

TEST_F(PaletteItemRoutingTest, ClicksGoThroughTheImmediatePathThenTheLaunchedAction) {
    const PaletteItem mail = pinnedItem(1, PaletteItemKind::app, "Mail");
    const auto model = makeResolvedModel(makePalette({mail}));
    const PaletteRootActions actions = recordingActions();

    handlePrimaryClick(*model, actions, test_support::handoffCell(), 0);
    EXPECT_EQ(actionsStarted, 0) << "the immediate path handled it";

    // Mail is no handoff cell, so the immediate path declines it although immediate is still true.
    // The click goes on to ask for a launch request and starts the action with it.
    handlePrimaryClick(*model, actions, model->presentationItems().front(), 0);
    EXPECT_EQ(launchRequests, 1);
    EXPECT_EQ(actionsStarted, 1);
    EXPECT_TRUE(startedWithRequest);

    immediate = false;
    // The action still starts, without a launch request being asked for: actionsStarted goes from
    // 1 to 2 here, and the click in edit mode below leaves it at 2.
    handlePrimaryClick(*model, actions, test_support::savedCell("com.example.saved"), 0);
    EXPECT_EQ(launchRequests, 1) << "a saved application has no resolved item to launch";

    badges = true;
    model->setEditingMode(EditingMode::plain());
    handlePrimaryClick(*model, actions, model->presentationItems().front(), 0);
    EXPECT_EQ(raises, 1) << "in edit mode a click only brings the editors forward";
    EXPECT_EQ(actionsStarted, 2);
    EXPECT_EQ(badgeRefreshes, 1) << "badge values refresh while they are mirrored";
}

TEST_F(PaletteItemRoutingTest, TooltipsNameTheirItems) {
    const auto model = makeResolvedModel(makePalette({pinnedItem(1, PaletteItemKind::app, "Mail")}));
    PaletteDropState drop;
    DragSessionRegistry drags;
    PaletteTooltipContent content = tooltipContent(*model, drop, &drags, std::nullopt);
    ASSERT_EQ(content.requests.size(), 1u);
    EXPECT_EQ(content.requests[0].title, "Mail");
    EXPECT_FALSE(content.isDragSessionActive);
    drags.begin({DragSessionRegistry::ActiveDrag::PaletteItem{Uuid::random()}, Uuid::random(), std::nullopt,
                 PaletteLayoutItemKind::item(), std::nullopt});
    drop.setTargetedItemID(model->presentationItems().front().id);
    content = tooltipContent(*model, drop, &drags, std::nullopt);
    EXPECT_TRUE(content.isDragSessionActive);
    EXPECT_EQ(content.dropTargetItemID, model->presentationItems().front().id);
    // The drop state keeps its target and the drag is still registered; edit mode by itself takes
    // the target out of the content.
    model->setEditingMode(EditingMode::plain());
    EXPECT_FALSE(tooltipContent(*model, drop, &drags, std::nullopt).dropTargetItemID) << "no drop target in edit mode";
}

TEST_F(PaletteItemRoutingTest, TooltipsShowNamesWithoutBidirectionalControls) {
    // U+202E is the right-to-left override, which would show the letters after it reversed. It is
    // taken out, and the letters keep their stored order.
    const auto model = makeResolvedModel(makePalette({pinnedItem(1, PaletteItemKind::app, "Mail\u202Elaim")}));
    PaletteDropState drop;
    DragSessionRegistry drags;
    const PaletteTooltipContent content = tooltipContent(*model, drop, &drags, std::nullopt);
    ASSERT_EQ(content.requests.size(), 1u);
    EXPECT_EQ(content.requests[0].title, "Maillaim");
}

TEST(PaletteItemRoutingHelpers, RadiiFramesAndDepth) {
    // A rounded corner grows by the outset, 10 + 7 = 17, while a square one stays square at 0.
    EXPECT_EQ(outsetCornerRadii({10, 0, 10, 0}, 7), (ui::CornerRadii{17, 0, 17, 0}));
    // NaN and negative radii count as square corners, and 1 becomes 1 + 7 = 8.
    EXPECT_EQ(outsetCornerRadii({std::nan(""), -3, 1, 0}, 7), (ui::CornerRadii{0, 0, 8, 0}));
    // The length across the edge is the height for a bottom palette and the width for a left one,
    // so both calls give 80.
    EXPECT_EQ(crossAxisLength(PaletteEdge::bottom, 400, 80), 80);
    EXPECT_EQ(crossAxisLength(PaletteEdge::left, 80, 400), 80);

    const auto a = PalettePresentationItemID::applicationBundle("a");
    const auto b = PalettePresentationItemID::applicationBundle("b");
    const auto c = PalettePresentationItemID::applicationBundle("c");
    PaletteAnimationValues values;
    values.itemScales = {{a, 0}, {b, 0.5}};
    const auto visible = visibleItemFrames({{a, Rect()}, {b, Rect()}, {c, Rect()}}, {a, b, c}, values);
    EXPECT_FALSE(visible.contains(a)) << "scale 0 reports no frame";
    EXPECT_TRUE(visible.contains(b));
    EXPECT_TRUE(visible.contains(c)) << "an item without a scale counts as visible";
    // An identifier in the list that has no frame adds no entry.
    EXPECT_TRUE(visibleItemFrames({{a, Rect()}}, {b}, values).empty());
}

} // namespace
} // namespace zelmar
