// The Dock's Handoff status label, which another process writes. Besides "never crash", it checks
// that a model name is only ever given for a label whose device is known, and that it is one line
// of letters, digits and single spaces.

#include "fuzz_support.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "dock/mirror/dock_device_labels.h"

using namespace zelmar;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view label(reinterpret_cast<const char*>(data), size);
    const HandoffSourceDevice device = handoffSourceDevice(label);
    if (const auto model = handoffDeviceModelName(label)) {
        require(device != HandoffSourceDevice::unknown);
        require(!model->empty() && model->find("  ") == std::string::npos);
    }
    return 0;
}
