/*
 * Routes claims through a replaceable pair of callbacks and ties giving access back to an object's
 * lifetime, around one call or in a shared lease. The lease remembers whether its claim was
 * granted, and `end` and the destructor share that one check.
 */
#include "platform/files/security_scoped_resource_access.h"

namespace zelmar {

SecurityScopedResourceAccess
SecurityScopedResourceAccess::system(std::shared_ptr<platform::SecurityScopedAccess> facility) {
    // Both callbacks share ownership of the facility, keeping it alive as long as any copy of the
    // pair.
    return SecurityScopedResourceAccess{[facility](const Url& url) { return facility->start(url); },
                                        [facility](const Url& url) { facility->stop(url); }};
}

void SecurityScopedResourceAccess::whileAccessing(const Url& url, const std::function<void()>& operation) const {
    // Given back however the operation ends, a throw included.
    const ScopedResourceAccess claim(*this, url);
    // Runs even when access was refused; the operation is not told.
    operation();
}

std::shared_ptr<SecurityScopedResourceAccessLease>
SecurityScopedResourceAccessLease::make(SecurityScopedResourceAccess access, Url url) {
    return std::shared_ptr<SecurityScopedResourceAccessLease>(
        new SecurityScopedResourceAccessLease(std::move(access), std::move(url)));
}

SecurityScopedResourceAccessLease::SecurityScopedResourceAccessLease(SecurityScopedResourceAccess access, Url url)
    : access_(std::move(access)), url_(std::move(url)), isActive_(access_.start && access_.start(url_)) {}

SecurityScopedResourceAccessLease::~SecurityScopedResourceAccessLease() {
    end();
}

void SecurityScopedResourceAccessLease::end() {
    if (isActive_) {
        // Cleared before the call, so an `end` reached again from within `stop` does nothing.
        isActive_ = false;
        if (access_.stop) {
            access_.stop(url_);
        }
    }
}

} // namespace zelmar
