#pragma once

// ZelmarVekAccessibilityPermissionCoordinator: the one way features obtain Accessibility
// permission. The program makes one and keeps it for the run.
//
// - `authorize` returns at once while trusted (a cancelled caller still fails first). Otherwise the
//   request joins a chain: it waits for the request before it, checks the trust again (a grant in
//   the window before it ends it without a window) and only then asks the user, so at most one
//   permission window is shown at a time, in the order of the requests.
// - It fails as cancelled when the caller is cancelled or the user cancels or closes the window,
//   and with `permissionRequired` (logged) when Continue was pressed but trust was gone at the
//   final check. A request overtaken by a newer one leaves the newer one's entries alone.
// - Every trust reading goes through `isTrusted`; when a reading differs from the one before,
//   `trustChanged` is emitted in a later turn with the new value, so features that need the
//   permission can start or stop.
// Main thread only.

#include "dock/permission/window/zelmar_vek_accessibility_permission_purpose.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/observation/signal.h"
#include "foundation/uuid.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace zelmar {

// The coordinator's failures: an Error in this domain.
namespace AccessibilityPermissionFailure {
inline constexpr std::string_view domain = "co.orvento.ZelmarVek.AccessibilityPermission";
// Another request of the same kind runs already (raised by the background-stop coordinator).
inline constexpr std::int64_t requestInProgress = 1;
// Continue was pressed, but the process was not trusted at the final check.
inline constexpr std::int64_t permissionRequired = 2;
Error error(std::int64_t code);
} // namespace AccessibilityPermissionFailure

class ZelmarVekAccessibilityPermissionCoordinator
    : public std::enable_shared_from_this<ZelmarVekAccessibilityPermissionCoordinator> {
public:
    using Purpose = ZelmarVekAccessibilityPermissionPurpose;
    // Asks the user; true when Continue was pressed while trusted.
    using RequestPermission = std::function<Task<bool>(Purpose purpose, std::function<void()> onProceed)>;

    static std::shared_ptr<ZelmarVekAccessibilityPermissionCoordinator>
    create(Executor& mainExecutor, std::function<bool()> isTrusted, RequestPermission requestPermission);

    static Task<Expected<void, Error>> authorize(std::shared_ptr<ZelmarVekAccessibilityPermissionCoordinator> self,
                                                 Purpose purpose, std::function<void()> onProceed = {});

    // Reads the trust now (and notes a change).
    bool isTrusted();
    bool hasPendingRequest() const { return pendingRequestID_.has_value(); }
    Signal<bool>& trustChanged() { return trustChanged_; }

    void setRequestPermission(RequestPermission requestPermission) {
        requestPermission_ = std::move(requestPermission);
    }

private:
    ZelmarVekAccessibilityPermissionCoordinator(Executor& mainExecutor, std::function<bool()> isTrusted,
                                                RequestPermission requestPermission);
    static Task<bool> request(std::shared_ptr<ZelmarVekAccessibilityPermissionCoordinator> self,
                              std::optional<TaskHandle<bool>> previous, Purpose purpose,
                              std::function<void()> onProceed);
    void clearPendingRequest(const Uuid& id);

    Executor& mainExecutor_;
    std::function<bool()> isTrusted_;
    RequestPermission requestPermission_;
    std::optional<TaskHandle<bool>> pendingRequest_;
    std::optional<Uuid> pendingRequestID_;
    std::optional<bool> lastTrust_;
    Signal<bool> trustChanged_;
};

} // namespace zelmar
