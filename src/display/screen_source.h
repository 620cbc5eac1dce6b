#pragma once

// ScreenSource: measures the attached screens into DisplaySnapshots, anew on every call.
//
// - A screen without a display number is left out; the others keep the system's order.
// - Identifier: "uuid:<UUID>" when the display has a usable UUID, else "sid:<vendor>:<model>:
//   <serial>" when all three numbers are known, else the decimal display number.
// - Hardware numbers that carry no information (0, 0xFFFFFFFF, "unkn" for vendors, 1815 for
//   models) are absent; an unknown physical width gives 28.35 points per centimetre, otherwise the
//   density is clamped to 20…40.
// Consumers hold the `snapshots` operation rather than calling the platform themselves.

#include "display/display_identity.h"

#include "platform/windows/screens.h"

#include <functional>
#include <vector>

namespace zelmar {

struct ScreenSource {
    std::function<std::vector<DisplaySnapshot>()> snapshots;

    // The live measurement of `screens`, which must outlive the source.
    static ScreenSource live(const platform::Screens& screens);
};

std::vector<DisplaySnapshot> liveSnapshots(const platform::Screens& screens);
// The snapshot of one screen; none when it has no display number.
std::optional<DisplaySnapshot> snapshotOf(const platform::ScreenInfo& screen);

} // namespace zelmar
