// The folder-contents popup as the program shows it: its levels are Qt panels in the window stack,
// the pointer reaches their views as Qt mouse events and the keyboard reaches the popup through the
// application-wide input bridge, which hands each key to the event monitors while Qt is still
// delivering it to the level's window.

#include "palette/coordination/panels/folder_contents_panel_controller.h"
#include "palette/coordination/views/folder_contents_level_widget.h"

#include "platform/qt/input/qt_input_bridge.h"
#include "platform/qt/windows/panel.h"
#include "platform/qt/windows/qt_window_stack.h"
#include "platform/sim/windows/world_windows.h"

#include "support/palette/coordination/folder_popup_services.h"
#include "support/palette/coordination/folder_session_fixture.h"
#include "support/qt/qt_application.h"
#include "support/sim/sim_world_fixture.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>

#include <algorithm>

#include <gtest/gtest.h>

namespace zelmar::test_support {
namespace {

using namespace std::chrono_literals;
using Row = views::FolderContentsLevelWidget::Row;

// Runs the real panel controller with Qt panels as its levels, on top of the simulated world. Time
// comes from a manual clock and queued work from the executor, so tests decide when hover delays
// end and when deferred work happens.
class FolderContentsPopupViewsTest : public platform::sim::SimWorldTest {
protected:
    void SetUp() override {
        // Comes first because the panels below are Qt widgets and need the application to exist.
        qtApplication();
        SimWorldTest::SetUp();
        folders.list("/Work", {FolderSessions::entry("/Work/Apps", true), FolderSessions::entry("/Work/b.txt", false)});
        folders.list("/Work/Apps", {FolderSessions::entry("/Work/Apps/Utilities", true),
                                    FolderSessions::entry("/Work/Apps/Mail.app", false)});
        // The parent panel and each level's view keep to this one stack, so it is created before
        // them and destroyed after them.
        stack = std::make_unique<platform::qt::QtWindowStack>(*host.windowRegistry, host.windowServer.get());
        parent = std::make_unique<platform::qt::Panel>(*stack);
        parent->setFrame(Rect(500, 0, 400, 80));
        parent->orderFront();
        controller =
            FolderContentsPanelController::create(test_support::folderPopupServices(host, executor, clock, [this] {
                // The controller calls this for each level it opens, so the list, nested folders
                // and the sort menu all get their own view in the same stack.
                return std::make_unique<views::QtFolderContentsLevelView>(*stack, executor);
            }));
        controller->onDismiss = [this] { ++dismissals; };
    }

    void TearDown() override {
        // The controller goes first because its levels use the stack. Draining the executor next
        // lets work queued by their closing finish while the parent and the stack still exist.
        controller.reset();
        executor.runUntilIdle();
        parent.reset();
        stack.reset();
    }

    void show(FolderContentsStyle style = FolderContentsStyle::list) {
        session = folders.session("/Work");
        // The anchor spans 600 to 660 across and 10 to 70 down, inside the parent panel, which
        // covers 500 to 900 and 0 to 80.
        controller->show(session, style, *parent, PaletteEdge::bottom, Rect(600, 10, 60, 60), Rect(0, 60, 1440, 815),
                         100);
        // The entries arrive through the executor, so rows can be looked up only after this.
        settle();
    }

    void settle() {
        for (int turn = 0; turn < 3; ++turn) {
            executor.runUntilIdle();
            QCoreApplication::processEvents();
        }
    }

    // at() throws for a level that is not open, so a wrong index fails the test and does not read
    // past the end. The reference is good only while that level stays open.
    FolderContentsPanelController::Level& level(std::size_t index) { return *controller->levels().at(index); }
    // Goes from the level's view through its window to the Qt panel and the widget inside. The
    // reference casts throw if a level is backed by another kind of window or widget.
    views::FolderContentsLevelWidget& widget(std::size_t index) {
        auto& panel = dynamic_cast<const platform::qt::Panel&>(level(index).view->window());
        return dynamic_cast<views::FolderContentsLevelWidget&>(panel.widget());
    }

    // The row of a level's view that `matches`.
    template <typename Matches> Row row(std::size_t index, Matches matches) {
        // The match is returned as a copy, so its frame is a snapshot. Look the row up again after
        // anything that may lay the level out anew.
        for (const Row& each : widget(index).rows()) {
            if (matches(each)) {
                return each;
            }
        }
        // Marks the test as failed but lets it run on with an empty row.
        ADD_FAILURE() << "no such row";
        return {};
    }
    Row entryRow(std::size_t index, const std::string& name) {
        // Footer rows carry no entry, so that is checked before the name is read.
        return row(index, [&](const Row& each) { return each.entry && each.entry->name == name; });
    }
    Row kindRow(std::size_t index, Row::Kind kind) {
        return row(index, [&](const Row& each) { return each.kind == kind; });
    }
    Row optionRow(std::size_t index, FolderContentsSortField field) {
        return row(index, [&](const Row& each) { return each.option && each.option->field == field; });
    }

