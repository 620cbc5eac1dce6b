// The editor's General tab as the program opens it: each row shows the palette model's settings
// and writes through the palette model, so what it sets is what the store keeps.

#include "support/app/editor_tab_fixture.h"

#include "central/zelmar_model.h"
#include "editor/sections/general/general_tab.h"
#include "editor/sections/general/palette_auto_hide_timing_row.h"
#include "editor/view/palettes_editor_view.h"
#include "editor/widgets/appearance/appearance_value_field.h"
#include "editor/widgets/choice_buttons.h"
#include "editor/widgets/menu_picker.h"
#include "editor/widgets/switch_toggle.h"
#include "editor/windows/headless_editor_window.h"
#include "palette_model/palette_model.h"
#include "platform/sim/ui/world_user_interface.h"
#include "settings/reservation/space_reservation_setting_view.h"
#include "ui/views/disabled_reasons.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

// Drives the widgets of the General tab and checks that what they set reaches the palette that is
// stored. A test seeds a palette configuration, opens the tab on it, acts on a picker, toggle,
// stepper or button, and calls settle() before it reads the result back from the store, the model
// or the widget. Some tests go the other way and change the model, to see the widget follow it.
// Several tests walk a table of steps in which a step starts from the state the one before it
// left, so the rows cannot be reordered freely.
class GeneralTabCompositionTest : public EditorTabTest {
protected:
    // Opens the General tab of a new palette made by `adjust`.
    editor::GeneralTab* openGeneralTab(const std::function<void(PaletteConfiguration&)>& adjust = {}) {
        // The palette is made for the fixture's display and adjusted before the tab opens, so the
        // tab's first showing already has the seeded values.
        PaletteConfiguration configuration = PaletteConfiguration::makeNew("General", record);
        if (adjust) {
            adjust(configuration);
        }
        return openTab<editor::GeneralTab>(configuration, editor::PalettesEditorTab::general);
    }
};

// One tab serves all the kinds in turn: choose the kind, press Add, then compare the stored items.
// A Shortcut goes another way, since pressing Add must leave the items alone and raise a picker
// request.
TEST_F(GeneralTabCompositionTest, AddItemsAddsTheChosenKindOrRaisesTheShortcutPicker) {
    editor::GeneralTab* tab = openGeneralTab();
    ASSERT_NE(tab, nullptr);
    editor::PaletteAddItemsRow* row = tab->addItemsRow();
    EXPECT_EQ(row->picker()->listedTitles(),
              (QStringList{"Divider", "Trash", "Shortcut\u2026", "Spacer", "Spacer (Small)", "Spacer (Flexible)"}));
    EXPECT_EQ(row->selectedItem(), editor::PaletteAddItem::divider);
    // Running baseline: a kind that is added moves it up by one. The Shortcut round leaves it as
    // it was, so the kind after the Shortcut is still measured from the right number.
    std::size_t count = stored().items.size();
    for (const editor::PaletteAddItem item : editor::kPaletteAddItems) {
        SCOPED_TRACE(std::string(editor::rawValue(item)));
        // The request lives in the shared model and outlasts a round. Left in place, the
        // Shortcut's request would make the "no request" check fail for the kinds that come after
        // it.
        components().central.zelmarModel->shortcuts().setShortcutPickerRequest(std::nullopt);
        ASSERT_TRUE(row->picker()->choose(static_cast<int>(item)));
        EXPECT_EQ(row->addButtonHelpAnchor(), editor::helpAnchor(item));
        row->addButton()->click();
        settle();
        const PaletteConfiguration after = stored();
        const std::optional<ShortcutPickerRequest>& request =
            components().central.zelmarModel->shortcuts().shortcutPickerRequest();
        if (item == editor::PaletteAddItem::shortcut) {
            EXPECT_EQ(after.items.size(), count) << "a Shortcut was added before one was picked";
            ASSERT_TRUE(request);
            EXPECT_EQ(request->instanceID, (PaletteInstanceID{palette.id, record}));
            // No item is named for replacement, so the picked shortcut is meant as a new item.
            EXPECT_FALSE(request->replacingItemID);
            continue;
        }
        EXPECT_FALSE(request);
        // An assertion, not an expectation, because back() on an empty list is undefined.
        ASSERT_EQ(after.items.size(), count + 1);
        EXPECT_EQ(after.items.back().kind, editor::rawValue(item));
        count = after.items.size();
    }
    // The shown kind stays for the next press.
    EXPECT_EQ(row->selectedItem(), editor::PaletteAddItem::flexibleSpacer);
}

