#include "platform/qt/windows/panel.h"

#include "platform/qt/input/qt_input_bridge.h"
#include "platform/qt/qt_screens.h"
#include "platform/qt/windows/backing_store_shaping.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace zelmar::platform::qt {

namespace {

Qt::WindowFlags flagsFor(PanelStyle style, const OwnWindowState& state) {
    Qt::WindowFlags flags = style == PanelStyle::titled
                                ? Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                                : Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint;
    if (style == PanelStyle::borderlessNonActivating) {
        flags |= Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint;
    }
    if (state.level > 0) {
        flags |= Qt::WindowStaysOnTopHint;
    }
    if (state.ignoresMouseEvents) {
        flags |= Qt::WindowTransparentForInput;
    }
    return flags;
}

} // namespace

Panel::Panel(QtWindowStack& stack, PanelStyle style) : Panel(stack, std::make_unique<QWidget>(), style) {}

Panel::Panel(QtWindowStack& stack, std::unique_ptr<QWidget> widget, PanelStyle style)
    : stack_(stack), stackAlive_(stack.lifetime()), widget_(std::move(widget)), style_(style) {
    state_.isNonActivating =
        style == PanelStyle::borderlessNonActivating || style == PanelStyle::borderlessTakingKeyboard;
    if (state_.isNonActivating) {
        widget_->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    applyFlags();
    if (style == PanelStyle::titled) {
        decoration_ = std::make_unique<WindowDecoration>(*widget_, [this] { adoptDecoration(); });
    }
    state_.title = widget_->windowTitle().toStdString();
    if (widget_->isVisible()) {
        state_.isVisible = true;
        state_.frame = appKitRectFromQt(widget_->geometry());
        placedFrame_ = state_.frame;
    }
    number_ = stack_.registry().registerWindow(state_);
    listInWindowServer(*widget_);
    stack_.add(number_, *widget_);
    widget_->installEventFilter(this);
}

Panel::~Panel() {
    widget_->removeEventFilter(this);
    if (parent_ != nullptr) {
        parent_->removeChildWindow(*this);
    }
    for (Panel* child : std::vector<Panel*>(children_)) {
        removeChildWindow(*child);
    }
    if (WindowRegistry* registry = this->registry()) {
        stack_.remove(number_);
        registry->unregisterWindow(number_);
    }
}

WindowRegistry* Panel::registry() const {
    return stackAlive_.expired() ? nullptr : &stack_.registry();
}

void Panel::setLevel(std::int32_t level) {
    if (level == state_.level) {
        return;
    }
    state_.level = level;
    applyFlags();
    publish();
    levelChanged_.emit();
}

void Panel::setFrame(Rect frame) {
    // Windows are given their frames again on every layout, most of them unchanged: those cost
    // nothing, neither a request to the window system nor a note to the registry.
    if (frame == state_.frame && frame == placedFrame_ &&
        (!decoration_ || (decoration_->top() == decorationTop_ && decoration_->bottom() == decorationBottom_)) &&
        widget_->geometry() == windowGeometry(frame)) {
        return;
    }
    const double dx = frame.origin.x - state_.frame.origin.x;
    const double dy = frame.origin.y - state_.frame.origin.y;
    state_.frame = frame;
    placedFrame_ = frame;
    if (decoration_) {
        decorationTop_ = decoration_->top();
        decorationBottom_ = decoration_->bottom();
    }
    widget_->setGeometry(windowGeometry(frame));
    publish();
    for (Panel* child : children_) {
        Rect moved = child->frame();
        moved.origin.x += dx;
        moved.origin.y += dy;
        child->setFrame(moved);
    }
}

bool Panel::showsPlacedFrame() const {
    return widget_->geometry() == windowGeometry(placedFrame_);
}

namespace {

// The length of a window from `start` that is longer than the screens' `span` from `spanStart`,
// cut at the far end to what can reach the screens: at most `length`, and at least the span.
int lengthReachingScreens(int start, int length, int spanStart, int span) {
    if (length <= span) {
        return length;
    }
    const int end = std::max(start + span, spanStart + span);
    return std::clamp(end - start, span, length);
}

} // namespace

QRect Panel::wholeGeometry(Rect frame) const {
    return qtRectFromAppKit(frame).adjusted(0, decorationTop_, 0, -decorationBottom_);
}

QRect Panel::windowGeometry(Rect frame) const {
    QRect geometry = wholeGeometry(frame);
    // A window longer than the screens (a palette of many items) is cut at its far end: no one sees
    // beyond it, X refuses windows past 32,767 pixels, and compositing managers draw none near
    // that. The near end stays, so what the window draws keeps its place.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect screens = screen->virtualGeometry();
        geometry.setWidth(lengthReachingScreens(geometry.x(), geometry.width(), screens.x(), screens.width()));
        geometry.setHeight(lengthReachingScreens(geometry.y(), geometry.height(), screens.y(), screens.height()));
    }
    return geometry;
}

