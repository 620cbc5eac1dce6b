/*
 * Drives the window that asks what to do when a moved file meets one of the same name at its
 * destination. Most tests hand it an environment of lambdas, so the Option state, the monitor and
 * the icon come from the fixture, and each answer is stored for later checks. The second fixture
 * takes the standard environment on a simulated host, where a modifier change travels through the
 * installed monitors to the button title. In both, a window is brought forward first, then
 * answered by button, key, closing or destruction.
 */
#include "items/file_operations/views/file_move_conflict_window.h"
#include "platform/qt/input/qt_input_bridge.h"
#include "platform/sim/input/world_input.h"
#include "platform/sim/windows/world_windows.h"
#include "support/sim/sim_world_fixture.h"

#include "foundation/logging/log_sink.h"
#include "support/qt/qt_application.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QWindow>

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using Choice = FileMoveConflictChoice;

// It has no behaviour of its own: a non-null pointer is enough to say that a monitor was
// installed, and tests call the captured handler themselves to imitate a change.
class FakeMonitor final : public ModifierMonitor {};

class FileMoveConflictWindowTest : public ::testing::Test {
protected:
    // Qt needs a QApplication before the first widget is constructed, so this has to come before
    // any open().
    FileMoveConflictWindowTest() { test_support::qtApplication(); }

    // The lambdas read the fixture's members when they are called, not when they are made, so a
    // test can change optionDown_ after opening and the next query sees it. They capture this, so
    // a window must not outlive the fixture; the windows are locals of the test bodies and go
    // first.
    FileMoveConflictWindowController::Environment environment() {
        FileMoveConflictWindowController::Environment environment;
        environment.optionKeyIsDown = [this] { return optionDown_; };
        environment.installModifierMonitor =
            [this](std::function<void(bool)> handler) -> std::unique_ptr<ModifierMonitor> {
            // Null reports that no monitor could be installed. The handler is not stored on this
            // path, so modifierChanged_ stays empty and must not be called.
            if (monitorFails_) {
                return nullptr;
            }
            // Holds the handler of the latest window alone; opening another window replaces it.
            modifierChanged_ = std::move(handler);
            return std::make_unique<FakeMonitor>();
        };
        environment.iconForFile = [](const std::string&) {
            QImage icon(32, 32, QImage::Format_RGBA8888_Premultiplied);
            icon.fill(Qt::blue);
            return icon;
        };
        return environment;
    }

    // Puts the same name in two folders: "a.txt" gives /Users/u/Desktop/a.txt as the source and
    // /Users/u/Documents/a.txt as the destination. The item count decides whether Apply to All is
    // offered.
    std::unique_ptr<FileMoveConflictWindowController> open(std::int64_t itemCount, std::string name = "Report.pdf") {
        FileMoveConflict conflict{Url::fileURL("/Users/u/Desktop/" + name, DirectoryHint::notDirectory),
                                  Url::fileURL("/Users/u/Documents/" + name, DirectoryHint::notDirectory), itemCount,
                                  std::nullopt, std::nullopt};
        auto window = std::make_unique<FileMoveConflictWindowController>(
            conflict,
            [this](FileMoveConflictWindow& answered, FileMoveConflictResolution resolution) {
                answers_.push_back(resolution);
                // The callback is given the base type; the downcast holds because this fixture
                // creates no other kind of window.
                auto& controller = static_cast<FileMoveConflictWindowController&>(answered);
                // Visibility has to be sampled inside the callback. Once the click has returned,
                // the window is closed either way and the order of closing and answering can no
                // longer be seen.
                closedWhenAnswered_.push_back(!controller.window().isVisible());
            },
            environment());
        window->bringForward();
        return window;
    }

    // sendEvent runs the handlers before it returns, so checks can follow at once. The event goes
    // straight to the given widget, whatever has the focus.
    static void press(QWidget& target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&target, &event);
    }

    bool optionDown_ = false;
    bool monitorFails_ = false;
    std::function<void(bool)> modifierChanged_;
    std::vector<FileMoveConflictResolution> answers_;
    // Grows in step with answers_, so the same index in both belongs to the same answer.
    std::vector<bool> closedWhenAnswered_;
};

TEST_F(FileMoveConflictWindowTest, ShowsTheConflictWithItsButtons) {
    auto window = open(1);
    EXPECT_EQ(window->window().windowTitle(), "File Conflict");
    EXPECT_EQ(window->messageLabel().text().toStdString(), window->conflict().message());
    EXPECT_EQ(window->keepBothButton().text(), "Keep Both");
    EXPECT_EQ(window->stopButton().text(), "Stop");
    EXPECT_EQ(window->replaceButton().text(), "Replace");
    EXPECT_EQ(window->applyToAllButton().text(), "Apply to All");
    // isHidden() tells whether this widget was itself hidden, while isVisible() would also depend
    // on its parents being shown.
    EXPECT_TRUE(window->applyToAllButton().isHidden());
    EXPECT_EQ(window->window().width(), 500);
    EXPECT_EQ(window->keepBothButton().width(), 98);
    EXPECT_FALSE(window->window().windowFlags().testFlag(Qt::WindowCloseButtonHint));

    auto several = open(3);
    EXPECT_FALSE(several->applyToAllButton().isHidden());
    EXPECT_FALSE(several->applyToAllButton().isChecked());
}

