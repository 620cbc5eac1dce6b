#pragma once

// Accessibility for views that draw their elements by hand (rows, menu entries, footer buttons):
// such a view lists its elements, and assistive technologies see each as a child of the view with
// its role, name, description, state, frame and actions, as if it were a widget of its own.
//
// - A view takes part by deriving from DrawnAccessibleElements; the factory that Qt asks for the
//   view's interface is installed when the first such view is made.
// - An element is known by its key: the same key is the same element across redraws, scrolling
//   and filtering, and an element whose key is gone answers as no longer valid.
// - Every query asks the view again, so what is read is what is drawn at that moment.
// - The view calls `notifyDrawnElementsChanged` at the end of its constructor and whenever its
//   elements or their states changed: assistive technologies (when any listens) learn of the new
//   children and of each state that changed.
// Main thread only.

#include <QAccessible>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class QWidget;

namespace zelmar::ui {

struct DrawnAccessibleElement {
    std::string key;
    QAccessible::Role role = QAccessible::Button;
    QString name;
    QString description;
    // In the view's coordinates.
    QRectF frame;
    QAccessible::State state;
    // Names of the actions, in order; QAccessibleActionInterface::pressAction() when the element
    // activates as a button.
    QStringList actions;
};

class DrawnAccessibleElements {
public:
    virtual ~DrawnAccessibleElements() = default;

    virtual std::vector<DrawnAccessibleElement> accessibleElements() const = 0;
    // An action of an element that `accessibleElements` just listed.
    virtual void performAccessibleAction(const std::string& key, const QString& action) = 0;
    // The view's own role: a container of its elements.
    virtual QAccessible::Role accessibleContainerRole() const { return QAccessible::Grouping; }

protected:
    // Installs the factory once; every view taking part calls it when it is made.
    DrawnAccessibleElements();
};

// `view` derives from DrawnAccessibleElements and is fully made.
void notifyDrawnElementsChanged(QWidget& view);

} // namespace zelmar::ui
