/*
 * Checks how a list of windows and displays becomes, for each display, a map from process to
 * whether it has a window on screen there. The window() helper builds the input from named fields,
 * and makeRunningApplicationWindowSnapshot() takes it with the displays and a set of window
 * numbers that the caller owns and the call both reads and updates. A process absent from a
 * display's map has no window that counts there, while false means it has one that counts but none
 * on screen. Separate tests cover which processes are monitored and how Core Graphics window
 * entries are read.
 */
#include "running/windows/running_application_window.h"
#include "running/windows/running_application_window_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelmar {
namespace {

using Presence = std::map<std::int32_t, bool>;

const Uuid kMain = Uuid::fromString("00000000-0000-0000-0000-0000000000A1").value();
const Uuid kSide = Uuid::fromString("00000000-0000-0000-0000-0000000000B2").value();

// A main display with a menu bar, and one to its right without.
const std::vector<RunningApplicationWindowDisplay> kDisplays{
    {kMain, Rect(0, 0, 1440, 900), 24},
    {kSide, Rect(1440, 0, 1920, 1080), 0},
};

// What a window test names; the rest keeps the defaults of a visible window of process 7.
struct WindowFields {
    std::int32_t pid = 7;
    Rect frame{};
    bool isVisible = true;
    // Empty means the source does not know. A window off screen then counts only if its number was
    // seen on screen earlier.
    std::optional<bool> isOpen{};
    // Without a number there is nothing to put into the observed set, so the window cannot be
    // remembered.
    std::optional<std::uint32_t> id{};
};

// The values are positional and must follow the member order of RunningApplicationWindow. The
// fixed 0 is the layer, which the Core Graphics test below fills from kCGWindowLayer.
RunningApplicationWindow window(const WindowFields& fields) {
    return {fields.id, fields.pid, fields.frame, fields.isVisible, 0, fields.isOpen};
}

struct PresenceCase {
    std::string name;
    RunningApplicationWindow window;
    Presence onMain;
    Presence onSide;
};

// Each case places a single window, so the expected maps hold at most process 7.
class PresenceRuleTest : public ::testing::TestWithParam<PresenceCase> {};

TEST_P(PresenceRuleTest, RecordsTheWindowOnlyWhereItCounts) {
    // Starts empty for each case, which is why offScreenNeverSeen, with a number but no known open
    // state, leaves no trace.
    std::set<std::uint32_t> observed;
    const RunningApplicationWindowSnapshot snapshot =
        makeRunningApplicationWindowSnapshot({GetParam().window}, kDisplays, observed);
    const auto& byDisplay = snapshot.processVisibilityByDisplayRecordID;
    // Both displays get an entry even when nothing counts on them. The assertion stops the test
    // here if one is absent, before at() would throw.
    ASSERT_EQ(byDisplay.size(), 2U);
    EXPECT_EQ(byDisplay.at(kMain), GetParam().onMain);
    EXPECT_EQ(byDisplay.at(kSide), GetParam().onSide);
}

// The displays meet at x = 1440. A window at 1431 that is 100 wide has 9 points on the main
// display and 91 on the side one, and counts only on the side; at 16 wide it is 9 against 7 and
// counts only on the main one. At the top of the main display, with its 24-point menu bar, a
// height of 26 is ignored and 27 counts. Without a menu bar, 32 is ignored and 33 counts, but only
// off screen. The last argument turns each name into a test name, so names must be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Windows, PresenceRuleTest,
    ::testing::Values(
        PresenceCase{"visibleOnMain", window({.frame = Rect(100, 100, 800, 600)}), {{7, true}}, {}},
        PresenceCase{"threePointsWide", window({.frame = Rect(100, 100, 3, 600)}), {}, {}},
        PresenceCase{"threePointsTall", window({.frame = Rect(100, 100, 600, 3)}), {}, {}},
        PresenceCase{"processZero", window({.pid = 0, .frame = Rect(100, 100, 800, 600)}), {}, {}},
        // 9 points on the main display: too little of a wide window, enough of a narrow one.
        PresenceCase{"nineOfAHundredPoints", window({.frame = Rect(1431, 100, 100, 600)}), {}, {{7, true}}},
        PresenceCase{"nineOfSixteenPoints", window({.frame = Rect(1431, 100, 16, 600)}), {{7, true}}, {}},
        PresenceCase{"spanningBothDisplays", window({.frame = Rect(1000, 100, 1000, 600)}), {{7, true}}, {{7, true}}},
        PresenceCase{"menuBarHighStripAtTop", window({.frame = Rect(0, 0, 300, 26)}), {}, {}},
        PresenceCase{"tallerWindowAtTop", window({.frame = Rect(0, 0, 300, 27)}), {{7, true}}, {}},
        PresenceCase{"stripAtTopOfMenuBarlessDisplayOffScreen",
                     window({.frame = Rect(1440, 0, 1920, 32), .isVisible = false, .isOpen = true}),
                     {},
                     {}},
        PresenceCase{
            "stripAtTopOfMenuBarlessDisplayOnScreen", window({.frame = Rect(1440, 0, 1920, 32)}), {}, {{7, true}}},
        PresenceCase{"tallerStripOfMenuBarlessDisplayOffScreen",
                     window({.frame = Rect(1440, 0, 1920, 33), .isVisible = false, .isOpen = true}),
                     {},
                     {{7, false}}},
        PresenceCase{"offScreenKnownOpen",
                     window({.frame = Rect(100, 100, 800, 600), .isVisible = false, .isOpen = true}),
                     {{7, false}},
                     {}},
        PresenceCase{"offScreenKnownClosed",
                     window({.frame = Rect(100, 100, 800, 600), .isVisible = false, .isOpen = false}),
                     {},
                     {}},
        PresenceCase{
            "offScreenNeverSeen", window({.frame = Rect(100, 100, 800, 600), .isVisible = false, .id = 40}), {}, {}},
        PresenceCase{"onNoDisplay", window({.frame = Rect(5000, 100, 800, 600)}), {}, {}}),
    [](const auto& info) { return info.param.name; });

