/*
 * Runs the ownership logic that decides which running application instance fills which pinned item
 * or claim. The fixture holds the configuration, the resolved items and the running list; a test
 * edits these and then calls pass, and the ownership object carries its memory from one pass to
 * the next. What happens therefore depends on the order of launches, quits and passes, not just on
 * the final state. The holder lookups read the stored snapshot without starting a pass.
 */
#include "model/ownership/palette_application_ownership.h"

#include <gtest/gtest.h>

#include "support/palette/palette_content_fixtures.h"

namespace zelmar {
namespace {

using namespace std::chrono_literals;
using test_support::pinnedItem;
using test_support::resolvedItem;
using test_support::runningApplication;
using Placement = PaletteApplicationOwnership::Placement;

constexpr const char* kNotes = "com.example.notes";

// A palette with pinned Notes items and claims, and a running world the test changes pass by pass.
class OwnershipPass : public ::testing::Test {
protected:
    // Adds the item to both lists, so that the same index refers to the same item in each. Tests
    // rely on this when they edit resolved[0].
    void pinNotes(int number) {
        const PaletteItem item = pinnedItem(number, PaletteItemKind::app, "Notes");
        configuration.items.push_back(item);
        resolved.push_back(resolvedItem(item, kNotes));
    }

    // Time is passed in by hand, so deadlines can be reached without waiting. The result is a
    // reference; a test that needs to compare it with a later pass takes a copy.
    const PaletteApplicationOwnershipSnapshot& pass(MonotonicInstant now = 0s, bool releasing = false) {
        return ownership.resolve(configuration, resolved, running, now, releasing);
    }

    // Gives the process id of the holder, or nullopt when the item has none.
    std::optional<std::int32_t> itemHolder(int number) const {
        const auto found = ownership.snapshot.applicationItemHolders.find(test_support::uuidNumber(number));
        return found == ownership.snapshot.applicationItemHolders.end()
                   ? std::nullopt
                   : std::optional(found->second.identity.processIdentifier);
    }

    // The key is looked up exactly as given, so two spellings that differ in case are two entries
    // here.
    std::optional<std::int32_t> claimHolder(const std::string& key) const {
        const auto found = ownership.snapshot.customClaimHolders.find(key);
        return found == ownership.snapshot.customClaimHolders.end()
                   ? std::nullopt
                   : std::optional(found->second.identity.processIdentifier);
    }

    // The returned reference points into the running vector, so another launch or a quit can
    // invalidate it. Change the descriptor straight away or fetch it again with process.
    RunningApplicationDescriptor& launch(std::int32_t pid, std::uint64_t ordinal, const std::string& name = "Notes",
                                         const std::string& bundle = kNotes) {
        running.push_back(runningApplication(bundle, pid, ordinal, name));
        return running.back();
    }

    // The process must be in the running list, because the search result is dereferenced directly.
    RunningApplicationDescriptor& process(std::int32_t pid) {
        return *std::find_if(running.begin(), running.end(),
                             [&](const auto& app) { return app.id.processIdentifier == pid; });
    }

    void quit(std::int32_t pid) {
        std::erase_if(running, [&](const auto& app) { return app.id.processIdentifier == pid; });
    }

