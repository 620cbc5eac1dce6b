/*
 * Runs a store against a backend that records its writes, and checks when dirty domains reach it,
 * in which order, and what stays dirty when storing fails. Most tests change the store, mark
 * domains, and then either advance the fixture's clock past the write delay or flush; the
 * backend's recorded keys and stored entries show the result. Writes are due 500 ms after the last
 * mark. The table at the end needs no store: it compares a written property list with the form it
 * was read from.
 */
#include "support/store/store_fixture.h"

#include "foundation/async/executors/concurrent_queue.h"
#include "foundation/logging/log_sink.h"
#include "foundation/observation/observation_tracking.h"
#include "support/foundation/held_executor.h"

using namespace std::chrono_literals;

namespace zelmar::testing {
namespace {

using Domain = ZelmarStore::Domain;
using Write = RecordingDefaultsBackend::Write;

class StoreWritesTest : public LoadedStoreTest {};

TEST_F(StoreWritesTest, MarksWithinTheDelayCoalesceIntoOneWriteAfterTheLastInWriteOrder) {
    // The marks fall at 0, 100, 200, 300 and 400 ms, and the loop ends at 500 ms. Each gap is
    // shorter than the delay, so each mark must push the write back.
    const Domain marks[] = {Domain::palettes, Domain::displays, Domain::palettes, Domain::palettes, Domain::palettes};
    for (const Domain domain : marks) {
        store_->markDirty({domain});
        main_.runUntilIdle();
        advance(100ms);
    }
    // This reaches 899 ms, which is 499 ms after the last mark. A delay counted from the first
    // mark would have written by now.
    advance(399ms);
    EXPECT_TRUE(backend_->writes.empty());

    advance(1ms);
    // Palettes were marked first and four times, yet they come once and after displays: the write
    // order decides, not the order of the marks.
    EXPECT_EQ(backend_->writtenKeys(), (std::vector<std::string>{"displays", "palettes"}));
    EXPECT_TRUE(store_->dirtyDomains().empty());
    EXPECT_FALSE(store_->hasScheduledWrite());
}

TEST_F(StoreWritesTest, ABurstOfAThousandEditsWritesEachChangedDomainExactlyOnce) {
    // A thousand edits 400 us apart take 400 ms in all, less than the delay, so no write can fall
    // inside the burst.
    for (int edit = 0; edit < 1000; ++edit) {
        std::vector<PaletteConfiguration> palettes{makePalette(1, "Edit " + std::to_string(edit))};
        store_->setPalettes(std::move(palettes));
        store_->markDirty({Domain::palettes});
        if (edit % 10 == 0) {
            // Nothing here marks displays, yet the key is written below: upserting a record marks
            // its domain, while setPalettes needs the explicit mark above.
            store_->upsertDisplayRecord(makeDisplay(2, "Display " + std::to_string(edit)));
        }
        main_.runUntilIdle();
        advance(400us);
    }
    advance(500ms);
    // The first advance brings the write; this one leaves room for a second write, which would
    // show up as extra keys.
    advance(5s);

    EXPECT_EQ(backend_->writtenKeys(), (std::vector<std::string>{"displays", "palettes"}));
    // The write encodes the palettes as they are when it runs, so the stored name is that of the
    // last edit.
    EXPECT_EQ(decodePlist<PaletteConfiguration>(storedEntry("palettes", uuidNumber(1))).name, "Edit 999");
}

TEST_F(StoreWritesTest, AFlushWaitsForTheBackendAndKeepsWhatItCouldNotStoreDirty) {
    // A failed synchronization counts as nothing stored: both domains must stay dirty even though
    // the flush handed them to the backend.
    backend_->synchronizeSucceeds = false;
    LogCapture log;
    store_->markDirty({Domain::palettes, Domain::displays});
    store_->flushPendingWrites();
    EXPECT_EQ(backend_->synchronizations, 1);
    EXPECT_EQ(store_->dirtyDomains(), (ZelmarStore::DomainSet{Domain::displays, Domain::palettes}));
    EXPECT_EQ(log.messages("storage"),
              std::vector<std::string>{"Could not store displays, palettes; kept in memory for the next write"});

    // The next write takes them along.
    backend_->synchronizeSucceeds = true;
    // Drops whatever the failed flush recorded, so that the keys below belong to the next write
    // alone.
    backend_->writes.clear();
    // One domain is marked but three are written, since the two left dirty by the failure join it,
    // again in write order.
    store_->markDirty({Domain::itemCustomizations});
    advance(500ms);
    EXPECT_EQ(backend_->writtenKeys(), (std::vector<std::string>{"displays", "itemCustomizations", "palettes"}));
    EXPECT_TRUE(store_->dirtyDomains().empty());
}

TEST_F(StoreWritesTest, FlushWritesAtOnceAndTheCancelledWriteNeverFollows) {
    store_->markDirty({Domain::displays});
    store_->flushPendingWrites();
    EXPECT_EQ(backend_->writtenKeys(), std::vector<std::string>{"displays"});
    EXPECT_FALSE(store_->hasScheduledWrite());

    // One second is twice the delay, so a scheduled write that the flush had not cancelled would
    // have run. The second flush finds nothing dirty and adds no write either.
    advance(1s);
    store_->flushPendingWrites();
    EXPECT_EQ(backend_->writes.size(), 1u);
}

TEST_F(StoreWritesTest, AllDomainsAreWrittenInWriteOrderInsideOneBatch) {
    store_->markDirty({ZelmarStore::allDomains.begin(), ZelmarStore::allDomains.end()});
    advance(500ms);

    // The batch number comes from the backend because its value does not matter; what counts is
    // that all six writes carry the same one.
    const int batch = backend_->batches;
    EXPECT_EQ(backend_->writes, (std::vector<Write>{{"global", batch},
                                                    {"displays", batch},
                                                    {"itemCustomizations", batch},
                                                    {"palettes", batch},
                                                    {"appearancePresets", batch},
                                                    {"paletteTemplates", batch}}));
    // A domain without records is stored as an empty dictionary rather than left out.
    EXPECT_EQ(backend_->object("paletteTemplates"), PlistValue(PlistDictionary{}));
}

TEST_F(StoreWritesTest, EqualAssignmentsNotifyNobodyAndSettersNeverMarkDirty) {
    store_->setPalettes({makePalette(1)});
    int notifications = 0;
    // The first closure names what is observed by reading it, and the second runs when that
    // changes. Setting an equal list must not reach it, while the renamed palette does once.
    auto handle = withObservationTracking([&] { (void)store_->palettes(); }, [&] { ++notifications; });

    store_->setPalettes({makePalette(1)});
    EXPECT_EQ(notifications, 0);
    store_->setPalettes({makePalette(1, "Renamed")});
    EXPECT_EQ(notifications, 1);
    // setPalettes has changed the list by now and still left nothing dirty, so a caller that wants
    // it stored must call markDirty as well.
    EXPECT_TRUE(store_->dirtyDomains().empty());

    // setGlobal differs: it marks its domain itself, even when the value it gets equals the
    // current one.
    store_->setGlobal(store_->global());
    EXPECT_EQ(store_->dirtyDomains(), ZelmarStore::DomainSet{Domain::global});
}

TEST_F(StoreTest, WithoutASchedulerDirtyDomainsWaitForAFlush) {
    // Nothing but the backend is set, so the store has no means to run a write later; the mark
    // just waits in the dirty set.
    ZelmarStore::Configuration configuration;
    configuration.backend = backend_;
    auto store = ZelmarStore::load(std::move(configuration));
    store->markDirty({Domain::displays});
    advance(1s);
    EXPECT_TRUE(backend_->writes.empty());
    store->flushPendingWrites();
    EXPECT_EQ(backend_->writtenKeys(), std::vector<std::string>{"displays"});
}

TEST_F(StoreWritesTest, AStoreReleasedBeforeTheDelayWritesNothing) {
    store_->markDirty({Domain::palettes});
    // Destroying the store neither flushes the mark nor leaves a write behind that would run once
    // the delay has passed.
    store_.reset();
    advance(1s);
    EXPECT_TRUE(backend_->writes.empty());
}

TEST_F(StoreWritesTest, APaletteThatCannotBeEncodedKeepsItsStoredEntryWhileTheOthersAreWritten) {
    store_->setPalettes({makePalette(1, "Kept"), makePalette(2, "Old")});
    store_->flushPendingWrites();
    // The flush above had nothing to write, as setPalettes marks nothing. This mark gets both
    // palettes stored, which gives the entry to compare with later.
    store_->markDirty({Domain::palettes});
    store_->flushPendingWrites();
    const PlistValue keptEntry = storedEntry("palettes", uuidNumber(1));

    LogCapture capture;
    // The byte 0xff cannot occur in UTF-8, so palette 1 fails to encode, while palette 2 changes
    // and palette 3 is new.
    store_->setPalettes({makePalette(1, std::string("Bad \xff name")), makePalette(2, "New"), makePalette(3, "Added")});
    store_->markDirty({Domain::palettes});
    store_->flushPendingWrites();

    // Three entries: the old one of palette 1 and the new ones of 2 and 3. Dropping the failed
    // palette would lose the user's last stored form of it.
    EXPECT_EQ(storedEntries("palettes").size(), 3u);
    EXPECT_EQ(storedEntry("palettes", uuidNumber(1)), keptEntry);
    EXPECT_EQ(decodePlist<PaletteConfiguration>(storedEntry("palettes", uuidNumber(2))).name, "New");
    EXPECT_TRUE(storedEntries("palettes").contains(uuidNumber(3).uuidString()));
    ASSERT_EQ(capture.messages("storage").size(), 1u);
    EXPECT_TRUE(capture.messages("storage")[0].starts_with("Could not encode PaletteConfiguration for palettes." +
                                                           uuidNumber(1).uuidString() + ": "));
    // Still dirty: the next write tries the failed palette again.
    EXPECT_EQ(store_->dirtyDomains(), ZelmarStore::DomainSet{Domain::palettes});

    store_->setPalettes({makePalette(1, "Fixed"), makePalette(2, "New"), makePalette(3, "Added")});
    // No mark comes before this flush; it writes because the failure left the domain dirty.
    store_->flushPendingWrites();
    EXPECT_TRUE(store_->dirtyDomains().empty());
    EXPECT_EQ(decodePlist<PaletteConfiguration>(storedEntry("palettes", uuidNumber(1))).name, "Fixed");
}

// Helpers that encode many changed records at the same time write and log what the main thread
// writes alone, a record that cannot be encoded included; helpers that never start change nothing.
TEST_F(StoreTest, ManyChangedRecordsEncodedWithHelpersAreStoredAndLoggedAsByTheMainThreadAlone) {
    std::vector<PaletteConfiguration> palettes;
    for (int number = 1; number <= 80; ++number) {
        palettes.push_back(makePalette(number, number == 17 ? std::string("Bad \xff name") : std::to_string(number)));
    }
    ConcurrentQueue helpers("store coding", 3);
    // Holds its tasks until runAll is called, so during the write the main thread has to encode
    // all records without waiting for them.
    test_support::HeldExecutor late;
    const auto write = [&](const ParallelHelpers& codingHelpers) {
        // A fresh backend for each run keeps entries of an earlier run out of the comparison.
        backend_ = std::make_shared<RecordingDefaultsBackend>();
        ZelmarStore::Configuration configuration;
        configuration.backend = backend_;
        configuration.codingHelpers = codingHelpers;
        const auto store = ZelmarStore::load(std::move(configuration));
        // One write first, so that the second encodes only the records it changes.
        store->setPalettes(palettes);
        store->markDirty({Domain::palettes});
        store->flushPendingWrites();
        std::vector<PaletteConfiguration> changed = palettes;
        // Even indexes are the odd numbers 1 to 79, so 40 of 80 records change. Number 17, at
        // index 16, is among them and still cannot be encoded.
        for (std::size_t index = 0; index < changed.size(); index += 2) {
            changed[index].name += " changed";
        }
        // Starts after the first write, so that write's message about palette 17 is not counted.
        LogCapture capture;
        store->setPalettes(std::move(changed));
        store->markDirty({Domain::palettes});
        store->flushPendingWrites();
        return std::pair(storedEntries("palettes"), capture.messages("storage"));
    };
    const auto alone = write({});
    // All but palette 17, which failed in the first write too and so has no older entry to keep.
    ASSERT_EQ(alone.first.size(), 79u);
    EXPECT_EQ(decodePlist<PaletteConfiguration>(*alone.first.find(uuidNumber(79).uuidString())).name, "79 changed");
    EXPECT_EQ(decodePlist<PaletteConfiguration>(*alone.first.find(uuidNumber(80).uuidString())).name, "80");
    ASSERT_EQ(alone.second.size(), 1u);
    EXPECT_TRUE(alone.second[0].starts_with("Could not encode PaletteConfiguration for palettes." +
                                            uuidNumber(17).uuidString() + ": "));
    EXPECT_EQ(write({&helpers, 3}), alone);
    EXPECT_EQ(write({&late, 3}), alone);
    // The store of that run is gone by now, so helpers that start this late must cope without it.
    EXPECT_GT(late.runAll(), 0u) << "the helpers were asked to take part";
}

} // namespace
} // namespace zelmar::testing

