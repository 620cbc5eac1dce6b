#pragma once

// The icon-sizing trace as the concealed Dock's input router hears it: the router knows only the
// records it is handed, and the trace lives with the palette models, so the composition joins them.

#include "dock/mask/routing/dock_mask_input_router.h"

namespace zelmar::app {

// The "dockTap" boundary of the process-wide icon-sizing diagnostics.
ZelmarVekDockMaskInputRouter::Diagnostics iconSizingDockTapDiagnostics();

} // namespace zelmar::app
