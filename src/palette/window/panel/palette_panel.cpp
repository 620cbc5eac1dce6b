#include "palette/window/panel/palette_panel.h"

#include "dock/permission/window/zelmar_vek_accessibility_permission_window_controller.h"

#include <algorithm>
#include <cmath>

namespace zelmar {

namespace {

using platform::EventType;
using platform::ModifierFlags;

constexpr std::uint64_t kCommandShift = ModifierFlags::command | ModifierFlags::shift;

// The default resize time of a window move, as the platform gives it for panels.
constexpr double kDefaultResizeSeconds = 0.2;

} // namespace

namespace {

// Main thread only, like the panels.
std::map<platform::WindowNumber, const PalettePanel*>& livePanels() {
    static std::map<platform::WindowNumber, const PalettePanel*> panels;
    return panels;
}

} // namespace

std::shared_ptr<PalettePanel> PalettePanel::create(Executor& mainExecutor, const MakeWindow& makeWindow,
                                                   std::function<void()> restoreMoveWindows,
                                                   platform::Application* application) {
    auto panel =
        std::shared_ptr<PalettePanel>(new PalettePanel(mainExecutor, std::move(restoreMoveWindows), application));
    // Content made with the window finds its panel through the presentation.
    panel->framePresentation_->panel = panel;
    panel->window_ = makeWindow(panel->framePresentation_);
    panel->window_->setCollectionBehavior(kCollectionBehavior);
    panel->framePresentation_->windowNumber = panel->window_->windowNumber();
    panel->framePresentation_->frameTransitionDidComplete = [weakPanel =
                                                                 panel->weak_from_this()](std::uint64_t revision) {
        const auto self = weakPanel.lock();
        return self ? self->frameTransitionDidComplete(revision) : false;
    };
    panel->window_->setEventHandler([weakPanel = panel->weak_from_this()](const platform::InputEvent& event) {
        if (const auto self = weakPanel.lock()) {
            self->sendEvent(event);
        }
    });
    livePanels()[panel->window_->windowNumber()] = panel.get();
    return panel;
}

const PalettePanel* PalettePanel::livePanel(platform::WindowNumber number) {
    const auto& panels = livePanels();
    const auto found = panels.find(number);
    return found == panels.end() ? nullptr : found->second;
}

PalettePanel::PalettePanel(Executor& mainExecutor, std::function<void()> restoreMoveWindows,
                           platform::Application* application)
    : mainExecutor_(mainExecutor), restoreMoveWindows_(std::move(restoreMoveWindows)), application_(application),
      framePresentation_(PaletteWindowFramePresentation::create(mainExecutor)) {}

PalettePanel::~PalettePanel() {
    if (window_) {
        livePanels().erase(window_->windowNumber());
    }
}

Rect PalettePanel::presentedFrame() const {
    if (const auto& geometry = framePresentation_->presentedGeometry()) {
        return geometry->frame;
    }
    if (const auto& viewport = framePresentation_->viewport()) {
        return viewport->targetFrame;
    }
    return window_->frame();
}

Rect PalettePanel::interactionFrame() const {
    const auto& geometry = framePresentation_->presentedGeometry();
    Rect frame = geometry && geometry->interactionFrame ? *geometry->interactionFrame : presentedFrame();
    if (geometry && geometry->magnifiedEditFrame) {
        frame = frame.unionWith(*geometry->magnifiedEditFrame);
    }
    return frame;
}

bool PalettePanel::containsInteractivePoint(Point point) const {
    const auto& geometry = framePresentation_->presentedGeometry();
    if (geometry && geometry->magnifiedEditFrame && geometry->magnifiedEditFrame->contains(point)) {
        return true;
    }
    if (geometry && geometry->magnifiedBackgroundFrame) {
        if (presentedFrame().contains(point) || geometry->magnifiedBackgroundFrame->contains(point) ||
            (geometry->magnifiedMarginFrame && geometry->magnifiedMarginFrame->contains(point))) {
            return true;
        }
        return std::any_of(geometry->itemFrames.begin(), geometry->itemFrames.end(),
                           [&](const auto& entry) { return entry.second.contains(point); });
    }
    return interactionFrame().contains(point);
}

double PalettePanel::largestOutset() const {
    double largest = 0;
    for (const auto& [owner, outset] : animationDrawingOwners_) {
        largest = std::max(largest, outset);
    }
    return largest;
}

Rect PalettePanel::drawingEnvelope(const Rect& frame) const {
    const double outset = std::max(largestOutset(), magnificationDrawingOutset_);
    Rect envelope = frame.insetBy(-outset, -outset);
    if (const auto& screen = framePresentation_->drawingScreenFrame()) {
        const Rect clipped = envelope.intersection(*screen);
        envelope = clipped.isNull() || clipped.isEmpty() ? frame : clipped.unionWith(frame);
    }
    return envelope;
}

ui::Animation PalettePanel::defaultResizeAnimation() {
    return ui::Animation::easeInOut(kDefaultResizeSeconds);
}

void PalettePanel::setTargetFrame(const Rect& frame, bool animate, std::optional<ui::Animation> animation) {
    if (animate && window_->isVisible()) {
        if (trackedTargetFrame_ == frame) {
            return;
        }
        trackedTargetFrame_ = frame;
        const Rect united = baseEnvelopeFrame_.value_or(window_->frame()).unionWith(frame);
        const Rect envelope = drawingEnvelope(united);
        baseEnvelopeFrame_ = united;
        framePresentation_->publishTargetFrame(envelope, frame, animation.value_or(defaultResizeAnimation()));
        window_->setFrame(envelope);
        return;
    }
    const auto& viewport = framePresentation_->viewport();
    if (trackedTargetFrame_ == frame && (!viewport || !viewport->animation) &&
        window_->frame() == drawingEnvelope(frame)) {
        return;
    }
    applyTargetFrame(frame);
}

void PalettePanel::applyTargetFrame(const Rect& frame) {
    trackedTargetFrame_ = frame;
    baseEnvelopeFrame_ = frame;
    const Rect envelope = drawingEnvelope(frame);
    framePresentation_->publishTargetFrame(envelope, frame, std::nullopt);
    window_->setFrame(envelope);
}

void PalettePanel::setAnimationDrawingOutset(double outset, const Uuid& owner) {
    const double value = outset >= 0 ? outset : 0;
    const auto found = animationDrawingOwners_.find(owner);
    if (found != animationDrawingOwners_.end() && found->second == value) {
        return;
    }
    if (!baseEnvelopeFrame_) {
        baseEnvelopeFrame_ = window_->frame();
    }
    const double before = largestOutset();
    animationDrawingOwners_[owner] = value;
    if (largestOutset() != before) {
        needsDrawingEnvelopeUpdate_ = true;
        scheduleFrameUpdate();
    }
}

void PalettePanel::removeAnimationDrawingOutset(const Uuid& owner) {
    const double before = largestOutset();
    if (animationDrawingOwners_.erase(owner) == 0) {
        return;
    }
    if (largestOutset() != before) {
        needsDrawingEnvelopeUpdate_ = true;
        scheduleFrameUpdate();
    }
}

bool PalettePanel::frameTransitionDidComplete(std::uint64_t revision) {
    const auto& viewport = framePresentation_->viewport();
    if (!acceptsDeferredFrameUpdates_ || pendingCompletionRevision_ == revision ||
        framePresentation_->completionRevision() != revision || !viewport || viewport->revision != revision) {
        return false;
    }
    pendingCompletionRevision_ = revision;
    scheduleFrameUpdate();
    return true;
}

void PalettePanel::scheduleFrameUpdate() {
    if (!acceptsDeferredFrameUpdates_ || frameUpdateScheduled_) {
        return;
    }
    frameUpdateScheduled_ = true;
    mainExecutor_.post([weakPanel = weak_from_this(), generation = frameUpdateGeneration_] {
        const auto self = weakPanel.lock();
        if (!self || self->frameUpdateGeneration_ != generation) {
            return;
        }
        self->frameUpdateScheduled_ = false;
        self->performDeferredFrameUpdate();
    });
}

void PalettePanel::performDeferredFrameUpdate() {
    const std::optional<std::uint64_t> completed = pendingCompletionRevision_;
    const bool needsEnvelope = needsDrawingEnvelopeUpdate_;
    pendingCompletionRevision_.reset();
    needsDrawingEnvelopeUpdate_ = false;
    const auto viewport = framePresentation_->viewport();
    if (completed && viewport && framePresentation_->consumeCompletion(*completed)) {
        const Rect target = viewport->targetFrame;
        trackedTargetFrame_ = target;
        baseEnvelopeFrame_ = target;
        const Rect envelope = drawingEnvelope(target);
        framePresentation_->publishTargetFrame(envelope, target, std::nullopt);
        window_->setFrame(envelope);
        return;
    }
    if (needsEnvelope) {
        updateDrawingEnvelope();
    }
}

void PalettePanel::updateDrawingEnvelope() {
    const Rect base = baseEnvelopeFrame_.value_or(window_->frame());
    const Rect envelope = drawingEnvelope(base);
    baseEnvelopeFrame_ = base;
    window_->setFrame(envelope);
    if (!framePresentation_->viewport()) {
        framePresentation_->publishTargetFrame(envelope, base, std::nullopt);
    } else {
        framePresentation_->adjustEnvelope(envelope);
    }
}

void PalettePanel::callRestoreMoveWindows() const {
    if (restoreMoveWindows_) {
        restoreMoveWindows_();
    }
}

bool PalettePanel::worksWhenModal() const {
    return modalPermissionWindowController() != nullptr || worksWhenModal_;
}

ZelmarVekAccessibilityPermissionWindowController* PalettePanel::modalPermissionWindowController() const {
    const std::optional<platform::WindowNumber> modal = application_ ? application_->modalWindow() : std::nullopt;
    return modal ? ZelmarVekAccessibilityPermissionWindowController::controllerOf(*modal) : nullptr;
}

// The permission window must stay reachable above the palettes: a press on a palette brings it back
// in front of everything, even while another application is active.
void PalettePanel::bringPermissionWindowForward(ZelmarVekAccessibilityPermissionWindowController& controller) const {
    application_->activate(true);
    platform::OwnWindow& window = controller.window();
    window.makeKeyAndOrderFront();
    window.setLevel(ZelmarVekAccessibilityPermissionWindowController::windowLevel());
    window.orderFrontRegardless();
}

bool PalettePanel::sendEvent(const platform::InputEvent& event) {
    const EventType type = event.type;
    const bool isAnyPress =
        type == EventType::leftMouseDown || type == EventType::rightMouseDown || type == EventType::otherMouseDown;
    // While the permission window is modal no palette code sees the event.
    if (ZelmarVekAccessibilityPermissionWindowController* permission = modalPermissionWindowController()) {
        if (isAnyPress) {
            bringPermissionWindowForward(*permission);
        }
        return false;
    }
    const Point location = event.location;
    const std::uint64_t modifiers = event.modifierFlags.keys().rawValue;
    const bool isPress = type == EventType::leftMouseDown || type == EventType::rightMouseDown;
    if (isPress && containsInteractivePoint(location) && onMouseDown) {
        onMouseDown();
    }
    // A plain primary press on an item view that asks for it restores the moved windows only once
    // the window itself takes the press or the click.
    const bool defers = type == EventType::leftMouseDown && !event.modifierFlags.contains(ModifierFlags::control) &&
                        framePresentation_->itemViewDefersMoveWindowRestoration &&
                        framePresentation_->itemViewDefersMoveWindowRestoration(event.locationInWindow);
    if (isAnyPress && !defers) {
        callRestoreMoveWindows();
    }
    switch (type) {
    case EventType::leftMouseDown:
        plainClick_.clear();
        if (modifiers == kCommandShift && onCommandShiftClick) {
            if (defers) {
                callRestoreMoveWindows();
            }
            onCommandShiftClick();
            return false;
        }
        if (onEditDragMouseDown && onEditDragMouseDown(event)) {
            if (defers) {
                callRestoreMoveWindows();
            }
            return false;
        }
        plainClick_.mouseDown(location, modifiers, interactionFrame().contains(location), {}, defers);
        break;
    case EventType::leftMouseDragged:
        plainClick_.mouseDragged(location);
        break;
    case EventType::leftMouseUp: {
        const auto pending = plainClick_.mouseUp(location, modifiers, interactionFrame().contains(location));
        if (pending && onPlainClick && onPlainClick()) {
            // The window took the click: the release it passes on is no click for the item view.
            if (framePresentation_->cancelItemPress) {
                framePresentation_->cancelItemPress();
            }
            passToContent(event);
            if (pending->restoresMoveWindows) {
                callRestoreMoveWindows();
            }
            return true;
        }
        break;
    }
    default:
        break;
    }
    return passToContent(event);
}

bool PalettePanel::passToContent(const platform::InputEvent& event) const {
    if (sendToContent) {
        sendToContent(event);
    }
    return true;
}

void PalettePanel::close() {
    livePanels().erase(window_->windowNumber());
    acceptsDeferredFrameUpdates_ = false;
    window_->orderOut();
    ++frameUpdateGeneration_;
    frameUpdateScheduled_ = false;
    pendingCompletionRevision_.reset();
    needsDrawingEnvelopeUpdate_ = false;
    framePresentation_->clearCompletionRevision();
}

} // namespace zelmar
