/*
 * Builds the controls for how item names look and turns each user edit into a small change
 * function handed to the owner's edit callback. Values travel one way in each direction: show
 * fills the controls from an appearance, and a control's callback changes one field of the
 * appearance that edit supplies. Neither class keeps the appearance, so the owner has to call show
 * again after the configuration changes.
 */
#include "editor/sections/appearance/name_style_controls.h"

#include "editor/sections/palette_edits.h"
#include "editor/widgets/appearance/appearance_value_field.h"
#include "editor/widgets/appearance/color_well.h"
#include "editor/widgets/menu_picker.h"
#include "editor/widgets/whole_number.h"

#include "platform/qt/qt_color.h"

#include "ui/views/disabled_reasons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace zelmar::editor {

NameLineLimitControls::NameLineLimitControls(AppearanceEdit edit, QString disabledReason, QWidget* parent)
    : QWidget(parent), disabledReason_(std::move(disabledReason)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    label_ = new QLabel(tr("Line limit:"));
    label_->setObjectName("nameLineLimitLabel");
    layout->addWidget(label_);
    layout->addSpacing(4);
    field_ = new AppearanceValueField(tr("Line limit"), {1, 5}, {});
    field_->setObjectName("nameLineLimit");
    // The callback takes over edit, as this is its one user here; value is captured by reference,
    // so edit must run the change before it returns. The cast cuts off any fraction before the
    // limit is applied, so 3.9 would count as 3.
    field_->onValueChanged = [edit = std::move(edit)](double value) {
        edit([&](PaletteAppearance& a) {
            a.nameLineLimit = PaletteAppearance::clampedNameLineLimit(static_cast<std::int64_t>(value));
        });
    };
    layout->addWidget(field_);
    layout->addSpacing(4);
}

// Hidden names dim the label and disable the field, but the stored limit is still shown.
void NameLineLimitControls::show(const PaletteAppearance& appearance) {
    field_->setShownValue(static_cast<double>(appearance.nameLineLimit));
    label_->setForegroundRole(appearance.showNames ? QPalette::WindowText : QPalette::PlaceholderText);
    ui::setDisabledReason(*field_, appearance.showNames ? std::nullopt : std::optional(disabledReason_));
}

NameStyleControls::NameStyleControls(AppearanceEdit edit, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    customColor_ = new ColorWell(tr("Custom name color"));
    customColor_->setObjectName("nameTextCustomColorWell");
    // The callbacks below capture edit by copy, because they share it and outlive the
    // constructor's parameter.
    customColor_->onColorPicked = [edit](const QColor& color) {
        CodableColor archived = CodableColor::archive(platform::qt::colorFromQColor(color));
        // Leaving before edit is called means a failed archive keeps the previous colour and
        // causes no configuration write.
        if (archived.archivedData.empty()) {
            return;
        }
        // The change moves the archived colour out, so it counts on edit running it no more than
        // once.
        edit([&](PaletteAppearance& a) { a.nameTextCustomColor = std::move(archived); });
    };
    layout->addWidget(customColor_);

    // The menus' titles are shown as written.
    colorMode_ = new MenuPicker(tr("Name style"));
    colorMode_->setObjectName("nameTextColorModePicker");
    colorMode_->addChoice("Auto", tagOf(NameTextColorMode::automatic));
    colorMode_->addChoice("Dark", tagOf(NameTextColorMode::dark));
    colorMode_->addChoice("Light", tagOf(NameTextColorMode::light));
    colorMode_->addChoice("Stencil (Light)", tagOf(NameTextColorMode::stencilLight));
    colorMode_->addChoice("Stencil (Dark)", tagOf(NameTextColorMode::stencilDark));
    colorMode_->addDivider();
    colorMode_->addChoice("Custom", tagOf(NameTextColorMode::custom));
    colorMode_->onChoice = [edit](const QVariant& tag) {
        edit([&](PaletteAppearance& a) { a.nameTextColorMode = valueOf<NameTextColorMode>(tag); });
    };
    layout->addWidget(colorMode_);

    size_ = new AppearanceValueField(tr("Text Size"), {6, 24}, "pt");
    size_->setObjectName("nameTextSize");
    // The value is made a whole number within the field's own bounds before it is stored: 11.5
    // becomes 12 and 30 becomes 24. The limits 6 and 24 appear here and in the field's
    // constructor, and the two have to agree.
    size_->onValueChanged = [edit](double value) {
        edit([&](PaletteAppearance& a) {
            a.nameTextSize = PaletteAppearance::nameTextSizeRange(clampedWholeNumber(value, {6, 24}));
        });
    };
    layout->addWidget(size_);

    weight_ = new MenuPicker(tr("Name weight"));
    weight_->setObjectName("nameTextWeightPicker");
    weight_->addChoice("Regular", tagOf(NameTextWeight::regular));
    weight_->addChoice("Bold", tagOf(NameTextWeight::bold));
    weight_->onChoice = [edit](const QVariant& tag) {
        edit([&](PaletteAppearance& a) { a.nameTextWeight = valueOf<NameTextWeight>(tag); });
    };
    layout->addWidget(weight_);
}

// The colour is set even while the well is hidden, so the well already holds the right one when
// the mode turns to custom. Picking a colour leaves the mode alone, and choosing a mode leaves the
// stored colour alone.
void NameStyleControls::show(const PaletteAppearance& appearance) {
    customColor_->setVisible(appearance.nameTextColorMode == NameTextColorMode::custom);
    customColor_->setColor(platform::qt::toQColor(appearance.resolvedNameTextCustomColor()));
    colorMode_->setCurrentValue(tagOf(appearance.nameTextColorMode));
    size_->setShownValue(appearance.nameTextSize);
    weight_->setCurrentValue(tagOf(appearance.nameTextWeight));
}

} // namespace zelmar::editor
