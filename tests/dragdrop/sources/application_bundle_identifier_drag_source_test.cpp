/*
 * Checks both ends of a palette application's drag: whether beginPaletteApplicationDrag starts
 * one, and what a source answers and clears afterwards. The first test runs a table in which every
 * refusal differs from the ready list in a single condition, and reads the result from a
 * RecordingSessions that keeps the items it was handed. The second builds the source directly,
 * asks for its operation masks and calls endedAt, then looks at the registry and cursor the source
 * was given. Each table case has its own views, sessions and registry, so nothing carries over
 * between cases.
 */
#include "dragdrop/sources/application_bundle_identifier_drag_source.h"

#include "dragdrop/session/zelmar_pasteboard.h"
#include "support/dragdrop/one_item_dragging_session.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

// All three flags start out true, so a case switches off one of them and a refusal can be put down
// to that flag alone.
struct ListView final : ApplicationBundleIdentifierDropView {
    bool accepts = true;
    bool enabled = true;
    bool shown = true;
    bool acceptsPaletteAppDrops() const override { return accepts; }
    bool isEnabled() const override { return enabled; }
    bool isShownInVisibleWindow() const override { return shown; }
};

// Takes every session and keeps what it was given.
class RecordingSessions final : public platform::DragSessions {
public:
    std::shared_ptr<platform::DraggingSession>
    beginDraggingSession(std::vector<platform::DraggingItem> items, const platform::InputEvent&,
                         std::shared_ptr<platform::DraggingSource> source) override {
        // Moving the items into a member keeps them readable after the call. A second start would
        // replace them, so begun describes the latest session and stays empty while none was asked
        // for.
        begun = std::move(items);
        this->source = std::move(source);
        return std::make_shared<test_support::OneItemDraggingSession>();
    }
    platform::DragDestinationRegistration registerDestination(platform::DragDestinationOptions,
                                                              platform::DraggingDestination&) override {
        return {};
    }

    std::vector<platform::DraggingItem> begun;
    std::shared_ptr<platform::DraggingSource> source;
};

// The frame's origin is away from zero, so the later comparison shows that the frame was passed
// through and not rebuilt from the image size.
PaletteDragImage cellImage() {
    PaletteDragImage image;
    image.image = Image::empty(Size{64, 64});
    image.draggingFrame = {300, 20, 64, 64};
    return image;
}

TEST(ApplicationBundleIdentifierDragSourceTest, ADragStartsOnlyWhileAListCanTakeIt) {
    struct Case {
        const char* name;
        std::function<void(ListView&)> configure;
        bool listAlive;
        std::optional<std::string> bundleIdentifier;
        bool starts;
    };
    const std::vector<Case> cases{
        {"a ready list", {}, true, "com.example.Mail", true},
        {"a list that takes no palette applications", [](ListView& v) { v.accepts = false; }, true, "com.example.Mail",
         false},
        {"a disabled list", [](ListView& v) { v.enabled = false; }, true, "com.example.Mail", false},
        {"a hidden list", [](ListView& v) { v.shown = false; }, true, "com.example.Mail", false},
        {"a list that went away", {}, false, "com.example.Mail", false},
        {"no bundle identifier", {}, true, std::nullopt, false},
        {"an empty bundle identifier", {}, true, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = std::make_shared<ListView>();
        // Rows written with {} hold an empty std::function, and calling one throws
        // std::bad_function_call.
        if (c.configure) {
            c.configure(*list);
        }
        ApplicationBundleIdentifierDropViews views;
        views.add(list);
        // The test gives up its own reference after registering the list. The row expects no drag,
        // so being registered in views must not be enough to keep the list usable.
        if (!c.listAlive) {
            list.reset();
        }
        RecordingSessions sessions;
        DragSessionRegistry registry;
        EXPECT_EQ(ApplicationBundleIdentifierDragSource::beginPaletteApplicationDrag(
                      views, c.bundleIdentifier, cellImage(), {}, sessions, &registry, nullptr),
                  c.starts);
        // This has to be an ASSERT: the checks below index begun[0], which would be out of range
        // if no session had begun.
        ASSERT_EQ(sessions.begun.size(), c.starts ? 1u : 0u);
        if (c.starts) {
            EXPECT_EQ(sessions.begun[0].item.string(std::string(applicationBundleIdentifierPasteboardType)),
                      "com.example.Mail");
            EXPECT_EQ(sessions.begun[0].draggingFrame, (Rect{300, 20, 64, 64}));
            EXPECT_FALSE(registry.active()) << "to the palettes it is a drag from outside";
        }
    }
}

TEST(ApplicationBundleIdentifierDragSourceTest, ItOffersCopyWithinTheApplicationAndItsEndLeavesTheListsHover) {
    DragSessionRegistry registry;
    int ends = 0;
    const Connection ended = registry.nativeDragSessionDidEnd().connect([&] { ++ends; });
    InternalDragCursorController cursor;
    ApplicationBundleIdentifierDragSource source(&registry, &cursor);
    test_support::OneItemDraggingSession session;
    EXPECT_EQ(source.sourceOperationMask(session, platform::DraggingContext::withinApplication),
              platform::DragOperation::copy);
    EXPECT_EQ(source.sourceOperationMask(session, platform::DraggingContext::outsideApplication),
              platform::DragOperation::none);
    // Both flags are raised first, so finding them false after endedAt proves that the end cleared
    // them.
    registry.setIsTargetingApplicationList(true);
    cursor.setShowsOperationNotAllowed(true);
    source.endedAt(session, {}, platform::DragOperation::copy);
    EXPECT_FALSE(registry.isTargetingApplicationList());
    EXPECT_FALSE(cursor.isShowingOperationNotAllowed());
    EXPECT_EQ(ends, 1);
}

} // namespace
} // namespace zelmar
