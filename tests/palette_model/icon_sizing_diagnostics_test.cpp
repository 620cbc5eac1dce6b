/*
 * Checks the records written to the "icon-sizing" log for arrivals, sizing sessions, pointer
 * events and Dock movements. One static switch governs all of them, and it also governs the memory
 * of what was written before: switching it off drops the event counts and the press sequences. A
 * test that expects records turns the switch on, opens a LogCapture and reads the messages back
 * through recorded(). The fixture turns the switch off after each test.
 */
#include "palette_model/icon_sizing_diagnostics.h"

#include "support/palette/palette_model_fixture.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zelmar::test_support {
namespace {

class IconSizingDiagnosticsTest : public PaletteModelTest {
protected:
    // The switch is static and outlives the test, so left on it would carry recording, counts and
    // open press sequences into the next one.
    void TearDown() override { IconSizingDiagnostics::setEnabled(false); }

    // The recorded messages, without the uptime before them.
    static std::vector<std::string> recorded(const LogCapture& capture) {
        std::vector<std::string> messages;
        for (const std::string& line : capture.messages("icon-sizing")) {
            // The log also holds lines that are no arrival records, such as the signpost event's,
            // and these are passed over. A line "arrival=12.5 session-began x" gives
            // "session-began x". Without a space, find() returns npos, npos + 1 wraps to 0 and the
            // whole line is kept.
            if (line.starts_with("arrival=")) {
                messages.push_back(line.substr(line.find(' ') + 1));
            }
        }
        return messages;
    }
};

TEST_F(IconSizingDiagnosticsTest, NothingIsRecordedWhileTheSwitchIsOff) {
    auto model = makeModel(makePalette());
    const LogCapture capture;
    IconSizingDiagnostics::recordArrival("session-began", *model);
    IconSizingDiagnostics::recordSessionEvent(*model, 80);
    EXPECT_TRUE(capture.messages("icon-sizing").empty());
}

TEST_F(IconSizingDiagnosticsTest, AnArrivalNamesThePaletteDisplaySessionOwnerAndSize) {
    IconSizingDiagnostics::setEnabled(true);
    auto model = makeModel(makePalette());
    const std::string palette = model->id().uuidString();
    const std::string display = displayRecordID_.uuidString();
    const LogCapture capture;
    IconSizingDiagnostics::recordArrival("session-began", *model);
    ASSERT_TRUE(model->beginIconSizing());
    model->commitIconSizing();
    const std::vector<std::string> messages = recorded(capture);
    ASSERT_EQ(messages.size(), 2U);
    // No session has begun at this point, so the record names none and no owner, and 64 is the
    // palette's unchanged size.
    EXPECT_EQ(messages[0], "session-began palette=" + palette + " display=" + display +
                               " session=none event=0 window=0 owner=false size=64");
    // The test does not know the session's identifier, so it compares the text before it here and
    // the text after it below.
    EXPECT_TRUE(messages[1].starts_with("session-committed palette=" + palette + " display=" + display + " session="))
        << messages[1];
    EXPECT_NE(messages[1].find(" owner=true size=64"), std::string::npos) << "recorded before the session ends";
    const std::vector<std::string> all = capture.messages("icon-sizing");
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const std::string& line) {
        return line.find("Icon sizing") != std::string::npos;
    })) << "each record is a signpost event too";
}

TEST_F(IconSizingDiagnosticsTest, OnlyTheFirstSixteenSizeEventsOfASessionAreWrittenAndOffStartsAgain) {
    IconSizingDiagnostics::setEnabled(true);
    auto model = makeModel(makePalette());
    const LogCapture capture;
    IconSizingDiagnostics::recordSessionEvent(*model, 70);
    IconSizingDiagnostics::recordSessionEvent(*model, 72);
    EXPECT_EQ(recorded(capture).size(), 2U) << "without a session every event is written";
    // A record sets the size asked for beside the size in force: 70 was requested, but the model
    // still has 64 because no session took the request.
    EXPECT_TRUE(recorded(capture)[0].ends_with(" session=none event=0 requested=70 accepted=64"));

    ASSERT_TRUE(model->beginIconSizing());
    // Twenty events meet a limit of sixteen, so the last four write nothing. The total is the 2
    // from before the session plus 16.
    for (int event = 0; event < 20; ++event) {
        IconSizingDiagnostics::recordSessionEvent(*model, 64.5);
    }
    EXPECT_EQ(recorded(capture).size(), 2U + 16U);
    // The model's session goes on while the switch is off and on again. Only the count behind the
    // limit starts over, so the next event is written and the total becomes 19.
    IconSizingDiagnostics::setEnabled(false);
    IconSizingDiagnostics::setEnabled(true);
    IconSizingDiagnostics::recordSessionEvent(*model, 64.5);
    EXPECT_EQ(recorded(capture).size(), 2U + 17U) << "switching off forgets the counts";
}

