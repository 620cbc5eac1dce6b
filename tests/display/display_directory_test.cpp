/*
 * A display directory backed by an in-memory store receives successive lists of screens, and the
 * tests check which record a screen gets. A call to applySnapshots takes the current screens and
 * the snapshot IDs that are now confirmed; it pairs screens with records, makes provisional
 * records for new ones and may write to the store. The directory remembers pairings between calls,
 * so several tests call it two or three times and look at what changed. Outcomes are read from the
 * attached displays, the store's records and counters, and the log.
 */
#include "display/display_directory.h"

#include "support/store/memory_display_record_store.h"
#include "support/uuids.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zelmar {
namespace {

using test_support::uuidNumber;

DisplayRecord stored(int n, std::string displayID, std::string name) {
    DisplayRecord record;
    record.id = uuidNumber(n);
    record.displayID = std::move(displayID);
    record.name = std::move(name);
    return record;
}

DisplaySnapshot screen(std::string id, std::string name, platform::DisplayID number) {
    DisplaySnapshot snapshot;
    snapshot.identity.id = std::move(id);
    snapshot.identity.name = std::move(name);
    snapshot.directDisplayID = number;
    snapshot.frame = Rect(0, 0, 1920, 1080);
    snapshot.visibleFrame = Rect(0, 0, 1920, 1056);
    snapshot.scale = 2;
    return snapshot;
}

// The identifier is just the display number and there is no serial, so vendor, product and name
// cannot tell two of these apart.
DisplaySnapshot twin(platform::DisplayID number) {
    DisplaySnapshot snapshot = screen(std::to_string(number), "Twin", number);
    snapshot.identity.vendorID = "1";
    snapshot.identity.productID = "2";
    return snapshot;
}

class DisplayDirectoryTest : public ::testing::Test {
protected:
    std::vector<std::string> lines(LogLevel level) const {
        std::vector<std::string> result;
        for (const LogEntry& entry : logs.entries()) {
            if (entry.level == level && entry.category == "display") {
                result.push_back(entry.message);
            }
        }
        return result;
    }
    bool logged(const std::string& prefix) const {
        const auto messages = logs.messages("display");
        return std::any_of(messages.begin(), messages.end(), [&](const auto& m) { return m.starts_with(prefix); });
    }

