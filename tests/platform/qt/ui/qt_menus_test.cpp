/*
 * Opens menu models as real QMenus and checks the order of callbacks, what is shown, where the
 * window stands and which item is returned. popUp blocks until the menu has closed, so each test
 * first queues its user actions with whenOpen, and these run while popUp is waiting. Delegates,
 * item actions and tracking signals write to one shared log, whose order is the main thing
 * compared. The last test ties the menus to an input dispatcher to check the run loop mode during
 * tracking.
 */
#include "platform/qt/ui/qt_menus.h"

#include "platform/input/input_dispatcher.h"
#include "platform/qt/qt_main_executor.h"
#include "platform/qt/qt_screens.h"
#include "platform/qt/qt_turn_end_source.h"

#include "foundation/async/clocks/manual_clock.h"

#include "support/qt/qt_application.h"
#include "support/qt/qt_user.h"
#include "support/qt/recording_menu_delegate.h"

#include <QApplication>
#include <QEventLoop>
#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zelmar::platform::qt {
namespace {

using RecordingDelegate = test_support::RecordingMenuDelegate;

// Matches the text as Qt holds it, where a literal ampersand is doubled, so callers look for
// "Reveal && Show". Returns null when no action has that text.
QAction* actionTitled(QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions()) {
        if (action->text() == title) {
            return action;
        }
    }
    return nullptr;
}

using test_support::pressKey;
using test_support::whenOpen;

class QtMenusTest : public ::testing::Test {
protected:
    // Builds four items: 0 Open, 1 Reveal & Show, 2 a separator, 3 Disabled. The menu is given the
    // delegate's address, so callers declare the delegate first and it outlives the menu.
    std::shared_ptr<Menu> makeMenu(std::string title, MenuDelegate& delegate) {
        auto menu = std::make_shared<Menu>(std::move(title));
        menu->setDelegate(&delegate);
        for (const char* name : {"Open", "Reveal & Show"}) {
            // Capturing the bare pointer is enough, because the names are string literals and live
            // as long as the program.
            menu->addItem(MenuItem::make(name, [this, name] { log.push_back(std::string("action ") + name); }));
        }
        menu->addItem(MenuItem::separator());
        menu->addItem(MenuItem::make("Disabled")).enabled = false;
        return menu;
    }

    // Chooses the item titled `title` in the open menu as a user would: selects it and presses Return.
    void choose(const Menu& menu, const QString& title) {
        // Must be queued before popUp, which does not return while the menu is open. The title is
        // captured by value, the menu by reference, so the menu has to live until this has run.
        whenOpen([this, &menu, title] {
            QMenu* open = menus.openQMenu(menu);
            ASSERT_NE(open, nullptr);
            QAction* action = actionTitled(*open, title);
            ASSERT_NE(action, nullptr);
            open->setActiveAction(action);
            pressKey(*open, Qt::Key_Return);
        });
    }

    // The application comes first: the screens watch it.
    QApplication& application = test_support::qtApplication();
    QtScreens screens;
    QtMenus menus{screens};
    std::vector<std::string> log;
};

TEST_F(QtMenusTest, CallbacksComeInThePlatformsOrderAndTheActionRunsAfterTheClose) {
    RecordingDelegate delegate(log);
    auto menu = makeMenu("Palette", delegate);
    choose(*menu, "Reveal && Show");

    // popUp returns the model's item, not Qt's action, and the item's own action has already run
    // by then, as the log's last entry shows.
    EXPECT_EQ(menus.popUp(*menu, Point{100, 500}), menu->item(1));
    EXPECT_EQ(log, (std::vector<std::string>{"needsUpdate Palette", "confinement Palette", "willOpen Palette",
                                             "didClose Palette", "action Reveal & Show"}));
    EXPECT_EQ(menus.openQMenu(*menu), nullptr);
}

TEST_F(QtMenusTest, TrackingBeginsBeforeTheMenuOpensAndEndsAfterItClosesBeforeTheAction) {
    RecordingDelegate delegate(log);
    auto menu = makeMenu("Palette", delegate);
    const Connection began =
        menus.trackingBegan().connect([this](Menu& tracked) { log.push_back("began " + tracked.title()); });
    const Connection ended =
        menus.trackingEnded().connect([this](Menu& tracked) { log.push_back("ended " + tracked.title()); });
    choose(*menu, "Reveal && Show");

    menus.popUp(*menu, Point{100, 500});

    EXPECT_EQ(log, (std::vector<std::string>{"needsUpdate Palette", "confinement Palette", "began Palette",
                                             "willOpen Palette", "didClose Palette", "ended Palette",
                                             "action Reveal & Show"}));
}

