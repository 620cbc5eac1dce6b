/*
 * Checks that one motion event reaching a window by two routes is judged once, and when a pointer
 * button counts as held. The handle helper passes an event through arrive and finish in that
 * order, and counts a judgement when arrive brings no stored answer. Tests share one memory
 * between calls, because the pending answer left by the first call decides the second.
 */
#include "palette/window/pointer/pointer_event_memory.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using platform::EventType;
using platform::InputEvent;

// The fixed fields make two calls with equal arguments produce identical events, so a test changes
// just the field it is about.
InputEvent event(EventType type, std::int64_t number = 7) {
    InputEvent made;
    made.type = type;
    made.eventNumber = number;
    made.timestamp = 12.5;
    made.windowNumber = 3;
    made.locationInWindow = {10, 20};
    return made;
}

// Runs one arrival as the window does: judge (here: store an answer), then finish.
PointerEventMemory::Arrival handle(PointerEventMemory& memory, const InputEvent& input, PointerEventSource source,
                                   int& judgements) {
    auto arrival = memory.arrive(input, source, nullptr, {500, 5});
    if (!arrival.reused) {
        ++judgements;
        arrival.sample.result = true;
    }
    // finish runs for reused arrivals too. After a reuse nothing is pending any more, so a stored
    // answer serves one repeat.
    memory.finish(input, source, arrival.sample, arrival.sample);
    return arrival;
}

TEST(PointerEventMemory, AMotionEventSeenByTheLocalMonitorAndThenTheTrackingAreaIsJudgedOnce) {
    PointerEventMemory memory;
    int judgements = 0;
    handle(memory, event(EventType::mouseMoved), PointerEventSource::localMonitor, judgements);
    EXPECT_TRUE(memory.hasPending());
    const auto second = handle(memory, event(EventType::mouseMoved), PointerEventSource::trackingArea, judgements);
    EXPECT_TRUE(second.reused);
    EXPECT_EQ(second.sample.result, true);
    EXPECT_EQ(judgements, 1);
    EXPECT_FALSE(memory.hasPending());
}

TEST(PointerEventMemory, OnlyAnIdenticalMotionEventIsReused) {
    struct Case {
        InputEvent second;
        bool reused;
    };
    InputEvent otherTime = event(EventType::mouseMoved);
    // A microsecond is enough to make it another event, as timestamps are compared without
    // tolerance.
    otherTime.timestamp = 12.500001;
    InputEvent otherFlags = event(EventType::mouseMoved);
    otherFlags.modifierFlags = platform::ModifierFlags{platform::ModifierFlags::shift};
    const Case cases[] = {
        {event(EventType::mouseMoved), true},
        {event(EventType::mouseMoved, 8), false},
        {otherTime, false},
        {otherFlags, false},
        {event(EventType::leftMouseDragged), false},
    };
    for (const Case& entry : cases) {
        // A fresh memory for each case keeps a pending answer left by a mismatch out of the next
        // one.
        PointerEventMemory memory;
        int judgements = 0;
        handle(memory, event(EventType::mouseMoved), PointerEventSource::localMonitor, judgements);
        EXPECT_EQ(handle(memory, entry.second, PointerEventSource::trackingArea, judgements).reused, entry.reused);
    }
}

TEST(PointerEventMemory, ButtonEventsAndGlobalEventsNeverBecomePending) {
    PointerEventMemory memory;
    int judgements = 0;
    handle(memory, event(EventType::leftMouseUp), PointerEventSource::localMonitor, judgements);
    EXPECT_FALSE(memory.hasPending());
    EXPECT_FALSE(handle(memory, event(EventType::leftMouseUp), PointerEventSource::trackingArea, judgements).reused);
    handle(memory, event(EventType::mouseMoved), PointerEventSource::localMonitor, judgements);
    // The global copy is identical to the pending local one, yet it is judged anew and leaves
    // nothing pending. That makes four judgements: two releases and two moves.
    handle(memory, event(EventType::mouseMoved), PointerEventSource::globalMonitor, judgements);
    EXPECT_FALSE(memory.hasPending());
    EXPECT_EQ(judgements, 4);
    EXPECT_EQ(pointerEventSourceName(PointerEventSource::trackingArea), "tracking area");
}

TEST(PointerButtonHeld, ADragOrAPressedButtonHoldsAndNothingElse) {
    EXPECT_FALSE(isPointerButtonHeld(std::nullopt, false, 0));
    EXPECT_FALSE(isPointerButtonHeld(EventType::mouseMoved, false, 0));
    // Any one sign is enough: a drag type with no button reported, a nonzero third argument during
    // a plain move, or the flag alone without an event type.
    EXPECT_TRUE(isPointerButtonHeld(EventType::otherMouseDragged, false, 0));
    EXPECT_TRUE(isPointerButtonHeld(EventType::mouseMoved, false, 2));
    EXPECT_TRUE(isPointerButtonHeld(std::nullopt, true, 0));
}

} // namespace
} // namespace zelmar
