/*
 * Checks the order in which a signal calls its slots and what happens when slots, connections or
 * the signal itself change or go away, above all in the middle of an emission. Slots append to a
 * shared list of calls, so a test can compare the exact sequence. A connection owns its slot's
 * place in the signal: destroying, disconnecting or overwriting it removes the slot, so the tests
 * keep connections in variables for as long as the slot should be called.
 */
#include "foundation/observation/signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {
namespace {

class SignalTest : public ::testing::Test {
protected:
    // The caller must keep the returned connection, since the slot is removed when it is
    // destroyed. The name is copied into the slot; the fixture is captured by pointer.
    Connection record(Signal<int>& signal, const std::string& name) {
        return signal.connect([this, name](int value) { calls.push_back(name + std::to_string(value)); });
    }

    Signal<int> signal;
    std::vector<std::string> calls;
};

TEST_F(SignalTest, EmitsToSlotsInConnectionOrder) {
    Connection first = record(signal, "a");
    Connection second = record(signal, "b");
    signal.emit(1);
    signal(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "a2", "b2"}));
    EXPECT_EQ(signal.connectionCount(), 2u);
}

TEST_F(SignalTest, DisconnectedSlotsAreNotCalled) {
    Connection kept = record(signal, "kept");
    Connection dropped = record(signal, "dropped");
    { Connection scoped = record(signal, "scoped"); }
    dropped.disconnect();
    EXPECT_FALSE(dropped.isConnected());
    EXPECT_TRUE(kept.isConnected());
    signal.emit(1);
    EXPECT_EQ(calls, std::vector<std::string>{"kept1"});
    // Of three slots, one left with its block and one was disconnected by hand, which leaves one.
    EXPECT_EQ(signal.connectionCount(), 1u);
}

TEST_F(SignalTest, DisconnectDuringEmissionSkipsTheRemovedSlot) {
    // Declared ahead of the slot that captures them by reference; they are filled in later, before
    // the first emission.
    Connection third;
    Connection self;
    self = signal.connect([&](int value) {
        calls.push_back("self" + std::to_string(value));
        self.disconnect();
        // The third slot's turn has not come yet in this emission, and it must be skipped all the
        // same. The second one is still called.
        third.disconnect();
    });
    Connection second = record(signal, "second");
    third = record(signal, "third");
    signal.emit(1);
    signal.emit(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"self1", "second1", "second2"}));
}

TEST_F(SignalTest, SlotConnectedDuringEmissionWaitsForTheNextOne) {
    std::optional<Connection> late;
    Connection connector = signal.connect([&](int) {
        // Connects once, during the first emission. The new slot misses the 1 and first hears the
        // 2.
        if (!late)
            late = record(signal, "late");
    });
    signal.emit(1);
    EXPECT_TRUE(calls.empty());
    signal.emit(2);
    EXPECT_EQ(calls, std::vector<std::string>{"late2"});
}

TEST_F(SignalTest, ConnectionsOutliveTheSignalAsInertHandles) {
    auto doomed = std::make_unique<Signal<int>>();
    Connection connection = record(*doomed, "x");
    ScopedConnections bag;
    bag += record(*doomed, "y");
    doomed.reset();
    EXPECT_FALSE(connection.isConnected());
    // With the signal gone, disconnecting and clearing have nothing left to remove and must not
    // reach for it.
    connection.disconnect();
    bag.clear();
}

TEST_F(SignalTest, SignalDestroyedByOneOfItsSlotsStopsTheEmission) {
    auto doomed = std::make_unique<Signal<int>>();
    Connection first = doomed->connect([&](int) {
        calls.push_back("first");
        // Destroys the signal while its emit is still on the stack. The emission must end without
        // calling the second slot or using the signal again.
        doomed.reset();
    });
    Connection second = record(*doomed, "second");
    doomed->emit(1);
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    EXPECT_FALSE(second.isConnected());
}

TEST_F(SignalTest, DisconnectReleasesTheSlotOnceNoEmissionRuns) {
    auto token = std::make_shared<int>(0);
    Connection holder = signal.connect([token](int) {});
    Connection releaser = signal.connect([&](int) {
        holder.disconnect();
        // One count is the local token, the other the copy inside the disconnected slot. The slot
        // is destroyed after the emission, and the count falls to 1.
        EXPECT_EQ(token.use_count(), 2) << "still held while the emission runs";
    });
    signal.emit(1);
    EXPECT_EQ(token.use_count(), 1);

    Connection other = signal.connect([token](int) {});
    other.disconnect();
    EXPECT_EQ(token.use_count(), 1);
}

TEST_F(SignalTest, SlotsMayEmitAgain) {
    Connection echo = signal.connect([&](int value) {
        calls.push_back(std::to_string(value));
        // Ends the recursion: emitting 2 nests an emission of 1, which nests one of 0.
        if (value > 0)
            signal.emit(value - 1);
    });
    signal.emit(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"2", "1", "0"}));
}

TEST_F(SignalTest, MovedConnectionsKeepOrDropTheirSlot) {
    Connection original = record(signal, "moved");
    Connection target = std::move(original);
    Connection replaced = record(signal, "replaced");
    // Overwriting a connection disconnects the slot it held, so "replaced" is not called while
    // "moved" lives on under its third owner.
    replaced = std::move(target);
    signal.emit(1);
    EXPECT_EQ(calls, std::vector<std::string>{"moved1"});
    EXPECT_TRUE(replaced.isConnected());
}

TEST_F(SignalTest, ScopedConnectionsDisconnectTogether) {
    ScopedConnections bag;
    bag += record(signal, "a");
    bag.add(record(signal, "b"));
    EXPECT_EQ(bag.size(), 2u);
    bag.clear();
    EXPECT_TRUE(bag.empty());
    signal.emit(1);
    EXPECT_TRUE(calls.empty());
}

} // namespace
} // namespace zelmar