TEST_F(QtMenusTest, TheModelShowsAsWrittenAndADisabledItemCannotBeChosen) {
    RecordingDelegate delegate(log);
    auto menu = makeMenu("Palette", delegate);
    // A state makes the action checkable. The second item, left without one, must not become
    // checkable.
    menu->item(0)->state = MenuItemState::on;
    menu->addItem(MenuItem::sectionHeader("Options"));
    menu->addItem(MenuItem::make("Indented")).indentationLevel = 1;
    whenOpen([&] {
        QMenu* open = menus.openQMenu(*menu);
        ASSERT_NE(open, nullptr);
        const QList<QAction*> actions = open->actions();
        // The four items of makeMenu plus the section header and the indented item.
        ASSERT_EQ(actions.size(), 6);
        EXPECT_TRUE(actions[0]->isChecked());
        EXPECT_FALSE(actions[1]->isCheckable());
        EXPECT_TRUE(actions[2]->isSeparator());
        EXPECT_FALSE(actions[3]->isEnabled());
        EXPECT_FALSE(actions[4]->isEnabled());
        EXPECT_TRUE(actions[4]->font().bold());
        // One level of indentation is four spaces put before the title.
        EXPECT_EQ(actions[5]->text(), "    Indented");
        open->setActiveAction(actions[3]);
        // Return on the disabled item must choose nothing. Escape then closes the menu, so popUp
        // gives null and no action follows the close in the log.
        pressKey(*open, Qt::Key_Return);
        pressKey(*open, Qt::Key_Escape);
    });
    EXPECT_EQ(menus.popUp(*menu, Point{100, 500}), nullptr);
    EXPECT_EQ(log.back(), "didClose Palette");
}

TEST_F(QtMenusTest, AHiddenItemShowsNotAtAll) {
    RecordingDelegate delegate(log);
    auto menu = makeMenu("Palette", delegate);
    menu->addItem(MenuItem::make("Hidden")).isHidden = true;
    // Starts as true so that the test fails if the menu never opens and the callback never runs.
    bool shown = true;
    whenOpen([&] {
        QMenu* open = menus.openQMenu(*menu);
        shown = open == nullptr || actionTitled(*open, "Hidden") != nullptr;
        if (open != nullptr) {
            pressKey(*open, Qt::Key_Escape);
        }
    });
    EXPECT_EQ(menus.popUp(*menu, Point{100, 500}), nullptr);
    EXPECT_FALSE(shown);
}

TEST_F(QtMenusTest, SubmenusAreBuiltWhenTheyOpenAndTheirItemsCanBeChosen) {
    RecordingDelegate delegate(log);
    auto menu = makeMenu("Palette", delegate);
    auto submenu = std::make_shared<Menu>("Open With");
    RecordingDelegate subDelegate(log);
    submenu->setDelegate(&subDelegate);
    submenu->addItem(MenuItem::make("TextEdit", [this] { log.push_back("action TextEdit"); }));
    // addItem returns a reference to the item it added, which is how the submenu is attached here.
    menu->addItem(MenuItem::make("Open With")).submenu = submenu;
    whenOpen([&] {
        QMenu* open = menus.openQMenu(*menu);
        ASSERT_NE(open, nullptr);
        QAction* opener = actionTitled(*open, "Open With");
        ASSERT_NE(opener, nullptr);
        open->setActiveAction(opener);
        // The Right key opens the selected item's submenu, which Qt then reports as the active
        // popup in place of its parent.
        pressKey(*open, Qt::Key_Right);
        auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QAction* textEdit = shown != nullptr ? actionTitled(*shown, "TextEdit") : nullptr;
        if (textEdit == nullptr) {
            ADD_FAILURE() << "the submenu did not open";
            // Without this the menu would stay open and popUp would never return, turning a
            // failure into a hang.
            menus.cancelTracking(*menu);
            return;
        }
        shown->setActiveAction(textEdit);
        pressKey(*shown, Qt::Key_Return);
    });

    EXPECT_EQ(menus.popUp(*menu, Point{100, 500}), submenu->item(0));
    // The submenu's needsUpdate comes after its parent's willOpen, so it is filled when it opens
    // and not in advance. It is asked for no confinement, closes before its parent, and the action
    // waits for both.
    EXPECT_EQ(log, (std::vector<std::string>{"needsUpdate Palette", "confinement Palette", "willOpen Palette",
                                             "needsUpdate Open With", "willOpen Open With", "didClose Open With",
                                             "didClose Palette", "action TextEdit"}));
}

TEST_F(QtMenusTest, TheMenuOpensInsideItsConfinement) {
    RecordingDelegate delegate(log, Rect(100, 100, 300, 300));
    auto menu = makeMenu("Palette", delegate);
    const Size size = menus.size(*menu);
    ASSERT_GT(size.width, 0);
    ASSERT_GT(size.height, 0);
    std::optional<Rect> shown;
    whenOpen([&] {
        shown = (*menus.menuWindow(*menu))->frame();
        menus.cancelTracking(*menu);
    });

    // The asked point lies left of and above the confinement, which spans 100 to 400 both ways.
    // The menu is pushed to x 100 with its top edge at 400, so its bottom edge is 400 minus its
    // height.
    EXPECT_EQ(menus.popUp(*menu, Point{50, 500}), nullptr);
    EXPECT_EQ(shown, Rect(100, 400 - size.height, size.width, size.height));
}

