#pragma once

// The tabs' plain check-box toggles: made with the action a user's click runs, and shown from the
// palette's settings without that showing counting as a click. A toggle row can be given as data
// (its title, object name, help anchor and the setting it writes) and made by one builder.
// Main thread only.

#include "editor/widgets/help/help_button.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QSignalBlocker>

#include <functional>
#include <string_view>

namespace zelmar::editor {

inline QCheckBox* makeToggle(const QString& title, std::function<void(bool)> onToggle) {
    auto* toggle = new QCheckBox(title);
    QObject::connect(toggle, &QCheckBox::clicked, toggle, [onToggle = std::move(onToggle)](bool on) { onToggle(on); });
    return toggle;
}

template <typename Settings> struct ToggleRow {
    const char* title;
    std::string_view objectName;
    std::string_view helpAnchor;
    bool Settings::*field;
};

// The toggle of `row`: a click writes the row's field through `edit`, and its help opens the
// row's page.
template <typename Settings>
QCheckBox* makeToggle(const ToggleRow<Settings>& row, std::function<void(const std::function<void(Settings&)>&)> edit,
                      const std::function<void(std::string_view)>& openHelp) {
    QCheckBox* toggle = makeToggle(QObject::tr(row.title), [edit = std::move(edit), field = row.field](bool on) {
        edit([&](Settings& settings) { settings.*field = on; });
    });
    toggle->setObjectName(QString::fromUtf8(row.objectName.data(), static_cast<qsizetype>(row.objectName.size())));
    installHelpContextMenu(*toggle, helpAction(openHelp, row.helpAnchor));
    return toggle;
}

inline void showChecked(QAbstractButton& button, bool checked) {
    const QSignalBlocker quiet(button);
    button.setChecked(checked);
}

} // namespace zelmar::editor
