#include "editor/widgets/symbol_icon.h"

#include "ui/symbols/symbol_catalog.h"

#include <QPixmap>

namespace zelmar::editor {

QIcon symbolIcon(const QString& name, double pointSize, QColor color) {
    static const ui::SymbolCatalog catalog;
    constexpr double kScale = 2;
    ui::SymbolConfiguration configuration;
    configuration.pointSize = pointSize;
    configuration.primary = color;
    configuration.rendering = ui::SymbolRendering::hierarchical;
    QPixmap pixmap = QPixmap::fromImage(catalog.image(name, configuration, kScale));
    pixmap.setDevicePixelRatio(kScale);
    return QIcon(pixmap);
}

} // namespace zelmar::editor
