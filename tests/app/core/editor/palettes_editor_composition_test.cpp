// The palettes editor as the composition makes it: windows without Qt (a test host), each holding
// the editor view bound to the program's central model and store.

#include "support/app/app_core_fixture.h"
#include "support/foundation/run_for.h"
#include "support/qt/find_widget.h"
#include "support/qt/qt_application.h"

#include "central/menus/item_context_menu_builder.h"
#include "central/zelmar_model.h"
#include "editor/view/icon_spacing_row.h"
#include "editor/view/other_display_palettes_sheet.h"
#include "editor/view/palette_icon_sizing_section.h"
#include "editor/view/palette_management_bar.h"
#include "editor/view/palette_name_editor.h"
#include "editor/view/palette_preset_popover.h"
#include "editor/view/palettes_editor_view.h"
#include "editor/widgets/appearance/adjustable_appearance_row.h"
#include "editor/widgets/appearance/appearance_slider.h"
#include "editor/widgets/appearance/appearance_value_field.h"
#include "editor/widgets/choice_buttons.h"
#include "editor/widgets/menu_picker.h"
#include "editor/windows/headless_editor_window.h"
#include "palette_model/palette_model.h"

#include "ui/views/disabled_reasons.h"

#include "foundation/text/text.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace zelmar::app {
namespace {

// Runs the launched program with simulated displays and checks the palettes editor against the
// program's store and central model. A test puts palettes into the store, lets the executor run
// idle, opens an editor for a display and acts on its view, sheets, popover or rows. It then runs
// the executor again, and Qt's own events where widgets close or are deleted, before it compares.
// The helpers open the editor or its icon sizing section and give null when the window or content
// is absent. Tests that loop over cases close the editors between rounds, so that a round starts
// with a new view.
class PalettesEditorCompositionTest : public AppCoreTest {
protected:
    // The order matters: the Qt application must exist before any widget is made, and the
    // display's record can be asked for once the program has launched and its displays have
    // settled.
    void SetUp() override {
        AppCoreTest::SetUp();
        test_support::qtApplication();
        launch();
        record = settleOnTheWorldsDisplays().id();
    }

    // Opening is queued work, so the executor has to run before the window can be looked up. Gives
    // null if there is no headless window for the display or it has no content yet; callers assert
    // on that.
    editor::PalettesEditorView* openEditor(const Uuid& paletteID) {
        components().editor.editorWindows->showEditors(editor::PalettesEditorPresentation::selectedDisplays, paletteID,
                                                       record);
        executor.runUntilIdle();
        auto* window = dynamic_cast<editor::HeadlessEditorWindow*>(components().editor.editorWindows->window(record));
        if (!window || !window->content()) {
            return nullptr;
        }
        return test_support::findWidget<editor::PalettesEditorView>(window->content());
    }

    // Opens the editor first, then switches its tab. The section is searched for after the
    // executor has run, because it belongs to the appearance tab and the window may have been
    // opened on another one.
    editor::PaletteIconSizingSection* openIconSizing(const Uuid& paletteID) {
        if (!openEditor(paletteID)) {
            return nullptr;
        }
        components().editor.editorWindows->tabSelection(record)->setTab(editor::PalettesEditorTab::appearance);
        executor.runUntilIdle();
        auto* window = dynamic_cast<editor::HeadlessEditorWindow*>(components().editor.editorWindows->window(record));
        return window ? test_support::findWidget<editor::PaletteIconSizingSection>(window->content()) : nullptr;
    }

    // A display record that is not attached.
    Uuid addDetachedRecord(const std::string& name) {
        DisplayRecord other;
        other.id = Uuid::random();
        other.name = name;
        // setDisplayRecords takes the whole list, so the new record is appended to a copy of the
        // present one; passing the new record alone would drop the attached display's.
        std::vector<DisplayRecord> records = controller().store().displayRecords();
        records.push_back(other);
        controller().store().setDisplayRecords(records);
        return other.id;
    }