// A true must not be overwritten by a later false for the same process, so the outcome may not
// depend on the order in which windows are listed.
TEST(PresenceRule, OneWindowOnScreenMakesTheProcessVisibleInEitherOrder) {
    const auto onScreen = window({.frame = Rect(100, 100, 400, 300)});
    const auto offScreen = window({.frame = Rect(600, 100, 400, 300), .isVisible = false, .isOpen = true});
    for (const auto& windows : {std::vector{onScreen, offScreen}, std::vector{offScreen, onScreen}}) {
        std::set<std::uint32_t> observed;
        EXPECT_EQ(makeRunningApplicationWindowSnapshot(windows, kDisplays, observed)
                      .processVisibilityByDisplayRecordID.at(kMain),
                  (Presence{{7, true}}));
    }
    // Two off-screen windows give false, which shows that the true above came from the window on
    // screen and not from the number of windows.
    std::set<std::uint32_t> observed;
    EXPECT_EQ(makeRunningApplicationWindowSnapshot({offScreen, offScreen}, kDisplays, observed)
                  .processVisibilityByDisplayRecordID.at(kMain),
              (Presence{{7, false}}));
}

// The steps build on each other through the shared observed set, so their order matters.
TEST(PresenceRule, AWindowSeenOnScreenCountsUntilASourceReportsItClosed) {
    std::set<std::uint32_t> observed;
    const Rect frame(100, 100, 800, 600);
    // Captures observed by reference, so what one call remembers is there for the next.
    const auto onMain = [&](const RunningApplicationWindow& w) {
        return makeRunningApplicationWindowSnapshot({w}, kDisplays, observed)
            .processVisibilityByDisplayRecordID.at(kMain);
    };

    EXPECT_EQ(onMain(window({.frame = frame, .id = 40})), (Presence{{7, true}}));
    EXPECT_EQ(observed, (std::set<std::uint32_t>{40}));
    // The same window with an unknown open state still counts, as number 40 was remembered one
    // step earlier.
    EXPECT_EQ(onMain(window({.frame = frame, .isVisible = false, .id = 40})), (Presence{{7, false}}));
    // An explicit report of being closed outranks the memory and also removes the number from it.
    EXPECT_EQ(onMain(window({.frame = frame, .isVisible = false, .isOpen = false, .id = 40})), Presence{});
    EXPECT_TRUE(observed.empty());
    // Same input as two steps before, but the number has been forgotten, so the window no longer
    // counts.
    EXPECT_EQ(onMain(window({.frame = frame, .isVisible = false, .id = 40})), Presence{});
}

