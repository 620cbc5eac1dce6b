/*
 * Sends Qt key events straight to a window's QWindow and checks which registered commands run and
 * which presses still reach the widget behind it. The fixture registers one command whose callback
 * notes its calls in the fixture's fields, and the value it returns, which a test can change,
 * decides whether the press goes on. One test swaps in a KeyCommands with its own scan code
 * lookup, and another adds a second command and sends the keys to a modal dialog. The last test
 * sends no keys: it puts windows with different flags to isClosableWindow.
 */
#include "platform/qt/input/key_commands.h"
#include "platform/qt/windows/close_command.h"
#include "support/qt/qt_application.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace zelmar::platform::qt {
namespace {

// A window that counts the key presses that reach it past the commands.
class KeyCountingWidget final : public QWidget {
public:
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++presses; }
};

class KeyCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(100, 100);
        window.show();
        // A widget gets its QWindow only when it is made native, which show() does. The presses
        // are sent to that QWindow, so without it no test here could run.
        ASSERT_NE(window.windowHandle(), nullptr);
        // Nothing in these tests hands events to this object, so building it must be enough for it
        // to see the presses. That is why it is made after the application exists.
        commands = std::make_unique<KeyCommands>();
        // The false means the command does not run while a modal window is up. The modal test adds
        // one with true to show the difference.
        commands->add({commandKeys(Qt::Key_W), false, [this](QWindow& reached) {
                           reachedWindow = &reached;
                           ++runs;
                           return takesKeys;
                       }});
    }

    // Sends a press to the window, as Qt hands it the key before any widget in it.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers, bool repeat = false) {
        // sendEvent delivers before it returns, so the event can live on the stack and the
        // counters are final when press() ends.
        QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), repeat);
        QCoreApplication::sendEvent(window.windowHandle(), &event);
    }

    // Declared ahead of the window because members are built in this order and a QWidget cannot be
    // made before the QApplication.
    QApplication& application = test_support::qtApplication();
    KeyCountingWidget window;
    std::unique_ptr<KeyCommands> commands;
    int runs = 0;
    // What the command answers: true takes the key, false lets it go on to the window.
    bool takesKeys = true;
    QWindow* reachedWindow = nullptr;
};

TEST_F(KeyCommandsTest, ACommandRunsForSuperOrControlWithItsKeyAndNothingElse) {
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool repeat;
        // Also fixes what the window should count, 1 - runs: Super-W runs once and leaves 0
        // presses, plain W runs nothing and leaves 1.
        int runs;
    };
    const Case cases[] = {
        {"Super-W", Qt::Key_W, Qt::MetaModifier, false, 1},
        {"Control-W", Qt::Key_W, Qt::ControlModifier, false, 1},
        {"Control-Shift-W", Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier, false, 0},
        {"Alt-W", Qt::Key_W, Qt::AltModifier, false, 0},
        {"W", Qt::Key_W, Qt::NoModifier, false, 0},
        {"Control-Q", Qt::Key_Q, Qt::ControlModifier, false, 0},
        {"Control-W held down", Qt::Key_W, Qt::ControlModifier, true, 0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // One window and one command serve all the cases, so both counters start again for each.
        runs = 0;
        window.presses = 0;
        press(each.key, each.modifiers, each.repeat);
        EXPECT_EQ(runs, each.runs);
        // A key the command took goes no further; any other reaches the window as before.
        EXPECT_EQ(window.presses, 1 - each.runs);
    }
    // Only the Super-W and Control-W cases set this. It shows that the command is given the very
    // QWindow the event was sent to.
    EXPECT_EQ(reachedWindow, window.windowHandle());
}

