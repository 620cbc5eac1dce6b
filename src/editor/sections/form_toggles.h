#pragma once

// The tabs' plain check-box toggles: made with the action a user's click runs, and shown from the
// palette's settings without that showing counting as a click. Main thread only.

#include <QAbstractButton>
#include <QCheckBox>
#include <QSignalBlocker>

#include <functional>

namespace zelmar::editor {

inline QCheckBox* makeToggle(const QString& title, std::function<void(bool)> onToggle) {
    auto* toggle = new QCheckBox(title);
    QObject::connect(toggle, &QCheckBox::clicked, toggle, [onToggle = std::move(onToggle)](bool on) { onToggle(on); });
    return toggle;
}

inline void showChecked(QAbstractButton& button, bool checked) {
    const QSignalBlocker quiet(button);
    button.setChecked(checked);
}

} // namespace zelmar::editor
