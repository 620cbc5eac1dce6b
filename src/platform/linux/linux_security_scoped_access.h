#pragma once

// LinuxSecurityScopedAccess: without a sandbox every location is reachable, so `start` always
// grants access. The calls are counted per path (`counts()`), so tests can assert that every
// claim was given back.

#include "platform/files/security_scoped_access.h"

namespace zelmar::platform::linux_host {

class LinuxSecurityScopedAccess final : public SecurityScopedAccess {
public:
    bool start(const Url& url) override {
        counts_.recordStart(url, true);
        return true;
    }
    void stop(const Url& url) override { counts_.recordStop(url); }

    const AccessCounts& counts() const { return counts_; }

private:
    AccessCounts counts_;
};

} // namespace zelmar::platform::linux_host
