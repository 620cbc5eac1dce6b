#pragma once

// A symbol of the catalog as a Qt icon for buttons, segments and toolbar items, drawn in the
// widget palette's text colour at twice the point size's pixels (sharp on 2× screens).
// Main thread only.

#include <QColor>
#include <QIcon>
#include <QString>

#include <cstddef>

namespace zelmar::editor {

QIcon symbolIcon(const QString& name, double pointSize = 16, QColor color = Qt::black);

// The drawings remembered for the icons made so far, for an editor that rebuilds its controls; the
// icons keep their own copies. Let go of once the editor's windows have closed.
std::size_t symbolIconDrawingsRemembered();
void forgetSymbolIconDrawings();

} // namespace zelmar::editor
