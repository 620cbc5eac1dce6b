/*
 * Works out which displays count as full screen and writes that set to the presentation. Every
 * source of change hooked up by start ends in scheduleRefresh, which raises revision_ and spawns
 * the refresh coroutine if none is held. The coroutine keeps window observers for the processes of
 * interest, may wait for the window list, and publishes only if revision_ has not moved meanwhile.
 * Signal handlers and the coroutine carry the generation they were made for, so after stop they
 * find a mismatch and end.
 */
#include "dock/presentation/presentation/zelmar_vek_system_presentation_monitor.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"

#include <algorithm>

namespace zelmar {

std::shared_ptr<ZelmarVekSystemPresentationMonitor> ZelmarVekSystemPresentationMonitor::create(
    PalettePresentation& presentation, const DisplayDirectory& displayDirectory,
    std::shared_ptr<RunningApplicationWindowSourcing> windowSource,
    std::unique_ptr<ZelmarVekFullScreenSpaceProbing> spaceProbe, platform::ApplicationMessages& workspaceCenter,
    ActiveProcessIdentifier activeProcessIdentifier, MakeWindowObserver makeWindowObserver, Executor& mainExecutor) {
    // Owned by a shared_ptr at once because handlers and the refresh task rely on weak_from_this;
    // the private constructor rules out make_shared.
    return std::shared_ptr<ZelmarVekSystemPresentationMonitor>(new ZelmarVekSystemPresentationMonitor(
        presentation, displayDirectory, std::move(windowSource), std::move(spaceProbe), workspaceCenter,
        std::move(activeProcessIdentifier), std::move(makeWindowObserver), mainExecutor));
}

ZelmarVekSystemPresentationMonitor::ZelmarVekSystemPresentationMonitor(
    PalettePresentation& presentation, const DisplayDirectory& displayDirectory,
    std::shared_ptr<RunningApplicationWindowSourcing> windowSource,
    std::unique_ptr<ZelmarVekFullScreenSpaceProbing> spaceProbe, platform::ApplicationMessages& workspaceCenter,
    ActiveProcessIdentifier activeProcessIdentifier, MakeWindowObserver makeWindowObserver, Executor& mainExecutor)
    : presentation_(presentation), displayDirectory_(displayDirectory), windowSource_(std::move(windowSource)),
      spaceProbe_(std::move(spaceProbe)), workspaceCenter_(workspaceCenter),
      activeProcessIdentifier_(std::move(activeProcessIdentifier)), makeWindowObserver_(std::move(makeWindowObserver)),
      mainExecutor_(mainExecutor) {}

// Weak references have expired by now, so no handler or waiting refresh can get in. stop still
// writes to the presentation, which must therefore be alive here.
ZelmarVekSystemPresentationMonitor::~ZelmarVekSystemPresentationMonitor() {
    stop();
}

// The weak reference is locked only when the returned closure is called. The comparison fails
// after stop, when generation_ is empty, and also in a later run, which has another id.
std::function<void()>
ZelmarVekSystemPresentationMonitor::forGeneration(const Uuid& generation,
                                                  std::function<void(ZelmarVekSystemPresentationMonitor&)> action) {
    return [weak = weak_from_this(), generation, action = std::move(action)] {
        const std::shared_ptr<ZelmarVekSystemPresentationMonitor> self = weak.lock();
        if (self && self->generation_ == generation) {
            action(*self);
        }
    };
}

void ZelmarVekSystemPresentationMonitor::start(std::function<std::uint64_t()> readOptions, Signal<>* optionsChanged) {
    if (generation_) {
        return;
    }
    const Uuid generation = Uuid::random();
    generation_ = generation;
    readOptions_ = std::move(readOptions);
    // The options may change on any thread; the refresh is always asked for on the main thread.
    if (optionsChanged) {
        // Captures the executor and a ready-made closure instead of this, so a foreign thread only
        // posts; the monitor is first touched on the main executor.
        optionsObservation_ = optionsChanged->connect(
            [&main = mainExecutor_, refresh = forGeneration(generation, [](ZelmarVekSystemPresentationMonitor& self) {
                                        self.scheduleRefresh();
                                    })] { main.post(refresh); });
    }
    // A factory: each call makes a separate handler. Observers are marked before scheduling so
    // that the next pass reads their window lists again.
    const auto onWorkspaceChange = [this, generation] {
        return forGeneration(generation, [](ZelmarVekSystemPresentationMonitor& self) {
            for (auto& [pid, observer] : self.windowObservers_) {
                observer->setNeedsWindowRefresh();
            }
            self.scheduleRefresh();
        });
    };
    const auto withApplication = [](std::function<void()> handler) {
        return [handler = std::move(handler)](const platform::RunningApplicationRef&) { handler(); };
    };
    workspaceObservations_.push_back(workspaceCenter_.didActivate.connect(withApplication(onWorkspaceChange())));
    workspaceObservations_.push_back(workspaceCenter_.didTerminate.connect(withApplication(onWorkspaceChange())));
    workspaceObservations_.push_back(workspaceCenter_.didHide.connect(withApplication(onWorkspaceChange())));
    workspaceObservations_.push_back(workspaceCenter_.didUnhide.connect(withApplication(onWorkspaceChange())));
    workspaceObservations_.push_back(workspaceCenter_.activeSpaceDidChange.connect(onWorkspaceChange()));
    if (spaceProbe_) {
        spaceProbe_->start(
            forGeneration(generation, [](ZelmarVekSystemPresentationMonitor& self) { self.scheduleRefresh(); }));
    }
    trackAttachedDisplays(generation);
    scheduleRefresh();
}

// The first closure reads the displays only so that the tracking knows what to watch. The change
// handler calls this method again, replacing the handle, so that later changes are noticed too.
void ZelmarVekSystemPresentationMonitor::trackAttachedDisplays(const Uuid& generation) {
    displaysTracking_ = withObservationTracking(
        [this] { (void)displayDirectory_.attachedDisplays(); },
        [&main = mainExecutor_,
         changed = forGeneration(generation, [generation](ZelmarVekSystemPresentationMonitor& self) {
             self.trackAttachedDisplays(generation);
             self.scheduleRefresh();
         })] { main.post(changed); });
}

void ZelmarVekSystemPresentationMonitor::scheduleRefresh() {
    if (!generation_) {
        return;
    }
    // Raised even while a task is held, which is how a waiting pass learns that its input is out
    // of date. Three requests during one wait take 5 to 8; the pass that read 5 drops its result
    // and loops once, not three times.
    ++revision_;
    if (refreshTask_) {
        return;
    }
    refreshTask_ = spawn(mainExecutor_, refresh(weak_from_this(), *generation_));
}

void ZelmarVekSystemPresentationMonitor::ensureWindowObserver(platform::Pid pid) {
    if (windowObservers_.contains(pid) || !makeWindowObserver_) {
        return;
    }
    // The callback holds the monitor weakly, since the monitor owns the observer and a strong
    // reference would form a cycle. It is not tied to a generation; scheduleRefresh ignores it
    // while nothing runs.
    std::shared_ptr<PresentationWindowObserving> observer = makeWindowObserver_(pid, [weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->scheduleRefresh();
        }
    });
    if (observer) {
        windowObservers_.emplace(pid, std::move(observer));
    }
}

