/*
 * Lays out two matching groups, one for the delay and one for the animation, each with a title, a
 * number field, a stepper and a unit. One local function builds both from a set of constants. User
 * input goes from the field through a clamp to the public callback of its group, and show()
 * carries values the other way with the same clamp.
 */
#include "editor/sections/general/palette_auto_hide_timing_row.h"

#include "editor/widgets/appearance/appearance_value_field.h"
#include "editor/widgets/grouped_form.h"
#include "editor/widgets/help/help_button.h"

#include "ui/views/disabled_reasons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace zelmar::editor {
namespace {

// Typed values have no upper bound of their own; this one keeps them exact in a double.
constexpr double kLargestExactMilliseconds = 9007199254740992.0;

// The texts and names that tell one group from the other. They are plain C strings so that the two
// sets can be compile-time constants.
struct TimingGroup {
    const char* title;
    const char* anchor;
    const char* accessibilityLabel;
    const char* identifier;
    const char* help;
};

constexpr TimingGroup kDelay{"Delay:", "auto-hide-delay", "Auto-Hide Delay: in milliseconds",
                             "autoHideDelayMilliseconds",
                             "Time the pointer must remain in the reveal area before the palette starts to appear, "
                             "in milliseconds. 0 starts immediately."};
constexpr TimingGroup kAnimation{"Animation:", "auto-hide-animation", "Auto-Hide Animation: in milliseconds",
                                 "autoHideAnimationMilliseconds",
                                 "Duration of the slide that reveals or hides the palette, in milliseconds. 0 "
                                 "disables sliding."};

} // namespace

PaletteAutoHideTimingRow::PaletteAutoHideTimingRow(std::function<void(std::string_view anchor)> openHelp,
                                                   QWidget* parent)
    : QWidget(parent) {
    setObjectName("PaletteAutoHideTimingRow");
    const auto helpFor = [openHelp](std::string_view anchor) { return helpAction(openHelp, anchor); };
    auto* groups = new QWidget;
    auto* line = new QHBoxLayout(groups);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(30);
    // Builds one group, appends it to the shared line and returns its field, so the order of the
    // calls below is the order on screen.
    const auto makeGroup = [&](const TimingGroup& constants, std::function<void(std::int64_t)>& report) {
        auto* group = new QWidget;
        auto* layout = new QHBoxLayout(group);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        auto* title = new QLabel(tr(constants.title));
        installHelpContextMenu(*title, helpFor(constants.anchor));
        auto* field = new AppearanceValueField(constants.accessibilityLabel, {0, kLargestExactMilliseconds}, tr("ms"));
        // The stepper has a narrower range than the field: 12000 lies within what the field allows
        // but beyond the stepper's 9999.
        field->setStepping(10, {0, 9999});
        field->field()->setObjectName(constants.identifier);
        // Derived from the field's name, for example "autoHideDelayMillisecondsStepper", so the
        // two change together.
        field->stepper()->setObjectName(QString(constants.identifier) + "Stepper");
        installHelpContextMenu(*field->stepper(), helpFor(constants.anchor));
        installHelpContextMenu(*field->unitLabel(), helpFor(constants.anchor));
        // Holds the callback member by reference, because the owner assigns it after this
        // constructor has run; a copy taken now would stay empty. The reference is to a member of
        // this row, so it lasts as long as the row does.
        field->onValueChanged = [&report](double value) {
            if (report) {
                // The cast drops any fraction, so 12.7 is reported as 12. The field's upper limit
                // fits in the integer type, so a value within its range cannot overflow here.
                report(nonNegativeMilliseconds(static_cast<std::int64_t>(value)));
            }
        };
        layout->addWidget(title);
        layout->addWidget(field);
        ui::setControlHelp(*group, tr(constants.help));
        line->addWidget(group);
        return field;
    };
    delay_ = makeGroup(kDelay, onDelayChanged);
    animation_ = makeGroup(kAnimation, onAnimationChanged);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new LabeledRow(tr("Auto-Hide"), groups);
    installHelpContextMenu(*row->label(), helpFor("auto-hide"));
    layout->addWidget(row);
}

// Stored values can be negative, so they are clamped before display: -20 appears as 0. The
// conversion to double is there because the field works with doubles.
void PaletteAutoHideTimingRow::show(std::int64_t delayMilliseconds, std::int64_t animationMilliseconds) {
    delay_->setShownValue(static_cast<double>(nonNegativeMilliseconds(delayMilliseconds)));
    animation_->setShownValue(static_cast<double>(nonNegativeMilliseconds(animationMilliseconds)));
}

} // namespace zelmar::editor
