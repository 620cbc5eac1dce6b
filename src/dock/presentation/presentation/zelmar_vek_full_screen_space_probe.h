#pragma once

// ZelmarVekFullScreenSpaceProbing: which displays show a full-screen Space. `start` takes the
// handler called when that may have changed (a second start keeps the first handler);
// `fullScreenDisplayIDs` takes each display's frame (AppKit space) and answers the displays whose
// active Space is a full-screen one; `stop` forgets everything.
//
// ZelmarVekFullScreenSpaceProbe keeps one invisible, click-through 1×1-point window at the centre
// of each display, at the Dock's level, that joins every Space except full-screen ones: a display
// whose window is off the active Space shows a full-screen Space. While started, an occlusion
// change of a display's current window calls the handler. Windows are created by queries, whether
// or not the probe is started, and moved only when the display's centre moves. Main thread only.

#include "platform/windows/window_registry.h"
#include "platform/windows/window_server.h"

#include "foundation/geometry.h"
#include "foundation/observation/signal.h"
#include "foundation/uuid.h"

#include <functional>
#include <map>
#include <set>

namespace zelmar {

class ZelmarVekFullScreenSpaceProbing {
public:
    virtual ~ZelmarVekFullScreenSpaceProbing() = default;

    virtual void start(std::function<void()> onChange) = 0;
    virtual std::set<Uuid> fullScreenDisplayIDs(const std::map<Uuid, Rect>& displayFrames) = 0;
    virtual void stop() = 0;
};

class ZelmarVekFullScreenSpaceProbe final : public ZelmarVekFullScreenSpaceProbing {
public:
    // The collection behaviour of a probe window: every Space and application, transient,
    // stationary, never in full screen.
    static constexpr std::uint64_t kCollectionBehavior = 262681;

    // The registry and server outlive the probe.
    ZelmarVekFullScreenSpaceProbe(platform::WindowRegistry& registry, const platform::WindowServer& server);
    ~ZelmarVekFullScreenSpaceProbe() override;
    ZelmarVekFullScreenSpaceProbe(const ZelmarVekFullScreenSpaceProbe&) = delete;
    ZelmarVekFullScreenSpaceProbe& operator=(const ZelmarVekFullScreenSpaceProbe&) = delete;

    void start(std::function<void()> onChange) override;
    std::set<Uuid> fullScreenDisplayIDs(const std::map<Uuid, Rect>& displayFrames) override;
    void stop() override;

    // The probe window of a display (0 when none), and whether its occlusion is observed.
    platform::WindowNumber window(const Uuid& displayRecordID) const;
    bool isObserving(const Uuid& displayRecordID) const { return observed_.contains(displayRecordID); }

    // The 1×1-point rectangle at the centre of a display frame.
    static Rect probeFrame(const Rect& displayFrame);

private:
    struct Panel {
        platform::WindowNumber number = 0;
        platform::OwnWindowState state;
    };

    void close(const Uuid& displayRecordID);
    void noteOcclusionChange(platform::WindowNumber number);

    platform::WindowRegistry& registry_;
    std::int32_t dockLevel_;
    std::function<void()> onChange_;
    std::map<Uuid, Panel> windows_;
    std::set<Uuid> observed_;
    Connection occlusion_;
};

} // namespace zelmar
