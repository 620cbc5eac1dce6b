/*
 * Tests where the store keeps a palette's position and when a save counts as a change. Placements
 * are kept by resolution; when position does not vary by display, they go into the shared position
 * of the display they were saved on, while the edge and the first relative placement are also held
 * on the palette itself. The tests store a palette, save or set positions for an instance, which
 * is a palette id with a display, and read both places back. An instance is accepted only where
 * the palette is shown.
 */
#include "support/store/store_fixture.h"

#include "foundation/logging/log_sink.h"

namespace zelmar::testing {
namespace {

const Uuid kDisplayA = uuidNumber(900);
const Uuid kDisplayB = uuidNumber(901);
// Two distinct keys, so that a test can tell whether a save replaced a placement or added one for
// another resolution.
const ResolutionKey kWide{2560, 1440, 2};
const ResolutionKey kSmall{1440, 900, 2};

PalettePlacement placementAt(double offset) {
    return PalettePlacement{PaletteAnchor::free, offset, std::nullopt};
}

class StorePositionsTest : public StoreTest {
protected:
    void SetUp() override {
        store_ = loadStore();
        main_.runUntilIdle();
    }

    // A palette on displays A and B whose position is shared unless `varies`.
    void storePalette(bool varies) {
        PaletteConfiguration palette = makePalette(1);
        palette.displayMode = PaletteDisplayMode::multipleDisplays;
        palette.multipleDisplayRecordIDs = {kDisplayA, kDisplayB};
        // Removing the attribute from varyByDisplay is what makes the position shared.
        if (!varies) {
            palette.varyByDisplay.erase(PaletteDisplayAttribute::position);
        }
        // Replaces the stored palette along with its saved positions. The loop over both values of
        // varies needs this, or the second round would not start without the placement at 40.
        store_->setPalettes({palette});
    }

    PaletteConfiguration stored() const { return *store_->palette(uuidNumber(1)); }

    // Gives nullopt both when the display has no configuration and when its configuration has no
    // shared position. The palette is held in a local because the iterator points into that copy.
    std::optional<PaletteDisplayConfiguration::SharedPosition> sharedOn(const Uuid& display) const {
        const auto palette = stored();
        const auto entry = palette.displayConfigurations.find(PaletteConfiguration::displayKey(display));
        return entry == palette.displayConfigurations.end() ? std::nullopt : entry->second.sharedPosition;
    }

    PlacementSaveOutcome save(double offset, const Uuid& display, const ResolutionKey& resolution = kWide,
                              std::optional<PaletteRelativePlacement> relative = std::nullopt) {
        return store_->savePalettePlacement(placementAt(offset), relative, {uuidNumber(1), display}, resolution);
    }

