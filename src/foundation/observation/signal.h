#pragma once

// Signal<Args...>: a plain event with any number of listeners. Main thread only (asserted in debug
// builds); a facility that reports from another thread hops to the main executor first.
//
// - `connect(fn)` returns a [[nodiscard]] Connection; the slot stays connected until the
//   Connection is destroyed or `disconnect()`ed. Owners keep several in a ScopedConnections bag and
//   drop them in their stop().
// - `emit(args...)` calls the connected slots in connection order. A slot connected during an
//   emission is first called by the next one; a slot disconnected during an emission (by itself or
//   by another slot) is not called from then on. A slot may emit the same signal again.
// - The signal may be destroyed before its Connections, also from inside one of its slots; the
//   running emission then stops and the Connections become inert.
// A disconnected slot's function is destroyed once no emission is running.

#include "foundation/async/executors/main_thread.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace zelmar {

namespace detail {

class SignalState;

struct SignalSlotBase {
    virtual ~SignalSlotBase() = default;
    SignalState* owner = nullptr; // null once the signal's state is gone
    bool connected = true;
};

// The type-independent part of a signal: the slot list and the rules for changing it while an
// emission runs. Emissions hold it strongly, so destroying the Signal mid-emission is safe.
class SignalState {
public:
    SignalState() = default;
    SignalState(const SignalState&) = delete;
    SignalState& operator=(const SignalState&) = delete;
    ~SignalState();

    void add(std::shared_ptr<SignalSlotBase> slot);
    void disconnect(SignalSlotBase& slot);
    void close() { open_ = false; }
    bool isOpen() const { return open_; }
    std::size_t size() const { return slots_.size(); }
    SignalSlotBase& at(std::size_t index) const { return *slots_[index]; }
    std::size_t connectedCount() const;

    class Emission {
    public:
        explicit Emission(SignalState& state) : state_(state) { ++state_.emitting_; }
        Emission(const Emission&) = delete;
        Emission& operator=(const Emission&) = delete;
        ~Emission() { state_.endEmission(); }

    private:
        SignalState& state_;
    };

private:
    void endEmission();
    void eraseDisconnected();

    std::vector<std::shared_ptr<SignalSlotBase>> slots_;
    int emitting_ = 0;
    bool hasDisconnected_ = false;
    bool open_ = true;
};

} // namespace detail

class [[nodiscard]] Connection {
public:
    Connection() = default;
    explicit Connection(std::weak_ptr<detail::SignalSlotBase> slot) : slot_(std::move(slot)) {}
    Connection(Connection&& other) noexcept = default;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { disconnect(); }

    void disconnect();
    bool isConnected() const;

private:
    std::weak_ptr<detail::SignalSlotBase> slot_;
};

// A bag of connections that disconnects them all on clear() or destruction.
class ScopedConnections {
public:
    ScopedConnections() = default;
    ScopedConnections(ScopedConnections&&) noexcept = default;
    ScopedConnections& operator=(ScopedConnections&& other) noexcept;
    ScopedConnections(const ScopedConnections&) = delete;
    ScopedConnections& operator=(const ScopedConnections&) = delete;
    ~ScopedConnections() { clear(); }

    void add(Connection connection) { connections_.push_back(std::move(connection)); }
    ScopedConnections& operator+=(Connection connection) {
        add(std::move(connection));
        return *this;
    }
    void clear();
    std::size_t size() const { return connections_.size(); }
    bool empty() const { return connections_.empty(); }

private:
    std::vector<Connection> connections_;
};

template <class... Args> class Signal {
public:
    using Slot = std::function<void(Args...)>;

    Signal() = default;
    Signal(Signal&&) noexcept = default;
    Signal& operator=(Signal&&) = delete;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    ~Signal() {
        if (state_)
            state_->close();
    }

    // `slot` must not be empty.
    Connection connect(Slot slot) {
        ZELMAR_ASSERT_MAIN();
        if (!state_)
            state_ = std::make_shared<detail::SignalState>();
        auto node = std::make_shared<Node>(std::move(slot));
        std::weak_ptr<detail::SignalSlotBase> handle = node;
        state_->add(std::move(node));
        return Connection(std::move(handle));
    }

    void emit(Args... args) const {
        ZELMAR_ASSERT_MAIN();
        if (!state_)
            return;
        const std::shared_ptr<detail::SignalState> state = state_;
        const detail::SignalState::Emission emission(*state);
        const std::size_t count = state->size();
        for (std::size_t i = 0; i < count && state->isOpen(); ++i) {
            detail::SignalSlotBase& slot = state->at(i);
            if (slot.connected)
                static_cast<Node&>(slot).function(args...);
        }
    }

    void operator()(Args... args) const { emit(std::forward<Args>(args)...); }

    std::size_t connectionCount() const { return state_ ? state_->connectedCount() : 0; }

private:
    struct Node final : detail::SignalSlotBase {
        explicit Node(Slot slot) : function(std::move(slot)) {}
        Slot function;
    };

    std::shared_ptr<detail::SignalState> state_;
};

} // namespace zelmar
