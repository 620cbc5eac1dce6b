// The editor's Appearance tab as the program opens it: the preset picker, the appearance preset
// sheet it raises over a custom appearance, and the corner and name rows, each writing through
// the palette model into the store.

#include "support/app/editor_tab_fixture.h"

#include "central/zelmar_model.h"
#include "editor/sections/appearance/appearance_tab.h"
#include "editor/widgets/adjustable_appearance_row.h"
#include "editor/widgets/appearance_slider.h"
#include "editor/widgets/appearance_value_field.h"
#include "editor/widgets/menu_picker.h"
#include "editor/widgets/switch_toggle.h"
#include "editor/windows/headless_editor_window.h"
#include "palette/model/palette_model.h"
#include "ui/views/disabled_reasons.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

// Works the Appearance tab through its own controls and compares what it shows with what reaches
// the model and the store. A test opens the tab with openAppearanceTab, chooses, types or clicks,
// and calls settle() before it reads the stored appearance. A preset chosen over a custom
// appearance takes a longer path: the tab holds a request, the sheet asks, and the store changes
// after the answer. Tests that loop over cases which each open a tab end the pass with
// closeEditors(), so the next pass starts from a newly opened one.
class AppearanceTabCompositionTest : public EditorTabTest {
protected:
    // Opens the Appearance tab of a new palette with the Default appearance changed by `adjust`.
    editor::AppearanceTab* openAppearanceTab(const std::function<void(PaletteAppearance&)>& adjust = {}) {
        // The appearance is set to the Default preset explicitly, so `adjust` has to name just the
        // fields in which a test departs from it.
        PaletteConfiguration configuration = PaletteConfiguration::makeNew("Looks", record);
        configuration.appearance = PaletteAppearance::defaultPreset();
        // An empty std::function converts to false, which is how the default argument means "no
        // change"; calling it would throw std::bad_function_call.
        if (adjust) {
            adjust(configuration.appearance);
        }
        return openTab<editor::AppearanceTab>(configuration, editor::PalettesEditorTab::appearance);
    }
    // Returns a copy made at the time of the call, so a value kept by a test remains the earlier
    // appearance while the palette moves on.
    PaletteAppearance storedAppearance() { return stored().appearance; }
};

// The picker identifies a built-in by the number of its kind, whereas a saved preset goes by its
// UUID as a string.
QVariant builtIn(AppearancePresetSelection::Kind kind) {
    return static_cast<int>(kind);
}

TEST_F(AppearanceTabCompositionTest, PresetPickerListsBuiltInsSavedPresetsAndCustomOnlyWhenItIs) {
    editor::AppearanceTab* tab = openAppearanceTab();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->presetPicker()->listedTitles(), (QStringList{"Default", "App Switcher", "Dock"}));
    EXPECT_EQ(tab->presetPicker()->currentValue(), builtIn(AppearancePresetSelection::Kind::defaultAppearancePreset));

    // "Preset 10" is saved before "Preset 9", yet the list expects 9 first. Neither the order of
    // saving nor plain character order gives that, since '1' sorts before '9': the digits have to
    // be compared as a number.
    PaletteAppearance saved = PaletteAppearance::defaultPreset();
    saved.cornerRadius = 30;
    ASSERT_TRUE(controller().store().saveAppearancePreset("Preset 10", saved));
    saved.cornerRadius = 31;
    ASSERT_TRUE(controller().store().saveAppearancePreset("Preset 9", saved));
    PaletteConfiguration custom = model()->configuration();
    // A padding of 3 makes the appearance match no preset, which brings the "Custom" entry into
    // the list.
    custom.appearance.iconPadding = 3;
    model()->setConfiguration(custom);
    settle();
    // The dashes are entries of the list too, one between each two groups. The first check had a
    // single group and therefore no dash.
    EXPECT_EQ(tab->presetPicker()->listedTitles(),
              (QStringList{"Default", "App Switcher", "Dock", "\u2014", "Preset 9", "Preset 10", "\u2014", "Custom"}));
    // Choosing "Custom" changes nothing.
    ASSERT_TRUE(tab->presetPicker()->choose(builtIn(AppearancePresetSelection::Kind::customAppearance)));
    settle();
    EXPECT_EQ(model()->configuration().appearance.iconPadding, 3);
    EXPECT_EQ(storedOnDisplay().appearance.iconPadding, 3);
    // The request is what raises the sheet; choosing the entry that is already current leaves it
    // empty.
    EXPECT_FALSE(tab->appearancePresetSheetRequest());
}

