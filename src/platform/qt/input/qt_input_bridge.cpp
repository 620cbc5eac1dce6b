#include "platform/qt/input/qt_input_bridge.h"

#include "platform/qt/input/x11_root_pointer_watch.h"
#include "platform/qt/qt_modifier_flags.h"
#include "platform/qt/qt_screens.h"
#include "platform/sim/input/world_input.h"
#include "platform/sim/input/world_keyboard.h"
#include "platform/sim/world.h"

#include <QApplication>
#include <QCursor>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace zelmar::platform::qt {

namespace {

int macButton(Qt::MouseButton button) {
    return button == Qt::LeftButton    ? MouseButton::left
           : button == Qt::RightButton ? MouseButton::right
                                       : MouseButton::middle;
}

// The flag a modifier key itself stands for: Qt may report a modifier's own press or release
// with the state from before it.
std::uint64_t flagOfModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
        return ModifierFlags::shift;
    case Qt::Key_Control:
        return ModifierFlags::control;
    case Qt::Key_Alt:
        return ModifierFlags::option;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return ModifierFlags::command;
    default:
        return 0;
    }
}

// The top-level widgets marked for the bridge alone, and what was found for each native window a
// move came to. The check runs on every move: a widget lookup by window id (or a dynamic property,
// which Qt looks up by name through the whole class chain) is asked once per window, not per move.
struct ButtonlessMoveMarks {
    std::vector<const QWidget*> widgets;
    // A window gone reads as null here, so a new window at its address is looked up afresh.
    std::vector<std::pair<QPointer<QWindow>, bool>> windows;
};

ButtonlessMoveMarks& buttonlessMoveMarks() {
    static ButtonlessMoveMarks marks;
    return marks;
}

bool isMarkedWindow(QWindow& window) {
    ButtonlessMoveMarks& marks = buttonlessMoveMarks();
    for (const auto& [known, marked] : marks.windows) {
        if (known == &window) {
            return marked;
        }
    }
    const QWidget* widget = QWidget::find(window.winId());
    if (widget == nullptr) {
        return false;
    }
    const bool marked = std::find(marks.widgets.begin(), marks.widgets.end(), widget) != marks.widgets.end();
    std::erase_if(marks.windows, [](const auto& entry) { return entry.first.isNull(); });
    marks.windows.emplace_back(&window, marked);
    return marked;
}

constexpr const char* kShowsOtherApplications = "zelmarShowsOtherApplications";
constexpr const char* kListedInWindowServer = "zelmarListedInWindowServer";

bool isMarked(QObject* watched, const char* mark) {
    const QWidget* widget = QWidget::find(static_cast<QWindow*>(watched)->winId());
    return widget != nullptr && widget->property(mark).toBool();
}

// A move without a button over a window marked for the bridge alone.
bool isLeftToBridge(QObject* watched, const QMouseEvent& mouse) {
    if (mouse.type() != QEvent::MouseMove || mouse.buttons() != Qt::NoButton) {
        return false;
    }
    return !buttonlessMoveMarks().widgets.empty() && isMarkedWindow(*static_cast<QWindow*>(watched));
}

// Every event of every object passes here: the event's type, at hand, is looked at before the
// object, which mostly is not.
bool isBridgedEventType(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Enter:
    case QEvent::Leave:
        return true;
    default:
        return false;
    }
}

} // namespace

void showOtherApplicationsIn(QWidget& window) {
    window.setProperty(kShowsOtherApplications, true);
}

void listInWindowServer(QWidget& window) {
    window.setProperty(kListedInWindowServer, true);
}

void leaveButtonlessMovesToBridge(QWidget& window) {
    ButtonlessMoveMarks& marks = buttonlessMoveMarks();
    if (std::find(marks.widgets.begin(), marks.widgets.end(), &window) != marks.widgets.end()) {
        return;
    }
    marks.widgets.push_back(&window);
    marks.windows.clear();
    QObject::connect(&window, &QObject::destroyed, [widget = &window] {
        ButtonlessMoveMarks& left = buttonlessMoveMarks();
        std::erase(left.widgets, widget);
        left.windows.clear();
    });
}

std::optional<std::uint16_t> macKeyCodeFromQt(int key) {
    constexpr std::array<std::pair<int, std::uint16_t>, 20> kKeys{{
        {Qt::Key_Return, KeyCode::returnKey},
        {Qt::Key_Enter, KeyCode::keypadEnter},
        {Qt::Key_Tab, KeyCode::tab},
        {Qt::Key_Space, KeyCode::space},
        {Qt::Key_Backspace, KeyCode::deleteKey},
        {Qt::Key_Escape, KeyCode::escape},
        {Qt::Key_Home, KeyCode::home},
        {Qt::Key_PageUp, KeyCode::pageUp},
        {Qt::Key_Delete, KeyCode::forwardDelete},
        {Qt::Key_End, KeyCode::end},
        {Qt::Key_PageDown, KeyCode::pageDown},
        {Qt::Key_Left, KeyCode::leftArrow},
        {Qt::Key_Right, KeyCode::rightArrow},
        {Qt::Key_Down, KeyCode::downArrow},
        {Qt::Key_Up, KeyCode::upArrow},
        {Qt::Key_M, KeyCode::m},
        {Qt::Key_2, KeyCode::two},
        {Qt::Key_3, KeyCode::three},
        {Qt::Key_4, KeyCode::four},
        {Qt::Key_5, KeyCode::five},
    }};
    for (const auto& [qtKey, code] : kKeys) {
        if (qtKey == key) {
            return code;
        }
    }
    return std::nullopt;
}

