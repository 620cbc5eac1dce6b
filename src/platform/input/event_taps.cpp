/*
 * Reads and writes a tap event's integer fields, some stored in the wrapped input event and the
 * rest in a small fixed array searched linearly. Reads try the array first, then fall back to the
 * event or 0.
 */
#include "platform/input/event_taps.h"

namespace zelmar::platform {

std::int64_t TapEvent::integerField(TapEventField field) const {
    // A stored value must win over the fallback below: with window number 7, `windowUnderPointer`
    // reads 7 until it is set to 12, then 12, while `windowNumber` stays 7.
    for (std::size_t index = 0; index < extraCount_; ++index) {
        if (extra_[index].field == field) {
            return extra_[index].value;
        }
    }
    switch (field) {
    case TapEventField::clickState:
        return event_.clickCount;
    case TapEventField::button:
        return event_.buttonNumber;
    case TapEventField::autorepeat:
        return event_.isARepeat ? 1 : 0;
    case TapEventField::keyCode:
        return event_.keyCode;
    case TapEventField::windowNumber:
    case TapEventField::windowUnderPointer:
    case TapEventField::windowUnderPointerThatCanHandle:
        return event_.windowNumber;
    case TapEventField::targetPid:
    case TapEventField::keyboardType:
    case TapEventField::userData:
        return 0;
    }
    return 0;
}

void TapEvent::setIntegerField(TapEventField field, std::int64_t value) {
    switch (field) {
    case TapEventField::clickState:
        event_.clickCount = static_cast<int>(value);
        return;
    case TapEventField::button:
        event_.buttonNumber = static_cast<int>(value);
        return;
    case TapEventField::autorepeat:
        event_.isARepeat = value != 0;
        return;
    case TapEventField::keyCode:
        // Narrowed to 16 bits, so 65537 is stored as 1.
        event_.keyCode = static_cast<std::uint16_t>(value);
        return;
    case TapEventField::windowNumber:
        event_.windowNumber = static_cast<WindowNumber>(value);
        return;
    default:
        break;
    }
    // Overwriting in place keeps one entry per field, so repeated writes use no further slots and
    // a read finds the latest value.
    for (std::size_t index = 0; index < extraCount_; ++index) {
        if (extra_[index].field == field) {
            extra_[index].value = value;
            return;
        }
    }
    // Only the five fields the switch leaves arrive here, so there is always room.
    if (extraCount_ < extra_.size()) {
        extra_[extraCount_++] = {field, value};
    }
}

} // namespace zelmar::platform
