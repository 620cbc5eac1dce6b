// The editor's Appearance tab as the program opens it: the preset picker, the appearance preset
// sheet it raises over a custom appearance, and the corner and name rows, each writing through
// the palette model into the store.

#include "support/app/editor_tab_fixture.h"

#include "app/core/identity/application_description.h"
#include "central/zelmar_model.h"
#include "editor/sections/appearance/accent_color_picker.h"
#include "editor/sections/appearance/appearance_preset_actions.h"
#include "editor/sections/appearance/appearance_tab.h"
#include "editor/sections/appearance/item_size_override_notice.h"
#include "editor/sections/appearance/liquid_glass_override_row.h"
#include "editor/sections/appearance/name_style_controls.h"
#include "editor/view/palette_icon_sizing_section.h"
#include "editor/widgets/appearance/adjustable_appearance_row.h"
#include "editor/widgets/appearance/appearance_slider.h"
#include "editor/widgets/appearance/appearance_value_field.h"
#include "editor/widgets/appearance/color_swatch_button.h"
#include "editor/widgets/appearance/color_well.h"
#include "editor/widgets/menu_picker.h"
#include "editor/widgets/switch_toggle.h"
#include "editor/windows/headless_editor_window.h"
#include "palette_model/palette_model.h"
#include "platform/qt/qt_color.h"
#include "platform/sim/windows/world_windows.h"
#include "ui/views/disabled_reasons.h"

#include "support/qt/widget_pointer.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

// Drives the tab's own widgets and checks what reaches the palette's model, the stored
// configuration and the controls themselves. A test sets the starting appearance through
// openAppearanceTab(), acts on a control, calls settle() so the change has run its course, and
// then compares. Within one test the cases share a store, so presets saved earlier are still there
// later, and the loops that open a tab for each case close it with closeEditors() before the next
// one.
class AppearanceTabCompositionTest : public EditorTabTest {
protected:
    // Opens the Appearance tab of a new palette with the Default appearance changed by `adjust`.
    editor::AppearanceTab* openAppearanceTab(const std::function<void(PaletteAppearance&)>& adjust = {}) {
        PaletteConfiguration configuration = PaletteConfiguration::makeNew("Looks", record);
        // Set here and not left to makeNew(), so that a test which changes one field knows that
        // all the others equal defaultPreset(). The picker's Default entry and the comparisons
        // with defaultPreset() depend on that.
        configuration.appearance = PaletteAppearance::defaultPreset();
        // The default argument is an empty std::function, and calling one throws
        // std::bad_function_call. The change is made before the tab opens, so the tab's first
        // display already shows it.
        if (adjust) {
            adjust(configuration.appearance);
        }
        return openTab<editor::AppearanceTab>(configuration, editor::PalettesEditorTab::appearance);
    }
    // Returns a copy, so a test can keep the value from before an action and compare it with a
    // later call.
    PaletteAppearance storedAppearance() { return stored().appearance; }
};

// The preset picker tells its entries apart by value: the built-ins and Custom by the enum's
// integer, saved presets by their id as a string. An enum class does not convert to int by itself,
// hence the cast.
QVariant builtIn(AppearancePresetSelection::Kind kind) {
    return static_cast<int>(kind);
}

TEST_F(AppearanceTabCompositionTest, PresetPickerListsBuiltInsSavedPresetsAndCustomOnlyWhenItIs) {
    editor::AppearanceTab* tab = openAppearanceTab();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->presetPicker()->listedTitles(), (QStringList{"Default", "App Switcher", "Dock"}));
    EXPECT_EQ(tab->presetPicker()->currentValue(), builtIn(AppearancePresetSelection::Kind::defaultAppearancePreset));

    PaletteAppearance saved = PaletteAppearance::defaultPreset();
    // The two presets get different radii, 30 and 31, so that they are not the same appearance
    // saved twice.
    saved.cornerRadius = 30;
    ASSERT_TRUE(controller().store().saveAppearancePreset("Preset 10", saved));
    saved.cornerRadius = 31;
    // Saved after "Preset 10" but expected before it in the list. That rules out the order of
    // saving and also plain character order, where "1" sorts before "9".
    ASSERT_TRUE(controller().store().saveAppearancePreset("Preset 9", saved));
    PaletteConfiguration custom = model()->configuration();
    // Only the padding changes, while the saved presets differ from Default by their corner
    // radius. The result matches no preset, which is what brings the Custom entry into the list.
    custom.appearance.iconPadding = 3;
    model()->setConfiguration(custom);
    settle();
    // listedTitles() gives a separator as an em dash. The saved presets and Custom each bring
    // their own separator, so the plain list checked above has none.
    EXPECT_EQ(tab->presetPicker()->listedTitles(),
              (QStringList{"Default", "App Switcher", "Dock", "\u2014", "Preset 9", "Preset 10", "\u2014", "Custom"}));
    // Choosing "Custom" changes nothing.
    ASSERT_TRUE(tab->presetPicker()->choose(builtIn(AppearancePresetSelection::Kind::customAppearance)));
    settle();
    EXPECT_EQ(model()->configuration().appearance.iconPadding, 3);
    EXPECT_EQ(storedOnDisplay().appearance.iconPadding, 3);
    // Choosing the entry that already describes the palette must not raise the sheet that asks
    // about losing a custom appearance.
    EXPECT_FALSE(tab->appearancePresetSheetRequest());
}

