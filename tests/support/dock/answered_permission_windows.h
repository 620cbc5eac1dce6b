#pragma once

// A permission coordinator whose windows the test answers by hand: every request that reaches the
// user is recorded with its purpose and waits until `answer` ends the oldest open one. The process
// is trusted while `trusted` is set.

#include "dock/permission/zelmar_vek_accessibility_permission_coordinator.h"

#include "foundation/async/continuation.h"
#include "foundation/async/executors/manual_executor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zelmar::test_support {

struct AnsweredPermissionWindows {
    bool trusted = false;
    std::vector<ZelmarVekAccessibilityPermissionPurpose> shown;
    std::vector<Continuation<bool>> open;

    // Ends the oldest open window; `grant` trusts the process first.
    void answer(bool proceeded, bool grant = false) {
        ASSERT_FALSE(open.empty());
        trusted = trusted || grant;
        Continuation<bool> front = open.front();
        open.erase(open.begin());
        front.resume(proceeded);
    }
};

inline Task<bool> showAnsweredWindow(std::shared_ptr<AnsweredPermissionWindows> windows,
                                     ZelmarVekAccessibilityPermissionPurpose purpose) {
    windows->shown.push_back(std::move(purpose));
    auto wait = [windows](Continuation<bool> continuation) { windows->open.push_back(continuation); };
    co_return co_await withCheckedContinuation<bool>(wait);
}

inline std::shared_ptr<ZelmarVekAccessibilityPermissionCoordinator>
answeredPermissionCoordinator(Executor& executor, const std::shared_ptr<AnsweredPermissionWindows>& windows) {
    return ZelmarVekAccessibilityPermissionCoordinator::create(
        executor, [windows] { return windows->trusted; },
        [windows](ZelmarVekAccessibilityPermissionPurpose purpose, std::function<void()>) {
            return showAnsweredWindow(windows, std::move(purpose));
        });
}

// A test on the manual executor with such a coordinator.
class AnsweredPermissionTest : public ::testing::Test {
protected:
    ManualExecutor executor;
    std::shared_ptr<AnsweredPermissionWindows> windows = std::make_shared<AnsweredPermissionWindows>();
    bool& trusted = windows->trusted;
    std::shared_ptr<ZelmarVekAccessibilityPermissionCoordinator> coordinator =
        answeredPermissionCoordinator(executor, windows);
};

} // namespace zelmar::test_support
