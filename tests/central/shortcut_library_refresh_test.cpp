// The central model's Shortcuts library refresh: one task at a time, extra passes on request, the
// saved references of Shortcut items kept in step, and failures that keep what was known.

#include "support/central/central_model_fixture.h"
#include "support/foundation/log_contains.h"

#include "foundation/async/clocks/sleep.h"
#include "foundation/async/spawn.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using test_support::uuidNumber;

// The listing sleeps for exactly this long and finishListing advances by the same amount, so one
// call ends one listing.
constexpr Duration kListingTime = std::chrono::seconds(1);

// Shared between the test and the suspended coroutines. A listing reads shortcuts and failure
// after its sleep, so the values that count are those in place when the clock advances.
struct FakeLibrary {
    std::vector<ShortcutReference> shortcuts;
    std::optional<Error> failure;
    int listings = 0;
    std::vector<std::string> artworkRequests;
};

// Listing takes a second of the manual clock, so that requests can arrive while it runs.
Task<Expected<std::vector<ShortcutReference>, Error>> listLibrary(Clock* clock, std::shared_ptr<FakeLibrary> library) {
    // Counted before the sleep, so a listing that is still running is included.
    ++library->listings;
    co_await sleepFor(*clock, kListingTime);
    if (library->failure) {
        co_return unexpected(*library->failure);
    }
    co_return library->shortcuts;
}

Task<Expected<std::optional<Bytes>, Error>> artworkOf(std::shared_ptr<FakeLibrary> library, std::string identifier) {
    library->artworkRequests.push_back(identifier);
    // A successful answer without data, which is different from an error: the refresh has to keep
    // the artwork already stored.
    if (identifier == "no-artwork") {
        co_return std::optional<Bytes>();
    }
    // The single byte is the length of the identifier, which makes the origin of artwork
    // checkable: "morning" gives 7, "stray" would give 5.
    co_return std::optional<Bytes>(Bytes{static_cast<std::uint8_t>(identifier.size())});
}

class ShortcutLibraryRefreshTest : public test_support::CentralModelTest {
protected:
    void SetUp() override {
        CentralModelTest::SetUp();
        // Assigned before makeModel at the end of this method, so that the model is built with the
        // fake service.
        configureEnvironment = [this](ZelmarModelEnvironment& environment) {
            environment.router.shortcutService.list = [this] { return listLibrary(&clock, library); };
            environment.router.shortcutService.iconData = [this](std::string identifier, std::int64_t) {
                return artworkOf(library, std::move(identifier));
            };
        };
        // The saved items cover the different cases: "morning" is listed and has artwork, "gone"
        // is absent from most listings, and "no-artwork" has a stored byte but none to fetch.
        PaletteConfiguration shortcuts = palette(1, "Shortcuts", recordOf(1));
        shortcuts.items = {PaletteItem::makeShortcut(uuidNumber(10), {"morning", "Morning", "Daily"}),
                           PaletteItem::makeShortcut(uuidNumber(11), {"gone", "Gone"}),
                           PaletteItem::makeShortcut(uuidNumber(12), {"no-artwork", "Plain", std::nullopt, Bytes{7}})};
        // A file item that carries a reference counts for artwork and availability, but is never rewritten.
        PaletteItem file = applicationItem(13, "Notes");
        file.shortcut = ShortcutReference{"stray", "Stray"};
        shortcuts.items.push_back(file);
        // The items were assigned directly, so the sections have to be brought in line with their
        // number before the palette is stored.
        shortcuts.clampSectionsToItems();
        store->setPalettes({shortcuts});
        // The stored palette settles first, so the model starts out with it.
        executor.runUntilIdle();
        makeModel();
    }

    // Only queues the refresh; nothing runs until the executor is drained. That gap is what lets a
    // test cancel a caller before it has begun.
    TaskHandle<void> startRefresh(bool ifNeeded = false) {
        return spawn(executor, ifNeeded ? model->refreshShortcutsIfNeeded() : model->refreshShortcuts());
    }
    // The first drain brings the listing to its sleep, since advancing the clock before that would
    // wake nothing. The last one carries out what follows the listing: artwork, stored references
    // and, if one was requested, the start of another pass.
    void finishListing() {
        executor.runUntilIdle();
        clock.advance(kListingTime, executor);
        executor.runUntilIdle();
    }
    // Gives nothing both for an unknown item and for an item without a reference, so comparing
    // with an expected reference fails in either case.
    std::optional<ShortcutReference> storedReference(int item) const {
        const std::optional<PaletteConfiguration> stored = store->palette(uuidNumber(1));
        for (const PaletteItem& each : stored->items) {
            if (each.id == uuidNumber(item)) {
                return each.shortcut;
            }
        }
        return std::nullopt;
    }

