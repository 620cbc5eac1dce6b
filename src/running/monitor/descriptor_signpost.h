#pragma once

// The signpost event the running-application monitor emits about one descriptor ("Application
// observed", "Application launch completed", "Application removed"): its bundle identifier, process
// identifier, serial number, launch date (seconds since 1 January 2001) and launching state, with
// "unknown", 0:0 and -1 standing in for what the descriptor lacks. Nothing is built or written
// while the signposter is disabled.

#include "foundation/logging/signposter.h"
#include "model/applications/running_application_descriptor.h"

#include <string_view>

namespace zelmar {

void emitDescriptorSignpostEvent(std::string_view name, const RunningApplicationDescriptor& descriptor,
                                 const Signposter& signposter);

} // namespace zelmar
