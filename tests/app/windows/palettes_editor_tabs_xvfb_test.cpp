// The program on a real X server (Xvfb) with a palette placed freely along the bottom of the
// screen, and the editor open beside it. The X server's pointer and keyboard act as the user: the
// General tab's anchor picker keeps the palette's left end in place, the Appearance tab's preset
// picker over a custom appearance asks first and saves the appearance as a preset before it
// switches, the add-items row adds a divider that the palette shows at once (growing to the right
// of its kept left end), and after quitting the settings file holds all three. Skipped on the
// offscreen platform; ctest runs it under xvfb-run beside a compositing manager.

#include "support/app/editor_program_xvfb_fixture.h"

#include "editor/sections/appearance/appearance_preset_sheet.h"
#include "editor/sections/appearance/appearance_tab.h"
#include "editor/sections/general/general_tab.h"
#include "editor/sections/general/palette_add_items_row.h"
#include "editor/widgets/menu_picker.h"
#include "editor/widgets/switch_toggle.h"
#include "palette_model/palette_model.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace zelmar::app {
namespace {

class PalettesEditorTabsXvfbTest : public EditorProgramXvfbTest {
protected:
    PalettesEditorTabsXvfbTest() {
        // Away from the edge's ends and centre, where the anchor can be chosen.
        seededAnchor = PaletteAnchor::free;
        seededFraction = 0.3;
    }

    double paletteMinX() { return window->panel().window().frame().minX(); }
};

TEST_F(PalettesEditorTabsXvfbTest, AnAnchorAPresetSavedOverACustomAppearanceAndADividerShowAtOnceAndAreKept) {
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(seededPalette.items.size()));
    const std::shared_ptr<PaletteModel> model = window->model();
    components().editor.editorWindows->showEditors(editor::PalettesEditorPresentation::selectedDisplays,
                                                   seededPalette.id, seededRecord.id);
    ASSERT_TRUE(runUntil([&] { return editorWidget() && editorWidget()->isVisible(); })) << "no editor window";

    // General: the anchor "Left" keeps the palette's left end where it is as it changes size.
    ASSERT_NO_FATAL_FAILURE(chooseTab("general"));
    editor::GeneralTab* general = nullptr;
    ASSERT_TRUE(runUntil([&] {
        general = inEditor<editor::GeneralTab>();
        return general && general->anchorPicker()->isVisible() && general->anchorPicker()->isEnabled();
    })) << "no anchor picker to choose from";
    ASSERT_NE(model->configuration().anchor, PaletteGrowthAnchor::start);
    ASSERT_NO_FATAL_FAILURE(chooseFromPicker(*general->anchorPicker(), "Left"));
    ASSERT_TRUE(runUntil([&] { return model->configuration().anchor == PaletteGrowthAnchor::start; }))
        << "the anchor picker does not reach the palette";

