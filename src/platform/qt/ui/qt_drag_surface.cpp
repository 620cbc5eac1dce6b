/*
 * Shows the picture of a drag in a floating window and, while the drag runs, turns the
 * application's pointer and key events into InputEvents for one handler. A Grab object is that
 * running state: begin creates it, and slideBack or end destroys it. The window is either shown
 * directly or wrapped in a Panel on a window stack, and place hides that difference. Frames come
 * in AppKit space and are converted where Qt needs them.
 */
#include "platform/qt/ui/qt_drag_surface.h"

#include "platform/qt/qt_image.h"
#include "platform/qt/qt_modifier_flags.h"
#include "platform/qt/qt_screens.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <chrono>

namespace zelmar::platform::qt {

namespace {

double uptimeSeconds() {
    return eventTimestamp(std::chrono::steady_clock::now());
}

// These keys are reported as flag changes, not as key presses.
bool isModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_Super_L || key == Qt::Key_Super_R;
}

} // namespace

// While a drag runs: every pointer and key event of the application goes to the drag.
class QtDragSurface::Grab final : public QObject {
public:
    // The filter sees events for the application's objects, while the grabs bring in input that
    // would otherwise go elsewhere. The destructor undoes both, so the grab's lifetime is exactly
    // that of the redirection. The window must outlive it.
    Grab(DragImageWindow& window, EventHandler onEvent) : window_(window), onEvent_(std::move(onEvent)) {
        qApp->installEventFilter(this);
        window_.grabMouse();
        window_.grabKeyboard();
    }
    ~Grab() override {
        qApp->removeEventFilter(this);
        window_.releaseMouse();
        window_.releaseKeyboard();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt hands an input event to a native window first and then to the widget in it: the
        // widget's copy is the one that counts, and it goes no further.
        if (!watched->isWidgetType()) {
            return QObject::eventFilter(watched, event);
        }
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            forwardMouse(static_cast<QMouseEvent&>(*event));
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            forwardKey(static_cast<QKeyEvent&>(*event));
            return true;
        // Presses and wheel turns are swallowed, so no widget reacts to them in the middle of a
        // drag.
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    void forwardMouse(const QMouseEvent& mouse) {
        InputEvent event = base(mouse.modifiers());
        event.location = appKitPointFromQt(mouse.globalPosition());
        // No window is named in the event, so both locations are the global one.
        event.locationInWindow = event.location;
        if (mouse.type() == QEvent::MouseButtonRelease) {
            // On a release, button() names the button that went up; buttons() would list only
            // those still down.
            event.type = mouse.button() == Qt::RightButton  ? EventType::rightMouseUp
                         : mouse.button() == Qt::LeftButton ? EventType::leftMouseUp
                                                            : EventType::otherMouseUp;
            event.clickCount = 1;
        } else {
            // A move has no button of its own, so the held ones decide. With left and right both
            // down it counts as a left drag.
            event.type = mouse.buttons().testFlag(Qt::LeftButton)    ? EventType::leftMouseDragged
                         : mouse.buttons().testFlag(Qt::RightButton) ? EventType::rightMouseDragged
                         : mouse.buttons() != Qt::NoButton           ? EventType::otherMouseDragged
                                                                     : EventType::mouseMoved;
        }
        // Key events carry no position, so forwardKey reports this one.
        lastLocation_ = event.location;
        onEvent_(event);
    }

    void forwardKey(const QKeyEvent& key) {
        InputEvent event = base(key.modifiers());
        event.location = lastLocation_;
        event.locationInWindow = lastLocation_;
        // Press and release both count here, since either changes the flags.
        if (isModifierKey(key.key())) {
            event.type = EventType::flagsChanged;
        } else if (key.type() == QEvent::KeyPress && key.key() == Qt::Key_Escape) {
            event.type = EventType::keyDown;
            event.keyCode = KeyCode::escape;
        } else {
            // Other keys are dropped, the release of Escape among them. base has already taken a
            // number by then, so event numbers rise but can have gaps.
            return;
        }
        onEvent_(event);
    }

    InputEvent base(Qt::KeyboardModifiers modifiers) {
        InputEvent event;
        event.eventNumber = ++eventNumber_;
        event.timestamp = uptimeSeconds();
        event.modifierFlags = ModifierFlags{modifierFlagsFromQt(modifiers)};
        return event;
    }

    DragImageWindow& window_;
    EventHandler onEvent_;
    Point lastLocation_;
    std::int64_t eventNumber_ = 0;
};

// The window floats above others without taking focus, and bypassing the window manager keeps it
// undecorated and free to be placed anywhere. It lets mouse events through because it lies under
// the pointer.
DragImageWindow::DragImageWindow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::X11BypassWindowManagerHint) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void DragImageWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const double height = this->height();
    for (const DragImageLayer& layer : layers_) {
        // Layers stand y-up from the picture's bottom left.
        const QRectF target(layer.frame.minX(), height - layer.frame.maxY(), layer.frame.width(), layer.frame.height());
        painter.drawImage(target, toQImage(layer.contents));
    }
}

