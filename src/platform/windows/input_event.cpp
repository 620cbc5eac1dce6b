#include "platform/windows/input_event.h"

#include "foundation/coding/raw_value.h"

#include <array>
#include <utility>

namespace zelmar::platform {
namespace {

constexpr RawValueCase<EventType> kEventTypeNames[] = {
    {EventType::leftMouseDown, "leftMouseDown"},
    {EventType::leftMouseUp, "leftMouseUp"},
    {EventType::rightMouseDown, "rightMouseDown"},
    {EventType::rightMouseUp, "rightMouseUp"},
    {EventType::mouseMoved, "mouseMoved"},
    {EventType::leftMouseDragged, "leftMouseDragged"},
    {EventType::rightMouseDragged, "rightMouseDragged"},
    {EventType::mouseEntered, "mouseEntered"},
    {EventType::mouseExited, "mouseExited"},
    {EventType::keyDown, "keyDown"},
    {EventType::keyUp, "keyUp"},
    {EventType::flagsChanged, "flagsChanged"},
    {EventType::cursorUpdate, "cursorUpdate"},
    {EventType::scrollWheel, "scrollWheel"},
    {EventType::otherMouseDown, "otherMouseDown"},
    {EventType::otherMouseUp, "otherMouseUp"},
    {EventType::otherMouseDragged, "otherMouseDragged"},
};

constexpr std::array kModifierNames = {
    std::pair{ModifierFlags::shift, std::string_view("shift")},
    std::pair{ModifierFlags::control, std::string_view("control")},
    std::pair{ModifierFlags::option, std::string_view("option")},
    std::pair{ModifierFlags::command, std::string_view("command")},
};

} // namespace

constexpr std::span<const RawValueCase<EventType>> rawValueTable(EventType) {
    return kEventTypeNames;
}

std::string_view eventTypeName(EventType type) {
    return findRawValue(type).value_or("unknown");
}

bool isMouseDown(EventType type) {
    return type == EventType::leftMouseDown || type == EventType::rightMouseDown || type == EventType::otherMouseDown;
}

bool isMouseUp(EventType type) {
    return type == EventType::leftMouseUp || type == EventType::rightMouseUp || type == EventType::otherMouseUp;
}

bool isPointerMotion(EventType type) {
    return type == EventType::mouseMoved || type == EventType::leftMouseDragged ||
           type == EventType::rightMouseDragged || type == EventType::otherMouseDragged;
}

bool isPointerEvent(EventType type) {
    return isMouseDown(type) || isMouseUp(type) || isPointerMotion(type) || type == EventType::mouseEntered ||
           type == EventType::mouseExited || type == EventType::cursorUpdate || type == EventType::scrollWheel;
}

std::string ModifierFlags::description() const {
    std::string text;
    for (const auto& [flag, name] : kModifierNames) {
        if (contains(flag)) {
            text += text.empty() ? "" : " ";
            text += name;
        }
    }
    return text;
}

std::string InputEvent::description() const {
    std::string text(eventTypeName(type));
    text += " #" + std::to_string(eventNumber);
    if (isPointerEvent(type)) {
        text += " at " + location.description();
    }
    if (windowNumber != 0) {
        text += " window " + std::to_string(windowNumber);
    }
    if (isMouseDown(type) || isMouseUp(type)) {
        text += " clicks " + std::to_string(clickCount);
    }
    if (type == EventType::keyDown || type == EventType::keyUp) {
        text += " key " + std::to_string(keyCode);
    }
    if (trackingNumber != 0) {
        text += " area " + std::to_string(trackingNumber);
    }
    if (modifierFlags.keys().rawValue != 0) {
        text += " flags " + modifierFlags.description();
    }
    return text;
}

} // namespace zelmar::platform
