/*
 * Turns commands for the user's drag into input events and delivers them to the handler held by
 * the drag surface. That handler is also the grab: from begin until end clears it,
 * WorldDrags::send passes events on, and it remembers the last location and modifier flags for
 * commands that give only part of them. Drags from other applications bypass the surface and go
 * straight to the engine, which is held weakly.
 */
#include "platform/sim/ui/world_drags.h"

#include "platform/sim/world.h"

namespace zelmar::platform::sim {

void SimDragSurface::begin(std::vector<DragImageLayer> layers, Rect frame, EventHandler onEvent) {
    world_.calls().record("DragSurface", "begin", {frame.description()});
    layers_ = std::move(layers);
    frame_ = frame;
    onEvent_ = std::move(onEvent);
}

void SimDragSurface::setImage(std::vector<DragImageLayer> layers, Rect frame) {
    layers_ = std::move(layers);
    frame_ = frame;
}

void SimDragSurface::slideBack(Rect frame, std::function<void()> done) {
    world_.calls().record("DragSurface", "slideBack", {frame.description()});
    slides_.push_back(frame);
    frame_ = frame;
    // The frame is already at its target while done is still waiting. The handler stays set, so
    // the surface keeps grabbing until end is called.
    world_.mainExecutor().post(world_.guarded(std::move(done)));
}

void SimDragSurface::end() {
    // A repeated end returns here and leaves no second entry in the log.
    if (!onEvent_ && !frame_) {
        return;
    }
    world_.calls().record("DragSurface", "end", {});
    onEvent_ = nullptr;
    frame_.reset();
    layers_.clear();
}

void SimDragSurface::send(const InputEvent& event) {
    if (onEvent_) {
        // A copy: the drag may end, and the handler go, while it runs.
        EventHandler handler = onEvent_;
        handler(event);
    }
}

SystemDragResult SimSystemDrag::run(std::span<const PasteboardItem> items, DragOperationMask allowed,
                                    const std::vector<DragImageLayer>&, Point location) {
    // The span doesn't own the items, so the record keeps their types and file URLs instead.
    SystemDragRecord record{pasteboardTypes(items), readFileURLs(items, true), allowed, location};
    std::string types;
    for (const std::string& type : record.types) {
        types += (types.empty() ? "" : ",") + type;
    }
    SystemDragResult result{DragOperation::none, location};
    // Each run uses up one scripted answer, oldest first; with two scripted, the third run gets
    // the default above.
    if (!answers_.empty()) {
        result = answers_.front();
        answers_.pop_front();
    }
    world_.calls().record("SystemDrag", "run", {types, std::to_string(allowed)}, std::to_string(result.operation));
    records_.push_back(std::move(record));
    return result;
}

WorldDrags::WorldDrags(World& world) : world_(world), surface_(world), systemDrag_(world) {}

bool WorldDrags::send(EventType type, Point location, std::uint64_t modifierFlags, std::uint16_t keyCode) {
    if (!surface_.isGrabbing()) {
        return false;
    }
    InputEvent event;
    event.type = type;
    // The first event gets number 1; a call refused for want of a grab uses up no number.
    event.eventNumber = ++eventNumber_;
    event.timestamp = eventTimestamp(world_.clock().now());
    event.location = location;
    event.locationInWindow = location;
    event.modifierFlags = ModifierFlags{modifierFlags};
    event.keyCode = keyCode;
    // Stored before delivery, so a handler that sends a further event builds on the new state.
    // After a move to (30, 40), cancelDrag sends its key event from (30, 40) with the flags of
    // that move.
    location_ = location;
    modifierFlags_ = modifierFlags;
    surface_.send(event);
    return true;
}

bool WorldDrags::moveDrag(Point location, std::uint64_t modifierFlags) {
    // Flags left out count as 0 and replace those set by changeDragModifiers, so a following
    // dropDrag carries none.
    return send(EventType::leftMouseDragged, location, modifierFlags);
}

bool WorldDrags::changeDragModifiers(std::uint64_t modifierFlags) {
    return send(EventType::flagsChanged, location_, modifierFlags);
}

bool WorldDrags::dropDrag(Point location) {
    return send(EventType::leftMouseUp, location, modifierFlags_);
}

bool WorldDrags::cancelDrag() {
    return send(EventType::keyDown, location_, modifierFlags_, KeyCode::escape);
}

DragOperationMask WorldDrags::dragFromOtherApplication(const ExternalDrag& drag) {
    // The locked pointer keeps the engine alive until the call returns, even if its owner lets go
    // meanwhile.
    const std::shared_ptr<DragEngine> engine = engine_.lock();
    return engine ? engine->externalDragUpdated(drag) : DragOperation::none;
}

void WorldDrags::leaveWithOtherApplicationDrag() {
    if (const std::shared_ptr<DragEngine> engine = engine_.lock()) {
        engine->externalDragExited();
    }
}

DragOperationMask WorldDrags::dropFromOtherApplication(const ExternalDrag& drag) {
    const std::shared_ptr<DragEngine> engine = engine_.lock();
    return engine ? engine->externalDrop(drag) : DragOperation::none;
}

} // namespace zelmar::platform::sim