// The names looked up are the raw ones, not the titles the picker lists: "Spacer" is a listed
// title and still gives nothing. Case counts too, so "SmallSpacer" fails where "smallSpacer"
// succeeds, and an empty name gives nullopt.
TEST_F(GeneralTabCompositionTest, AddItemKindsAreBuiltFromTheirExactNamesOnly) {
    struct Case {
        const char* raw;
        std::optional<editor::PaletteAddItem> item;
    };
    for (const Case& test :
         {Case{"smallSpacer", editor::PaletteAddItem::smallSpacer}, Case{"divider", editor::PaletteAddItem::divider},
          Case{"Spacer", std::nullopt}, Case{"SmallSpacer", std::nullopt}, Case{"", std::nullopt}}) {
        SCOPED_TRACE(test.raw);
        EXPECT_EQ(editor::paletteAddItem(test.raw), test.item);
    }
}

// Each round seeds another edge and opens its own tab. A palette on the left edge offers Top and
// Bottom, one on the bottom edge offers Left and Right, and both end with Center.
TEST_F(GeneralTabCompositionTest, AnchorTitlesFollowTheEdgeAndTheAnchorWaitsForAFreePosition) {
    struct Case {
        PaletteEdge edge;
        QStringList titles;
    };
    for (const Case& test : {Case{PaletteEdge::left, {"Top", "Bottom", "Center"}},
                             Case{PaletteEdge::bottom, {"Left", "Right", "Center"}}}) {
        editor::GeneralTab* tab = openGeneralTab([&](PaletteConfiguration& c) { c.edge = test.edge; });
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->anchorPicker()->listedTitles(), test.titles);

        // The position is set straight on the geometry, with no drag simulated. It is a different
        // thing from the growth anchor the picker edits: the position decides whether that picker
        // is enabled.
        model()->geometry().setCurrentAnchor(PaletteAnchor::center);
        settle();
        EXPECT_EQ(ui::disabledControlReason(*tab->anchorPicker()),
                  "Drag the palette away from the center or corner of the display to change its anchor");
        model()->geometry().setCurrentAnchor(PaletteAnchor::free);
        settle();
        EXPECT_TRUE(ui::isControlEnabled(*tab->anchorPicker()));
        ASSERT_TRUE(tab->anchorPicker()->choose(static_cast<int>(PaletteGrowthAnchor::end)));
        settle();
        // The model and the store are compared separately, so a choice that stopped at the model
        // would be caught.
        EXPECT_EQ(model()->configuration().anchor, PaletteGrowthAnchor::end);
        EXPECT_EQ(storedOnDisplay().anchor, PaletteGrowthAnchor::end);
        closeEditors();
    }
}