    std::shared_ptr<FakeLibrary> library = std::make_shared<FakeLibrary>();
    LogCapture log;
};

TEST_F(ShortcutLibraryRefreshTest, ASuccessfulListingPublishesTheLibraryAndKeepsSavedReferencesInStep) {
    // "morning" is listed twice under different names, "unused" is referenced by no item, and
    // "gone" is missing.
    library->shortcuts = {{"morning", "Good Morning", "Daily"},
                          {"no-artwork", "Plain"},
                          {"stray", "Stray Renamed"},
                          {"unused", "Unused"},
                          {"morning", "Duplicate"}};
    const TaskHandle<void> refresh = startRefresh();
    executor.runUntilIdle();
    EXPECT_TRUE(model->shortcuts().isRefreshingShortcuts());
    finishListing();
    ASSERT_TRUE(refresh.isFinished());
    EXPECT_FALSE(model->shortcuts().isRefreshingShortcuts());

    const auto& published = model->shortcuts().shortcutLibrary();
    ASSERT_TRUE(published);
    ASSERT_EQ(published->size(), 5u) << "both entries of a repeated identifier are listed";
    for (const ShortcutReference& entry : *published) {
        EXPECT_FALSE(entry.iconData) << entry.id << ": the published library carries no artwork";
    }
    // "unused" is not asked for because no item refers to it, nor "gone" because the library does
    // not list it.
    EXPECT_EQ(library->artworkRequests, (std::vector<std::string>{"morning", "no-artwork", "stray"}))
        << "artwork only for referenced shortcuts, one after the other, once per identifier";
    EXPECT_EQ(model->shortcuts().shortcutArtworkRevision(), 1);
    EXPECT_EQ(model->unavailableShortcutIDs(), (std::set<std::string>{"gone"}));
    // The palette's own model must show the same set as the central one.
    EXPECT_EQ(model->paletteModel(uuidNumber(1))->unavailableShortcutIDs(), model->unavailableShortcutIDs());

    // The name changes from "Morning" to "Good Morning", and the byte 7 is fetched: the saved
    // reference had no artwork before.
    EXPECT_EQ(storedReference(10), (ShortcutReference{"morning", "Good Morning", "Daily", Bytes{7}}))
        << "the first entry of a repeated identifier wins, with its fetched artwork";
    // This 7 is the byte saved in SetUp; the request for artwork returned nothing.
    EXPECT_EQ(storedReference(12), (ShortcutReference{"no-artwork", "Plain", std::nullopt, Bytes{7}}))
        << "without fetched artwork the stored artwork stays";
    EXPECT_EQ(storedReference(13), (ShortcutReference{"stray", "Stray"})) << "only Shortcut items are rewritten";
}

TEST_F(ShortcutLibraryRefreshTest, RequestsDuringAPassMakeExactlyOneMorePassAndJoiningMakesNone) {
    library->shortcuts = {{"morning", "Morning", "Daily"}};
    const TaskHandle<void> first = startRefresh();
    // Brings the first listing to its sleep, so the callers below arrive in the middle of a pass.
    executor.runUntilIdle();
    std::vector<TaskHandle<void>> waiting;
    for (int i = 0; i < 3; ++i) {
        waiting.push_back(startRefresh(true));
    }
    waiting.push_back(startRefresh());
    executor.runUntilIdle();
    finishListing();
    // Four callers arrived during the first listing, yet the count goes from 1 to 2 and not to 5.
    // The second listing has already started, in the last drain of finishListing.
    EXPECT_EQ(library->listings, 2);
    EXPECT_FALSE(first.isFinished()) << "the task runs its second pass";
    for (const TaskHandle<void>& each : waiting) {
        // The callers that arrived during the first pass wait for the second as well, as the first
        // may have read the library before their request.
        EXPECT_FALSE(each.isFinished());
    }
    finishListing();
    // Still 2 after the second listing ends: the request for another pass was used up and does not
    // start a third.
    EXPECT_EQ(library->listings, 2);
    EXPECT_TRUE(first.isFinished());
    for (const TaskHandle<void>& each : waiting) {
        EXPECT_TRUE(each.isFinished());
    }
    EXPECT_EQ(model->shortcuts().shortcutArtworkRevision(), 2) << "one revision per successful listing";
    EXPECT_FALSE(model->shortcuts().isRefreshingShortcuts());
}