    MemoryDisplayRecordStore store;
    // Works on the fixture's store itself, which is therefore declared first and destroyed later.
    // Tests fill the store after this is built, so records have to be read when snapshots are
    // applied.
    DisplayDirectory directory{store};
    LogCapture logs;
};

TEST_F(DisplayDirectoryTest, StoredDisplaysAttachWithoutWrites) {
    store.records = {stored(1, "uuid:A", "Studio")};
    // Given as 9 then 8 but logged as 8 then 9, so the log line does not follow the order given
    // here.
    store.palettes[uuidNumber(1)] = {uuidNumber(9), uuidNumber(8)};
    directory.applySnapshots({screen("uuid:A", "Studio", 4)}, {});
    ASSERT_EQ(directory.attachedDisplays().size(), 1u);
    EXPECT_EQ(directory.attachedDisplays()[0].record, store.records[0]);
    EXPECT_TRUE(directory.unsavedSnapshots().empty());
    EXPECT_EQ(store.writes, 0);
    EXPECT_EQ(store.flushes, 1);
    EXPECT_EQ(directory.previousRecordIDByDirectDisplayID().at(4), uuidNumber(1));
    EXPECT_EQ(lines(LogLevel::notice),
              (std::vector<std::string>{
                  "Observed display 4 with identity " + screen("uuid:A", "Studio", 4).identity.description() +
                      ", ready for matching true",
                  "Matched display 4 to record 00000000-0000-0000-0000-000000000001 using exact identifier at rank 0, "
                  "preserved runtime association false, palettes 00000000-0000-0000-0000-000000000008, "
                  "00000000-0000-0000-0000-000000000009"}));
}

TEST_F(DisplayDirectoryTest, IdentityUpgradesAreWrittenAndLogged) {
    // The record is known by its serial identifier and the screen by a UUID. Equal vendor, product
    // and serial join them, after which the record takes the stronger identifier.
    store.records = {stored(1, "sid:1:2:3", "Studio")};
    store.records[0].customName = "Desk";
    DisplaySnapshot upgraded = screen("uuid:A", "Studio", 4);
    upgraded.identity.vendorID = "1";
    upgraded.identity.productID = "2";
    upgraded.identity.serialNumber = "3";
    store.records[0].vendorID = "1";
    store.records[0].productID = "2";
    store.records[0].serialNumber = "3";
    // The call rewrites the stored record, and the log line needs the text of the old one, so a
    // copy is taken first.
    const DisplayRecord before = store.records[0];
    directory.applySnapshots({upgraded}, {});
    EXPECT_EQ(store.records[0].displayID, "uuid:A");
    EXPECT_EQ(store.records[0].customName, "Desk");
    EXPECT_EQ(directory.attachedDisplays()[0].record, store.records[0]);
    EXPECT_TRUE(logged("Updated display record 00000000-0000-0000-0000-000000000001 from " + describe(before) + " to " +
                       upgraded.identity.description()));
}

TEST_F(DisplayDirectoryTest, NewDisplaysStayProvisionalUntilConfirmed) {
    const DisplaySnapshot fresh = screen("uuid:N", "New", 7);
    directory.applySnapshots({fresh}, {});
    ASSERT_EQ(directory.attachedDisplays().size(), 1u);
    // Kept as a value because later calls must give the display this same ID, first while it is
    // provisional and then once it is stored. Otherwise anything that refers to the record would
    // lose it on confirmation.
    const Uuid provisionalID = directory.attachedDisplays()[0].record.id;
    EXPECT_TRUE(store.records.empty());
    EXPECT_EQ(directory.unsavedSnapshots(), std::vector<DisplaySnapshot>{fresh});
    EXPECT_EQ(directory.record(provisionalID)->displayID, "uuid:N");
    EXPECT_FALSE(directory.hasStoredRecord(provisionalID));
    EXPECT_TRUE(logged("Created provisional display record " + provisionalID.uuidString() + " for display 7"));

    directory.applySnapshots({fresh}, {});
    EXPECT_EQ(directory.attachedDisplays()[0].record.id, provisionalID);

    logs.clear();
    // The confirmation names the display by snapshot ID, here uuid:N:7. The log was cleared so
    // that the line checked below can come only from this call.
    directory.applySnapshots({fresh}, {fresh.snapshotID()});
    ASSERT_EQ(store.records.size(), 1u);
    EXPECT_EQ(store.records[0].id, provisionalID);
    EXPECT_TRUE(directory.unsavedSnapshots().empty());
    EXPECT_TRUE(logged("Persisted confirmed display record " + provisionalID.uuidString() +
                       " for display 7 with identity " + fresh.identity.description()));
}

TEST_F(DisplayDirectoryTest, ANewDisplayThatLeavesBeforeConfirmationIsForgottenSilently) {
    directory.applySnapshots({screen("uuid:N", "New", 7)}, {});
    logs.clear();
    directory.applySnapshots({}, {});
    EXPECT_TRUE(directory.attachedDisplays().empty());
    EXPECT_TRUE(store.records.empty());
    EXPECT_TRUE(logs.messages("display").empty());
    // A display without a stored record leaves no association behind, so number 7 is not tied to a
    // record that was dropped.
    EXPECT_TRUE(directory.previousRecordIDByDirectDisplayID().empty());
}

TEST_F(DisplayDirectoryTest, IncompleteDisplaysAreSkipped) {
    // The ID 5:5 is passed as confirmed, which shows that confirmation does not get a display past
    // the readiness check.
    directory.applySnapshots({screen("5", "Unknown Display", 5)}, {"5:5"});
    EXPECT_TRUE(directory.attachedDisplays().empty());
    EXPECT_TRUE(store.records.empty());
    EXPECT_EQ(lines(LogLevel::error),
              std::vector<std::string>{"Skipping incomplete display 5 with identity " +
                                       screen("5", "Unknown Display", 5).identity.description()});
}

TEST_F(DisplayDirectoryTest, UnpluggedStoredDisplaysAreDetachedOnceAndCanBeForgotten) {
    store.records = {stored(1, "uuid:A", "Studio"), stored(2, "uuid:B", "Side")};
    directory.applySnapshots({screen("uuid:A", "Studio", 4), screen("uuid:B", "Side", 5)}, {});
    directory.applySnapshots({screen("uuid:A", "Studio", 4)}, {});
    // The repeated call finds the display already detached and must not log it again.
    directory.applySnapshots({screen("uuid:A", "Studio", 4)}, {});
    const auto messages = logs.messages("display");
    // The expected line ends in a space because the record has no palettes to list.
    EXPECT_EQ(std::count(messages.begin(), messages.end(),
                         "Detached display record 00000000-0000-0000-0000-000000000002, retained runtime association "
                         "true, retaining its identity and palettes "),
              1);
    EXPECT_TRUE(directory.isDisconnected(uuidNumber(2)));
    EXPECT_FALSE(directory.isDisconnected(uuidNumber(1)));

    // Applying snapshots flushes too, so the count is compared with its value just before the
    // forget.
    const int flushes = store.flushes;
    EXPECT_TRUE(directory.forgetRecord(uuidNumber(2)));
    EXPECT_EQ(store.records.size(), 1u);
    EXPECT_EQ(store.flushes, flushes + 1);
    // Forgetting removes the remembered number 5 too; left in place, it would point to a record
    // that is gone.
    EXPECT_FALSE(directory.previousRecordIDByDirectDisplayID().contains(5));
}

TEST_F(DisplayDirectoryTest, OnlyDisconnectedStoredRecordsCanBeForgotten) {
    store.records = {stored(1, "uuid:A", "Studio")};
    directory.applySnapshots({screen("uuid:A", "Studio", 4), screen("uuid:N", "New", 7)}, {});
    const Uuid provisionalID = directory.attachedDisplays()[1].record.id;
    logs.clear();
    // These are a connected stored record, a provisional one and one that does not exist. 0x42
    // shows up as 42 in the log because the ID text is hexadecimal.
    for (const Uuid& id : {uuidNumber(1), provisionalID, uuidNumber(0x42)}) {
        EXPECT_FALSE(directory.forgetRecord(id));
    }
    EXPECT_EQ(lines(LogLevel::error),
              (std::vector<std::string>{
                  "Cannot forget missing or connected display record 00000000-0000-0000-0000-000000000001",
                  "Cannot forget missing or connected display record " + provisionalID.uuidString(),
                  "Cannot forget missing or connected display record 00000000-0000-0000-0000-000000000042"}));
    EXPECT_EQ(store.records.size(), 1u);
}

TEST_F(DisplayDirectoryTest, IdenticalTwinsKeepTheirRecordsAcrossSettles) {
    DisplayRecord first = stored(1, "40", "Twin");
    DisplayRecord second = stored(2, "41", "Twin");
    for (DisplayRecord* record : {&first, &second}) {
        record->vendorID = "1";
        record->productID = "2";
    }
    store.records = {first, second};
    // Identifiers 60 and 61 match neither 40 nor 41, so both screens fit both records equally
    // well, and the first screen gets the lower record ID.
    directory.applySnapshots({twin(60), twin(61)}, {});
    EXPECT_EQ(directory.attachedDisplays()[0].record.id, uuidNumber(1));
    // Listed first now, display 61 still gets the record it was attached under.
    directory.applySnapshots({twin(61), twin(60)}, {});
    EXPECT_EQ(directory.attachedDisplays()[0].snapshot.directDisplayID, 61u);
    EXPECT_EQ(directory.attachedDisplays()[0].record.id, uuidNumber(2));
    EXPECT_EQ(directory.attachedDisplays()[1].record.id, uuidNumber(1));
}

TEST_F(DisplayDirectoryTest, RecordsSharingAStrongIdentifierAreKeptApartAndReported) {
    // Stored as 2 then 1 but reported as 1 then 2. The report comes on both calls, and neither
    // record is merged or deleted.
    store.records = {stored(2, "uuid:A", "Studio"), stored(1, "uuid:A", "Studio")};
    directory.applySnapshots({screen("uuid:A", "Studio", 4)}, {});
    directory.applySnapshots({screen("uuid:A", "Studio", 4)}, {});
    EXPECT_EQ(store.records.size(), 2u);
    const auto messages = logs.messages("display");
    EXPECT_EQ(std::count(messages.begin(), messages.end(),
                         "Preserving distinct display records 00000000-0000-0000-0000-000000000001, "
                         "00000000-0000-0000-0000-000000000002 sharing identifier uuid:A"),
              2);
}

// An empty list means that no screen is attached; it is acted on, not ignored as a failed reading.
TEST_F(DisplayDirectoryTest, AnEmptyListDetachesEverything) {
    store.records = {stored(1, "uuid:A", "Studio"), stored(2, "uuid:B", "Side")};
    directory.applySnapshots({screen("uuid:A", "Studio", 4), screen("uuid:B", "Side", 5)}, {});
    logs.clear();
    directory.applySnapshots({}, {});
    EXPECT_TRUE(directory.attachedDisplays().empty());
    const auto messages = logs.messages("display");
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const auto& m) { return m.starts_with("Detached display record "); }),
              2);
}

} // namespace
} // namespace zelmar