std::optional<std::uint16_t> QtInputBridge::keyCodeOf(int key) const {
    // M is the key that types it in the simulated keyboard's layout, as the user's keyboard typed
    // that letter: Command-M is found by character. Other letters stay out of the simulated input,
    // as before: the program's own monitors would take them a second time beside Qt's key events.
    if (key == Qt::Key_M) {
        if (const auto code = world_.keyboard().keyCodeFor(u'm')) {
            return code;
        }
    }
    return macKeyCodeFromQt(key);
}

QtInputBridge::QtInputBridge(sim::World& world) : world_(world), rootPointer_(X11RootPointerWatch::create()) {
    if (rootPointer_) {
        rootPointerMoved_ = rootPointer_->moved().connect([this] { followPointerOutside(); });
        // No window of ours is shown yet: the pointer is over none of them until one tells it came in.
        rootPointer_->setWatching(QGuiApplication::topLevelAt(QCursor::pos()) == nullptr);
    }
    qApp->installEventFilter(this);
}

QtInputBridge::~QtInputBridge() {
    qApp->removeEventFilter(this);
}

void QtInputBridge::followPointerOutside() {
    // While a button is held, the pressed window hears every move, outside it too.
    if (!rootPointer_ || QGuiApplication::mouseButtons() != Qt::NoButton) {
        return;
    }
    sim::WorldInput& input = world_.input();
    const Point location = appKitPointFromQt(QCursor::pos());
    if (location != input.location()) {
        input.move(location);
    }
}

bool QtInputBridge::eventFilter(QObject* watched, QEvent* event) {
    // Qt hands an input event to the native window and then to the widget in it: only the
    // window's copy is taken, once.
    if (!isBridgedEventType(event->type()) || !watched->isWindowType()) {
        return QObject::eventFilter(watched, event);
    }
    sim::WorldInput& input = world_.input();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        const auto& mouse = static_cast<const QMouseEvent&>(*event);
        input.setModifiers(ModifierFlags{modifierFlagsFromQt(mouse.modifiers())});
        const Point location = appKitPointFromQt(mouse.globalPosition());
        if (location != input.location()) {
            input.move(location);
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            input.release(macButton(mouse.button()));
        } else if (event->type() != QEvent::MouseMove) {
            if (isMarked(watched, kShowsOtherApplications)) {
                input.press(macButton(mouse.button()));
            } else if (!(isMarked(watched, kListedInWindowServer)
                             ? input.pressInOwnWindow(macButton(mouse.button()))
                             : input.pressInUnlistedOwnWindow(macButton(mouse.button())))) {
                // A monitor swallowed the press, or the window kept it (a drag it tracked itself):
                // as on the Mac, none of the window's views hears of it.
                return true;
            }
        } else if (isLeftToBridge(watched, mouse)) {
            return true;
        }
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Another program's drag holds the pointer: our windows hear of it only as the drag's
        // positions, which are where the pointer is.
        const auto& drag = static_cast<const QDragMoveEvent&>(*event);
        const Point location = appKitPointFromQt(static_cast<QWindow*>(watched)->mapToGlobal(drag.position()));
        if (location != input.location()) {
            input.move(location);
        }
        break;
    }
    case QEvent::Leave:
        // Qt's own leaves (a widget hidden under the pointer) are not the pointer's, and a window of
        // ours the pointer went into (a menu, a popover) hears its moves itself.
        if (rootPointer_ && event->spontaneous() && !QGuiApplication::topLevelAt(QCursor::pos())) {
            rootPointer_->setWatching(true);
            followPointerOutside();
        }
        break;
    case QEvent::Enter:
        // Back over a window of ours, whose moves it hears again.
        if (rootPointer_ && event->spontaneous()) {
            rootPointer_->setWatching(false);
        }
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        std::uint64_t flags = modifierFlagsFromQt(key.modifiers());
        const std::uint64_t own = flagOfModifierKey(key.key());
        flags = event->type() == QEvent::KeyPress ? flags | own : flags & ~own;
        input.setModifiers(ModifierFlags{flags});
        if (event->type() == QEvent::KeyPress) {
            if (const auto code = keyCodeOf(key.key())) {
                input.key(*code, key.text().toStdString());
            }
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zelmar::platform::qt
