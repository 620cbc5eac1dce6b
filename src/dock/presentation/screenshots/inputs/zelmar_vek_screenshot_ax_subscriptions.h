#pragma once

// ZelmarVekScreenshotAXSubscriptions registers the notifications of one screenshot application's
// Accessibility observer, one name at a time, in a fixed order. A busy application
// (kAXErrorCannotComplete, kAXErrorFailure) gets a short series of retries, 0.25 s, 1 s and 2 s
// after each failing pass, then one line and no more until `restart`; a refusal because
// Accessibility is off ends the pass with nothing scheduled; any other refusal drops that name for
// good. Names whose registration succeeded, was already in place or may have taken effect are kept
// for the teardown. `stop` is final. Main thread only; a retry holds it weakly.

#include "foundation/async/clocks/clock.h"
#include "foundation/uuid.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace zelmar {

class ZelmarVekScreenshotAXSubscriptions : public std::enable_shared_from_this<ZelmarVekScreenshotAXSubscriptions> {
public:
    using Cancel = std::function<void()>;
    using Subscribe = std::function<std::int32_t(const std::string& notification)>;
    using Schedule = std::function<Cancel(Duration delay, std::function<void()> action)>;

    static std::shared_ptr<ZelmarVekScreenshotAXSubscriptions> create(std::int32_t pid, Subscribe subscribe,
                                                                      Schedule schedule);
    ~ZelmarVekScreenshotAXSubscriptions();
    ZelmarVekScreenshotAXSubscriptions(const ZelmarVekScreenshotAXSubscriptions&) = delete;
    ZelmarVekScreenshotAXSubscriptions& operator=(const ZelmarVekScreenshotAXSubscriptions&) = delete;

    void restart();
    void stop();

    const std::set<std::string>& teardownNotifications() const { return teardownNotifications_; }
    const std::deque<std::string>& pending() const { return pending_; }
    bool isRetryScheduled() const { return static_cast<bool>(cancelRetry_); }

private:
    ZelmarVekScreenshotAXSubscriptions(std::int32_t pid, Subscribe subscribe, Schedule schedule);
    void registrationPass();
    void scheduleRetry();

    std::set<std::string> teardownNotifications_;
    std::deque<std::string> pending_;
    std::int32_t pid_;
    Subscribe subscribe_;
    Schedule schedule_;
    Cancel cancelRetry_;
    std::size_t retryIndex_ = 0;
    Uuid generation_ = Uuid::random();
    bool stopped_ = false;
};

} // namespace zelmar