TEST_F(ShortcutLibraryRefreshTest, AFailedListingKeepsWhatWasKnownAndTheNextPassClearsTheError) {
    library->shortcuts = {{"morning", "Morning", "Daily"}};
    // The handle is dropped at once and the refresh still runs to its end.
    startRefresh();
    finishListing();
    // A copy, so the comparison after the failed listing is with the earlier value and not with
    // the library itself.
    const auto before = model->shortcuts().shortcutLibrary();

    library->failure = toError(ShortcutServiceError::timedOut);
    startRefresh();
    finishListing();
    EXPECT_EQ(model->shortcuts().shortcutLibrary(), before);
    // These three were missing from the first, successful listing, which held only "morning". A
    // failed listing neither adds to the set nor empties it.
    EXPECT_EQ(model->unavailableShortcutIDs(), (std::set<std::string>{"gone", "no-artwork", "stray"}));
    EXPECT_EQ(model->shortcuts().shortcutArtworkRevision(), 1);
    EXPECT_EQ(model->shortcuts().shortcutLibraryError(), std::string(description(ShortcutServiceError::timedOut)));
    EXPECT_TRUE(test_support::logContains(log, "Could not load the Shortcuts library: "));

    library->failure.reset();
    startRefresh();
    executor.runUntilIdle();
    // The listing is still asleep at this point, so the error goes away at the start and does not
    // wait for a success.
    EXPECT_FALSE(model->shortcuts().shortcutLibraryError()) << "cleared when the next task starts";
    finishListing();

    // An empty listing that succeeds is an answer, unlike a failure: it is published as an empty
    // library, and "morning" joins the unavailable ones.
    library->shortcuts.clear();
    startRefresh();
    finishListing();
    EXPECT_EQ(model->shortcuts().shortcutLibrary(), std::vector<ShortcutReference>{});
    EXPECT_EQ(model->unavailableShortcutIDs(), (std::set<std::string>{"gone", "morning", "no-artwork", "stray"}))
        << "an empty library makes every saved reference unavailable";
}

TEST_F(ShortcutLibraryRefreshTest, ACancelledCallerStartsNothingAndPalettesWithoutShortcutsAskForNothing) {
    TaskHandle<void> cancelled = startRefresh();
    // Cancelled while still queued, so the caller's first step already sees the cancellation, and
    // neither a listing nor a shared task is started.
    cancelled.cancel();
    executor.runUntilIdle();
    EXPECT_EQ(library->listings, 0);
    EXPECT_FALSE(model->shortcutRefresh().task);
    EXPECT_FALSE(model->shortcuts().isRefreshingShortcuts());

    // Replaces the palette of the same number by one without shortcut references, so a refresh on
    // need has nothing to look up.
    PaletteConfiguration plain = palette(1, "Shortcuts", recordOf(1));
    store->setPalettes({plain});
    executor.runUntilIdle();
    const TaskHandle<void> ifNeeded = startRefresh(true);
    executor.runUntilIdle();
    // Finishes without any advance of the clock, which shows that it did not wait for a listing.
    EXPECT_TRUE(ifNeeded.isFinished());
    EXPECT_EQ(library->listings, 0);
}

TEST_F(ShortcutLibraryRefreshTest, AnUnchangedLibraryStoresNothing) {
    // Names match the saved ones, but the first pass still adds fetched artwork: 7 for "morning"
    // and 4 for "gone". Only the second pass meets a store that is already in step.
    library->shortcuts = {{"morning", "Morning", "Daily"}, {"gone", "Gone"}, {"no-artwork", "Plain"}};
    startRefresh();
    finishListing();
    const std::vector<PaletteConfiguration> afterFirst = store->palettes();
    // Writes left over from the first pass must be out before the count is taken, or they would be
    // blamed on the second.
    store->flushPendingWrites();
    const std::size_t writes = backend->writes.size();

    startRefresh();
    finishListing();
    // Forces out anything the second pass may have queued, so an equal count means that nothing
    // was stored and not merely that it was delayed.
    store->flushPendingWrites();
    EXPECT_EQ(store->palettes(), afterFirst);
    EXPECT_EQ(backend->writes.size(), writes);
}

} // namespace
} // namespace zelmar
