/*
 * Exercises the state that turns a request to hide the Dock into the set of displays covered by
 * the requester's windows. The options predicate is checked alone; the other tests pass an options
 * mask, the frontmost process, a window list and two fixed displays to update. Its answer also
 * depends on windows recorded by earlier calls, so the test about persistence reuses one state
 * while the table cases each get their own.
 */
#include "dock/presentation/presentation/system_presentation_state.h"

#include "platform/apps/application.h"

#include <gtest/gtest.h>

#include <limits>

namespace zelmar {
namespace {

using Options = platform::SystemPresentationOptions;

const Uuid kLeft = Uuid::random();
const Uuid kRight = Uuid::random();
// The displays meet at x = 1440 and share the edge y = 0, so a window 1440 + 1920 = 3360 wide and
// 1080 high covers both.
const std::vector<RunningApplicationWindowDisplay> kDisplays = {{kLeft, Rect(0, 0, 1440, 900), 24},
                                                                {kRight, Rect(1440, 0, 1920, 1080), 24}};

RunningApplicationWindow window(std::uint32_t id, Rect frame, std::int32_t pid = 7) {
    RunningApplicationWindow result;
    result.id = id;
    result.processIdentifier = pid;
    result.frame = frame;
    result.isVisible = true;
    result.layer = 0;
    return result;
}

TEST(SystemPresentationState, TheDockHidingConditionWantsAHideOptionOutsideFullScreen) {
    EXPECT_FALSE(presentationOptionsHideDock(0));
    EXPECT_TRUE(presentationOptionsHideDock(Options::autoHideDock));
    EXPECT_TRUE(presentationOptionsHideDock(Options::hideDock));
    EXPECT_FALSE(presentationOptionsHideDock(Options::hideDock | Options::fullScreen));
    EXPECT_FALSE(presentationOptionsHideDock(Options::fullScreen));
}

// A frontmost application asking to hide the Dock marks the displays its windows cover.
TEST(SystemPresentationState, CoverageOfAPresentingWindow) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto with = [](RunningApplicationWindow w, auto change) {
        change(w);
        return w;
    };
    struct Case {
        const char* name;
        RunningApplicationWindow window;
        std::set<Uuid> covered;
    };
    // The window at (1, 1) ends at 1439 and 899, so it leaves a gap of 1 on each side, which is
    // tolerated. Starting at x = 2 leaves a gap of 2 and loses the display.
    const Case cases[] = {
        {"exactly the display", window(1, Rect(0, 0, 1440, 900)), {kLeft}},
        {"one point short on every side", window(1, Rect(1, 1, 1438, 898)), {kLeft}},
        {"two points short on one side", window(1, Rect(2, 0, 1438, 900)), {}},
        {"spanning both displays", window(1, Rect(0, 0, 3360, 1080)), {kLeft, kRight}},
        {"below the normal level", with(window(1, Rect(0, 0, 1440, 900)), [](auto& w) { w.layer = -1; }), {}},
        {"without a level", with(window(1, Rect(0, 0, 1440, 900)), [](auto& w) { w.layer.reset(); }), {}},
        {"closed", with(window(1, Rect(0, 0, 1440, 900)), [](auto& w) { w.isOpen = false; }), {}},
        {"open", with(window(1, Rect(0, 0, 1440, 900)), [](auto& w) { w.isOpen = true; }), {kLeft}},
        {"without a number", with(window(1, Rect(0, 0, 1440, 900)), [](auto& w) { w.id.reset(); }), {}},
        {"not finite", window(1, Rect(0, 0, nan, 900)), {}},
        {"another process", window(1, Rect(0, 0, 1440, 900), 8), {}},
        {"not visible", with(window(1, Rect(0, 0, 1440, 900)), [](auto& w) { w.isVisible = false; }), {}},
    };
    for (const Case& c : cases) {
        // A state shared between cases could still hold window 1 from an earlier case and report
        // the left display for it.
        SystemPresentationState state;
        EXPECT_EQ(state.update(Options::hideDock, 7, {c.window}, kDisplays), c.covered) << c.name;
        // The requester follows from the options and the process, so it is set even when none of
        // its windows covers a display.
        EXPECT_EQ(state.requestingProcessIdentifier, 7) << c.name;
    }
}

TEST(SystemPresentationState, ARecordedWindowKeepsItsDisplayAfterTheRequestEndsWhileItIsVisible) {
    SystemPresentationState state;
    const RunningApplicationWindow covering = window(1, Rect(0, 0, 1440, 900));
    ASSERT_EQ(state.update(Options::hideDock, 7, {covering}, kDisplays), std::set<Uuid>{kLeft});

    // Process 9 asks for nothing, so the display comes from the record of window 1 made by the
    // call above.
    EXPECT_EQ(state.update(0, 9, {covering}, kDisplays), std::set<Uuid>{kLeft});
    EXPECT_FALSE(state.requestingProcessIdentifier);

    RunningApplicationWindow elsewhere = covering;
    elsewhere.isVisible = false;
    EXPECT_EQ(state.update(0, 9, {elsewhere}, kDisplays), std::set<Uuid>{});
    // An invisible window gives up its display but stays recorded; process 7 is forgotten once the
    // window is gone from the list.
    EXPECT_EQ(state.trackedProcesses(), std::set<std::int32_t>{7});

    EXPECT_EQ(state.update(0, 9, {}, kDisplays), std::set<Uuid>{});
    EXPECT_TRUE(state.trackedProcesses().empty());
}

TEST(SystemPresentationState, HideAndFullScreenTogetherRequestNothing) {
    SystemPresentationState state;
    EXPECT_TRUE(state.update(Options::hideDock | Options::fullScreen, 7, {window(1, Rect(0, 0, 1440, 900))}, kDisplays)
                    .empty());
    EXPECT_FALSE(state.requestingProcessIdentifier);
}

} // namespace
} // namespace zelmar