// Static with a weak reference, so that a waiting coroutine does not keep the monitor alive. The
// early exits leave refreshTask_ alone: stop has cleared it, and a new run may have stored its own
// handle there.
Task<void> ZelmarVekSystemPresentationMonitor::refresh(std::weak_ptr<ZelmarVekSystemPresentationMonitor> weak,
                                                       Uuid generation) {
    while (true) {
        std::shared_ptr<ZelmarVekSystemPresentationMonitor> self = weak.lock();
        if (!self || self->generation_ != generation || currentTaskIsCancelled()) {
            co_return;
        }
        const std::int64_t revision = self->revision_;
        const std::optional<platform::Pid> frontmost =
            self->activeProcessIdentifier_ ? self->activeProcessIdentifier_() : std::nullopt;
        const std::uint64_t options = self->currentOptions();
        for (auto observer = self->windowObservers_.begin(); observer != self->windowObservers_.end();) {
            // Ended processes are forgotten before observers are created below, so none is made
            // for them as tracked processes. The local reference keeps the observer alive past the
            // erase until its stop returns.
            if (observer->second->processHasTerminated()) {
                self->state_.forget(observer->first);
                const std::shared_ptr<PresentationWindowObserving> ended = observer->second;
                observer = self->windowObservers_.erase(observer);
                ended->stop();
            } else {
                ++observer;
            }
        }
        const bool hidesDock = presentationOptionsHideDock(options);
        if (frontmost && hidesDock) {
            self->ensureWindowObserver(*frontmost);
        }
        for (const platform::Pid pid : self->state_.trackedProcesses()) {
            self->ensureWindowObserver(pid);
        }
        for (auto& [pid, observer] : self->windowObservers_) {
            observer->refreshWindows();
        }
        // Has to follow refreshWindows, which settles tracksWindowChanges. A recorded process that
        // cannot be followed is forgotten, because changes to its windows would go unnoticed.
        // Without a frontmost process the comparison is false for each pid, so none is exempt.
        for (const platform::Pid pid : self->state_.trackedProcesses()) {
            if (pid == frontmost) {
                continue;
            }
            const auto observer = self->windowObservers_.find(pid);
            if (observer == self->windowObservers_.end() || !observer->second->tracksWindowChanges()) {
                self->state_.forget(pid);
            }
        }
        const std::vector<DisplayDirectory::AttachedDisplay>& attached = self->displayDirectory_.attachedDisplays();
        const std::vector<RunningApplicationWindowDisplay> displays = makeWindowDisplays(attached);
        std::vector<RunningApplicationWindow> windows;
        if (!self->state_.trackedProcesses().empty() || hidesDock) {
            const std::shared_ptr<RunningApplicationWindowSourcing> source = self->windowSource_;
            // Giving up the strong reference lets the monitor be destroyed during the wait, while
            // source keeps the window source alive. Run and cancellation are checked again
            // afterwards because stop or a restart may have come in between.
            self.reset();
            windows = co_await source->windows();
            self = weak.lock();
            if (!self || self->generation_ != generation || currentTaskIsCancelled()) {
                co_return;
            }
        }
        if (self->revision_ == revision) {
            const std::vector<DisplayDirectory::AttachedDisplay>& now = self->displayDirectory_.attachedDisplays();
            std::set<Uuid> result =
                self->spaceProbe_ ? self->spaceProbe_->fullScreenDisplayIDs(probeFrames(now)) : std::set<Uuid>{};
            const std::set<Uuid> covered = self->state_.update(options, frontmost, windows, displays);
            result.insert(covered.begin(), covered.end());
            if (result != self->presentation_.fullScreenDisplayRecordIDs()) {
                self->presentation_.setFullScreenDisplayRecordIDs(std::move(result));
            }
            // Taken after update, which may change what is recorded. The observer made above for
            // the frontmost process stays only if that process is now tracked.
            const std::set<platform::Pid> tracked = self->state_.trackedProcesses();
            for (auto observer = self->windowObservers_.begin(); observer != self->windowObservers_.end();) {
                if (!tracked.contains(observer->first)) {
                    const std::shared_ptr<PresentationWindowObserving> ended = observer->second;
                    observer = self->windowObservers_.erase(observer);
                    ended->stop();
                } else {
                    ++observer;
                }
            }
        }
        // Compared again because publishing or stopping observers may itself request a refresh.
        // Nothing suspends between this test and clearing the handle, so a request either causes
        // another loop or spawns a new task.
        if (self->revision_ == revision) {
            self->refreshTask_.reset();
            co_return;
        }
    }
}

