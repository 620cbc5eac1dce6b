/*
 * Tests which templates are checked for transfer, and the Qt list that shows them.
 * PaletteTemplateSelection holds sections of rows and works out the checked templates, the height
 * and whether the list scrolls; PaletteTemplateSelectionList turns the rows into check boxes. A
 * click travels from a box to the list, which reports a changed selection through a callback, and
 * the callback sets it on the list again. The model tests need no Qt application, while the list
 * tests create one before any widget.
 */
#include "editor/templates/import/palette_template_selection.h"
#include "editor/templates/import/palette_template_selection_list.h"

#include "support/qt/qt_application.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>

#include "support/editor/palette_template_values.h"

#include <gtest/gtest.h>

namespace zelmar::editor {
namespace {

using test_support::namedTemplate;

// Names count from one, so a count of 3 gives Template 1 to Template 3.
std::vector<PaletteTemplate> templates(std::size_t count) {
    std::vector<PaletteTemplate> made;
    for (std::size_t index = 0; index < count; ++index) {
        made.push_back(namedTemplate("Template " + std::to_string(index + 1)));
    }
    return made;
}

// Rows restart at Template 1 in each section, so two sections of two repeat the same names. The
// sections share one ID and differ by title, which counts from Display 0.
PaletteTemplateSelection titledSections(std::size_t sections, std::size_t rowsEach) {
    std::vector<PaletteTemplateExportSection> export_;
    for (std::size_t index = 0; index < sections; ++index) {
        export_.push_back({PaletteTemplateExportSection::ID::everyDisplay(), "Display " + std::to_string(index),
                           templates(rowsEach)});
    }
    return PaletteTemplateSelection::fromExportSections(export_);
}

// Keeps the order of selectedTemplates(), so comparing the result checks the order as well as the
// check marks.
std::vector<std::string> selectedNames(const PaletteTemplateSelection& selection) {
    std::vector<std::string> names;
    for (const PaletteTemplate& chosen : selection.selectedTemplates()) {
        names.push_back(chosen.name);
    }
    return names;
}

// The uncapped heights fit 24 for a row and 32 for a heading: eight rows give 192, and three
// headings of two rows give 96 + 144 = 240. Nine rows would need 216 but stop at 204 and scroll,
// and five headings of ten stop at 300. A list without rows is 70 high, with or without headings.
// The cases with headings scroll even below their limit.
TEST(PaletteTemplateSelection, HeightAndScrollingFollowRowsAndHeadings) {
    struct Case {
        const char* what;
        PaletteTemplateSelection selection;
        double height;
        bool scrolls;
    };
    const Case cases[] = {
        {"no templates", PaletteTemplateSelection::fromTemplates({}), 70, false},
        {"eight rows", PaletteTemplateSelection::fromTemplates(templates(8)), 192, false},
        {"nine rows", PaletteTemplateSelection::fromTemplates(templates(9)), 204, true},
        {"three headings of two", titledSections(3, 2), 240, true},
        {"five headings of ten", titledSections(5, 10), 300, true},
        {"headings without rows", titledSections(2, 0), 70, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.selection.listHeight(), c.height);
        EXPECT_EQ(c.selection.scrolls(), c.scrolls);
    }
}

TEST(PaletteTemplateSelection, FactoriesCheckEveryRowAndKeepSectionThenRowOrder) {
    // No templates still make one section without a title, whereas no export sections make no
    // section at all.
    const PaletteTemplateSelection empty = PaletteTemplateSelection::fromTemplates({});
    ASSERT_EQ(empty.sections.size(), 1u);
    EXPECT_FALSE(empty.sections.front().title);
    EXPECT_TRUE(empty.selectedTemplates().empty());
    EXPECT_TRUE(PaletteTemplateSelection::fromExportSections({}).sections.empty());

    const PaletteTemplateSelection sections = titledSections(2, 2);
    EXPECT_EQ(sections.titledSectionCount(), 2u);
    EXPECT_EQ(selectedNames(sections),
              (std::vector<std::string>{"Template 1", "Template 2", "Template 1", "Template 2"}));
    const PaletteTemplateSelection blankTitle = PaletteTemplateSelection::fromExportSections(
        {{PaletteTemplateExportSection::ID::everyDisplay(), "", templates(1)}});
    EXPECT_EQ(blankTitle.titledSectionCount(), 1u) << "an empty title is a heading";
    // One heading and one row: 32 + 24 = 56. The 70 of a list without rows is therefore not a
    // minimum for the others.
    EXPECT_EQ(blankTitle.listHeight(), 56);
}

TEST(PaletteTemplateSelection, OptionClickChecksOrUnchecksEveryRowAndAPlainClickOnlyItsOwn) {
    // The same template is placed in both sections, so the test can tell whether a check mark
    // belongs to the row's id or to the template.
    const PaletteTemplate shared = namedTemplate("Shared");
    PaletteTemplateSelection selection = PaletteTemplateSelection::fromExportSections(
        {{PaletteTemplateExportSection::ID::everyDisplay(), "A", {shared, namedTemplate("Other")}},
         {PaletteTemplateExportSection::ID::multipleDisplays(), "B", {shared}}});
    const Uuid first = selection.sections[0].rows[0].id;

    selection.setRowSelected(first, false, false);
    EXPECT_EQ(selectedNames(selection), (std::vector<std::string>{"Other", "Shared"}))
        << "the other row of the same template stays checked";
    // The third argument stands for the Option key and applies the new value to every row. The
    // first row is already unchecked here, and the other two must still follow.
    selection.setRowSelected(first, false, true);
    EXPECT_TRUE(selectedNames(selection).empty());
    selection.setRowSelected(first, true, true);
    EXPECT_EQ(selectedNames(selection).size(), 3u);
}

TEST(PaletteTemplateSelectionList, ShowsLoadingEmptyAndDisabledStatesAndWritesClicksBack) {
    (void)test_support::qtApplication();
    PaletteTemplateSelectionList list(QStringLiteral("No Templates"));
    list.setLoading(true);
    EXPECT_EQ(list.overlayText(), QStringLiteral("Reading Templates…"));
    list.setLoading(false);
    EXPECT_EQ(list.overlayText(), QStringLiteral("No Templates"));
    // The widget is 2 higher than listHeight(): 70 becomes 72 here, and three rows of 24 become 74
    // below.
    EXPECT_EQ(list.height(), 72) << "70 pt inside its frame";

    // Plays the owner of the list, which receives the changed selection and hands it back. It
    // takes the selection by value, so setSelection does not work on an object it may be
    // replacing.
    list.onSelectionChanged = [&list](PaletteTemplateSelection changed) { list.setSelection(changed); };
    bool option = true;
    // Replaces the keyboard, and reads the variable at each click, so setting option to false
    // below is enough to turn the next click into a plain one.
    list.optionKeyIsDown = [&option] { return option; };
    list.setSelection(PaletteTemplateSelection::fromTemplates(templates(3)));
    EXPECT_FALSE(list.overlayText());
    ASSERT_EQ(list.checkBoxes().size(), 3u);
    EXPECT_EQ(list.height(), 74);

    list.checkBoxes()[1]->click();
    EXPECT_TRUE(list.selection().selectedTemplates().empty()) << "Option unchecks every row";
    for (const QCheckBox* box : list.checkBoxes()) {
        EXPECT_FALSE(box->isChecked());
    }
    option = false;
    list.checkBoxes()[2]->click();
    EXPECT_EQ(selectedNames(list.selection()), std::vector<std::string>{"Template 3"});

    list.setDisabledReason(QStringLiteral("The templates are being imported"));
    list.checkBoxes()[0]->click();
    EXPECT_EQ(selectedNames(list.selection()), std::vector<std::string>{"Template 3"}) << "disabled boxes stay";
}

// A long list must open quickly, so boxes are made batch by batch while the selection covers all
// 5000 rows from the start. Rows without a box yet can therefore change state, and their boxes
// have to show it when they are made.
TEST(PaletteTemplateSelectionList, MakesTheRowsOfALongListInBatchesAsTheUserScrolls) {
    (void)test_support::qtApplication();
    constexpr std::size_t count = 5000;
    PaletteTemplateSelectionList list(QStringLiteral("No Templates"));
    list.resize(300, list.height());
    PaletteTemplateSelection selection = PaletteTemplateSelection::fromTemplates(templates(count));
    list.setSelection(selection);
    EXPECT_EQ(list.checkBoxes().size(), PaletteTemplateSelectionList::kRowsPerBatch)
        << "only the first rows are made when the list opens";
    EXPECT_EQ(list.checkBoxes()[0]->text(), QStringLiteral("Template 1"));

    // Unchecking every row with Option shows on the rows made later too.
    list.onSelectionChanged = [&list](PaletteTemplateSelection changed) { list.setSelection(changed); };
    list.optionKeyIsDown = [] { return true; };
    // Clicks while only the first batch has boxes, so the last row can be unchecked only through
    // the selection.
    list.checkBoxes()[0]->click();
    list.show();
    // Delivers the pending layout events, which give the scroll bar its range. With a maximum of
    // 0, setting the value would change nothing and no scrolling would be reported.
    QCoreApplication::sendPostedEvents();
    QScrollBar* bar = list.findChild<QScrollArea*>()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    EXPECT_EQ(list.checkBoxes().size(), 2 * PaletteTemplateSelectionList::kRowsPerBatch)
        << "scrolling to the end makes the next batch";
    // Makes batch after batch until the call reports false, at which point each of the 5000 rows
    // has its box.
    while (list.addMoreRows()) {
    }
    ASSERT_EQ(list.checkBoxes().size(), count);
    EXPECT_EQ(list.checkBoxes()[count - 1]->text(), QStringLiteral("Template 5000"));
    EXPECT_FALSE(list.checkBoxes()[count - 1]->isChecked());
    EXPECT_TRUE(list.selection().selectedTemplates().empty());
}

} // namespace
} // namespace zelmar::editor
