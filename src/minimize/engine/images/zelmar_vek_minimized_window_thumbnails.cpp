/*
 * Turns what palettes show and hover into key sets for one refresh object, and gives that object
 * the coroutine that captures a window again. setDemand and setHovered store their share and end
 * in apply, which passes the whole demand on. The refresh later calls refreshPixels, which holds
 * the engine weakly, waits for captures and checks refreshIsCurrent after each wait before it
 * touches the window's record. A changed picture then goes out through the engine's descriptors.
 */
#include "minimize/engine/images/zelmar_vek_minimized_window_thumbnails.h"
#include "minimize/engine/zelmar_vek_minimized_windows.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace zelmar {

void ZelmarVekMinimizedWindowThumbnails::setDemand(std::unordered_set<ZelmarVekMinimizedWindowID> represented,
                                                   bool suspended, double interval) {
    suspended_ = suspended;
    represented_ = std::move(represented);
    interval_ = interval;
    // Hover entries are pruned here too: a palette may still name a window whose record has gone.
    for (auto entry = hovered_.begin(); entry != hovered_.end();) {
        entry = engine_.records_.contains(entry->second) ? std::next(entry) : hovered_.erase(entry);
    }
    apply();
}

void ZelmarVekMinimizedWindowThumbnails::setHovered(const PaletteInstanceID& palette,
                                                    const std::optional<ZelmarVekMinimizedWindowID>& window) {
    if (window) {
        hovered_[palette] = *window;
    } else {
        hovered_.erase(palette);
    }
    apply();
}

void ZelmarVekMinimizedWindowThumbnails::apply() {
    // Empty demand never creates a refresh, but once one exists it must still be told that the
    // demand has ended.
    if (!refresh_ && represented_.empty() && hovered_.empty()) {
        return;
    }
    ZelmarVekMinimizationThumbnailRefresh& refresh = this->refresh();
    ZelmarVekMinimizationThumbnailRefresh::Keys windows;
    // An interval of 0 registers no represented window, so stale ones stay in stale_; hovered
    // windows are handed over regardless.
    if (interval_ != 0) {
        for (const ZelmarVekMinimizedWindowID& window : represented_) {
            if (engine_.isThumbnailRefreshEligible(window)) {
                windows.insert(window);
            }
        }
    }
    ZelmarVekMinimizationThumbnailRefresh::Keys hovered;
    for (const auto& [palette, window] : hovered_) {
        // Two palettes hovering over the same window give one key.
        hovered.insert(window);
    }
    refresh.update(windows, suspended_, interval_);
    for (const ZelmarVekMinimizedWindowID& window : windows) {
        const ZelmarVekMinimizedWindowRecord* found = engine_.record(window);
        // Only windows missing from the previous call's set pass on their last capture time. With
        // registered_ holding A and windows holding A and B, only B is noted, so registered_ must
        // be replaced after this loop.
        if (!registered_.contains(window) && found && found->lastThumbnailCapture) {
            refresh.noteActivity(window, found->lastThumbnailCapture);
        }
    }
    registered_ = windows;
    refresh.setHoveredWindows(hovered);
    for (auto window = stale_.begin(); window != stale_.end();) {
        // A stale window that may not be refreshed now keeps its mark for a later call; otherwise
        // it is invalidated once and the mark goes.
        if (!windows.contains(*window)) {
            ++window;
            continue;
        }
        refresh.invalidate(*window);
        window = stale_.erase(window);
    }
}

ZelmarVekMinimizationThumbnailRefresh& ZelmarVekMinimizedWindowThumbnails::refresh() {
    if (!refresh_) {
        // The callbacks hold the engine weakly because the engine's own part owns the refresh, and
        // a strong pointer would keep both alive in a cycle.
        const std::weak_ptr<ZelmarVekMinimizedWindows> weak = engine_.weak_from_this();
        Clock* clock = &engine_.environment_.clock;
        Executor* main = &engine_.environment_.main;
        refresh_ = ZelmarVekMinimizationThumbnailRefresh::create(
            {engine_.environment_.main,
             [weak](ZelmarVekMinimizedWindowID window) { return refreshPixels(weak, window); },
             [weak] {
                 const auto self = weak.lock();
                 return self ? self->uptimeSeconds() : 0.0;
             },
             [clock, main](double delay, std::function<void()> action) -> std::function<void()> {
                 // A negative delay counts as none: -0.5 schedules for now, 1.5 for a second and a
                 // half later.
                 const auto at = clock->now() + std::chrono::duration_cast<Duration>(
                                                    std::chrono::duration<double>(std::max(delay, 0.0)));
                 // std::function needs a copyable closure, so the timer sits behind a shared
                 // pointer and each copy of the returned canceller stops the same timer.
                 auto timer = std::make_shared<Timer>(clock->schedule(at, *main, std::move(action)));
                 return [timer] { timer->cancel(); };
             }});
    }
    return *refresh_;
}

