#pragma once

// PassivePointerTaps: what the background pointer monitor needs of the platform's event taps:
// listen-only taps on the annotated session, appended at the tail, whose callbacks run on the
// thread whose run loop holds them. The composition root adapts the platform's event taps to it.
//
// - `createTap` answers null when the tap cannot be made (no permission, a platform failure).
// - `addToRunLoop` makes the tap's run-loop source and adds it to `loop` in the common modes; false
//   when no source could be made. The callback then runs on that loop's thread.
// - The callback receives the event's type and its captured fields; types 0xFFFFFFFE and
//   0xFFFFFFFF are the notices that the system disabled the tap (time-out, user input).
// - `invalidate` disables the tap and removes its source; the callback is not called afterwards.
//   It is safe from inside the tap's own callback.

#include "palette/window/pointer/background_pointer_event.h"

#include "foundation/async/executors/run_loop.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace zelmar {

inline constexpr std::uint32_t kTapDisabledByTimeout = 0xFFFFFFFE;
inline constexpr std::uint32_t kTapDisabledByUserInput = 0xFFFFFFFF;

class PassivePointerTap {
public:
    virtual ~PassivePointerTap() = default;

    virtual bool addToRunLoop(RunLoop& loop) = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
    virtual void invalidate() = 0;
};

class PassivePointerTaps {
public:
    using Callback = std::function<void(std::uint32_t type, const BackgroundPointerEvent& event)>;

    virtual ~PassivePointerTaps() = default;

    // Any thread; the tap is used only on the thread that adds it to its run loop.
    virtual std::unique_ptr<PassivePointerTap> createTap(std::uint64_t mask, Callback callback) = 0;
};

} // namespace zelmar