// Remembering a window must not depend on its overlap with a display. Otherwise a window seen
// while the display list is empty would be unknown once it goes off screen.
TEST(PresenceRule, NoDisplaysGiveAnEmptySnapshotButStillRememberWindows) {
    std::set<std::uint32_t> observed;
    const auto snapshot =
        makeRunningApplicationWindowSnapshot({window({.frame = Rect(0, 100, 400, 300), .id = 9})}, {}, observed);
    EXPECT_TRUE(snapshot.processVisibilityByDisplayRecordID.empty());
    EXPECT_EQ(observed, (std::set<std::uint32_t>{9}));
}

TEST(PresenceRule, TheMemoryPastItsLimitKeepsOnlyWindowsThatStillExist) {
    std::set<std::uint32_t> observed;
    // Runs until the set holds one number more than the limit, counting up from 1000.
    for (std::uint32_t id = 1000; observed.size() <= kObservedVisibleWindowLimit; ++id) {
        observed.insert(id);
    }
    // Leaves out the largest number, so this copy holds exactly the limit and must not be pruned.
    const std::set<std::uint32_t> atLimit(observed.begin(), std::next(observed.begin(), kObservedVisibleWindowLimit));
    std::set<std::uint32_t> untouched = atLimit;
    (void)makeRunningApplicationWindowSnapshot(
        {window({.frame = Rect(0, 100, 400, 300), .isVisible = false, .id = 1000})}, kDisplays, untouched);
    // Only number 1000 is in the window list, yet the others stay: at the limit, absence from the
    // list removes nothing.
    EXPECT_EQ(untouched, atLimit);

    (void)makeRunningApplicationWindowSnapshot(
        {window({.frame = Rect(0, 100, 400, 300), .isVisible = false, .id = 1000}),
         window({.pid = 8, .frame = Rect(0, 100, 400, 300), .id = 5})},
        kDisplays, observed);
    // Past the limit, numbers without a listed window go. 1000 stays although its window is off
    // screen, and 5 is new because its window is visible.
    EXPECT_EQ(observed, (std::set<std::uint32_t>{5, 1000}));
}

// The window at x = 1600 lies inside the second frame only, so an empty map shows that the second
// entry for the same display was ignored.
TEST(PresenceRule, ADisplayRecordListedTwiceCountsWithItsFirstFrame) {
    const std::vector<RunningApplicationWindowDisplay> twice{{kMain, Rect(0, 0, 1440, 900), 24},
                                                             {kMain, Rect(1440, 0, 1920, 1080), 0}};
    std::set<std::uint32_t> observed;
    const auto snapshot =
        makeRunningApplicationWindowSnapshot({window({.frame = Rect(1600, 100, 400, 300)})}, twice, observed);
    EXPECT_EQ(snapshot.processVisibilityByDisplayRecordID.at(kMain), Presence{});
}

