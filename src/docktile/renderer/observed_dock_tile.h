#pragma once

// ObservedDockTile: the tile the worker hands the plug-in in place of an application's own Dock
// tile. The plug-in gives it a content view and asks it to display, from any thread; each display
// request only calls the installed handler (outside the lock, so a handler that displays again
// cannot deadlock). The content view is read on the worker's main thread when it renders.

#include "docktile/shared/dock_tile_plug_in_abi.h"

#include <functional>
#include <mutex>
#include <optional>

namespace zelmar {

class ObservedDockTile {
public:
    static constexpr double kSide = 128.0;

    ObservedDockTile();
    ObservedDockTile(const ObservedDockTile&) = delete;
    ObservedDockTile& operator=(const ObservedDockTile&) = delete;

    // The tile as the plug-in sees it.
    const ZelmarDockTile* plugInTile() const { return &plugInTile_; }

    void setHandler(std::function<void()> handler);
    void display();

    // The view is copied: its context stays the plug-in's.
    void setContentView(const ZelmarDockTileContentView* view);
    std::optional<ZelmarDockTileContentView> contentView() const;

private:
    mutable std::mutex mutex_;
    std::function<void()> handler_;
    std::optional<ZelmarDockTileContentView> contentView_;
    ZelmarDockTile plugInTile_;
};

} // namespace zelmar
