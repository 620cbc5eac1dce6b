#pragma once

// ZelmarVekScreenshotInput: a listen-only session tap on key-downs that calls `changed` for every
// press of a screenshot shortcut (Command and Shift with the ANSI keys 2, 3, 4 or 5 by position,
// other modifiers allowed, auto-repeats included). It never changes or delays an event. A tap the
// system switches off is switched on again. When the tap cannot be installed the input stays inert
// and says so once. `invalidate` (also at destruction) ends it; `changed` is never called after.
// Main thread only.

#include "platform/input/event_taps.h"

#include <functional>
#include <memory>

namespace zelmar {

class ZelmarVekScreenshotInput : public std::enable_shared_from_this<ZelmarVekScreenshotInput> {
public:
    static std::shared_ptr<ZelmarVekScreenshotInput> create(std::shared_ptr<platform::EventTaps> taps,
                                                            std::function<void()> changed);
    ~ZelmarVekScreenshotInput();
    ZelmarVekScreenshotInput(const ZelmarVekScreenshotInput&) = delete;
    ZelmarVekScreenshotInput& operator=(const ZelmarVekScreenshotInput&) = delete;

    void invalidate();
    bool isInstalled() const { return static_cast<bool>(tap_); }

    // Whether a key-down with these flags and key code is a screenshot shortcut.
    static bool isShortcut(platform::ModifierFlags flags, std::int64_t keyCode);

private:
    ZelmarVekScreenshotInput(std::shared_ptr<platform::EventTaps> taps, std::function<void()> changed)
        : taps_(std::move(taps)), changed_(std::move(changed)) {}
    void install();
    platform::TapVerdict handle(std::uint32_t type, const platform::TapEvent& event);

    std::shared_ptr<platform::EventTaps> taps_;
    std::function<void()> changed_;
    std::shared_ptr<platform::EventTap> tap_;
};

} // namespace zelmar
