#include "palette/coordination/views/folder_contents/folder_contents_drawing.h"

#include "ui/drawing/rounded_rectangle.h"

#include "platform/qt/qt_color.h"

#include "foundation/text/localized_strings.h"

#include <QToolButton>
#include <QVariant>
#include <QWidget>

namespace zelmar::views {

QString folderContentsText(std::string_view key) {
    return QString::fromStdString(localizedString(key));
}

QString folderContentsSortOptionTitle(const FolderContentsSortOption& option) {
    return folderContentsText(option.isReverse() ? std::string_view("Reverse Sort") : title(*option.field));
}

QToolButton* makeFolderContentsButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

namespace {

constexpr const char* kAccentProperty = "folderContentsAccent";

} // namespace

QColor folderContentsAccent(const QWidget& widget) {
    for (const QWidget* level = &widget; level; level = level->parentWidget()) {
        if (const QVariant accent = level->property(kAccentProperty); accent.isValid()) {
            return accent.value<QColor>();
        }
    }
    return platform::qt::toQColor(accentColorValue(AccentColor::multicolor, Appearance::darkAqua));
}

void setFolderContentsAccent(QWidget& level, const QColor& accent) {
    level.setProperty(kAccentProperty, accent);
}

void paintFolderContentsSelection(QPainter& painter, const QWidget& widget, const QRectF& frame, bool isSelected,
                                  double radius) {
    if (!isSelected) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ui::roundedRectanglePath(frame, ui::CornerRadii::uniform(radius), ui::CornerStyle::continuous),
                     folderContentsAccent(widget));
    painter.restore();
}

void paintFolderContentsSymbol(QPainter& painter, const QRectF& frame, const QString& name, const QColor& color,
                               ui::SymbolRendering rendering) {
    static ui::SymbolCatalog catalog;
    ui::SymbolConfiguration configuration;
    configuration.pointSize = std::min(frame.width(), frame.height());
    configuration.rendering = rendering;
    configuration.primary = color;
    configuration.secondary = color;
    catalog.draw(painter, frame, name, configuration);
}

} // namespace zelmar::views