TEST_F(AppearanceTabCompositionTest, ChoosingABuiltInKeepsTheClampedIconSizeAndASavedPresetBringsItsOwn) {
    PaletteAppearance savedLooks = PaletteAppearance::appSwitcherPreset();
    savedLooks.iconSize = 100;
    // The palette differs from Default in its icon size alone. The choice made below goes through
    // without a sheet, so a changed icon size by itself does not count as a custom appearance.
    editor::AppearanceTab* tab = openAppearanceTab([](PaletteAppearance& a) { a.iconSize = 200; });
    ASSERT_NE(tab, nullptr);
    const std::optional<AppearancePreset> preset = controller().store().saveAppearancePreset("Saved", savedLooks);
    ASSERT_TRUE(preset);
    settle();
    // Saved presets are chosen by id, not by name.
    ASSERT_TRUE(tab->presetPicker()->choose(QString::fromStdString(preset->id.uuidString())));
    settle();
    EXPECT_EQ(model()->configuration().appearance.iconSize, 100) << "a saved preset applies its icon size as saved";
    EXPECT_EQ(model()->configuration().appearance.material, savedLooks.material);
    ASSERT_TRUE(tab->presetPicker()->choose(builtIn(AppearancePresetSelection::Kind::defaultAppearancePreset)));
    settle();
    // The 100 came from the saved preset. A built-in replaces the padding and the material but
    // leaves the icon size alone, so the size in use before the choice survives it.
    EXPECT_EQ(model()->configuration().appearance.iconSize, 100);
    EXPECT_EQ(model()->configuration().appearance.iconPadding, PaletteAppearance::defaultPreset().iconPadding);
    EXPECT_EQ(model()->configuration().appearance.material, PaletteAppearance::defaultPreset().material);
    EXPECT_EQ(storedOnDisplay().appearance, model()->configuration().appearance) << "the store keeps what is shown";
    EXPECT_FALSE(tab->appearancePresetSheetRequest());
}

TEST_F(AppearanceTabCompositionTest, PresetOverACustomAppearanceAsksFirstAndSavesUnderASuggestedName) {
    struct Case {
        const char* label;
        // Called while the sheet is in its confirmingSwitch phase. A case that goes on to naming
        // has to click Save As first.
        std::function<void(editor::AppearancePresetSheet&)> decide;
        bool switches;
        bool saves;
    };
    const std::vector<Case> cases{
        {"Don't Save", [](editor::AppearancePresetSheet& s) { s.dontSaveButton()->click(); }, true, false},
        {"Cancel", [](editor::AppearancePresetSheet& s) { s.confirmCancelButton()->click(); }, false, false},
        {"Save As, then Cancel",
         [](editor::AppearancePresetSheet& s) {
             s.saveAsButton()->click();
             // Cancelling the naming step drops the switch as well: the case expects neither a new
             // preset nor a changed palette.
             s.namingCancelButton()->click();
         },
         false, false},
        {"Save As, then Save",
         [](editor::AppearancePresetSheet& s) {
             s.saveAsButton()->click();
             EXPECT_EQ(s.nameField()->text(), "My Appearance Preset 1");
             // The suggested name is selected as a whole, so typing replaces it.
             EXPECT_EQ(s.nameField()->selectedText(), "My Appearance Preset 1");
             s.saveButton()->click();
         },
         true, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        // The cases share one store. A preset left by a saving case would equal the appearance
        // built below, so the palette would no longer be custom and no sheet would come up. The
        // condition keeps index 0 from being read when the list is empty.
        controller().store().removeAppearancePreset(
            controller().store().appearancePresets().empty() ? Uuid() : controller().store().appearancePresets()[0].id);
        editor::AppearanceTab* tab = openAppearanceTab([](PaletteAppearance& a) { a.iconPadding = 3; });
        ASSERT_NE(tab, nullptr);
        // Kept for two checks: that nothing switches before the decision, and that a saved preset
        // holds the appearance from before the switch to Dock.
        const PaletteAppearance custom = storedAppearance();
        ASSERT_TRUE(tab->presetPicker()->choose(builtIn(AppearancePresetSelection::Kind::dockAppearancePreset)));
        settle();
        // These are assertions because the lines below dereference the sheet. Without one the test
        // has to stop here.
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
            // The preset must hold the custom appearance and not Dock's, so saving has to take its
            // values before the palette switches.
            EXPECT_EQ(controller().store().appearancePresets()[0].appearance, custom);
            EXPECT_NE(tab->presetPicker()->listedTitles().indexOf("My Appearance Preset 1"), -1);
        }
        closeEditors();
    }
}

