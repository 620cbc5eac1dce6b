#pragma once

// IconSpacingRow: the icon sizing section's row for the spacing between item cells, which may be
// negative down to minus the icon padding. A sign picker ("Positive Icon Spacing" / "Negative
// Icon Spacing") and a slider over the magnitude split the value; a whole-number field and stepper
// show and edit the signed value.
//
// The row keeps nothing: `show` gives it the shown spacing and padding and the sign the section
// keeps for a spacing of 0, and every write goes out through `onSpacingChanged` (the spacing
// binding). Picking the other sign reports it through `onSignChosen` first, then stores the
// spacing with that sign; at 0 that changes no value, only the ranges. The slider rounds the
// magnitude half away from zero and never stores -0; the field clamps to the signed range. Without
// padding the negative sign leaves no room: the slider is disabled with "Increase icon padding to
// allow negative spacing". Main thread only.

#include "editor/widgets/whole_number.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace zelmar::editor {

class AppearanceSlider;
class AppearanceValueField;
class SegmentedControl;

// What the row shows for a spacing, a padding and the sign kept for 0. Pure.
struct IconSpacingRanges {
    bool negative = false;
    ClosedRange magnitude;
    ClosedRange slider;
    ClosedRange signedRange;

    static IconSpacingRanges of(double spacing, double padding, bool usesNegativeValues);
    bool operator==(const IconSpacingRanges&) const = default;
};

class IconSpacingRow final : public QWidget {
public:
    // `narrowSignPicker`: the systems before the one whose segmented pickers size themselves.
    IconSpacingRow(std::function<void()> openHelp, bool narrowSignPicker, QWidget* parent = nullptr);

    std::function<void(double spacing)> onSpacingChanged;
    std::function<void(bool negative)> onSignChosen;
    std::function<void(bool isEditing)> onEditingChanged;

    void show(double spacing, double padding, bool usesNegativeValues);

    QLabel* label() const { return label_; }
    SegmentedControl* signPicker() const { return sign_; }
    AppearanceSlider* slider() const { return slider_; }
    AppearanceValueField* valueField() const { return field_; }

private:
    void chooseSign(bool negative);
    void setMagnitude(double magnitude);

    double spacing_ = 0;
    double padding_ = 0;
    IconSpacingRanges ranges_;
    QLabel* label_;
    SegmentedControl* sign_;
    AppearanceSlider* slider_;
    AppearanceValueField* field_;
};

} // namespace zelmar::editor
