#pragma once

// AppearanceSlider: the continuous slider of the editor's appearance rows. It reports the start
// and the end of a pointer drag through `onEditingChanged` (true on press, false on release), so
// that live sizing can open and close its session around the drag; keyboard changes move the
// value without reporting editing. A range holding one value disables it with the reason "Only
// one value is available with the current settings" (which an enclosing disabled group's reason
// overrides). A disabled slider neither moves nor reports. The value sent is not rounded: that is
// the row's business.
//
// A drag that ends without a release (the slider hidden or disabled mid-drag, the window closed)
// still reports false once, so a sizing session is never left open. Main thread only.

#include "editor/widgets/whole_number.h"

#include <QSlider>

#include <functional>

namespace zelmar::editor {

class AppearanceSlider final : public QSlider {
public:
    explicit AppearanceSlider(QWidget* parent = nullptr);
    ~AppearanceSlider() override;

    std::function<void(double value)> onValueChanged;
    std::function<void(bool isEditing)> onEditingChanged;

    void setBounds(ClosedRange range);
    ClosedRange bounds() const { return range_; }
    // Shows a value from the model without reporting it.
    void setShownValue(double value);
    double shownValue() const;
    bool isEditing() const { return editing_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The wheel scrolls the form the slider sits in; it never moves the value.
    void wheelEvent(QWheelEvent* event) override;

private:
    void endEditing();
    int position(double value) const;

    ClosedRange range_;
    bool editing_ = false;
};

} // namespace zelmar::editor
