#pragma once

// HandoffActivityDescriptor: the Handoff item the system offers, as the Dock mirror reads it: the
// application's title, the installed application matched to it (when one was found) and the kind
// of device the activity comes from. A plain value carried unchanged into the Handoff cell; equal
// when all five fields are equal.

#include <optional>
#include <string>
#include <string_view>

#include "foundation/url.h"

namespace zelmar {

enum class HandoffSourceDevice { iPhone, iPad, appleWatch, mac, unknown };

// The word a title or tooltip names the source device with.
constexpr std::string_view sourceDeviceWord(HandoffSourceDevice device) {
    switch (device) {
    case HandoffSourceDevice::iPhone:
        return "iPhone";
    case HandoffSourceDevice::iPad:
        return "iPad";
    case HandoffSourceDevice::appleWatch:
        return "Apple Watch";
    case HandoffSourceDevice::mac:
        return "Mac";
    case HandoffSourceDevice::unknown:
        break;
    }
    return "another device";
}

struct HandoffActivityDescriptor {
    std::string applicationName;
    std::optional<std::string> applicationBundleIdentifier;
    std::optional<Url> applicationBundleURL;
    HandoffSourceDevice sourceDevice = HandoffSourceDevice::unknown;
    std::optional<std::string> sourceDeviceModelName;

    bool operator==(const HandoffActivityDescriptor&) const = default;
};

} // namespace zelmar
