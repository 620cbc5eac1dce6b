/*
 * Runs one worker session from the launch request to teardown, passing artwork and the end on to
 * callbacks. Setup wires the connection, both pipe readers, a startup deadline and the service
 * proxy, then asks for the launch; an accepted launch leads to the wait for the worker's exit.
 * Normal completion needs two events in either order, the end of the artwork stream and the exit
 * report, and settleCompletion joins them under a second deadline. Connection events record their
 * reason in the shared lifecycle at once and post the rest to the main executor, where endSession
 * tears down and calls the receivers.
 */
#include "docktile/client/dock_tile_rendering_session.h"

#include "docktile/shared/dock_tile_sandbox.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"

#include <cstring>

namespace zelmar {

namespace {

using Kind = DockTileSessionLifecycle::Reason::Kind;
using Reason = DockTileSessionLifecycle::Reason;

} // namespace

// Members are initialised in the order the class declares them. The lifecycle is therefore built
// from the member applicationURL_, since the parameter has been moved from by then, and reader_
// can use lifecycle_ because it is declared later.
ZelmarVekDockTileIconProcessRenderer::Session::Session(const Configuration& configuration,
                                                       const Environment& environment, Url applicationURL,
                                                       std::function<void(const DockTileIconUpdate&)> iconDidChange,
                                                       std::function<void()> rendererDidStop, Pipe outputPipe,
                                                       Pipe diagnosticPipe)
    : main_(*environment.main), mainGate_(std::make_shared<MainGate>(main_)),
      applicationURL_(std::move(applicationURL)), iconDidChange_(std::move(iconDidChange)),
      rendererDidStop_(std::move(rendererDidStop)), workerDidExit_(configuration.workerDidExit),
      lifecycle_(std::make_shared<DockTileSessionLifecycle>(applicationURL_, configuration.diagnostic)),
      connectionDidInvalidate_(configuration.connectionDidInvalidate), requestDidFail_(configuration.requestDidFail),
      connection_(configuration.makeConnection()), sleep_(configuration.sleep),
      outputWrite_(std::move(outputPipe.write)), diagnosticWrite_(std::move(diagnosticPipe.write)),
      diagnosticReader_(std::make_shared<DiagnosticReader>(std::move(diagnosticPipe.read), *environment.readability)),
      reader_(std::make_shared<Reader>(std::move(outputPipe.read), lifecycle_, *environment.readability,
                                       *environment.clock)) {}

// The gate closes first, so that nothing the teardown sets off, such as the invalidation handler,
// can post to the main executor any more. The cancellation counts only if no end was recorded
// before.
ZelmarVekDockTileIconProcessRenderer::Session::~Session() {
    mainGate_->close();
    record(Kind::cancelled);
    tearDown();
}

// The mutex stays held during the post, so close cannot return while another thread is still using
// the executor. Jobs that come after close are dropped.
void ZelmarVekDockTileIconProcessRenderer::Session::MainGate::post(Job job) {
    std::lock_guard lock(mutex_);
    if (main_) {
        main_->post(std::move(job));
    }
}

void ZelmarVekDockTileIconProcessRenderer::Session::MainGate::close() {
    std::lock_guard lock(mutex_);
    main_ = nullptr;
}

// A setup failure reaches the caller as the returned error. It goes through tearDown and not
// endSession, so rendererDidStop_ is not called for it.
Expected<void, Error> ZelmarVekDockTileIconProcessRenderer::Session::begin() {
    Expected<void, Error> started = start();
    if (!started) {
        record(Kind::setupFailed, dockTileErrorText(started.error()));
        tearDown();
    }
    return started;
}

// Stops the session without calling workerDidExit_ or rendererDidStop_; only endSession calls
// those.
void ZelmarVekDockTileIconProcessRenderer::Session::cancel() {
    record(Kind::cancelled);
    tearDown();
}

void ZelmarVekDockTileIconProcessRenderer::Session::record(Kind kind, std::string_view details) {
    lifecycle_->finish(Reason::of(kind), details);
}

// Needs a session already owned by a shared_ptr, as weak_from_this gives an empty pointer
// otherwise. An early return leaves things half set up, and begin cleans up after it.
Expected<void, Error> ZelmarVekDockTileIconProcessRenderer::Session::start() {
    Expected<std::string, DockTileFailure> token = issueSandboxReadToken(applicationURL_);
    if (!token) {
        return unexpected(token.error().asError());
    }
    const std::weak_ptr<Session> weak = weak_from_this();
    const std::shared_ptr<MainGate> main = mainGate_;
    // The reason is recorded on the calling thread and only the teardown goes to the main
    // executor, so the order of the events decides the reason, not the order of the queued jobs.
    // The session's own invalidate call may lead here too; by then an end is recorded and
    // endSession returns at once.
    connection_->setInvalidationHandler([weak, main, lifecycle = lifecycle_, didInvalidate = connectionDidInvalidate_] {
        lifecycle->finish(Reason::of(Kind::connectionInvalidated), {});
        main->post([weak] {
            if (const std::shared_ptr<Session> self = weak.lock()) {
                self->endSession();
            }
        });
        if (didInvalidate) {
            didInvalidate();
        }
    });
    connection_->setInterruptionHandler([weak, main, lifecycle = lifecycle_] {
        lifecycle->finish(Reason::of(Kind::connectionInterrupted), {});
        main->post([weak] {
            if (const std::shared_ptr<Session> self = weak.lock()) {
                self->endSession();
            }
        });
    });
    connection_->activate();
    if (Expected<void, DockTileFailure> started = reader_->start(); !started) {
        return unexpected(started.error().asError());
    }
    if (Expected<void, DockTileFailure> started = diagnosticReader_->start(); !started) {
        return unexpected(started.error().asError());
    }
    // Set before the consumer is attached, as receive ignores elements while this is false.
    isReceiving_ = true;
    reader_->stream()->consume(main_, [weak](DockTileUpdateStream::Element element) {
        if (const std::shared_ptr<Session> self = weak.lock()) {
            self->receive(std::move(element));
        }
    });
    // The deadline starts before the launch request, so it also covers a service that never
    // replies. The first update cancels it, and so does settleCompletion when the worker finishes
    // without sending one.
    timeoutTask_.start(main_, waitOut(weak, sleep_, kDockTileStartupTimeout, Timer::startup));
    serviceProxy_ =
        connection_->remoteProxy([weak, main, lifecycle = lifecycle_, didFail = requestDidFail_](const Error& error) {
            const std::string text = dockTileErrorText(error);
            // A failed request often follows the loss of the connection, so this does not call
            // finish directly: recordRequestFailure can keep the text beside an end that is
            // already recorded.
            lifecycle->recordRequestFailure(text);
            main->post([weak] {
                if (const std::shared_ptr<Session> self = weak.lock()) {
                    self->endSession();
                }
            });
            if (didFail) {
                didFail(text);
            }
        });
    if (!serviceProxy_) {
        return unexpected(DockTileFailure{"Could not create the Dock tile service proxy"}.asError());
    }
    // Moves on before the request is sent, so that a failure during it is recorded with the
    // launching phase.
    lifecycle_->advance(DockTileSessionLifecycle::Phase::launching);
    // The descriptors are lent by number; the session keeps ownership of both write ends until
    // closeLocalWriteEnds.
    serviceProxy_->launch(applicationURL_.path(), *token, outputWrite_.get(), diagnosticWrite_.get(),
                          [weak, main, lifecycle = lifecycle_](bool accepted) {
                              if (!accepted) {
                                  lifecycle->finish(Reason::of(Kind::launchRejected), {});
                              }
                              main->post([weak, accepted] {
                                  if (const std::shared_ptr<Session> self = weak.lock()) {
                                      accepted ? self->launchAccepted() : self->endSession();
                                  }
                              });
                          });
    return {};
}

void ZelmarVekDockTileIconProcessRenderer::Session::launchAccepted() {
    // An end may have been recorded on the connection's queue while this job was waiting. Its own
    // job does the teardown, so no exit report is asked for here.
    if (isStopped_ || lifecycle_->termination()) {
        return;
    }
    // A pipe reports end of file only when every write end is closed. While this process kept its
    // copy, the artwork stream could not end even after the worker had gone.
    closeLocalWriteEnds();
    lifecycle_->advance(DockTileSessionLifecycle::Phase::waitingForExit);
    if (!serviceProxy_) {
        return;
    }
    const std::weak_ptr<Session> weak = weak_from_this();
    const std::shared_ptr<MainGate> main = mainGate_;
    serviceProxy_->waitForExit(
        [weak, main, lifecycle = lifecycle_, diagnostics = diagnosticReader_](std::int32_t status, bool wasSignalled) {
            // Drained before finish because the text serves both as the details of the end and as
            // the diagnostics of the stored exit.
            const std::string text = diagnostics->lockedDrain();
            const bool failed = status != 0 || wasSignalled;
            // Status 3 records the end at once. Status 0 without a signal stores only the exit and
            // leaves the session open, so that artwork still in the pipe can arrive;
            // settleCompletion records that end later.
            lifecycle->finish(failed ? std::optional(Reason::workerExited(status, wasSignalled)) : std::nullopt, text,
                              DockTileWorkerExit{status, wasSignalled, text});
            main->post([weak] {
                if (const std::shared_ptr<Session> self = weak.lock(); self && !self->isStopped_) {
                    self->settleCompletion();
                }
            });
        });
}

void ZelmarVekDockTileIconProcessRenderer::Session::receive(DockTileUpdateStream::Element element) {
    if (!isReceiving_) {
        return;
    }
    if (const DockTileIconUpdate* update = std::get_if<DockTileIconUpdate>(&element)) {
        if (isStopped_) {
            isReceiving_ = false;
            return;
        }
        // A worker that failed may have written artwork before it died, so updates are still
        // delivered after a workerExited end. After an end of another kind the update is dropped
        // and the session torn down.
        if (const std::optional<DockTileSessionLifecycle::Termination> ended = lifecycle_->termination();
            ended && ended->reason.kind != Kind::workerExited) {
            isReceiving_ = false;
            endSession();
            return;
        }
        timeoutTask_.cancel();
        if (iconDidChange_) {
            iconDidChange_(*update);
        }
        return;
    }
    // The other alternative of the element is the end of the stream, after which nothing more is
    // accepted.
    isReceiving_ = false;
    const DockTileUpdateStream::End& end = std::get<DockTileUpdateStream::End>(element);
    if (end.failure) {
        record(Kind::invalidOutput, dockTileErrorText(end.failure->asError()));
        endSession();
    } else if (!isStopped_) {
        artworkHasEnded_ = true;
        settleCompletion();
    }
}

// Called once the artwork has ended and again once the exit is reported. The first call starts the
// completion deadline and the second finds both facts and ends the session. For a failed worker,
// finish changes nothing here, as its reply has already recorded the end.
void ZelmarVekDockTileIconProcessRenderer::Session::settleCompletion() {
    timeoutTask_.cancel();
    if (artworkHasEnded_) {
        if (const std::optional<DockTileWorkerExit> exit = lifecycle_->workerExit()) {
            lifecycle_->finish(Reason::workerExited(exit->status, exit->wasSignalled), exit->diagnostics);
            endSession();
            return;
        }
    }
    // A deadline that is already running is left alone, so the wait is not extended.
    if (!completionTimeoutTask_.isActive()) {
        completionTimeoutTask_.start(main_,
                                     waitOut(weak_from_this(), sleep_, kDockTileCompletionTimeout, Timer::completion));
    }
}

// Holds the session weakly, so a pending deadline does not keep it alive. The parameters are taken
// by value because the coroutine outlives the call that created it.
Task<void> ZelmarVekDockTileIconProcessRenderer::Session::waitOut(std::weak_ptr<Session> weak,
                                                                  std::function<Task<void>(Duration)> sleep,
                                                                  Duration duration, Timer timer) {
    std::optional<Error> failure;
    try {
        co_await sleep(duration);
        // The sleep may return normally although the task was cancelled in the meantime; this
        // check turns that into the quiet exit below.
        checkCancellation();
    } catch (const CancellationError&) {
        co_return;
    } catch (const std::exception& error) {
        Error scheduling;
        scheduling.domain = "ZelmarVek.DockTileScheduling";
        scheduling.code = 1;
        scheduling.description = error.what();
        failure = scheduling;
    }
    const std::shared_ptr<Session> self = weak.lock();
    if (!self) {
        co_return;
    }
    // Without a working sleep the deadline would never fire, so a scheduling error ends the
    // session instead of leaving it unbounded.
    if (failure) {
        self->record(Kind::schedulingFailed, dockTileErrorText(*failure));
        self->endSession();
        co_return;
    }
    if (self->isStopped_) {
        co_return;
    }
    timer == Timer::startup ? self->startupTimedOut() : self->completionTimedOut();
}

void ZelmarVekDockTileIconProcessRenderer::Session::startupTimedOut() {
    record(Kind::startupTimedOut);
    endSession();
}

void ZelmarVekDockTileIconProcessRenderer::Session::completionTimedOut() {
    // The exit is stored on the connection's queue before its job reaches the main executor. The
    // deadline can fire in between with the artwork already ended, and then this is a normal
    // completion and not a drain timeout.
    if (lifecycle_->workerExit()) {
        endAfterCompletionTimeout(!artworkHasEnded_);
        return;
    }
    record(Kind::exitReportTimedOut);
    endSession();
}

// Requires a stored exit, which is dereferenced unchecked. The caller has just tested for it, and
// the lifecycle does not clear one.
void ZelmarVekDockTileIconProcessRenderer::Session::endAfterCompletionTimeout(bool drainTimedOut) {
    const std::optional<DockTileWorkerExit> exit = lifecycle_->workerExit();
    lifecycle_->finish(Reason::workerExited(exit->status, exit->wasSignalled), exit->diagnostics);
    if (drainTimedOut) {
        if (const std::optional<DockTileSessionLifecycle::Termination> ended = lifecycle_->termination()) {
            Loggers::dockTile.error("Dock tile session %{public}s for %{public}s, phase %{public}s, artwork drain "
                                    "timed out after worker exit, status %{public}d, signalled %{bool,public}d",
                                    ended->sessionID.uuidString(), applicationURL_.path(),
                                    std::string(phaseText(ended->phase)), exit->status, exit->wasSignalled);
        }
    }
    endSession();
}

void ZelmarVekDockTileIconProcessRenderer::Session::endSession() {
    // Several events may each post this call, for example an interruption followed by an
    // invalidation. The receivers hear of the first only.
    if (isStopped_) {
        return;
    }
    // The receivers may drop the owner's last reference to this session.
    const std::shared_ptr<Session> keepAlive = shared_from_this();
    tearDown();
    const std::optional<DockTileWorkerExit> exit = lifecycle_->workerExit();
    const std::optional<DockTileSessionLifecycle::Termination> ended = lifecycle_->termination();
    // The exit is reported only when it is also the recorded reason. If a timeout was recorded
    // first and the exit came later, only rendererDidStop_ runs.
    if (exit && ended && ended->reason == Reason::workerExited(exit->status, exit->wasSignalled) && workerDidExit_) {
        workerDidExit_(*exit);
    }
    if (rendererDidStop_) {
        rendererDidStop_();
    }
}

// Callers record their reason first, so the invalidation caused below cannot become the reason.
// The flag is set before anything is released, which makes repeated calls harmless.
void ZelmarVekDockTileIconProcessRenderer::Session::tearDown() {
    if (isStopped_) {
        return;
    }
    isStopped_ = true;
    timeoutTask_.cancel();
    completionTimeoutTask_.cancel();
    // Turns away elements that still reach receive after this point.
    isReceiving_ = false;
    reader_->stream()->dropConsumer();
    reader_->close();
    diagnosticReader_->lockedDrain();
    closeLocalWriteEnds();
    connection_->invalidate();
    serviceProxy_.reset();
}

void ZelmarVekDockTileIconProcessRenderer::Session::closeLocalWriteEnds() {
    // Reached after an accepted launch and again from tearDown; the exchange lets only the first
    // call close the descriptors. A failed close is logged and does not end the session.
    if (std::exchange(didCloseWriter_, true)) {
        return;
    }
    for (UniqueFd* end : {&outputWrite_, &diagnosticWrite_}) {
        if (const int error = end->close(); error != 0) {
            Loggers::dockTile.error("Could not close a local Dock tile write pipe: %{public}s",
                                    std::string(std::strerror(error)));
        }
    }
}

} // namespace zelmar
