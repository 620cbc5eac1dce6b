/*
 * Follows the two due flags of a publication from being raised to being cleared. note compares one
 * window's old and new target and raises the flags for the lists that this change affects; publish
 * then hands out the lists that are due, snapshots to a callback and targets to the tap, and
 * lowers both flags. RecordingTap and small lambdas stand at the receiving ends, so the tests can
 * count the handovers and look at their order.
 */
#include "minimize/tracking/zelmar_vek_minimization_publication.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace zelmar {
namespace {

using Target = ZelmarVekMinimizationInputTarget;

// The tap as the publication sees it: the lists it was handed.
class RecordingTap final : public ZelmarVekMinimizationInputTap {
public:
    void setFrontmostApplication(platform::Pid, std::optional<std::string>) override {}
    void setTargets(std::vector<Target> targets) override { handed.push_back(std::move(targets)); }
    void stopIntercepting() override {}
    void shutdown() override {}

    // One entry for each setTargets call, so its size tells how often the tap was handed a list,
    // even an empty one.
    std::vector<std::vector<Target>> handed;
};

// The default tokens let a case vary a single element: target(10, 1, 7) differs from target(10, 1)
// in the window element alone. Passing nullopt leaves the button unset.
Target target(platform::Pid pid, std::uint32_t number, std::uint64_t element = 1,
              std::optional<std::uint64_t> button = 2) {
    Target made;
    made.snapshot.id = {pid, std::nullopt, number, Uuid()};
    made.snapshot.application.pid = pid;
    made.snapshot.title = "Window " + std::to_string(number);
    made.element = {pid, element};
    if (button) {
        made.button = platform::AXElement{pid, *button};
    }
    return made;
}

Target retitled(Target changed) {
    changed.snapshot.title += " (edited)";
    return changed;
}

TEST(MinimizationPublicationTest, AChangeOfOneWindowsTargetMarksWhatIsDue) {
    struct Case {
        const char* name;
        std::optional<Target> old;
        std::optional<Target> updated;
        bool snapshots;
        bool targets;
    };
    const Target base = target(10, 1);
    // A target contains its snapshot, so a changed snapshot makes both lists due. The elements are
    // not part of the snapshot, so a change in them concerns the tap alone.
    const std::vector<Case> cases = {
        {"gained", std::nullopt, base, true, true},
        {"lost", base, std::nullopt, true, true},
        {"another snapshot", base, retitled(base), true, true},
        {"another window element", base, target(10, 1, 7), false, true},
        {"another button element", base, target(10, 1, 1, 9), false, true},
        {"button lost", base, target(10, 1, 1, std::nullopt), false, true},
        {"unchanged", base, base, false, false},
        {"still absent", std::nullopt, std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        // Both flags are lowered explicitly, because a default publication starts with both lists
        // due, as the last test relies on.
        ZelmarVekMinimizationPublication publication{false, false};
        publication.note(c.old, c.updated);
        EXPECT_EQ(publication.needsSnapshots, c.snapshots) << c.name;
        EXPECT_EQ(publication.needsInputTargets, c.targets) << c.name;
    }
}

TEST(MinimizationPublicationTest, APassSendsOnlyWhatIsDueAndClearsIt) {
    struct Case {
        bool snapshots;
        bool targets;
    };
    for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}, Case{false, false}}) {
        RecordingTap tap;
        int snapshotLists = 0;
        ZelmarVekMinimizationPublication publication{c.snapshots, c.targets};
        publication.publish(
            {target(10, 1)}, [&](std::vector<ZelmarVekMinimizationWindowSnapshot>) { ++snapshotLists; }, tap);
        // A list that is not due is not sent at all, which differs from sending an empty one.
        EXPECT_EQ(snapshotLists, c.snapshots ? 1 : 0);
        EXPECT_EQ(tap.handed.size(), c.targets ? 1U : 0U);
        EXPECT_FALSE(publication.needsSnapshots);
        EXPECT_FALSE(publication.needsInputTargets);
    }
}

TEST(MinimizationPublicationTest, SnapshotsGoOutByProcessThenWindowNumberAndTargetsAsTracked) {
    RecordingTap tap;
    std::vector<ZelmarVekMinimizationWindowSnapshot> published;
    ZelmarVekMinimizationPublication publication;
    // Deliberately out of order in both process and window number, so that neither list can come
    // out right by accident.
    publication.publish(
        {target(20, 3), target(10, 9), target(20, 1), target(10, 2)},
        [&](std::vector<ZelmarVekMinimizationWindowSnapshot> snapshots) { published = std::move(snapshots); }, tap);
    std::vector<std::pair<platform::Pid, std::uint32_t>> order;
    for (const ZelmarVekMinimizationWindowSnapshot& snapshot : published) {
        order.emplace_back(snapshot.id.processIdentifier, snapshot.id.windowID);
    }
    const std::vector<std::pair<platform::Pid, std::uint32_t>> expected = {{10, 2}, {10, 9}, {20, 1}, {20, 3}};
    EXPECT_EQ(order, expected);
    ASSERT_EQ(tap.handed.size(), 1U);
    ASSERT_EQ(tap.handed[0].size(), 4U);
    // Window 3 of process 20 was passed first and stays first here, although it is last among the
    // sorted snapshots.
    EXPECT_EQ(tap.handed[0][0].snapshot.id.windowID, 3U) << "the tap gets the tracker's order";
}

} // namespace
} // namespace zelmar