TEST_F(AppearanceTabCompositionTest, PresetNamesThatCannotBeSavedKeepSaveDisabledWithTheirReason) {
    editor::AppearanceTab* tab = openAppearanceTab();
    ASSERT_NE(tab, nullptr);
    // With "Café" taken, "CAFE" below is refused, so names are compared without regard to case or
    // accents.
    ASSERT_TRUE(controller().store().saveAppearancePreset("Café", PaletteAppearance::appSwitcherPreset()));
    settle();
    // Raises the sheet without a click on the picker or on Save Appearance As. With the request's
    // last field empty the sheet starts in the naming phase, and there is no switch to confirm.
    tab->setAppearancePresetSheetRequest(
        editor::AppearancePresetSheetRequest{Uuid::random(), model(), storedAppearance(), std::nullopt});
    editor::AppearancePresetSheet* sheet = tab->presetSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->phase(), editor::AppearancePresetSheet::Phase::naming);
    struct Case {
        QString name;
        bool savable;
        // Empty where the case fixes no wording. A refused name is then checked for agreement: the
        // button's reason, the sheet's validation message and its message line must all say the
        // same.
        std::optional<QString> reason;
    };
    // The refused names are a blank one, one that clashes with a saved preset, one that clashes
    // with a built-in title, and one of 81 characters. "Evening" comes last, which shows that Save
    // becomes available again after refusals.
    for (const Case& test : {Case{"   ", false, QString("Enter a name for the appearance preset")},
                             Case{"CAFE", false, std::nullopt}, Case{"Dock", false, std::nullopt},
                             Case{QString(81, 'x'), false, std::nullopt}, Case{"Evening", true, std::nullopt}}) {
        SCOPED_TRACE(test.name.toStdString());
        // There is no settle() before the checks, so Save's state has to follow the text at once.
        sheet->nameField()->setText(test.name);
        EXPECT_EQ(ui::isControlEnabled(*sheet->saveButton()), test.savable);
        if (test.reason) {
            EXPECT_EQ(ui::disabledControlReason(*sheet->saveButton()), test.reason);
        } else if (!test.savable) {
            EXPECT_EQ(ui::disabledControlReason(*sheet->saveButton()), sheet->validationMessage());
            EXPECT_EQ(sheet->messageLine()->text(), sheet->validationMessage());
        }
    }
    // Clearing the request is what dismisses the sheet. The one preset still stored is "Café":
    // "Evening" could have been saved, but Save was never clicked.
    tab->setAppearancePresetSheetRequest(std::nullopt);
    EXPECT_EQ(tab->presetSheet(), nullptr);
    EXPECT_EQ(controller().store().appearancePresets().size(), 1U) << "a dismissed sheet saved";
}

// The two actions follow what the appearance matches. For a built-in, saving is disabled and
// Delete is hidden; for a custom appearance saving is enabled; for a saved preset Delete takes the
// place of Save Appearance As.
TEST_F(AppearanceTabCompositionTest, SaveAppearanceAsNamesTheCustomAppearanceAndIsDisabledForAPreset) {
    editor::AppearanceTab* tab = openAppearanceTab();
    ASSERT_NE(tab, nullptr);
    editor::AppearancePresetActions* actions = tab->presetActions();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->deleteButton()->isHidden());
    EXPECT_EQ(actions->saveAsButton()->text(), "Save Appearance As\u2026");
    EXPECT_EQ(ui::disabledControlReason(*actions->saveAsButton()),
              "The current appearance settings match an existing preset")
        << "the Default appearance";

    PaletteConfiguration custom = model()->configuration();
    custom.appearance.iconPadding = 3;
    model()->setConfiguration(custom);
    settle();
    EXPECT_TRUE(ui::isControlEnabled(*actions->saveAsButton()));
    actions->saveAsButton()->click();
    settle();
    editor::AppearancePresetSheet* sheet = tab->presetSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->phase(), editor::AppearancePresetSheet::Phase::naming) << "no switch to confirm";
    sheet->nameField()->setText("Evening");
    sheet->saveButton()->click();
    settle();
    ASSERT_EQ(controller().store().appearancePresets().size(), 1U);
    EXPECT_EQ(controller().store().appearancePresets()[0].name, "Evening");
    EXPECT_EQ(controller().store().appearancePresets()[0].appearance, model()->configuration().appearance);
    EXPECT_EQ(model()->configuration().appearance.iconPadding, 3) << "the palette keeps its appearance";
    // The palette itself did not change. Its appearance now equals a stored preset, and that alone
    // swaps the two buttons.
    EXPECT_TRUE(actions->saveAsButton()->isHidden());
    EXPECT_FALSE(actions->deleteButton()->isHidden()) << "the appearance is now the saved preset";
}

