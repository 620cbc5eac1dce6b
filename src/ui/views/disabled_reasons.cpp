#include "ui/views/disabled_reasons.h"

#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>
#include <QVariant>
#include <QWidget>

namespace zelmar::ui {
namespace {

constexpr const char* kReasonProperty = "zelmarDisabledReason";
constexpr const char* kHelpProperty = "zelmarControlHelp";

std::optional<QString> ownReason(const QWidget& widget) {
    const QVariant reason = widget.property(kReasonProperty);
    if (!reason.isValid()) {
        return std::nullopt;
    }
    return reason.toString();
}

// What the widget's accessibility hint says now; kept in step on every change that can alter it.
void updateHints(QWidget& root) {
    const std::optional<QString> reason = disabledControlReason(root);
    const QVariant help = root.property(kHelpProperty);
    root.setAccessibleDescription(reason ? *reason : help.isValid() ? help.toString() : QString());
    for (QWidget* child : root.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        updateHints(*child);
    }
}

} // namespace

void setDisabledReason(QWidget& widget, std::optional<QString> reason) {
    if (reason) {
        widget.setProperty(kReasonProperty, *reason);
        widget.setEnabled(false);
    } else {
        widget.setProperty(kReasonProperty, QVariant());
        widget.setEnabled(true);
    }
    updateHints(widget);
}

std::optional<QString> disabledControlReason(const QWidget& widget) {
    for (const QWidget* current = &widget; current != nullptr; current = current->parentWidget()) {
        if (current->isEnabled()) {
            // An enabled widget has no disabled ancestor: Qt disables whole subtrees.
            return std::nullopt;
        }
        if (std::optional<QString> reason = ownReason(*current)) {
            return reason;
        }
        if (current->isWindow()) {
            break;
        }
    }
    return std::nullopt;
}

void setControlHelp(QWidget& widget, QString help) {
    widget.setProperty(kHelpProperty, help.isEmpty() ? QVariant() : QVariant(help));
    updateHints(widget);
}

QString effectiveToolTip(const QWidget& widget) {
    if (std::optional<QString> reason = disabledControlReason(widget)) {
        return *reason;
    }
    if (!widget.isEnabled()) {
        return widget.toolTip();
    }
    const QVariant help = widget.property(kHelpProperty);
    return help.isValid() ? help.toString() : widget.toolTip();
}

bool ControlTooltips::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) {
        return false;
    }
    const auto& widget = static_cast<const QWidget&>(*watched);
    const bool ours = disabledControlReason(widget).has_value() || widget.property(kHelpProperty).isValid();
    if (!ours) {
        return false;
    }
    const QString text = effectiveToolTip(widget);
    const auto* help = static_cast<QHelpEvent*>(event);
    if (text.isEmpty()) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(help->globalPos(), text, const_cast<QWidget*>(&widget));
    }
    return true;
}

} // namespace zelmar::ui
