#pragma once

// The import view of a shown "Import Palette Templates" window, found by the name of the document
// it imports from; none while no such window shows.

#include "editor/templates/import/palette_template_import_view.h"

#include <QApplication>
#include <QWidget>

#include <string>

namespace zelmar::test_support {

inline editor::PaletteTemplateImportView* shownImportView(const std::string& document) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowTitle() == QStringLiteral("Import Palette Templates")) {
            for (QWidget* child : window->findChildren<QWidget*>()) {
                if (auto* view = dynamic_cast<editor::PaletteTemplateImportView*>(child);
                    view && view->model().document() && view->model().document()->lastPathComponent() == document) {
                    return view;
                }
            }
        }
    }
    return nullptr;
}

} // namespace zelmar::test_support
