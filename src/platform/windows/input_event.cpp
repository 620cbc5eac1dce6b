#include "platform/windows/input_event.h"

#include <array>
#include <utility>

namespace zelmar::platform {
namespace {

constexpr std::array kEventTypeNames = {
    std::pair{EventType::leftMouseDown, std::string_view("leftMouseDown")},
    std::pair{EventType::leftMouseUp, std::string_view("leftMouseUp")},
    std::pair{EventType::rightMouseDown, std::string_view("rightMouseDown")},
    std::pair{EventType::rightMouseUp, std::string_view("rightMouseUp")},
    std::pair{EventType::mouseMoved, std::string_view("mouseMoved")},
    std::pair{EventType::leftMouseDragged, std::string_view("leftMouseDragged")},
    std::pair{EventType::rightMouseDragged, std::string_view("rightMouseDragged")},
    std::pair{EventType::mouseEntered, std::string_view("mouseEntered")},
    std::pair{EventType::mouseExited, std::string_view("mouseExited")},
    std::pair{EventType::keyDown, std::string_view("keyDown")},
    std::pair{EventType::keyUp, std::string_view("keyUp")},
    std::pair{EventType::flagsChanged, std::string_view("flagsChanged")},
    std::pair{EventType::cursorUpdate, std::string_view("cursorUpdate")},
    std::pair{EventType::scrollWheel, std::string_view("scrollWheel")},
    std::pair{EventType::otherMouseDown, std::string_view("otherMouseDown")},
    std::pair{EventType::otherMouseUp, std::string_view("otherMouseUp")},
    std::pair{EventType::otherMouseDragged, std::string_view("otherMouseDragged")},
};

constexpr std::array kModifierNames = {
    std::pair{ModifierFlags::shift, std::string_view("shift")},
    std::pair{ModifierFlags::control, std::string_view("control")},
    std::pair{ModifierFlags::option, std::string_view("option")},
    std::pair{ModifierFlags::command, std::string_view("command")},
};

} // namespace

std::string_view eventTypeName(EventType type) {
    for (const auto& [candidate, name] : kEventTypeNames) {
        if (candidate == type) {
            return name;
        }
    }
    return "unknown";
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
