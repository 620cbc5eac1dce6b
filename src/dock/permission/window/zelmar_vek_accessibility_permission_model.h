#pragma once

// ZelmarVekAccessibilityPermissionModel: the state behind one permission window: its phase, the red
// error line, and the polling of the trust state.
//
// - The primary action opens System Settings (after the caller's `onProceed`) and waits, polling
//   the trust every 5 s; once trusted the phase is `ready` and the button reads "Continue", and
//   the next primary action while still trusted finishes with true. The model never finishes by
//   itself.
// - A failed open shows the settings error message and still waits and polls. A failed sleep other
//   than by cancellation ends polling with a log line; the next primary action starts it again.
// - `finish` delivers the first result only, once, to `onFinish`; dropping the model ends polling.
// Main thread only; the polling task runs on the main executor and holds the model weakly.

#include "dock/permission/window/zelmar_vek_accessibility_permission_purpose.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/observation/observed.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zelmar {

class ZelmarVekAccessibilityPermissionModel
    : public std::enable_shared_from_this<ZelmarVekAccessibilityPermissionModel> {
public:
    enum class Phase : std::uint8_t { required, waiting, ready, finished };

    struct Environment {
        Executor* mainExecutor = nullptr;
        std::function<bool()> isTrusted;
        std::function<Expected<void, Error>()> openSettings;
        std::function<void()> onProceed;
        // Sleeps the duration on the monotonic clock; throws when cancelled.
        std::function<Task<void>(Duration)> sleep;
    };

    static constexpr Duration pollingInterval = std::chrono::seconds(5);

    static std::shared_ptr<ZelmarVekAccessibilityPermissionModel>
    create(ZelmarVekAccessibilityPermissionPurpose purpose, Environment environment);
    ~ZelmarVekAccessibilityPermissionModel();
    ZelmarVekAccessibilityPermissionModel(const ZelmarVekAccessibilityPermissionModel&) = delete;
    ZelmarVekAccessibilityPermissionModel& operator=(const ZelmarVekAccessibilityPermissionModel&) = delete;

    const ZelmarVekAccessibilityPermissionPurpose& purpose() const { return purpose_; }
    // Observed reads.
    Phase phase() const { return phase_.get(); }
    const std::optional<std::string>& errorMessage() const { return errorMessage_.get(); }
    bool isPolling() const { return static_cast<bool>(pollingTask_); }

    void setOnFinish(std::function<void(bool)> onFinish) { onFinish_ = std::move(onFinish); }

    void performPrimaryAction();
    void finish(bool authorized);
    void startPolling();
    void refreshTrust();

private:
    ZelmarVekAccessibilityPermissionModel(ZelmarVekAccessibilityPermissionPurpose purpose, Environment environment);
    static Task<void> poll(std::weak_ptr<ZelmarVekAccessibilityPermissionModel> weak,
                           std::function<Task<void>(Duration)> sleep);
    void stopPolling();

    ZelmarVekAccessibilityPermissionPurpose purpose_;
    Environment environment_;
    Observed<Phase> phase_{Phase::required};
    Observed<std::optional<std::string>> errorMessage_;
    std::function<void(bool)> onFinish_;
    TaskHandle<void> pollingTask_;
};

} // namespace zelmar
