#include "platform/qt/windows/keyboard_hand_off.h"

#include "platform/qt/windows/x11_window_pixels.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

namespace zelmar::platform::qt {

namespace {

template <typename Reply> std::unique_ptr<Reply, decltype(&std::free)> owned(Reply* reply) {
    return {reply, &std::free};
}

std::optional<xcb_window_t> inputFocus(xcb_connection_t* connection) {
    const auto focus = owned(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    return focus ? std::optional(focus->focus) : std::nullopt;
}

bool isTopLevelTakingKeys(const QWindow& window) {
    return window.parent() == nullptr && window.type() != Qt::Popup && window.type() != Qt::ToolTip &&
           !window.flags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

} // namespace

KeyboardHandOff::KeyboardHandOff() {
    if (qtX11Connection() == nullptr) {
        return;
    }
    // Shown from the start: a window still being mapped takes the keyboard only once the server
    // says it is, and a key pressed before then would be lost.
    keyboardWindow_ = std::make_unique<QWindow>();
    keyboardWindow_->setObjectName("keyboard");
    keyboardWindow_->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                              Qt::NoDropShadowWindowHint);
    keyboardWindow_->setGeometry(-100, -100, 1, 1);
    keyboardWindow_->show();
    QCoreApplication::instance()->installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);
    focusChanged_ = QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, this,
                                     [this](QWindow* window) { noteFocus(window); });
}

KeyboardHandOff::~KeyboardHandOff() {
    if (keyboardWindow_ && QCoreApplication::instance()) {
        QObject::disconnect(focusChanged_);
        QCoreApplication::instance()->removeNativeEventFilter(this);
        QCoreApplication::instance()->removeEventFilter(this);
    }
}

bool KeyboardHandOff::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() != QEvent::Show && event->type() != QEvent::Hide) || !watched->isWindowType()) {
        return false;
    }
    auto* window = static_cast<QWindow*>(watched);
    if (window == keyboardWindow_.get() || !isTopLevelTakingKeys(*window)) {
        return false;
    }
    if (event->type() == QEvent::Show) {
        // A window shown is about to take the keyboard, before the server says so: should the
        // window that has it go in the meantime, the new one is where it goes.
        noteRecent(window);
        return false;
    }
    const QWindow* focus = QGuiApplication::focusWindow();
    if (focus != nullptr && (focus == window || window->isAncestorOf(focus, QWindow::ExcludeTransients))) {
        handOff(*window);
    }
    return false;
}

void KeyboardHandOff::noteFocus(QWindow* window) {
    if (window == nullptr) {
        return;
    }
    while (window->parent() != nullptr) {
        window = window->parent();
    }
    if (window == keyboardWindow_.get()) {
        return;
    }
    // The keyboard went where the user or the program wanted it: it is no longer ours to keep. The
    // news that a window that has gone since had it comes late, and changes nothing.
    if (window->isVisible()) {
        mayTakeBack_ = false;
    }
    noteRecent(window);
}

void KeyboardHandOff::noteRecent(QWindow* window) {
    std::erase_if(recent_, [&](const QPointer<QWindow>& each) { return each.isNull() || each == window; });
    recent_.insert(recent_.begin(), window);
}

void KeyboardHandOff::handOff(const QWindow& leaving) {
    for (const QPointer<QWindow>& each : recent_) {
        QWindow* candidate = each.data();
        if (candidate != nullptr && candidate != &leaving && candidate->isVisible() &&
            candidate->visibility() != QWindow::Minimized && isTopLevelTakingKeys(*candidate)) {
            mayTakeBack_ = false;
            candidate->requestActivate();
            return;
        }
    }
    takeIntoKeyboardWindow();
}

void KeyboardHandOff::takeIntoKeyboardWindow() {
    mayTakeBack_ = true;
    focusKeyboardWindow();
}

void KeyboardHandOff::focusKeyboardWindow() {
    // At the server's current time, not at that of the last event the program read: a window
    // manager that moved the keyboard since then would otherwise keep it, as the server ignores a
    // focus change older than the last one.
    if (xcb_connection_t* connection = qtX11Connection()) {
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(keyboardWindow_->winId()),
                            XCB_CURRENT_TIME);
        xcb_flush(connection);
    }
}

bool KeyboardHandOff::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!mayTakeBack_ || eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_FOCUS_OUT) {
        return false;
    }
    const auto* focusOut = reinterpret_cast<const xcb_focus_out_event_t*>(event);
    // A grab's focus changes are the grab's (a menu's, a drag's); the keyboard comes back after it.
    if (focusOut->event != keyboardWindow_->winId() || focusOut->mode != XCB_NOTIFY_MODE_NORMAL) {
        return false;
    }
    // Where the keyboard went is asked once the server has dealt with what is queued.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (mayTakeBack_ && nothingHasTheKeyboard()) {
                mayTakeBack_ = false;
                focusKeyboardWindow();
            }
        },
        Qt::QueuedConnection);
    return false;
}

bool KeyboardHandOff::nothingHasTheKeyboard() {
    xcb_connection_t* connection = qtX11Connection();
    const xcb_screen_t* screen = connection ? qtX11Screen(connection) : nullptr;
    const std::optional<xcb_window_t> focus = screen ? inputFocus(connection) : std::nullopt;
    if (!focus) {
        return false;
    }
    if (*focus == XCB_NONE || *focus == XCB_INPUT_FOCUS_POINTER_ROOT || *focus == screen->root) {
        return true;
    }
    const xcb_atom_t check = qtX11Atom(connection, "_NET_SUPPORTING_WM_CHECK");
    const auto manager = owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, screen->root, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
    return manager && xcb_get_property_value_length(manager.get()) == sizeof(xcb_window_t) &&
           *static_cast<const xcb_window_t*>(xcb_get_property_value(manager.get())) == *focus;
}

bool KeyboardHandOff::programHasTheKeyboard() {
    xcb_connection_t* connection = qtX11Connection();
    const std::optional<xcb_window_t> focus = connection ? inputFocus(connection) : std::nullopt;
    if (!focus) {
        return false;
    }
    const QWindowList windows = QGuiApplication::allWindows();
    return std::any_of(windows.begin(), windows.end(),
                       [&](const QWindow* window) { return window->handle() && window->winId() == *focus; });
}

} // namespace zelmar::platform::qt