    // As Qt delivers the pointer: to the piece of the view under it, which hears it leave.
    void moveTo(std::size_t index, QPointF point) {
        QWidget& view = widget(index);
        // childAt gives null where no child lies under the point, and the level widget itself then
        // gets the event.
        QWidget* target = view.childAt(point.toPoint());
        target = target ? target : &view;
        // The old piece hears the leave before the new one hears the move, and moving within one
        // piece sends no leave. This is what lets a test cancel a pending hover.
        if (hoveredPiece && hoveredPiece != target) {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(hoveredPiece, &leave);
        }
        hoveredPiece = target;
        const QPointF local = target->mapFrom(&view, point);
        QMouseEvent move(QEvent::MouseMove, local, target->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
    }
    void moveOnto(std::size_t index, const Row& row) { moveTo(index, row.frame.center()); }

    void waitOutTheHover() {
        // Moves the manual clock past the hover delay without sleeping, then runs whatever the
        // delay queued.
        clock.advance(300ms, executor);
        executor.runUntilIdle();
    }

    FolderSessions folders{executor};
    std::shared_ptr<FolderContentsSession> session;
    std::unique_ptr<platform::qt::QtWindowStack> stack;
    std::unique_ptr<platform::qt::Panel> parent;
    std::shared_ptr<FolderContentsPanelController> controller;
    int dismissals = 0;
    // A QPointer turns null when its widget is destroyed, so after a level closes the next move
    // sends no leave to a dead view.
    QPointer<QWidget> hoveredPiece;
};

TEST_F(FolderContentsPopupViewsTest, RestingOnSortByOpensTheSortMenuWithoutTheKeyboardAndPassingOverItOpensNothing) {
    show();
    moveOnto(0, kindRow(0, Row::Kind::sortBy));
    EXPECT_TRUE(level(0).presentation()->isSortMenuSelected());
    EXPECT_FALSE(level(0).presentation()->selectedURL().has_value());
    // A point in the corner, away from the sort row, ends the rest before any time has passed.
    moveTo(0, QPointF(2, 2));
    waitOutTheHover();
    EXPECT_EQ(controller->levels().size(), 1U) << "the pointer left before the delay";

    // The same wait now opens the menu, which proves that it was long enough for the check above
    // to mean something.
    moveOnto(0, kindRow(0, Row::Kind::sortBy));
    waitOutTheHover();
    ASSERT_EQ(controller->levels().size(), 2U);
    EXPECT_TRUE(level(1).isSortMenu);
    EXPECT_EQ(controller->activeLevel(), 0U) << "the keyboard stays with the list";
    EXPECT_FALSE(level(1).presentation()->selectedSortOption().has_value());
}

TEST_F(FolderContentsPopupViewsTest, HoveringASortOptionSelectsItAndMakesTheMenuTheActiveLevel) {
    show();
    // With false the menu opens but the list stays the active level, so the later change to level
    // 1 can come only from the hover.
    controller->openSortMenu(level(0), false);
    settle();
    ASSERT_EQ(controller->levels().size(), 2U);
    ASSERT_EQ(controller->activeLevel(), 0U);
    moveOnto(1, optionRow(1, FolderContentsSortField::size));
    EXPECT_EQ(controller->activeLevel(), 1U);
    EXPECT_EQ(level(1).presentation()->selectedSortOption(), FolderContentsSortOption{FolderContentsSortField::size});
    EXPECT_EQ(session->sortState().settings().field, FolderContentsSortField::name) << "hovering applies nothing";
}

TEST_F(FolderContentsPopupViewsTest, FocusingAFilterMakesItsLevelActiveAndCancelsThePendingHover) {
    show();
    controller->openFolderLevel(*entryRow(0, "Apps").entry, level(0), true);
    settle();
    ASSERT_EQ(controller->levels().size(), 2U);
    // This is the session of the first level, so the filter field appears in widget 0 while the
    // nested level stays open.
    session->setIsSearchVisible(true);
    settle();
    // Resting on a subfolder of the nested level would open it beside its row.
    moveOnto(1, entryRow(1, "Utilities"));
    ASSERT_EQ(controller->activeLevel(), 1U);

    QLineEdit* field = widget(0).findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    // Sent by hand so that the result does not depend on the window system really moving the
    // focus.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(field, &focusIn);
    EXPECT_TRUE(level(0).presentation()->isFilterFocused());
    EXPECT_EQ(controller->activeLevel(), 0U);
    waitOutTheHover();
    // Had the hover survived, "Utilities" would have opened as a third level.
    EXPECT_EQ(controller->levels().size(), 2U) << "the hover was cancelled";

    // Losing focus because the window was deactivated must not clear the flag. This is checked
    // before the Tab case, which does clear it.
    QFocusEvent deactivated(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(field, &deactivated);
    EXPECT_TRUE(level(0).presentation()->isFilterFocused()) << "a deactivated window keeps its focus";
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(field, &focusOut);
    EXPECT_FALSE(level(0).presentation()->isFilterFocused());
}

// A key that closes the level its window belongs to: the level goes, its window only once Qt has
// delivered the key (under the address sanitizer a window destroyed earlier is a use after free).
struct KeyCase {
    const char* name;
    FolderContentsStyle style;
    // What is selected: an entry's name, "sortBy", "openInFinder", or "option" (the sort menu's first).
    std::string row;
    Qt::Key key;
    // Whether the key itself makes the controller report a dismissal, counted before the test
    // closes the popup.
    bool dismisses;
    // Levels still open after the key: 0 when the whole popup is gone, 1 when the first level
    // remains, 2 when the sort menu has opened beside it.
    std::size_t levelsAfter;
};

TEST_F(FolderContentsPopupViewsTest, ReturnEnterAndEscapeOnEveryKindOfRowFinishTheirDeliveryToTheLevelsWindow) {
    using Style = FolderContentsStyle;
    // The order matters because the folders' list of opened paths grows over all cases and is
    // compared once at the end. Return and Enter are spread over the rows so that both keys are
    // covered.
    const std::vector<KeyCase> cases{
        {"file", Style::list, "b.txt", Qt::Key_Return, true, 0},
        {"folder", Style::list, "Apps", Qt::Key_Enter, true, 0},
        {"sort by", Style::list, "sortBy", Qt::Key_Return, false, 2},
        {"open in finder", Style::list, "openInFinder", Qt::Key_Enter, true, 0},
        {"sort option", Style::list, "option", Qt::Key_Return, false, 1},
        {"sort option (enter)", Style::list, "option", Qt::Key_Enter, false, 1},
        {"sort option (escape)", Style::list, "option", Qt::Key_Escape, true, 0},
        {"file (escape)", Style::list, "b.txt", Qt::Key_Escape, true, 0},
        {"icon file", Style::icons, "b.txt", Qt::Key_Return, true, 0},
        {"icon folder", Style::icons, "Apps", Qt::Key_Enter, false, 1},
        {"icon open in finder", Style::icons, "openInFinder", Qt::Key_Return, true, 0},
        {"icon folder (escape)", Style::icons, "Apps", Qt::Key_Escape, true, 0},
    };
    world->windows().setOwnApplicationActive(true);
    // One bridge serves all cases. As a local it is destroyed before TearDown takes down the
    // panels and the stack.
    platform::qt::QtInputBridge bridge(*world);
    for (const KeyCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Closing the popup at the end of a case may also count, so each case starts again from
        // zero.
        dismissals = 0;
        show(testCase.style);
        ASSERT_EQ(controller->levels().size(), 1U);
        // Row indexes follow the order of the search result, so the position of an entry in this
        // list is also its row number.
        const std::vector<FolderContentsEntry> entries = session->refreshSearchResult().entries();
        const auto entryCount = static_cast<std::int64_t>(entries.size());
        std::size_t keyLevel = 0;
        if (testCase.row == "option") {
            // With true the sort menu takes the keyboard, so the key has to go to the window of
            // level 1.
            controller->openSortMenu(level(0), true);
            settle();
            keyLevel = 1;
        } else if (testCase.row == "sortBy") {
            controller->selectRow(entryCount, level(0));
        } else if (testCase.row == "openInFinder") {
            // Footer rows are numbered after the entries. With the two entries here, the list has
            // "sort by" at 2 and "open in finder" at 3, while the icon style has no sort row and
            // puts "open in finder" at 2.
            controller->selectRow(entryCount + (testCase.style == Style::list ? 1 : 0), level(0));
        } else {
            const auto found = std::find_if(entries.begin(), entries.end(), [&](const FolderContentsEntry& entry) {
                return entry.name == testCase.row;
            });
            // Without this, a name that is not listed would select the row after the last entry,
            // which is a footer row.
            ASSERT_NE(found, entries.end());
            controller->selectRow(found - entries.begin(), level(0));
        }
        QWindow* window = widget(keyLevel).windowHandle();
        ASSERT_NE(window, nullptr);
        QKeyEvent press(QEvent::KeyPress, testCase.key, Qt::NoModifier);
        // Goes to the native window and not the widget, so Qt passes the key on itself and the
        // bridge sees it on the way. The level may close during this call, but its window has to
        // last until the call returns.
        QCoreApplication::sendEvent(window, &press);
        settle();
        EXPECT_EQ(dismissals, testCase.dismisses ? 1 : 0);
        EXPECT_EQ(controller->levels().size(), testCase.levelsAfter);
        // Also called when the key has already closed everything, so the next case starts with no
        // levels in either event.
        controller->close();
        settle();
    }
    // Five of the twelve cases open something: the list's file, folder and "open in finder", then
    // the icon file and icon "open in finder". "/Work" is the shown folder itself. Escape, the
    // sort rows and Enter on an icon folder add nothing.
    EXPECT_EQ(folders.opened, (std::vector<std::string>{"/Work/b.txt", "/Work/Apps", "/Work", "/Work/b.txt", "/Work"}));
}

} // namespace
} // namespace zelmar::test_support
