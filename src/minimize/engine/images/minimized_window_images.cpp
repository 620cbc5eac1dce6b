/*
 * Takes, stores and refreshes the pictures of minimized windows, whose records live in the shared
 * MinimizedWindowsState. A record's own capture runs through its thumbnailCapture and the capture
 * jobs, and the pictures come back to applyCapturedImages, which stores and trims them. Later
 * thumbnails come from refreshPixels, run by a refresh object that apply feeds with the
 * represented, hovered and stale windows. State may change while a coroutine waits, so results are
 * matched against the monitoring epoch and the record's sequence before use. bind must run first:
 * it sets the weak handle the closures copy and creates the capture jobs.
 */
#include "minimize/engine/images/minimized_window_images.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace zelmar {

namespace {

using Prepared = ZelmarVekMinimizationImages::Prepared;
using Purpose = ZelmarVekMinimizationImages::Purpose;

} // namespace

MinimizedWindowImages::MinimizedWindowImages(const ZelmarVekMinimizationEnvironment& environment,
                                             MinimizedWindowsState& state, const MinimizationPlanning& planning,
                                             MinimizationOperations& operations)
    : environment_(environment), state_(state), planning_(planning), operations_(operations),
      fallbackIcons_(environment.applicationIcon, environment.windowSymbol) {}

// The callbacks copy the weak handle, so the capture jobs owned here do not keep their owner alive
// in turn. Once the handle has expired, isEnabled answers false and both lookups answer nothing.
void MinimizedWindowImages::bind(std::weak_ptr<MinimizedWindowImages> self) {
    self_ = self;
    ZelmarVekMinimizationCaptureJobs::Engine access;
    access.isEnabled = [self] {
        const auto images = self.lock();
        return images && images->state_.monitoring.isEnabled();
    };
    // No value means that the window has no snapshot, which differs from a window known not to be
    // minimized.
    access.isMinimized = [self](const ZelmarVekMinimizedWindowID& window) -> std::optional<bool> {
        const auto images = self.lock();
        const ZelmarVekMinimizationWindowSnapshot* snapshot = images ? images->state_.snapshot(window) : nullptr;
        return snapshot ? std::optional(snapshot->isMinimized) : std::nullopt;
    };
    access.storedThumbnail = [self](const ZelmarVekMinimizedWindowID& window) -> std::optional<ImageRepresentation> {
        const auto images = self.lock();
        const ZelmarVekMinimizedWindowRecord* record = images ? images->state_.record(window) : nullptr;
        return record ? record->images.thumbnailPixels() : std::nullopt;
    };
    access.onScreenRecordingLost = [self] {
        if (const auto images = self.lock()) {
            images->screenRecordingLost_.emit();
        }
    };
    captureJobs_ = ZelmarVekMinimizationCaptureJobs::create(environment_.main, environment_.clock, environment_.capture,
                                                            std::move(access));
}

// The fallback icon is looked up on each call and not stored in the record, so artwork captured
// later replaces it the next time a palette asks.
std::optional<Image> MinimizedWindowImages::imageForWindow(const ZelmarVekMinimizedWindowID& window) const {
    const ZelmarVekMinimizedWindowRecord* record = state_.record(window);
    if (!record) {
        return std::nullopt;
    }
    if (std::optional<Image> artwork = record->images.artwork()) {
        return artwork;
    }
    return fallbackIcons_.image(record->descriptor.applicationBundleURL);
}

void MinimizedWindowImages::scheduleThumbnailCapture(const ZelmarVekMinimizationWindowSnapshot& snapshot) {
    std::optional<TaskHandle<void>> capture = startThumbnailCapture(snapshot, Purpose::thumbnail, true);
    if (!capture) {
        return;
    }
    // The token is both the key in state_.tasks and an argument of the task, so that the task can
    // remove its own entry when it ends.
    const Uuid token = Uuid::random();
    state_.tasks.emplace(
        token, spawn(environment_.main, publishAfterCapture(self_, *capture, state_.monitoring.epoch(), token)));
}

