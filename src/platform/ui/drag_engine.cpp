#include "platform/ui/drag_engine.h"

#include <algorithm>
#include <utility>

namespace zelmar::platform {

namespace {

// Where the items' images stand together: their dragging frames and every image component, which
// may reach past its item's frame (a name below the icon, the Remove indicator above it).
Rect pictureFrame(const std::vector<DraggingItem>& items) {
    Rect frame = items.front().draggingFrame;
    for (const DraggingItem& item : items) {
        frame = frame.unionWith(item.draggingFrame);
        if (!item.imageComponentsProvider) {
            continue;
        }
        for (const DraggingImageComponent& component : item.imageComponentsProvider()) {
            frame = frame.unionWith(component.frame.offsetBy(item.draggingFrame.minX(), item.draggingFrame.minY()));
        }
    }
    return frame;
}

std::vector<DragImageLayer> pictureLayers(const std::vector<DraggingItem>& items, Rect picture) {
    std::vector<DragImageLayer> layers;
    for (const DraggingItem& item : items) {
        if (!item.imageComponentsProvider) {
            continue;
        }
        const double dx = item.draggingFrame.minX() - picture.minX();
        const double dy = item.draggingFrame.minY() - picture.minY();
        for (DraggingImageComponent& component : item.imageComponentsProvider()) {
            layers.push_back(DragImageLayer{std::move(component.contents), component.frame.offsetBy(dx, dy)});
        }
    }
    return layers;
}

} // namespace

class DragEngine::Session final : public DraggingSession {
public:
    Session(DragEngine& engine, std::vector<DraggingItem> items, const InputEvent& event,
            std::shared_ptr<DraggingSource> source, std::int64_t sequenceNumber)
        : engine_(&engine), items_(std::move(items)), source_(std::move(source)), sequenceNumber_(sequenceNumber),
          start_(event.location), location_(event.location), modifierFlags_(event.modifierFlags.rawValue),
          startFrame_(pictureFrame(items_)) {
        for (const DraggingItem& item : items_) {
            pasteboard_.push_back(item.item);
        }
    }

    Point draggingLocation() const override { return location_; }
    bool animatesToStartingPositionsOnCancelOrFail() const override { return animates_; }
    void setAnimatesToStartingPositionsOnCancelOrFail(bool animates) override { animates_ = animates; }
    void enumerateDraggingItems(const std::function<void(DraggingItem&, std::size_t)>& body) override {
        for (std::size_t index = 0; index < items_.size(); ++index) {
            body(items_[index], index);
        }
        startFrame_ = pictureFrame(items_);
        if (engine_ != nullptr && state_ == State::dragging) {
            engine_->surface_.setImage(layers(), frame());
        }
    }
    std::int64_t draggingSequenceNumber() const override { return sequenceNumber_; }
    bool hasEnded() const override { return state_ == State::ended; }

    enum class State { dragging, handedOff, slidingBack, ended };

    DragEngine* engine_;
    std::vector<DraggingItem> items_;
    std::vector<PasteboardItem> pasteboard_;
    std::shared_ptr<DraggingSource> source_;
    std::int64_t sequenceNumber_;
    Point start_;
    Point location_;
    std::uint64_t modifierFlags_;
    Rect startFrame_;
    bool animates_ = true;
    DragOperationMask withinMask_ = DragOperation::none;
    DragOperationMask operation_ = DragOperation::none;
    State state_ = State::dragging;