    // The record of the display that was attached at launch; tests with a second display look up
    // both records themselves.
    Uuid record;
};

using PalettesEditorClientBindingTest = AppCoreTest;

// The editor windows are composed before the controller their content is made over, which binds
// their client once it is made: composed alone, the windows have their client, no window asked it
// for content, and it makes none.
TEST_F(PalettesEditorClientBindingTest, BeforeTheControllerBindsItTheWindowsClientMakesNoContent) {
    test_support::qtApplication();
    // Composed without launching anything, which leaves the client in the state before it is
    // bound.
    const std::unique_ptr<AppComponents> composed = AppComponents::compose(transientInputs<AppComponentInputs>());
    ASSERT_EQ(composed->editor.editorWindows->client(), composed->editor.client);
    EXPECT_EQ(composed->editor.editorWindows->editorCount(), 0u);
    // The request is filled in completely, with a display and both selections, so the null result
    // comes from the unbound client and not from something absent in the request.
    editor::PalettesEditorViewRequest request;
    request.displayRecordID = Uuid::random();
    request.paletteSelection = std::make_shared<editor::PalettesEditorPaletteSelection>();
    request.tabSelection = std::make_shared<editor::PalettesEditorTabSelection>();
    EXPECT_EQ(composed->editor.client->makeEditorView(request), nullptr);
}

// "This display only" is allowed while the palette has another display. In the first round it has
// one, so it leaves and the selection goes to the second palette. In the other round that display
// is lost after the question was asked, so removal would leave the palette nowhere: it is refused,
// and palette and selection stay.
TEST_F(PalettesEditorCompositionTest, DeletingFromThisDisplayMovesTheSelectionOnlyWhenThePaletteLeft) {
    struct Case {
        const char* name;
        bool losesItsOtherDisplayMeanwhile;
    };
    for (const Case& test : {Case{"removed", false}, Case{"refused", true}}) {
        SCOPED_TRACE(test.name);
        ZelmarStore& store = controller().store();
        DisplayRecord other;
        other.id = Uuid::random();
        other.name = "Elsewhere";
        std::vector<DisplayRecord> records = store.displayRecords();
        records.push_back(other);
        store.setDisplayRecords(records);
        PaletteConfiguration shared = PaletteConfiguration::makeNew("Shared", record);
        shared.displayMode = PaletteDisplayMode::multipleDisplays;
        shared.multipleDisplayRecordIDs = {record, other.id};
        // Gives the selection somewhere to go when the shared palette leaves this display.
        const PaletteConfiguration second = PaletteConfiguration::makeNew("Second", record);
        store.setPalettes({shared, second});
        executor.runUntilIdle();

        editor::PalettesEditorView* view = openEditor(shared.id);
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->effectivePaletteID(), shared.id);
        view->requestPaletteDeletion();
        ASSERT_TRUE(view->paletteDeletionRequest());
        // Copied before the view's request is cleared, and taken while the palette still has two
        // displays. In the refused round it is therefore out of date by the time it is performed.
        const editor::PaletteDeletionRequest request = *view->paletteDeletionRequest();
        EXPECT_TRUE(request.canDeleteFromThisDisplayOnly);
        view->setPaletteDeletionRequest(std::nullopt);
        if (test.losesItsOtherDisplayMeanwhile) {
            // From here on this display is the palette's last one, though the copied request still
            // says that it may be deleted from here alone.
            ASSERT_TRUE(store.removeDisplayFromPalette(shared.id, other.id, PaletteDeletion::unconfirmed));
        }
        // `true` asks for deletion from this display only. The palette itself must survive in both
        // rounds, which the next assertion checks.
        view->performPaletteDeletion(request, true);
        executor.runUntilIdle();
        QCoreApplication::processEvents();

        const std::optional<PaletteConfiguration> kept = store.palette(shared.id);
        ASSERT_TRUE(kept) << "deleting from this display deleted the palette";
        // Still on this display exactly when the deletion was refused; the flag of the case serves
        // as the expected answer here, for the selection and for the refusal.
        EXPECT_EQ(kept->targetDisplayRecordIDs().contains(record), test.losesItsOtherDisplayMeanwhile);
        EXPECT_EQ(view->effectivePaletteID(), test.losesItsOtherDisplayMeanwhile ? shared.id : second.id);
        EXPECT_EQ(view->deletionRefusal().has_value(), test.losesItsOtherDisplayMeanwhile);
        components().editor.editorWindows->closeAllEditors();
        executor.runUntilIdle();
    }
}

// The second palette lives on a display that is not attached. Adding it here must put it on this
// display as well, without taking it from the other.
TEST_F(PalettesEditorCompositionTest, FromOtherDisplaysPresentsTheSheetWhoseAddShowsThePaletteHere) {
    ZelmarStore& store = controller().store();
    const Uuid elsewhere = addDetachedRecord("Elsewhere");
    const PaletteConfiguration here = PaletteConfiguration::makeNew("Here", record);
    const PaletteConfiguration far = PaletteConfiguration::makeNew("Far", elsewhere);
    store.setPalettes({here, far});
    executor.runUntilIdle();
    editor::PalettesEditorView* view = openEditor(here.id);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->hasPalettesOnOtherDisplays());

    // Calls what the bar's menu entry leads to, without going through the menu.
    view->managementBar()->onChooseFromOtherDisplays();
    editor::OtherDisplayPalettesSheet* sheet = view->otherDisplayPalettesSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(view->isPresentingOtherDisplayPalettes());
    EXPECT_EQ(view->effectivePaletteID(), here.id) << "the picker stays on the palette it showed";
    // One display with one palette makes two rows: the display's own row at index 0 and the
    // palette's at index 1.
    ASSERT_EQ(sheet->rows().size(), 2U);
    EXPECT_EQ(sheet->rows()[0].name, "Elsewhere");
    EXPECT_FALSE(sheet->rows()[0].isConnected);
    EXPECT_EQ(ui::disabledControlReason(*sheet->addButton()), "Select a palette from another display first");

    // A display row is a heading and cannot be selected. The add that follows is called directly,
    // past the disabled button, and with nothing selected it must change nothing.
    sheet->select(sheet->rows()[0].id);
    EXPECT_EQ(sheet->selection(), std::nullopt) << "a display row was selected";
    sheet->addToThisDisplay();
    EXPECT_EQ(store.palette(far.id)->targetDisplayRecordIDs().contains(record), false);

    sheet->select(sheet->rows()[1].id);
    EXPECT_TRUE(ui::isControlEnabled(*sheet->addButton()));
    sheet->addButton()->click();
    executor.runUntilIdle();
    QCoreApplication::processEvents();
    // Both displays are checked: the palette came from a single display and now has to stand on
    // the two.
    EXPECT_TRUE(store.palette(far.id)->targetDisplayRecordIDs().contains(record));
    EXPECT_TRUE(store.palette(far.id)->targetDisplayRecordIDs().contains(elsewhere));
    EXPECT_EQ(view->effectivePaletteID(), far.id);
    EXPECT_NE(components().central.zelmarModel->paletteModel(far.id, record), nullptr)
        << "the palette is not on screen";
    EXPECT_FALSE(view->isPresentingOtherDisplayPalettes());
    // The view is asked, and the earlier `sheet` pointer is left alone, because the sheet is gone
    // after a successful add.
    EXPECT_EQ(view->otherDisplayPalettesSheet(), nullptr);
}

