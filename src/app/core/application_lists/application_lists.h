#pragma once

// applicationListServices: what every application list of ours reaches, as the program composes
// it: the host's workspace, file names, bundles and open panel, the rows' own bounded icon cache
// (the palettes' cache limits on a budget of its own), the security-scoped access the chosen and
// dropped files are read in, the drops joined to the palettes' drags, and the main executor a
// selected row's focus waits on. The palettes editor's lists and the settings window's lists take
// the same. Main thread only.

#include "editor/lists/application_list_services.h"

namespace zelmar::app {

class AppController;

editor::ApplicationListServices applicationListServices(AppController& controller);

} // namespace zelmar::app
