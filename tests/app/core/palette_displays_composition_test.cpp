// The General tab's displays section as the program composes it: the displays a palette appears on,
// the list of recorded displays with its order and six and a half rows, the confirmations of
// removing the editor's display and of forgetting a disconnected one, the display name sheet, and
// the settings that vary by display.

#include "support/app/editor_tab_fixture.h"

#include "editor/sections/displays/display_name_sheet.h"
#include "editor/sections/displays/palette_displays_section.h"
#include "editor/sections/general/general_tab.h"
#include "editor/widgets/menu_picker.h"
#include "ui/views/disabled_reasons.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelmar::app {
namespace {

// Drives the section through the store and reads the result back from its widgets. `record` is the
// display the editor is open for and `palette` the palette being edited. Changes reach the widgets
// in settle(), so a test that writes to the store settles before it looks at them.
class PaletteDisplaysCompositionTest : public EditorTabTest {
protected:
    // Stores disconnected displays of these names beside the world's.
    std::vector<Uuid> addDisplays(const std::vector<std::string>& names) {
        // The new records are appended to the stored list and the whole list is written back, so
        // the world's own displays stay in it.
        std::vector<DisplayRecord> records = controller().store().displayRecords();
        // Ids are returned in the order of the names, so others[0] in the tests is the display
        // named first.
        std::vector<Uuid> ids;
        for (const std::string& name : names) {
            DisplayRecord record;
            record.id = Uuid::random();
            record.displayID = "sim-" + name;
            record.name = name;
            records.push_back(record);
            ids.push_back(record.id);
        }
        controller().store().setDisplayRecords(std::move(records));
        settle();
        return ids;
    }
    // Opens a palette named "Work" on the General tab, then sets its mode and assigns it to the
    // displays in alsoOn, besides the editor's own. Returns null when the tab can't be found, so
    // callers assert on the result before using it.
    editor::PaletteDisplaysSection* openSection(PaletteDisplayMode mode, const std::vector<Uuid>& alsoOn = {}) {
        editor::GeneralTab* tab = openTab<editor::GeneralTab>(PaletteConfiguration::makeNew("Work", record),
                                                              editor::PalettesEditorTab::general);
        if (!tab) {
            return nullptr;
        }
        controller().store().setPaletteDisplayMode(mode, palette.id, record);
        for (const Uuid& other : alsoOn) {
            controller().store().assignPaletteToDisplay(DisplayAssignment::shown, palette.id, other, record);
        }
        settle();
        // The tab is looked up afresh, because the store changed after it was opened and the
        // caller needs the section that the window holds now.
        tab = test_support::findWidget<editor::GeneralTab>(editorWindow()->content());
        return tab ? tab->displaysSection() : nullptr;
    }
    // Names the rows in display order. The editor's display is written as "editor", so that the
    // expected lists don't depend on what the simulated world calls it.
    std::vector<std::string> rowNames(const editor::PaletteDisplaysSection& section) {
        std::vector<std::string> names;
        for (const DisplayRecord& shown : section.sortedRecords()) {
            names.push_back(shown.id == record ? "editor" : shown.name);
        }
        return names;
    }
    // Takes ownership of the menu and deletes it once the titles are copied, so pass a freshly
    // made menu and don't use it afterwards. Separators are listed as "-", which lets a test check
    // the grouping too.
    static std::vector<std::string> menuTitles(QMenu* menu) {
        std::vector<std::string> titles;
        for (const QAction* action : menu->actions()) {
            titles.push_back(action->isSeparator() ? "-" : action->text().toStdString());
        }
        delete menu;
        return titles;
    }
    // Finds a button by its exact visible text, and returns null if the box has none with that
    // text.
    static QAbstractButton* button(QMessageBox& box, const QString& title) {
        for (QAbstractButton* candidate : box.buttons()) {
            if (candidate->text() == title) {
                return candidate;
            }
        }
        return nullptr;
    }
};

TEST_F(PaletteDisplaysCompositionTest, TheModeMenuShowsTheListOnlyForSelectedDisplaysAndTheGridOutsideThisDisplay) {
    editor::PaletteDisplaysSection* section = openSection(PaletteDisplayMode::thisDisplay);
    ASSERT_NE(section, nullptr);
    // U+2068 and U+2069 isolate the display's name, so that a name written right to left can't
    // reorder the parentheses around it.
    const QString thisDisplay = QStringLiteral("This Display (\u2068%1\u2069)")
                                    .arg(QString::fromStdString(controller().store().displayName(record)));
    EXPECT_EQ(section->modePicker()->listedTitles(),
              (QStringList{thisDisplay, QStringLiteral("Selected Displays"), QStringLiteral("Every Display")}));
    struct Case {
        PaletteDisplayMode mode;
        bool list;
        bool grid;
    };
    // The section starts on This Display and the cases end there, so the list and the grid are
    // each seen to appear and to go away again. The list already goes at the second case, the grid
    // only at the third.
    for (const Case& test :
         {Case{PaletteDisplayMode::multipleDisplays, true, true}, Case{PaletteDisplayMode::everyDisplay, false, true},
          Case{PaletteDisplayMode::thisDisplay, false, false}}) {
        SCOPED_TRACE(static_cast<int>(test.mode));
        // Entries are chosen by number, and that number is the value of the mode's enumerator.
        ASSERT_TRUE(section->modePicker()->choose(static_cast<int>(test.mode)));
        settle();
        EXPECT_EQ(stored().displayMode, test.mode);
        // isVisibleTo(section) asks whether the widget would show if the section did, so the
        // answer doesn't depend on the window being on screen.
        EXPECT_EQ(section->displayListScroll()->isVisibleTo(section), test.list);
        EXPECT_EQ(section->variationGroup()->isVisibleTo(section), test.grid);
    }
}

TEST_F(PaletteDisplaysCompositionTest, TheListPutsThisDisplayFirstThenAttachedThenByNameAndScrollsFromTheSeventhRow) {
    // Added out of order on purpose. All five are disconnected, so only the name can order them:
    // "alpha" before "Beta" shows that case is ignored, and "Display 2" before "Display 10" that
    // digits compare as numbers.
    addDisplays({"Display 10", "Display 2", "alpha", "Beta", "Display 1"});
    editor::PaletteDisplaysSection* section = openSection(PaletteDisplayMode::multipleDisplays);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(rowNames(*section),
              (std::vector<std::string>{"editor", "alpha", "Beta", "Display 1", "Display 2", "Display 10"}));
    const std::vector<QLabel*> markers = section->rowMarkers();
    ASSERT_EQ(markers.size(), 6u);
    EXPECT_EQ(markers[0]->text(), QStringLiteral("(This display)"));
    for (std::size_t index = 1; index < markers.size(); ++index) {
        EXPECT_EQ(markers[index]->text(), QStringLiteral("(Not connected)"));
    }
    // An empty height means that the list keeps its natural height; a value means that it is cut
    // off there and scrolls.
    EXPECT_FALSE(section->displayListHeight()) << "six rows never scroll";
    EXPECT_EQ(section->displayListScroll()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    addDisplays({"Zulu"});
    settle();
    ASSERT_EQ(section->rowCheckBoxes().size(), 7u);
    ASSERT_TRUE(section->displayListHeight());
    // A check box's parent is its row. For a row 20 high the sum is six rows, 120, and half a row,
    // 10, plus six gaps and one padding. The padding counts once, since the bottom one is scrolled
    // out of sight. An odd height rounds the half down, so 21 gives 10.
    const int row = section->rowCheckBoxes()[0]->parentWidget()->sizeHint().height();
    EXPECT_EQ(*section->displayListHeight(), editor::PaletteDisplaysSection::kListPadding +
                                                 6 * (row + editor::PaletteDisplaysSection::kRowSpacing) + row / 2)
        << "the list ends in the middle of the seventh row";
    EXPECT_EQ(section->displayListScroll()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

// The list sits on a filled box as the editor shows it: the quaternary colour (the text colour at a
// tenth) at a quarter of that over what the section lies on, in the list's padding and in a row's
// empty end alike, with the list at its natural height and scrolling.
TEST_F(PaletteDisplaysCompositionTest, TheDisplayListSitsOnAFilledBox) {
    editor::PaletteDisplaysSection* section = openSection(PaletteDisplayMode::multipleDisplays);
    ASSERT_NE(section, nullptr);
    // The first pass has only the editor's own row, and the second has eight rows and scrolls. The
    // displays are added to the same open section, so it is also checked across the change from
    // one state to the other.
    for (const std::size_t others : {std::size_t{0}, std::size_t{7}}) {
        SCOPED_TRACE(others);
        std::vector<std::string> names;
        for (std::size_t index = 0; index < others; ++index) {
            names.push_back("Other " + std::to_string(index));
        }
        addDisplays(names);
        settle();
        ASSERT_EQ(section->rowCheckBoxes().size(), others + 1);
        EXPECT_EQ(section->displayListHeight().has_value(), others > 0);
        QWidget& shown = *section->window();
        // The whole window is grabbed, not the box alone, because the fill is translucent and its
        // colour depends on what lies beneath it. The points below are mapped to the window and
        // used directly as image pixels, which holds at a device pixel ratio of 1.
        const QImage image = shown.grab().toImage();
        const QScrollArea& box = *section->displayListScroll();
        const QWidget& list = *section->displayList();
        const QWidget& row = *section->rowCheckBoxes().front()->parentWidget();
        const int padding = editor::PaletteDisplaysSection::kListPadding;
        // Between the mode menu and the box: what the section lies on.
        const QPoint above = box.mapTo(&shown, QPoint(box.width() / 2, -3));
        ASSERT_TRUE(image.rect().contains(above));
        const QColor under = image.pixelColor(above);
        const QColor text = section->palette().color(QPalette::WindowText);
        // The two factors let the text colour in at 2.5 percent. Black text over white gives 255 -
        // 255 * 0.025 = 248.6, so with the tolerance of 1.5 the values 248 to 250 pass and an
        // unfilled 255 does not.
        const auto blended = [](int below, int over) { return below + (over - below) * 0.1 * 0.25; };
        const struct {
            const char* name;
            QPoint at;
        } places[] = {
            {"the list's padding", list.mapTo(&shown, QPoint(padding / 2, row.geometry().center().y()))},
            {"a row's empty end", row.mapTo(&shown, QPoint(row.width() - 3, row.height() / 2))},
        };
        for (const auto& place : places) {
            SCOPED_TRACE(place.name);
            ASSERT_TRUE(image.rect().contains(place.at));
            const QColor inside = image.pixelColor(place.at);
            // Needed beside the tolerance checks: where text and background differ by less than 60
            // in a channel, the blend moves it by less than 1.5, and a box without any fill would
            // pass those.
            EXPECT_NE(inside, under) << "the box has no fill";
            EXPECT_NEAR(inside.red(), blended(under.red(), text.red()), 1.5);
            EXPECT_NEAR(inside.green(), blended(under.green(), text.green()), 1.5);
            EXPECT_NEAR(inside.blue(), blended(under.blue(), text.blue()), 1.5);
        }
    }
}

// Asks three times on the same check box: the first request is cancelled, the second is closed by
// a change made elsewhere, and the third is confirmed. Between them the palette loses its other
// display, which turns removal into deletion.
TEST_F(PaletteDisplaysCompositionTest, UncheckingThisDisplayAsksFirstAndDeletesOnlyAPaletteShownNowhereElse) {
    const std::vector<Uuid> others = addDisplays({"Second"});
    editor::PaletteDisplaysSection* section = openSection(PaletteDisplayMode::multipleDisplays, others);
    ASSERT_NE(section, nullptr);
    ASSERT_EQ(stored().targetDisplayRecordIDs(), (std::set<Uuid>{record, others[0]}));

    // Row 0 is the editor's own display, which sorts first. The click only raises a request;
    // "Second" still shows the palette, so nothing would be deleted.
    section->rowCheckBoxes()[0]->click();
    ASSERT_TRUE(section->removalRequest());
    EXPECT_FALSE(section->removalRequest()->deletesPalette);
    EXPECT_TRUE(section->rowCheckBoxes()[0]->isChecked()) << "it stays on until the store changes";
    QMessageBox* dialog = section->removalDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->text(), QStringLiteral("Remove “Work” from this display?"));
    EXPECT_EQ(dialog->informativeText(), QStringLiteral("The palette will no longer appear on this display. It will "
                                                        "remain on its other assigned displays."));
    ASSERT_NE(button(*dialog, QStringLiteral("Remove from This Display")), nullptr);
    button(*dialog, QStringLiteral("Cancel"))->click();
    settle();
    EXPECT_FALSE(section->removalRequest());
    EXPECT_EQ(stored().targetDisplayRecordIDs(), (std::set<Uuid>{record, others[0]})) << "cancelling changes nothing";

    // A change of the targets made elsewhere closes the confirmation.
    section->rowCheckBoxes()[0]->click();
    ASSERT_TRUE(section->removalRequest());
    // Hiding the palette on "Second" makes the open question untrue: it promised that the palette
    // would remain on its other displays, and now there are none.
    controller().store().assignPaletteToDisplay(DisplayAssignment::hidden, palette.id, others[0], record);
    settle();
    EXPECT_FALSE(section->removalRequest());
    // A closed dialog may be gone already or may still exist hidden, and either counts as closed.
    EXPECT_TRUE(!section->removalDialog() || !section->removalDialog()->isVisible());

    // Now this display is its only one: confirming deletes the palette.
    section->rowCheckBoxes()[0]->click();
    ASSERT_TRUE(section->removalRequest());
    EXPECT_TRUE(section->removalRequest()->deletesPalette);
    dialog = section->removalDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->informativeText().toStdString(), section->removalRequest()->message());
    QAbstractButton* deletion = button(*dialog, QStringLiteral("Delete Palette"));
    ASSERT_NE(deletion, nullptr);
    deletion->click();
    settle();
    EXPECT_FALSE(controller().store().palette(palette.id));
}

// The counterpart of unchecking this display: for another display neither checking nor unchecking
// raises a request, and each click reaches the store directly.
TEST_F(PaletteDisplaysCompositionTest, CheckingAnotherDisplayChangesTheStoreAtOnce) {
    const std::vector<Uuid> others = addDisplays({"Second"});
    editor::PaletteDisplaysSection* section = openSection(PaletteDisplayMode::multipleDisplays);
    ASSERT_NE(section, nullptr);
    ASSERT_EQ(section->rowCheckBoxes().size(), 2u);
    section->rowCheckBoxes()[1]->click();
    settle();
    EXPECT_EQ(stored().targetDisplayRecordIDs(), (std::set<Uuid>{record, others[0]}));
    // The check boxes are fetched again after settling, not kept from before, so the click lands
    // on the one the section holds after the store changed.
    section->rowCheckBoxes()[1]->click();
    settle();
    EXPECT_EQ(stored().targetDisplayRecordIDs(), (std::set<Uuid>{record}));
    EXPECT_FALSE(section->removalRequest());
}

TEST_F(PaletteDisplaysCompositionTest, OnlyADisconnectedDisplayCanBeForgottenAndItsCountsAreAnnounced) {
    const std::vector<Uuid> others = addDisplays({"Old"});
    editor::PaletteDisplaysSection* section = openSection(PaletteDisplayMode::multipleDisplays, others);
    ASSERT_NE(section, nullptr);
    // Gives the two counts different values. "Work" is on both displays and this palette only on
    // "Old", so two palettes appear there and one of them appears nowhere else.
    PaletteConfiguration only = PaletteConfiguration::makeNew("Only There", others[0]);
    std::vector<PaletteConfiguration> palettes = controller().store().palettes();
    palettes.push_back(only);
    controller().store().setPalettes(palettes);
    settle();

    // The editor's display is connected, so its menu has no entry to forget it.
    EXPECT_EQ(menuTitles(section->makeRowMenu(record)), (std::vector<std::string>{"Edit Display Name…", "-", "Help"}));
    EXPECT_EQ(menuTitles(section->makeRowMenu(others[0])),
              (std::vector<std::string>{"Edit Display Name…", "-", "Forget Display…", "-", "Help"}));

    // The request is raised directly, since menuTitles() has already deleted the menu that held
    // the entry.
    section->requestForget(others[0]);
    ASSERT_TRUE(section->forgetRequest());
    EXPECT_EQ(section->forgetRequest()->paletteCount, 2);
    EXPECT_EQ(section->forgetRequest()->exclusivePaletteCount, 1);
    QMessageBox* dialog = section->forgetDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->text(), QStringLiteral("Forget “Old”?"));
    EXPECT_EQ(dialog->informativeText().toStdString(),
              "Are you sure you want to forget this display?\n\nThere are 2 palettes currently configured to appear "
              "on this display. There is one palette that appears only on this display and will be deleted. "
              "Palettes that also appear on other displays will be kept.\n\nIf this display is connected again, it "
              "will be treated as a new display.");
    button(*dialog, QStringLiteral("Forget Display"))->click();
    settle();
    EXPECT_FALSE(section->forgetRequest());
    for (const DisplayRecord& left : controller().store().displayRecords()) {
        EXPECT_NE(left.id, others[0]);
    }
    EXPECT_FALSE(controller().store().palette(only.id)) << "the palette shown only there went with it";
    // Forgetting a display deletes only the palettes that appear on no other one. "Work" must
    // still exist before its remaining targets can be read.
    ASSERT_TRUE(controller().store().palette(palette.id));
    EXPECT_EQ(stored().targetDisplayRecordIDs(), (std::set<Uuid>{record}));
}

// Builds the request by hand, without the app. The sentence on how many palettes appear needs a
// count above zero, the one on deletion an exclusive count above zero, and the one on palettes
// kept a count larger than the exclusive one. So 1 and 1 leaves out the last, 1 and 0 the middle
// one, and 3 and 2 has all three, in the plural.
TEST(DisplayForgetRequest, TheMessageCountsWhatGoesAndWhatStays) {
    struct Case {
        long long count;
        long long exclusive;
        std::string middle;
    };
    const std::vector<Case> cases = {
        {0, 0, ""},
        {1, 1,
         "There is one palette currently configured to appear on this display. There is one palette that appears "
         "only on this display and will be deleted."},
        {1, 0,
         "There is one palette currently configured to appear on this display. Palettes that also appear on other "
         "displays will be kept."},
        {3, 2,
         "There are 3 palettes currently configured to appear on this display. There are 2 palettes that appear "
         "only on this display and will be deleted. Palettes that also appear on other displays will be kept."},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.count);
        const editor::DisplayForgetRequest request{Uuid::random(), "Old", test.count, test.exclusive};
        // The blank line belongs to the middle part, so with no palettes the question and the
        // closing sentence are separated by one blank line and not two.
        const std::string middle = test.middle.empty() ? "" : test.middle + "\n\n";
        EXPECT_EQ(request.message(), "Are you sure you want to forget this display?\n\n" + middle +
                                         "If this display is connected again, it will be treated as a new display.");
    }
}

