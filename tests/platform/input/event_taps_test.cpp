#include "platform/input/event_taps.h"

#include <gtest/gtest.h>

namespace zelmar::platform {
namespace {

// The fields with no place in the event are kept beside it: each reads back what was last set,
// and the others keep their own values or the event's.
TEST(TapEventTest, FieldsWithoutAPlaceInTheEventReadBackWhatWasLastSet) {
    InputEvent event;
    event.windowNumber = 12;
    event.clickCount = 2;
    TapEvent tapped(event, 900);
    EXPECT_EQ(tapped.integerField(TapEventField::windowUnderPointer), 12);
    EXPECT_EQ(tapped.integerField(TapEventField::targetPid), 0);

    const std::pair<TapEventField, std::int64_t> fields[] = {
        {TapEventField::userData, 7},
        {TapEventField::keyboardType, 40},
        {TapEventField::targetPid, 512},
        {TapEventField::windowUnderPointer, 30},
        {TapEventField::windowUnderPointerThatCanHandle, 31},
    };
    for (const auto& [field, value] : fields) {
        tapped.setIntegerField(field, value);
    }
    tapped.setIntegerField(TapEventField::userData, 8);
    tapped.setIntegerField(TapEventField::clickState, 3);

    EXPECT_EQ(tapped.integerField(TapEventField::userData), 8);
    for (const auto& [field, value] : fields) {
        if (field != TapEventField::userData) {
            EXPECT_EQ(tapped.integerField(field), value) << static_cast<int>(field);
        }
    }
    // Fields of the event itself change the event.
    EXPECT_EQ(tapped.event().clickCount, 3);
    EXPECT_EQ(tapped.event().windowNumber, 12U);
    EXPECT_EQ(tapped.integerField(TapEventField::windowNumber), 12);
}

} // namespace
} // namespace zelmar::platform
