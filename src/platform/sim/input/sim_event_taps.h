/*
 * Adapts the EventTaps interface to the simulated Mac with a class that holds nothing but a
 * reference to the World.
 */
#pragma once

// SimEventTaps: event taps on the simulated window server (WorldTaps). Every call is logged.

#include "platform/input/event_taps.h"

namespace zelmar::platform::sim {

// A forward declaration is enough here, since only a reference is stored; the source file includes
// the full type.
class World;

class SimEventTaps final : public EventTaps {
public:
    explicit SimEventTaps(World& world) : world_(world) {}

    std::shared_ptr<EventTap> createTap(TapOptions options, Callback callback) override;
    bool addToRunLoop(const std::shared_ptr<EventTap>& tap, std::shared_ptr<RunLoop> loop) override;
    bool enable(const std::shared_ptr<EventTap>& tap, bool enabled) override;
    bool isEnabled(const std::shared_ptr<EventTap>& tap) const override;
    void invalidate(const std::shared_ptr<EventTap>& tap) override;
    bool postToPid(const InputEvent& event, Pid pid) override;
    bool isSecureEventInputEnabled() const override;

private:
    // Not owned: the World must outlive this object.
    World& world_;
};

} // namespace zelmar::platform::sim
