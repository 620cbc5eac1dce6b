#pragma once

// The item name rows' controls of the Appearance tab:
// - NameLineLimitControls: "Line limit:" with a whole-number field and stepper (1...5); while names
//   are hidden the label is dimmed and the field and stepper are disabled with the given reason.
// - NameStyleControls: the custom name colour well (only while the colour mode is "Custom"), the
//   name colour menu, the text size (a whole number of points in 6...24, halves away from zero)
//   and the weight menu.
// Both show the appearance `show` gives them and write through `edit`, one field per change; a
// picked colour that cannot be archived changes nothing. Main thread only.

#include "model/palettes/palette_appearance.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace zelmar::editor {

class AppearanceValueField;
class ColorWell;
class MenuPicker;

using AppearanceEdit = std::function<void(const std::function<void(PaletteAppearance&)>& change)>;

class NameLineLimitControls final : public QWidget {
public:
    NameLineLimitControls(AppearanceEdit edit, QString disabledReason, QWidget* parent = nullptr);
    void show(const PaletteAppearance& appearance);
    QLabel* label() const { return label_; }
    AppearanceValueField* field() const { return field_; }

private:
    QString disabledReason_;
    QLabel* label_;
    AppearanceValueField* field_;
};

class NameStyleControls final : public QWidget {
public:
    explicit NameStyleControls(AppearanceEdit edit, QWidget* parent = nullptr);
    void show(const PaletteAppearance& appearance);
    ColorWell* customColorWell() const { return customColor_; }
    MenuPicker* colorModePicker() const { return colorMode_; }
    AppearanceValueField* textSizeField() const { return size_; }
    MenuPicker* weightPicker() const { return weight_; }

private:
    ColorWell* customColor_;
    MenuPicker* colorMode_;
    AppearanceValueField* size_;
    MenuPicker* weight_;
};

} // namespace zelmar::editor
