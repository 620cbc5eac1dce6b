#pragma once

// A dragging session of one item that does not move: what drag sources and their image controllers
// are handed in tests. The item's image components are read back through `components`.

#include <vector>

#include "platform/ui/drag_sessions.h"

namespace zelmar::test_support {

class OneItemDraggingSession final : public platform::DraggingSession {
public:
    explicit OneItemDraggingSession(bool ended = false) : ended_(ended) {}

    Point draggingLocation() const override { return {}; }
    bool animatesToStartingPositionsOnCancelOrFail() const override { return animates_; }
    void setAnimatesToStartingPositionsOnCancelOrFail(bool animates) override { animates_ = animates; }
    void enumerateDraggingItems(const std::function<void(platform::DraggingItem&, std::size_t)>& body) override {
        body(item, 0);
    }
    std::int64_t draggingSequenceNumber() const override { return 1; }
    bool hasEnded() const override { return ended_; }

    std::vector<platform::DraggingImageComponent> components() const {
        return item.imageComponentsProvider ? item.imageComponentsProvider()
                                            : std::vector<platform::DraggingImageComponent>{};
    }

    platform::DraggingItem item;

private:
    bool ended_;
    bool animates_ = true;
};

} // namespace zelmar::test_support
