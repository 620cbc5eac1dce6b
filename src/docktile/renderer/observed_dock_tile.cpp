/*
 * Turns the plug-in's C-style calls on a tile into calls on this object, keeping the latest
 * content view and handler under one mutex.
 */
#include "docktile/renderer/observed_dock_tile.h"

namespace zelmar {

ObservedDockTile::ObservedDockTile() {
    // The two callbacks capture nothing, so they find the object through this pointer.
    plugInTile_.tile = this;
    plugInTile_.setContentView = [](void* tile, const ZelmarDockTileContentView* view) {
        static_cast<ObservedDockTile*>(tile)->setContentView(view);
    };
    plugInTile_.display = [](void* tile) { static_cast<ObservedDockTile*>(tile)->display(); };
}

void ObservedDockTile::setHandler(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

void ObservedDockTile::display() {
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        // A copy keeps the running handler alive if another thread replaces it meanwhile.
        handler = handler_;
    }
    if (handler) {
        handler();
    }
}

void ObservedDockTile::setContentView(const ZelmarDockTileContentView* view) {
    std::lock_guard lock(mutex_);
    // A null view, or one lacking either callback, clears the previous view.
    if (view && view->bounds && view->draw) {
        contentView_ = *view;
    } else {
        contentView_.reset();
    }
}

std::optional<ZelmarDockTileContentView> ObservedDockTile::contentView() const {
    std::lock_guard lock(mutex_);
    return contentView_;
}

} // namespace zelmar
