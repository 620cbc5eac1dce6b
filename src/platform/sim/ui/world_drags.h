#pragma once

// WorldDrags: the user's drags on the simulated Mac.
//
// - The drag surface keeps the drag image's frame and layers where tests read them, and passes the
//   user's pointer and key events to the grabbing drag: `moveDrag`, `changeDragModifiers`,
//   `dropDrag` and `cancelDrag` (Escape) act while a drag grabs the pointer and answer false
//   otherwise. A slide-back reaches its end at the next turn of the main executor.
// - The system drag stands for the desktop taking a drag that left the application: it answers
//   what `answerSystemDrag` scripted (by default: nobody takes it, where it left), and records
//   each hand-off.
// - Other applications' drags come in through `dragFromOtherApplication`,
//   `leaveWithOtherApplicationDrag` and `dropFromOtherApplication`, to the attached engine.
// Logged as "DragSurface" "begin", "slideBack" and "end", and "SystemDrag" "run" with the types.
// Main thread only.

#include "platform/ui/drag_engine.h"
#include "platform/ui/drag_surface.h"

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace zelmar::platform::sim {

class World;

class SimDragSurface final : public DragSurface {
public:
    explicit SimDragSurface(World& world) : world_(world) {}

    void begin(std::vector<DragImageLayer> layers, Rect frame, EventHandler onEvent) override;
    void setImage(std::vector<DragImageLayer> layers, Rect frame) override;
    void move(Rect frame) override { frame_ = frame; }
    void slideBack(Rect frame, std::function<void()> done) override;
    void end() override;

    bool isGrabbing() const { return static_cast<bool>(onEvent_); }
    void send(const InputEvent& event);
    // Where the image shows; nothing while no drag shows one.
    const std::optional<Rect>& frame() const { return frame_; }
    const std::vector<DragImageLayer>& layers() const { return layers_; }
    // Every slide-back's target, in order.
    const std::vector<Rect>& slides() const { return slides_; }

private:
    World& world_;
    EventHandler onEvent_;
    std::optional<Rect> frame_;
    std::vector<DragImageLayer> layers_;
    std::vector<Rect> slides_;
};

struct SystemDragRecord {
    std::vector<std::string> types;
    std::vector<Url> fileURLs;
    DragOperationMask allowed = DragOperation::none;
    Point location;
};

class SimSystemDrag final : public SystemDrag {
public:
    explicit SimSystemDrag(World& world) : world_(world) {}

    SystemDragResult run(std::span<const PasteboardItem> items, DragOperationMask allowed,
                         const std::vector<DragImageLayer>& layers, Point location) override;

    void answer(SystemDragResult result) { answers_.push_back(result); }
    const std::vector<SystemDragRecord>& records() const { return records_; }

private:
    World& world_;
    std::deque<SystemDragResult> answers_;
    std::vector<SystemDragRecord> records_;
};

class WorldDrags {
public:
    explicit WorldDrags(World& world);

    SimDragSurface& surface() { return surface_; }
    SimSystemDrag& systemDrag() { return systemDrag_; }
    void attach(std::weak_ptr<DragEngine> engine) { engine_ = std::move(engine); }

    // The user, during a drag of ours.
    bool moveDrag(Point location, std::uint64_t modifierFlags = 0);
    bool changeDragModifiers(std::uint64_t modifierFlags);
    bool dropDrag(Point location);
    bool cancelDrag();
    void answerSystemDrag(SystemDragResult result) { systemDrag_.answer(result); }

    // Another application's drag over our windows; none when no engine is attached.
    DragOperationMask dragFromOtherApplication(const ExternalDrag& drag);
    void leaveWithOtherApplicationDrag();
    DragOperationMask dropFromOtherApplication(const ExternalDrag& drag);

private:
    bool send(EventType type, Point location, std::uint64_t modifierFlags, std::uint16_t keyCode = 0);

    World& world_;
    SimDragSurface surface_;
    SimSystemDrag systemDrag_;
    std::weak_ptr<DragEngine> engine_;
    std::uint64_t modifierFlags_ = 0;
    Point location_;
    std::int64_t eventNumber_ = 0;
};

} // namespace zelmar::platform::sim
