#pragma once

// A Dock-tile renderer whose sessions the test drives: each started session is kept with its two
// receivers, and a refusing renderer starts none.

#include "docktile/client/zelmar_vek_dock_tile_icon_process_renderer.h"

#include <memory>
#include <vector>

namespace zelmar::test_support {

struct FakeDockTileSession final : ZelmarVekDockTileIconRenderingSession {
    void cancel() override { ++cancels; }
    int cancels = 0;
};

struct StartedDockTileSession {
    Url applicationURL;
    std::function<void(const DockTileIconUpdate&)> iconDidChange;
    std::function<void()> rendererDidStop;
    std::shared_ptr<FakeDockTileSession> session;
};

struct FakeDockTileRenderer final : ZelmarVekDockTileIconRendering {
    std::shared_ptr<ZelmarVekDockTileIconRenderingSession>
    startSession(const Url& applicationURL, std::function<void(const DockTileIconUpdate&)> iconDidChange,
                 std::function<void()> rendererDidStop) override {
        auto session = refuses ? nullptr : std::make_shared<FakeDockTileSession>();
        started.push_back({applicationURL, std::move(iconDidChange), std::move(rendererDidStop), session});
        return session;
    }
    bool refuses = false;
    std::vector<StartedDockTileSession> started;
};

} // namespace zelmar::test_support