// A pointer event of the left button on window 7 of the Dock tap, at uptime 12.5 s.
IconSizingDiagnostics::PointerEvent pointer(std::uint32_t type, std::int64_t window = 7, std::int64_t button = 0) {
    // The last three values are the target process 100 and an empty destination, window 0 and
    // process 0. A test that needs a destination fills it in afterwards.
    return IconSizingDiagnostics::PointerEvent{type, 12.5, 40, 20.25, button, window, 100, 0, 0};
}

TEST_F(IconSizingDiagnosticsTest, OfEachPressSequenceThePressTheFirstDragAndTheReleaseAreRecorded) {
    using Boundary = IconSizingDiagnostics::Boundary;
    struct Case {
        const char* name;
        std::vector<IconSizingDiagnostics::PointerEvent> events;
        std::vector<std::uint32_t> recordedTypes;
    };
    // Within a sequence only the first drag is recorded, and a release or a new press ends it. For
    // 6, 6, 2, 6 the second drag is dropped and the drag after the release counts as a first one
    // again, which gives 6, 2, 6. Sequences are told apart by window and button: after a drag on
    // window 7, a drag on window 8 and one with button 1 on window 7 are each the first of their
    // own.
    const std::vector<Case> cases = {
        {"press, three drags, release", {pointer(1), pointer(6), pointer(6), pointer(6), pointer(2)}, {1, 6, 2}},
        {"a drag without a press, until its release", {pointer(6), pointer(6), pointer(2), pointer(6)}, {6, 2, 6}},
        {"a new press starts a new sequence", {pointer(1), pointer(6), pointer(1), pointer(6)}, {1, 6, 1, 6}},
        {"right and other buttons",
         {pointer(3), pointer(7), pointer(7), pointer(4), pointer(25, 7, 2), pointer(27, 7, 2), pointer(26, 7, 2)},
         {3, 7, 4, 25, 27, 26}},
        {"sequences per window and button",
         {pointer(1, 7), pointer(6, 7), pointer(6, 8), pointer(6, 7, 1)},
         {1, 6, 6, 6}},
        {"movement and scrolling are never recorded", {pointer(5), pointer(22), pointer(10)}, {}},
    };
    for (const Case& test : cases) {
        // Off and on empties the sequence table, so that no case inherits a drag which the case
        // before left open.
        IconSizingDiagnostics::setEnabled(false);
        IconSizingDiagnostics::setEnabled(true);
        const LogCapture capture;
        for (const IconSizingDiagnostics::PointerEvent& event : test.events) {
            IconSizingDiagnostics::recordPointerEvent(Boundary::dockTap, event, "pass-through");
        }
        std::vector<std::uint32_t> types;
        for (const std::string& message : recorded(capture)) {
            // The 6 is the length of " type=", so the position is that of the first digit, and
            // stoul stops at the space behind the number.
            const std::size_t at = message.find(" type=") + 6;
            types.push_back(static_cast<std::uint32_t>(std::stoul(message.substr(at))));
        }
        EXPECT_EQ(types, test.recordedTypes) << test.name;
    }
}

TEST_F(IconSizingDiagnosticsTest, APointerRecordNamesItsBoundaryEventAndDestination) {
    IconSizingDiagnostics::setEnabled(true);
    const LogCapture capture;
    IconSizingDiagnostics::PointerEvent press = pointer(1);
    press.destinationWindow = 20;
    press.destinationProcess = 300;
    // The boundary is written by its enumerator's name and the decision exactly as it is passed
    // in.
    IconSizingDiagnostics::recordPointerEvent(IconSizingDiagnostics::Boundary::dockTap, press, "redirected");
    IconSizingDiagnostics::recordPointerEvent(IconSizingDiagnostics::Boundary::editorWindow, pointer(1),
                                              "dispatch-key-window");
    EXPECT_EQ(recorded(capture),
              (std::vector<std::string>{"pointer boundary=dockTap type=1 event=12.5 screen_x=40 screen_y=20.25 "
                                        "button=0 window=7 target_pid=100 destination_window=20 destination_pid=300 "
                                        "decision=redirected",
                                        "pointer boundary=editorWindow type=1 event=12.5 screen_x=40 screen_y=20.25 "
                                        "button=0 window=7 target_pid=100 destination_window=0 destination_pid=0 "
                                        "decision=dispatch-key-window"}));
}

