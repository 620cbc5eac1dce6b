/*
 * Checks which key codes are found to type M under a keyboard layout, and when the monitor reads
 * them again. The simulated world supplies the layouts and their faults, while the monitor gets a
 * scheduler that only queues work and a reader that notes the type it was asked for. A
 * notification therefore takes two steps to show: the executor delivers it, then `runScheduled`
 * runs the queued read that reports to the callback.
 */
#include "minimize/interception/zelmar_vek_minimization_keyboard_layout.h"

#include "support/sim/sim_world_fixture.h"

#include "platform/sim/input/world_keyboard.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelmar {
namespace {

using Layout = ZelmarVekMinimizationKeyboardLayout;
using Monitor = ZelmarVekMinimizationKeyboardMonitor;

class KeyboardLayoutTest : public platform::sim::SimWorldTest {
protected:
    Layout read(std::optional<std::uint32_t> type = std::nullopt) {
        // With no type given the reader falls back to the system's keyboard type, which is 40 in
        // these tests.
        return readMinimizationKeyboardLayout(*host.keyboardLayouts, type);
    }

    std::shared_ptr<Monitor> makeMonitor() {
        return Monitor::create(
            *host.distributedNotifications,
            [this](std::function<void()> work) { scheduled.push_back(std::move(work)); },
            [this](std::optional<std::uint32_t> type) {
                asked.push_back(type);
                return read(type);
            });
    }

    void runScheduled() {
        // The queue is emptied before anything runs, so work that schedules more work adds to the
        // next round and does not grow the vector being looped over.
        auto work = std::move(scheduled);
        scheduled.clear();
        for (auto& item : work) {
            item();
        }
    }

    std::vector<std::function<void()>> scheduled;
    std::vector<std::optional<std::uint32_t>> asked;
    std::vector<Layout> changes;
};

TEST_F(KeyboardLayoutTest, TheKeysThatTypeMFollowTheLayout) {
    struct Case {
        const char* layout;
        std::set<std::uint16_t> keys;
    };
    for (const Case& c : {Case{"US", {46}}, Case{"AZERTY", {41}}, Case{"Dvorak", {46}}}) {
        ASSERT_TRUE(world->keyboard().select(c.layout));
        EXPECT_EQ(read(), (Layout{40, c.keys})) << c.layout;
    }
    EXPECT_EQ(read(7).keyboardType, 7U);
    // A type wider than the system reports is kept for the tap to match.
    EXPECT_EQ(read(0x1'0000), (Layout{0x1'0000, {46}}));
}

TEST_F(KeyboardLayoutTest, UnreadableLayoutsGiveNoKeysAndSayWhy) {
    struct Case {
        platform::sim::LayoutDataFault fault;
        const char* line;
    };
    const std::vector<Case> cases = {
        {platform::sim::LayoutDataFault::missing,
         "Cannot prepare minimization shortcuts because the current keyboard layout has no Unicode data"},
        {platform::sim::LayoutDataFault::tooShort,
         "Cannot prepare minimization shortcuts because keyboard layout data is incomplete"},
    };
    for (const Case& c : cases) {
        world->keyboard().setLayoutDataFault(c.fault);
        const LogCapture log;
        // The keyboard type is still reported when the layout cannot be read; only the key set is
        // empty.
        EXPECT_EQ(read(), (Layout{40, {}}));
        EXPECT_EQ(log.messages("windows"), std::vector<std::string>{c.line});
    }
}

TEST_F(KeyboardLayoutTest, AFailedTranslationSkipsOnlyThatKey) {
    world->keyboard().failTranslate(1, -50);
    const LogCapture log;
    // Key 0 fails and is logged, yet key 46 is still found, so one bad key does not end the scan.
    EXPECT_EQ(read(), (Layout{40, {46}}));
    EXPECT_EQ(
        log.messages("windows"),
        std::vector<std::string>{"Resolving minimization shortcut key 0 for keyboard type 40 failed with error -50"});
}

TEST_F(KeyboardLayoutTest, TheMonitorReadsAtStartAndAfterEachInputSourceChange) {
    const auto monitor = makeMonitor();
    monitor->start([this](const Layout& layout) { changes.push_back(layout); });
    EXPECT_EQ(changes, (std::vector<Layout>{{40, {46}}}));

    ASSERT_TRUE(world->keyboard().select("AZERTY"));
    host.distributedNotifications->post(platform::kEnabledKeyboardInputSourcesChanged);
    executor.runUntilIdle();
    // The selection and the post together leave two queued reads. Neither is merged with the
    // other, and the callback hears {40, {41}} twice although the second read changes nothing.
    EXPECT_EQ(scheduled.size(), 2U);
    runScheduled();
    EXPECT_EQ(changes, (std::vector<Layout>{{40, {46}}, {40, {41}}, {40, {41}}}));

    // A requested type is read and reported within the call itself, with no scheduled work to run
    // first.
    monitor->requestKeyboardType(44);
    EXPECT_EQ(changes.back(), (Layout{44, {41}}));
    // Re-reads keep the type read last.
    host.distributedNotifications->post(platform::kSelectedKeyboardInputSourceChanged);
    executor.runUntilIdle();
    runScheduled();
    EXPECT_EQ(asked.back(), 44U);
}

TEST_F(KeyboardLayoutTest, WorkScheduledBeforeAStopDoesNothing) {
    const auto monitor = makeMonitor();
    monitor->start([this](const Layout& layout) { changes.push_back(layout); });
    monitor->requestKeyboardType(44);
    host.distributedNotifications->post(platform::kSelectedKeyboardInputSourceChanged);
    executor.runUntilIdle();
    // The stop comes while a read is still queued. Running it afterwards, and asking for type 45,
    // must both leave the count at two: the read at start and the one for type 44.
    monitor->stop();
    runScheduled();
    monitor->requestKeyboardType(45);
    EXPECT_EQ(changes.size(), 2U);
    // A restart begins again from the system's type.
    monitor->start([this](const Layout& layout) { changes.push_back(layout); });
    EXPECT_EQ(asked.back(), std::nullopt);
    EXPECT_EQ(changes.back().keyboardType, 40U);
}

} // namespace
} // namespace zelmar
