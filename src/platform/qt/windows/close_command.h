#pragma once

// The Close command (the Mac's Command-W), for a key that reached one of our windows: the key window
// is asked to close as its close button would ask it, and its own rules decide (a window busy with
// work stays, a sheet or alert closes as its Cancel would, a file-move question answers Stop).
//
// - The key window is the active one; where none is (no window manager gave the keyboard out), the
//   window the key reached.
// - Only titled windows close so: a borderless one (a palette, the simulated desktop, the program's
//   keyboard window) has nothing to close, and while a popup menu or popover is up it takes the
//   keys itself (Escape closes it).
// Main thread only.

class QWidget;
class QWindow;

namespace zelmar::platform::qt {

// Whether a window was asked to close.
bool closeKeyWindow(QWindow& reached);

// Whether the Close command closes `window`: a shown top-level window with a title bar.
bool isClosableWindow(const QWidget& window);

} // namespace zelmar::platform::qt