TEST_F(AppearanceTabCompositionTest, DeletingTheSavedPresetAsksFirstAndLeavesThePaletteAsItIs) {
    PaletteAppearance looks = PaletteAppearance::defaultPreset();
    looks.iconPadding = 3;
    const std::optional<AppearancePreset> preset = controller().store().saveAppearancePreset("Evening", looks);
    ASSERT_TRUE(preset);
    // The palette is given no link to the preset. It is built with the same values, and equal
    // values are enough for the tab to offer Delete.
    editor::AppearanceTab* tab = openAppearanceTab([](PaletteAppearance& a) { a.iconPadding = 3; });
    ASSERT_NE(tab, nullptr);
    editor::AppearancePresetActions* actions = tab->presetActions();
    EXPECT_TRUE(actions->saveAsButton()->isHidden());
    ASSERT_FALSE(actions->deleteButton()->isHidden());
    EXPECT_EQ(actions->deleteButton()->text(), "Delete Appearance Preset");

    // Cancelling comes first because confirming removes the preset, after which the Delete button
    // is hidden and there is nothing left to ask about.
    for (const bool confirms : {false, true}) {
        SCOPED_TRACE(confirms ? "confirmed" : "cancelled");
        actions->deleteButton()->click();
        QMessageBox* question = actions->deleteConfirmation();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->text(), "Delete the \u201CEvening\u201D appearance preset?");
        EXPECT_EQ(question->informativeText(), "This appearance preset will be permanently removed.");
        // Found by role, so the test does not depend on the order in which the message box holds
        // its buttons. It stays null if no button has the role, which the assertion below catches
        // before the click.
        QAbstractButton* answer = nullptr;
        for (QAbstractButton* button : question->buttons()) {
            if (question->buttonRole(button) == (confirms ? QMessageBox::DestructiveRole : QMessageBox::RejectRole)) {
                answer = button;
            }
        }
        ASSERT_NE(answer, nullptr);
        if (confirms) {
            EXPECT_EQ(answer->text(), "Delete Appearance Preset");
        }
        answer->click();
        settle();
        // The closed question must be gone, so that the next round's deleteConfirmation() cannot
        // return the old one.
        EXPECT_EQ(actions->deleteConfirmation(), nullptr);
        EXPECT_EQ(controller().store().appearancePresets().empty(), confirms);
    }
    EXPECT_EQ(storedAppearance(), looks) << "the palette keeps its own copy";
    // With the preset gone, the unchanged values match nothing, so the same palette now counts as
    // custom and can be saved again.
    EXPECT_EQ(tab->presetPicker()->currentValue(), builtIn(AppearancePresetSelection::Kind::customAppearance));
    EXPECT_TRUE(ui::isControlEnabled(*actions->saveAsButton()));
    EXPECT_TRUE(actions->deleteButton()->isHidden());
}

TEST_F(AppearanceTabCompositionTest, NameStyleAndPresetActionControlsOpenTheirHelp) {
    // Names are on but the colour mode is not custom, so the custom colour well is hidden. Its
    // help can still be tested because the action is triggered directly and not through a click.
    editor::AppearanceTab* tab = openAppearanceTab([](PaletteAppearance& a) { a.showNames = true; });
    ASSERT_NE(tab, nullptr);
    const std::vector<std::pair<QWidget*, std::string>> controls{
        {tab->nameStyle()->customColorWell(), "name-style-custom"},
        {tab->nameStyle()->colorModePicker(), "name-style"},
        {tab->nameStyle()->textSizeField(), "name-size"},
        {tab->nameStyle()->weightPicker(), "name-weight"},
        {tab->presetActions()->saveAsButton(), "save-appearance-preset"},
        {tab->presetActions()->deleteButton(), "delete-appearance-preset"},
    };
    for (const auto& [control, anchor] : controls) {
        SCOPED_TRACE(anchor);
        ASSERT_EQ(control->actions().size(), 1);
        // Forgets the calls of the control before, so that the count of one below belongs to this
        // control alone.
        world->calls().clear();
        control->actions().front()->trigger();
        settle();
        const std::vector<platform::sim::Call> opened = world->calls().named("Workspace.open");
        ASSERT_EQ(opened.size(), 1U);
        ASSERT_FALSE(opened[0].arguments.empty());
        EXPECT_TRUE(opened[0].arguments[0].ends_with("#" + anchor)) << opened[0].arguments[0];
    }
}

TEST_F(AppearanceTabCompositionTest, CornerRadiusStoresWholeNumbersWithinTheModesRange) {
    editor::AppearanceTab* tab = openAppearanceTab([](PaletteAppearance& a) {
        // The corner style must be one that has a radius: with square, chosen at the end of this
        // test, the radius row is hidden. The two radii start at different values, 12 and 15, so
        // it is clear which of them the field shows.
        a.cornerStyle = PaletteCornerStyle::squircle;
        a.cornerRadius = 12;
        a.cornerRadiusPercent = 15;
    });
    ASSERT_NE(tab, nullptr);
    editor::AppearanceValueField* field = tab->cornerRadiusRow()->valueField();
    const auto type = [&](const QString& text) {
        field->field()->setText(text);
        // QLineEdit does not emit editingFinished when its text is set by code, so the signal that
        // ends the user's typing is sent by hand.
        Q_EMIT field->field()->editingFinished();
        settle();
    };
    struct Case {
        const char* typed;
        double size;
    };
    // Sizes are rounded to whole points and kept from 0 to 64: 70 becomes 64, 12.6 becomes 13 and
    // -5 becomes 0. A half goes up, so 12.5 becomes 13; as 0 was stored just before, that 13 must
    // come from this entry.
    for (const Case& test : {Case{"70", 64}, Case{"12.6", 13}, Case{"-5", 0}, Case{"12.5", 13}}) {
        SCOPED_TRACE(test.typed);
        type(test.typed);
        EXPECT_EQ(storedAppearance().cornerRadius, test.size);
    }
    EXPECT_EQ(field->unitLabel()->text(), "pt");
    EXPECT_EQ(field->field()->accessibleName(), "Corner Radius");
    ASSERT_TRUE(tab->cornerRadiusModePicker()->choose(static_cast<int>(PaletteCornerRadiusMode::percent)));
    settle();
    EXPECT_EQ(field->field()->text(), "15") << "percent mode shows the stored percentage";
    EXPECT_EQ(field->unitLabel()->text(), "%");
    EXPECT_EQ(field->field()->accessibleName(), "Corner Radius Percent");
    EXPECT_EQ(field->stepper()->accessibleName(), "Corner Radius Percent");
    type("75");
    // The same field now writes the percentage, whose upper limit is 50, so 75 is stored as 50.
    // The size keeps the 13 left by the last case above.
    EXPECT_EQ(storedAppearance().cornerRadiusPercent, 50);
    EXPECT_EQ(storedAppearance().cornerRadius, 13) << "the other mode's radius changed";
    // Calls the slider's handler with a fraction, which skips the text field. The slider's own
    // path must round too, and 20.5 becomes 21.
    tab->cornerRadiusRow()->slider()->onValueChanged(20.5);
    settle();
    EXPECT_EQ(storedAppearance().cornerRadiusPercent, 21) << "the slider stored a fraction";

    ASSERT_TRUE(tab->cornerStylePicker()->choose(static_cast<int>(PaletteCornerStyle::square)));
    settle();
    EXPECT_TRUE(tab->cornerRadiusRow()->isHidden());
    EXPECT_TRUE(tab->roundCornersToggle()->parentWidget()->isHidden());
}