bool ZelmarVekMinimizedWindowThumbnails::refreshIsCurrent(const ZelmarVekMinimizedWindowID& window, std::uint64_t epoch,
                                                          std::uint64_t sequence,
                                                          const std::function<bool()>& lease) const {
    // Both lookups may miss, so the tests below check each result before reading through it. The
    // sequence tells a record from a later one for the same window: a refresh begun under sequence
    // 7 stops if the window was forgotten and came back as 8.
    const ZelmarVekMinimizedWindowRecord* found = engine_.record(window);
    const auto snapshot = engine_.snapshots_.find(window);
    return lease() && engine_.monitoring_.isEnabled() && !currentTaskIsCancelled() &&
           engine_.monitoring_.epoch() == epoch && found && found->thumbnailCapture->isLive() &&
           represented_.contains(window) && !engine_.operations_.contains(window) &&
           found->descriptor.sequence == sequence && snapshot != engine_.snapshots_.end() &&
           snapshot->second.isMinimized;
}

// The parameters are taken by value because the coroutine outlives the call that starts it, and
// references could dangle across its waits.
Task<void> ZelmarVekMinimizedWindowThumbnails::refreshPixels(std::weak_ptr<ZelmarVekMinimizedWindows> weak,
                                                             ZelmarVekMinimizedWindowID window) {
    std::function<bool()> lease;
    std::uint64_t epoch = 0;
    std::uint64_t sequence = 0;
    std::optional<TaskHandle<void>> firstCapture;
    if (const auto self = weak.lock()) {
        const ZelmarVekMinimizedWindowRecord* found = self->record(window);
        if (!found) {
            co_return;
        }
        // Lease, epoch and sequence are taken before the first wait, so that anything that changes
        // during it is noticed afterwards.
        lease = self->thumbnails_.refresh().lease(window);
        epoch = self->monitoring_.epoch();
        sequence = found->descriptor.sequence;
        firstCapture = found->thumbnailCapture->activeTask();
    } else {
        co_return;
    }
    // The strong pointer above has already gone out of scope, so waiting for the record's running
    // capture does not keep the engine alive from here.
    if (firstCapture) {
        co_await *firstCapture;
    }
    std::optional<Task<std::optional<ZelmarVekMinimizationImages::Prepared>>> capturing;
    if (const auto self = weak.lock(); self && self->thumbnails_.refreshIsCurrent(window, epoch, sequence, lease)) {
        const ZelmarVekMinimizedWindowRecord& found = self->records_.at(window);
        // Only a window that already has thumbnail pixels can be put off as recent; one without
        // them goes on to a capture.
        if (found.images.thumbnailPixels() &&
            self->thumbnails_.refresh().deferIfRecent(window, found.lastThumbnailCapture)) {
            co_return;
        }
        if (!lease()) {
            co_return;
        }
        capturing.emplace(self->captureJobs_->captureImagesIfWanted(
            self->snapshots_.at(window), ZelmarVekMinimizationImages::Purpose::thumbnail,
            self->captureJobs_->prefersScreenCaptureKit(), lease));
    } else {
        co_return;
    }
    const std::optional<ZelmarVekMinimizationImages::Prepared> prepared = co_await std::move(*capturing);
    // The record may have gone or been replaced during the capture, so it is looked up again; `at`
    // cannot miss once refreshIsCurrent has found it.
    const auto self = weak.lock();
    if (!prepared || !self || !self->thumbnails_.refreshIsCurrent(window, epoch, sequence, lease)) {
        co_return;
    }
    ZelmarVekMinimizedWindowRecord& found = self->records_.at(window);
    const std::optional<bool> changed = found.images.replaceThumbnail(prepared->thumbnail, prepared->matchingThumbnail);
    // Empty means the replacement failed, and the capture time stays as it was. False still counts
    // as a capture but publishes nothing; true takes an imageVersion of 4 to 5.
    if (!changed) {
        Loggers::windows.error("Refreshing thumbnail pixels failed for window %{public}u in PID %{public}d",
                               window.windowID, window.processIdentifier);
        co_return;
    }
    self->thumbnails_.refresh().noteActivity(window);
    found.lastThumbnailCapture = self->uptimeSeconds();
    self->imageMemory_.noteUse(found);
    if (*changed) {
        // The version rises before publishing, so that the new picture shows up as a changed
        // descriptor.
        ++found.descriptor.imageVersion;
        self->trimImageMemory(false);
        self->publishDescriptors();
    }
}

// Does not call apply, so the refresh learns of this with the next one. Leaving registered_ means
// that a window that returns has its capture time handed over afresh.
void ZelmarVekMinimizedWindowThumbnails::forget(const ZelmarVekMinimizedWindowID& window) {
    stale_.erase(window);
    registered_.erase(window);
    for (auto entry = hovered_.begin(); entry != hovered_.end();) {
        entry = entry->second == window ? hovered_.erase(entry) : std::next(entry);
    }
}

void ZelmarVekMinimizedWindowThumbnails::clear() {
    represented_.clear();
    hovered_.clear();
    stale_.clear();
    registered_.clear();
    // Tests the pointer instead of calling refresh(), which would create a refresh just to empty
    // it. The object is kept for later demand.
    if (refresh_) {
        refresh_->removeAll();
    }
}

} // namespace zelmar