// Static, with a weak handle, so that waiting for the capture does not keep the engine's part
// alive. The handle is locked only after the wait.
Task<void> MinimizedWindowImages::publishAfterCapture(std::weak_ptr<MinimizedWindowImages> weak,
                                                      TaskHandle<void> capture, std::uint64_t epoch, Uuid token) {
    co_await capture;
    const auto self = weak.lock();
    if (!self) {
        co_return;
    }
    // A capture begun in epoch 4 that ends in epoch 5 publishes nothing, as its pictures belong to
    // an earlier run of monitoring. The task entry below is erased in both cases, or finished
    // tasks would pile up.
    if (self->state_.monitoring.epoch() == epoch && !currentTaskIsCancelled()) {
        self->operations_.publishDescriptors();
    }
    self->state_.tasks.erase(token);
}

std::optional<TaskHandle<void>>
MinimizedWindowImages::startThumbnailCapture(const ZelmarVekMinimizationWindowSnapshot& snapshot, Purpose purpose,
                                             bool retries) {
    const auto found = state_.records.find(snapshot.id);
    if (!state_.monitoring.isEnabled() || found == state_.records.end()) {
        return std::nullopt;
    }
    // These values are copied now and compared when the capture ends. A reference into the records
    // could dangle by then, because the record may be erased while the capture runs.
    const std::weak_ptr<MinimizedWindowImages> weak = self_;
    const std::uint64_t epoch = state_.monitoring.epoch();
    const std::uint64_t sequence = found->second.descriptor.sequence;
    const ZelmarVekMinimizedWindowID window = snapshot.id;
    // A record made anew for the same window has a new sequence and refuses the old capture.
    auto isCurrent = [weak, epoch, window, sequence] {
        const auto self = weak.lock();
        const ZelmarVekMinimizedWindowRecord* record = self ? self->state_.record(window) : nullptr;
        return self && self->state_.monitoring.isEnabled() && self->state_.monitoring.epoch() == epoch && record &&
               record->descriptor.sequence == sequence;
    };
    auto capture = [weak, snapshot, purpose]() -> Task<std::optional<Prepared>> {
        const auto self = weak.lock();
        if (!self) {
            // The empty result is passed as a parameter because a coroutine copies its parameters
            // into its own frame, while a lambda's captures stay in the closure, which is gone at
            // the end of this statement.
            return [](std::optional<Prepared> none) -> Task<std::optional<Prepared>> { co_return none; }(std::nullopt);
        }
        return self->captureJobs_->captureImages(snapshot, purpose, self->captureJobs_->prefersScreenCaptureKit());
    };
    // Only a capture made for a flight asks to keep the larger animation image;
    // applyCapturedImages has the last word on it.
    auto deliver = [weak, window, purpose](Prepared prepared) {
        if (const auto self = weak.lock()) {
            self->applyCapturedImages(prepared, window, purpose == Purpose::animation);
        }
    };
    return found->second.thumbnailCapture->start(environment_.main, std::move(isCurrent), std::move(capture),
                                                 std::move(deliver), retries);
}

// Bypasses the record's thumbnailCapture, so it uses up none of that object's attempts, and its
// pictures are not stored here: they reach the records only if passed to applyCapturedImages.
Task<std::optional<Prepared>>
MinimizedWindowImages::captureFlightImage(const ZelmarVekMinimizationWindowSnapshot& snapshot) {
    // The window server's image first: the window is minimized.
    return captureJobs_->captureImages(snapshot, Purpose::animation, false);
}

