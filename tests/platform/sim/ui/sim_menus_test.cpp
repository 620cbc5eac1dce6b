/*
 * Runs pop-up menus on the simulated desktop from opening to close and checks who is called, in
 * what order, and where the window lands. A test first scripts the user through world->ui() (a
 * choice, a hook for the time of tracking, a refusal or failure of the menu's window) and then
 * calls popUp, which returns the chosen item or null once the menu is closed. The script has to
 * come first, because popUp leaves the test no turn in between. Delegates, hooks and item actions
 * write to the fixture's one log, so comparing it checks the order across them.
 */
#include "platform/sim/ui/world_user_interface.h"

#include "support/qt/recording_menu_delegate.h"
#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zelmar::platform::sim {
namespace {

// Records the delegate's calls and the actions, in the order they come.
using RecordingDelegate = test_support::RecordingMenuDelegate;

class SimMenusTest : public SimWorldTest {
protected:
    // The items stand at 0 Open, 1 Reveal, 2 the separator and 3 Disabled, and tests rely on these
    // places. The menu gets a plain pointer to the delegate, which therefore has to live as long
    // as the menu may call it. The lambdas copy `name` as a pointer, which stays good because it
    // points to a string literal.
    std::shared_ptr<Menu> makeMenu(std::string title, RecordingDelegate& delegate) {
        auto menu = std::make_shared<Menu>(std::move(title));
        menu->setDelegate(&delegate);
        for (const char* name : {"Open", "Reveal"}) {
            menu->addItem(MenuItem::make(name, [this, name] { log.push_back(std::string("action ") + name); }));
        }
        menu->addItem(MenuItem::separator());
        // The disabled item has an action too, so that running it by mistake would show in the
        // log.
        menu->addItem(MenuItem::make("Disabled", [this] { log.push_back("action Disabled"); })).enabled = false;
        return menu;
    }

