/*
 * Reports the titled Qt windows held in the window stack and carries out minimizing, restoring and
 * activating them by window number. Queries read the live Qt widgets on each call, so nothing
 * about a window is cached here except an instance number stored on the widget itself. In the
 * other direction, a filter on the whole application turns Qt events into notices, looking up each
 * widget's number in the same stack. A widget the stack does not hold has number 0 and is left out
 * both ways.
 */
#include "platform/qt/windows/qt_miniaturizable_windows.h"

#include "platform/qt/qt_screens.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>

namespace zelmar::platform::qt {

namespace {

constexpr const char* kInstanceProperty = "zelmarMiniaturizableInstance";

bool isPanel(const QWidget& widget) {
    const Qt::WindowFlags flags = widget.windowFlags();
    return widget.windowType() == Qt::Tool || flags.testFlag(Qt::FramelessWindowHint);
}

// Without CustomizeWindowHint Qt picks the default title bar buttons, so a minimize button is
// assumed; with the hint, it must be asked for by its own flag. A window with only the customize,
// title and close hints therefore does not count as miniaturizable.
bool hasMinimizeButton(const QWidget& widget) {
    const Qt::WindowFlags flags = widget.windowFlags();
    return !isPanel(widget) &&
           (!flags.testFlag(Qt::CustomizeWindowHint) || flags.testFlag(Qt::WindowMinimizeButtonHint));
}

bool hasModalChild(const QWidget& widget) {
    // The search is recursive, so a modal dialog opened from a nested widget counts too.
    for (const QWidget* child : widget.findChildren<QWidget*>()) {
        if (child->isWindow() && child->isVisible() && child->windowModality() != Qt::NonModal) {
            return true;
        }
    }
    return false;
}

} // namespace

QtMiniaturizableWindows::QtMiniaturizableWindows(QtWindowStack& stack) : stack_(stack) {
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->installEventFilter(this);
    }
    // Number 0 and instance 0 mark a notice that concerns no window; real instances start at 1.
    const auto screensChanged = [this] { notices_.emit(WindowNotice::screenParametersChanged, 0, 0); };
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::screenAdded, this, screensChanged);
        connect(application, &QGuiApplication::screenRemoved, this, screensChanged);
        connect(application, &QGuiApplication::primaryScreenChanged, this, screensChanged);
    }
}

QtMiniaturizableWindows::~QtMiniaturizableWindows() {
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeEventFilter(this);
    }
}

// The number is given on first request and kept as a widget property: the first widget asked about
// gets 1, the next 2, and asking again returns the same value. Setting the property sends the
// widget an event that passes through eventFilter, which ignores its type, so this does not
// recurse.
std::uint64_t QtMiniaturizableWindows::instanceOf(QWidget& widget) const {
    const QVariant known = widget.property(kInstanceProperty);
    if (known.isValid()) {
        return known.toULongLong();
    }
    const std::uint64_t instance = ++instances_;
    widget.setProperty(kInstanceProperty, QVariant::fromValue<qulonglong>(instance));
    return instance;
}

std::vector<MiniaturizableWindow> QtMiniaturizableWindows::windows() const {
    std::vector<MiniaturizableWindow> listed;
    for (const auto& [number, widget] : stack_.windows()) {
        MiniaturizableWindow window;
        window.number = number;
        window.instance = instanceOf(*widget);
        window.isPanel = isPanel(*widget);
        window.isMiniaturizable = hasMinimizeButton(*widget);
        window.isMiniaturized = widget->isMinimized();
        // Qt still calls a minimized window visible, so that case is excluded here.
        window.isVisible = widget->isVisible() && !window.isMiniaturized;
        window.hasAttachedSheet = hasModalChild(*widget);
        if (window.isMiniaturizable) {
            window.miniaturizeButton = MiniaturizableWindow::Button{std::nullopt, widget->isEnabled()};
        }
        window.miniwindowTitle = widget->windowTitle().toStdString();
        window.frame = appKitRectFromQt(widget->frameGeometry());
        listed.push_back(std::move(window));
    }
    return listed;
}

std::optional<WindowNumber> QtMiniaturizableWindows::keyWindow() const {
    QWidget* active = QApplication::activeWindow();
    const WindowNumber number = active ? stack_.numberOf(*active) : 0;
    return number == 0 ? std::nullopt : std::optional(number);
}

bool QtMiniaturizableWindows::miniaturize(WindowNumber number) {
    QWidget* widget = stack_.window(number);
    if (!widget) {
        return false;
    }
    // True means only that the number was found and the request made.
    widget->showMinimized();
    return true;
}

bool QtMiniaturizableWindows::deminiaturize(WindowNumber number) {
    QWidget* widget = stack_.window(number);
    if (!widget) {
        return false;
    }
    widget->showNormal();
    return true;
}

void QtMiniaturizableWindows::makeKeyAndOrderFront(WindowNumber number) {
    if (QWidget* widget = stack_.window(number)) {
        widget->show();
        widget->raise();
        widget->activateWindow();
    }
}

bool QtMiniaturizableWindows::eventFilter(QObject* watched, QEvent* event) {
    std::optional<WindowNotice> notice;
    switch (event->type()) {
    case QEvent::WindowStateChange:
        notice = WindowNotice::didMiniaturize;
        break;
    case QEvent::Move:
        notice = WindowNotice::didMove;
        break;
    case QEvent::Resize:
        notice = WindowNotice::didResize;
        break;
    case QEvent::Close:
        notice = WindowNotice::willClose;
        break;
    case QEvent::WindowActivate:
        notice = WindowNotice::didBecomeKey;
        break;
    case QEvent::WindowDeactivate:
        notice = WindowNotice::didResignKey;
        break;
    default:
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    // Child widgets move and resize too, and the native QWindow gets events of its own; only a
    // top-level widget passes, so neither causes extra notices.
    const WindowNumber number = widget && widget->isWindow() ? stack_.numberOf(*widget) : 0;
    if (number == 0) {
        return false;
    }
    // The event type is the same in both directions, so the widget's state, already updated,
    // decides.
    if (*notice == WindowNotice::didMiniaturize && !widget->isMinimized()) {
        notice = WindowNotice::didDeminiaturize;
    }
    notices_.emit(*notice, number, instanceOf(*widget));
    return false;
}

} // namespace zelmar::platform::qt
