/*
 * Builds small Qt widgets and hands values on to the editor, ui and permissions helpers. The
 * functions keep no state between calls, so no order among them is needed. Widgets are made with
 * new and returned to the caller, with a Qt parent or, for a titled row, without one until the
 * caller places it. Missing values stay std::nullopt on the way through rather than turning into
 * empty strings or zeros.
 */
#include "settings/window/settings_rows.h"

#include "settings/permissions/permission_sheet_sizing.h"

#include "editor/widgets/grouped_form.h"
#include "editor/widgets/help/help_button.h"

#include "ui/views/disabled_reasons.h"

#include "foundation/text/localized_strings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace zelmar::settings {
QString text(std::string_view key) {
    return QString::fromStdString(localizedString(key));
}

QString productText(std::string_view key) {
    return QString::fromStdString(localizedString(key, {"Zelmar Vek"}));
}

QLabel* secondaryLabel(const QString& content, QWidget* parent) {
    auto* label = new QLabel(content, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    // Scales the size the label starts with, so the text follows the font in use: 13 points become
    // 11.7.
    font.setPointSizeF(font.pointSizeF() * 0.9);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QWidget* titledRow(const QString& title, const QString& description, QWidget* control, QLabel** descriptionOut) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 6, 10, 6);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(8);
    titles->addWidget(new QLabel(title, row));
    // A caller that asks for the label gets one even with an empty description, so that it can
    // fill in the text later. With neither, the row has a title alone.
    if (!description.isEmpty() || descriptionOut) {
        QLabel* label = secondaryLabel(description, row);
        titles->addWidget(label);
        if (descriptionOut) {
            *descriptionOut = label;
        }
    }
    layout->addLayout(titles, 1);
    if (control) {
        control->setParent(row);
        layout->addWidget(control, 0, Qt::AlignVCenter);
    }
    return row;
}

void offerHelp(QWidget& widget, const SettingsServices& services, std::string_view anchor) {
    editor::installHelpContextMenu(widget, editor::helpAction(services.openHelp, anchor));
}

void setReason(QWidget& widget, const std::optional<std::string>& reason) {
    ui::setDisabledReason(widget, reason ? std::optional(QString::fromStdString(*reason)) : std::nullopt);
}

std::optional<double> sheetRoomBelow(QWidget& parent) {
    const QScreen* screen = parent.screen();
    if (!screen) {
        return std::nullopt;
    }
    // QRect::bottom() is the last pixel row inside the rectangle, hence the 1 added below: top 25
    // and height 875 give 899, and the edge is 900.
    const QRect visible = screen->availableGeometry();
    const int top = std::max(parent.mapToGlobal(QPoint(0, 0)).y(), visible.top());
    // Qt's screen space runs downwards: the room is the visible bottom less the top.
    return availableSheetHeight(visible.bottom() + 1, top);
}

editor::GroupedForm* makeForm(QWidget* parent) {
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new editor::GroupedForm(parent, kSettingsWindowWidth);
    layout->addWidget(form);
    return form;
}

} // namespace zelmar::settings
