#pragma once

// The native application request a cell maps to, and the launch ordinal a minimized window's
// process gives its application. Pure.
//
// - `nativeApplicationRequest`: the `application` request of a pinned application item (its
//   bundle identifier and location), a running application (its identity's bundle identifier, else
//   the backing item's; its bundle, else the backing item's location; its executable; its process
//   identifier while a live process stands behind it; its launch ordinal), a saved application and
//   the Handoff item (their bundle identifier and location); none for any other cell.
// - `standaloneApplicationRequest`: the same, only for cells that stand for an application without
//   a pinned item (running applications without a backing item, saved applications, Handoff).
// - `minimizedWindowApplicationRequest`: a minimized window's application: its bundle location,
//   its process, and as launch ordinal the bit pattern of its process's launch date in seconds
//   since 1 January 2001 (none without a launch date).

#include "icons/cache/native/native_icon_request.h"

#include "model/palettes/cells/palette_presentation_item.h"

#include <optional>

namespace zelmar {

std::optional<NativeIconRequest> nativeApplicationRequest(const PalettePresentationItem& cell);
std::optional<NativeIconRequest> standaloneApplicationRequest(const PalettePresentationItem& cell);
ApplicationIconRequest minimizedWindowApplicationRequest(const ZelmarVekMinimizedWindowDescriptor& window);

} // namespace zelmar