    PaletteConfiguration configuration;
    std::vector<ResolvedItem> resolved;
    std::vector<RunningApplicationDescriptor> running;
    PaletteApplicationOwnership ownership;
};

// Process 20 is added first but has launch ordinal 2, so process 10 with ordinal 1 wins: the
// ordinal counts, not the position in the list.
TEST_F(OwnershipPass, TheEarliestLaunchFillsTheItemAndARepeatedPassChangesNothing) {
    pinNotes(1);
    launch(20, 2);
    launch(10, 1);
    // A copy, so the second pass is compared with the first result and not with itself.
    const auto first = pass();
    EXPECT_EQ(itemHolder(1), 10);
    EXPECT_EQ(first.customClaimHolders.size(), 0u);
    EXPECT_EQ(pass(), first);
    EXPECT_EQ(ownership.previousApplications.front().id.processIdentifier, 10);
}

// Process 20 was already seen while 10 held the item, so it does not move in when 10 quits.
// Process 30 first appears after the item became free and fills it.
TEST_F(OwnershipPass, AnInstanceAlreadyRunningIsNotPulledIntoTheItemButANewLaunchIs) {
    pinNotes(1);
    launch(10, 1);
    launch(20, 2);
    pass();
    quit(10);
    pass();
    EXPECT_EQ(itemHolder(1), std::nullopt);
    launch(30, 3);
    pass();
    EXPECT_EQ(itemHolder(1), 30);
}

// Mail was running before, which would normally bar it from an empty slot. The changed bundle
// identifier makes the item count as new, and that lifts the bar.
TEST_F(OwnershipPass, AnItemThatNowNamesAnotherApplicationIsFilledFromEveryVisibleApplication) {
    pinNotes(1);
    launch(10, 1);
    launch(20, 2, "Mail", "com.example.mail");
    pass();
    resolved[0].applicationBundleIdentifier = "com.example.mail";
    pass();
    EXPECT_EQ(itemHolder(1), 20);
}

TEST_F(OwnershipPass, ClaimsFillInKeyOrderAndAClaimOfAPinnedApplicationIsIgnored) {
    configuration.runningApplicationPositions = {
        {"com.example.notes", 1}, {"Com.Example.Notes", 2}, {"com.example.mail", 3}};
    launch(10, 1);
    launch(20, 2);
    launch(30, 3, "Mail", "com.example.mail");
    pass();
    EXPECT_EQ(claimHolder("Com.Example.Notes"), 10);
    EXPECT_EQ(claimHolder("com.example.notes"), 20);
    EXPECT_EQ(claimHolder("com.example.mail"), 30);

    // Pinning Notes drops both spellings of its claim, so the comparison with the pinned
    // application ignores case.
    pinNotes(1);
    pass();
    EXPECT_EQ(claimHolder("com.example.notes"), std::nullopt);
    EXPECT_EQ(claimHolder("Com.Example.Notes"), std::nullopt);
    EXPECT_EQ(ownership.knownClaims, std::set<std::string>{"com.example.mail"});
}

TEST_F(OwnershipPass, ARelaunchTakesOverTheSlotAndTheLingeringOldInstanceIsHidden) {
    pinNotes(1);
    launch(10, 1);
    pass();
    // A holder that goes to the background keeps its slot, but a pending replacement is opened so
    // that a relaunch can take over.
    process(10).isRunningInBackground = true;
    pass(1s);
    ASSERT_TRUE(ownership.pendingReplacements.contains(Placement::item(test_support::uuidNumber(1))));
    EXPECT_EQ(itemHolder(1), 10);

    RunningApplicationDescriptor& relaunched = launch(20, 2);
    // Without a live process the new instance is only reserved for the slot. Seen at 2s, it gets a
    // deadline of 7s, and 10 stays the holder until then.
    relaunched.hasLiveProcess = false;
    pass(2s);
    EXPECT_EQ(ownership.earliestReservationDeadline(), 7s);
    EXPECT_EQ(itemHolder(1), 10);

    // Once the process is live the handover happens, and the old instance is listed as superseded
    // for as long as it keeps running.
    process(20).hasLiveProcess = true;
    const auto snapshot = pass(3s);
    EXPECT_EQ(itemHolder(1), 20);
    ASSERT_EQ(snapshot.supersededBackgroundApplications.size(), 1u);
    EXPECT_EQ(snapshot.supersededBackgroundApplications.begin()->first.identity.processIdentifier, 10);
    EXPECT_TRUE(ownership.pendingReplacements.empty());

    quit(10);
    EXPECT_TRUE(pass(4s).supersededBackgroundApplications.empty());
}

// Item 2 is free and would accept process 20, but 20 is reserved as the possible successor in item
// 1. The claim on the same bundle plays no part, since pinned items hide it.
TEST_F(OwnershipPass, AReservedCandidateIsKeptFromOtherSlotsUntilItsDeadlinePasses) {
    pinNotes(1);
    configuration.runningApplicationPositions = {{"com.example.notes", 2}};
    pinNotes(2);
    launch(10, 1);
    pass();
    process(10).isRunningInBackground = true;
    pass(1s);
    launch(20, 2).hasLiveProcess = false;
    pass(2s);
    EXPECT_EQ(itemHolder(2), std::nullopt);

    pass(7s, false);
    EXPECT_EQ(itemHolder(2), std::nullopt) << "only a releasing pass ends a reservation";
    // Both conditions are needed: the deadline of 7s has been reached and the pass is allowed to
    // release. Process 20 then goes to item 2.
    pass(7s, true);
    EXPECT_EQ(itemHolder(2), 20);
    const auto& candidates = ownership.pendingReplacements.begin()->second.candidates;
    // The candidate may be gone or may remain without a deadline; either way nothing is reserved
    // any longer.
    EXPECT_TRUE(candidates.empty() || !candidates.front().reservationDeadline);
}

// Item 1 is waiting for a replacement here too, but an instance under another name is not held
// back for it. It fills item 2 in the same pass, and no deadline remains.
TEST_F(OwnershipPass, ANewInstanceFromAnotherPathIsReleasedInThePassThatAddsIt) {
    pinNotes(1);
    pinNotes(2);
    launch(10, 1);
    pass();
    process(10).isRunningInBackground = true;
    pass(1s);
    launch(20, 2, "Notes Copy");
    pass(2s);
    EXPECT_EQ(itemHolder(1), 10);
    EXPECT_EQ(itemHolder(2), 20);
    EXPECT_EQ(ownership.earliestReservationDeadline(), std::nullopt);
}

TEST_F(OwnershipPass, AHolderBackInTheForegroundKeepsItsSlotAndDropsItsPendingReplacement) {
    pinNotes(1);
    launch(10, 1);
    pass();
    process(10).isRunningInBackground = true;
    pass(1s);
    process(10).isRunningInBackground = false;
    pass(2s);
    EXPECT_EQ(itemHolder(1), 10);
    EXPECT_TRUE(ownership.pendingReplacements.empty());
}

// With the owner gone there is nothing left to replace, so the pending entry goes as well and the
// next launch fills the item in the ordinary way.
TEST_F(OwnershipPass, AnOwnerThatQuitsBeforeARelaunchFreesTheSlotForTheNextLaunch) {
    pinNotes(1);
    launch(10, 1);
    pass();
    process(10).isRunningInBackground = true;
    pass(1s);
    quit(10);
    pass(2s);
    EXPECT_TRUE(ownership.pendingReplacements.empty());
    EXPECT_EQ(itemHolder(1), std::nullopt);
    launch(20, 2);
    pass(3s);
    EXPECT_EQ(itemHolder(1), 20);
}

TEST_F(OwnershipPass, ExplicitAssignmentsMoveAnApplicationBetweenSlots) {
    pinNotes(1);
    pinNotes(2);
    const RunningApplicationDescriptor& notes = launch(10, 1);
    pass();
    ASSERT_EQ(itemHolder(1), 10);
    // Assignments change the snapshot at once, with no pass in between, and take the application
    // out of its former slot so that it never holds two.
    ownership.assignApplicationToItem(notes, test_support::uuidNumber(2));
    EXPECT_EQ(itemHolder(1), std::nullopt);
    EXPECT_EQ(itemHolder(2), 10);
    // The whole object is copied to show that repeating an assignment alters nothing, including
    // the memory behind the snapshot.
    const auto once = ownership;
    ownership.assignApplicationToItem(notes, test_support::uuidNumber(2));
    EXPECT_EQ(ownership, once);

    ownership.assignApplicationToClaim(notes, "COM.example.notes");
    EXPECT_EQ(itemHolder(2), std::nullopt);
    EXPECT_EQ(claimHolder("COM.example.notes"), 10);
}

// An instance seen earlier is normally kept out of an empty item. This one is let in because its
// pending override had kept it from matching in the earlier pass.
TEST_F(OwnershipPass, AnInstanceThatCouldNotBeMatchedBeforeMayFillAnUnchangedItemOnceItMatches) {
    pinNotes(1);
    launch(10, 1).applicationCustomizationOverride = ApplicationCustomizationOverride::pending();
    pass();
    EXPECT_EQ(itemHolder(1), std::nullopt);
    process(10).applicationCustomizationOverride = ApplicationCustomizationOverride::resolved();
    pass();
    EXPECT_EQ(itemHolder(1), 10);
}

TEST_F(OwnershipPass, AClaimHolderMovesIntoAPinnedItemOnceItRunsFromThatItemsPath) {
    pinNotes(1);
    resolved[0].applicationCustomizationOverride = ApplicationCustomizationOverride::pending();
    configuration.runningApplicationPositions = {{kNotes, 1}};
    launch(10, 1);
    pass();
    EXPECT_EQ(claimHolder(kNotes), 10) << "an item without a group hides no claim";
    EXPECT_EQ(itemHolder(1), std::nullopt);

    // The item still has no group, so the match now comes from the bundle path. The application
    // leaves the claim in the same pass.
    process(10).bundleURL = Url::fileURL("/Items/Notes.app", DirectoryHint::isDirectory);
    pass();
    EXPECT_EQ(itemHolder(1), 10);
    EXPECT_EQ(claimHolder(kNotes), std::nullopt);
}

TEST_F(OwnershipPass, AnAssignmentToANonCanonicalCustomKeyKeepsTheKeyAsWritten) {
    configuration.runningApplicationPositions = {{"customAppId:Tm90ZXM", 1}};
    const RunningApplicationDescriptor& notes = launch(10, 1);
    const auto other = RunningApplicationLifetime::of(runningApplication(kNotes, 99, 9, "Notes"));
    // The pending entry uses the lowercase spelling of the key. The assignment still clears it,
    // while the holder is stored under the spelling it was given.
    ownership.pendingReplacements.emplace(Placement::claim("customappid:tm90zxm"), PendingReplacement{other, {}, {}});
    ownership.assignApplicationToClaim(notes, "customAppId:Tm90ZXM");
    EXPECT_TRUE(ownership.pendingReplacements.empty());
    EXPECT_EQ(claimHolder("customAppId:Tm90ZXM"), 10);
}

// The two halves empty different memory: no running applications clears the previous ones, and no
// configuration clears the known items and claims.
TEST_F(OwnershipPass, NothingRunningOrNothingConfiguredEmptiesTheMemory) {
    pinNotes(1);
    configuration.runningApplicationPositions = {{"com.example.mail", 1}};
    launch(10, 1);
    pass();
    running.clear();
    EXPECT_EQ(pass(), PaletteApplicationOwnershipSnapshot{});
    EXPECT_TRUE(ownership.previousApplications.empty());
    configuration = {};
    resolved.clear();
    pass();
    EXPECT_TRUE(ownership.knownClaims.empty());
    EXPECT_TRUE(ownership.knownItems.empty());
}

// Holders are stored by item identifier, so the two equal items share one entry and process 20
// gets no place.
TEST_F(OwnershipPass, RepeatedItemIdentifiersDoNotFailThePass) {
    pinNotes(1);
    pinNotes(1);
    launch(10, 1);
    launch(20, 2);
    pass();
    EXPECT_EQ(itemHolder(1), 10);
    EXPECT_EQ(ownership.snapshot.applicationItemHolders.size(), 1u);
}

} // namespace
} // namespace zelmar
