#pragma once

// KeyboardHandOff: keeps the keyboard in the program when the window of it that had the keyboard
// goes (it closes or hides), as the Mac keeps an application active when its key window closes, so
// that the program's key commands (KeyCommands) still hear the next key. Without a window manager
// nothing else would hand the keyboard on: the X server sends it back to the root window, whose keys
// go to whatever lies under the pointer, often no window of ours.
//
// - The window of ours that had the keyboard most recently before, and is still shown, takes it; a
//   window shown since the keyboard last moved counts as having had it, as it is about to. With
//   none left, the program's keyboard window takes it: a window of one pixel off every screen, which
//   no window manager manages and which shows nothing, standing in for the application itself.
// - A window manager may move the keyboard to nothing after that (its own window, the root window or
//   none: openbox falls back so when the window it had focused goes). Then the keyboard window takes
//   it back, once for each time it took the keyboard; a window of another application that the
//   manager chose keeps it.
// - Only on X; elsewhere it does nothing.
// Main thread only; create it after the application object, and drop it before the program's windows
// go (their closing is then no user's).

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include <memory>
#include <vector>

namespace zelmar::platform::qt {

class KeyboardHandOff final : public QObject, public QAbstractNativeEventFilter {
public:
    KeyboardHandOff();
    ~KeyboardHandOff() override;
    KeyboardHandOff(const KeyboardHandOff&) = delete;
    KeyboardHandOff& operator=(const KeyboardHandOff&) = delete;

    // The keyboard window, once made; none off X.
    QWindow* keyboardWindow() const { return keyboardWindow_.get(); }
    // Whether the X server gives the keyboard to one of our windows now.
    static bool programHasTheKeyboard();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void noteFocus(QWindow* window);
    void noteRecent(QWindow* window);
    void handOff(const QWindow& leaving);
    void takeIntoKeyboardWindow();
    void focusKeyboardWindow();
    // Whether the keyboard is with no window: none, the pointer's root, the root window or the
    // window manager's own window.
    static bool nothingHasTheKeyboard();

    // The windows of ours that had the keyboard or were shown to take it, the most recent first.
    std::vector<QPointer<QWindow>> recent_;
    std::unique_ptr<QWindow> keyboardWindow_;
    // Whether the keyboard window may take the keyboard back once from nothing.
    bool mayTakeBack_ = false;
    QMetaObject::Connection focusChanged_;
};

} // namespace zelmar::platform::qt
