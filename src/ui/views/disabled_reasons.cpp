/*
 * Stores a disabled reason and a help text as dynamic properties on widgets and derives tooltips
 * and accessibility descriptions from them. Lookups climb the parent chain, so a reason on a
 * container covers its contents. The setters push descriptions down the subtree at once, while
 * tooltips are worked out when asked for.
 */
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

// An empty string is still a reason; only a missing property means there is none.
std::optional<QString> ownReason(const QWidget& widget) {
    const QVariant reason = widget.property(kReasonProperty);
    if (!reason.isValid()) {
        return std::nullopt;
    }
    return reason.toString();
}

// The outermost widget up to the window that was disabled with a reason, if any.
const QWidget* outermostReasonCarrier(const QWidget& widget) {
    // The climb goes on after a match so that an outer reason replaces an inner one. It stops at
    // the window, itself included, so a dialog doesn't take its parent window's reason.
    const QWidget* carrier = nullptr;
    for (const QWidget* current = &widget; current != nullptr; current = current->parentWidget()) {
        if (ownReason(*current)) {
            carrier = current;
        }
        if (current->isWindow()) {
            break;
        }
    }
    return carrier;
}

QString help(const QWidget& widget) {
    const QVariant text = widget.property(kHelpProperty);
    return text.isValid() ? text.toString() : QString();
}

// The accessibility hints of a subtree follow the same rule as its tooltips; kept in step on every
// change that can alter them.
void updateHints(QWidget& root) {
    const QWidget* carrier = outermostReasonCarrier(root);
    if (carrier == &root) {
        root.setAccessibleDescription(*ownReason(root));
    } else {
        root.setAccessibleDescription(carrier ? QString() : help(root));
    }
    for (QWidget* child : root.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        updateHints(*child);
    }
}

} // namespace

void setDisabledReason(QWidget& widget, std::optional<QString> reason) {
    if (ownReason(widget) == reason) {
        return;
    }
    // An invalid QVariant removes the property, which is what ownReason() tests for. The property
    // must be stored before updateHints() reads it.
    widget.setProperty(kReasonProperty, reason ? QVariant(*reason) : QVariant());
    widget.setEnabled(!reason.has_value());
    updateHints(widget);
}

std::optional<QString> disabledControlReason(const QWidget& widget) {
    const QWidget* carrier = outermostReasonCarrier(widget);
    return carrier ? ownReason(*carrier) : std::nullopt;
}

void setControlHelp(QWidget& widget, QString text) {
    widget.setProperty(kHelpProperty, text.isEmpty() ? QVariant() : QVariant(text));
    updateHints(widget);
}

// For a button inside a panel disabled with a reason, this is empty for the button and the reason
// for the panel, while effectiveToolTip() gives the reason for both.
QString carriedToolTip(const QWidget& widget) {
    const QWidget* carrier = outermostReasonCarrier(widget);
    if (carrier == &widget) {
        return *ownReason(widget);
    }
    if (carrier != nullptr) {
        return QString();
    }
    const QString text = help(widget);
    return text.isEmpty() ? widget.toolTip() : text;
}

QString effectiveToolTip(const QWidget& widget) {
    if (std::optional<QString> reason = disabledControlReason(widget)) {
        return *reason;
    }
    return carriedToolTip(widget);
}

bool ControlTooltips::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) {
        return false;
    }
    const auto& widget = static_cast<const QWidget&>(*watched);
    // Widgets with neither a reason nor a help text keep Qt's own tooltip handling.
    const bool ours = disabledControlReason(widget).has_value() || widget.property(kHelpProperty).isValid();
    if (!ours) {
        return false;
    }
    const QString text = effectiveToolTip(widget);
    const auto* request = static_cast<QHelpEvent*>(event);
    if (text.isEmpty()) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(request->globalPos(), text, const_cast<QWidget*>(&widget));
    }
    return true;
}

} // namespace zelmar::ui
