/*
 * Sends Qt events straight to a folder level widget and checks what comes back through its
 * callbacks, its session and its presentation. The session holds the entries, search query and
 * case setting, the presentation holds selection and filter focus, and the widget follows both.
 * Such changes reach the widget through queued work, so a test changes the model, drains the
 * executor, then looks at the widget. The scroll test builds its own set of objects because it
 * needs a folder too long for the widget.
 */
#include "palette/coordination/views/folder_contents/folder_contents_rows_view.h"
#include "palette/coordination/views/folder_contents/folder_contents_view.h"
#include "palette/coordination/views/folder_contents_level_widget.h"

#include "platform/qt/qt_color.h"

#include "support/palette/coordination/folder_session_fixture.h"
#include "support/qt/qt_application.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdlib>

namespace zelmar::test_support {
namespace {

class FolderContentsLevelWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The listing has to be registered before load, which fills the session from it. The false
        // marks an entry that is not a folder to open as a level.
        folders.list("/Work", {FolderSessions::entry("/Work/Budget.txt", false),
                               FolderSessions::entry("/Work/notes.txt", false)});
        folders.load(session);
        widget.resize(220, 260);
        FolderContentsLevelActions actions;
        actions.filterChanged = [this] { ++filterChanges; };
        actions.filterDismiss = [this] { ++filterDismissals; };
        actions.filterCaseSensitivityChanged = [this](bool caseSensitive) { caseChanges.push_back(caseSensitive); };
        actions.filterEditorReady = [this] { ++editorsReady; };
        actions.keyDown = [this](const platform::InputEvent& event) {
            keys.push_back(event.characters);
            return true;
        };
        widget.setContent(session, presentation, false, std::move(actions));
    }

    // Looked up afresh on each call because the widget creates and removes the field as the search
    // is shown and hidden. Null means there is no field.
    QLineEdit* field() const { return widget.findChild<QLineEdit*>(); }
    // Executor work can post Qt events and Qt events can queue executor work, so one pass of each
    // may leave something pending. Three rounds let such chains run out.
    void settle() {
        for (int turn = 0; turn < 3; ++turn) {
            executor.runUntilIdle();
            QCoreApplication::processEvents();
        }
    }
    QToolButton* button(const QString& text) const {
        for (QToolButton* each : widget.findChildren<QToolButton*>()) {
            if (each->text() == text) {
                return each;
            }
        }
        return nullptr;
    }

    // Qt needs a QApplication before the first QWidget is constructed. Members initialise in
    // declaration order, so this one has to stay above the widget, as does the executor that the
    // folders and the widget refer to.
    QApplication& application = qtApplication();
    ManualExecutor executor;
    FolderSessions folders{executor};
    std::shared_ptr<FolderContentsSession> session = folders.session("/Work");
    std::shared_ptr<FolderContentsPresentation> presentation =
        std::make_shared<FolderContentsPresentation>(FolderContentsStyle::list);
    views::FolderContentsLevelWidget widget{executor};
    int filterChanges = 0;
    int filterDismissals = 0;
    int editorsReady = 0;
    std::vector<bool> caseChanges;
    std::vector<std::string> keys;
};

// Both keys are sent to the widget, but keyDown reports just the letter. Forwarding the space here
// too would handle it twice, since the event monitors already deliver it.
TEST_F(FolderContentsLevelWidgetTest, TypedTextGoesToThePopupButKeysWithAKeyCodeDoNot) {
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    QCoreApplication::sendEvent(&widget, &letter);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(&widget, &space);
    EXPECT_EQ(keys, std::vector<std::string>{"b"}) << "the event monitors carry the space";
}

TEST_F(FolderContentsLevelWidgetTest, TheFilterFieldShowsWithTheSearchAndTakesTheKeysTypedBeforeIt) {
    EXPECT_EQ(field(), nullptr) << "no field while the search is hidden";
    // A line edit can report focus only inside an active window, so the widget is shown and
    // activated before the filter is focused.
    widget.show();
    widget.activateWindow();
    session->setIsSearchVisible(true);
    presentation->setIsFilterFocused(true);
    settle();
    ASSERT_NE(field(), nullptr);
    EXPECT_TRUE(field()->hasFocus());
    EXPECT_EQ(editorsReady, 1);
    // Setting the same value again must not announce the editor a second time, so the count stays
    // at 1.
    presentation->setIsFilterFocused(true);
    settle();
    EXPECT_EQ(editorsReady, 1) << "announced once while it keeps the keyboard";

    platform::InputEvent typed;
    typed.type = platform::EventType::keyDown;
    typed.characters = "B";
    platform::InputEvent more = typed;
    more.characters = "ux";
    platform::InputEvent erase = typed;
    erase.characters.clear();
    erase.keyCode = 51;
    // The three events are applied in order to an empty field: "B", then "Bux", then the erase
    // takes off the last character and leaves "Bu". The batch counts as a single filter change.
    widget.interpretFilterKeys({typed, more, erase});
    settle();
    EXPECT_EQ(field()->text(), QStringLiteral("Bu"));
    EXPECT_EQ(session->searchQuery(), "Bu");
    EXPECT_EQ(filterChanges, 1);

    // findChild also finds hidden children, so a null result below proves that the field was
    // removed and not just hidden.
    session->setIsSearchVisible(false);
    settle();
    EXPECT_EQ(field(), nullptr);
}