    // Where the picture is now: it keeps its place relative to the pointer.
    Rect frame() const { return startFrame_.offsetBy(location_.x - start_.x, location_.y - start_.y); }
    std::vector<DragImageLayer> layers() const { return pictureLayers(items_, startFrame_); }
    DragOperationMask askMask(DraggingContext context) { return source_->sourceOperationMask(*this, context); }
};

DragEngine::DragEngine(DragSurface& surface, SystemDrag& systemDrag, DragDestinations::WindowLocator ourWindowAt)
    : surface_(surface), systemDrag_(systemDrag), destinations_(std::move(ourWindowAt)) {}

DragEngine::~DragEngine() {
    if (active_) {
        active_->engine_ = nullptr;
        active_->state_ = Session::State::ended;
        surface_.end();
    }
}

std::shared_ptr<DraggingSession> DragEngine::beginDraggingSession(std::vector<DraggingItem> items,
                                                                  const InputEvent& event,
                                                                  std::shared_ptr<DraggingSource> source) {
    if (active_ || items.empty() || !source) {
        return nullptr;
    }
    auto session = std::make_shared<Session>(*this, std::move(items), event, std::move(source), nextSequenceNumber_++);
    active_ = session;
    session->withinMask_ = session->askMask(DraggingContext::withinApplication);
    surface_.begin(session->layers(), session->frame(),
                   [this, alive = std::weak_ptr(alive_)](const InputEvent& grabbed) {
                       if (!alive.expired()) {
                           handle(grabbed);
                       }
                   });
    session->source_->willBegin(*session, session->location_);
    return session;
}

DragDestinationRegistration DragEngine::registerDestination(DragDestinationOptions options,
                                                            DraggingDestination& destination) {
    return destinations_.add(std::move(options), destination);
}

DraggingInfo DragEngine::info() const {
    DraggingInfo info;
    info.location = active_->location_;
    info.sourceOperationMask = active_->withinMask_;
    info.items = active_->pasteboard_;
    info.hasInProcessSource = true;
    info.sequenceNumber = active_->sequenceNumber_;
    info.modifierFlags = active_->modifierFlags_;
    return info;
}

void DragEngine::handle(const InputEvent& event) {
    // Hold the session: its source may end things from inside a callback.
    const std::shared_ptr<Session> session = active_;
    if (!session || session->state_ != Session::State::dragging) {
        return;
    }
    if (event.type == EventType::keyDown && event.keyCode == KeyCode::escape) {
        cancel();
        return;
    }
    if (isPointerEvent(event.type) || event.type == EventType::flagsChanged) {
        session->location_ = event.location;
    }
    if (event.modifierFlags.rawValue != session->modifierFlags_) {
        session->modifierFlags_ = event.modifierFlags.rawValue;
        if (!session->source_->ignoresModifierKeys(*session)) {
            session->withinMask_ = session->askMask(DraggingContext::withinApplication);
        }
        if (!isPointerMotion(event.type) && !isMouseUp(event.type)) {
            track();
        }
    }
    if (isPointerMotion(event.type)) {
        surface_.move(session->frame());
        session->source_->movedTo(*session, session->location_);
        if (active_ == session && session->state_ == Session::State::dragging) {
            track();
        }
    } else if (isMouseUp(event.type)) {
        drop();
    }
}

void DragEngine::track() {
    const std::shared_ptr<Session> session = active_;
    if (!destinations_.isOverOurWindow(session->location_)) {
        const bool carriesFiles =
            std::any_of(session->pasteboard_.begin(), session->pasteboard_.end(),
                        [](const PasteboardItem& item) { return item.hasType(PasteboardType::fileURL); });
        if (carriesFiles && session->askMask(DraggingContext::outsideApplication) != DragOperation::none) {
            handOff();
            return;
        }
    }
    session->operation_ = tracker_.update(info());
}

void DragEngine::drop() {
    const DragOperationMask operation = tracker_.drop(info());
    finish(operation, operation == DragOperation::none);
}

void DragEngine::cancel() {
    tracker_.exit(info());
    finish(DragOperation::none, true);
}

void DragEngine::handOff() {
    const std::shared_ptr<Session> session = active_;
    tracker_.exit(info());
    session->state_ = Session::State::handedOff;
    const DragOperationMask allowed = session->askMask(DraggingContext::outsideApplication);
    surface_.end();
    const std::weak_ptr<bool> alive = alive_;
    const SystemDragResult result =
        systemDrag_.run(session->pasteboard_, allowed, session->layers(), session->location_);
    // The desktop's drag runs its own event loop, in which anything may have happened.
    if (alive.expired() || active_ != session || session->state_ != Session::State::handedOff) {
        return;
    }
    session->location_ = result.location;
    const DragOperationMask operation = chosenDragOperation(result.operation, allowed);
    if (operation == DragOperation::none && session->animates_) {
        // The picture comes back where the desktop's drag left it, then slides home.
        surface_.begin(session->layers(), session->frame(), [](const InputEvent&) {});
    }
    session->state_ = Session::State::dragging;
    finish(operation, operation == DragOperation::none);
}

void DragEngine::finish(DragOperationMask operation, bool slidesBack) {
    const std::shared_ptr<Session> session = active_;
    if (slidesBack && session->animates_) {
        session->state_ = Session::State::slidingBack;
        surface_.slideBack(session->startFrame_, [this, alive = std::weak_ptr(alive_), session, operation] {
            if (!alive.expired() && active_ == session) {
                complete(operation);
            }
        });
        return;
    }
    complete(operation);
}

void DragEngine::complete(DragOperationMask operation) {
    std::shared_ptr<Session> session = std::move(active_);
    session->state_ = Session::State::ended;
    session->engine_ = nullptr;
    surface_.end();
    // The source is let go once it has heard the end.
    std::shared_ptr<DraggingSource> source = std::move(session->source_);
    source->endedAt(*session, session->location_, operation);
}

DraggingInfo DragEngine::externalInfo(const ExternalDrag& drag) {
    if (!lastExternal_ || &drag != &*lastExternal_) {
        lastExternal_ = drag;
    }
    DraggingInfo info;
    info.location = drag.location;
    info.sourceOperationMask = drag.sourceOperationMask;
    info.items = lastExternal_->items;
    info.hasInProcessSource = drag.hasInProcessSource;
    if (externalSequenceNumber_ == 0) {
        externalSequenceNumber_ = nextSequenceNumber_++;
    }
    info.sequenceNumber = externalSequenceNumber_;
    info.modifierFlags = drag.modifierFlags;
    return info;
}

DragOperationMask DragEngine::externalDragUpdated(const ExternalDrag& drag) {
    return externalTracker_.update(externalInfo(drag));
}

void DragEngine::externalDragExited() {
    if (externalTracker_.isOverDestination() && lastExternal_) {
        externalTracker_.exit(externalInfo(*lastExternal_));
    }
    externalSequenceNumber_ = 0;
    lastExternal_.reset();
}

DragOperationMask DragEngine::externalDrop(const ExternalDrag& drag) {
    const DraggingInfo info = externalInfo(drag);
    // A drop can arrive without a move before it.
    if (!externalTracker_.isOverDestination()) {
        externalTracker_.update(info);
    }
    const DragOperationMask operation = externalTracker_.drop(info);
    externalSequenceNumber_ = 0;
    lastExternal_.reset();
    return operation;
}

} // namespace zelmar::platform
