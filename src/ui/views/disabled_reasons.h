#pragma once

// Disabled reasons: a view disabled for a reason disables every control inside it. The reason that
// is in force for a control is the outermost one: an enclosing group's reason wins over a reason
// the control was given itself, so a whole disabled section explains itself once. Only that
// outermost disabled widget carries the reason as its tooltip and accessibility hint; the controls
// inside it carry neither, and hovering any of them shows the group's reason.
//
// - `setDisabledReason(widget, reason)`: with a reason the widget (and so its descendants) is
//   disabled and the reason is recorded on it; without one the widget is enabled again and keeps
//   whatever state its ancestors give it (an enclosing disable is never undone).
// - `disabledControlReason(widget)`: the reason in force for a widget: that of its outermost
//   ancestor (itself included) that was disabled with one; none when no reason is in force.
//   `isControlEnabled` is true when none is; it does not read Qt's own enabled flag, so a widget
//   disabled with plain `setEnabled(false)` still counts as enabled here.
// - `setControlHelp(widget, text)`: a help text shown as the tooltip and accessibility hint only
//   while no disabled reason is in force for the widget.
// - `carriedToolTip(widget)`: the tooltip the widget carries itself: the reason when it is the
//   outermost disabled widget, nothing when a reason is in force from elsewhere, else its help
//   text, else Qt's own tooltip. `effectiveToolTip(widget)` is what hovering it shows: the reason
//   in force, else what it carries.
// - ControlTooltips: an application event filter that answers tooltip requests from those rules.
//   Install one per application.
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
QString carriedToolTip(const QWidget& widget);
QString effectiveToolTip(const QWidget& widget);

class ControlTooltips final : public QObject {
public:
    explicit ControlTooltips(QObject* parent = nullptr) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace zelmar::ui
