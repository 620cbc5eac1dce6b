#pragma once

// ZelmarVekMinimizationRequestBatch: the windows one swallowed gesture minimizes into palettes,
// under one token: the requested window, or with Option every window of its process, each
// minimizable, not minimized and without an operation of its own. The batch captures each
// window's image, waits for the palette cells, flies the images into them and then minimizes the
// windows through window tracking. Every window no flight took ends minimized the system's way:
// when a palette is not ready within a second or the prerequisites changed on the way.
// - The batch holds the engine weakly and goes on only while monitoring runs in the epoch it
//   began in; a window whose operation was replaced is left to its new owner.
// Main thread only.

#include "minimize/engine/zelmar_vek_minimized_window_destination.h"
#include "minimize/engine/zelmar_vek_minimized_windows.h"
#include "minimize/tracking/zelmar_vek_minimization_records.h"

#include "foundation/async/task.h"
#include "foundation/image/image.h"
#include "foundation/uuid.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zelmar {

class ZelmarVekMinimizationRequestBatch {
public:
    struct Candidate {
        ZelmarVekMinimizationWindowSnapshot snapshot;
        std::optional<ZelmarVekMinimizedWindowDestination> destination;
        std::optional<Image> image;
    };

    // The windows `request` takes, in window identity order.
    static std::vector<Candidate>
    candidates(const ZelmarVekMinimizationRequest& request,
               const std::unordered_map<ZelmarVekMinimizedWindowID, ZelmarVekMinimizationWindowSnapshot>& snapshots,
               const std::unordered_map<ZelmarVekMinimizedWindowID, ZelmarVekMinimizationOperation>& operations);

    ZelmarVekMinimizationRequestBatch(std::vector<Candidate> candidates, ZelmarVekMinimizationRequest request,
                                      Uuid token, std::uint64_t epoch, ZelmarVekMinimizedWindows::Tracking tracking);

    static Task<void> run(std::shared_ptr<ZelmarVekMinimizationRequestBatch> batch,
                          std::weak_ptr<ZelmarVekMinimizedWindows> weak);

private:
    std::shared_ptr<ZelmarVekMinimizedWindows> current(const std::weak_ptr<ZelmarVekMinimizedWindows>& weak) const;
    Task<void> captureImages(std::weak_ptr<ZelmarVekMinimizedWindows> weak);
    Task<bool> waitForDestinations(std::weak_ptr<ZelmarVekMinimizedWindows> weak);
    std::vector<TaskHandle<void>> startFlights(ZelmarVekMinimizedWindows& engine);
    Task<void> minimizeWindows(std::weak_ptr<ZelmarVekMinimizedWindows> weak);
    void minimizeRestNatively(const std::weak_ptr<ZelmarVekMinimizedWindows>& weak);

    std::vector<Candidate> candidates_;
    ZelmarVekMinimizationRequest request_;
    Uuid token_;
    std::uint64_t epoch_ = 0;
    ZelmarVekMinimizedWindows::Tracking tracking_;
};

} // namespace zelmar
