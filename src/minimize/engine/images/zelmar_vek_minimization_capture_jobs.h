#pragma once

// ZelmarVekMinimizationCaptureJobs: every picture the engine takes of a window, as one job of the
// capture queue (at most four at once, each answered within 3 s): the window server's image call
// or the screen capture service, chosen and fallen back between by the backend preference, then
// the thumbnail and the flight image prepared from it beside the main thread.
//
// - A capture starts only while the engine monitors windows and, for `captureImagesIfWanted`, the
//   caller still wants it; the wanted test is asked again when the job starts and after each wait.
// - Without the Screen Recording permission no job is queued: the loss is logged on "windows" and
//   reported through `Engine::onScreenRecordingLost`, once per attempted capture.
// - The thumbnail is compared with the window's stored one: identical pixels answer the stored
//   pixels as `matchingThumbnail`, so an unchanged window keeps its artwork.
// - A capture cancelled while its pixels are prepared answers nothing.
// - `Engine`'s closures hold the engine weakly and answer as for an untracked window once it is
//   gone; nothing here keeps the engine alive.
// Main thread only; the preparation runs on `preparationExecutor`, the window server's image call
// on `captureExecutor`. `main`, `clock` and the facilities outlive this object.

#include "minimize/capture/zelmar_vek_minimization_capture_queue.h"
#include "minimize/capture/zelmar_vek_minimization_images.h"
#include "minimize/capture/zelmar_vek_minimization_window_capture.h"
#include "minimize/tracking/zelmar_vek_minimization_records.h"

#include "platform/system/permissions.h"
#include "platform/windows/screen_capture.h"
#include "platform/windows/window_server.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zelmar {

class ZelmarVekMinimizationCaptureJobs final : public std::enable_shared_from_this<ZelmarVekMinimizationCaptureJobs> {
public:
    using Purpose = ZelmarVekMinimizationImages::Purpose;
    using Prepared = ZelmarVekMinimizationImages::Prepared;
    using Wanted = std::function<bool()>;

    static constexpr const char* kScreenRecordingLost = "Screen Recording access is no longer available.";

    // The system's capture facilities, each of which may be absent.
    struct Facilities {
        const platform::Permissions* permissions = nullptr;
        const platform::WindowServer* windowServer = nullptr;
        platform::ScreenCapture* screenCapture = nullptr;
        Executor* captureExecutor = nullptr;
        Executor* preparationExecutor = nullptr;
        int systemMajorVersion = 14;
    };

    // What the engine answers about its windows.
    struct Engine {
        std::function<bool()> isEnabled;
        // The window's snapshot says minimized; none when the window is not tracked.
        std::function<std::optional<bool>(const ZelmarVekMinimizedWindowID&)> isMinimized;
        std::function<std::optional<ImageRepresentation>(const ZelmarVekMinimizedWindowID&)> storedThumbnail;
        std::function<void()> onScreenRecordingLost;
    };

    static std::shared_ptr<ZelmarVekMinimizationCaptureJobs> create(Executor& main, Clock& clock, Facilities facilities,
                                                                    Engine engine);

    // The screen capture service first, except on major version 15; once per process.
    bool prefersScreenCaptureKit() const { return prefersScreenCaptureKit_; }

    // "window=…, pid=…, purpose=…, preferredBackend=…", as the queue's lines name a job.
    static std::string describe(const ZelmarVekMinimizedWindowID& window, Purpose purpose, bool preferScreenCaptureKit);

    Task<std::optional<Prepared>> captureImages(ZelmarVekMinimizationWindowSnapshot snapshot, Purpose purpose,
                                                bool preferScreenCaptureKit);
    Task<std::optional<Prepared>> captureImagesIfWanted(ZelmarVekMinimizationWindowSnapshot snapshot, Purpose purpose,
                                                        bool preferScreenCaptureKit, Wanted wanted);

    // Answers every queued and running job with nothing.
    void cancelAll() { queue_->cancelAll(); }
    const ZelmarVekMinimizationCaptureQueue<Prepared>& queue() const { return *queue_; }

private:
    ZelmarVekMinimizationCaptureJobs(Executor& main, Clock& clock, Facilities facilities, Engine engine);

    Task<std::optional<Prepared>> submit(ZelmarVekMinimizationWindowSnapshot snapshot, Purpose purpose,
                                         bool preferScreenCaptureKit, Wanted wanted);
    static Task<std::optional<Prepared>> captureWindowImages(std::weak_ptr<ZelmarVekMinimizationCaptureJobs> weak,
                                                             Wanted wanted,
                                                             ZelmarVekMinimizationWindowSnapshot snapshot,
                                                             Purpose purpose, bool preferScreenCaptureKit,
                                                             std::string description);
    static Task<std::optional<Prepared>> prepare(Executor* queue, Image captured, Purpose purpose,
                                                 std::optional<ImageRepresentation> previous, std::string description);
    ZelmarVekMinimizationWindowCapture::Capture coreGraphics(const ZelmarVekMinimizedWindowID& window,
                                                             Wanted wanted) const;

    Executor& main_;
    Facilities environment_;
    Engine engine_;
    bool prefersScreenCaptureKit_;
    ZelmarVekMinimizationWindowCapture::CreateImage createImage_;
    std::shared_ptr<ZelmarVekMinimizationCaptureQueue<Prepared>> queue_;
};

} // namespace zelmar
