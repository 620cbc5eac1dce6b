#pragma once

// The machinery behind Observed<T> and withObservationTracking; not used directly.
//
// - ObservedCore is the per-property record: the trackings registered on it (an intrusive list,
//   oldest first) and the notifications running on it.
// - TrackingScope records reads while an `apply` runs. Scopes form a per-thread stack; a read goes
//   to the innermost scope, and when a nested scope ends its reads join the enclosing scope too, so
//   an outer tracking also fires for what an inner one read.
// - TrackingRecord is one armed tracking: a registration on every property read, and the change
//   handler. It fires at most once, and firing or destroying it removes all its registrations.
// A registration dies with either side, so neither a property nor a tracking can dangle.

#include "foundation/observation/observation_handle.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace zelmar::detail {

class ObservedCore;
class TrackingRecord;
class TrackingScope;

struct TrackingRegistration {
    ObservedCore* subject = nullptr;
    TrackingRegistration* previous = nullptr;
    TrackingRegistration* next = nullptr;
    TrackingRecord* tracking = nullptr;
    // Install order of the tracking; a notification fires only trackings older than itself.
    std::uint64_t sequence = 0;
};

// The innermost tracking scope of this thread, or null. Constant-initialized so a read outside any
// scope costs one thread-local load.
extern constinit thread_local TrackingScope* currentTrackingScope;

class ObservedCore {
public:
    ObservedCore() = default;
    ObservedCore(const ObservedCore&) = delete;
    ObservedCore& operator=(const ObservedCore&) = delete;
    ~ObservedCore();

protected:
    void noteRead() const {
        if (currentTrackingScope != nullptr)
            recordRead();
    }

    // Fires every tracking registered before this call, each before the caller stores the new
    // value. False when a change handler destroyed this property; the caller must then return
    // without touching it.
    [[nodiscard]] bool notifyWillSet() { return head_ == nullptr || notifyRegistered(); }

private:
    friend class TrackingRecord;
    friend class TrackingScope;

    void recordRead() const;
    bool notifyRegistered();
    void link(TrackingRegistration& registration);
    void unlink(TrackingRegistration& registration);

    TrackingRegistration* head_ = nullptr;
    TrackingRegistration* tail_ = nullptr;
    // Notifications running on this property; its destructor then tells them it is gone.
    std::uint32_t notifying_ = 0;
    // Id of the scope that last recorded a read, so repeated reads in one scope record once.
    mutable std::uint64_t lastReadScope_ = 0;
};

class TrackingScope {
public:
    TrackingScope();
    TrackingScope(const TrackingScope&) = delete;
    TrackingScope& operator=(const TrackingScope&) = delete;
    ~TrackingScope();

    // Ends the scope and arms a tracking on every property read in it. With nothing read there is
    // nothing that could change, and the handle comes back empty.
    ObservationHandle install(std::function<void()> onChange);

private:
    friend class ObservedCore;

    void record(const ObservedCore& subject);
    void end();
    static void forget(const ObservedCore& subject);

    TrackingScope* parent_;
    std::uint64_t id_;
    // This scope's reads are the tail of one per-thread buffer from here on; nested scopes append
    // after it and fold their reads back in when they end.
    std::size_t start_;
    bool ended_ = false;
};

class TrackingRecord final : public Observation {
public:
    // Null entries (properties destroyed while the scope ran) are skipped.
    TrackingRecord(std::span<ObservedCore* const> subjects, std::function<void()> onChange);
    TrackingRecord(const TrackingRecord&) = delete;
    TrackingRecord& operator=(const TrackingRecord&) = delete;
    ~TrackingRecord() override;

    bool isActive() const override { return armed_; }

private:
    friend class ObservedCore;

    void fire();
    void unlinkAll();

    std::unique_ptr<TrackingRegistration[]> registrations_;
    std::size_t count_;
    std::function<void()> onChange_;
    bool armed_ = true;
};

} // namespace zelmar::detail
