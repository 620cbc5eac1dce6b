#pragma once

// SecurityScopedResourceAccess: the pair of operations that claim and give back access to a
// location outside the sandbox, replaceable so that each user can be handed others. `system`
// forwards to the platform's facility. Both operations may be called from any thread.
//
// SecurityScopedResourceAccessLease ties one claim to the life of a shared object: creating it
// calls `start` once; `end` gives access back once if it was claimed; the last holder letting go
// of a lease that was not ended gives it back then. `stop` is called at most once per lease, with
// the location given to `start`, and only when `start` answered true. A lease has no lock: one
// holder at a time creates and ends it.

#include "foundation/url.h"
#include "platform/files/security_scoped_access.h"

#include <functional>
#include <memory>

namespace zelmar {

struct SecurityScopedResourceAccess {
    std::function<bool(const Url&)> start;
    std::function<void(const Url&)> stop;

    // Runs `operation` with access to `url` claimed, and gives it back afterwards when `start`
    // answered true, also when the operation throws. A missing `start` claims nothing.
    void whileAccessing(const Url& url, const std::function<void()>& operation) const;

    static SecurityScopedResourceAccess system(std::shared_ptr<platform::SecurityScopedAccess> facility);
};

// Security-scoped access to one location for as long as it lives, also across suspensions; given
// back only when it was claimed.
class ScopedResourceAccess {
public:
    ScopedResourceAccess(SecurityScopedResourceAccess access, Url url)
        : access_(std::move(access)), url_(std::move(url)), started_(access_.start && access_.start(url_)) {}
    ~ScopedResourceAccess() {
        if (started_ && access_.stop) {
            access_.stop(url_);
        }
    }
    ScopedResourceAccess(const ScopedResourceAccess&) = delete;
    ScopedResourceAccess& operator=(const ScopedResourceAccess&) = delete;

private:
    SecurityScopedResourceAccess access_;
    Url url_;
    bool started_;
};

class SecurityScopedResourceAccessLease {
public:
    static std::shared_ptr<SecurityScopedResourceAccessLease> make(SecurityScopedResourceAccess access, Url url);
    ~SecurityScopedResourceAccessLease();
    SecurityScopedResourceAccessLease(const SecurityScopedResourceAccessLease&) = delete;
    SecurityScopedResourceAccessLease& operator=(const SecurityScopedResourceAccessLease&) = delete;

    void end();
    const Url& url() const { return url_; }
    bool isActive() const { return isActive_; }

private:
    SecurityScopedResourceAccessLease(SecurityScopedResourceAccess access, Url url);

    SecurityScopedResourceAccess access_;
    Url url_;
    bool isActive_;
};

} // namespace zelmar