// The seeds sit outside or near the limits on purpose: -200 is below the lowest delay shown, and
// 9995 is less than one step of 10 below the stepper's top of 9999.
TEST_F(GeneralTabCompositionTest, AutoHideTimingShowsWhileAutoHidingAndStoresNoNegativeMilliseconds) {
    editor::GeneralTab* tab = openGeneralTab([](PaletteConfiguration& c) {
        c.visibility = PaletteVisibility::show;
        c.autoHideDelayMilliseconds = -200;
        c.autoHideAnimationMilliseconds = 9995;
    });
    ASSERT_NE(tab, nullptr);
    // isHidden() reads the row's own flag. isVisible() would also depend on whether the window
    // around it is shown.
    EXPECT_TRUE(tab->autoHideTiming()->isHidden());
    ASSERT_TRUE(tab->visibilityPicker()->choose(static_cast<int>(PaletteVisibility::autoHide)));
    settle();
    EXPECT_EQ(stored().visibility, PaletteVisibility::autoHide);
    EXPECT_FALSE(tab->autoHideTiming()->isHidden());

    // These pointers are used for all the steps below, so the row has to update its fields in
    // place while settings change.
    editor::AppearanceValueField* delay = tab->autoHideTiming()->delayField();
    editor::AppearanceValueField* animation = tab->autoHideTiming()->animationField();
    EXPECT_EQ(delay->field()->text(), "0") << "a negative delay shows as itself";
    EXPECT_EQ(delay->field()->objectName(), "autoHideDelayMilliseconds");
    EXPECT_EQ(delay->stepper()->objectName(), "autoHideDelayMillisecondsStepper");
    EXPECT_EQ(animation->field()->objectName(), "autoHideAnimationMilliseconds");
    EXPECT_EQ(animation->stepper()->objectName(), "autoHideAnimationMillisecondsStepper");

    struct Step {
        const char* label;
        editor::AppearanceValueField* field;
        std::function<void()> act;
        std::int64_t delay;
        std::int64_t animation;
        QString shown;
    };
    // Makes a step's action without running it; the field and text are captured by value because
    // the action runs later, in the loop. setText() alone does not emit editingFinished, so the
    // end of typing is signalled by hand.
    const auto type = [](editor::AppearanceValueField* field, QString text) {
        return [field, text] {
            field->field()->setText(text);
            Q_EMIT field->field()->editingFinished();
        };
    };
    // Each row lists both stored values after its step, carried on from the row before. The delay
    // goes -200, taken as 0, then 10, then 0 for "-50", then 12000, which typing may reach though
    // the stepper may not. The animation goes 9995 + 10 = 10005, held at 9999, then 9989, which
    // "soon" leaves alone.
    const std::vector<Step> steps{
        {"stepping from a negative value starts at 0", delay, [delay] { delay->stepper()->upButton()->click(); }, 10,
         9995, "10"},
        {"typing a negative value stores 0", delay, type(delay, "-50"), 0, 9995, "0"},
        {"typing past the stepper's range stores it as typed", delay, type(delay, "12000"), 12000, 9995, "12000"},
        {"the stepper stops at 9999", animation, [animation] { animation->stepper()->upButton()->click(); }, 12000,
         9999, "9999"},
        {"the stepper steps by 10", animation, [animation] { animation->stepper()->downButton()->click(); }, 12000,
         9989, "9989"},
        {"text that is no number changes nothing", animation, type(animation, "soon"), 12000, 9989, "9989"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        step.act();
        settle();
        // Both settings are compared after each step, so a field that wrote into the other one's
        // setting would show up.
        EXPECT_EQ(stored().autoHideDelayMilliseconds, step.delay);
        EXPECT_EQ(stored().autoHideAnimationMilliseconds, step.animation);
        EXPECT_EQ(step.field->field()->text(), step.shown);
    }

    ASSERT_TRUE(tab->visibilityPicker()->choose(static_cast<int>(PaletteVisibility::show)));
    settle();
    EXPECT_TRUE(tab->autoHideTiming()->isHidden());
}

// Reserving space overrides what the row shows but must not overwrite what is stored: with "hide"
// stored, the picker shows "none" until reserving ends, and then "hide" is back.
TEST_F(GeneralTabCompositionTest, DockConflictRowFollowsSpaceReservationAndTheStoredBehavior) {
    editor::GeneralTab* tab = openGeneralTab([](PaletteConfiguration& c) {
        c.dockConflictBehavior = PaletteDockConflictBehavior::hide;
        c.dockConflictTrigger = PaletteDockConflictTrigger::intersects;
        c.reserveSpaceInMacOS = true;
    });
    ASSERT_NE(tab, nullptr);
    const QString reserving = "Dock conflict behaviors are disabled when space reservation is enabled because the "
                              "Dock is used as part of the space reservation implementation";
    const QString chooseBehavior = "Choose a Dock conflict behavior to set its trigger";
    // Starts from the model's current configuration, so a behaviour chosen by an earlier case is
    // kept and reserving is the one setting that changes.
    const auto setReserving = [&](bool on) {
        PaletteConfiguration configuration = model()->configuration();
        configuration.reserveSpaceInMacOS = on;
        model()->setConfiguration(configuration);
        settle();
    };
    // A reason of nullopt means the control is enabled. `shown` and `stored` are separate because
    // they differ while space is reserved.
    struct Expectation {
        const char* label;
        std::function<void()> act;
        PaletteDockConflictBehavior shown;
        std::optional<QString> rowReason;
        std::optional<QString> triggerReason;
        PaletteDockConflictBehavior stored;
    };
    // The first case does nothing, since the palette was seeded as reserving. The later ones build
    // on each other: reserving ends, then "none" is chosen, then "autoHide".
    const std::vector<Expectation> cases{
        {"reserving shows Ignore over the stored behaviour", [] {}, PaletteDockConflictBehavior::none, reserving,
         reserving, PaletteDockConflictBehavior::hide},
        {"not reserving shows the stored behaviour again", [&] { setReserving(false); },
         PaletteDockConflictBehavior::hide, std::nullopt, std::nullopt, PaletteDockConflictBehavior::hide},
        {"Ignore disables the trigger",
         [&] { tab->dockConflictBehaviorPicker()->choose(static_cast<int>(PaletteDockConflictBehavior::none)); },
         PaletteDockConflictBehavior::none, std::nullopt, chooseBehavior, PaletteDockConflictBehavior::none},
        {"choosing a behaviour enables the trigger at once",
         [&] { tab->dockConflictBehaviorPicker()->choose(static_cast<int>(PaletteDockConflictBehavior::autoHide)); },
         PaletteDockConflictBehavior::autoHide, std::nullopt, std::nullopt, PaletteDockConflictBehavior::autoHide},
    };
    for (const Expectation& test : cases) {
        SCOPED_TRACE(test.label);
        test.act();
        settle();
        EXPECT_EQ(tab->dockConflictBehaviorPicker()->currentValue(), static_cast<int>(test.shown));
        EXPECT_EQ(ui::disabledControlReason(*tab->dockConflictRow()), test.rowReason);
        EXPECT_EQ(ui::disabledControlReason(*tab->dockConflictTriggerPicker()), test.triggerReason);
        EXPECT_EQ(stored().dockConflictBehavior, test.stored);
        // The trigger is seeded as "intersects" and has to survive all the cases, including those
        // in which its picker is disabled.
        EXPECT_EQ(stored().dockConflictTrigger, PaletteDockConflictTrigger::intersects);
    }
    // The outermost reason is the one shown: a disabled row explains itself once.
    setReserving(true);
    // In the first case disabledControlReason gave this reason for the trigger as well; the
    // tooltip, however, hangs on the row and the trigger carries none.
    EXPECT_EQ(ui::carriedToolTip(*tab->dockConflictRow()), reserving);
    EXPECT_TRUE(ui::carriedToolTip(*tab->dockConflictTriggerPicker()).isEmpty());
}

// All four settings are seeded false, so one click has to turn the toggle's setting on.
TEST_F(GeneralTabCompositionTest, TogglesWriteTheirOwnSettingAndShowChangesMadeElsewhere) {
    editor::GeneralTab* tab = openGeneralTab([](PaletteConfiguration& c) {
        c.ignorePaletteConflict = false;
        c.itemContextMenuIncludesRemoveOutsideEditMode = false;
        c.itemContextMenuIncludesPaletteSettings = false;
        c.hideDuringGameMode = false;
    });
    ASSERT_NE(tab, nullptr);
    struct Case {
        const char* label;
        QAbstractButton* toggle;
        // A pointer to member lets one loop read and write four different settings by the same
        // code.
        bool PaletteSettings::*field;
    };
    const std::vector<Case> cases{
        {"ignore palette conflict", tab->ignorePaletteConflictToggle(), &PaletteSettings::ignorePaletteConflict},
        {"remove actions", tab->removeActionsToggle(), &PaletteSettings::itemContextMenuIncludesRemoveOutsideEditMode},
        {"palette settings", tab->paletteSettingsToggle(), &PaletteSettings::itemContextMenuIncludesPaletteSettings},
        {"Game Mode", tab->gameModeToggle(), &PaletteSettings::hideDuringGameMode},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        test.toggle->click();
        settle();
        EXPECT_TRUE(stored().*test.field);
        // Stands for a change from some other place: the whole configuration goes back through the
        // model with this one setting off, and the toggle has to follow without being clicked.
        PaletteConfiguration elsewhere = model()->configuration();
        elsewhere.*test.field = false;
        model()->setConfiguration(elsewhere);
        settle();
        EXPECT_FALSE(test.toggle->isChecked()) << "the toggle kept its own copy";
    }
}

TEST_F(GeneralTabCompositionTest, DeletePaletteAsksForTheSameConfirmationAsTheManagementBar) {
    editor::GeneralTab* tab = openGeneralTab();
    ASSERT_NE(tab, nullptr);
    // The deletion request is held by the view around the tab, so the view is looked up in the
    // window's content and not in the tab.
    auto* view = test_support::findWidget<editor::PalettesEditorView>(editorWindow()->content());
    ASSERT_NE(view, nullptr);
    // The click may do no more than raise the request. It is withdrawn below without being
    // performed, and the palette must still be in the store.
    tab->deleteButton()->click();
    ASSERT_TRUE(view->paletteDeletionRequest());
    EXPECT_EQ(view->paletteDeletionRequest()->paletteID, palette.id);
    view->setPaletteDeletionRequest(std::nullopt);
    EXPECT_TRUE(controller().store().palette(palette.id));
}

TEST_F(GeneralTabCompositionTest, ReservingSpaceWarnsOnceAndTheWarningsCancelTurnsItOffAgain) {
    editor::GeneralTab* tab = openGeneralTab();
    ASSERT_NE(tab, nullptr);
    // The tab hands out the row under a more general type; the cast checks that the real
    // reservation row was put there.
    auto* row = dynamic_cast<settings::SpaceReservationSettingView*>(tab->spaceReservationRow());
    ASSERT_NE(row, nullptr) << "the program builds the reserve-space row";
    EXPECT_FALSE(row->reserveSwitch()->isChecked());

    // The answer is set before the click that raises the alert. Index 1 is the alert's "Cancel";
    // index 0, used further down, accepts.
    world->ui().answerAlert(1);
    {
        // The warning waits for the menu the user is in to close, as every confirmation does.
        const platform::EventLoop::TrackingScope menu = host.eventLoop->enterEventTracking();
        row->reserveSwitch()->click();
        settle();
        EXPECT_TRUE(world->ui().shownAlerts().empty());
    }
    // The tracking scope ended with the block above, so this settle() lets the waiting alert
    // appear and take its answer.
    settle();
    ASSERT_EQ(world->ui().shownAlerts().size(), 1u);
    EXPECT_EQ(world->ui().shownAlerts().back().alert.messageText, "Reserving space will disable the Dock");
    EXPECT_FALSE(stored().reserveSpaceInMacOS) << "\"Cancel\" turned it off again";
    EXPECT_FALSE(row->reserveSwitch()->isChecked());

    // A cancelled warning does not count as given: the next click warns again, and the total of
    // shown alerts goes from 1 to 2.
    world->ui().answerAlert(0);
    row->reserveSwitch()->click();
    settle();
    EXPECT_EQ(world->ui().shownAlerts().size(), 2u);
    EXPECT_TRUE(stored().reserveSpaceInMacOS);
    EXPECT_TRUE(row->reserveSwitch()->isChecked());
    // Accepting is what gets remembered, under this key in the user defaults.
    EXPECT_EQ(components().store.userDefaults->object(settings::kSpaceReservationWarnedKey), PlistValue(true));

    // Turning it off and on once more must leave the total at 2: neither direction warns now.
    row->reserveSwitch()->click();
    settle();
    EXPECT_FALSE(stored().reserveSpaceInMacOS);
    row->reserveSwitch()->click();
    settle();
    EXPECT_TRUE(stored().reserveSpaceInMacOS);
    EXPECT_EQ(world->ui().shownAlerts().size(), 2u) << "the warning was met";
}

} // namespace
} // namespace zelmar::app
