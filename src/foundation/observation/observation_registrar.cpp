#include "foundation/observation/observation_registrar.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace zelmar::detail {
namespace {

thread_local std::uint64_t nextScopeId = 1;
thread_local std::uint64_t nextTrackingSequence = 1;

// One frame per notification in progress, innermost last. A property destroyed by a change handler
// marks its frames so the assignment that was notifying stops touching it.
struct NotifyFrame {
    const ObservedCore* subject;
    bool destroyed;
};
thread_local std::vector<NotifyFrame> notifyFrames;

// The reads of every active tracking scope, outermost first; see TrackingScope::start_.
thread_local std::vector<ObservedCore*> scopeReads;

} // namespace

constinit thread_local TrackingScope* currentTrackingScope = nullptr;

// --- ObservedCore ---

ObservedCore::~ObservedCore() {
    for (TrackingRegistration* registration = head_; registration != nullptr;) {
        TrackingRegistration* next = registration->next;
        registration->subject = nullptr;
        registration->previous = nullptr;
        registration->next = nullptr;
        registration = next;
    }
    if (notifying_ != 0) {
        for (NotifyFrame& frame : notifyFrames)
            frame.destroyed = frame.destroyed || frame.subject == this;
    }
    if (lastReadScope_ != 0)
        TrackingScope::forget(*this);
}

void ObservedCore::recordRead() const {
    currentTrackingScope->record(*this);
}

bool ObservedCore::notifyRegistered() {
    const std::size_t frame = notifyFrames.size();
    notifyFrames.push_back(NotifyFrame{this, false});
    ++notifying_;
    struct PopFrame {
        ObservedCore* self;
        std::size_t frame;
        ~PopFrame() {
            if (!notifyFrames[frame].destroyed)
                --self->notifying_;
            notifyFrames.pop_back();
        }
    } pop{this, frame};

    // Registrations are kept oldest first. Firing one unlinks it (and its whole tracking), and a
    // handler that re-arms appends newer ones, which must wait for the next change.
    const std::uint64_t limit = nextTrackingSequence;
    while (!notifyFrames[frame].destroyed && head_ != nullptr && head_->sequence < limit)
        head_->tracking->fire();
    return !notifyFrames[frame].destroyed;
}

void ObservedCore::link(TrackingRegistration& registration) {
    registration.subject = this;
    registration.previous = tail_;
    registration.next = nullptr;
    if (tail_ != nullptr)
        tail_->next = &registration;
    else
        head_ = &registration;
    tail_ = &registration;
}

void ObservedCore::unlink(TrackingRegistration& registration) {
    if (registration.previous != nullptr)
        registration.previous->next = registration.next;
    else
        head_ = registration.next;
    if (registration.next != nullptr)
        registration.next->previous = registration.previous;
    else
        tail_ = registration.previous;
    registration.subject = nullptr;
    registration.previous = nullptr;
    registration.next = nullptr;
}

// --- TrackingScope ---

TrackingScope::TrackingScope() : parent_(currentTrackingScope), id_(nextScopeId++), start_(scopeReads.size()) {
    currentTrackingScope = this;
}

TrackingScope::~TrackingScope() {
    end();
}

ObservationHandle TrackingScope::install(std::function<void()> onChange) {
    std::unique_ptr<TrackingRecord> tracking;
    const std::span<ObservedCore* const> reads(scopeReads.data() + start_, scopeReads.size() - start_);
    if (std::any_of(reads.begin(), reads.end(), [](ObservedCore* subject) { return subject != nullptr; }))
        tracking = std::make_unique<TrackingRecord>(reads, std::move(onChange));
    end();
    return ObservationHandle(std::move(tracking));
}

void TrackingScope::record(const ObservedCore& subject) {
    if (subject.lastReadScope_ == id_)
        return;
    subject.lastReadScope_ = id_;
    scopeReads.push_back(const_cast<ObservedCore*>(&subject));
}

void TrackingScope::end() {
    if (ended_)
        return;
    ended_ = true;
    currentTrackingScope = parent_;
    if (parent_ == nullptr) {
        scopeReads.resize(start_);
        return;
    }
    // Fold this scope's reads into the parent's. Inner reads took over the marks of properties the
    // parent had read; restore them first so the parent keeps each property once.
    for (std::size_t i = parent_->start_; i < start_; ++i) {
        if (scopeReads[i] != nullptr)
            scopeReads[i]->lastReadScope_ = parent_->id_;
    }
    std::size_t kept = start_;
    for (std::size_t i = start_; i < scopeReads.size(); ++i) {
        ObservedCore* subject = scopeReads[i];
        if (subject != nullptr && subject->lastReadScope_ != parent_->id_) {
            subject->lastReadScope_ = parent_->id_;
            scopeReads[kept++] = subject;
        }
    }
    scopeReads.resize(kept);
}

void TrackingScope::forget(const ObservedCore& subject) {
    if (currentTrackingScope == nullptr)
        return;
    std::replace(scopeReads.begin(), scopeReads.end(), const_cast<ObservedCore*>(&subject),
                 static_cast<ObservedCore*>(nullptr));
}

// --- TrackingRecord ---

TrackingRecord::TrackingRecord(std::span<ObservedCore* const> subjects, std::function<void()> onChange)
    : count_(static_cast<std::size_t>(
          std::count_if(subjects.begin(), subjects.end(), [](ObservedCore* subject) { return subject != nullptr; }))),
      onChange_(std::move(onChange)) {
    registrations_ = std::make_unique<TrackingRegistration[]>(count_);
    const std::uint64_t sequence = nextTrackingSequence++;
    std::size_t next = 0;
    for (ObservedCore* subject : subjects) {
        if (subject == nullptr)
            continue;
        TrackingRegistration& registration = registrations_[next++];
        registration.tracking = this;
        registration.sequence = sequence;
        subject->link(registration);
    }
}

TrackingRecord::~TrackingRecord() {
    unlinkAll();
}

void TrackingRecord::fire() {
    // Disarm before calling out: the handler may set other tracked properties, re-arm, or destroy
    // this record through its handle, and must find it already spent.
    armed_ = false;
    unlinkAll();
    std::function<void()> handler = std::exchange(onChange_, nullptr);
    if (handler)
        handler();
}

void TrackingRecord::unlinkAll() {
    for (std::size_t i = 0; i < count_; ++i) {
        if (registrations_[i].subject != nullptr)
            registrations_[i].subject->unlink(registrations_[i]);
    }
}

} // namespace zelmar::detail