    std::vector<std::string> log;
};

TEST_F(SimMenusTest, CallbacksComeInThePlatformsOrderAndTheActionRunsAfterTheClose) {
    RecordingDelegate delegate(log);
    auto menu = makeMenu("Palette", delegate);
    world->ui().chooseMenuItem({"Reveal"});
    world->ui().whileNextMenuTracks([this](Menu& tracked) { log.push_back("tracking " + tracked.title()); });

    std::shared_ptr<MenuItem> chosen = host.menus->popUp(*menu, Point{200, 600});

    // Pointers are compared: popUp hands back the menu's own item, not a copy.
    EXPECT_EQ(chosen, menu->item(1));
    EXPECT_EQ(log, (std::vector<std::string>{"needsUpdate Palette", "confinement Palette", "willOpen Palette",
                                             "tracking Palette", "didClose Palette", "action Reveal"}));
    ASSERT_EQ(world->ui().shownMenus().size(), 1u);
    EXPECT_EQ(world->ui().shownMenus()[0].chosen, "Reveal");
    // The separator keeps its place with an empty title, and the disabled item is listed like the
    // others.
    EXPECT_EQ(world->ui().shownMenus()[0].itemTitles, (std::vector<std::string>{"Open", "Reveal", "", "Disabled"}));
    EXPECT_EQ(world->calls().named("Menus.popUp").at(0).result, "Reveal");
}

// The two signals enclose the delegate's willOpen and didClose, while needsUpdate and confinement
// are asked before tracking begins. The action still comes last, after the end of tracking.
TEST_F(SimMenusTest, TrackingBeginsBeforeTheMenuOpensAndEndsAfterItClosesBeforeTheAction) {
    RecordingDelegate delegate(log);
    auto menu = makeMenu("Palette", delegate);
    const Connection began =
        host.menus->trackingBegan().connect([this](Menu& tracked) { log.push_back("began " + tracked.title()); });
    const Connection ended =
        host.menus->trackingEnded().connect([this](Menu& tracked) { log.push_back("ended " + tracked.title()); });
    world->ui().chooseMenuItem({"Reveal"});

    host.menus->popUp(*menu, Point{200, 600});

    EXPECT_EQ(log,
              (std::vector<std::string>{"needsUpdate Palette", "confinement Palette", "began Palette",
                                        "willOpen Palette", "didClose Palette", "ended Palette", "action Reveal"}));
}

TEST_F(SimMenusTest, WhatCannotBeChosenDismissesTheMenu) {
    struct Case {
        const char* name;
        // The titles to follow, one per menu level; an empty list leaves the user without a
        // script.
        std::vector<std::string> answer;
    };
    const Case cases[] = {
        {"nothing scripted", {}},
        {"missing item", {"Rename"}},
        {"disabled item", {"Disabled"}},
        {"a separator", {""}},
        {"path through an item without submenu", {"Open", "Again"}},
    };
    RecordingDelegate delegate(log);
    auto menu = makeMenu("Palette", delegate);
    for (const Case& c : cases) {
        // Without this, a popUp that logged nothing would pass on the didClose of the case before.
        log.clear();
        if (!c.answer.empty()) {
            world->ui().chooseMenuItem(c.answer);
        }
        EXPECT_EQ(host.menus->popUp(*menu, Point{200, 600}), nullptr) << c.name;
        // With didClose as the last entry, no action ran after the close.
        EXPECT_EQ(log.back(), "didClose Palette") << c.name;
    }
}

// Both delegates write to the same log and are told apart by the menu's title. The confinement is
// asked for the outer menu alone, the submenu closes before its parent, and the action waits for
// both.
TEST_F(SimMenusTest, SubmenusOpenAndCloseInsideTheirMenu) {
    RecordingDelegate delegate(log);
    auto menu = makeMenu("Palette", delegate);
    auto submenu = std::make_shared<Menu>("Open With");
    RecordingDelegate subDelegate(log);
    submenu->setDelegate(&subDelegate);
    submenu->addItem(MenuItem::make("TextEdit", [this] { log.push_back("action TextEdit"); }));
    menu->addItem(MenuItem::make("Open With")).submenu = submenu;
    world->ui().chooseMenuItem({"Open With", "TextEdit"});

    EXPECT_EQ(host.menus->popUp(*menu, Point{200, 600}), submenu->item(0));
    EXPECT_EQ(log, (std::vector<std::string>{"needsUpdate Palette", "confinement Palette", "willOpen Palette",
                                             "needsUpdate Open With", "willOpen Open With", "didClose Open With",
                                             "didClose Palette", "action TextEdit"}));
    // An item with a submenu is never chosen itself.
    world->ui().chooseMenuItem({"Open With"});
    EXPECT_EQ(host.menus->popUp(*menu, Point{200, 600}), nullptr);
}

TEST_F(SimMenusTest, TheMenuStaysInsideItsConfinementOrTheScreen) {
    RecordingDelegate free(log);
    auto menu = makeMenu("Palette", free);
    const Size size = host.menus->size(*menu);
    // 104 by 85, the numbers behind the two placements below.
    EXPECT_EQ(size, (Size{8 * 8 + 40, 8 + 3 * 22 + 11}));

    const Rect visible = host.screens->screens().front().visibleFrame;
    // The menu hangs down and to the right of the point, where 10 points are free each way, too
    // few for 104 by 85. It is pushed back until its right and lower edges meet those of the
    // visible frame.
    host.menus->popUp(*menu, Point{visible.maxX() - 10, visible.minY() + 10});
    EXPECT_EQ(world->ui().shownMenus().back().frame,
              Rect(visible.maxX() - size.width, visible.minY(), size.width, size.height));

    RecordingDelegate confined(log, Rect(100, 100, 300, 200));
    menu->setDelegate(&confined);
    // The point lies to the left of the confinement and above it, which spans 100 to 400 across
    // and 100 to 300 upwards. The left edge moves to 100 and the top edge to 300, so with a height
    // of 85 the origin's y is 215.
    host.menus->popUp(*menu, Point{50, 500});
    EXPECT_EQ(world->ui().shownMenus().back().frame, Rect(100, 300 - size.height, size.width, size.height));
}

// Moves the menu's window at the first pass of tracking, as the context-menu layout does.
class MovingDelegate final : public MenuDelegate {
public:
    MovingDelegate(Menus& menus, std::vector<std::string>& log) : menus_(menus), log_(log) {}

