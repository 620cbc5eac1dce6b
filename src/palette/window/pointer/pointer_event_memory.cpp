/*
 * Recognises a pointer motion that comes first through the local monitor and again through a
 * tracking area, and hands the second arrival the sample kept from the first. arrive finds or
 * stores that pending sample; finish then updates or drops it. One event at most is pending.
 */
#include "palette/window/pointer/pointer_event_memory.h"

namespace zelmar {

std::string_view pointerEventSourceName(PointerEventSource source) {
    switch (source) {
    case PointerEventSource::localMonitor:
        return "local monitor";
    case PointerEventSource::globalMonitor:
        return "global monitor";
    case PointerEventSource::trackingArea:
        return "tracking area";
    }
    return "local monitor";
}

bool isPointerButtonHeld(std::optional<platform::EventType> type, bool isDraggingPalette,
                         std::uint32_t pressedMouseButtons) {
    using platform::EventType;
    // A drag type alone is enough: leftMouseDragged with a mask of 0 gives true, mouseMoved with 0
    // and no palette drag gives false.
    if (isDraggingPalette || pressedMouseButtons != 0) {
        return true;
    }
    return type == EventType::leftMouseDragged || type == EventType::rightMouseDragged ||
           type == EventType::otherMouseDragged;
}

std::optional<PointerEventKey> PointerEventKey::of(const platform::InputEvent& event) {
    using platform::EventType;
    // Types other than motion get no key, so they can't match a pending event.
    if (event.type != EventType::mouseMoved && event.type != EventType::leftMouseDragged &&
        event.type != EventType::rightMouseDragged && event.type != EventType::otherMouseDragged) {
        return std::nullopt;
    }
    return PointerEventKey{event.eventNumber,  event.timestamp,        event.type,
                           event.windowNumber, event.locationInWindow, event.modifierFlags};
}

PointerEventMemory::Arrival PointerEventMemory::arrive(const platform::InputEvent& event, PointerEventSource source,
                                                       GlobalPointerSample* global, Point pointerLocation) {
    const std::optional<PointerEventKey> key = PointerEventKey::of(event);
    if (source == PointerEventSource::trackingArea && key && pending_ && pending_->key == *key) {
        return Arrival{pending_->sample, true};
    }
    Arrival arrival{PointerHoverSample{global ? global->point() : pointerLocation, event.type, global, std::nullopt},
                    false};
    if (source == PointerEventSource::localMonitor && key) {
        pending_ = Pending{*key, arrival.sample};
    } else {
        // Any other arrival, such as a click or a global event, ends the pairing, so a stale
        // sample isn't reused.
        pending_.reset();
    }
    return arrival;
}

void PointerEventMemory::finish(const platform::InputEvent& event, PointerEventSource source,
                                const std::optional<PointerHoverSample>& current, const PointerHoverSample& arrived) {
    switch (source) {
    case PointerEventSource::globalMonitor:
        break;
    case PointerEventSource::trackingArea:
        // The pair is complete; a further tracking-area arrival of the same event gets a fresh
        // sample.
        pending_.reset();
        break;
    case PointerEventSource::localMonitor: {
        const std::optional<PointerEventKey> key = PointerEventKey::of(event);
        // Another arrival may have replaced the pending event since arrive, so the key is compared
        // again before its sample is overwritten.
        if (key && pending_ && pending_->key == *key) {
            pending_->sample = current ? *current : arrived;
        }
        break;
    }
    }
}

} // namespace zelmar