// Two states are checked in turn: an add made from rows that are out of date, and the same sheet
// once it has caught up with the store.
TEST_F(PalettesEditorCompositionTest, ARefusedAddKeepsTheSheetAndAVanishedRowClearsTheSelection) {
    ZelmarStore& store = controller().store();
    const Uuid elsewhere = addDetachedRecord("Elsewhere");
    const Uuid third = addDetachedRecord("Third");
    const PaletteConfiguration here = PaletteConfiguration::makeNew("Here", record);
    PaletteConfiguration far = PaletteConfiguration::makeNew("Far", elsewhere);
    store.setPalettes({here, far});
    executor.runUntilIdle();
    editor::PalettesEditorView* view = openEditor(here.id);
    ASSERT_NE(view, nullptr);
    view->setPresentingOtherDisplayPalettes(true);
    editor::OtherDisplayPalettesSheet* sheet = view->otherDisplayPalettesSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->rows().size(), 2U);
    // Selects the palette as it stands under "Elsewhere"; that row is about to disappear.
    sheet->select(sheet->rows()[1].id);

    // The palette moves to another display before the sheet has seen it.
    far.singleDisplayRecordID = third;
    store.setPalettes({here, far});
    // The executor is deliberately not run between the change in the store and this call. Running
    // it would refresh the rows, and the add would no longer meet an outdated selection.
    sheet->addToThisDisplay();
    EXPECT_FALSE(store.palette(far.id)->targetDisplayRecordIDs().contains(record));
    ASSERT_NE(sheet->failureAlert(), nullptr);
    EXPECT_EQ(sheet->failureAlert()->text(), "The palette could not be added.");
    EXPECT_EQ(view->otherDisplayPalettesSheet(), sheet) << "a refused add closed the sheet";
    EXPECT_EQ(view->effectivePaletteID(), here.id);

    // Now the sheet sees the change. There are two rows again, but under "Third", and the old
    // selection is dropped even though the same palette still exists.
    executor.runUntilIdle();
    ASSERT_EQ(sheet->rows().size(), 2U);
    EXPECT_EQ(sheet->rows()[0].name, "Third");
    EXPECT_EQ(sheet->selection(), std::nullopt) << "the selection outlived its row";
    EXPECT_FALSE(ui::isControlEnabled(*sheet->addButton()));

    view->setPresentingOtherDisplayPalettes(false);
    EXPECT_EQ(view->otherDisplayPalettesSheet(), nullptr);
}

// A single editor is used throughout, and the palettes add up: one at first, then the template's,
// the two Dock ones and two empty ones. Later names and counts depend on the earlier steps.
TEST_F(PalettesEditorCompositionTest, ThePlusButtonsPopoverAddsTheChosenTemplateOrPresetHereAndShowsIt) {
    ZelmarStore& store = controller().store();
    const PaletteConfiguration first = PaletteConfiguration::makeNew("First", record);
    store.setPalettes({first});
    executor.runUntilIdle();
    // Two templates: one to be added, and one to be removed from the store while the popover has
    // it chosen.
    const std::optional<PaletteTemplate> saved =
        store.savePaletteTemplate("Saved Tools", PaletteConfiguration::makeNew("Saved Tools", record), {});
    const std::optional<PaletteTemplate> doomed =
        store.savePaletteTemplate("Doomed", PaletteConfiguration::makeNew("Doomed", record), {});
    ASSERT_TRUE(saved && doomed);
    executor.runUntilIdle();
    editor::PalettesEditorView* view = openEditor(first.id);
    ASSERT_NE(view, nullptr);
    editor::PaletteManagementBar* bar = view->managementBar();
    // Presses the plus button and hands back the popover of that press. It has to be called again
    // for each addition, since adding closes the popover.
    const auto present = [&] {
        bar->newButton()->click();
        executor.runUntilIdle();
        return bar->createPopover();
    };
    // Titles are what a user sees, so the title is looked up first and the value stored with that
    // entry is what gets chosen.
    const auto choose = [](editor::PalettePresetPopover& popover, const QString& title) {
        return popover.picker()->choose(popover.picker()->itemData(popover.picker()->findText(title)));
    };
    // The key goes to the picker, not to the add button, so this tests Return as the popover's
    // shortcut. Both the executor and Qt's events are run afterwards, so the addition is done and
    // the popover has gone.
    const auto pressReturn = [this](editor::PalettePresetPopover& popover) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(popover.picker(), &press);
        executor.runUntilIdle();
        QCoreApplication::processEvents();
    };
    // An empty name stands for no palette shown, so a comparison fails plainly where reading
    // through a null pointer would crash.
    const auto shownName = [&] {
        const std::shared_ptr<PaletteModel> shown = view->selectedPalette();
        return shown ? shown->configuration().name : std::string();
    };

    // The store's templates, sorted, then the presets; a template removed meanwhile adds nothing.
    QPointer<editor::PalettePresetPopover> popover = present();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(view->isPresentingPalettePresetPopover());
    EXPECT_EQ(popover->picker()->listedTitles().mid(0, 3), (QStringList{"Doomed", "Saved Tools", "Built In"}));
    ASSERT_TRUE(choose(*popover, "Doomed"));
    store.removePaletteTemplates({doomed->id});
    executor.runUntilIdle();
    // The removed template is still the picker's choice, so the button is disabled. Return is
    // pressed all the same: the key must not get round the disabled button.
    EXPECT_EQ(ui::disabledControlReason(*popover->addPaletteButton()), "Choose an available palette template");
    pressReturn(*popover);
    EXPECT_EQ(store.palettes().size(), 1U) << "a removed template was added";

    // A template: a palette of this display under the template's name, shown at once.
    ASSERT_TRUE(choose(*popover, "Saved Tools"));
    pressReturn(*popover);
    // Passes whether the popover was deleted, which empties the QPointer, or merely hidden.
    EXPECT_FALSE(popover && popover->isVisible()) << "the popover stays open";
    EXPECT_FALSE(view->isPresentingPalettePresetPopover());
    ASSERT_EQ(store.palettes().size(), 2U);
    EXPECT_EQ(shownName(), "Saved Tools");
    EXPECT_TRUE(store.palettes().back().targetDisplayRecordIDs().contains(record));

    // The applications of a palette of the Dock presets: for each (by bundle identifier, a pinned
    // one whose bundle is not read yet by its file name) whether its tile is the running
    // application's, and what resolving its pinned item found, none when it is not pinned.
    using Tile = std::pair<bool, std::optional<ResolvedItem::Status>>;
    const auto applications = [&] {
        std::map<std::string, Tile> found;
        // A cell may be a pinned item, a running application or both at once. A pinned
        // application's own identifier takes precedence over the cell's; cells that give no key,
        // being no application, are passed over.
        for (const PalettePresentationItem& cell : view->selectedPalette()->presentationItems()) {
            const ResolvedItem* resolved = cell.resolvedItem();
            std::optional<std::string> key = cell.applicationBundleIdentifier();
            if (resolved && resolved->item->kind == PaletteItemKind::app) {
                // Until the bundle has been read there is no identifier, and the last part of the
                // path, a name ending in ".app", stands in for it.
                key = resolved->applicationBundleIdentifier ? *resolved->applicationBundleIdentifier
                                                            : resolved->url.lastPathComponent();
            }
            if (key) {
                const Tile tile(cell.isRunningApplication(), resolved ? std::optional(resolved->status) : std::nullopt);
                // emplace() refuses a key that is already there. An application that is pinned and
                // running must share one tile, and a second tile for it fails here.
                EXPECT_TRUE(found.emplace(*key, tile).second) << *key << " has two tiles";
            }
        }
        return found;
    };
    // The three states a tile is expected in: running but not pinned, pinned and running, and
    // pinned without running. A tile that is not pinned has no resolved status at all.
    const Tile running{true, std::nullopt};
    const Tile pinnedRunning{true, ResolvedItem::Status::resolved};
    const Tile pinned{false, ResolvedItem::Status::resolved};

    // The Dock's copy: its items are the simulated Mac's applications, and it is the palette shown.
    popover = present();
    ASSERT_TRUE(popover);
    ASSERT_TRUE(choose(*popover, "Dock (Copy macOS)"));
    pressReturn(*popover);
    ASSERT_EQ(store.palettes().size(), 3U);
    EXPECT_EQ(store.palettes().back().name, "Dock");
    ASSERT_EQ(shownName(), "Dock");
    // The bundles of the pinned applications that do not run are read on the file queue.
    test_support::runUntil(
        executor,
        [&] {
            // Done when no key is a file name any more, which means the identifiers of all the
            // pinned applications have arrived. Comparing sooner could find file names where the
            // map below has identifiers.
            const std::map<std::string, Tile> found = applications();
            return std::none_of(found.begin(), found.end(),
                                [](const auto& tile) { return tile.first.ends_with(".app"); });
        },
        [] { QCoreApplication::processEvents(); });
    // The Terminal is the one that runs without being pinned, so it has no status; Music, Notes
    // and Photos are the pinned ones that do not run.
    EXPECT_EQ(applications(), (std::map<std::string, Tile>{{"com.apple.finder", pinnedRunning},
                                                           {"com.example.Browser", pinnedRunning},
                                                           {"com.example.Mail", pinnedRunning},
                                                           {"com.example.Music", pinned},
                                                           {"com.example.Notes", pinned},
                                                           {"com.example.Photos", pinned},
                                                           {"com.example.Terminal", running}}));

    // The Dock preset: its pinned Finder is the simulated Finder, one tile with the running one.
    popover = present();
    ASSERT_TRUE(popover);
    ASSERT_TRUE(choose(*popover, "Dock"));
    pressReturn(*popover);
    // The copy made above already has the name "Dock", so this one is numbered.
    ASSERT_EQ(shownName(), "Dock 2");
    // The Finder is the one application pinned here. Browser and Mail were pinned in the copy, and
    // here they appear because they are running.
    EXPECT_EQ(applications(), (std::map<std::string, Tile>{{"com.apple.finder", pinnedRunning},
                                                           {"com.example.Browser", running},
                                                           {"com.example.Mail", running},
                                                           {"com.example.Terminal", running}}));

    // The preset the popover starts on, twice: the second is numbered.
    for (const char* name : {"Palette", "Palette 2"}) {
        popover = present();
        ASSERT_TRUE(popover);
        // The popover starts over on "Empty" each time; the choice of "Dock" from the press before
        // is not carried along.
        EXPECT_EQ(popover->picker()->currentText(), "Empty");
        pressReturn(*popover);
        EXPECT_EQ(shownName(), name);
    }

    // Escape adds nothing.
    const std::size_t count = store.palettes().size();
    popover = present();
    ASSERT_TRUE(popover);
    // Sent to the picker just as Return is, so the two keys are compared on the same path.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(popover->picker(), &escape);
    executor.runUntilIdle();
    EXPECT_FALSE(view->isPresentingPalettePresetPopover());
    EXPECT_EQ(store.palettes().size(), count);
}