Rect Panel::frameOf(const QRect& geometry) const {
    // A window cut to the screens still has the whole frame it was placed at, on Qt's whole points.
    const QRect whole = geometry == windowGeometry(placedFrame_) ? wholeGeometry(placedFrame_) : geometry;
    return appKitRectFromQt(whole.adjusted(0, -decorationTop_, 0, decorationBottom_));
}

void Panel::adoptDecoration() {
    const int top = decoration_->top();
    const int bottom = decoration_->bottom();
    if (top == decorationTop_ && bottom == decorationBottom_) {
        return;
    }
    // The frame stays where it is; the window within it makes room for the new decoration.
    decorationTop_ = top;
    decorationBottom_ = bottom;
    placedFrame_ = state_.frame;
    widget_->setGeometry(windowGeometry(state_.frame));
}

void Panel::setAlphaValue(double alpha) {
    state_.alpha = alpha;
    widget_->setWindowOpacity(alpha);
    publish();
    applyTransparency();
}

void Panel::applyTransparency() {
    if (!state_.isVisible) {
        return;
    }
    const bool transparent = state_.alpha <= 0;
    if (transparent == isHiddenForTransparency_) {
        return;
    }
    isHiddenForTransparency_ = transparent;
    if (transparent) {
        widget_->hide();
    } else {
        widget_->show();
        stack_.restack();
    }
}

void Panel::setIgnoresMouseEvents(bool ignores) {
    if (ignores == state_.ignoresMouseEvents) {
        return;
    }
    state_.ignoresMouseEvents = ignores;
    applyFlags();
    publish();
}

void Panel::setCollectionBehavior(std::uint64_t behavior) {
    state_.collectionBehavior = behavior;
    publish();
}

void Panel::setTitle(std::string title) {
    widget_->setWindowTitle(QString::fromStdString(title));
    state_.title = std::move(title);
    publish();
}

void Panel::orderFront() {
    order(WindowOrdering::above, 0);
}

void Panel::makeKeyAndOrderFront() {
    orderFront();
    if (!state_.isNonActivating || style_ == PanelStyle::borderlessTakingKeyboard) {
        widget_->activateWindow();
    }
    if (WindowRegistry* registry = this->registry()) {
        registry->makeKey(number_);
    }
}

void Panel::orderBack() {
    order(WindowOrdering::below, 0);
}

void Panel::order(WindowOrdering ordering, WindowNumber relativeTo) {
    state_.isVisible = true;
    show();
    publish();
    if (WindowRegistry* registry = this->registry()) {
        // One restack for the order and the raise from this window that follows it.
        const std::shared_ptr<void> held = stack_.holdRestacking();
        registry->order(number_, ordering, relativeTo);
        if (ordering == WindowOrdering::above) {
            stack_.restackFrom(*widget_);
        }
    }
}

void Panel::orderOut() {
    if (!state_.isVisible) {
        return;
    }
    state_.isVisible = false;
    isHiddenForTransparency_ = false;
    widget_->hide();
    publish();
}