TEST_F(FolderContentsLevelWidgetTest, TheCaseToggleFlipsTheSessionAndTheClearButtonEmptiesTheQuery) {
    session->setIsSearchVisible(true);
    settle();
    // Showing the search creates the field, but without isFilterFocused nothing is announced.
    EXPECT_EQ(editorsReady, 0) << "the field does not have the keyboard";
    ASSERT_NE(button(QStringLiteral("Aa")), nullptr);
    EXPECT_EQ(button(QStringLiteral("Aa"))->accessibleName(), QStringLiteral("Case insensitive"));
    button(QStringLiteral("Aa"))->click();
    settle();
    EXPECT_EQ(caseChanges, std::vector<bool>{true});
    EXPECT_TRUE(session->isSearchCaseSensitive());
    EXPECT_EQ(filterChanges, 1) << "the case sensitivity is part of the filter";
    // The accessible name gives the current state, not what a click would do, so it changes
    // together with the bold font.
    EXPECT_EQ(button(QStringLiteral("Aa"))->accessibleName(), QStringLiteral("Case sensitive"));
    EXPECT_TRUE(button(QStringLiteral("Aa"))->font().bold());

    // Found by accessible name because button() compares the visible text. The pointer is kept
    // across later settles, so the widget has to update this button in place and not rebuild it.
    QToolButton* clear = nullptr;
    for (QToolButton* each : widget.findChildren<QToolButton*>()) {
        if (each->accessibleName() == QStringLiteral("Clear filter")) {
            clear = each;
        }
    }
    ASSERT_NE(clear, nullptr);
    // isHidden looks at the button's own state. The widget is not shown in this test, so isVisible
    // would be false whatever the query is.
    EXPECT_TRUE(clear->isHidden()) << "no text, no clear button";
    session->setSearchQuery("b");
    settle();
    EXPECT_EQ(field()->text(), QStringLiteral("b"));
    EXPECT_FALSE(clear->isHidden());
    clear->click();
    settle();
    EXPECT_EQ(session->searchQuery(), "");
    EXPECT_TRUE(clear->isHidden());

    // Sent directly to the field, so no keyboard focus is needed. The event must end up accepted,
    // otherwise Qt would pass the key on to the parent widgets.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(field(), &escape);
    EXPECT_EQ(filterDismissals, 1);
    EXPECT_TRUE(escape.isAccepted());
}

} // namespace
} // namespace zelmar::test_support

namespace zelmar::test_support {
namespace {

// A folder with more entries than fit: its rows stay inside the list area, above the footer rows,
// and the wheel and the keyboard selection scroll them there.
TEST(FolderContentsLevelWidgetScrollTest, EntriesThatDoNotFitScrollAboveTheFooter) {
    QApplication& application = qtApplication();
    (void)application;
    ManualExecutor executor;
    FolderSessions folders{executor};
    std::vector<FolderContentsEntry> entries;
    for (int index = 0; index < 40; ++index) {
        // Numbers from 100 to 139 all have three digits, so sorting by name gives the same order
        // as counting. With 0 to 39, plain text order would put "item 10" before "item 2".
        entries.push_back(FolderSessions::entry("/Big/item " + std::to_string(100 + index), false));
    }
    folders.list("/Big", entries);
    const auto session = folders.session("/Big");
    folders.load(session);
    const auto presentation = std::make_shared<FolderContentsPresentation>(FolderContentsStyle::list);
    views::FolderContentsLevelWidget widget{executor};
    widget.resize(220, 260);
    widget.setContent(session, presentation, false, {});

    using Kind = views::FolderContentsLevelWidget::Row::Kind;
    // Takes the highest non-entry row as the top of the footer and requires each reported entry to
    // overlap the space between the body's top and that line. An entry cut off at either edge
    // still passes. Fewer than 40 names shows that rows() leaves out entries scrolled out of view.
    const auto check = [&widget] {
        const auto rows = widget.rows();
        double footerTop = widget.bodyRect().bottom();
        for (const auto& row : rows) {
            if (row.kind != Kind::entry) {
                footerTop = std::min(footerTop, row.frame.top());
            }
        }
        std::vector<std::string> names;
        for (const auto& row : rows) {
            if (row.kind == Kind::entry) {
                EXPECT_LT(row.frame.top(), footerTop) << row.entry->name;
                EXPECT_GT(row.frame.bottom(), widget.bodyRect().top()) << row.entry->name;
                names.push_back(row.entry->name);
            }
        }
        EXPECT_LT(names.size(), 40u);
        return names;
    };
    const std::vector<std::string> first = check();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front(), "item 100");

