#include "running/monitor/descriptor_signpost.h"

#include "foundation/iso8601.h"

namespace zelmar {

void emitDescriptorSignpostEvent(std::string_view name, const RunningApplicationDescriptor& descriptor,
                                 const Signposter& signposter) {
    if (!signposter.isEnabled()) {
        return;
    }
    const RunningApplicationIdentity& identity = descriptor.id;
    const RunningApplicationSerialNumber serial =
        identity.applicationSerialNumber.value_or(RunningApplicationSerialNumber{});
    const double launchDate = descriptor.launchDate ? secondsSinceReferenceDate(*descriptor.launchDate) : -1.0;
    const std::string bundle = identity.bundleIdentifier.value_or("unknown");
    signposter.emitEvent(name,
                         "Bundle %{public}s, PID %{public}d, ASN %{public}u:%{public}u, launch date %{public}f, "
                         "launching %{bool,public}d",
                         bundle, identity.processIdentifier, serial.highPart, serial.lowPart, launchDate,
                         descriptor.isLaunching);
}

} // namespace zelmar
