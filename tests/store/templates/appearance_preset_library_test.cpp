/*
 * Checks that saving an appearance preset trims its name, refuses unusable names and leaves the
 * change to a scheduled write, and that removal answers whether the id was stored.
 */
#include "support/store/store_fixture.h"

#include "foundation/logging/log_sink.h"

namespace zelmar::testing {
namespace {

using Domain = ZelmarStore::Domain;

class StoreAppearancePresetsTest : public LoadedStoreTest {
protected:
    LogCapture capture_;
};

TEST_F(StoreAppearancePresetsTest, AppearancePresetsAreSavedTrimmedAndRemovedByTheCoalescedWrite) {
    const auto preset = store_->saveAppearancePreset("  Evening ", PaletteAppearance{});
    ASSERT_TRUE(preset);
    EXPECT_EQ(preset->name, "Evening");
    EXPECT_EQ(store_->dirtyDomains(), ZelmarStore::DomainSet{Domain::appearancePresets});
    EXPECT_TRUE(store_->hasScheduledWrite());

    // Only "Evening" is stored here, so "evening" is refused for differing by case alone; the
    // blank name trims to nothing.
    for (const std::string& name :
         std::vector<std::string>{"evening", "Default", "custom", "   ", std::string(81, 'p')}) {
        EXPECT_FALSE(store_->saveAppearancePreset(name, PaletteAppearance{})) << name;
    }
    EXPECT_EQ(capture_.messages("storage").front(),
              "Could not save appearance preset with invalid or conflicting name evening");
    EXPECT_EQ(store_->appearancePresets().size(), 1u);

    store_->flushPendingWrites();
    // The flush has emptied the dirty set, so its staying empty shows that removing an unknown id
    // marks nothing.
    EXPECT_FALSE(store_->removeAppearancePreset(uuidNumber(5)));
    EXPECT_TRUE(store_->dirtyDomains().empty());
    EXPECT_TRUE(store_->removeAppearancePreset(preset->id));
    EXPECT_TRUE(store_->appearancePresets().empty());
}

} // namespace
} // namespace zelmar::testing
