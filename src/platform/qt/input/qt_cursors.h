#pragma once

// The platform's cursors on Qt: the shape each stands for, and showing one as the application's
// cursor (an override cursor, so it holds over every widget, drags included).
// Main thread only.

#include "platform/input/pointer_input.h"

#include <Qt>

namespace zelmar::platform::qt {

Qt::CursorShape qtCursorShape(Cursor cursor);
// The arrow clears the override; any other cursor sets or replaces it.
void showCursor(Cursor cursor);

} // namespace zelmar::platform::qt
