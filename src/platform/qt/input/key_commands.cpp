#include "platform/qt/input/key_commands.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWindow>

#include <algorithm>

namespace zelmar::platform::qt {

QList<QKeySequence> commandKeys(Qt::Key key) {
    return {QKeySequence(Qt::META | key), QKeySequence(Qt::CTRL | key)};
}

KeyCommands::KeyCommands() {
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
    const bool modal = QApplication::activeModalWidget() != nullptr;
    for (const Command& command : commands_) {
        if ((modal && !command.whileModal) ||
            std::none_of(command.keys.begin(), command.keys.end(),
                         [&](const QKeySequence& each) { return typed.matches(each) == QKeySequence::ExactMatch; })) {
            continue;
        }
        if (command.run(*static_cast<QWindow*>(watched))) {
            return true;
        }
    }
    return false;
}

} // namespace zelmar::platform::qt