// Saves once with the button while the record exists, and once with Return after the record was
// forgotten under the open sheet.
TEST_F(PaletteDisplaysCompositionTest, TheNameSheetRenamesTheDisplayAndSaysSoWhenItsRecordIsGone) {
    const std::vector<Uuid> others = addDisplays({"Studio"});
    editor::PaletteDisplaysSection* section = openSection(PaletteDisplayMode::multipleDisplays);
    ASSERT_NE(section, nullptr);
    section->requestRename(others[0]);
    editor::DisplayNameSheet* sheet = section->nameSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->instructionLabel().text(), QStringLiteral("Enter a new name for “\u2068Studio\u2069”"));
    EXPECT_EQ(sheet->nameField().placeholderText(), QStringLiteral("Studio"));
    // The spaces around the name test trimming: the store must end up with "Left Screen".
    sheet->nameField().setText(QStringLiteral("  Left Screen  "));
    sheet->saveButton().click();
    settle();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(controller().store().displayName(others[0]), "Left Screen");

    section->requestRename(others[0]);
    // Runs the deletions that deleteLater() has queued, which sendPostedEvents() does here for all
    // objects. The pointer fetched next is then to a sheet that outlived them, not to the first
    // one waiting to be destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sheet = section->nameSheet();
    ASSERT_NE(sheet, nullptr);
    // The sheet stays open while its display disappears from the store, so the save that follows
    // has no record to rename.
    controller().store().forgetDisplayRecord(others[0]);
    settle();
    sheet->nameField().setText(QStringLiteral("Gone"));
    // Emitting the signal stands in for the Return key and reaches saving without the button. A
    // failed save must keep the sheet open with its message, so that what was typed isn't lost.
    Q_EMIT sheet->nameField().returnPressed();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->failureLabel().isVisible());
    EXPECT_EQ(sheet->failureLabel().text(), QStringLiteral("The display could not be renamed."));
    // The failed save left the sheet open, so the test closes it itself.
    sheet->cancelButton().click();
}