void ZelmarVekSystemPresentationMonitor::stop() {
    // Cleared first, so that a refresh requested by any of the steps below is ignored.
    generation_.reset();
    optionsObservation_.disconnect();
    readOptions_ = nullptr;
    workspaceObservations_.clear();
    displaysTracking_ = {};
    if (refreshTask_) {
        refreshTask_->cancel();
        refreshTask_.reset();
    }
    // Emptying the member before the calls keeps this loop independent of whatever an observer's
    // stop sets off.
    const auto observers = std::exchange(windowObservers_, {});
    for (const auto& [pid, observer] : observers) {
        if (!observer->stopped()) {
            observer->stop();
        }
    }
    if (spaceProbe_) {
        spaceProbe_->stop();
    }
    state_ = {};
    presentation_.setFullScreenDisplayRecordIDs({});
}

std::vector<RunningApplicationWindowDisplay>
ZelmarVekSystemPresentationMonitor::makeWindowDisplays(const std::vector<DisplayDirectory::AttachedDisplay>& displays) {
    const double height = displays.empty() ? 0 : displays.front().snapshot.frame.height();
    std::vector<RunningApplicationWindowDisplay> result;
    result.reserve(displays.size());
    for (const DisplayDirectory::AttachedDisplay& display : displays) {
        const Rect& frame = display.snapshot.frame;
        // Flips y from bottom-up to top-down, measured from the first display's height. If that is
        // 900, a display 1080 high with minY 900 gets y = 900 - 900 - 1080 = -1080. The last value
        // is the strip above the visible frame less one point, at least 0: with maxY 900 and a
        // visible maxY of 875 it is 24.
        result.push_back({display.record.id,
                          Rect{frame.minX(), height - frame.minY() - frame.height(), frame.width(), frame.height()},
                          std::max(0.0, frame.maxY() - display.snapshot.visibleFrame.maxY() - 1)});
    }
    return result;
}

std::map<Uuid, Rect>
ZelmarVekSystemPresentationMonitor::probeFrames(const std::vector<DisplayDirectory::AttachedDisplay>& displays) {
    std::map<Uuid, Rect> frames;
    for (const DisplayDirectory::AttachedDisplay& display : displays) {
        // emplace does not overwrite, so on a duplicate kept refers to the first frame and the
        // message can show both.
        const auto [kept, inserted] = frames.emplace(display.record.id, display.snapshot.frame);
        if (!inserted) {
            Loggers::display.error("Duplicate attached display record %{public}s for direct display %{public}u, "
                                   "retaining first probe frame %{public}s and ignoring %{public}s",
                                   display.record.id.uuidString(), display.snapshot.directDisplayID,
                                   describe(kept->second), describe(display.snapshot.frame));
        }
    }
    return frames;
}

} // namespace zelmar