TEST_F(AppearanceTabCompositionTest, RoundCornersOnScreenEdgesWaitsForThePaletteToTouchItsEdge) {
    struct Case {
        double margin;
        bool enabled;
    };
    // The two margins lie on either side of the limit: at 2 the palette still counts as touching
    // its edge, at 2.5 it does not.
    for (const Case& test : {Case{2, true}, Case{2.5, false}}) {
        SCOPED_TRACE(test.margin);
        editor::AppearanceTab* tab = openAppearanceTab([&](PaletteAppearance& a) {
            a.margin = test.margin;
            a.roundCornersOnScreenEdges = true;
        });
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(ui::isControlEnabled(*tab->roundCornersToggle()), test.enabled);
        // The stored choice is on in both cases, yet the disabled toggle shows off. What it shows
        // therefore depends on the margin as well as on the stored value.
        EXPECT_EQ(tab->roundCornersToggle()->isChecked(), test.enabled);
        EXPECT_EQ(tab->roundCornersNote()->isHidden(), test.enabled);
        if (!test.enabled) {
            EXPECT_EQ(ui::disabledControlReason(*tab->roundCornersToggle()),
                      "Corners are always rounded when the palette is too far away from the edge of the display");
        }
        // Showing the toggle as off must not write that back, or the user's choice would be lost
        // once the palette is moved to its edge again.
        EXPECT_TRUE(storedAppearance().roundCornersOnScreenEdges);
        closeEditors();
    }
}