// Each case answers in its own way and then tries twice more. The first answer has to be the one
// delivered, and the later attempts must add nothing.
TEST_F(FileMoveConflictWindowTest, EachWayOfAnsweringGivesItsChoiceOnceAfterTheWindowClosed) {
    struct Case {
        const char* name;
        bool optionDown;
        std::function<void(FileMoveConflictWindowController&)> act;
        Choice expected;
    };
    const Case cases[] = {
        {"keep both", false, [](auto& w) { w.keepBothButton().click(); }, Choice::keepBoth},
        {"skip", true, [](auto& w) { w.keepBothButton().click(); }, Choice::skip},
        {"stop", false, [](auto& w) { w.stopButton().click(); }, Choice::stop},
        {"replace", false, [](auto& w) { w.replaceButton().click(); }, Choice::replace},
        {"escape", false, [](auto& w) { press(w.window(), Qt::Key_Escape); }, Choice::stop},
        {"closed from code", false, [](auto& w) { w.window().close(); }, Choice::stop},
    };
    for (const auto& c : cases) {
        // The vectors outlive one pass of the loop; without clearing them, a size of 1 would hold
        // for the first case alone.
        answers_.clear();
        closedWhenAnswered_.clear();
        // The keep both and skip cases click the same button and differ in this flag alone, so the
        // choice has to come from the Option state.
        optionDown_ = c.optionDown;
        auto window = open(1);
        c.act(*window);
        // Both calls reach a window that has already been answered. If either got through,
        // answers_ would hold 2 entries.
        window->replaceButton().click();
        window->window().close();
        // This has to stop the test on failure, because the checks below read element 0.
        ASSERT_EQ(answers_.size(), 1u) << c.name;
        EXPECT_EQ(answers_[0], (FileMoveConflictResolution{c.expected, false})) << c.name;
        EXPECT_TRUE(closedWhenAnswered_[0]) << c.name;
        EXPECT_FALSE(window->hasModifierMonitor()) << c.name;
    }
}

// The key goes to the window and also to a button, since a button could take Return as a click by
// itself.
TEST_F(FileMoveConflictWindowTest, ReturnAnswersNothing) {
    auto window = open(1);
    press(window->window(), Qt::Key_Return);
    press(window->keepBothButton(), Qt::Key_Return);
    EXPECT_TRUE(answers_.empty());
}

// A ticked box counts only with more than one item. Three items give {replace, true}, and Escape
// carries the flag too as {stop, true}; one item with the box ticked still gives {replace, false}.
TEST_F(FileMoveConflictWindowTest, ApplyToAllCountsOnlyForSeveralItems) {
    auto several = open(3);
    several->applyToAllButton().setChecked(true);
    several->replaceButton().click();
    auto escaped = open(3);
    escaped->applyToAllButton().setChecked(true);
    press(escaped->window(), Qt::Key_Escape);
    auto single = open(1);
    // The box is hidden for a single item but can still be ticked from code, so the answer must
    // depend on the count and not on the box alone.
    single->applyToAllButton().setChecked(true);
    single->replaceButton().click();
    EXPECT_EQ(answers_, (std::vector<FileMoveConflictResolution>{
                            {Choice::replace, true}, {Choice::stop, true}, {Choice::replace, false}}));
}

// The first title comes from the state at opening, the later ones from the handler's argument.
// optionDown_ stays true throughout, so the change to Keep Both can come only from the false that
// is passed in.
TEST_F(FileMoveConflictWindowTest, KeepBothTitleFollowsOption) {
    optionDown_ = true;
    auto window = open(2);
    EXPECT_EQ(window->keepBothButton().text(), "Skip");
    // Stops the test before the handler is called, as calling an empty std::function throws.
    ASSERT_TRUE(window->hasModifierMonitor());
    modifierChanged_(false);
    EXPECT_EQ(window->keepBothButton().text(), "Keep Both");
    modifierChanged_(true);
    EXPECT_EQ(window->keepBothButton().text(), "Skip");
}

// Without a monitor the title cannot follow the key, so it still says Keep Both after Option goes
// down. The click asks for the state again and therefore answers skip.
TEST_F(FileMoveConflictWindowTest, WithoutAMonitorTheClickStillFollowsTheRealModifierState) {
    monitorFails_ = true;
    // The capture has to be in place before open(), during which the message is logged.
    LogCapture log;
    auto window = open(1);
    EXPECT_FALSE(window->hasModifierMonitor());
    EXPECT_EQ(log.messages("items"),
              std::vector<std::string>{
                  "Could not monitor Option-key changes for the move conflict at /Users/u/Documents/Report.pdf"});
    optionDown_ = true;
    EXPECT_EQ(window->keepBothButton().text(), "Keep Both");
    window->keepBothButton().click();
    EXPECT_EQ(answers_, (std::vector<FileMoveConflictResolution>{{Choice::skip, false}}));
}

