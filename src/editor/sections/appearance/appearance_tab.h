#pragma once

// AppearanceTab: the editor's Appearance tab for one palette: the "Appearance Preset" picker; the
// material (with the glass tint while tinted, and the Liquid Glass override while the material is
// drawn as the newest Dock's), corner and accent colour rows; tooltips and names (line limit and
// name style); the running indicators, opening animation and magnification; the icon sizing
// section with the note shown while the palette draws its items smaller than set; and the preset
// actions (appearance_preset_actions.h): saving the appearance under a name, or deleting the saved
// preset it is.
//
// Every control shows a field of the palette's appearance (read with observation) and writes it
// back in one change of the palette's configuration; the tab keeps no setting of its own.
// - The picker lists "Default", "App Switcher", "Dock", the saved presets in display order and,
//   while the appearance matches none, "Custom". Choosing a preset over a custom appearance sets
//   the appearance preset sheet's request instead of switching; the sheet shows while the request
//   is set and clears it when it closes.
// - Corner radius: slider, field and stepper write whole numbers (halves away from zero) within
//   0...64 points or 0...50 percent; "Round corners on screen edges" shows off and is disabled
//   while the margin is above 2 points.
// Main thread only; the palette model outlives the tab.

#include "editor/sections/appearance/appearance_preset_sheet.h"
#include "editor/sheets/requested_sheet.h"
#include "editor/view/palettes_editor_services.h"

#include "foundation/observation/observation_handle.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;

namespace zelmar {
class PaletteModel;
struct PaletteConfiguration;
} // namespace zelmar

namespace zelmar::editor {

class AccentColorPicker;
class AdjustableAppearanceRow;
class AppearancePresetActions;
class ColorWell;
class LiquidGlassOverrideRow;
class MenuPicker;
class PaletteIconSizingSection;
class NameLineLimitControls;
class NameStyleControls;
class SwitchToggle;

class AppearanceTab final : public QWidget {
public:
    AppearanceTab(std::shared_ptr<PaletteModel> palette, PalettesEditorServices services, QWidget* parent = nullptr);
    ~AppearanceTab() override;

    const std::optional<AppearancePresetSheetRequest>& appearancePresetSheetRequest() const { return sheet_.request(); }
    void setAppearancePresetSheetRequest(std::optional<AppearancePresetSheetRequest> request);
    AppearancePresetSheet* presetSheet() const { return sheet_.sheet(); }
    AppearancePresetChoices presetChoices() const;

    MenuPicker* presetPicker() const { return preset_; }
    MenuPicker* materialPicker() const { return material_; }
    MenuPicker* cornerStylePicker() const { return cornerStyle_; }
    MenuPicker* cornerRadiusModePicker() const { return radiusMode_; }
    AdjustableAppearanceRow* cornerRadiusRow() const { return radius_; }
    QCheckBox* roundCornersToggle() const { return roundCorners_; }
    QLabel* roundCornersNote() const { return roundCornersNote_; }
    QCheckBox* toolTipsToggle() const { return toolTips_; }
    SwitchToggle* namesToggle() const { return names_; }
    QCheckBox* namesOverlapToggle() const { return overlap_; }
    ColorWell* glassTintWell() const { return tint_; }
    QWidget* liquidGlassOverrideRow() const { return liquidGlassRow_; }
    LiquidGlassOverrideRow* liquidGlassOverride() const { return liquidGlass_; }
    AccentColorPicker* accentColorPicker() const { return accent_; }
    NameLineLimitControls* nameLineLimit() const { return lineLimit_; }
    QWidget* nameStyleRow() const { return nameStyleRow_; }
    NameStyleControls* nameStyle() const { return nameStyle_; }
    SwitchToggle* runningIndicatorsToggle() const { return indicators_; }
    SwitchToggle* animateOpeningToggle() const { return animate_; }
    AdjustableAppearanceRow* magnificationRow() const { return magnification_; }
    PaletteIconSizingSection* iconSizingSection() const { return sizing_; }
    AppearancePresetActions* presetActions() const { return presetActions_; }

private:
    void refresh();
    void choosePreset(const AppearancePresetSelection& selection);
    void editAppearance(const std::function<void(PaletteAppearance&)>& change);

    std::shared_ptr<PaletteModel> palette_;
    PalettesEditorServices services_;
    MenuPicker* preset_ = nullptr;
    MenuPicker* material_ = nullptr;
    MenuPicker* cornerStyle_ = nullptr;
    MenuPicker* radiusMode_ = nullptr;
    AdjustableAppearanceRow* radius_ = nullptr;
    QWidget* roundCornersRow_ = nullptr;
    QCheckBox* roundCorners_ = nullptr;
    QLabel* roundCornersNote_ = nullptr;
    QCheckBox* toolTips_ = nullptr;
    SwitchToggle* names_ = nullptr;
    QCheckBox* overlap_ = nullptr;
    ColorWell* tint_ = nullptr;
    QWidget* liquidGlassRow_ = nullptr;
    LiquidGlassOverrideRow* liquidGlass_ = nullptr;
    AccentColorPicker* accent_ = nullptr;
    NameLineLimitControls* lineLimit_ = nullptr;
    QWidget* nameStyleRow_ = nullptr;
    NameStyleControls* nameStyle_ = nullptr;
    SwitchToggle* indicators_ = nullptr;
    SwitchToggle* animate_ = nullptr;
    AdjustableAppearanceRow* magnification_ = nullptr;
    PaletteIconSizingSection* sizing_ = nullptr;
    AppearancePresetActions* presetActions_ = nullptr;
    RequestedSheet<AppearancePresetSheetRequest, AppearancePresetSheet> sheet_;
    ObservationHandle observation_;
};

} // namespace zelmar::editor