TEST_F(AppearanceTabCompositionTest, NameRowsFollowShowNamesAndKeepTheirStoredValues) {
    editor::AppearanceTab* tab = openAppearanceTab([](PaletteAppearance& a) {
        a.showNames = false;
        // Stored as on while names are off, so that the row has a value to bring back. When it
        // appears it must be checked without a further click.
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
    // indexOf() gives -1 for a missing title, and 0 would leave no entry before it. Asserting more
    // than 0 rules out both before the neighbour at system - 1 is read.
    ASSERT_GT(system, 0);
    EXPECT_EQ(titles[system - 1], "\u2014");
    EXPECT_EQ(titles[system + 1], "\u2014");
    ASSERT_TRUE(tab->materialPicker()->choose(static_cast<int>(PaletteMaterial::glassTinted)));
    settle();
    EXPECT_EQ(storedAppearance().material, PaletteMaterial::glassTinted);
}

// Types into a value field as the user does and settles.
void typeInto(editor::AppearanceValueField& field, const QString& text) {
    field.field()->setText(text);
    // Only ends the edit. Callers call settle() themselves before they look at the stored value.
    Q_EMIT field.field()->editingFinished();
}

TEST_F(AppearanceTabCompositionTest, NameRowsGateOnShowNamesAndStoreWholeValuesInTheirRanges) {
    editor::AppearanceTab* tab = openAppearanceTab([](PaletteAppearance& a) { a.showNames = false; });
    ASSERT_NE(tab, nullptr);
    editor::NameLineLimitControls* lineLimit = tab->nameLineLimit();
    // With names off, the line limit stays in view but is disabled with a reason and a dimmed
    // label, while the name style row is hidden altogether.
    EXPECT_EQ(ui::disabledControlReason(*lineLimit->field()), "Turn on \u201CShow names\u201D to change this setting");
    EXPECT_EQ(lineLimit->label()->foregroundRole(), QPalette::PlaceholderText);
    EXPECT_TRUE(tab->nameStyleRow()->isHidden());
    tab->namesToggle()->click();
    settle();
    EXPECT_TRUE(ui::isControlEnabled(*lineLimit->field()));
    EXPECT_FALSE(tab->nameStyleRow()->isHidden());

    struct Case {
        const char* typed;
        double stored;
    };
    // The line limit is kept from 1 to 5, so 7 becomes 5 and 0 becomes 1, while 3 is stored as
    // typed.
    for (const Case& test : {Case{"7", 5}, Case{"0", 1}, Case{"3", 3}}) {
        SCOPED_TRACE(test.typed);
        typeInto(*lineLimit->field(), test.typed);
        settle();
        EXPECT_EQ(storedAppearance().nameLineLimit, test.stored);
    }
    // The text size is rounded and kept from 6 to 24: 12.5 becomes 13, 30 becomes 24 and 3 becomes
    // 6. A negative entry must not get below the minimum either, so -2.5 leaves 6.
    for (const Case& test : {Case{"12.5", 13}, Case{"30", 24}, Case{"3", 6}, Case{"-2.5", 6}}) {
        SCOPED_TRACE(test.typed);
        typeInto(*tab->nameStyle()->textSizeField(), test.typed);
        settle();
        EXPECT_EQ(storedAppearance().nameTextSize, test.stored);
    }
}

TEST_F(AppearanceTabCompositionTest, TheCustomNameColourShowsOnlyInCustomModeAndKeepsItsColour) {
    editor::AppearanceTab* tab = openAppearanceTab([](PaletteAppearance& a) { a.showNames = true; });
    ASSERT_NE(tab, nullptr);
    editor::NameStyleControls* style = tab->nameStyle();
    EXPECT_EQ(style->colorModePicker()->listedTitles(),
              (QStringList{"Auto", "Dark", "Light", "Stencil (Light)", "Stencil (Dark)", "\u2014", "Custom"}));
    EXPECT_TRUE(style->customColorWell()->isHidden());
    ASSERT_TRUE(style->colorModePicker()->choose(static_cast<int>(NameTextColorMode::custom)));
    settle();
    EXPECT_FALSE(style->customColorWell()->isHidden());
    EXPECT_EQ(style->customColorWell()->color(), QColor(Qt::white)) << "never set, it shows white";
    style->customColorWell()->pick(QColor::fromRgbF(1, 0, 0, 0.5f));
    settle();
    ASSERT_TRUE(storedAppearance().nameTextCustomColor);
    const Color picked = storedAppearance().resolvedNameTextCustomColor();
    EXPECT_EQ(picked.red, 1);
    // Compared with a tolerance because the alpha passes through QColor, which holds its channels
    // as 16-bit integers and cannot represent 0.5 exactly.
    EXPECT_NEAR(picked.alpha, 0.5, 0.01);
    ASSERT_TRUE(style->colorModePicker()->choose(static_cast<int>(NameTextColorMode::dark)));
    settle();
    EXPECT_TRUE(style->customColorWell()->isHidden());
    // Leaving custom mode hides the well but does not clear the optional, so returning to Custom
    // can bring the picked colour back.
    EXPECT_TRUE(storedAppearance().nameTextCustomColor) << "the custom colour stays stored";
}

TEST_F(AppearanceTabCompositionTest, GlassTintAndLiquidGlassRowsFollowTheMaterial) {
    editor::AppearanceTab* tab =
        openAppearanceTab([](PaletteAppearance& a) { a.material = PaletteMaterial::glassTinted; });
    ASSERT_NE(tab, nullptr);
    EXPECT_FALSE(tab->glassTintWell()->isHidden());
    EXPECT_NEAR(tab->glassTintWell()->color().alphaF(), 0.5, 0.01) << "the accent colour at half opacity";
    // The well shows a colour worked out from the accent colour while the optional is still empty.
    // Opening the tab must not turn that shown colour into a stored one.
    EXPECT_FALSE(storedAppearance().glassTintColor) << "nothing is stored until a colour is picked";
    tab->glassTintWell()->pick(QColor::fromRgbF(0, 0, 1, 0.25f));
    settle();
    ASSERT_TRUE(storedOnDisplay().appearance.glassTintColor);
    EXPECT_NEAR(storedOnDisplay().appearance.resolvedGlassTintColor({}).alpha, 0.25, 0.01);
    EXPECT_TRUE(tab->liquidGlassOverrideRow()->isHidden());

    struct Case {
        PaletteMaterial material;
        bool showsOverride;
    };
    // The simulated Mac runs the system before the newest Dock material.
    for (const Case& test : {Case{PaletteMaterial::dockMacOS27, true}, Case{PaletteMaterial::dock, false},
                             Case{PaletteMaterial::dockMacOS26, false}, Case{PaletteMaterial::light, false}}) {
        ASSERT_TRUE(tab->materialPicker()->choose(static_cast<int>(test.material)));
        settle();
        EXPECT_EQ(!tab->liquidGlassOverrideRow()->isHidden(), test.showsOverride) << static_cast<int>(test.material);
        // None of the four materials is tinted glass, so the tint well stays hidden in each case,
        // even though a tint was stored above.
        EXPECT_TRUE(tab->glassTintWell()->isHidden());
    }
}

TEST_F(AppearanceTabCompositionTest, LiquidGlassOverrideStoresClampedAmountsAndExplainsItsSwitch) {
    editor::AppearanceTab* tab = openAppearanceTab([](PaletteAppearance& a) {
        a.material = PaletteMaterial::dockMacOS27;
        // The amount is stored as a fraction from 0 to 1 and shown as a whole percentage: 0.125 is
        // 12.5 percent, which the field shows as 13.
        a.liquidGlassOverrideAmount = 0.125;
    });
    ASSERT_NE(tab, nullptr);
    editor::LiquidGlassOverrideRow* row = tab->liquidGlassOverride();
    EXPECT_EQ(row->percentField()->field()->text(), "13");
    EXPECT_EQ(ui::disabledControlReason(*row->slider()), "Turn on the Liquid Glass override to adjust its amount");
    EXPECT_TRUE(ui::isControlEnabled(*row->switchToggle()));
    row->switchToggle()->click();
    settle();
    EXPECT_TRUE(storedOnDisplay().appearance.liquidGlassOverrideEnabled);
    EXPECT_TRUE(ui::isControlEnabled(*row->slider()));
    typeInto(*row->percentField(), "150");
    settle();
    // 150 percent is cut to 100 and stored as 1. The field must then show the amount in force and
    // not the text that was typed.
    EXPECT_EQ(storedOnDisplay().appearance.liquidGlassOverrideAmount, 1);
    EXPECT_EQ(row->percentField()->field()->text(), "100");
    typeInto(*row->percentField(), "-5");
    settle();
    EXPECT_EQ(storedOnDisplay().appearance.liquidGlassOverrideAmount, 0);
    row->switchToggle()->click();
    settle();
    EXPECT_EQ(storedOnDisplay().appearance.liquidGlassOverrideAmount, 0) << "turning it off keeps the amount";
}

TEST_F(AppearanceTabCompositionTest, AccentSwatchesWaitForMatchSystemToBeOffAndSetOnlyTheChoice) {
    editor::AppearanceTab* tab = openAppearanceTab([](PaletteAppearance& a) {
        a.accentColorMatchSystem = true;
        a.accentColor = AccentColorChoice::green;
    });
    ASSERT_NE(tab, nullptr);
    editor::AccentColorPicker* accent = tab->accentColorPicker();
    EXPECT_EQ(ui::disabledControlReason(*accent->swatchRow()),
              "Turn off \u201CMatch system accent color\u201D to choose a color");
    // Green is the stored choice, but while the system's accent colour is in use no swatch may
    // look chosen. Turning the match off below reveals green without another click.
    EXPECT_FALSE(accent->swatch(AccentColorChoice::green)->isSelected());
    EXPECT_EQ(accent->swatch(AccentColorChoice::graphite)->accessibleName(), "graphite");
    EXPECT_EQ(accent->swatch(AccentColorChoice::graphite)->color(),
              platform::qt::toQColor(systemColor(AccentColorChoice::graphite, {})));
    accent->matchSystemToggle()->click();
    settle();
    EXPECT_FALSE(storedAppearance().accentColorMatchSystem);
    EXPECT_TRUE(accent->swatch(AccentColorChoice::green)->isSelected());
    EXPECT_TRUE(ui::isControlEnabled(*accent->swatchRow()));
    accent->swatch(AccentColorChoice::pink)->click();
    settle();
    EXPECT_EQ(storedAppearance().accentColor, AccentColorChoice::pink);
    EXPECT_FALSE(storedAppearance().accentColorMatchSystem);
    EXPECT_TRUE(accent->swatch(AccentColorChoice::pink)->isSelected());
    EXPECT_FALSE(accent->swatch(AccentColorChoice::green)->isSelected());
}

TEST_F(AppearanceTabCompositionTest, IndicatorsAreThePalettesAndMagnificationStoresAClampedFraction) {
    editor::AppearanceTab* tab = openAppearanceTab([](PaletteAppearance& a) {
        a.magnificationEnabled = false;
        a.magnificationAmount = 0.5;
    });
    ASSERT_NE(tab, nullptr);
    // This flag belongs to the palette's configuration and not to its appearance, so toggling it
    // must leave the appearance equal to the copy taken below. That also keeps it from turning a
    // preset into a custom appearance.
    const bool indicators = stored().showsRunningApplicationIndicators;
    const PaletteAppearance before = storedAppearance();
    tab->runningIndicatorsToggle()->click();
    settle();
    EXPECT_EQ(stored().showsRunningApplicationIndicators, !indicators);
    EXPECT_EQ(storedAppearance(), before) << "a palette setting, not an appearance one";
    tab->animateOpeningToggle()->click();
    settle();
    EXPECT_EQ(storedAppearance().animateOpeningApplications, !before.animateOpeningApplications);

    editor::AdjustableAppearanceRow* magnification = tab->magnificationRow();
    EXPECT_EQ(ui::disabledControlReason(*magnification->valueField()),
              "Turn on \u201CMagnification\u201D to adjust its value");
    magnification->switchToggle()->click();
    settle();
    EXPECT_TRUE(storedAppearance().magnificationEnabled);
    struct Case {
        const char* typed;
        double amount;
    };
    // The field works in whole percent from 1 to 100 and the store holds the fraction: 37.6
    // becomes 38 and is stored as 0.38, 0 becomes 1 and is stored as 0.01, 250 becomes 100 and is
    // stored as 1.
    for (const Case& test : {Case{"37.6", 0.38}, Case{"0", 0.01}, Case{"250", 1}}) {
        SCOPED_TRACE(test.typed);
        typeInto(*magnification->valueField(), test.typed);
        settle();
        EXPECT_DOUBLE_EQ(storedAppearance().magnificationAmount, test.amount);
    }
    magnification->switchToggle()->click();
    settle();
    EXPECT_FALSE(storedAppearance().magnificationEnabled);
    EXPECT_DOUBLE_EQ(storedAppearance().magnificationAmount, 1) << "turning it off keeps the amount";
}

TEST_F(AppearanceTabCompositionTest, TheIconSizeSliderSizesThePaletteLiveThroughItsWindowsAndKeepsTheResult) {
    editor::AppearanceTab* tab = openAppearanceTab([](PaletteAppearance& a) { a.iconSize = 48; });
    ASSERT_NE(tab, nullptr);
    editor::AppearanceSlider* slider = tab->iconSizingSection()->iconSizeRow()->slider();
    ASSERT_NE(slider, nullptr);
    // Gives the slider a known size, so that the points pressed below, x at 150 and then 180 with
    // y at 10, lie inside it.
    slider->resize(200, 20);
    const std::shared_ptr<PaletteModel> palette = model();
    ASSERT_NE(palette, nullptr);
    ASSERT_FALSE(palette->hasIconSizingSession());

    // The press, the move and the release are separate steps because each has its own effect: the
    // press opens the sizing session, the move changes only the live size, and the release stores
    // the result and ends the session.
    test_support::press(*slider, QPoint(150, 10));
    settle();
    EXPECT_TRUE(palette->hasIconSizingSession()) << "the press began no sizing session of the palette's window";
    test_support::moveHeld(*slider, QPoint(180, 10));
    settle();
    // Read from the slider and not written as a number, so the test does not depend on how
    // positions map to sizes. The model, and after the release the store, must agree with exactly
    // this value.
    const double dragged = slider->shownValue();
    EXPECT_GT(dragged, 48);
    EXPECT_DOUBLE_EQ(palette->layoutMetrics().iconSize, dragged) << "the palette does not show the dragged size";
    EXPECT_EQ(storedOnDisplay().appearance.iconSize, 48) << "a live value was stored before the release";
    test_support::release(*slider, QPoint(180, 10));
    settle();
    EXPECT_FALSE(palette->hasIconSizingSession()) << "the release ended no session";
    EXPECT_DOUBLE_EQ(storedOnDisplay().appearance.iconSize, dragged) << "the session's result was not kept";
    EXPECT_DOUBLE_EQ(palette->layoutMetrics().iconSize, dragged);
}

TEST_F(AppearanceTabCompositionTest, TheSizeNoticeUnderTheIconSizeRowShowsOnlyWhileItemsAreDrawnSmallerThanSet) {
    editor::AppearanceTab* tab = openAppearanceTab([](PaletteAppearance& a) { a.iconSize = 64; });
    ASSERT_NE(tab, nullptr);
    editor::PaletteIconSizingSection* sizing = tab->iconSizingSection();
    ASSERT_NE(sizing, nullptr);
    editor::ItemSizeOverrideNotice* notice = sizing->itemSizeNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->parentWidget(), sizing->iconSizeRow()) << "the notice is not the icon size row's accessory";
    EXPECT_EQ(sizing->iconSizeRow()->label()->text(), "Icon Size");
    EXPECT_TRUE(notice->isHidden()) << "the palette fits at its size";
    // Guards the call to front(), which must not be used on an empty list. The help action is
    // triggered while the notice itself is still hidden.
    ASSERT_FALSE(notice->actions().isEmpty());
    notice->actions().front()->trigger();
    settle();
    const std::vector<platform::sim::SimWindow> windows = world->windows().list();
    EXPECT_TRUE(std::any_of(windows.begin(), windows.end(), [](const platform::sim::SimWindow& shown) {
        return shown.title == helpPageURL("icon-size");
    })) << "the notice's help opens no icon size help page";

    // Too many large items for the display: the palette draws them smaller.
    PaletteConfiguration crowded = model()->configuration();
    crowded.appearance.iconSize = 256;
    std::vector<PaletteItem> spacers;
    for (int index = 0; index < 12; ++index) {
        spacers.push_back(PaletteItem::makeSpacer(PaletteSpacerKind::regular, Uuid::random()));
    }
    crowded.items = spacers;
    // Changes the palette under the open tab, so the same notice that was hidden above has to
    // appear without the tab being opened again.
    model()->setConfiguration(crowded);
    settle();
    const PaletteMetrics metrics = model()->layoutMetrics();
    // The notice depends on the palette really being scaled down. If the items fitted, the checks
    // below would mean nothing, so the test stops here. The limit of 0.999 keeps a tiny rounding
    // difference from counting as smaller.
    ASSERT_LT(metrics.runtimeScale(), 0.999);
    EXPECT_FALSE(notice->isHidden());
    EXPECT_FALSE(notice->icon()->pixmap().isNull()) << "the information symbol";
    // The number shown is the configured size times the scale, rounded to whole points. A scale of
    // 0.3, for example, gives 256 * 0.3 = 76.8, shown as 77.
    EXPECT_EQ(notice->text()->text(),
              QString("Items are temporarily shown at %1 points instead of the configured value due to space "
                      "constraints.")
                  .arg(std::round(256 * metrics.runtimeScale())));
}

} // namespace
} // namespace zelmar::app