    // The window can already be reached here but is not yet visible. A failed ASSERT leaves just
    // this method, with `native` still empty, which the test then notices.
    void menuWillOpen(Menu& menu) override {
        auto window = menus_.menuWindow(menu);
        ASSERT_TRUE(window.has_value());
        EXPECT_FALSE((*window)->isVisible());
        native = (*window)->frame();
        // The move waits for the first pass and asks for the window again there. The menu is
        // captured by reference, which holds because popUp is still running at that time.
        menus_.performOnFirstTrackingPass(menu, [this, &menu] {
            log_.push_back("first pass");
            auto open = menus_.menuWindow(menu);
            ASSERT_TRUE(open.has_value());
            (*open)->setFrame(native->offsetBy(0, 40), false);
        });
    }
    void menuDidClose(Menu&) override { log_.push_back("didClose"); }

    // The frame the menu had before the move; empty until menuWillOpen has run.
    std::optional<Rect> native;

private:
    Menus& menus_;
    std::vector<std::string>& log_;
};

TEST_F(SimMenusTest, TheWindowCanBeMovedAtTheFirstPassBeforeItsFirstPaint) {
    MovingDelegate delegate(*host.menus, log);
    RecordingDelegate unused(log);
    // makeMenu takes a RecordingDelegate, so this one stands in until the moving delegate replaces
    // it.
    auto menu = makeMenu("Palette", unused);
    menu->setDelegate(&delegate);
    world->ui().whileNextMenuTracks([this](Menu&) { log.push_back("user"); });

    host.menus->popUp(*menu, Point{300, 600});

    ASSERT_TRUE(delegate.native.has_value());
    EXPECT_EQ(world->ui().shownMenus().back().frame, delegate.native->offsetBy(0, 40));
    EXPECT_EQ(log, (std::vector<std::string>{"first pass", "user", "didClose"}));
    // Closed, the menu has no window, and an action asked for now never runs.
    EXPECT_FALSE(host.menus->menuWindow(*menu).has_value());
    // The menu opens once more below to show that the request was dropped and not kept for the
    // next tracking.
    host.menus->performOnFirstTrackingPass(*menu, [this] { log.push_back("late"); });
    menu->setDelegate(&unused);
    host.menus->popUp(*menu, Point{300, 600});
    EXPECT_EQ(std::count(log.begin(), log.end(), "late"), 0);
}

TEST_F(SimMenusTest, TheWindowCanRefuseFramesOrBeUnreachable) {
    RecordingDelegate delegate(log);
    auto menu = makeMenu("Palette", delegate);
    // Refusing is silent: setFrame reports nothing, and the frame read afterwards is the old one.
    world->ui().refuseMenuWindowFrames(true);
    std::optional<Rect> before;
    std::optional<Rect> after;
    world->ui().whileNextMenuTracks([&](Menu& tracked) {
        auto window = *host.menus->menuWindow(tracked);
        before = window->frame();
        window->setFrame(before->offsetBy(10, 10), false);
        after = window->frame();
        ASSERT_TRUE(window->scrollViews().has_value());
        EXPECT_EQ(window->scrollViews()->at(0).documentBounds, Rect(0, 0, before->width(), before->height()));
    });
    host.menus->popUp(*menu, Point{300, 600});
    EXPECT_EQ(before, after);

    const MenuWindowFailure failure{MenuWindowFailure::Kind::getterMissing, "_cocoaImpl", "NSMenu", {}};
    // From here asking for the window gives this error, yet the menu itself still opens and
    // tracks, or the hook would not run.
    world->ui().failMenuWindow(failure);
    world->ui().whileNextMenuTracks([&](Menu& tracked) {
        auto window = host.menus->menuWindow(tracked);
        ASSERT_FALSE(window.has_value());
        EXPECT_EQ(window.error(), failure);
    });
    host.menus->popUp(*menu, Point{300, 600});
}

TEST_F(SimMenusTest, CancellingWhileTrackingDismissesTheScriptedChoice) {
    RecordingDelegate delegate(log);
    auto menu = makeMenu("Palette", delegate);
    world->ui().chooseMenuItem({"Open"});
    // The hook runs before the scripted choice is made, so the cancel wins: popUp gives null and
    // the action of Open does not run.
    world->ui().whileNextMenuTracks([&](Menu& tracked) { host.menus->cancelTracking(tracked); });
    EXPECT_EQ(host.menus->popUp(*menu, Point{300, 600}), nullptr);
    EXPECT_EQ(std::count(log.begin(), log.end(), "action Open"), 0);
}

} // namespace
} // namespace zelmar::platform::sim
