// The simulated Mac's process table: listings, names and process events as the kernel gives them,
// and the capture process that the screenshot shortcuts start.

#include "platform/sim/apps/sim_process_table.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/apps/world_processes.h"
#include "platform/sim/input/world_input.h"
#include "platform/windows/input_event.h"
#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

namespace zelmar::platform::sim {
namespace {

// Tests act on the simulated kernel through world->processes(), world->apps() and world->input(),
// then read the outcome through host.processTable and host.processControl, so a test passes only
// when both views agree.
class SimProcessTableTest : public SimWorldTest {
protected:
    // The lookup is dereferenced unchecked, so Mail must still be running when this is called.
    Pid mail() const { return world->apps().process("com.example.Mail")->processIdentifier; }

    // Without a parent the whole table is listed. The buffer starts at 256 entries and is resized
    // to the answered count; a failed listing is reported as a test failure and comes back empty.
    std::vector<Pid> list(std::optional<Pid> parent = std::nullopt) {
        std::vector<Pid> buffer(256);
        const auto answer =
            parent ? host.processTable->listChildPids(*parent, buffer) : host.processTable->listAllPids(buffer);
        EXPECT_TRUE(answer.has_value());
        buffer.resize(answer.value_or(0));
        return buffer;
    }

    // The 33 bytes hold 32 characters and the NUL. An error is turned into text such as "errno "
    // plus its number, so one string comparison covers both outcomes.
    std::string name(Pid pid) {
        std::array<char, 33> buffer{};
        const auto answer = host.processTable->name(pid, buffer);
        return answer ? std::string(buffer.data(), *answer) : "errno " + std::to_string(answer.error());
    }

    // The watch callbacks write here by reference, so a Heard must outlive its watch. The tests
    // declare it first for that reason: locals are destroyed in reverse order.
    struct Heard {
        int registered = 0;
        std::vector<std::uint32_t> events;
    };
    // The caller owns the watch, and resetting the returned pointer ends it.
    std::unique_ptr<ProcessWatch> watch(Pid pid, Heard& heard) {
        return host.processTable->watch(
            pid, [&heard] { ++heard.registered; }, [&heard](std::uint32_t events) { heard.events.push_back(events); });
    }
};

TEST_F(SimProcessTableTest, ListsApplicationsAndTheirChildrenWithNamesAndSizesFirst) {
    const Pid child = world->processes().fork(mail(), "/usr/libexec/helper");
    const std::vector<Pid> all = list();
    EXPECT_TRUE(std::ranges::is_sorted(all));
    EXPECT_NE(std::ranges::find(all, mail()), all.end());
    EXPECT_NE(std::ranges::find(all, child), all.end());
    EXPECT_EQ(list(mail()), std::vector<Pid>{child});
    EXPECT_EQ(host.processTable->listAllPids({}).value_or(0), all.size()) << "an empty buffer only sizes";

    EXPECT_EQ(name(child), "helper");
    EXPECT_EQ(name(mail()), "Mail");
    // The process stays in the table and only its name is withheld, which gives EPERM. A pid that
    // is not there gives ESRCH instead.
    world->processes().restrictName(child, EPERM);
    EXPECT_EQ(name(child), "errno " + std::to_string(EPERM));
    // These are 41 bytes against a 33-byte buffer: 32 x's and the NUL fit, and the final byte,
    // which is not valid UTF-8, falls beyond the cut.
    world->processes().setName(mail(), std::string(40, 'x') + "\xff");
    EXPECT_EQ(name(mail()), std::string(32, 'x')) << "cut to the buffer with its NUL";
    EXPECT_EQ(name(99999), "errno " + std::to_string(ESRCH));
}

TEST_F(SimProcessTableTest, AGrowingTableAnswersMoreThanItListsAndListingsFail) {
    std::vector<Pid> buffer(256);
    const std::size_t listed = list().size();
    world->faults().on("ProcessTable.grow", "0");
    // The answer is 64 higher than the plain listing although nothing was started, so a caller
    // can't take the count as the number of pids written.
    EXPECT_EQ(host.processTable->listAllPids(buffer).value_or(0), listed + 64);
    // The rule matches the parent's pid as text, and its errno comes back as the listing's error.
    world->faults().on("ProcessTable.listChildPids", std::to_string(mail())).fail(Error::posix(EINVAL));
    const auto refused = host.processTable->listChildPids(mail(), buffer);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), EINVAL);
}

TEST_F(SimProcessTableTest, WatchesHearForksExecsAndExitsUntilTheyEnd) {
    Heard parent;
    Heard child;
    const auto parentWatch = watch(mail(), parent);
    executor.runUntilIdle();
    EXPECT_EQ(parent.registered, 1);

    const Pid forked = world->processes().fork(mail(), "/usr/libexec/helper");
    // The child is watched after its fork and before its exec, so exec is the one event it hears
    // while the fork goes to the parent's watch.
    auto childWatch = watch(forked, child);
    world->processes().exec(forked, "/usr/sbin/screencapture");
    executor.runUntilIdle();
    EXPECT_EQ(parent.events, std::vector<std::uint32_t>{ProcessEvent::fork});
    EXPECT_EQ(child.events, std::vector<std::uint32_t>{ProcessEvent::exec});
    EXPECT_EQ(name(forked), "screencapture");
    EXPECT_EQ(host.processControl->executablePath(forked).value_or(""),
              world->hostPath("/usr/sbin/screencapture").string());

    // Signal 0 delivers nothing and only asks whether the process exists: it succeeds here and
    // gives ESRCH once the process has exited.
    EXPECT_TRUE(host.processControl->kill(forked, 0).has_value());
    world->processes().exit(forked);
    childWatch.reset();
    executor.runUntilIdle();
    EXPECT_EQ(child.events.size(), 1u) << "an event queued before the watch ended is not delivered";
    EXPECT_EQ(host.processControl->kill(forked, 0).error().code, ESRCH);

    // The parent's watch is still held, so quitting Mail reaches it as the last event.
    EXPECT_TRUE(world->apps().quit(mail()));
    executor.runUntilIdle();
    EXPECT_EQ(parent.events.back(), ProcessEvent::exit);
}

TEST_F(SimProcessTableTest, TheScreenshotShortcutsRunACaptureForTheCaptureTime) {
    world->processes().setCaptureDuration(std::chrono::seconds(2));
    world->input().setModifiers({ModifierFlags::command | ModifierFlags::shift});
    // The modifiers are the same as for key 21 below, so the key code alone decides that these
    // three start nothing.
    for (const std::uint16_t notACapture : {std::uint16_t{18}, std::uint16_t{22}, std::uint16_t{19}}) {
        world->input().key(notACapture);
    }
    EXPECT_TRUE(world->processes().captures().empty());
    world->input().key(21);
    const std::vector<Pid> captures = world->processes().captures();
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_EQ(list(1).back(), captures.front()) << "launchd starts it when no screenshot application runs";

    // This tests both sides of the two-second limit: at 1999 ms the capture still runs, and one
    // more millisecond ends it. The executor has to run after each step so that work that has come
    // due is carried out.
    clock.advance(std::chrono::milliseconds(1999));
    executor.runUntilIdle();
    EXPECT_EQ(world->processes().captures(), captures);
    clock.advance(std::chrono::milliseconds(1));
    executor.runUntilIdle();
    EXPECT_TRUE(world->processes().captures().empty());

    world->input().setModifiers({ModifierFlags::shift});
    world->input().key(21);
    EXPECT_TRUE(world->processes().captures().empty()) << "Shift alone is no shortcut";
}

} // namespace
} // namespace zelmar::platform::sim
