#pragma once

// DragSessions: drags that start in our views, and drops onto our views, as the platform's
// dragging sessions have them.
//
// - A session starts from a mouse-down or -dragged event with one or more dragging items and a
//   source; `beginDraggingSession` returns at once and the drag follows the pointer from then on.
//   Only one session runs at a time: a second one is refused (nothing).
// - The source hears `willBegin`, then `movedTo` for every pointer move, and `endedAt` once, last,
//   with the final operation (none when the drop was refused or cancelled). It is asked for its
//   operation mask when the drag starts, whenever the modifier keys change (unless it ignores
//   them) and when the drag leaves the application. The session holds its source until `endedAt`
//   has returned.
// - A dragging item carries one pasteboard item, its frame at the start (AppKit space) and a
//   provider of image components ("icon", "label", or a key of our own), each with a frame in the
//   item's own space (origin at the dragging frame's bottom left, y up). The image is drawn from
//   the providers when the drag starts and again after `enumerateDraggingItems`, which may
//   replace an item's provider or frame mid-drag.
// - A drop that fails, or a cancelled drag (Escape), slides the image back to where it started
//   before `endedAt`, unless the session was told not to.
// - Destinations register a frame (AppKit space) in one of our windows and the pasteboard types
//   they take. The frontmost registered frame under the pointer whose types meet the drag's is
//   the destination. It hears entered, then updated on every move or modifier change, then exited
//   when the pointer leaves it, or prepare, perform and conclude when the drop lands on it. Each
//   answer is a mask; the operation in force is one bit of answer and source mask together.
// - Drags from other applications reach the same destinations, without a source in our process.
// Main thread only.

#include "platform/identifiers.h"
#include "platform/system/pasteboard.h"
#include "platform/windows/input_event.h"

#include "foundation/geometry.h"
#include "foundation/image/image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar::platform {

using DragOperationMask = std::uint64_t;

// The platform's operation bits.
struct DragOperation {
    static constexpr DragOperationMask none = 0;
    static constexpr DragOperationMask copy = 1;
    static constexpr DragOperationMask link = 2;
    static constexpr DragOperationMask generic = 4;
    static constexpr DragOperationMask privateOperation = 8;
    static constexpr DragOperationMask move = 16;
};

// The one operation a drag carries out, of what the destination answered and the source allows:
// the lowest bit they share (copy before link, generic, private and move); none when they share
// none.
DragOperationMask chosenDragOperation(DragOperationMask answer, DragOperationMask sourceMask);

enum class DraggingContext { withinApplication, outsideApplication };

inline constexpr std::string_view kDraggingImageComponentIconKey = "icon";
inline constexpr std::string_view kDraggingImageComponentLabelKey = "label";

struct DraggingImageComponent {
    std::string key;
    Image contents;
    // In the dragging item's space: origin at the bottom left of its dragging frame, y up.
    Rect frame;
};

struct DraggingItem {
    PasteboardItem item;
    // AppKit space: where the item's image stands when the drag starts.
    Rect draggingFrame;
    std::function<std::vector<DraggingImageComponent>()> imageComponentsProvider;
};

class DraggingSession {
public:
    virtual ~DraggingSession() = default;

    // The pointer, in AppKit space.
    virtual Point draggingLocation() const = 0;
    virtual bool animatesToStartingPositionsOnCancelOrFail() const = 0;
    virtual void setAnimatesToStartingPositionsOnCancelOrFail(bool animates) = 0;
    // Each item in order; `body` may change the item's frame or provider. The image is redrawn
    // afterwards.
    virtual void enumerateDraggingItems(const std::function<void(DraggingItem&, std::size_t)>& body) = 0;
    virtual std::int64_t draggingSequenceNumber() const = 0;
    virtual bool hasEnded() const = 0;
};

class DraggingSource {
public:
    virtual ~DraggingSource() = default;

    virtual DragOperationMask sourceOperationMask(DraggingSession& session, DraggingContext context) = 0;
    virtual void willBegin(DraggingSession&, Point /*screenPoint*/) {}
    virtual void movedTo(DraggingSession&, Point /*screenPoint*/) {}
    virtual void endedAt(DraggingSession&, Point /*screenPoint*/, DragOperationMask /*operation*/) {}
    // True: the mask is asked once, whatever keys are held later.
    virtual bool ignoresModifierKeys(DraggingSession&) { return false; }
};

// What a destination learns of the drag. Valid during the callback only.
struct DraggingInfo {
    // AppKit space.
    Point location;
    DragOperationMask sourceOperationMask = DragOperation::none;
    // The dragging pasteboard: one item per dragging item.
    std::span<const PasteboardItem> items;
    bool hasInProcessSource = false;
    std::int64_t sequenceNumber = 0;
    // The modifier flags held.
    std::uint64_t modifierFlags = 0;

    std::vector<std::string> types() const;
    std::vector<Url> readFileURLs(bool fileURLsOnly) const;
};

class DraggingDestination {
public:
    virtual ~DraggingDestination() = default;

    virtual DragOperationMask draggingEntered(const DraggingInfo& info) = 0;
    // Nothing keeps the last answer.
    virtual std::optional<DragOperationMask> draggingUpdated(const DraggingInfo&) { return std::nullopt; }
    virtual void draggingExited(const DraggingInfo&) {}
    virtual bool prepareForDragOperation(const DraggingInfo&) { return true; }
    virtual bool performDragOperation(const DraggingInfo& info) = 0;
    virtual void concludeDragOperation(const DraggingInfo&) {}
};

// A destination's place among the registered ones; unregisters when destroyed.
class [[nodiscard]] DragDestinationRegistration {
public:
    DragDestinationRegistration() = default;
    explicit DragDestinationRegistration(std::function<void()> unregister) : unregister_(std::move(unregister)) {}
    DragDestinationRegistration(DragDestinationRegistration&& other) noexcept
        : unregister_(std::exchange(other.unregister_, {})) {}
    DragDestinationRegistration& operator=(DragDestinationRegistration&& other) noexcept {
        if (this != &other) {
            reset();
            unregister_ = std::exchange(other.unregister_, {});
        }
        return *this;
    }
    ~DragDestinationRegistration() { reset(); }

    void reset() {
        if (auto unregister = std::exchange(unregister_, {})) {
            unregister();
        }
    }

private:
    std::function<void()> unregister_;
};

struct DragDestinationOptions {
    // The window the destination is in; 0 when not known.
    WindowNumber window = 0;
    // AppKit space, asked anew for every pointer move.
    std::function<Rect()> frame;
    // The pasteboard types it takes (registerForDraggedTypes).
    std::vector<std::string> types;
};

class DragSessions {
public:
    virtual ~DragSessions() = default;

    virtual std::shared_ptr<DraggingSession> beginDraggingSession(std::vector<DraggingItem> items,
                                                                  const InputEvent& event,
                                                                  std::shared_ptr<DraggingSource> source) = 0;
    // The destination is borrowed until the registration is destroyed.
    virtual DragDestinationRegistration registerDestination(DragDestinationOptions options,
                                                            DraggingDestination& destination) = 0;
};

} // namespace zelmar::platform