TEST_F(AppearanceTabCompositionTest, ChoosingABuiltInKeepsTheClampedIconSizeAndASavedPresetBringsItsOwn) {
    PaletteAppearance savedLooks = PaletteAppearance::appSwitcherPreset();
    savedLooks.iconSize = 100;
    // The palette differs from Default in icon size alone. That does not count as custom, so the
    // choices below switch at once without raising the sheet.
    editor::AppearanceTab* tab = openAppearanceTab([](PaletteAppearance& a) { a.iconSize = 200; });
    ASSERT_NE(tab, nullptr);
    const std::optional<AppearancePreset> preset = controller().store().saveAppearancePreset("Saved", savedLooks);
    ASSERT_TRUE(preset);
    // The preset was saved while the tab was already open; the picker has to list it before
    // choose() can find its UUID.
    settle();
    ASSERT_TRUE(tab->presetPicker()->choose(QString::fromStdString(preset->id.uuidString())));
    settle();
    EXPECT_EQ(model()->configuration().appearance.iconSize, 100) << "a saved preset applies its icon size as saved";
    EXPECT_EQ(model()->configuration().appearance.material, savedLooks.material);
    ASSERT_TRUE(tab->presetPicker()->choose(builtIn(AppearancePresetSelection::Kind::defaultAppearancePreset)));
    settle();
    // The icon size goes from 200 to 100 with the saved preset and stays 100 here, while padding
    // and material return to Default's values.
    EXPECT_EQ(model()->configuration().appearance.iconSize, 100);
    EXPECT_EQ(model()->configuration().appearance.iconPadding, PaletteAppearance::defaultPreset().iconPadding);
    EXPECT_EQ(model()->configuration().appearance.material, PaletteAppearance::defaultPreset().material);
    EXPECT_EQ(storedOnDisplay().appearance, model()->configuration().appearance) << "the store keeps what is shown";
    EXPECT_FALSE(tab->appearancePresetSheetRequest());
}

