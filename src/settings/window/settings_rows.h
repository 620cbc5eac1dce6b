#pragma once

// The pieces every page of the settings window builds its rows from: localized texts, the
// secondary label under a title, the row of a title and description beside its control, help on a
// control, a disabled control's reason, the room a sheet has below a window, and the page's form.
// Main thread only.

#include "settings/window/settings_services.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

class QLabel;
class QWidget;

namespace zelmar::editor {
class GroupedForm;
}

namespace zelmar::settings {

QString text(std::string_view key);
// A text that names the product.
QString productText(std::string_view key);
QLabel* secondaryLabel(const QString& content, QWidget* parent);
// A row: the title over its description on the leading side, the control on the trailing side.
QWidget* titledRow(const QString& title, const QString& description, QWidget* control,
                   QLabel** descriptionOut = nullptr);
void offerHelp(QWidget& widget, const SettingsServices& services, std::string_view anchor);
void setReason(QWidget& widget, const std::optional<std::string>& reason);
// The room below the parent's content top down to the screen's visible bottom, never above the
// screen's visible top; none when the parent is on no screen.
std::optional<double> sheetRoomBelow(QWidget& parent);
editor::GroupedForm* makeForm(QWidget* parent);

} // namespace zelmar::settings
