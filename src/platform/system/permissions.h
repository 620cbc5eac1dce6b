#pragma once

// Permissions: whether the user granted this process Accessibility and Screen Recording. The
// answers never prompt; nothing is pushed, so callers read again when the application becomes
// active or when they are asked to refresh. Safe from any thread.

namespace zelmar::platform {

class Permissions {
public:
    virtual ~Permissions() = default;
    virtual bool isAccessibilityTrusted() const = 0;
    virtual bool preflightScreenCapture() const = 0;
};

} // namespace zelmar::platform
