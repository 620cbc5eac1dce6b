#pragma once

// KeyCommands: the program's key commands (Quit, Close), run for their keys whichever window of the
// program the key reaches, as the Mac hands a menu's key equivalents to the active application
// whatever window of it is key. Qt's own shortcuts follow its active window, and there is none where
// no window manager hands the keyboard out (the X server then gives a key to the window under the
// pointer) or where the program keeps the keyboard without a window of its own being key
// (KeyboardHandOff). So an application-wide event filter takes each key press as it reaches one of
// the program's windows, before any widget in it.
//
// - The Mac's Command key is the PC's Super key (Qt's Meta), and X desktops give Control these
//   commands: `commandKeys` names both chords of one key, and every key command is given through
//   it, so the whole program keeps one mapping.
// - A command given with Shift names the key by what it types without Shift (Command-Shift-,), as
//   the Mac's key equivalents do; Qt names a key typed with Shift by what it types then ("<" on a
//   US keyboard, ";" on a German one). So a press with Shift also matches by the key its physical
//   key types without Shift, in the keyboard's layout (`UnshiftedKey`: the X server's keyboard
//   map; none off X).
// - A command runs on the press of its key, not on the key's repeats. One that does not run
//   `whileModal` leaves the key alone while a modal window is up: a modal window's keys are its own.
// - A key that a command took goes no further; one it left (`run` answers false) goes on as before.
// Main thread only; create it after the application object.

#include <QKeySequence>
#include <QList>
#include <QObject>

#include <functional>
#include <optional>
#include <vector>

class QWindow;

namespace zelmar::platform::qt {

// Command-`key`, with `extra` (Shift) held as well: Super with the key, then Control with it.
QList<QKeySequence> commandKeys(Qt::Key key, Qt::KeyboardModifiers extra = {});

// The key the physical key of `nativeScanCode` (an X key code) types without Shift in the X server's
// keyboard map; none off X, or for a key that types no Latin-1 character then.
std::optional<Qt::Key> x11UnshiftedKey(quint32 nativeScanCode);

class KeyCommands final : public QObject {
public:
    struct Command {
        QList<QKeySequence> keys;
        bool whileModal = false;
        // Runs the command for a key that reached `window`; false when it did not take the key.
        std::function<bool(QWindow& window)> run;
    };

    using UnshiftedKey = std::function<std::optional<Qt::Key>(quint32 nativeScanCode)>;

    explicit KeyCommands(UnshiftedKey unshiftedKey = x11UnshiftedKey);
    ~KeyCommands() override;
    KeyCommands(const KeyCommands&) = delete;
    KeyCommands& operator=(const KeyCommands&) = delete;

    void add(Command command);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    UnshiftedKey unshiftedKey_;
    std::vector<Command> commands_;
};

} // namespace zelmar::platform::qt
