#pragma once

// DragDestinations: the registered drop destinations, and which of them a drag is over.
//
// - The destination under a point is the last registered one whose frame holds the point and
//   whose types meet the drag's, within our window frontmost at that point when a window locator
//   says which one that is.
// - A Tracker follows one drag across them: entered when the pointer comes over a destination,
//   updated while it stays, exited when it leaves or the drag ends elsewhere, and prepare,
//   perform and conclude when the drop lands on one. A destination unregistered during a drag
//   hears nothing more.
// Main thread only.

#include "platform/ui/drag_sessions.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zelmar::platform {

class DragDestinations {
public:
    // Our window frontmost at a point; 0 when none of ours is.
    using WindowLocator = std::function<WindowNumber(Point)>;

    explicit DragDestinations(WindowLocator ourWindowAt = {});

    DragDestinationRegistration add(DragDestinationOptions options, DraggingDestination& destination);
    // Whether the point is over a window of ours (by default: over a registered destination).
    bool isOverOurWindow(Point point) const;

    class Tracker {
    public:
        explicit Tracker(DragDestinations& destinations) : destinations_(destinations) {}

        // The operation in force at the info's location, after telling the destinations.
        DragOperationMask update(const DraggingInfo& info);
        void exit(const DraggingInfo& info);
        // The operation carried out (none when refused); the drag is over for the destinations.
        DragOperationMask drop(const DraggingInfo& info);
        bool isOverDestination() const { return current_ != 0; }

    private:
        DraggingDestination* current() const;

        DragDestinations& destinations_;
        std::uint64_t current_ = 0;
        DragOperationMask answer_ = DragOperation::none;
    };

private:
    struct Entry {
        std::uint64_t id = 0;
        DragDestinationOptions options;
        DraggingDestination* destination = nullptr;
    };

    std::uint64_t destinationAt(Point point, const std::vector<std::string>& types) const;
    DraggingDestination* find(std::uint64_t id) const;

    WindowLocator ourWindowAt_;
    std::uint64_t nextID_ = 1;
    // Shared with the registrations, which may outlive this.
    std::shared_ptr<std::vector<Entry>> entries_ = std::make_shared<std::vector<Entry>>();
};

} // namespace zelmar::platform