// Two kinds of bad input are told apart: text that is no finite number leaves the appearance and
// the field as they were, while a finite number out of range is moved to the nearest end of the
// range.
TEST_F(PalettesEditorCompositionTest, EveryNumericFieldClampsNumbersAndIgnoresWhatIsNoFiniteNumber) {
    const PaletteConfiguration palette = PaletteConfiguration::makeNew("Sized", record);
    controller().store().setPalettes({palette});
    executor.runUntilIdle();
    editor::PaletteIconSizingSection* section = openIconSizing(palette.id);
    ASSERT_NE(section, nullptr);
    // The five rows' fields: the four adjustable rows' and the spacing row's.
    std::vector<editor::AppearanceValueField*> fields;
    // The dynamic_cast picks out the fields by their C++ type from all the widgets below the
    // section. The count is asserted next, since a row that was not found would otherwise go
    // untested.
    for (QWidget* child : section->findChildren<QWidget*>()) {
        if (auto* field = dynamic_cast<editor::AppearanceValueField*>(child)) {
            fields.push_back(field);
        }
    }
    ASSERT_EQ(fields.size(), 5U);
    // setText() clears the line edit's modified flag, so the flag is set after it; together with
    // the signal this makes the text look typed by a user.
    const auto type = [this](editor::AppearanceValueField& valueField, const QString& text) {
        QLineEdit& field = *valueField.field();
        field.setText(text);
        field.setModified(true);
        Q_EMIT field.editingFinished();
        executor.runUntilIdle();
    };
    for (editor::AppearanceValueField* valueField : fields) {
        const std::string title = valueField->field()->accessibleName().toStdString();
        // "nan" and "inf" are texts a number parser may well accept, and "1e999" is a well-formed
        // number too large for a double. An empty field counts as no number, not as 0.
        for (const QString& text : {QStringLiteral("twelve"), QStringLiteral("nan"), QStringLiteral("-inf"),
                                    QStringLiteral("inf"), QStringLiteral(""), QStringLiteral("1e999")}) {
            // Taken anew for each text, so a change made by one text is reported under that text.
            const PaletteAppearance before = section->shownAppearance();
            const QString shown = valueField->field()->text();
            type(*valueField, text);
            EXPECT_EQ(section->shownAppearance(), before) << title << " took " << text.toStdString();
            EXPECT_EQ(valueField->field()->text(), shown) << title;
        }
        const editor::ClosedRange range = valueField->range();
        type(*valueField, QStringLiteral("-100000"));
        EXPECT_EQ(valueField->field()->text().toDouble(), range.lower) << title;
        type(*valueField, QStringLiteral("100000"));
        // The range is asked for again after typing, so the text is compared with the bounds in
        // force at that moment and not with the earlier copy.
        EXPECT_EQ(valueField->field()->text().toDouble(), valueField->range().upper) << title;
        const PaletteAppearance stored = controller().store().palette(palette.id)->appearance;
        // All five stored numbers are checked after each field, because editing one row can change
        // the values of others.
        for (const double value :
             {stored.iconSize, stored.iconPadding, stored.iconSpacing, stored.margin, stored.endPaddingPercent}) {
            EXPECT_TRUE(std::isfinite(value)) << title;
        }
    }
    const PaletteAppearance stored = controller().store().palette(palette.id)->appearance;
    // Holds whatever order the fields were edited in: with a padding of 8, for instance, the
    // spacing may not be below -8.
    EXPECT_GE(stored.iconSpacing, -stored.iconPadding) << "spacing went below minus the padding";
}