bool Panel::addChildWindow(Panel& child, WindowOrdering ordering) {
    WindowRegistry* registry = this->registry();
    if (registry == nullptr || !registry->addChildWindow(number_, child.number_, ordering)) {
        return false;
    }
    if (child.parent_ != nullptr && child.parent_ != this) {
        child.parent_->removeChildWindow(child);
    }
    child.parent_ = this;
    if (std::find(children_.begin(), children_.end(), &child) == children_.end()) {
        children_.push_back(&child);
    }
    stack_.restack();
    return true;
}

void Panel::removeChildWindow(Panel& child) {
    const auto found = std::find(children_.begin(), children_.end(), &child);
    if (found == children_.end()) {
        return;
    }
    children_.erase(found);
    child.parent_ = nullptr;
    if (WindowRegistry* registry = this->registry()) {
        registry->removeChildWindow(number_, child.number_);
    }
}

bool Panel::addChildWindow(OwnWindow& child, WindowOrdering ordering) {
    auto* panel = dynamic_cast<Panel*>(&child);
    return panel != nullptr && addChildWindow(*panel, ordering);
}

void Panel::removeChildWindow(OwnWindow& child) {
    if (auto* panel = dynamic_cast<Panel*>(&child)) {
        removeChildWindow(*panel);
    }
}

void Panel::sendEvent(const InputEvent& event) {
    if (eventHandler_) {
        eventHandler_(event);
    }
}

bool Panel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget_.get() && event->type() == QEvent::Paint && !hasDrawnFrame_ && !isAwaitingFirstFrame_) {
        // The backing store flushes the frame to the window after the paint returns, in the same
        // turn: the next turn finds it drawn.
        isAwaitingFirstFrame_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                hasDrawnFrame_ = true;
                frameDrawn_.emit();
            },
            Qt::QueuedConnection);
    }
    if (watched == widget_.get() && isHiddenForTransparency_ &&
        (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        return QObject::eventFilter(watched, event);
    }
    if (watched == widget_.get()) {
        OwnWindowState seen = state_;
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            seen.frame = frameOf(widget_->geometry());
            break;
        case QEvent::Show:
            seen.isVisible = true;
            seen.frame = frameOf(widget_->geometry());
            break;
        case QEvent::Hide:
            seen.isVisible = false;
            break;
        case QEvent::WindowTitleChange:
            seen.title = widget_->windowTitle().toStdString();
            break;
        default:
            break;
        }
        // What the panel set itself is already there; only changes made elsewhere are new.
        if (seen != state_) {
            const bool shown = seen.isVisible && !state_.isVisible;
            state_ = seen;
            publish();
            if (WindowRegistry* registry = this->registry(); registry != nullptr && shown) {
                registry->order(number_, WindowOrdering::above);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void Panel::publish() {
    if (WindowRegistry* registry = this->registry()) {
        registry->update(number_, state_);
    }
}

void Panel::applyFlags() {
    if (style_ == PanelStyle::keepsOwnFlags) {
        return;
    }
    const Qt::WindowFlags flags = flagsFor(style_, state_);
    const Qt::WindowFlags current = widget_->windowFlags();
    if (current == flags) {
        return;
    }
    // A palette turns input transparency on and off as the pointer crosses its drawing space: the
    // native window takes that as it is, instead of being made again, hidden, shown and repainted.
    if ((current ^ flags) == Qt::WindowTransparentForInput && widget_->windowHandle() != nullptr) {
        widget_->overrideWindowFlags(flags);
        widget_->windowHandle()->setFlags(flags);
        return;
    }
    // Changing a window's flags hides it; a shown panel is shown again.
    const bool shown = widget_->isVisible();
    widget_->setWindowFlags(flags);
    if (shown) {
        show();
    }
}

void Panel::show() {
    if (state_.alpha <= 0) {
        isHiddenForTransparency_ = true;
        return;
    }
    if (!widget_->isVisible()) {
        // Its content may have made it translucent after the panel adopted it.
        BackingStoreShaping::attach(*widget_);
        widget_->show();
    }
}

} // namespace zelmar::platform::qt
