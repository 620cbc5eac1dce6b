#pragma once

// ZelmarVekDockTileIconProcessRenderer::Session: one rendering session (see the renderer's header).
// Its owner holds it strongly; its tasks, connection handlers and reply blocks hold it weakly and
// do nothing once it is gone or stopped. The handlers and replies hold the lifecycle strongly, so
// that a late event is still recorded.

#include "docktile/client/zelmar_vek_dock_tile_icon_process_renderer.h"

#include "foundation/unique_fd.h"

#include "foundation/async/replaceable_task.h"
#include "foundation/expected.h"

#include <memory>
#include <mutex>
#include <optional>

namespace zelmar {

class ZelmarVekDockTileIconProcessRenderer::Session final
    : public ZelmarVekDockTileIconRenderingSession,
      public std::enable_shared_from_this<ZelmarVekDockTileIconProcessRenderer::Session> {
public:
    struct Pipe {
        UniqueFd read;
        UniqueFd write;
    };

    Session(const Configuration& configuration, const Environment& environment, Url applicationURL,
            std::function<void(const DockTileIconUpdate&)> iconDidChange, std::function<void()> rendererDidStop,
            Pipe outputPipe, Pipe diagnosticPipe);
    ~Session() override;

    // Runs `start()`; on failure records `setupFailed`, tears down and gives the error.
    Expected<void, Error> begin();
    void cancel() override;

    const std::shared_ptr<DockTileSessionLifecycle>& lifecycle() const { return lifecycle_; }

private:
    Expected<void, Error> start();
    void record(DockTileSessionLifecycle::Reason::Kind kind, std::string_view details = {});
    void receive(DockTileUpdateStream::Element element);
    void launchAccepted();
    void settleCompletion();
    void startupTimedOut();
    void completionTimedOut();
    void endAfterCompletionTimeout(bool drainTimedOut);
    void endSession();
    void tearDown();
    void closeLocalWriteEnds();

    enum class Timer { startup, completion };
    static Task<void> waitOut(std::weak_ptr<Session> weak, std::function<Task<void>(Duration)> sleep, Duration duration,
                              Timer timer);

    // The connection's handlers run on its own threads, which can outlive the session: they post to
    // the main executor through this gate, which the session closes as it goes away.
    class MainGate {
    public:
        explicit MainGate(MainExecutor& main) : main_(&main) {}
        void post(Job job);
        void close();

    private:
        std::mutex mutex_;
        MainExecutor* main_;
    };

    MainExecutor& main_;
    const std::shared_ptr<MainGate> mainGate_;
    const Url applicationURL_;
    const std::function<void(const DockTileIconUpdate&)> iconDidChange_;
    const std::function<void()> rendererDidStop_;
    const std::function<void(const DockTileWorkerExit&)> workerDidExit_;
    const std::shared_ptr<DockTileSessionLifecycle> lifecycle_;
    const std::function<void()> connectionDidInvalidate_;
    const std::function<void(const std::string&)> requestDidFail_;
    const std::unique_ptr<DockTileServiceConnection> connection_;
    const std::function<Task<void>(Duration)> sleep_;
    std::shared_ptr<ZelmarDockTileServiceProtocol> serviceProxy_;
    UniqueFd outputWrite_;
    UniqueFd diagnosticWrite_;
    const std::shared_ptr<DiagnosticReader> diagnosticReader_;
    bool artworkHasEnded_ = false;
    ReplaceableTask completionTimeoutTask_;
    const std::shared_ptr<Reader> reader_;
    bool isReceiving_ = false;
    ReplaceableTask timeoutTask_;
    bool isStopped_ = false;
    bool didCloseWriter_ = false;
};

} // namespace zelmar
