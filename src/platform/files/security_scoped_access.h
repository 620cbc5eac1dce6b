#pragma once

// SecurityScopedAccess: claiming and giving back access to a location reached through a
// security-scoped bookmark. Every `start` that answers true must be matched by one `stop` of the
// same location; `start` answering false needs no `stop`. Both calls are safe from any thread.
//
// Linux has no sandbox, so the Linux facility always grants access; it counts the calls per path so
// tests can check that every claim is given back (`unbalanced`).

#include "foundation/url.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace zelmar::platform {

class SecurityScopedAccess {
public:
    virtual ~SecurityScopedAccess() = default;

    virtual bool start(const Url& url) = 0;
    virtual void stop(const Url& url) = 0;
};

// Start and stop counts per path, for the facilities that keep them. Thread-safe.
class AccessCounts {
public:
    void recordStart(const Url& url, bool granted);
    void recordStop(const Url& url);

    std::size_t startCount(const std::string& path) const;
    std::size_t stopCount(const std::string& path) const;
    // The paths whose granted starts and stops differ in number.
    std::vector<std::string> unbalanced() const;

private:
    struct Counts {
        std::size_t starts = 0;
        std::size_t granted = 0;
        std::size_t stops = 0;
    };
    mutable std::mutex mutex_;
    std::map<std::string, Counts, std::less<>> counts_;
};

} // namespace zelmar::platform
