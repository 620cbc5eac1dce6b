#pragma once

// Bounds for the texts of a message box, so that the box fits the screen it opens on whatever its
// texts hold: what comes from outside (a feed's reasons, a file's path, a display's name) can be of
// any length, and a box taller or wider than the screen puts its buttons out of reach.
//
// `fitMessageBoxToScreen`, called once the box's texts are set, cuts its text and informative text
// to the lines the screen leaves for them (a line that would be wider than the box breaks, also
// within a word that long), ending what is cut with "…", and then gives the whole texts, up to
// `kMessageBoxDetailCharacters` characters, as the box's details, which scroll. A box whose texts
// fit is left as it is. Main thread only.

#include <QtGlobal>

class QMessageBox;

namespace zelmar::platform::qt {

inline constexpr qsizetype kMessageBoxDetailCharacters = 64 * 1024;

void fitMessageBoxToScreen(QMessageBox& box);

} // namespace zelmar::platform::qt
