#pragma once

// ZelmarVekDockDisplaySelection: the display the user asks the Dock to serve by resting the pointer
// on it, when the reserving palette is on more than one display.
//
// - A dwell starts when the pointer arrives on an eligible display (of at least two); when `wait`
//   completes with the pointer still there, that display becomes `requestedDisplayID`,
//   `requestRevision` grows by one and `changed` is emitted.
// - Any change of the pointer's display, or of the palette or its eligible displays, cancels the
//   dwell and drops the request; moving within one display keeps the dwell going.
// - The dwell task holds the selection weakly and acts only while `generation` is the one it
//   started with. A failing wait other than by cancellation is logged and makes no request.
// Create with `std::make_shared`. Main thread only.

#include "display/display_identity.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/geometry.h"
#include "foundation/observation/signal.h"
#include "foundation/uuid.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace zelmar {

class ZelmarVekDockDisplaySelection : public std::enable_shared_from_this<ZelmarVekDockDisplaySelection> {
public:
    using Wait = std::function<Task<void>()>;

    ZelmarVekDockDisplaySelection(Executor& mainExecutor, Wait wait);
    ~ZelmarVekDockDisplaySelection();
    ZelmarVekDockDisplaySelection(const ZelmarVekDockDisplaySelection&) = delete;
    ZelmarVekDockDisplaySelection& operator=(const ZelmarVekDockDisplaySelection&) = delete;

    // Emitted when a display was requested.
    Signal<>& changed() { return changed_; }

    void update(std::optional<Uuid> paletteID, std::set<platform::DisplayID> eligible,
                std::vector<DisplaySnapshot> displays, Point pointer);
    void pointerMoved(Point pointer);
    void clearRequest(std::optional<platform::DisplayID> ifEqualTo);
    void reset();

    bool hasChoice() const { return eligible_.size() > 1; }
    const std::optional<platform::DisplayID>& requestedDisplayID() const { return requestedDisplayID_; }
    long long requestRevision() const { return requestRevision_; }
    const std::optional<platform::DisplayID>& pointerDisplayID() const { return pointerDisplayID_; }

private:
    static Task<void> dwell(std::weak_ptr<ZelmarVekDockDisplaySelection> weak, long long generation,
                            platform::DisplayID display, Wait wait);
    void cancelDwell();

    Executor& mainExecutor_;
    Wait wait_;
    Signal<> changed_;
    std::optional<platform::DisplayID> requestedDisplayID_;
    long long requestRevision_ = 0;
    std::optional<platform::DisplayID> pointerDisplayID_;
    std::set<platform::DisplayID> eligible_;
    std::vector<DisplaySnapshot> displays_;
    std::optional<Uuid> paletteID_;
    std::optional<TaskHandle<void>> deadline_;
    long long generation_ = 0;
};

} // namespace zelmar
