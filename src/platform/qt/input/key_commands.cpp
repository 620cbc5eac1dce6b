#include "platform/qt/input/key_commands.h"

#include "platform/qt/windows/x11_window_pixels.h"

#include <QApplication>
#include <QChar>
#include <QKeyEvent>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace zelmar::platform::qt {

QList<QKeySequence> commandKeys(Qt::Key key, Qt::KeyboardModifiers extra) {
    return {QKeySequence(QKeyCombination(Qt::MetaModifier | extra, key)),
            QKeySequence(QKeyCombination(Qt::ControlModifier | extra, key))};
}

std::optional<Qt::Key> x11UnshiftedKey(quint32 nativeScanCode) {
    xcb_connection_t* connection = qtX11Connection();
    const xcb_setup_t* setup = connection ? xcb_get_setup(connection) : nullptr;
    if (!setup || nativeScanCode < setup->min_keycode || nativeScanCode > setup->max_keycode) {
        return std::nullopt;
    }
    // Asked at each press, which is rare enough (a command key with Shift): the map may change.
    const std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> mapping(
        xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, static_cast<xcb_keycode_t>(nativeScanCode), 1), nullptr),
        &std::free);
    if (!mapping || mapping->keysyms_per_keycode == 0) {
        return std::nullopt;
    }
    // The first keysym of a key is what it types without a modifier; Latin-1 keysyms are the
    // characters' own codes, and Qt names a letter's key by its capital.
    const xcb_keysym_t unshifted = xcb_get_keyboard_mapping_keysyms(mapping.get())[0];
    if (unshifted < 0x20 || unshifted > 0xff || unshifted == 0x7f) {
        return std::nullopt;
    }
    return static_cast<Qt::Key>(QChar(static_cast<char16_t>(unshifted)).toUpper().unicode());
}

KeyCommands::KeyCommands(UnshiftedKey unshiftedKey) : unshiftedKey_(std::move(unshiftedKey)) {
    QCoreApplication::instance()->installEventFilter(this);
}

KeyCommands::~KeyCommands() {
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeEventFilter(this);
    }
}

void KeyCommands::add(Command command) {
    commands_.push_back(std::move(command));
}

bool KeyCommands::eventFilter(QObject* watched, QEvent* event) {
    // A key reaches the window first and is then handed to a widget in it: taken at the window,
    // each press is seen once.
    if (event->type() != QEvent::KeyPress || !watched->isWindowType()) {
        return false;
    }
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->isAutoRepeat()) {
        return false;
    }
    const QKeySequence typed(key->keyCombination());
    // With Shift, the key is also named by what it types without it.
    std::optional<QKeySequence> unshifted;
    if (key->modifiers().testFlag(Qt::ShiftModifier) && key->nativeScanCode() != 0 && unshiftedKey_) {
        if (const std::optional<Qt::Key> base = unshiftedKey_(key->nativeScanCode()); base && *base != key->key()) {
            unshifted = QKeySequence(QKeyCombination(key->modifiers(), *base));
        }
    }
    const auto matches = [&](const QKeySequence& each) {
        return typed.matches(each) == QKeySequence::ExactMatch ||
               (unshifted && unshifted->matches(each) == QKeySequence::ExactMatch);
    };
    const bool modal = QApplication::activeModalWidget() != nullptr;
    for (const Command& command : commands_) {
        if ((modal && !command.whileModal) || std::none_of(command.keys.begin(), command.keys.end(), matches)) {
            continue;
        }
        if (command.run(*static_cast<QWindow*>(watched))) {
            return true;
        }
    }
    return false;
}

} // namespace zelmar::platform::qt