void MinimizedWindowImages::applyCapturedImages(const Prepared& prepared, const ZelmarVekMinimizedWindowID& window,
                                                bool keepsAnimationImage) {
    // The animation image is kept only while an operation on the window is under way. If a flight
    // ends before its capture does, only the wish to keep the image is dropped; the pictures are
    // still applied.
    const ZelmarVekMinimizationImageMemory::Outcome outcome =
        imageMemory_.apply(state_.records, window, prepared, keepsAnimationImage && state_.operations.contains(window),
                           planning_.uptimeSeconds());
    // A capture with unchanged pixels counts as activity too, since it proves the stored picture
    // current. Other outcomes leave the refresh's timing alone.
    if (outcome == ZelmarVekMinimizationImageMemory::Outcome::changed ||
        outcome == ZelmarVekMinimizationImageMemory::Outcome::unchanged) {
        refresh().noteActivity(window);
    }
    trim(false);
}

void MinimizedWindowImages::trim(bool dropsAnimationImages) {
    // The windows returned by the trim lose their stale mark before apply runs, so that apply does
    // not invalidate them on the strength of an old mark.
    for (const ZelmarVekMinimizedWindowID& window : imageMemory_.trim(state_.records, dropsAnimationImages)) {
        stale_.erase(window);
    }
    apply();
}

// Decides which windows apply hands to the refresh. refreshIsCurrent tests the same conditions
// again around a running capture, so a new condition here probably belongs there as well.
bool MinimizedWindowImages::isRefreshEligible(const ZelmarVekMinimizedWindowID& window) const {
    const ZelmarVekMinimizationWindowSnapshot* snapshot = state_.snapshot(window);
    const ZelmarVekMinimizedWindowRecord* found = state_.record(window);
    return state_.monitoring.isEnabled() && snapshot && snapshot->isMinimized && found &&
           found->thumbnailCapture->isLive() && !state_.operations.contains(window);
}

void MinimizedWindowImages::setDemand(std::unordered_set<ZelmarVekMinimizedWindowID> represented, bool suspended,
                                      double interval) {
    suspended_ = suspended;
    represented_ = std::move(represented);
    interval_ = interval;
    // setHovered takes a window without looking for its record, so entries whose record has gone
    // are dropped here.
    for (auto entry = hovered_.begin(); entry != hovered_.end();) {
        entry = state_.records.contains(entry->second) ? std::next(entry) : hovered_.erase(entry);
    }
    apply();
}

// Each palette has at most one hovered window. Two palettes may hover the same one; apply merges
// them, and the window stays hovered until both have let go.
void MinimizedWindowImages::setHovered(const PaletteInstanceID& palette,
                                       const std::optional<ZelmarVekMinimizedWindowID>& window) {
    if (window) {
        hovered_[palette] = *window;
    } else {
        hovered_.erase(palette);
    }
    apply();
}

void MinimizedWindowImages::apply() {
    // Without demand no refresh object is made. Once there is one, apply must go on even with
    // empty sets, or the refresh would keep working on the windows it was last given.
    if (!refresh_ && represented_.empty() && hovered_.empty()) {
        return;
    }
    ZelmarVekMinimizationThumbnailRefresh& refresh = this->refresh();
    ZelmarVekMinimizationThumbnailRefresh::Keys windows;
    // An interval of 0 turns polling off: with three represented windows the set stays empty, and
    // their stale marks are kept for a later call with another interval.
    if (interval_ != 0) {
        for (const ZelmarVekMinimizedWindowID& window : represented_) {
            if (isRefreshEligible(window)) {
                windows.insert(window);
            }
        }
    }
    ZelmarVekMinimizationThumbnailRefresh::Keys hovered;
    for (const auto& [palette, window] : hovered_) {
        hovered.insert(window);
    }
    refresh.update(windows, suspended_, interval_);
    // Windows new to the set are given the time of their last capture, so that the refresh knows
    // how old their pictures are. If A was registered and the set is now A and B, only B is
    // seeded. The comparison needs the old registered_, which is therefore replaced after the
    // loop.
    for (const ZelmarVekMinimizedWindowID& window : windows) {
        const ZelmarVekMinimizedWindowRecord* found = state_.record(window);
        if (!registered_.contains(window) && found && found->lastThumbnailCapture) {
            refresh.noteActivity(window, found->lastThumbnailCapture);
        }
    }
    registered_ = windows;
    refresh.setHoveredWindows(hovered);
    // A stale mark is spent only when its window is among those handed over. A window that is in
    // flight or not shown keeps its mark until a later call finds it eligible.
    for (auto window = stale_.begin(); window != stale_.end();) {
        if (!windows.contains(*window)) {
            ++window;
            continue;
        }
        refresh.invalidate(*window);
        window = stale_.erase(window);
    }
}

