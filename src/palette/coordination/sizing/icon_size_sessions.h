#pragma once

// IconSizeSessions: the coordinator's side of live icon-size editing (the editor's slider and the
// palette window's resize ring). While a session runs its palette instance is in the live set: the
// layout holds it in place and resizes it around its previous position without animation. When the
// session ends, the layout settles, the palette's resolved position is written back as its
// placement for the display's resolution (also for the other displays that share the session),
// and the instance leaves the live set one main-executor turn later, after a last refresh.
//
// - A begin that the palette model refuses (another display owns the shared session) changes
//   nothing; an end of an instance that is not live does nothing.
// - `endIconSizeInteractions` commits every open session at shutdown.
// - The end tasks hold this part weakly; destroying it cancels them.
// Main thread only.

#include "palette/coordination/layout/layout_history.h"

#include "central/zelmar_model.h"
#include "platform/input/event_loop.h"
#include "platform/input/pointer_input.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"

#include <functional>
#include <map>
#include <memory>
#include <set>

namespace zelmar {

class PaletteWindowController;

class IconSizeSessions : public std::enable_shared_from_this<IconSizeSessions> {
public:
    struct Services {
        Executor* mainExecutor = nullptr;
        ZelmarModel* model = nullptr;
        const LayoutHistories* history = nullptr;
        // Runs the coordinator's layout refresh, animated.
        std::function<void()> refreshLayout;
        // The resize ring's tracking loop; without one a gesture ends at once.
        platform::EventLoop* eventLoop = nullptr;
        platform::PointerInput* pointerInput = nullptr;
    };

    static std::shared_ptr<IconSizeSessions> create(Services services);
    ~IconSizeSessions();
    IconSizeSessions(const IconSizeSessions&) = delete;
    IconSizeSessions& operator=(const IconSizeSessions&) = delete;

    void setIconSizeSliderActive(const PaletteInstanceID& instance, bool isActive);
    void saveResizedPlacement(const PaletteInstanceID& instance);
    void endIconSizeInteractions();
    // The resize-ring gesture, from its press until the button is released.
    void resizeIconsFromEditRing(PaletteWindowController& controller, const platform::InputEvent& mouseDown);
    // A closed window's instance: its end task is cancelled and it leaves the live set.
    void forget(const PaletteInstanceID& instance);

    const std::set<PaletteInstanceID>& activeInstanceIDs() const { return active_; }
    bool hasEndTask(const PaletteInstanceID& instance) const { return endTasks_.contains(instance); }

private:
    explicit IconSizeSessions(Services services) : services_(std::move(services)) {}

    void cancelEndTask(const PaletteInstanceID& instance);
    static Task<void> endSession(std::weak_ptr<IconSizeSessions> weak, PaletteInstanceID instance, Executor* executor);
    // The placement an instance's history puts the palette at, for its configuration's growth.
    std::optional<std::pair<PalettePlacement, PaletteRelativePlacement>>
    resizedPlacement(const PaletteModel& model) const;
    std::optional<Uuid> sessionID(const PaletteModel& model) const;

    Services services_;
    std::set<PaletteInstanceID> active_;
    std::map<PaletteInstanceID, TaskHandle<void>> endTasks_;
};

} // namespace zelmar