TEST_F(PaletteDisplaysCompositionTest, TheVariationGridGoesColumnByColumnAndWritesEachGroup) {
    editor::PaletteDisplaysSection* section = openSection(PaletteDisplayMode::everyDisplay);
    ASSERT_NE(section, nullptr);
    // The order matters: it is the grid read down the first column and then down the second, and
    // the position check below relies on it.
    const std::vector<std::pair<PaletteDisplayAttribute, QString>> expected = {
        {PaletteDisplayAttribute::position, "Position"},
        {PaletteDisplayAttribute::anchor, "Anchor"},
        {PaletteDisplayAttribute::size, "Size, padding, and spacing"},
        {PaletteDisplayAttribute::visibility, "Visibility"},
        {PaletteDisplayAttribute::layer, "Layer"},
        {PaletteDisplayAttribute::material, "Material"},
    };
    for (std::size_t index = 0; index < expected.size(); ++index) {
        const auto& [attribute, title] = expected[index];
        SCOPED_TRACE(title.toStdString());
        QCheckBox* box = section->variationCheckBox(attribute);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), title);
        // Column by column: the first three in the first column, top to bottom.
        const QCheckBox* first = section->variationCheckBox(expected[index % 3].first);
        // Boxes with equal tops share a row. "Layer", at index 4, is compared with index 4 % 3 =
        // 1, "Anchor", the second box of the first column.
        EXPECT_EQ(box->geometry().top(), first->geometry().top());
        // The starting state is read for each attribute and then flipped, so the check works
        // whether the attribute is on or off at first. Earlier flips stay in place, so each click
        // is made with the previous ones in effect.
        const bool before = stored().varyByDisplay.contains(attribute);
        EXPECT_EQ(box->isChecked(), before);
        box->click();
        settle();
        EXPECT_EQ(stored().varyByDisplay.contains(attribute), !before);
    }
}

