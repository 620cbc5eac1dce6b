/*
 * Exercises renaming, naming and saving of display records, and watches which domains the store
 * marks as changed. The fixture loads a store, lets the main loop go idle and then installs two
 * records, the second with a custom name. Installing records through setDisplayRecords leaves no
 * dirty mark, so a mark seen later comes from the call under test. The last test loads its records
 * from the backend instead.
 */
#include "support/store/store_fixture.h"

#include "foundation/logging/log_sink.h"
#include "foundation/text/text.h"

namespace zelmar::testing {
namespace {

using Domain = ZelmarStore::Domain;

class StoreDisplayNamesTest : public StoreTest {
protected:
    void SetUp() override {
        store_ = loadStore();
        main_.runUntilIdle();
        DisplayRecord named = makeDisplay(2, "Built-in Display");
        named.customName = "Desk";
        store_->setDisplayRecords({makeDisplay(1, "Studio Display"), named});
    }

    const DisplayRecord& record(std::size_t index) const { return store_->displayRecords().at(index); }

    std::unique_ptr<ZelmarStore> store_;
};

TEST_F(StoreDisplayNamesTest, RenamingStoresTheTrimmedNameUnlessItIsTheOneAlreadyShown) {
    struct Case {
        std::size_t record;
        std::string name;
        std::optional<std::string> customName;
        bool marksDisplays;
    };
    // A blank name clears the custom name: record 0 has none, so nothing changes, while record 1
    // loses "Desk" and is marked. "Built-in Display" is stored for record 1 because the name shown
    // there is "Desk".
    const Case cases[] = {
        {0, "Studio Display", std::nullopt, false},
        {0, "studio display", "studio display", true},
        {0, "  Left \n", "Left", true},
        {0, " \t ", std::nullopt, false},
        {1, "Built-in Display", "Built-in Display", true},
        {1, "Desk", "Desk", false},
        {1, "   ", std::nullopt, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Builds a new store for the row, so neither a name nor a dirty mark from the previous row
        // can carry over.
        SetUp();
        EXPECT_TRUE(store_->renameDisplayRecord(record(test.record).id, test.name));
        EXPECT_EQ(record(test.record).customName, test.customName);
        EXPECT_EQ(store_->dirtyDomains().contains(Domain::displays), test.marksDisplays);
    }
}

TEST_F(StoreDisplayNamesTest, AnUnknownRecordIsNotRenamedAndIsNamedByItsId) {
    LogCapture capture;
    EXPECT_FALSE(store_->renameDisplayRecord(uuidNumber(7), "Anything"));
    EXPECT_EQ(capture.messages("storage"),
              std::vector<std::string>{"Cannot rename missing display record " + uuidNumber(7).uuidString()});
    EXPECT_TRUE(store_->dirtyDomains().empty());
    EXPECT_EQ(store_->displayName(uuidNumber(7)), uuidNumber(7).uuidString());
}

TEST_F(StoreDisplayNamesTest, DisplaysOfTheSameNameAreToldApartByTheirIds) {
    const ScopedLocale locale{"en_US"};
    DisplayRecord twin = makeDisplay(3, "Studio Display");
    twin.id = *Uuid::fromString("00000000-0000-4000-8000-000000000001");
    DisplayRecord other = makeDisplay(4, "STUDIO DISPLAY");
    other.id = *Uuid::fromString("00000000-0000-4000-8000-000000000002");
    DisplayRecord third = makeDisplay(5, "Studio Display");
    third.id = *Uuid::fromString("A0000000-0000-4000-8000-000000000003");
    // record(1) refers into the list being replaced; the braced list copies it first.
    store_->setDisplayRecords({twin, other, third, record(1)});

    // The names count as equal although their case differs. The first two ids differ only in their
    // last digit, so all 32 digits are shown; the third already differs at its first digit and is
    // cut to five.
    EXPECT_EQ(store_->displayName(twin.id), "Studio Display (00000000000040008000000000000001)");
    EXPECT_EQ(store_->displayName(other.id), "STUDIO DISPLAY (00000000000040008000000000000002)");
    EXPECT_EQ(store_->displayName(third.id), "Studio Display (a0000)");
    EXPECT_EQ(store_->displayName(uuidNumber(2)), "Desk");
}

TEST_F(StoreTest, SavingADisplayRecordChangesOnlyWhatDiffers) {
    // The records must be in the backend before loadStore reads them.
    backend_->preset("displays",
                     PlistDictionary{{"A", encodePlist(makeDisplay(1))}, {"B", encodePlist(makeDisplay(2))}});
    const auto store = loadStore();

    store->upsertDisplayRecord(makeDisplay(1));
    EXPECT_TRUE(store->dirtyDomains().empty());
    EXPECT_FALSE(store->hasScheduledWrite());

    store->upsertDisplayRecord(makeDisplay(1, "Renamed"));
    store->upsertDisplayRecord(makeDisplay(3));
    // The changed record keeps index 0, and the new one is appended at index 2.
    ASSERT_EQ(store->displayRecords().size(), 3u);
    EXPECT_EQ(store->displayRecords()[0].name, "Renamed");
    EXPECT_EQ(store->displayRecords()[2].id, uuidNumber(3));
    EXPECT_EQ(store->dirtyDomains(), ZelmarStore::DomainSet{Domain::displays});
}

} // namespace
} // namespace zelmar::testing