// If process 812 comes to the front while windows of 812 and 640 are represented, only those of
// 812 are marked. Whether they are still minimized is not asked here; apply decides that before it
// spends the marks.
void MinimizedWindowImages::noteActivation(platform::Pid frontmost) {
    std::vector<ZelmarVekMinimizedWindowID> stale;
    for (const ZelmarVekMinimizedWindowID& window : represented_) {
        const ZelmarVekMinimizedWindowRecord* record = state_.record(window);
        if (window.processIdentifier == frontmost && record && record->thumbnailCapture->isLive()) {
            stale.push_back(window);
        }
    }
    for (const ZelmarVekMinimizedWindowID& window : stale) {
        noteStale(window);
    }
    apply();
}

// Created on first use, and after bind, because the callbacks copy self_. The clock and the main
// executor are held as plain pointers and must outlive the timers.
ZelmarVekMinimizationThumbnailRefresh& MinimizedWindowImages::refresh() {
    if (!refresh_) {
        const std::weak_ptr<MinimizedWindowImages> weak = self_;
        Clock* clock = &environment_.clock;
        Executor* main = &environment_.main;
        refresh_ = ZelmarVekMinimizationThumbnailRefresh::create(
            {environment_.main, [weak](ZelmarVekMinimizedWindowID window) { return refreshPixels(weak, window); },
             [weak] {
                 const auto self = weak.lock();
                 return self ? self->planning_.uptimeSeconds() : 0.0;
             },
             [clock, main](double delay, std::function<void()> action) -> std::function<void()> {
                 // A negative delay counts as zero, so -0.5 seconds schedules the action for the
                 // present moment.
                 const auto at = clock->now() + std::chrono::duration_cast<Duration>(
                                                    std::chrono::duration<double>(std::max(delay, 0.0)));
                 // std::function requires a copyable target; sharing the timer lets copies of the
                 // returned closure cancel the same one.
                 auto timer = std::make_shared<Timer>(clock->schedule(at, *main, std::move(action)));
                 return [timer] { timer->cancel(); };
             }});
    }
    return *refresh_;
}

// Asked before a refresh captures and again before its pixels are stored. The epoch catches
// monitoring that was stopped and started again, the sequence a record made anew under the same
// window. The lease must be callable, as an empty std::function throws.
bool MinimizedWindowImages::refreshIsCurrent(const ZelmarVekMinimizedWindowID& window, std::uint64_t epoch,
                                             std::uint64_t sequence, const std::function<bool()>& lease) const {
    const ZelmarVekMinimizedWindowRecord* found = state_.record(window);
    const ZelmarVekMinimizationWindowSnapshot* snapshot = state_.snapshot(window);
    return lease() && state_.monitoring.isEnabled() && !currentTaskIsCancelled() &&
           state_.monitoring.epoch() == epoch && found && found->thumbnailCapture->isLive() &&
           represented_.contains(window) && !state_.operations.contains(window) &&
           found->descriptor.sequence == sequence && snapshot && snapshot->isMinimized;
}