TEST_F(PaletteDisplaysCompositionTest, OverlongNamesAndDirectionControlsAreKeptWholeAndShownCutAndIsolated) {
    const std::vector<Uuid> others = addDisplays({"Second"});
    editor::PaletteDisplaysSection* section = openSection(PaletteDisplayMode::multipleDisplays);
    ASSERT_NE(section, nullptr);
    // A right-to-left override inside the name must not turn the marker after it around.
    const std::string name = "\u202E" + std::string(10000, 'w');
    ASSERT_TRUE(controller().store().renameDisplayRecord(others[0], name));
    // This display gets a long name as well because, unlike the other one's, its name also appears
    // in the mode menu.
    ASSERT_TRUE(controller().store().renameDisplayRecord(record, name + " here"));
    settle();
    EXPECT_EQ(controller().store().displayName(others[0]), name) << "nothing of the name is lost";
    ASSERT_EQ(section->rowCheckBoxes().size(), 2u);
    for (QCheckBox* box : section->rowCheckBoxes()) {
        const QString shown = box->text();
        EXPECT_LT(shown.size(), 1000);
        // The text is cut and still ends with U+2069, so the cut has to be made inside the
        // isolating pair. Cutting after the marks were added would lose the closing one, and the
        // override could then reach the text that follows.
        EXPECT_TRUE(shown.startsWith(QChar(0x2068)) && shown.endsWith(QChar(0x2069))) << "isolated";
        // The name is 10,001 UTF-16 units long, the override and 10,000 letters, so a tooltip of
        // more than 10,000 can't have been cut like the label.
        EXPECT_TRUE(ui::effectiveToolTip(*box).size() > 10000) << "the whole name as its tooltip";
    }
    const QString menuTitle = section->modePicker()->listedTitles().front();
    EXPECT_LT(menuTitle.size(), 1000);
    // The closing parenthesis survives, so only the name inside the title is shortened, not the
    // title as a whole.
    EXPECT_TRUE(menuTitle.endsWith(QStringLiteral("\u2069)")));

    section->requestRename(others[0]);
    ASSERT_NE(section->nameSheet(), nullptr);
    EXPECT_LT(section->nameSheet()->instructionLabel().text().size(), 1000);
    // Only the instruction is shortened. If the field held the cut text, saving without an edit
    // would overwrite the full name with it.
    EXPECT_EQ(section->nameSheet()->nameField().text().toStdString(), name) << "the field holds it whole";
    // An empty name gives the display its own name back.
    section->nameSheet()->nameField().clear();
    section->nameSheet()->saveButton().click();
    settle();
    // "Second" is the name that addDisplays() put in the record, so renaming must keep the chosen
    // name apart from it for clearing to bring it back.
    EXPECT_EQ(controller().store().displayName(others[0]), "Second");
}

} // namespace
} // namespace zelmar::app