TEST_F(AppearanceTabCompositionTest, PresetOverACustomAppearanceAsksFirstAndSavesUnderASuggestedName) {
    struct Case {
        const char* label;
        // Clicks the sheet's buttons in the order a user would, before the test settles and looks
        // at the outcome.
        std::function<void(editor::AppearancePresetSheet&)> decide;
        // Switching and saving are separate outcomes: "Don't Save" switches and keeps nothing,
        // while either Cancel does neither.
        bool switches;
        bool saves;
    };
    const std::vector<Case> cases{
        {"Don't Save", [](editor::AppearancePresetSheet& s) { s.dontSaveButton()->click(); }, true, false},
        {"Cancel", [](editor::AppearancePresetSheet& s) { s.confirmCancelButton()->click(); }, false, false},
        {"Save As, then Cancel",
         [](editor::AppearancePresetSheet& s) {
             // Save As moves the sheet on to naming. Cancel there ends the whole request and does
             // not lead back to the first question.
             s.saveAsButton()->click();
             s.namingCancelButton()->click();
         },
         false, false},
        {"Save As, then Save",
         [](editor::AppearancePresetSheet& s) {
             s.saveAsButton()->click();
             // The suggestion is selected in full, so that typing replaces it.
             EXPECT_EQ(s.nameField()->text(), "My Appearance Preset 1");
             EXPECT_EQ(s.nameField()->selectedText(), "My Appearance Preset 1");
             s.saveButton()->click();
         },
         true, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        // The store lasts through the loop, and a preset left from an earlier pass would upset
        // both the count and the suggested number. One removal is enough because a pass saves at
        // most one; with an empty list the new Uuid names no preset.
        controller().store().removeAppearancePreset(
            controller().store().appearancePresets().empty() ? Uuid() : controller().store().appearancePresets()[0].id);
        editor::AppearanceTab* tab = openAppearanceTab([](PaletteAppearance& a) { a.iconPadding = 3; });
        ASSERT_NE(tab, nullptr);
        // Taken before the choice, this is the baseline for both questions below: nothing has
        // switched yet, and later whether it has.
        const PaletteAppearance custom = storedAppearance();
        ASSERT_TRUE(tab->presetPicker()->choose(builtIn(AppearancePresetSelection::Kind::dockAppearancePreset)));
        settle();
        ASSERT_TRUE(tab->appearancePresetSheetRequest());
        ASSERT_NE(tab->presetSheet(), nullptr);
        EXPECT_EQ(storedAppearance(), custom) << "the palette switched before the user decided";
        EXPECT_EQ(tab->presetSheet()->phase(), editor::AppearancePresetSheet::Phase::confirmingSwitch);
        test.decide(*tab->presetSheet());
        settle();
        EXPECT_FALSE(tab->appearancePresetSheetRequest()) << "closing the sheet left its request";
        EXPECT_EQ(storedAppearance() != custom, test.switches);
        EXPECT_EQ(controller().store().appearancePresets().size(), test.saves ? 1U : 0U);
        if (test.saves) {
            EXPECT_EQ(controller().store().appearancePresets()[0].name, "My Appearance Preset 1");
            // The preset holds the appearance the user was about to lose, with its padding of 3,
            // and not the Dock look that replaced it.
            EXPECT_EQ(controller().store().appearancePresets()[0].appearance, custom);
            EXPECT_NE(tab->presetPicker()->listedTitles().indexOf("My Appearance Preset 1"), -1);
        }
        closeEditors();
    }
}

TEST_F(AppearanceTabCompositionTest, PresetNamesThatCannotBeSavedKeepSaveDisabledWithTheirReason) {
    editor::AppearanceTab* tab = openAppearanceTab();
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(controller().store().saveAppearancePreset("Café", PaletteAppearance::appSwitcherPreset()));
    settle();
    // The request is set by hand, without a choice in the picker. Its last field is empty, and the
    // sheet then opens at naming instead of asking about a switch.
    tab->setAppearancePresetSheetRequest(
        editor::AppearancePresetSheetRequest{Uuid::random(), model(), storedAppearance(), std::nullopt});
    editor::AppearancePresetSheet* sheet = tab->presetSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->phase(), editor::AppearancePresetSheet::Phase::naming);
    struct Case {
        QString name;
        bool savable;
        // Given where the test fixes the wording; otherwise the sheet's own message is what the
        // button's reason must equal.
        std::optional<QString> reason;
    };
    // Spaces alone count as no name, "CAFE" clashes with the saved "Café" despite case and accent,
    // "Dock" belongs to a built-in, and 81 characters are too many. "Evening" comes last to show
    // that Save is enabled again after refusals in the same field.
    for (const Case& test : {Case{"   ", false, QString("Enter a name for the appearance preset")},
                             Case{"CAFE", false, std::nullopt}, Case{"Dock", false, std::nullopt},
                             Case{QString(81, 'x'), false, std::nullopt}, Case{"Evening", true, std::nullopt}}) {
        SCOPED_TRACE(test.name.toStdString());
        sheet->nameField()->setText(test.name);
        EXPECT_EQ(ui::isControlEnabled(*sheet->saveButton()), test.savable);
        if (test.reason) {
            EXPECT_EQ(ui::disabledControlReason(*sheet->saveButton()), test.reason);
        } else if (!test.savable) {
            EXPECT_EQ(ui::disabledControlReason(*sheet->saveButton()), sheet->validationMessage());
            EXPECT_EQ(sheet->messageLine()->text(), sheet->validationMessage());
        }
    }
    // Clearing the request takes the sheet down at once, without settle(). The savable "Evening"
    // still in the field must not be stored, so "Café" remains the one preset.
    tab->setAppearancePresetSheetRequest(std::nullopt);
    EXPECT_EQ(tab->presetSheet(), nullptr);
    EXPECT_EQ(controller().store().appearancePresets().size(), 1U) << "a dismissed sheet saved";
}