// A command given with Shift names its key by what it types without Shift; Qt names the key it
// reaches by what it types with Shift, which the keyboard's layout decides.
TEST_F(KeyCommandsTest, ACommandWithShiftRunsForTheKeyThatTypesItsCharacterWithoutShift) {
    // The lookup below is the test's own, so the two codes only have to agree between it and the
    // events.
    constexpr quint32 kCommaKey = 59;
    constexpr quint32 kLessKey = 94;
    // Takes the place of the fixture's object, so the W command is gone for this test. The lookup
    // answers with the key a scan code types without Shift, or nothing for a code it does not
    // know.
    commands = std::make_unique<KeyCommands>([](quint32 scanCode) -> std::optional<Qt::Key> {
        if (scanCode == kCommaKey) {
            return Qt::Key_Comma;
        }
        return scanCode == kLessKey ? std::optional(Qt::Key_Less) : std::nullopt;
    });
    commands->add({commandKeys(Qt::Key_Comma, Qt::ShiftModifier), false, [this](QWindow&) {
                       ++runs;
                       return true;
                   }});
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode;
        int runs;
    };
    const Qt::KeyboardModifiers controlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // In the German case Qt names the key Semicolon, but scan code 59 looks up as Comma, so the
    // command runs. Greater with code 94 looks up as Less, which is not Comma. Code 0 is not in
    // the lookup, so the name Qt gives decides: Comma matches and Less does not.
    const Case cases[] = {
        {"Control-Shift-, on a US keyboard", Qt::Key_Less, controlShift, kCommaKey, 1},
        {"Super-Shift-, on a US keyboard", Qt::Key_Less, Qt::MetaModifier | Qt::ShiftModifier, kCommaKey, 1},
        {"Control-Shift-, on a German keyboard", Qt::Key_Semicolon, controlShift, kCommaKey, 1},
        {"Control-Shift-, named as it is without Shift", Qt::Key_Comma, controlShift, 0, 1},
        {"Control-, without Shift", Qt::Key_Comma, Qt::ControlModifier, kCommaKey, 0},
        {"Control-Shift on the key that types <", Qt::Key_Greater, controlShift, kLessKey, 0},
        {"Control-Shift-< of a key not in the map", Qt::Key_Less, controlShift, 0, 0},
        {"Shift-, alone", Qt::Key_Less, Qt::ShiftModifier, kCommaKey, 0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        runs = 0;
        // This constructor carries a native scan code. The one press() uses does not, so that
        // helper cannot serve here.
        QKeyEvent event(QEvent::KeyPress, each.key, each.modifiers, each.scanCode, 0, 0);
        QCoreApplication::sendEvent(window.windowHandle(), &event);
        EXPECT_EQ(runs, each.runs);
    }
}

TEST_F(KeyCommandsTest, AKeyTheCommandLeavesGoesOn) {
    // The callback still runs once. Its answer changes only whether the window gets the press as
    // well.
    takesKeys = false;
    press(Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(window.presses, 1);
}

TEST_F(KeyCommandsTest, WhileAModalWindowIsUpOnlyACommandThatRunsWhileModalRuns) {
    int modalRuns = 0;
    commands->add({commandKeys(Qt::Key_Q), true, [&](QWindow&) {
                       ++modalRuns;
                       return true;
                   }});
    QDialog modal;
    // Modality takes effect when the window is shown, so it is set first. show() returns at once,
    // where exec() would block the test in a loop of its own.
    modal.setModal(true);
    modal.show();
    ASSERT_NE(QApplication::activeModalWidget(), nullptr);
    QKeyEvent closeKey(QEvent::KeyPress, Qt::Key_W, Qt::ControlModifier);
    QKeyEvent quitKey(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier);
    // Sent to the dialog's own window, not the fixture's, so the commands have to see keys for
    // other windows too. The W command was added with false and stays silent, while the Q command
    // runs once.
    QCoreApplication::sendEvent(modal.windowHandle(), &closeKey);
    QCoreApplication::sendEvent(modal.windowHandle(), &quitKey);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(modalRuns, 1);
}

TEST(CloseCommandTest, OnlyAShownTitledWindowCloses) {
    // This test has no fixture to make the application, which must exist before the first QWidget.
    test_support::qtApplication();
    struct Case {
        const char* name;
        Qt::WindowFlags flags;
        bool shown;
        bool closes;
    };
    // What counts is being shown and having a title bar, not the close button: the third case
    // leaves the button out of its hints and still closes.
    const Case cases[] = {
        {"a window", Qt::Window, true, true},
        {"a dialog", Qt::Dialog, true, true},
        {"a window without a close button", Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint, true, true},
        {"a hidden window", Qt::Window, false, false},
        {"a borderless window", Qt::Window | Qt::FramelessWindowHint, true, false},
        {"a tool window", Qt::Tool | Qt::FramelessWindowHint, true, false},
        {"a popup", Qt::Popup, true, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // Made afresh for each case and gone at the end of it, so no window's flags or visibility
        // carry over into the next.
        QWidget window(nullptr, each.flags);
        window.setVisible(each.shown);
        EXPECT_EQ(isClosableWindow(window), each.closes);
    }
}

} // namespace
} // namespace zelmar::platform::qt
