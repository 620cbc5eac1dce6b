#pragma once

// This program's own minimized windows are its Qt top-level widgets: they are shown again directly,
// never through Accessibility.

#include <cstddef>
#include <functional>

namespace zelmar::app {

// This program's minimized windows, in the application's window order, shown again one after
// another until `cancelled` answers true; answers how many. Qt windows stand in no tab group, so
// each is the selected window of its own.
std::size_t restoreOwnQtWindows(const std::function<bool()>& cancelled);

} // namespace zelmar::app
