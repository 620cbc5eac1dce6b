#pragma once

// ZelmarVekMinimizationThumbnailRefresh: when the thumbnails palettes show of minimized windows are
// captured again. Every registered window refreshes every `interval` (20 s unless the settings say
// otherwise, at least 1 s); a hovered or invalidated one as soon as 1 s has passed since its last
// refresh or capture; while automatic refreshes are suspended (full-screen content) only a window
// that became hovered, once per hover.
//
// - One timer serves all windows and is re-armed only when the earliest due time changes; a timer
//   that was replaced does nothing when it fires.
// - A refresh runs as a task with a reservation; `lease` answers whether that refresh is still the
//   wanted one, so a suspension, a removal or a newer refresh ends it without touching its entry.
// - An interval of exactly 0 removes every window: nothing refreshes until another interval comes.
// Main thread only; `refresh` may suspend. Destroying the scheduler cancels its timer and tasks.

#include "minimize/tracking/zelmar_vek_minimization_records.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/uuid.h"

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace zelmar {

class ZelmarVekMinimizationThumbnailRefresh final
    : public std::enable_shared_from_this<ZelmarVekMinimizationThumbnailRefresh> {
public:
    using Key = ZelmarVekMinimizedWindowID;
    using Keys = std::unordered_set<Key>;
    // Arms a one-shot timer `delay` seconds ahead; answers what cancels it.
    using Schedule = std::function<std::function<void()>(double delay, std::function<void()> action)>;

    static constexpr double kDefaultInterval = 20;
    static constexpr double kMinimumGap = 1;

    struct Environment {
        Executor& main;
        std::function<Task<void>(Key)> refresh;
        // Seconds of uptime.
        std::function<double()> now;
        Schedule schedule;
    };

    static std::shared_ptr<ZelmarVekMinimizationThumbnailRefresh> create(Environment environment);
    ~ZelmarVekMinimizationThumbnailRefresh();
    ZelmarVekMinimizationThumbnailRefresh(const ZelmarVekMinimizationThumbnailRefresh&) = delete;
    ZelmarVekMinimizationThumbnailRefresh& operator=(const ZelmarVekMinimizationThumbnailRefresh&) = delete;

    // Registers exactly `keys`.
    void update(const Keys& keys, bool suspended, double interval);
    void setHoveredWindows(const Keys& keys);
    void noteActivity(const Key& key, std::optional<double> time = std::nullopt);
    // Postpones a refresh that comes less than 1 s after the window's last capture.
    bool deferIfRecent(const Key& key, std::optional<double> lastCapture);
    void invalidate(const Key& key);
    std::function<bool()> lease(const Key& key);
    void removeAll();

    bool isRegistered(const Key& key) const { return entries_.contains(key); }
    double interval() const { return interval_; }
    std::optional<double> timerDeadline() const { return timerDeadline_; }

private:
    struct Entry {
        double periodicBasis = 0;
        std::optional<double> lastActivity;
        bool invalidated = false;
        std::optional<Uuid> reservation;
        bool isHoverRefresh = false;
        std::optional<TaskHandle<void>> task;
    };

    explicit ZelmarVekMinimizationThumbnailRefresh(Environment environment);

    std::optional<double> dueTime(const Key& key, const Entry& entry, double now) const;
    void rearm();
    void fire(int generation);
    void startDueRefreshes();
    static Task<void> run(std::weak_ptr<ZelmarVekMinimizationThumbnailRefresh> weak, Key key,
                          std::optional<Uuid> reservation, std::weak_ptr<Entry> entry);

    Environment environment_;
    std::unordered_map<Key, std::shared_ptr<Entry>> entries_;
    Keys hoveredWindows_;
    Keys pendingHoverWindows_;
    double interval_ = kDefaultInterval;
    bool automaticRefreshesSuspended_ = false;
    std::function<void()> cancelTimer_;
    std::optional<double> timerDeadline_;
    int timerGeneration_ = 0;
};

} // namespace zelmar
