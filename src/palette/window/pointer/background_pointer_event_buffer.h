#pragma once

// BackgroundPointerEventBuffer: the queue between the pointer thread and the main thread, with the
// judgement that keeps most pointer traffic off the main thread.
//
// - An event passes when it lies in an interest region, is the first after a reconciliation, leaves
//   every region, or releases a button whose press or drag was seen inside. Events posted to our
//   own process never pass.
// - Consecutive motion of one type, flags and button within the same regions collapses into one
//   entry holding the newest event; presses, releases and region changes always start a new entry.
// - The queue is bounded (`kMaximumPending`): a stalled main thread loses the oldest motion first,
//   then, only when nothing but buttons is queued, the oldest entry; `statistics.dropped` counts them.
// A plain value guarded by its mailbox's lock; not thread-safe by itself.

#include "palette/window/pointer/background_pointer_event.h"

#include "foundation/geometry.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <vector>

namespace zelmar {

class BackgroundPointerEventBuffer {
public:
    static constexpr std::size_t kMaximumPending = 4096;

    struct Pending {
        BackgroundPointerEvent event;
        std::vector<int> regions;
        bool canReplace = false;

        bool operator==(const Pending&) const = default;
    };

    BackgroundPointerEventBuffer(std::int32_t ownPID, bool coalescingEnabled,
                                 std::optional<std::vector<Rect>> interestRegions);

    // Judges one event; true when it was queued and a drain is needed.
    bool append(const BackgroundPointerEvent& event);
    // Every queued event, oldest first; the queue is emptied.
    std::vector<BackgroundPointerEvent> drainPending();

    // Tap space. Equal regions change nothing; others force the next event through.
    void setInterestRegions(std::optional<std::vector<Rect>> regions);
    void requestReconciliation();
    // Forgets everything about the pointer and the queue; the statistics stay.
    void reset();

    const std::optional<std::vector<Rect>>& interestRegions() const { return interestRegions_; }
    const std::deque<Pending>& pending() const { return pending_; }
    const std::set<std::int64_t>& observedButtons() const { return observedButtons_; }
    bool needsReconciliation() const { return needsReconciliation_; }
    const BackgroundPointerStatistics& statistics() const { return statistics_; }

private:
    std::vector<int> containingRegions(Point location) const;
    void makeRoom();

    std::int32_t ownPID_;
    bool coalescingEnabled_;
    std::optional<std::vector<Rect>> interestRegions_;
    std::vector<int> previousRegions_;
    bool wasInsideAnyRegion_ = false;
    bool needsReconciliation_ = true;
    std::set<std::int64_t> observedButtons_;
    std::deque<Pending> pending_;
    BackgroundPointerStatistics statistics_;
};

} // namespace zelmar
