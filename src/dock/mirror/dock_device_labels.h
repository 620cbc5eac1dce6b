#pragma once

// What the Dock's Handoff item says of the device offering the activity, read from its status
// label ("com.apple.iphone-15", "com.apple.ipad-air-11"):
// - `handoffSourceDevice`: the kind of device, by the first of "iphone", "ipad", "watch", "mac"
//   the lower-cased label contains; `unknown` when none (or no label);
// - `handoffDeviceModelName`: the model shown to people ("iPhone 15", "iPad Air", "iPhone SE"),
//   from a label "com.apple.<base>[-<word>…]-<number>"; absent for any other form.
// The label comes from another process: any text is answered, none is trusted. Pure; any thread.

#include "model/palettes/cells/handoff_activity_descriptor.h"

#include <optional>
#include <string>
#include <string_view>

namespace zelmar {

HandoffSourceDevice handoffSourceDevice(std::optional<std::string_view> label);
std::optional<std::string> handoffDeviceModelName(std::optional<std::string_view> label);

} // namespace zelmar
