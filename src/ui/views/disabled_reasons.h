#pragma once

// Disabled reasons: a view disabled for a reason disables every control inside it, and each of
// those controls carries the reason and shows it as its tooltip and accessibility hint, as the
// settings windows' disabled-control modifier does.
//
// - `setDisabledReason(widget, reason)`: with a reason the widget (and so its descendants) is
//   disabled and the reason is recorded on it; without one the widget is enabled again and keeps
//   whatever state its ancestors give it.
// - `disabledControlReason(widget)`: the reason in force for a widget: its own, else that of the
//   nearest disabled ancestor that has one (the innermost reason explains best); none when no
//   reason is in force. `isControlEnabled` is true when none is.
// - `setControlHelp(widget, text)`: a help text shown as the tooltip and accessibility hint only
//   while no disabled reason is in force for the widget.
// - ControlTooltips: an application event filter that answers tooltip requests from those two:
//   the reason while one is in force, else the help text, else Qt's own tooltip. Install one per
//   application.
// Main thread only.

#include <QObject>
#include <QString>

#include <optional>

class QWidget;

namespace zelmar::ui {

void setDisabledReason(QWidget& widget, std::optional<QString> reason);
std::optional<QString> disabledControlReason(const QWidget& widget);
inline bool isControlEnabled(const QWidget& widget) {
    return !disabledControlReason(widget).has_value();
}

void setControlHelp(QWidget& widget, QString help);
// What the widget's tooltip shows now: the reason in force, else its help text while enabled,
// else its own tooltip.
QString effectiveToolTip(const QWidget& widget);

class ControlTooltips final : public QObject {
public:
    explicit ControlTooltips(QObject* parent = nullptr) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace zelmar::ui
