#include "foundation/observation/signal.h"

#include <algorithm>

namespace zelmar {
namespace detail {

SignalState::~SignalState() {
    for (const std::shared_ptr<SignalSlotBase>& slot : slots_) {
        slot->owner = nullptr;
        slot->connected = false;
    }
}

void SignalState::add(std::shared_ptr<SignalSlotBase> slot) {
    slot->owner = this;
    slots_.push_back(std::move(slot));
}

void SignalState::disconnect(SignalSlotBase& slot) {
    if (!slot.connected)
        return;
    slot.connected = false;
    hasDisconnected_ = true;
    if (emitting_ == 0)
        eraseDisconnected();
}

std::size_t SignalState::connectedCount() const {
    return static_cast<std::size_t>(
        std::count_if(slots_.begin(), slots_.end(), [](const auto& slot) { return slot->connected; }));
}

void SignalState::endEmission() {
    if (--emitting_ == 0 && hasDisconnected_)
        eraseDisconnected();
}

void SignalState::eraseDisconnected() {
    // Take the slots out before they die: a slot's function may own things whose destruction
    // reaches back into this signal, which must find its list consistent.
    std::vector<std::shared_ptr<SignalSlotBase>> removed;
    auto kept = std::stable_partition(slots_.begin(), slots_.end(), [](const auto& slot) { return slot->connected; });
    std::move(kept, slots_.end(), std::back_inserter(removed));
    slots_.erase(kept, slots_.end());
    hasDisconnected_ = false;
    for (const std::shared_ptr<SignalSlotBase>& slot : removed)
        slot->owner = nullptr;
}

} // namespace detail

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        disconnect();
        slot_ = std::move(other.slot_);
    }
    return *this;
}

void Connection::disconnect() {
    // Holding the slot here means its function, when this was the last owner, dies after the
    // signal's list is updated rather than inside it.
    const std::shared_ptr<detail::SignalSlotBase> slot = slot_.lock();
    slot_.reset();
    if (!slot || slot->owner == nullptr)
        return;
    ZELMAR_ASSERT_MAIN();
    slot->owner->disconnect(*slot);
}

bool Connection::isConnected() const {
    const std::shared_ptr<detail::SignalSlotBase> slot = slot_.lock();
    return slot && slot->owner != nullptr && slot->connected;
}

ScopedConnections& ScopedConnections::operator=(ScopedConnections&& other) noexcept {
    if (this != &other) {
        clear();
        connections_ = std::move(other.connections_);
    }
    return *this;
}

void ScopedConnections::clear() {
    // Disconnecting may run slot destructors that touch this bag; work on a detached list.
    std::vector<Connection> dropped;
    dropped.swap(connections_);
}

} // namespace zelmar
