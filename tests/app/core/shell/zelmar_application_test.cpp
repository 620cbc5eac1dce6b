/*
 * Checks how a termination request finds the sheet that blocks it and brings it forward. The
 * search is tried first on hand-made window records, then inside an application built from three
 * closures that list, reveal and terminate, and last on records read from real Qt widgets. Records
 * refer to each other by number, and a sheet counts only if its parent names it as attached in
 * turn.
 */
#include "app/core/shell/qt_termination_windows.h"
#include "app/core/shell/zelmar_application.h"

#include "support/qt/qt_application.h"

#include <QApplication>
#include <QDialog>
#include <QVariant>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace zelmar::app {
namespace {

// The parent comes before the attached sheet here, while the record itself has the prevents flag
// in second place.
TerminationWindow window(platform::WindowNumber number, std::optional<platform::WindowNumber> parent = std::nullopt,
                         std::optional<platform::WindowNumber> attached = std::nullopt, bool prevents = true) {
    return {number, prevents, parent, attached};
}

TEST(BlockingTerminationSheet, TheFirstAttachedSheetThatPreventsTerminationLeadsToTheDeepestSheetBelowIt) {
    struct Case {
        const char* name;
        std::vector<TerminationWindow> windows;
        std::optional<platform::WindowNumber> sheet;
    };
    // In the chain, 1 leads to 2 and 2 to 3, so 3 is the answer. With two separate sheets, 4
    // stands before 5 in the list and wins. In the loop, 1 and 2 are each attached to the other,
    // so the way down has to end by itself.
    const std::vector<Case> cases{
        {"no windows", {}, std::nullopt},
        {"a window without sheet", {window(1)}, std::nullopt},
        {"an attached sheet", {window(1, std::nullopt, 2), window(2, 1)}, 2},
        {"a sheet whose parent has another attached",
         {window(1, std::nullopt, 3), window(2, 1), window(3, 1, std::nullopt, false)},
         std::nullopt},
        {"a sheet that lets the application quit",
         {window(1, std::nullopt, 2), window(2, 1, std::nullopt, false)},
         std::nullopt},
        {"a chain of sheets", {window(1, std::nullopt, 2), window(2, 1, 3), window(3, 2)}, 3},
        {"the first in list order",
         {window(4, 1), window(1, std::nullopt, 4), window(5, 2), window(2, std::nullopt, 5)},
         4},
        {"sheets attached in a loop", {window(1, 2, 2), window(2, 1, 1)}, 1},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const std::optional<TerminationWindow> sheet = blockingTerminationSheet(each.windows);
        EXPECT_EQ(sheet ? std::optional(sheet->number) : std::nullopt, each.sheet);
    }
}

TEST(ZelmarApplication, ABlockingSheetComesForwardBeforeTheRequestGoesOnAndNoneLetsItStraightThrough) {
    std::vector<std::string> log;
    std::vector<TerminationWindow> windows{window(1, std::nullopt, 2), window(2, 1)};
    ZelmarApplication application(
        {[&windows] { return windows; },
         [&log](const TerminationWindow& sheet) { log.push_back("reveal " + std::to_string(sheet.number)); },
         [&log] { log.push_back("terminate"); }});
    application.terminate();
    // The list is captured by reference and read at each request, so the second one finds no sheet
    // and goes straight to terminate.
    windows.clear();
    application.terminate();
    EXPECT_EQ(log, (std::vector<std::string>{"reveal 2", "terminate", "terminate"}));
}

TEST(QtTerminationWindows, AWindowModalDialogOverAWindowIsItsAttachedSheet) {
    // Qt needs its application object before the first widget is constructed.
    test_support::qtApplication();
    QWidget parent;
    parent.show();
    // Declared after its parent and so destroyed first, which takes it off the parent's list of
    // children. The parent would otherwise delete an object on the stack.
    QDialog sheet(&parent);
    sheet.setWindowModality(Qt::WindowModal);
    sheet.show();
    const std::vector<TerminationWindow> windows = qtTerminationWindows();
    // Numbers are positions among the top-level widgets, counted from 1. A widget that is not
    // found has index -1 and gets 0, which the assertions below rule out.
    const auto numberOf = [](const QWidget& widget) {
        const QWidgetList widgets = QApplication::topLevelWidgets();
        return static_cast<platform::WindowNumber>(widgets.indexOf(&widget) + 1);
    };
    const platform::WindowNumber parentNumber = numberOf(parent);
    const platform::WindowNumber sheetNumber = numberOf(sheet);
    ASSERT_GT(parentNumber, 0U);
    ASSERT_GT(sheetNumber, 0U);
    const auto found = blockingTerminationSheet(windows);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->number, sheetNumber);
    EXPECT_EQ(found->sheetParent, parentNumber);

    // A dialog can opt out through this property, and then no longer blocks although it is still
    // shown.
    sheet.setProperty("preventsApplicationTerminationWhenModal", false);
    EXPECT_FALSE(blockingTerminationSheet(qtTerminationWindows()).has_value());
    sheet.hide();
    // An invalid QVariant removes the dynamic property, so the opt-out is gone and only the hiding
    // keeps the dialog from blocking.
    sheet.setProperty("preventsApplicationTerminationWhenModal", QVariant());
    EXPECT_FALSE(blockingTerminationSheet(qtTerminationWindows()).has_value());
}

} // namespace
} // namespace zelmar::app