TEST_F(AppearanceTabCompositionTest, CornerRadiusStoresWholeNumbersWithinTheModesRange) {
    // A squircle has a radius to edit, which a square does not. The two radii differ so that the
    // field shows which mode it reads.
    editor::AppearanceTab* tab = openAppearanceTab([](PaletteAppearance& a) {
        a.cornerStyle = PaletteCornerStyle::squircle;
        a.cornerRadius = 12;
        a.cornerRadiusPercent = 15;
    });
    ASSERT_NE(tab, nullptr);
    editor::AppearanceValueField* field = tab->cornerRadiusRow()->valueField();
    const auto type = [&](const QString& text) {
        field->field()->setText(text);
        // QLineEdit does not emit editingFinished on setText(), so the signal that Return or a
        // lost focus would send is sent here.
        Q_EMIT field->field()->editingFinished();
        settle();
    };
    struct Case {
        const char* typed;
        double size;
    };
    // Sizes are held between 0 and 64 and halves round up. The -5 case stores 0 between the two
    // that give 13, so the second 13 cannot be a leftover of the first.
    for (const Case& test : {Case{"70", 64}, Case{"12.6", 13}, Case{"-5", 0}, Case{"12.5", 13}}) {
        SCOPED_TRACE(test.typed);
        type(test.typed);
        EXPECT_EQ(storedAppearance().cornerRadius, test.size);
    }
    ASSERT_TRUE(tab->cornerRadiusModePicker()->choose(static_cast<int>(PaletteCornerRadiusMode::percent)));
    settle();
    EXPECT_EQ(field->field()->text(), "15") << "percent mode shows the stored percentage";
    type("75");
    // Percentages stop at 50, so 75 becomes 50. The size keeps the 13 from the last case above,
    // since each mode has its own stored value.
    EXPECT_EQ(storedAppearance().cornerRadiusPercent, 50);
    EXPECT_EQ(storedAppearance().cornerRadius, 13) << "the other mode's radius changed";
    tab->cornerRadiusRow()->slider()->onValueChanged(20.5);
    settle();
    EXPECT_EQ(storedAppearance().cornerRadiusPercent, 21) << "the slider stored a fraction";

    ASSERT_TRUE(tab->cornerStylePicker()->choose(static_cast<int>(PaletteCornerStyle::square)));
    settle();
    EXPECT_TRUE(tab->cornerRadiusRow()->isHidden());
    // isHidden() tells whether a widget itself was hidden, not whether its parent was, so the
    // check is on the row that holds the toggle.
    EXPECT_TRUE(tab->roundCornersToggle()->parentWidget()->isHidden());
}

TEST_F(AppearanceTabCompositionTest, RoundCornersOnScreenEdgesWaitsForThePaletteToTouchItsEdge) {
    struct Case {
        double margin;
        bool enabled;
    };
    // A margin of 2 still counts as touching the edge, and 2.5 is already too far.
    for (const Case& test : {Case{2, true}, Case{2.5, false}}) {
        SCOPED_TRACE(test.margin);
        editor::AppearanceTab* tab = openAppearanceTab([&](PaletteAppearance& a) {
            a.margin = test.margin;
            a.roundCornersOnScreenEdges = true;
        });
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(ui::isControlEnabled(*tab->roundCornersToggle()), test.enabled);
        // The setting is on in both cases, but a disabled toggle shows as off. The store must keep
        // the true value regardless, as the last check of the pass confirms.
        EXPECT_EQ(tab->roundCornersToggle()->isChecked(), test.enabled);
        EXPECT_EQ(tab->roundCornersNote()->isHidden(), test.enabled);
        if (!test.enabled) {
            EXPECT_EQ(ui::disabledControlReason(*tab->roundCornersToggle()),
                      "Corners are always rounded when the palette is too far away from the edge of the display");
        }
        EXPECT_TRUE(storedAppearance().roundCornersOnScreenEdges);
        closeEditors();
    }
}

TEST_F(AppearanceTabCompositionTest, NameRowsFollowShowNamesAndKeepTheirStoredValues) {
    editor::AppearanceTab* tab = openAppearanceTab([](PaletteAppearance& a) {
        a.showNames = false;
        // Set to true while its row is hidden, to show that hiding the row does not reset the
        // value.
        a.allowNamesToOverlap = true;
    });
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->namesOverlapToggle()->isHidden());
    tab->namesToggle()->click();
    settle();
    EXPECT_TRUE(storedAppearance().showNames);
    EXPECT_FALSE(tab->namesOverlapToggle()->isHidden());
    EXPECT_TRUE(tab->namesOverlapToggle()->isChecked());
    tab->toolTipsToggle()->click();
    settle();
    EXPECT_EQ(storedAppearance().showToolTips, !PaletteAppearance::defaultPreset().showToolTips);
}

TEST_F(AppearanceTabCompositionTest, MaterialMenuListsItsGroupsInOrder) {
    editor::AppearanceTab* tab = openAppearanceTab();
    ASSERT_NE(tab, nullptr);
    const QStringList titles = tab->materialPicker()->listedTitles();
    EXPECT_EQ(titles.front(), "Dock");
    EXPECT_EQ(titles.back(), "Glass (Tinted)");
    const qsizetype system = titles.indexOf("Match System");
    // indexOf gives -1 for a missing title. Stopping here keeps the index below from going under
    // zero.
    ASSERT_GT(system, 0);
    EXPECT_EQ(titles[system - 1], "\u2014");
    EXPECT_EQ(titles[system + 1], "\u2014");
    ASSERT_TRUE(tab->materialPicker()->choose(static_cast<int>(PaletteMaterial::glassTinted)));
    settle();
    EXPECT_EQ(storedAppearance().material, PaletteMaterial::glassTinted);
}

} // namespace
} // namespace zelmar::app