    ASSERT_NE(widget.folderView(), nullptr);
    QWidget* area = widget.folderView()->rowsView();
    ASSERT_NE(area, nullptr);
    // Qt counts 120 units per wheel notch, so this is 50 notches in one event, and a negative y
    // scrolls towards the end. That is far more than 40 rows need, which tests the stop at the
    // last entry.
    QWheelEvent wheel(QPointF(100, 50), area->mapToGlobal(QPointF(100, 50)), QPoint(), QPoint(0, -120 * 50),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(area, &wheel);
    const std::vector<std::string> last = check();
    EXPECT_EQ(last.back(), "item 139") << "scrolled to the end, no further";

    // "item 100" was scrolled out of view above, so it can be first again only if the selection
    // scrolled the list back.
    presentation->setSelectedURL(entries.front().url);
    executor.runUntilIdle();
    EXPECT_EQ(check().front(), "item 100") << "the selection is brought into view";
}

} // namespace
} // namespace zelmar::test_support

namespace zelmar::test_support {
namespace {

// A selected row is backed by the accent colour the level was made with (the system's, as the dark
// popup shows it), not by a fixed blue.
TEST_F(FolderContentsLevelWidgetTest, ASelectedRowIsBackedByTheAccentColourOfItsLevel) {
    // Renders the widget into an image, which works without showing it, and counts the pixels
    // close to the accent. The cast is there because grab() is not const.
    const auto accentPixels = [](const QWidget& level, const Color& accent) {
        const QColor wanted = platform::qt::toQColor(accent);
        const QImage image = const_cast<QWidget&>(level).grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor shown = image.pixelColor(x, y);
                // A difference of 2 per channel is allowed for rounding: a wanted red of 100
                // matches 98 to 102.
                count += std::abs(shown.red() - wanted.red()) <= 2 && std::abs(shown.green() - wanted.green()) <= 2 &&
                                 std::abs(shown.blue() - wanted.blue()) <= 2
                             ? 1
                             : 0;
            }
        }
        return count;
    };
    const Color green = accentColorValue(AccentColor::green, Appearance::darkAqua);
    const Color blue = accentColorValue(AccentColor::multicolor, Appearance::darkAqua);
    // Shares the fixture's session and presentation, so selecting a row in the presentation
    // reaches this widget too. Just the accent differs.
    views::FolderContentsLevelWidget tinted(executor, nullptr, false, green);
    tinted.resize(220, 260);
    tinted.setContent(session, presentation, false, {});
    settle();
    const auto rows = tinted.rows();
    ASSERT_FALSE(rows.empty());
    ASSERT_TRUE(rows.front().entry);
    EXPECT_LT(accentPixels(tinted, green), 50) << "nothing is selected yet";
    presentation->setSelectedURL(rows.front().entry->url);
    settle();
    // At a width of 220, 1000 pixels are about four and a half full lines, so a filled row passes
    // while a thin outline or some tinted text would not. The limit of 50 leaves room for stray
    // matches.
    EXPECT_GT(accentPixels(tinted, green), 1000);
    EXPECT_LT(accentPixels(tinted, blue), 50);
}

TEST_F(FolderContentsLevelWidgetTest, AnEntrysMenuOffersTheItemCommandsForItsURL) {
    std::vector<std::string> commands;
    FolderContentsLevelActions actions;
    actions.itemCommand = [&commands](FolderContentsItemCommand command, const Url& url) {
        commands.push_back(title(command) + " " + url.path());
    };
    // Replaces the actions from SetUp, so the item command is the one callback set during this
    // test.
    widget.setContent(session, presentation, false, std::move(actions));
    const auto rows = widget.rows();
    ASSERT_FALSE(rows.empty());
    ASSERT_TRUE(rows.front().entry);
    std::vector<QString> titles;
    // The menu runs its own loop: choose "Reveal in Finder" from inside it.
    QTimer::singleShot(0, [&titles] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            titles.push_back(action->text());
        }
        // Triggering the action from code does not close the menu. The close ends the menu's loop,
        // and until then the sendEvent below does not return.
        menu->actions().at(1)->trigger();
        menu->close();
    });
    QWidget* view = rows.front().view;
    // Row frames are in the level widget's coordinates, while the event goes to the row's own
    // view, so the point has to be converted first.
    const QPoint at = view->mapFrom(&widget, rows.front().frame.center().toPoint());
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->mapToGlobal(at));
    QCoreApplication::sendEvent(view, &event);
    EXPECT_EQ(titles, (std::vector<QString>{"Open", "Reveal in Finder", "Copy Path"}));
    EXPECT_EQ(commands, std::vector<std::string>{"Reveal in Finder " + rows.front().entry->url.path()});
}

} // namespace
} // namespace zelmar::test_support
