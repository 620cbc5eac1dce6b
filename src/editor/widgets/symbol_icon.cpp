/*
 * Renders named symbols into icons through one catalog shared by the whole process, which is built
 * on first use. The two functions on remembered drawings act on that same catalog, so they cover
 * the icons of all callers.
 */
#include "editor/widgets/symbol_icon.h"

#include "ui/symbols/symbol_catalog.h"

#include <QPixmap>

namespace zelmar::editor {

namespace {

const ui::SymbolCatalog& iconCatalog() {
    static const ui::SymbolCatalog catalog;
    return catalog;
}

} // namespace

QIcon symbolIcon(const QString& name, double pointSize, QColor color) {
    const ui::SymbolCatalog& catalog = iconCatalog();
    constexpr double kScale = 2;
    ui::SymbolConfiguration configuration;
    configuration.pointSize = pointSize;
    configuration.primary = color;
    configuration.rendering = ui::SymbolRendering::hierarchical;
    QPixmap pixmap = QPixmap::fromImage(catalog.image(name, configuration, kScale));
    // Tells Qt that two pixels make one point; without it the icon would count as twice its
    // intended size.
    pixmap.setDevicePixelRatio(kScale);
    return QIcon(pixmap);
}

std::size_t symbolIconDrawingsRemembered() {
    return iconCatalog().rememberedImages();
}

void forgetSymbolIconDrawings() {
    iconCatalog().forgetImages();
}

} // namespace zelmar::editor
