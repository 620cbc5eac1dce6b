#pragma once

// NetworkVolumeMounter: mounting a network share through the system's network file-system mount
// service. Main thread only; a mount ends with success (mounted, or mounted already) or an error,
// and the mount point is not reported.
//
// - "smb" and "cifs" shares (scheme compared in lower case) are first tried silently with known
//   credentials under a 300-second deadline; when that fails for a reason fresh credentials could
//   cure (`shouldRetryWithFreshCredentials`), one more try forces the authentication window and a
//   new session. Other shares get one try that may ask the user, without deadline.
// - Cancelling the awaiting task cancels the outstanding request and ends with the cancellation
//   error; so does the deadline, with a POSIX ETIMEDOUT error. A completion that arrives after the
//   try ended does nothing.
// - `attempt` (one try) and the transport are replaceable, so the retry rules run without the
//   platform. Every try starts from a fresh PendingMount; nothing survives a failed mount.

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/plist/plist_value.h"
#include "foundation/url.h"
#include "model/items/errors/cancellation_error.h"
#include "platform/files/network_mounts.h"

#include <chrono>
#include <functional>
#include <memory>

namespace zelmar {

struct NetworkVolumeMounter {
    enum class Authentication { automatic, savedCredentials, freshCredentials };

    // The seam to the mount service: `start` answers a status and the request handle, and calls the
    // completion later on the main thread; `cancel` answers a status (0 = success).
    struct Transport {
        std::function<platform::NetworkMountStart(const Url&, Authentication, platform::NetworkMounts::Completion)>
            start;
        std::function<std::int32_t(platform::NetworkMountRequest)> cancel;

        static Transport netFS(std::shared_ptr<platform::NetworkMounts> mounts);
    };

    std::function<Task<Expected<void, Error>>(Url, Authentication)> attempt;

    Task<Expected<void, Error>> mount(Url url) const;

    // The standard mounter: each try is a PendingMount over `transport`, silent tries ending after
    // 300 seconds on the continuous timeline of `clock`, on `mainExecutor`.
    static NetworkVolumeMounter live(Transport transport, MainExecutor& mainExecutor, Clock& clock);
};

inline constexpr std::chrono::seconds kSilentNetworkMountTimeout{300};

// The open options of a try: "UIOption" "AllowUI", "NoUI", or "ForceUI" with "ForceNewSession" true.
PlistDictionary openOptions(NetworkVolumeMounter::Authentication authentication);

// Whether a failed silent try is worth repeating with fresh credentials: not for cancellations,
// not for POSIX network failures (timeouts included) nor OSStatus -5996; yes otherwise.
bool shouldRetryWithFreshCredentials(const Error& error);

// One try: waits for the transport's completion, the deadline of a silent try, or cancellation,
// whichever comes first. `sleep` waits for a duration on the deadline's clock or fails.
using MountSleep = std::function<Task<Expected<void, Error>>(Duration)>;
Task<Expected<void, Error>> runPendingMount(Url url, NetworkVolumeMounter::Transport transport,
                                            NetworkVolumeMounter::Authentication authentication, Duration silentTimeout,
                                            MountSleep sleep, MainExecutor* mainExecutor);

} // namespace zelmar