// The first descriptor is live and in the foreground, the second is live but in the background,
// and the third leaves hasLiveProcess at its default.
TEST(MonitoredProcessIdentifiers, KeepsLiveForegroundProcessesOnly) {
    std::vector<RunningApplicationDescriptor> descriptors(3);
    descriptors[0].id.processIdentifier = 10;
    descriptors[0].hasLiveProcess = true;
    descriptors[1].id.processIdentifier = 11;
    descriptors[1].hasLiveProcess = true;
    descriptors[1].isRunningInBackground = true;
    descriptors[2].id.processIdentifier = 12;
    EXPECT_EQ(RunningApplicationWindowPollingConfiguration::monitoredProcessIdentifiers(descriptors),
              (std::set<std::int32_t>{10}));
}

// Takes PlistValue rather than numbers so that a test can pass a wrong type, such as the width
// "wide".
PlistValue bounds(PlistValue x, PlistValue y, PlistValue width, PlistValue height) {
    return PlistValue::dictionary({{"X", x}, {"Y", y}, {"Width", width}, {"Height", height}});
}

PlistValue entry(std::initializer_list<PlistDictionary::Entry> entries) {
    return PlistValue::dictionary(entries);
}

// Bounds and owner are required, and an entry where either is absent or of the wrong type is
// skipped. The other fields degrade instead: a number or layer given as text becomes empty, and an
// absent on-screen flag becomes false. An owner of 1 << 40 does not fit a 32-bit process
// identifier and is skipped, not truncated.
TEST(CoreGraphicsWindowList, ReadsCompleteEntriesAndSkipsThoseWithoutBoundsOrOwner) {
    const std::vector<PlistValue> entries{
        entry({{"kCGWindowNumber", 31},
               {"kCGWindowOwnerPID", 500},
               {"kCGWindowBounds", bounds(10, 20.5, 300, 200)},
               {"kCGWindowIsOnscreen", true},
               {"kCGWindowLayer", 0}}),
        entry({{"kCGWindowOwnerPID", 501},
               {"kCGWindowBounds", bounds(0, 0, 50, 50)},
               {"kCGWindowIsOnscreen", 1},
               {"kCGWindowNumber", "32"},
               {"kCGWindowLayer", "high"}}),
        entry({{"kCGWindowOwnerPID", 502}, {"kCGWindowBounds", bounds(0, 0, 50, 50)}}),
        entry({{"kCGWindowNumber", 34}, {"kCGWindowBounds", bounds(0, 0, 50, 50)}}),
        entry({{"kCGWindowOwnerPID", "503"}, {"kCGWindowBounds", bounds(0, 0, 50, 50)}}),
        entry({{"kCGWindowOwnerPID", 504}, {"kCGWindowBounds", bounds(0, 0, "wide", 50)}}),
        entry({{"kCGWindowOwnerPID", 505}, {"kCGWindowBounds", PlistValue::array({0, 0, 50, 50})}}),
        entry({{"kCGWindowOwnerPID", std::int64_t{1} << 40}, {"kCGWindowBounds", bounds(0, 0, 50, 50)}}),
        PlistValue("not a window"),
    };
    const std::vector<RunningApplicationWindow> windows =
        CoreGraphicsRunningApplicationWindowSource::makeWindows(entries);
    // Stops here on a wrong count, since the indexing below would otherwise read past the end.
    ASSERT_EQ(windows.size(), 3U);
    // The last member stays empty in these results, because the entries carry nothing about a
    // window being open.
    EXPECT_EQ(windows[0], (RunningApplicationWindow{31, 500, Rect(10, 20.5, 300, 200), true, 0, std::nullopt}));
    EXPECT_EQ(windows[1],
              (RunningApplicationWindow{std::nullopt, 501, Rect(0, 0, 50, 50), true, std::nullopt, std::nullopt}));
    EXPECT_EQ(windows[2],
              (RunningApplicationWindow{std::nullopt, 502, Rect(0, 0, 50, 50), false, std::nullopt, std::nullopt}));
}

} // namespace
} // namespace zelmar
