#pragma once

// NetworkMounts: mounting network shares asynchronously, as NetFS does. Main thread only.
//
// - `start` begins one mount of `url` with the open options of the request ("UIOption": "AllowUI",
//   "NoUI" or "ForceUI"; "ForceNewSession": true) and answers at once with a status and, when the
//   request is under way, its handle. A non-zero status means nothing was started and the
//   completion is never called.
// - The completion receives the final status once, on the main thread and never inside `start`:
//   0 mounted; EEXIST already mounted; a positive value is a POSIX error, a negative one an OSStatus
//   (-5996 says the server cannot be reached, so fresh credentials would not help).
// - `cancel` asks an outstanding request to stop and answers a status (0 = accepted). A cancelled
//   request may still complete later; callers ignore completions they no longer wait for.

#include "foundation/plist/plist_value.h"
#include "foundation/url.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace zelmar::platform {

using NetworkMountRequest = std::uint64_t;

struct NetworkMountStart {
    std::int32_t status = 0;
    std::optional<NetworkMountRequest> request;

    bool operator==(const NetworkMountStart&) const = default;
};

class NetworkMounts {
public:
    using Completion = std::function<void(std::int32_t status)>;

    virtual ~NetworkMounts() = default;

    virtual NetworkMountStart start(const Url& url, const PlistDictionary& openOptions, Completion completion) = 0;
    virtual std::int32_t cancel(NetworkMountRequest request) = 0;
};

} // namespace zelmar::platform
