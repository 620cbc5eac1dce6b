/*
 * Checks where the Remove indicator sits on a dragged icon, when RemoveBadgeController changes an
 * item's image, and that both badge controllers stay on the main thread. The first two tests look
 * at the components themselves, first from the static function and then through the item's
 * provider after prepare and apply. The death test runs a table of calls twice, on the main
 * thread, where they must succeed, and on a new thread, where they must stop the process.
 */
#include "dragdrop/sources/application_position_drag_badge_controller.h"
#include "dragdrop/sources/remove_badge_controller.h"

#include "support/dragdrop/one_item_dragging_session.h"

#include "foundation/async/executors/main_thread.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace zelmar {
namespace {

Image blank(double width, double height) {
    return Image::empty(Size{width, height});
}

TEST(RemoveBadgeControllerTest, TheIndicatorIsCentredOverTheIconJustBelowItsTopEdge) {
    const auto components =
        RemoveBadgeController::imageComponents(blank(64, 64), std::nullopt, blank(40, 20), Size{64, 64});
    ASSERT_EQ(components.size(), 2u);
    EXPECT_EQ(components[0].key, "icon");
    EXPECT_EQ(components[1].key, kDragAccessoryComponentKey);
    // The badge is centred across the icon, (64 - 40) / 2 = 12. Its y of 63 is one less than the
    // icon's height of 64, so the two overlap by one point.
    EXPECT_EQ(components[1].frame, (Rect{12, 63, 40, 20}));
}

TEST(RemoveBadgeControllerTest, AnItemWithoutAnIconKeepsItsImage) {
    RemoveBadgeController badge([](double) { return std::optional(blank(40, 20)); });
    platform::DraggingItem item;
    bool providerKept = false;
    // The flag is set when this provider runs. Invoking the item's provider after prepare and
    // apply therefore tells whether the original is still installed.
    item.imageComponentsProvider = [&] {
        providerKept = true;
        return std::vector<platform::DraggingImageComponent>{};
    };
    badge.prepare(item, std::nullopt, Size{64, 64}, std::nullopt, 2);
    badge.apply(item, true);
    item.imageComponentsProvider();
    EXPECT_TRUE(providerKept);

    // The same item is prepared again, now with an icon, and its provider is replaced. It yields
    // the icon alone until apply asks for the indicator, which adds the second component.
    badge.prepare(item, blank(64, 64), Size{64, 64}, std::nullopt, 2);
    EXPECT_EQ(item.imageComponentsProvider().size(), 1u) << "prepared hidden";
    badge.apply(item, true);
    EXPECT_EQ(item.imageComponentsProvider().size(), 2u);
}

// Both badge controllers of a drag belong to the main thread: a call from another thread is a
// broken rule that debug builds stop at.
TEST(RemoveBadgeControllerDeathTest, TheBadgeControllersRefuseAnotherThread) {
#ifdef NDEBUG
    GTEST_SKIP() << "the main-thread rule is checked in debug builds";
#else
    // The threadsafe style starts the test binary afresh for each death check, which suits
    // statements that create threads of their own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Call {
        const char* name;
        std::function<void()> run;
    };
    // The name is matched against the failure message, so it must be the method's name as the
    // check reports it. Each callable builds its own objects, because it runs more than once and
    // on different threads.
    const std::vector<Call> calls{
        {"prepare",
         [] {
             RemoveBadgeController badge;
             platform::DraggingItem item;
             badge.prepare(item, std::nullopt, Size{64, 64}, std::nullopt, 2);
         }},
        {"setVisible",
         [] {
             RemoveBadgeController badge;
             test_support::OneItemDraggingSession session;
             badge.setVisible(true, session);
         }},
        {"apply",
         [] {
             RemoveBadgeController badge;
             platform::DraggingItem item;
             badge.apply(item, true);
         }},
        {"reset", [] { RemoveBadgeController().reset(); }},
        {"prepare", [] { ApplicationPositionDragBadgeController().prepare({}, PaletteEdge::bottom, 1); }},
        {"update",
         [] {
             ApplicationPositionDragBadgeController badge;
             test_support::OneItemDraggingSession session;
             badge.update(2, false, false, session);
         }},
        {"applyImageComponents",
         [] {
             platform::DraggingItem item;
             ApplicationPositionDragBadgeController().applyImageComponents(item, 1);
         }},
        {"reset", [] { ApplicationPositionDragBadgeController().reset(); }},
    };
    ASSERT_TRUE(onMainThread());
    for (const Call& call : calls) {
        // Running the call on the main thread first shows that it succeeds there, so the death
        // that follows comes from the change of thread.
        call.run();
        EXPECT_DEATH(std::thread(call.run).join(), std::string("main-thread rule broken in ") + call.name) << call.name;
    }
#endif
}

} // namespace
} // namespace zelmar