// The row edits one signed number through two controls, a sign and an amount. The chosen sign has
// to be kept beside the number, because a spacing of 0 cannot say which side it was reached from.
TEST_F(PalettesEditorCompositionTest, TheSpacingRowSplitsSignAndMagnitudeAndKeepsTheChosenSignAtZero) {
    const QString noRoom = "Increase icon padding to allow negative spacing";
    const QString oneValue = "Only one value is available with the current settings";
    enum class Act { negative, positive, slider, type };
    struct Step {
        // `amount` is used by the slider and typing steps and ignored by the sign steps. For the
        // slider it is the size without a sign; for typing it is the signed number as entered.
        Act act;
        double amount = 0;
        double stored = 0;
        bool showsNegative = false;
    };
    // Padding and spacing are the starting values. The steps run in order on one editor, and the
    // last of them decides which ranges are expected afterwards.
    struct Case {
        const char* name;
        double padding;
        double spacing;
        std::vector<Step> steps;
    };
    // Padding 4 and spacing 10: choosing negative gives -4, as the amount is held to the padding,
    // and choosing positive then gives 4, not the old 10. With padding 8 and the negative sign,
    // dragging to 2.6 stores -3, rounded and negated. Typing -20 stores -8, and typing 5 stores 0,
    // the top of the range from -8 to 0. With padding 0 the negative range has room for nothing
    // but 0.
    const Case cases[] = {
        {"signs swap the value", 4, 10, {{Act::negative, 0, -4, true}, {Act::positive, 0, 4, false}}},
        {"negative to positive", 8, -3, {{Act::positive, 0, 3, false}}},
        {"dragged to zero keeps the sign", 8, -3, {{Act::slider, 0, 0, true}, {Act::slider, 2.6, -3, true}}},
        {"negative at zero changes only the ranges", 8, 0, {{Act::negative, 0, 0, true}, {Act::slider, 2.6, -3, true}}},
        {"typed within the negative range", 8, -2, {{Act::type, -20, -8, true}, {Act::type, 5, 0, true}}},
        {"no room without padding", 0, 0, {{Act::negative, 0, 0, true}, {Act::type, 5, 0, true}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        PaletteConfiguration palette = PaletteConfiguration::makeNew("Spaced", record);
        // With tracking on, padding and spacing would follow the icon size and the numbers in the
        // cases would not stay put.
        palette.appearance.paddingAndSpacingTrackIconSize = false;
        // Set before the spacing, whose lowest allowed value is minus this padding.
        palette.appearance.setIconPadding(test.padding);
        palette.appearance.setIconSpacing(test.spacing);
        controller().store().setPalettes({palette});
        executor.runUntilIdle();
        editor::PaletteIconSizingSection* section = openIconSizing(palette.id);
        ASSERT_NE(section, nullptr);
        editor::IconSpacingRow& row = *section->iconSpacingRow();
        EXPECT_EQ(row.label()->text(), "Icon Spacing");
        for (const Step& step : test.steps) {
            switch (step.act) {
            case Act::negative:
            case Act::positive:
                // The sign picker's values are booleans, with true for negative, so the comparison
                // itself is the value to choose.
                ASSERT_TRUE(row.signPicker()->choose(step.act == Act::negative));
                break;
            case Act::slider:
                // The slider counts in hundredths: 2.6 becomes 260. Rounding keeps a product that
                // falls just short of a whole number from losing one when it is cast.
                row.slider()->setValue(static_cast<int>(std::lround(step.amount * 100)));
                break;
            case Act::type: {
                QLineEdit& field = *row.valueField()->field();
                field.setText(QString::number(step.amount));
                // After setText(), which would clear the flag again.
                field.setModified(true);
                Q_EMIT field.editingFinished();
                break;
            }
            }
            executor.runUntilIdle();
            // Read as resolved for this display, which is the value the palette uses there.
            const double stored =
                controller().store().palette(palette.id)->resolvedForDisplay(record).appearance.iconSpacing;
            EXPECT_EQ(stored, step.stored);
            // -0 compares equal to 0, so the comparison above cannot see it; negating an amount of
            // 0 could produce one, and the sign bit tells.
            EXPECT_FALSE(stored == 0 && std::signbit(stored)) << "stored -0";
            // The sign is checked apart from the number: after dragging to 0, the row still shows
            // negative though the stored 0 has no sign.
            EXPECT_EQ(row.signPicker()->currentValue(), QVariant(step.showsNegative));
            EXPECT_EQ(section->spacingUsesNegativeValues(), step.showsNegative);
        }
        const double padding = test.padding;
        const bool negative = test.steps.back().showsNegative;
        // The field works with signed values, so its range runs from minus the padding to 0, or
        // from 0 to 64.
        EXPECT_EQ(row.valueField()->range(),
                  negative ? (editor::ClosedRange{-padding, 0}) : (editor::ClosedRange{0, 64}));
        // The slider works with amounts, so its bounds start at 0 for either sign. With no padding
        // a negative range would be 0 to 0; the slider then gets 0 to 1, so that its ends differ,
        // and is disabled.
        EXPECT_EQ(row.slider()->bounds(), padding == 0 && negative ? (editor::ClosedRange{0, 1})
                                                                   : (editor::ClosedRange{0, negative ? padding : 64}));
        EXPECT_EQ(ui::disabledControlReason(*row.slider()),
                  padding == 0 && negative ? std::optional(noRoom) : std::nullopt);
        // The stepper is disabled in the same situation but gives its own reason: it has one value
        // to offer.
        EXPECT_EQ(ui::disabledControlReason(*row.valueField()->stepper()),
                  padding == 0 && negative ? std::optional(oneValue) : std::nullopt);
        // The next case needs a new section, without the sign chosen in this one.
        components().editor.editorWindows->closeAllEditors();
        executor.runUntilIdle();
    }
}

// The display goes away while nothing, a confirmation or a sheet is up. In each case the window
// and its view have to go too, and the palette has to stay in the store.
TEST_F(PalettesEditorCompositionTest, ADisplayDetachedWhileADialogIsShownClosesItsEditorAndLosesNothing) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        void (*present)(editor::PalettesEditorView&);
    };
    const Case cases[] = {
        {"no dialog", [](editor::PalettesEditorView&) {}},
        {"the deletion confirmation", [](editor::PalettesEditorView& view) { view.requestPaletteDeletion(); }},
        {"the other-displays sheet",
         [](editor::PalettesEditorView& view) { view.setPresentingOtherDisplayPalettes(true); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const PaletteConfiguration palette = PaletteConfiguration::makeNew("Kept", record);
        controller().store().setPalettes({palette});
        executor.runUntilIdle();
        // A QPointer turns null when the view is deleted, which is how the deletion is seen below;
        // a raw pointer would be left dangling.
        QPointer<editor::PalettesEditorView> view = openEditor(palette.id);
        ASSERT_FALSE(view.isNull());
        test.present(*view);
        // Copied before the display is detached, because the directory no longer has it afterwards
        // and the same display is to be attached again at the end.
        const DisplaySnapshot snapshot = components().store.displayDirectory->attachedDisplay(record)->snapshot;

        // A settled result with no displays in it is how the program learns that the display is
        // gone; no real screen change is needed.
        components().paletteWindows.watcher->screensSettled().emit({{}, DisplaySettleResult::Outcome::ready, {}});
        executor.runUntilIdle();
        QCoreApplication::processEvents();
        EXPECT_EQ(components().editor.editorWindows->window(record), nullptr);
        // Objects handed to deleteLater() are not deleted by the processEvents() call above when
        // no event loop is running, so the deferred deletions are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(view.isNull()) << "the detached display's editor view outlived its window";
        ASSERT_TRUE(controller().store().palette(palette.id)) << "detaching lost the palette";
        EXPECT_EQ(controller().store().palette(palette.id)->name, "Kept");

        // The same snapshot comes back, so the display gets its old record again and the next
        // round can go on using `record`.
        components().paletteWindows.watcher->screensSettled().emit(
            {{snapshot}, DisplaySettleResult::Outcome::ready, {snapshot.snapshotID()}});
        executor.runUntilIdle();
        ASSERT_TRUE(components().store.displayDirectory->attachedDisplay(record));
    }
}

// A drag changes a preview that is stored on release. Quitting in the middle may keep the preview
// or drop it, but must not store part of it.
TEST_F(PalettesEditorCompositionTest, AQuitDuringASliderDragStoresTheWholeSizedAppearanceOrNone) {
    const PaletteConfiguration palette = PaletteConfiguration::makeNew("Sized", record);
    controller().store().setPalettes({palette});
    executor.runUntilIdle();
    editor::PaletteIconSizingSection* section = openIconSizing(palette.id);
    ASSERT_NE(section, nullptr);
    const PaletteAppearance before = controller().store().palette(palette.id)->appearance;
    // Begins the drag. The matching call with false is left out on purpose, so the program quits
    // while the drag is still going on.
    section->sizingEditingChanged(true);
    section->setIconSize(before.iconSize + 40);
    executor.runUntilIdle();
    const PaletteAppearance dragged = section->shownAppearance();
    // Without a visible change the two accepted outcomes would be the same and the final check
    // would say little.
    ASSERT_NE(dragged, before);

    application().terminate();
    executor.runUntilIdle();
    const std::optional<PaletteConfiguration> stored = controller().store().palette(palette.id);
    ASSERT_TRUE(stored);
    // Whole appearances are compared, so a mixture, with some values from before the drag and
    // others from during it, matches neither and fails.
    EXPECT_TRUE(stored->appearance == before || stored->appearance == dragged)
        << "stored icon size " << stored->appearance.iconSize << " padding " << stored->appearance.iconPadding;
}

// While one editor drags, the preview belongs to the palette when the size is shared, so the other
// editor shows it and cannot write. When the size varies by display, the two editors are
// independent.
TEST_F(PalettesEditorCompositionTest, TwoEditorsOfOnePaletteShareItsSizingSessionUnlessTheSizeVariesByDisplay) {
    attachSecondDisplay();
    executor.runUntilIdle();
    // The new display must have settled before its record and its editor can be used.
    settleOnTheWorldsDisplays();
    const std::vector<DisplayDirectory::AttachedDisplay> attached =
        components().store.displayDirectory->attachedDisplays();
    ASSERT_EQ(attached.size(), 2U);
    const Uuid first = attached[0].id();
    const Uuid other = attached[1].id();
    struct Case {
        const char* name;
        bool sizeVariesByDisplay;
    };
    for (const Case& test : {Case{"shared", false}, Case{"independent", true}}) {
        SCOPED_TRACE(test.name);
        PaletteConfiguration palette = PaletteConfiguration::makeNew("Shared", first);
        palette.displayMode = PaletteDisplayMode::multipleDisplays;
        palette.multipleDisplayRecordIDs = {first, other};
        // Cleared first so that nothing varies by display unless the case adds the size.
        palette.varyByDisplay.clear();
        if (test.sizeVariesByDisplay) {
            palette.varyByDisplay.insert(PaletteDisplayAttribute::size);
        }
        controller().store().setPalettes({palette});
        executor.runUntilIdle();
        // All displays are asked for, so no single one is named; this opens one editor for each of
        // the two.
        components().editor.editorWindows->showEditors(editor::PalettesEditorPresentation::allDisplays, palette.id,
                                                       std::nullopt);
        executor.runUntilIdle();
        std::vector<editor::PaletteIconSizingSection*> sections;
        // The order here fixes the meaning of the indices: sections[0] is the editor on the first
        // display and sections[1] the one on the other.
        for (const Uuid& display : {first, other}) {
            components().editor.editorWindows->tabSelection(display)->setTab(editor::PalettesEditorTab::appearance);
            executor.runUntilIdle();
            auto* window =
                dynamic_cast<editor::HeadlessEditorWindow*>(components().editor.editorWindows->window(display));
            ASSERT_NE(window, nullptr);
            sections.push_back(test_support::findWidget<editor::PaletteIconSizingSection>(window->content()));
            ASSERT_NE(sections.back(), nullptr);
        }
        // Resolved for the given display, because with a varying size one palette has a different
        // stored size on each.
        const auto storedSize = [&](const Uuid& display) {
            return controller().store().palette(palette.id)->resolvedForDisplay(display).appearance.iconSize;
        };
        const double before = storedSize(first);

        // Opens the drag in the first editor. Until the call with false further down, the new size
        // is shown but not stored.
        sections[0]->sizingEditingChanged(true);
        sections[0]->setIconSize(before + 40);
        executor.runUntilIdle();
        ASSERT_EQ(sections[0]->shownAppearance().iconSize, before + 40);
        EXPECT_EQ(sections[1]->shownAppearance().iconSize, test.sizeVariesByDisplay ? before : before + 40);
        // The second editor sets a size without opening a drag of its own. With a shared size this
        // is ignored, because the first editor owns the session; with a varying size it is stored
        // at once, as before + 80 for that display.
        sections[1]->setIconSize(before + 80);
        executor.runUntilIdle();
        EXPECT_EQ(sections[0]->shownAppearance().iconSize, before + 40)
            << "the other editor wrote into a session it does not own";
        EXPECT_EQ(storedSize(first), before) << "stored before the release";
        EXPECT_EQ(storedSize(other), test.sizeVariesByDisplay ? before + 80 : before);

        // The release stores the drag. With a shared size both displays end at before + 40; with a
        // varying size the first has before + 40 and the other keeps its before + 80.
        sections[0]->sizingEditingChanged(false);
        executor.runUntilIdle();
        EXPECT_EQ(storedSize(first), before + 40);
        EXPECT_EQ(storedSize(other), test.sizeVariesByDisplay ? before + 80 : before + 40);
        EXPECT_EQ(sections[1]->shownAppearance().iconSize, storedSize(other));
        components().editor.editorWindows->closeAllEditors();
        executor.runUntilIdle();
    }
}

// The editor of the first display, moved by the user onto the second, where a palette grows into
// it: it moves clear of that palette, not of the first display's.
// A palette's menu asks the central model to edit the palette, and the editor windows take the
// request; while the editor of its display is open, the menu offers no second one.
TEST_F(PalettesEditorCompositionTest, ThePaletteMenusEditEntryOpensTheEditorOnItAndIsGoneWhileItIsOpen) {
    PaletteConfiguration other = PaletteConfiguration::makeNew("Other", record);
    PaletteConfiguration edited = PaletteConfiguration::makeNew("Edited", record);
    controller().store().setPalettes({other, edited});
    executor.runUntilIdle();
    // The builder needs no palette window: the model and the display's record are enough to make
    // the menu, and choosing an entry is done by calling its action.
    ItemContextMenuBuilder builder;
    builder.appModel = components().central.zelmarModel;
    builder.displayRecordID = record;
    const std::shared_ptr<platform::Menu> menu = builder.makePaletteMenu(edited.id);
    ASSERT_TRUE(menu);
    const std::shared_ptr<platform::MenuItem> edit = menu->itemWithTitle("Edit Palette…");
    ASSERT_TRUE(edit && edit->action);
    // Making the menu must not open an editor by itself, so what is seen after the action is due
    // to the action.
    ASSERT_FALSE(components().editor.editorWindows->hasEditor(record));

    edit->action();
    executor.runUntilIdle();
    EXPECT_TRUE(components().editor.editorWindows->hasEditor(record));
    // Two palettes are on this display and the second is the one asked for, so an editor that
    // merely opened on the first would fail.
    EXPECT_EQ(components().editor.editorWindows->effectiveSelectedPaletteID(record), edited.id);
    components().central.zelmarModel->paletteModel(edited.id, record)->setEditingMode(EditingMode::plain());
    // A new menu is made, since the earlier one was built before editing began and would still
    // have the entry.
    const std::shared_ptr<platform::Menu> again = builder.makePaletteMenu(edited.id);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->itemWithTitle("Edit Palette…"));

    // Ending is asked for through the central model too, and the editor windows close in answer to
    // it.
    components().central.zelmarModel->requestEndEditing();
    executor.runUntilIdle();
    EXPECT_FALSE(components().editor.editorWindows->hasEditors());
}

// The editor is opened for the first display and dragged to the second. What it must avoid then
// depends on where it stands, not on the display it was opened for.
TEST_F(PalettesEditorCompositionTest, AnEditorMovedToAnotherDisplayKeepsClearOfThePalettesOfThatDisplay) {
    attachSecondDisplay();
    executor.runUntilIdle();
    settleOnTheWorldsDisplays();
    const std::vector<DisplayDirectory::AttachedDisplay> attached =
        components().store.displayDirectory->attachedDisplays();
    ASSERT_EQ(attached.size(), 2U);
    const Uuid first = attached[0].id();
    const Uuid other = attached[1].id();
    PaletteConfiguration here = PaletteConfiguration::makeNew("Here", first);
    PaletteConfiguration there = PaletteConfiguration::makeNew("There", other);
    // One item, so that the palette has a size of its own that grows with the icons.
    there.items = {PaletteItem::makeTrash(Uuid::random())};
    controller().store().setPalettes({here, there});
    // Past the settling of the second display, so the palettes stand on both.
    test_support::runFor(executor, clock, std::chrono::seconds(5));
    editor::PalettesEditorWindowsController& editors = *components().editor.editorWindows;
    editors.showEditors(editor::PalettesEditorPresentation::selectedDisplays, here.id, first);
    executor.runUntilIdle();
    auto* window = dynamic_cast<editor::HeadlessEditorWindow*>(editors.window(first));
    ASSERT_NE(window, nullptr);
    // A function and not a stored list, because the palette's frame changes during the test and
    // has to be read afresh each time.
    const auto palettesThere = [&] { return components().paletteWindows.coordinator->paletteExclusionFrames(other); };
    ASSERT_EQ(palettesThere().size(), 1U);

    // Dropped just clear of the palette there, then the palette grows into it.
    const Rect palette = palettesThere().front();
    const Rect& visible = attached[1].snapshot.visibleFrame;
    // Starts the editor 12 points past the palette's edge, close enough for a larger palette to
    // reach it, and no further left than the visible part of the display.
    window->userMove({std::max(palette.minX(), visible.minX()), palette.maxY() + 12},
                     attached[1].snapshot.directDisplayID);
    executor.runUntilIdle();
    // The place before the palette grows, kept to show afterwards that staying there would have
    // meant an overlap.
    const Rect moved = window->frame();
    there.appearance.iconSize = 160;
    controller().store().updatePalette(there);
    test_support::runFor(executor, clock, std::chrono::seconds(1));
    // Checks the test's own premise: if the larger palette did not reach the old place, the editor
    // would have had no reason to move and the checks below would prove nothing.
    ASSERT_TRUE(moved.intersects(palettesThere().front())) << "the palette did not grow into the editor";
    const Rect after = window->frame();
    EXPECT_FALSE(after.intersects(palettesThere().front())) << "the palette there covers the editor";
    EXPECT_TRUE(visible.contains(after)) << "the editor left the display it stands on";

    // A change of tab can change the window's size, which places it anew; that must respect the
    // second display as well. The tab selection still goes by the first display's record, for
    // which the editor was opened.
    editors.tabSelection(first)->setTab(editor::PalettesEditorTab::general);
    executor.runUntilIdle();
    EXPECT_FALSE(window->frame().intersects(palettesThere().front())) << "the tab's refit put it under the palette";
    EXPECT_TRUE(visible.contains(window->frame()));
}

// Lengths are counted in graphemes, what a reader takes for one character, and not in bytes or
// code points. An overlong name is cut in the palette as well as in the field, while a name with
// invalid bytes is shown repaired and kept as it was.
TEST_F(PalettesEditorCompositionTest, NamesFromTheSettingsFileShowWithinTheLimitAndAnOverlongOneIsCutOnce) {
    // 90 letters of two code points each: a cut that counted code points would come too early, and
    // might part a letter from its accent.
    std::string combining;
    for (int mark = 0; mark < 90; ++mark) {
        combining += "e\u0301";
    }
    // 90 emoji of five code points each, three figures held together by two joiners, and each
    // counts as one grapheme.
    std::string family;
    for (int person = 0; person < 90; ++person) {
        family += "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    }
    struct Case {
        const char* label;
        std::string name;
        std::size_t shownLength;
    };
    // The bidirectional name has 10 ordinary characters, "Dock Tools" with its space, plus 4
    // controls that count one each, giving 14. In the invalid one, 6 before, 2 bad bytes and 4
    // after make 12.
    const std::vector<Case> cases{
        {"empty", "", 0},
        {"ten thousand letters", std::string(10'000, 'a'), 80},
        {"combining marks", combining, 80},
        {"emoji sequences", family, 80},
        {"bidirectional controls", "\u202EDock\u202C \u2067Tools\u2069", 14},
        {"invalid UTF-8", "Tools \xFF\xFE end", 12},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        PaletteConfiguration palette = PaletteConfiguration::makeNew("Named", record);
        // Written over the name after the configuration is made, so that it reaches the store
        // exactly as a settings file could hold it.
        palette.name = test.name;
        controller().store().setPalettes({palette});
        executor.runUntilIdle();
        ASSERT_NE(openEditor(palette.id), nullptr);
        // The name field is on the General tab, so that tab has to be showing before the field can
        // be found.
        components().editor.editorWindows->tabSelection(record)->setTab(editor::PalettesEditorTab::general);
        executor.runUntilIdle();
        auto* window = dynamic_cast<editor::HeadlessEditorWindow*>(components().editor.editorWindows->window(record));
        ASSERT_NE(window, nullptr);
        auto* names = test_support::findWidget<editor::PaletteNameEditor>(window->content());
        ASSERT_NE(names, nullptr);

        const std::string shown = names->field()->text().toStdString();
        const std::shared_ptr<PaletteModel> model = components().central.zelmarModel->paletteModel(palette.id, record);
        ASSERT_NE(model, nullptr);
        EXPECT_LE(graphemeCount(shown), editor::kPaletteNameMaximumLength);
        EXPECT_EQ(graphemeCount(shown), test.shownLength);
        // \xFF marks the invalid case. For the other names the palette and the field must agree,
        // which for the overlong ones means that the cut was written back.
        if (test.name.find('\xFF') == std::string::npos) {
            EXPECT_EQ(model->configuration().name, shown) << "the palette is not named as its field shows";
        } else {
            // Each bad byte shows as one replacement character; the model keeps the original
            // bytes, as showing a name is no edit.
            EXPECT_EQ(shown, "Tools \uFFFD\uFFFD end");
            EXPECT_EQ(model->configuration().name, test.name) << "showing the name changed it";
        }
        // The message appears for a name that fills the limit, here the ones cut to it, and not
        // for the shorter names.
        EXPECT_EQ(names->showsLimitMessage(), test.shownLength == editor::kPaletteNameMaximumLength);
        components().editor.editorWindows->closeAllEditors();
        executor.runUntilIdle();
    }
}

} // namespace
} // namespace zelmar::app