TEST_F(IconSizingDiagnosticsTest, TheSequenceTableIsEmptiedBeforeItsThirtyThirdKeyAndOffForgetsIt) {
    using Boundary = IconSizingDiagnostics::Boundary;
    IconSizingDiagnostics::setEnabled(true);
    // Fills the table with 32 open drags, one for each window. The capture opens after the loop,
    // so their own records are not counted below.
    for (std::int64_t window = 1; window <= 32; ++window) {
        IconSizingDiagnostics::recordPointerEvent(Boundary::dockTap, pointer(6, window), "pass-through");
    }
    const LogCapture capture;
    IconSizingDiagnostics::recordPointerEvent(Boundary::dockTap, pointer(6, 1), "pass-through");
    EXPECT_TRUE(recorded(capture).empty()) << "a key already held never empties the table";
    // The table holds 32 keys when window 33 comes, so it is emptied first and then holds that key
    // alone. Window 1, a repeated drag just before, is therefore a first drag again in the next
    // call.
    IconSizingDiagnostics::recordPointerEvent(Boundary::dockTap, pointer(6, 33), "pass-through");
    IconSizingDiagnostics::recordPointerEvent(Boundary::dockTap, pointer(6, 1), "pass-through");
    EXPECT_EQ(recorded(capture).size(), 2U) << "the 33rd key emptied the table, so window 1 drags anew";

    IconSizingDiagnostics::setEnabled(false);
    // An event that comes while the switch is off must not open a sequence either. If it did, the
    // same event after switching on would be a repeat and the count would stay at 2.
    IconSizingDiagnostics::recordPointerEvent(Boundary::dockTap, pointer(6, 33), "pass-through");
    IconSizingDiagnostics::setEnabled(true);
    IconSizingDiagnostics::recordPointerEvent(Boundary::dockTap, pointer(6, 33), "pass-through");
    EXPECT_EQ(recorded(capture).size(), 3U) << "switching off forgets the sequences and records nothing";
}

TEST_F(IconSizingDiagnosticsTest, TheDockTapRecordsItsEventsDisablingAndMovements) {
    platform::InputEvent input;
    input.type = platform::EventType::leftMouseDragged;
    input.timestamp = 3.25;
    input.location = Point(500, 30);
    input.windowNumber = 10;
    input.buttonNumber = 0;
    platform::TapEvent event(input, 900);
    event.setIntegerField(platform::TapEventField::targetPid, 100);

    // All three ways to record are first tried with the switch off. The same calls are made again
    // below with it on, so the silence here is due to the switch and not to the event.
    const LogCapture off;
    IconSizingDiagnostics::recordPointerBoundary(IconSizingDiagnostics::Boundary::dockTap, event, 20, 300,
                                                 "redirected");
    IconSizingDiagnostics::recordDockTapDisabled(platform::kTapDisabledByTimeout, "session");
    IconSizingDiagnostics::recordDockMovement("process 100", event, true);
    EXPECT_TRUE(off.messages("icon-sizing").empty());

    IconSizingDiagnostics::setEnabled(true);
    const LogCapture capture;
    IconSizingDiagnostics::recordPointerBoundary(IconSizingDiagnostics::Boundary::dockTap, event, 20, 300,
                                                 "redirected");
    IconSizingDiagnostics::recordDockTapDisabled(platform::kTapDisabledByTimeout, "session");
    IconSizingDiagnostics::recordDockMovement("process 100", event, true);
    IconSizingDiagnostics::recordDockMovement("session", event, false);
    // One timestamp appears in two units: the pointer record has it in seconds, 3.25, and the
    // movement record in nanoseconds, 3250000000. The type of a disabled tap is written as an
    // unsigned 32-bit number, 2^32 - 2. The last argument of recordDockMovement() chooses between
    // "redirected" for true and "pass-through" for false.
    EXPECT_EQ(recorded(capture),
              (std::vector<std::string>{
                  "pointer boundary=dockTap type=6 event=3.25 screen_x=500 screen_y=30 button=0 window=10 "
                  "target_pid=100 destination_window=20 destination_pid=300 decision=redirected",
                  "dock-tap-disabled type=4294967294 target=session",
                  "dock-movement tap=process 100 event_target_pid=100 event=3250000000 screen_x=500 screen_y=30 "
                  "decision=redirected",
                  "dock-movement tap=session event_target_pid=100 event=3250000000 screen_x=500 screen_y=30 "
                  "decision=pass-through"}));
}

} // namespace
} // namespace zelmar::test_support