// Gates the window as the context-menu layout does: transparent at the opening, moved at the first
// pass, opaque again.
class MovingDelegate final : public RecordingDelegate {
public:
    MovingDelegate(Menus& menus, std::vector<std::string>& log) : RecordingDelegate(log), menus_(menus) {}

    void menuWillOpen(Menu& menu) override {
        // The base class keeps the log entry, so this delegate records the same order as the plain
        // one.
        RecordingDelegate::menuWillOpen(menu);
        auto window = menus_.menuWindow(menu);
        ASSERT_TRUE(window.has_value());
        visibleAtOpening = (*window)->isVisible();
        (*window)->setAlpha(0);
        // Runs after menuWillOpen has returned, so the window has its native frame by then. The
        // menu is captured by reference and must outlive its tracking.
        menus_.performOnFirstTrackingPass(menu, [this, &menu] {
            auto open = *menus_.menuWindow(menu);
            native = open->frame();
            open->setFrame(native->offsetBy(0, 40), false);
            moved = open->frame();
            scrollViews = open->scrollViews();
            open->setAlpha(1);
        });
    }

    // Starts as true, the value the test rejects, so an opening that never came cannot pass.
    bool visibleAtOpening = true;
    std::optional<Rect> native;
    std::optional<Rect> moved;
    std::optional<std::vector<MenuScrollView>> scrollViews;

private:
    Menus& menus_;
};

TEST_F(QtMenusTest, TheWindowIsMovedAtTheFirstPassBeforeItIsShown) {
    MovingDelegate delegate(menus, log);
    auto menu = makeMenu("Palette", delegate);
    std::optional<Rect> onScreen;
    bool visible = false;
    whenOpen([&] {
        auto window = *menus.menuWindow(*menu);
        onScreen = window->frame();
        visible = window->isVisible();
        menus.cancelTracking(*menu);
    });

    menus.popUp(*menu, Point{100, 400});

    EXPECT_FALSE(delegate.visibleAtOpening);
    ASSERT_TRUE(delegate.native.has_value());
    // y grows upward here, so the window was moved 40 up from where the platform had put it.
    EXPECT_EQ(delegate.moved, delegate.native->offsetBy(0, 40));
    // What the user sees is the moved frame, not the native one, so nothing put the window back
    // after the first pass.
    EXPECT_EQ(onScreen, delegate.moved);
    EXPECT_TRUE(visible);
    ASSERT_TRUE(delegate.scrollViews.has_value());
    ASSERT_EQ(delegate.scrollViews->size(), 1u);
    // The single scroll view's content has the size of the native window and starts at zero, as it
    // is measured in its own space and not on the screen.
    EXPECT_EQ(delegate.scrollViews->front().documentBounds,
              Rect(0, 0, delegate.native->width(), delegate.native->height()));
    // Closed, the menu has no window, and a first pass asked for now never comes.
    EXPECT_FALSE(menus.menuWindow(*menu).has_value());
    bool late = false;
    menus.performOnFirstTrackingPass(*menu, [&] { late = true; });
    EXPECT_FALSE(late);
}

// Work queued for the default mode while a menu is open waits until it has closed.
TEST_F(QtMenusTest, AnOpenMenuHoldsTheEventLoopInTheTrackingMode) {
    QtTurnEndSource turnEnds;
    QtMainExecutor executor(turnEnds);
    ManualClock clock;
    InputDispatcher loop(executor, clock);
    // These menus are given the dispatcher whose mode they switch; the fixture's own `menus` has
    // none.
    QtMenus tracking{screens, &loop};
    RecordingDelegate delegate(log);
    auto menu = makeMenu("Palette", delegate);
    whenOpen([&] {
        log.push_back(loop.currentMode() == RunLoopMode::eventTracking ? "open in tracking mode" : "open in default");
        loop.performInDefaultMode([&] { log.push_back("default-mode work"); });
        // Posted work still runs while the menu is open, unlike default-mode work, and closing the
        // menu from here depends on that.
        executor.post([&] {
            QMenu* open = tracking.openQMenu(*menu);
            ASSERT_NE(open, nullptr);
            pressKey(*open, Qt::Key_Escape);
        });
    });
    EXPECT_EQ(tracking.popUp(*menu, Point{100, 500}), nullptr);
    // Even with popUp returned the work has not run yet: it waits for the next turn in the default
    // mode.
    EXPECT_EQ(std::count(log.begin(), log.end(), "default-mode work"), 0);
    QEventLoop wait;
    // Queued behind the earlier default-mode work, so when this one ends the loop, that one has
    // had its turn.
    loop.performInDefaultMode([&] { wait.exit(); });
    wait.exec();
    EXPECT_EQ(std::count(log.begin(), log.end(), "open in tracking mode"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "default-mode work"), 1);
}

} // namespace
} // namespace zelmar::platform::qt