    std::unique_ptr<ZelmarStore> store_;
};

TEST_F(StorePositionsTest, SavingTheSamePlacementTwiceSavesOnceWhetherOrNotPositionVaries) {
    for (const bool varies : {true, false}) {
        SCOPED_TRACE(varies);
        storePalette(varies);
        EXPECT_EQ(save(40, kDisplayA), PlacementSaveOutcome::saved);
        EXPECT_EQ(save(40, kDisplayA), PlacementSaveOutcome::unchanged);
    }
}

TEST_F(StorePositionsTest, SharedPlacementsStayWithTheDisplayWhereEachWasSaved) {
    storePalette(false);
    save(10, kDisplayA);
    save(20, kDisplayB);
    save(30, kDisplayA, kSmall);

    // The palette's own placements stay empty. A collects one placement per resolution, 10 for
    // kWide and 30 for kSmall, and B keeps its own 20.
    EXPECT_TRUE(stored().placements.empty());
    EXPECT_EQ(sharedOn(kDisplayA)->position.placements,
              (PalettePlacements{{kWide, placementAt(10)}, {kSmall, placementAt(30)}}));
    EXPECT_EQ(sharedOn(kDisplayB)->position.placements, (PalettePlacements{{kWide, placementAt(20)}}));

    PaletteConfiguration moved = stored();
    moved.edge = PaletteEdge::left;
    store_->setPalettes({moved});
    // A's placements were saved with the former edge. The first save after the edge changes drops
    // them all, so the 10 for kWide goes as well and only the 40 for kSmall remains.
    save(40, kDisplayA, kSmall);
    EXPECT_EQ(sharedOn(kDisplayA)->position.placements, (PalettePlacements{{kSmall, placementAt(40)}}));
    EXPECT_EQ(sharedOn(kDisplayA)->position.edge, PaletteEdge::left);
}

TEST_F(StorePositionsTest, TheFirstRelativePlacementWithAReferenceAnchorIsAdoptedOnce) {
    storePalette(false);
    const PaletteRelativePlacement first{PaletteAnchor::center, 0.25, PaletteAnchor::cornerMin};
    const PaletteRelativePlacement second{PaletteAnchor::center, 0.75, PaletteAnchor::cornerMax};

    // The palette has no relative placement yet, so it adopts this one and the outcome says so.
    // The second save reaches only A's shared position, and the palette keeps the first.
    EXPECT_EQ(save(10, kDisplayA, kWide, first), PlacementSaveOutcome::savedWithRelativePlacement);
    EXPECT_EQ(save(20, kDisplayA, kWide, second), PlacementSaveOutcome::saved);
    EXPECT_EQ(stored().relativePlacement, first);
    EXPECT_EQ(sharedOn(kDisplayA)->position.relativePlacement, second);
}

TEST_F(StorePositionsTest, PositioningASharedPaletteLeavesOnlyTheMovedDisplaysSharedPosition) {
    storePalette(false);
    save(10, kDisplayA);
    save(20, kDisplayB);
    const PaletteRelativePlacement relative{PaletteAnchor::cornerMax, 1, std::nullopt};

    // This sets the position anew where save would add to it: B loses its 20 for kWide, and A
    // loses its whole shared position. The relative placement is stored even without a reference
    // anchor.
    store_->setPalettePosition(placementAt(5), PaletteEdge::top, relative, {uuidNumber(1), kDisplayB}, kSmall);

    EXPECT_FALSE(sharedOn(kDisplayA));
    ASSERT_TRUE(sharedOn(kDisplayB));
    EXPECT_EQ(sharedOn(kDisplayB)->position,
              (PalettePositionSettings{PaletteEdge::top, {{kSmall, placementAt(5)}}, relative}));
    EXPECT_EQ(stored().edge, PaletteEdge::top);
}

TEST_F(StorePositionsTest, InstancesAreValidOnlyOnDisplaysThePaletteIsShownOn) {
    store_->setPalettes({makePalette(1)});
    LogCapture capture;
    const std::string id = uuidNumber(1).uuidString();

    // The palette exists but is shown on A alone, so an instance on B is refused. The outcome is
    // the same as for a repeated save; only the log tells the two apart.
    EXPECT_EQ(save(10, kDisplayB), PlacementSaveOutcome::unchanged);
    store_->setPalettePosition(placementAt(1), PaletteEdge::top, {}, {uuidNumber(1), kDisplayB}, kWide);
    PaletteConfiguration edited = stored();
    edited.name = "Edited";
    store_->updatePaletteInstance(edited, stored(), kDisplayB);
    EXPECT_EQ(capture.messages("storage"),
              (std::vector<std::string>{
                  "Cannot save placement for missing palette " + id, "Cannot position missing palette " + id,
                  "Cannot edit missing palette instance " + id + " on display " + kDisplayB.uuidString()}));
    EXPECT_TRUE(store_->dirtyDomains().empty());

    // The same edit goes through from A, so it was the display that caused the refusal.
    store_->updatePaletteInstance(edited, stored(), kDisplayA);
    EXPECT_EQ(stored().name, "Edited");

    PaletteConfiguration everywhere = stored();
    everywhere.displayMode = PaletteDisplayMode::everyDisplay;
    store_->setPalettes({everywhere});
    // The mode alone makes B valid; it was never added to a set of displays.
    EXPECT_EQ(save(10, kDisplayB), PlacementSaveOutcome::saved);
}

} // namespace
} // namespace zelmar::testing
