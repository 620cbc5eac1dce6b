#pragma once

// DrawnPartsWidget: a widget that draws its clickable parts itself (rows, buttons) and reports a
// press on a part and the pointer entering and leaving each part: once per change, the part left
// before the part entered, and the part under the pointer as left when the pointer leaves the
// widget. Assistive technologies press a part, named by its element's key, as a click does. A
// subclass says where its parts are, lists them as accessible elements, and says what a press or a
// hover does. Main thread only.

#include "ui/accessibility/drawn_elements_accessibility.h"

#include <QAccessibleActionInterface>
#include <QMouseEvent>
#include <QWidget>

#include <optional>
#include <string>
#include <utility>

namespace zelmar::ui {

template <class Part> class DrawnPartsWidget : public QWidget, public DrawnAccessibleElements {
public:
    using QWidget::QWidget;

    void performAccessibleAction(const std::string& key, const QString& action) final {
        if (action != QAccessibleActionInterface::pressAction()) {
            return;
        }
        if (const std::optional<Part> part = partWithKey(key)) {
            pressPart(*part);
        }
    }

protected:
    // The part at the point in the widget's coordinates; none between parts.
    virtual std::optional<Part> partAt(QPointF point) const = 0;
    // The part whose accessible element has the key.
    virtual std::optional<Part> partWithKey(const std::string& key) const = 0;
    virtual void pressPart(const Part& part) = 0;
    virtual void hoverPart(const Part& part, bool isOver) = 0;

    void mousePressEvent(QMouseEvent* event) override {
        if (const std::optional<Part> part = partAt(event->position())) {
            pressPart(*part);
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override { hoverOver(partAt(event->position())); }
    void leaveEvent(QEvent*) override { hoverOver(std::nullopt); }

private:
    void hoverOver(std::optional<Part> over) {
        if (over == hovered_) {
            return;
        }
        if (const std::optional<Part> left = std::exchange(hovered_, over)) {
            hoverPart(*left, false);
        }
        if (over) {
            hoverPart(*over, true);
        }
    }

    std::optional<Part> hovered_;
};

} // namespace zelmar::ui
