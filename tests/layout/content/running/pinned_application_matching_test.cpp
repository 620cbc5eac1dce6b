/*
 * Checks which launch a pinned application item shows and which launches are left over. The
 * fixture keeps the four inputs of matchPinnedApplications as fields: a test fills them, records
 * through hold which launch an item owns, and reads the outcome as process numbers. Holding a
 * launch is needed but not enough, since the kind of the item, a conflicting identity or another
 * item with the same launch can still rule it out.
 */
#include "layout/content/running/pinned_application_matching.h"

#include <gtest/gtest.h>

#include "support/palette/palette_content_fixtures.h"

namespace zelmar {
namespace {

using namespace test_support;

class PinnedApplicationMatching : public ::testing::Test {
protected:
    std::vector<ResolvedItem> resolved;
    std::vector<RunningApplicationDescriptor> running;
    // Without an entry here an item gets no owner, even when the bundle identifiers agree.
    std::map<Uuid, RunningApplicationLifetime> holders;
    // The key is the replaced launch, the value the one that took its place.
    std::unordered_map<RunningApplicationLifetime, RunningApplicationLifetime> superseded;

    PinnedApplicationMatch match() const {
        std::vector<const ResolvedItem*> items;
        for (const ResolvedItem& item : resolved) {
            items.push_back(&item);
        }
        return matchPinnedApplications(items, running, holders, superseded);
    }

    // Runs the match anew on the current fields and copies the process number out, so a test may
    // change running between calls.
    std::optional<std::int32_t> ownerProcess(int item) const {
        const auto result = match();
        const auto owner = result.ownerOf.find(uuidNumber(item));
        return owner == result.ownerOf.end() ? std::nullopt : std::optional(owner->second->id.processIdentifier);
    }

    std::vector<std::int32_t> unclaimedProcesses() const {
        std::vector<std::int32_t> processes;
        // The loop's range is a member of a temporary, which keeps the whole result alive until
        // the loop ends.
        for (const RunningApplicationDescriptor* application : match().unclaimed) {
            processes.push_back(application->id.processIdentifier);
        }
        return processes;
    }

    void hold(int item, const RunningApplicationDescriptor& application) {
        // A second hold for the same item replaces the first, so a loop over cases can hold item 1
        // again.
        holders.insert_or_assign(uuidNumber(item), RunningApplicationLifetime::of(application));
    }
};

TEST_F(PinnedApplicationMatching, AnApplicationItemShowsTheLaunchItHoldsWhateverTheLetterCase) {
    resolved = {resolvedItem(pinnedItem(1, PaletteItemKind::app, "Mail"), "com.example.mail"),
                resolvedItem(pinnedItem(2, PaletteItemKind::app, "Notes"), "com.example.notes")};
    running = {runningApplication("COM.EXAMPLE.MAIL", 10, 1, "Mail"),
               runningApplication("com.example.notes", 11, 2, "Notes")};
    hold(1, running[0]);

    EXPECT_EQ(ownerProcess(1), 10);
    // Notes holds nothing: its application stays unclaimed.
    EXPECT_EQ(ownerProcess(2), std::nullopt);
    EXPECT_EQ(unclaimedProcesses(), (std::vector<std::int32_t>{11}));
}

TEST_F(PinnedApplicationMatching, AnItemThatIsNotAnApplicationNeverShowsOne) {
    PaletteItem folder = pinnedItem(1, PaletteItemKind::folder, "Mail");
    resolved = {resolvedItem(folder, "com.example.mail")};
    running = {runningApplication("com.example.mail", 10, 1, "Mail")};
    // The launch is held and the identifiers agree, so the folder kind alone prevents a match.
    hold(1, running[0]);
    EXPECT_EQ(ownerProcess(1), std::nullopt);
}

TEST_F(PinnedApplicationMatching, CustomIdentitiesMustAgreeUnlessUnsettledOrTheBundleIsTheSame) {
    struct Case {
        const char* name;
        ApplicationCustomizationOverride item;
        ApplicationCustomizationOverride application;
        bool sameBundle;
        bool matches;
    };
    using Override = ApplicationCustomizationOverride;
    // A pending side counts as agreement, One against no custom identifier does not, and an equal
    // bundle path outweighs One against Two.
    for (const Case& testCase :
         {Case{"different custom identifiers", Override::resolved("One"), Override::resolved("Two"), false, false},
          Case{"one side pending", Override::pending(), Override::resolved("Two"), false, true},
          Case{"equal custom identifiers", Override::resolved("One"), Override::resolved("One"), false, true},
          Case{"one custom, one plain", Override::resolved("One"), Override::resolved(), false, false},
          Case{"same bundle path", Override::resolved("One"), Override::resolved("Two"), true, true}}) {
        const PaletteItem item = pinnedItem(1, PaletteItemKind::app, "Tool");
        resolved = {resolvedItem(item, "com.example.tool", testCase.item)};
        // This name gives a bundle path other than the item's /Items/Tool.app; with equal paths
        // the mismatching cases would match.
        RunningApplicationDescriptor application = runningApplication("com.example.tool", 10, 1, "Elsewhere");
        application.applicationCustomizationOverride = testCase.application;
        if (testCase.sameBundle) {
            // Located from its executable: the nearest enclosing ".app" folder.
            application.bundleURL.reset();
            application.executableURL = Url::fileURL("/Items/Tool.app/Contents/MacOS/Tool");
        }
        running = {application};
        hold(1, application);
        EXPECT_EQ(ownerProcess(1).has_value(), testCase.matches) << testCase.name;
    }
}

TEST_F(PinnedApplicationMatching, TwoItemsHoldingOneLaunchShowItOnce) {
    resolved = {resolvedItem(pinnedItem(1, PaletteItemKind::app, "Mail"), "com.example.mail"),
                resolvedItem(pinnedItem(2, PaletteItemKind::app, "Mail"), "com.example.mail")};
    running = {runningApplication("com.example.mail", 10, 1, "Mail")};
    hold(1, running[0]);
    hold(2, running[0]);
    // One launch serves one item: item 1 gets it, item 2 is left without, and the launch does not
    // count as unclaimed.
    EXPECT_EQ(ownerProcess(1), 10);
    EXPECT_EQ(ownerProcess(2), std::nullopt);
    EXPECT_TRUE(unclaimedProcesses().empty());
}

TEST_F(PinnedApplicationMatching, ASupersededBackgroundLaunchShowsNowhere) {
    RunningApplicationDescriptor old = runningApplication("com.example.mail", 10, 1, "Mail");
    old.isRunningInBackground = true;
    const RunningApplicationDescriptor replacement = runningApplication("com.example.mail", 11, 2, "Mail");
    running = {old, replacement};
    superseded.emplace(RunningApplicationLifetime::of(old), RunningApplicationLifetime::of(replacement));
    EXPECT_EQ(unclaimedProcesses(), (std::vector<std::int32_t>{11}));

    // The entry in superseded remains, which shows that a launch is hidden only while it also runs
    // in the background. The change has to be made in running, because that vector holds a copy of
    // old.
    running[0].isRunningInBackground = false;
    EXPECT_EQ(unclaimedProcesses(), (std::vector<std::int32_t>{10, 11}));
}

} // namespace
} // namespace zelmar
