#pragma once

// The application's top-level Qt windows as the blocking-sheet search sees them: a visible
// window-modal dialog over one of our windows is that window's attached sheet (how alert sheets
// are shown). A window keeps the application from quitting while modal unless its
// "preventsApplicationTerminationWhenModal" property says false.
//
// Numbers are places in Qt's list of top-level windows, from 1: valid within one main-thread turn.
// Main thread only.

#include "app/core/shell/zelmar_application.h"

#include <vector>

class QWidget;

namespace zelmar::app {

std::vector<TerminationWindow> qtTerminationWindows();
// The top-level window of that number, or null; the window activation numbers windows the same way.
QWidget* qtTopLevelWindow(platform::WindowNumber number);

} // namespace zelmar::app