TEST_F(FileMoveConflictWindowTest, ALongMessageMakesTheWindowTallerNotWider) {
    auto shortName = open(1, "a.txt");
    // The first 200 characters contain no space where a line could break, which makes this the
    // hard case for keeping the width at 500.
    auto longName = open(1, std::string(200, 'n') + " report with a very long name that wraps.txt");
    EXPECT_EQ(longName->window().width(), 500);
    EXPECT_GT(longName->window().height(), shortName->window().height());
    EXPECT_GE(shortName->window().height(), 36 + 12 + shortName->stopButton().sizeHint().height());
}

// The answer is delivered while the window is being destroyed, so whatever the callback captures
// must still be alive then.
TEST_F(FileMoveConflictWindowTest, DestroyingAnUnansweredWindowAnswersStop) {
    open(1).reset();
    EXPECT_EQ(answers_, (std::vector<FileMoveConflictResolution>{{Choice::stop, false}}));
}

// The standard environment on a simulated Mac: Option comes from the pointer input's monitors,
// whichever application is active, and from real keys through the Qt bridge.
class StandardConflictEnvironmentTest : public platform::sim::SimWorldTest {
protected:
    // The window stack is built on host.windowRegistry, so the base SetUp has to fill the host
    // first.
    void SetUp() override {
        test_support::qtApplication();
        platform::sim::SimWorldTest::SetUp();
        stack = std::make_unique<platform::qt::QtWindowStack>(*host.windowRegistry);
    }
    // The stack refers to the host's registry and is released while the host still exists.
    void TearDown() override { stack.reset(); }

    // The icon callback returns a null QImage, so the window has to open without an icon. The
    // answer callback keeps the choice and drops the apply-to-all flag.
    std::unique_ptr<FileMoveConflictWindowController> open() {
        FileMoveConflict conflict{Url::fileURL("/a/x.txt", DirectoryHint::notDirectory),
                                  Url::fileURL("/b/x.txt", DirectoryHint::notDirectory), 1, std::nullopt, std::nullopt};
        auto window = std::make_unique<FileMoveConflictWindowController>(
            conflict, [this](FileMoveConflictWindow&, FileMoveConflictResolution r) { answers.push_back(r.choice); },
            FileMoveConflictWindowController::standardEnvironment(
                *host.pointerInput, [](const std::string&) { return QImage(); }, stack.get()));
        window->bringForward();
        return window;
    }

    std::unique_ptr<platform::qt::QtWindowStack> stack;
    std::vector<Choice> answers;
};

TEST_F(StandardConflictEnvironmentTest, OptionFollowsTheMonitorsInEveryApplicationAndTheWindowIsRegistered) {
    auto window = open();
    ASSERT_TRUE(window->hasModifierMonitor());
    // The panel is dereferenced in the next check, so a null one has to end the test here.
    ASSERT_NE(window->panel(), nullptr);
    EXPECT_TRUE(world->windows().window(window->panel()->windowNumber())->onScreen);

    using platform::ModifierFlags;
    // Another application is active: the global monitor hears the change.
    world->input().setModifiers(ModifierFlags{ModifierFlags::option});
    EXPECT_EQ(window->keepBothButton().text(), "Skip");
    // We are active: the local one does.
    world->windows().setOwnApplicationActive(true);
    // Clearing the flags proves that the local monitor works and also brings the title back to
    // Keep Both, so that the key press below has a visible change to make.
    world->input().setModifiers(ModifierFlags{});
    EXPECT_EQ(window->keepBothButton().text(), "Keep Both");

    // A real Alt key, through the bridge into the window server.
    platform::qt::QtInputBridge bridge(*world);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier);
    // The event goes to the native window handle and not to a widget, the level at which the
    // bridge picks it up.
    QApplication::sendEvent(window->window().windowHandle(), &press);
    EXPECT_EQ(window->keepBothButton().text(), "Skip");
    window->keepBothOrSkip();
    EXPECT_EQ(answers, std::vector<Choice>{Choice::skip});
}

TEST_F(StandardConflictEnvironmentTest, AMonitorThatCannotBeInstalledLeavesTheWindowWithoutOne) {
    // Failing the local monitor alone is enough: the window then reports no monitor at all. The
    // fault has to be set before open(), which does the installing.
    world->input().failMonitor(platform::MonitorKind::local);
    auto window = open();
    EXPECT_FALSE(window->hasModifierMonitor());
}

} // namespace
} // namespace zelmar