// The strong handle lives in short blocks that end before each wait, so a slow capture does not
// prolong the engine's life. Whatever is needed across a wait is copied into locals first.
Task<void> MinimizedWindowImages::refreshPixels(std::weak_ptr<MinimizedWindowImages> weak,
                                                ZelmarVekMinimizedWindowID window) {
    std::function<bool()> lease;
    std::uint64_t epoch = 0;
    std::uint64_t sequence = 0;
    std::optional<TaskHandle<void>> firstCapture;
    if (const auto self = weak.lock()) {
        const ZelmarVekMinimizedWindowRecord* found = self->state_.record(window);
        if (!found) {
            co_return;
        }
        lease = self->refresh().lease(window);
        epoch = self->state_.monitoring.epoch();
        sequence = found->descriptor.sequence;
        firstCapture = found->thumbnailCapture->activeTask();
    } else {
        co_return;
    }
    // A capture already under way for the record is awaited first, so that the two do not overlap
    // and its picture can make this refresh needless.
    if (firstCapture) {
        co_await *firstCapture;
    }
    std::optional<Task<std::optional<Prepared>>> capturing;
    if (const auto self = weak.lock(); self && self->refreshIsCurrent(window, epoch, sequence, lease)) {
        const ZelmarVekMinimizedWindowRecord& found = self->state_.records.at(window);
        // Putting the refresh off is considered only when there is a thumbnail to go on showing. A
        // window without one is captured however recent its last attempt was.
        if (found.images.thumbnailPixels() && self->refresh().deferIfRecent(window, found.lastThumbnailCapture)) {
            co_return;
        }
        if (!lease()) {
            co_return;
        }
        // The lease goes along as the wanted test, so a capture still in the queue is given up
        // once the refresh no longer wants it. The task is built under the handle and awaited
        // outside it.
        capturing.emplace(
            self->captureJobs_->captureImagesIfWanted(self->state_.snapshots.at(window), Purpose::thumbnail,
                                                      self->captureJobs_->prefersScreenCaptureKit(), lease));
    } else {
        co_return;
    }
    const std::optional<Prepared> prepared = co_await std::move(*capturing);
    const auto self = weak.lock();
    if (!prepared || !self || !self->refreshIsCurrent(window, epoch, sequence, lease)) {
        co_return;
    }
    // Looked up afresh, because the records may have changed during the wait. The check above has
    // just found the record, so at does not throw.
    ZelmarVekMinimizedWindowRecord& found = self->state_.records.at(window);
    const std::optional<bool> changed = found.images.replaceThumbnail(prepared->thumbnail, prepared->matchingThumbnail);
    // This tests whether there is an answer, not what it says: no value is a failure, false means
    // the same pixels, and true means new ones.
    if (!changed) {
        Loggers::windows.error("Refreshing thumbnail pixels failed for window %{public}u in PID %{public}d",
                               window.windowID, window.processIdentifier);
        co_return;
    }
    // Activity, capture time and use are noted for identical pixels too, otherwise the window
    // would look overdue at once.
    self->refresh().noteActivity(window);
    found.lastThumbnailCapture = self->planning_.uptimeSeconds();
    self->imageMemory_.noteUse(found);
    // New pixels raise imageVersion, say from 3 to 4, and are published. Identical ones leave it
    // at 3, which spares the palettes a needless update.
    if (*changed) {
        ++found.descriptor.imageVersion;
        self->trim(false);
        self->operations_.publishDescriptors();
    }
}

// The window stays in represented_ until the next setDemand or clear. Dropping it from registered_
// means that its capture time is handed over again if it returns.
void MinimizedWindowImages::forget(const ZelmarVekMinimizedWindowID& window) {
    stale_.erase(window);
    registered_.erase(window);
    for (auto entry = hovered_.begin(); entry != hovered_.end();) {
        entry = entry->second == window ? hovered_.erase(entry) : std::next(entry);
    }
}

// The refresh object is emptied but kept. registered_ is cleared along with it, so that windows
// shown after a restart are seeded again. The interval and the suspended flag keep their values.
void MinimizedWindowImages::clear() {
    represented_.clear();
    hovered_.clear();
    stale_.clear();
    registered_.clear();
    if (refresh_) {
        refresh_->removeAll();
    }
    fallbackIcons_.clear();
}

} // namespace zelmar
