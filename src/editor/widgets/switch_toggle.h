#pragma once

// SwitchToggle: the settings' on/off switch, a checkable button drawn as a track with a knob. Its
// title is its accessible name only (the switch style hides it). `toggled` reports the user's
// changes; `setChecked` from a refresh reports nothing when `setCheckedQuietly` is used.
// Main thread only.

#include <QAbstractButton>

namespace zelmar::editor {

class SwitchToggle final : public QAbstractButton {
public:
    explicit SwitchToggle(const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // Shows a stored value without announcing it as the user's change.
    void setCheckedQuietly(bool checked);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace zelmar::editor