    // Appearance: a custom appearance (names switched by a click), then the
    // built-in "Dock" preset: the sheet asks first, "Save As…" takes the suggested name, and the
    // picker lists the new preset while the palette takes the chosen one.
    ASSERT_NO_FATAL_FAILURE(chooseTab("appearance"));
    editor::AppearanceTab* appearance = nullptr;
    ASSERT_TRUE(runUntil([&] {
        appearance = inEditor<editor::AppearanceTab>();
        return appearance && appearance->namesToggle()->isVisible();
    })) << "no Appearance tab";
    const bool names = model->configuration().appearance.showNames;
    clickWidget(*appearance->namesToggle());
    ASSERT_TRUE(runUntil([&] { return model->configuration().appearance.showNames != names; }))
        << "the click does not change the names";
    ASSERT_TRUE(runUntil([&] { return appearance->presetPicker()->currentText() == "Custom"; }))
        << "the picker shows " << appearance->presetPicker()->currentText().toStdString();
    ASSERT_NO_FATAL_FAILURE(chooseFromPicker(*appearance->presetPicker(), "Dock"));
    editor::AppearancePresetSheet* sheet = nullptr;
    ASSERT_TRUE(runUntil([&] {
        sheet = appearance->presetSheet();
        return sheet && sheet->isVisible() && sheet->saveAsButton()->isVisible();
    })) << "choosing a preset over a custom appearance does not ask first";
    clickWidget(*sheet->saveAsButton());
    ASSERT_TRUE(runUntil([&] { return sheet->nameField()->isVisible() && sheet->saveButton()->isEnabled(); }))
        << "no name to save under";
    const std::string presetName = sheet->nameField()->text().toStdString();
    EXPECT_EQ(presetName, "My Appearance Preset 1");
    clickWidget(*sheet->saveButton());
    ASSERT_TRUE(runUntil([&] {
        return appearance->presetSheet() == nullptr || !appearance->presetSheet()->isVisible();
    })) << "the sheet stays open";
    ASSERT_TRUE(runUntil([&] { return appearance->presetPicker()->findText(QString::fromStdString(presetName)) >= 0; }))
        << "the picker lists " << appearance->presetPicker()->listedTitles().join(", ").toStdString();
    ASSERT_TRUE(runUntil([&] { return appearance->presetPicker()->currentText() == "Dock"; }))
        << "the palette did not take the chosen preset";

    // General again: "Add" with the divider shown adds one, and the palette grows away from its
    // kept left end.
    ASSERT_NO_FATAL_FAILURE(chooseTab("general"));
    ASSERT_TRUE(runUntil([&] {
        general = inEditor<editor::GeneralTab>();
        return general && general->addItemsRow()->isVisible();
    }));
    editor::PaletteAddItemsRow& addItems = *general->addItemsRow();
    if (addItems.selectedItem() != editor::PaletteAddItem::divider) {
        ASSERT_NO_FATAL_FAILURE(chooseFromPicker(*addItems.picker(), "Divider"));
    }
    ASSERT_TRUE(runUntilStill([] { return true; })) << "the palette does not hold still";
    const double leftEnd = paletteMinX();
    const double widthBefore = window->panel().window().frame().width();
    clickWidget(*addItems.addButton());
    const auto dividers = [&] {
        return std::count_if(model->configuration().items.begin(), model->configuration().items.end(),
                             [](const PaletteItem& item) { return item.kind.rawValue == PaletteItemKind::divider; });
    };
    ASSERT_TRUE(runUntil([&] { return dividers() == 1; })) << "no divider in the palette";
    ASSERT_TRUE(runUntilStill([&] { return window->panel().window().frame().width() > widthBefore; }))
        << "the palette does not grow for its divider";
    EXPECT_NEAR(paletteMinX(), leftEnd, 1) << "the palette's left end moved although it is anchored there";
    test_support::grabSettledScreen("palettes_editor_tabs.png");

    // Quit; the settings file holds the anchor, the divider and the preset.
    test_support::quitProgram(program);
    const auto stored = test_support::readProgramSettingsFile(folder.path(), kProgramBundle);
    ASSERT_TRUE(stored.has_value()) << stored.error().debugDescription();
    const std::optional<PaletteConfiguration> palette = (*stored)->palette(seededPalette.id);
    ASSERT_TRUE(palette);
    // The anchor varies by display, as a new palette's placement does.
    EXPECT_EQ(palette->resolvedForDisplay(seededRecord.id).anchor, PaletteGrowthAnchor::start);
    EXPECT_EQ(std::count_if(palette->items.begin(), palette->items.end(),
                            [](const PaletteItem& item) { return item.kind.rawValue == PaletteItemKind::divider; }),
              1);
    const std::vector<AppearancePreset>& presets = (*stored)->appearancePresets();
    EXPECT_TRUE(std::ranges::any_of(presets, [&](const AppearancePreset& preset) { return preset.name == presetName; }))
        << presets.size() << " presets stored";
}

} // namespace
} // namespace zelmar::app