// Here the surface owns the window itself; in the other constructor the panel receives it. window_
// points to it in both cases.
QtDragSurface::QtDragSurface(int slideMilliseconds)
    : slideMilliseconds_(slideMilliseconds), ownedWindow_(std::make_unique<DragImageWindow>()),
      window_(ownedWindow_.get()) {}

QtDragSurface::QtDragSurface(QtWindowStack& stack, int slideMilliseconds) : slideMilliseconds_(slideMilliseconds) {
    auto window = std::make_unique<DragImageWindow>();
    // The pointer is taken before ownership moves into the panel.
    window_ = window.get();
    panel_ = std::make_unique<Panel>(stack, std::move(window));
    panel_->setLevel(kDraggingLevel);
    panel_->setIgnoresMouseEvents(true);
}

QtDragSurface::~QtDragSurface() {
    end();
}

bool QtDragSurface::isGrabbing() const {
    return grab_ != nullptr;
}

// The order matters: an earlier slide must stop moving the window, the picture is in place before
// it appears, and the grab comes last because Qt grabs the mouse only for a visible window.
void QtDragSurface::begin(std::vector<DragImageLayer> layers, Rect frame, EventHandler onEvent) {
    stopSliding();
    setImage(std::move(layers), frame);
    if (panel_) {
        panel_->orderFront();
    } else {
        window_->show();
    }
    grab_ = std::make_unique<Grab>(*window_, std::move(onEvent));
}

void QtDragSurface::setImage(std::vector<DragImageLayer> layers, Rect frame) {
    window_->setLayers(std::move(layers));
    move(frame);
}

void QtDragSurface::move(Rect frame) {
    place(frame);
}

// The panel takes AppKit frames as they are; a bare window needs Qt's coordinates.
void QtDragSurface::place(Rect frame) {
    if (panel_) {
        panel_->setFrame(frame);
    } else {
        window_->setGeometry(qtRectFromAppKit(frame));
    }
}

// Input returns to the application before the slide starts, so the user can go on working while
// the picture moves. The callback must hold a function; it runs once the slide reaches its end.
void QtDragSurface::slideBack(Rect frame, std::function<void()> done) {
    stopSliding();
    grab_.reset();
    auto* slide = new QVariantAnimation(window_);
    const QRect target = qtRectFromAppKit(frame);
    slide->setStartValue(window_->geometry());
    const Rect targetFrame = frame;
    slide->setEndValue(target);
    slide->setDuration(slideMilliseconds_);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    // Steps between go straight to the window, in whole Qt pixels.
    QObject::connect(slide, &QVariantAnimation::valueChanged, window_,
                     [window = window_](const QVariant& value) { window->setGeometry(value.toRect()); });
    QObject::connect(slide, &QVariantAnimation::finished, window_, [this, targetFrame, done = std::move(done)] {
        // Sets the exact final frame, through the panel if there is one, since the steps bypassed
        // it.
        place(targetFrame);
        done();
    });
    slide_ = slide;
    // The animation deletes itself when it stops; as a child of the window it also goes if the
    // window does.
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

// The destructor calls this too, so it has to work when no drag is running. The grab is released
// before the window is hidden.
void QtDragSurface::end() {
    stopSliding();
    grab_.reset();
    if (panel_) {
        panel_->orderOut();
    } else {
        window_->hide();
    }
    // Lets go of the pictures, which would otherwise stay in memory until the next drag.
    window_->setLayers({});
}

// The callback of a slide stopped here is never called, so a caller that begins or ends a drag
// during a slide must not wait for it.
void QtDragSurface::stopSliding() {
    if (slide_) {
        // Stopped early, a slide says nothing more.
        slide_->disconnect();
        slide_->stop();
    }
}

} // namespace zelmar::platform::qt
