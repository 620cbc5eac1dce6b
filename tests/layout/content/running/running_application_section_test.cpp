/*
 * Checks which applications the section shows, in what form and in what order. The fixture keeps
 * the palette settings, sources, pinned applications and recorded claim holders; a test changes
 * them and calls section(), which builds afresh from their present state. A saved position is a
 * claim on a place: it shows the process recorded as its holder, or a saved application when no
 * process holds it. The last test calls the holder check, isClaimHolder, directly.
 */
#include "layout/content/running/running_application_section.h"

#include <gtest/gtest.h>

#include "support/palette/palette_content_fixtures.h"

namespace zelmar {
namespace {

using namespace test_support;

class RunningApplicationSection : public ::testing::Test {
protected:
    PaletteConfiguration palette;
    PaletteContentSources sources;
    // section() passes pointers into this vector and into sources.runningApplications. Changes
    // between calls are fine, because the pointer lists are rebuilt each time.
    std::vector<ResolvedItem> pinnedApplications;
    ClaimHolders holders;

    RunningApplicationSection() { palette.includesRunningApplications = true; }

    // Running applications are all passed as unclaimed, even one that a test also records in
    // holders, so the builder has to keep it from showing twice.
    std::vector<Cell> section(std::vector<Cell> cells = {}) const {
        std::vector<const RunningApplicationDescriptor*> unclaimed;
        for (const RunningApplicationDescriptor& application : sources.runningApplications) {
            unclaimed.push_back(&application);
        }
        std::vector<const ResolvedItem*> pinned;
        for (const ResolvedItem& item : pinnedApplications) {
            pinned.push_back(&item);
        }
        return buildRunningApplicationSection(palette, std::move(cells), unclaimed, sources, pinned, holders);
    }
};

TEST_F(RunningApplicationSection, WithoutRunningApplicationsTheSectionIsUnchanged) {
    palette.includesRunningApplications = false;
    palette.runningApplicationPositions = {{"com.example.saved", 1}};
    sources.runningApplications = {runningApplication("com.example.a", 10, 1, "A")};
    const std::vector<Cell> cells{itemCell(pinnedItem(1, PaletteItemKind::folder, "Docs"))};
    EXPECT_EQ(section(cells), cells);
}

TEST_F(RunningApplicationSection, BackgroundApplicationsAndTheProcessFilterDecideWhichApplicationsShow) {
    RunningApplicationDescriptor background = runningApplication("com.example.b", 11, 2, "Background");
    background.isRunningInBackground = true;
    sources.runningApplications = {runningApplication("com.example.a", 10, 1, "A"), background,
                                   runningApplication("com.example.c", 12, 3, "C")};
    // Process 12, C, is outside the filter; 11 passes it and then depends on the background
    // setting.
    sources.displayProcessFilter = std::set<std::int32_t>{10, 11};

    EXPECT_EQ(names(section()), (Names{"run:A", "run:Background"}));
    palette.showAppsRunningInBackground = false;
    EXPECT_EQ(names(section()), (Names{"run:A"}));
    // The process filter applies only outside edit mode.
    sources.isEditing = true;
    // C returns because the filter no longer counts, while Background stays away because its
    // setting is still off.
    EXPECT_EQ(names(section()), (Names{"run:A", "run:C"}));
}

TEST_F(RunningApplicationSection, FilterModesListsAndExclusionsIgnoreLetterCase) {
    RunningApplicationDescriptor anonymous = runningApplication("x", 13, 4, "Anonymous");
    // Without a bundle identifier no list can name this process: the exclusion list cannot hide
    // it, and include mode cannot let it in.
    anonymous.id.bundleIdentifier.reset();
    sources.runningApplications = {runningApplication("com.example.a", 10, 1, "A"),
                                   runningApplication("com.example.b", 11, 2, "B"), anonymous};
    sources.excludedBundleIdentifiers = {"COM.EXAMPLE.B"};
    EXPECT_EQ(names(section()), (Names{"run:A", "run:Anonymous"}));

    palette.runningApplicationFilterMode = RunningApplicationFilterMode::include;
    EXPECT_EQ(names(section()), Names{});
    palette.includedRunningApplicationBundleIdentifiers = {"com.example.A", "com.example.b"};
    // B is on the include list and still missing, so an exclusion outweighs an inclusion.
    EXPECT_EQ(names(section()), (Names{"run:A"}));
}

TEST_F(RunningApplicationSection, AClaimShowsItsHolderElseASavedApplicationFromTheBestDescription) {
    struct Case {
        const char* name;
        ClaimMetadata metadata;
        std::vector<RunningApplicationDescriptor> running;
        std::map<std::string, SavedApplicationDescriptor> saved;
        SavedApplicationDescriptor expected;
    };
    const RunningApplicationDescriptor other = runningApplication("com.example.tool", 20, 5, "Tool Running");
    // The first case has a running process as well, and the stored metadata wins over it. The last
    // has no description at all, so the bundle identifier doubles as the name. The second is the
    // one case that expects a file URL.
    const std::vector<Case> cases{
        {"metadata",
         {{"com.example.tool", {"com.example.tool", "Stored", std::nullopt}}},
         {other},
         {},
         {"com.example.tool", "Stored", std::nullopt}},
        {"a running process that does not hold the claim",
         {},
         {other},
         {},
         {"com.example.tool", "Tool Running",
          Url::fileURL("/Applications/Tool Running.app", DirectoryHint::isDirectory)}},
        {"saved applications",
         {},
         {},
         {{"com.example.tool", {"com.example.tool", "Saved", std::nullopt}}},
         {"com.example.tool", "Saved", std::nullopt}},
        {"the bundle identifier alone", {}, {}, {}, {"com.example.tool", "com.example.tool", std::nullopt}},
    };
    for (const Case& testCase : cases) {
        palette.runningApplicationPositions = {{"com.example.tool", 1}};
        palette.runningApplicationClaimMetadata = testCase.metadata;
        sources.runningApplications = testCase.running;
        sources.savedApplications = testCase.saved;
        sources.isEditing = true;
        const std::vector<Cell> cells = section();
        ASSERT_FALSE(cells.empty()) << testCase.name;
        const auto* saved = std::get_if<Cell::SavedApplication>(&cells.front().content.value());
        ASSERT_TRUE(saved) << testCase.name;
        EXPECT_EQ(saved->descriptor, testCase.expected) << testCase.name;
        // The identifier comes from the bundle, not the process, and the held cell below has the
        // same one, so a claim keeps its identity when it changes from saved to running.
        EXPECT_EQ(cells.front().id, CellID::applicationBundle("com.example.tool")) << testCase.name;
        EXPECT_EQ(cells.front().applicationClaimKey, "com.example.tool") << testCase.name;
        EXPECT_EQ(cells.front().fixedApplicationPosition, 1) << testCase.name;
    }

    // With a recorded holder the claim shows that process.
    sources.runningApplications = {other};
    holders.emplace("com.example.tool", RunningApplicationLifetime::of(other));
    const std::vector<Cell> held = section();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(std::get<Cell::RunningApplication>(held.front().content.value()).application, other);
    EXPECT_EQ(held.front().id, CellID::applicationBundle("com.example.tool"));
}

TEST_F(RunningApplicationSection, AClaimForAPinnedApplicationMakesNoCell) {
    // The claim says Mail and the resolved item says mail; they match without regard to letter
    // case, so just the second claim makes a cell.
    palette.runningApplicationPositions = {{"com.example.Mail", 1}, {"com.example.other", 2}};
    pinnedApplications = {resolvedItem(pinnedItem(1, PaletteItemKind::app, "Mail"), "com.example.mail")};
    sources.isEditing = true;
    EXPECT_EQ(names(section()), (Names{"saved:com.example.other"}));
}

TEST_F(RunningApplicationSection, InEditModeEachApplicationShowsOnceAsItsEarliestLaunch) {
    sources.runningApplications = {runningApplication("com.example.a", 11, 9, "A late"),
                                   runningApplication("com.example.a", 10, 2, "A early"),
                                   runningApplication("com.example.pinned", 12, 3, "Pinned"),
                                   runningApplication("com.example.claimed", 13, 4, "Claimed")};
    pinnedApplications = {resolvedItem(pinnedItem(1, PaletteItemKind::app, "P"), "com.example.PINNED")};
    palette.runningApplicationPositions = {{"com.example.claimed", -1}};
    holders.emplace("com.example.claimed", RunningApplicationLifetime::of(sources.runningApplications[3]));

    // Outside edit mode both launches of A have a cell, and so does the pinned application.
    // Claimed comes after Pinned, against the alphabet, because its position is −1.
    EXPECT_EQ(names(section()), (Names{"run:A early", "run:A late", "run:Pinned", "run:Claimed"}));
    sources.isEditing = true;
    const std::vector<Cell> editing = section();
    // A late was listed first but gives way to launch 2, the earlier one. Pinned is left out
    // because its pinned item already stands for that application, again matched without regard to
    // letter case.
    EXPECT_EQ(names(editing), (Names{"run:A early", "run:Claimed"}));
    EXPECT_EQ(editing.front().id, CellID::applicationBundle("com.example.a"));
}

TEST_F(RunningApplicationSection, TheOtherApplicationsFollowThePalettesOrder) {
    sources.runningApplications = {
        runningApplication("com.example.b", 10, 3, "Beta"), runningApplication("com.example.a", 11, 1, "alpha"),
        runningApplication("com.example.c", 12, 2, "Gamma 10"), runningApplication("com.example.d", 13, 4, "Gamma 9")};
    // Plain character order would put Beta before alpha and Gamma 10 before Gamma 9; names compare
    // without letter case and with numbers by value.
    EXPECT_EQ(names(section()), (Names{"run:alpha", "run:Beta", "run:Gamma 9", "run:Gamma 10"}));
    palette.runningApplicationSortOrder = RunningApplicationSortOrder::launchOrder;
    EXPECT_EQ(names(section()), (Names{"run:alpha", "run:Gamma 10", "run:Beta", "run:Gamma 9"}));
    palette.reversesRunningApplicationSortOrder = true;
    EXPECT_EQ(names(section()), (Names{"run:Gamma 9", "run:Beta", "run:Gamma 10", "run:alpha"}));
}

TEST_F(RunningApplicationSection, OutsideEditModeSavedApplicationsAreInsertedAtTheirPositionsAfterTheRest) {
    palette.runningApplicationPositions = {{"com.example.first", 1}, {"com.example.last", -1}};
    sources.runningApplications = {runningApplication("com.example.a", 10, 1, "A")};
    const std::vector<Cell> cells{itemCell(pinnedItem(1, PaletteItemKind::folder, "Docs", 1))};
    // Docs has position 1 as well. The saved application goes in once Docs and A have their
    // places, so it takes index 0 and pushes Docs to index 1.
    EXPECT_EQ(names(section(cells)), (Names{"saved:com.example.first", "Docs", "run:A", "saved:com.example.last"}));
}

TEST(RunningApplicationOrder, ClaimHoldersMustBeTheRecordedLaunchAndNotAnotherApplication) {
    const RunningApplicationDescriptor tool = runningApplication("com.example.tool", 10, 3, "Tool");
    const auto lifetime = RunningApplicationLifetime::of(tool);
    RunningApplicationDescriptor pending = tool;
    // An override still pending leaves the process a holder; a resolved one makes it count as
    // another application.
    pending.applicationCustomizationOverride = ApplicationCustomizationOverride::pending();
    RunningApplicationDescriptor custom = tool;
    custom.applicationCustomizationOverride = ApplicationCustomizationOverride::resolved("Mine");

    EXPECT_TRUE(isClaimHolder(tool, lifetime, "COM.EXAMPLE.TOOL"));
    EXPECT_TRUE(isClaimHolder(pending, lifetime, "com.example.tool"));
    EXPECT_FALSE(isClaimHolder(custom, lifetime, "com.example.tool"));
    // The process number is the same but the launch is 4, not 3. The system can reuse a number, so
    // the number alone does not identify the process.
    EXPECT_FALSE(isClaimHolder(runningApplication("com.example.tool", 10, 4, "Tool"), lifetime, "com.example.tool"));
}

} // namespace
} // namespace zelmar