namespace zelmar::testing {
namespace {

TEST(StoredFormKeepingTest, WhatAWriteDropsOrPutsAnotherKindInIsLostAndAnyOtherFormKeeps) {
    using enum StoredFormKeeping;
    const PlistValue stored =
        PlistValue::dictionary({{"name", "Work"}, {"size", 48}, {"items", PlistValue::array({1, 2})}});
    // Changes or adds one field in a copy, so each case differs from the stored form in a single
    // place.
    const auto with = [&](std::string_view key, PlistValue value) {
        PlistValue changed = stored;
        changed.set(PlistString(key), std::move(value));
        return changed;
    };
    PlistValue withoutName = stored;
    withoutName.asDictionary()->erase("name");
    const struct {
        const char* name;
        PlistValue written;
        PlistValue from;
        // A number may turn into a real and text into a date, since the value can still be told
        // from them. A Boolean for 48 or a dictionary for text counts as lost, as does a missing
        // field or element.
        StoredFormKeeping expected;
    } cases[] = {
        {"the same", stored, stored, same},
        {"a field more", with("new", true), stored, kept},
        {"a number as a real", with("size", 48.0), stored, kept},
        {"a name in its one form", with("name", "Work 2"), stored, kept},
        {"a date read from text", PlistValue(PlistDate{}), PlistValue("2001-01-01T00:00:00Z"), kept},
        {"a field dropped", withoutName, stored, lost},
        {"another kind in its place", with("size", true), stored, lost},
        {"an element dropped", with("items", PlistValue::array({1})), stored, lost},
        {"a dictionary in place of text", PlistValue(PlistDictionary{}), PlistValue("oops"), lost},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(storedFormKeeping(c.written, c.from), c.expected) << c.name;
    }
}

} // namespace
} // namespace zelmar::testing
