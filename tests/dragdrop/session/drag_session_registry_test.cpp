#include "dragdrop/session/drag_session_registry.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

DragSessionRegistry::ActiveDrag itemDrag() {
    return {DragSessionRegistry::ActiveDrag::PaletteItem{Uuid::random()}, Uuid::random(), std::nullopt,
            PaletteLayoutItemKind::item(), std::string("Notes")};
}

TEST(DragSessionRegistryTest, TheHoverCallbackRunsOnChangesOnlyAndIsDroppedByBeginAndEnd) {
    DragSessionRegistry registry;
    registry.begin(itemDrag());
    int calls = 0;
    registry.setOnApplicationListHoverChanged([&] { ++calls; });
    registry.setIsTargetingApplicationList(true);
    registry.setIsTargetingApplicationList(true);
    EXPECT_EQ(calls, 1);
    registry.setIsTargetingApplicationList(false);
    EXPECT_EQ(calls, 2);

    registry.setIsTargetingApplicationList(true);
    registry.end();
    EXPECT_FALSE(registry.isTargetingApplicationList());
    EXPECT_EQ(calls, 3) << "ending clears the flag without the callback";
    EXPECT_FALSE(registry.active());
}

TEST(DragSessionRegistryTest, ANewDragStartsUnhandledAndADividerDragIsShapedAsAnItem) {
    DragSessionRegistry registry;
    registry.begin(itemDrag());
    registry.setWasHandled(true);
    const Uuid divider = Uuid::random(), palette = Uuid::random();
    registry.beginDividerDrag(divider, palette, std::nullopt);
    EXPECT_FALSE(registry.wasHandled());
    ASSERT_TRUE(registry.active());
    ASSERT_NE(registry.active()->divider(), nullptr);
    EXPECT_EQ(registry.active()->layoutItemKind, PaletteLayoutItemKind::item());
    EXPECT_FALSE(registry.active()->displayName);
    EXPECT_EQ(registry.active()->draggedCellID(), PalettePresentationItemID::paletteItem(divider));
}

TEST(InternalDragCursorControllerTest, PushesOnceAndPopsOnlyWhatItPushed) {
    int pushes = 0, pops = 0;
    InternalDragCursorController cursor([&] { ++pushes; }, [&] { ++pops; });
    cursor.restoreCursor();
    cursor.setShowsOperationNotAllowed(false);
    EXPECT_EQ(pops, 0);
    cursor.setShowsOperationNotAllowed(true);
    cursor.setShowsOperationNotAllowed(true);
    EXPECT_EQ(pushes, 1);
    cursor.restoreCursor();
    cursor.restoreCursor();
    EXPECT_EQ(pops, 1);
    EXPECT_FALSE(cursor.isShowingOperationNotAllowed());
}

} // namespace
} // namespace zelmar
