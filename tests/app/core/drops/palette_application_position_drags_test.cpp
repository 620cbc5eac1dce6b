// Application tiles dragged in an edited palette that shows running applications, as the
// composition wires them: the press and move on a tile start its drag through the palette's drag
// starter, the strip says where each pointer location falls, and the end of the drag stores the new
// position, gives it up or leaves everything as it was.

#include "support/app/palette_drops_fixture.h"

#include "model/applications/application_grouping_identifier.h"
#include "platform/sim/apps/world_apps.h"
#include "platform/sim/input/world_input.h"
#include "platform/windows/input_event.h"

namespace zelmar::app {
namespace {

// The drag tests compare two views of the same palette: shownTitles and claimKeyOf read the cells
// the model displays, while storedPosition reads the controller's store. An order that is only
// previewed can therefore be told from one that was saved.
class PaletteApplicationPositionDragsTest : public PaletteDropsTest {
protected:
    // The simulated Mac's running applications in an edited palette, with `configure` applied.
    void showApplications(const std::function<void(PaletteConfiguration&)>& configure = {}) {
        PaletteConfiguration palette = PaletteConfiguration::makeNew("Applications", record);
        palette.includesRunningApplications = true;
        // An empty function is skipped because calling one throws std::bad_function_call. A given
        // one runs last, so it can override the defaults set above, but it must run before the
        // palette is moved away below.
        if (configure) {
            configure(palette);
        }
        showConfiguredPalette(std::move(palette));
        components().central.zelmarModel->beginEditingPalette(*model);
        draw();
    }

    std::vector<std::string> shownTitles() const {
        std::vector<std::string> titles;
        for (const PalettePresentationItem& cell : model->displayedPresentationItems()) {
            titles.push_back(cell.displayTitle());
        }
        return titles;
    }
    std::optional<std::int64_t> storedPosition(const std::string& claimKey) {
        // The result is empty both when the store no longer holds the palette and when the claim
        // has no fixed position there; a caller cannot tell the two apart.
        const std::optional<PaletteConfiguration> palette = controller().store().palette(paletteID);
        return palette ? ApplicationGroupingIdentifier::fixedPosition(claimKey, palette->runningApplicationPositions)
                       : std::nullopt;
    }
    std::string claimKeyOf(std::size_t index) const {
        // An index past the last cell throws, while a cell without a claim key gives an empty
        // string.
        return model->displayedPresentationItems().at(index).effectiveApplicationClaimKey().value_or("");
    }
    // Needs at least one displayed cell: with none, the unsigned size() - 1 wraps round to the
    // largest index.
    Point beyondCentreOfLast() { return afterCentreOf(model->displayedPresentationItems().size() - 1); }
    // Far below the palette, beyond the removal distance.
    Point farAway() {
        // Needs a layout with at least one cell. Screen y grows upwards, so below means
        // subtracting: a first cell whose lower edge is at y = 10 gives a point at y = -290.
        const Rect cell = root().lastLayout()->toScreen(root().lastLayout()->cells.at(0));
        return {cell.midX(), cell.minY() - 300};
    }
};

TEST_F(PaletteApplicationPositionDragsTest, ATileDraggedPastTheLastApplicationTakesTheLastPositionWithItsBadge) {
    showApplications();
    const std::vector<std::string> before = shownTitles();
    ASSERT_GE(before.size(), 3u);
    // Read before the drag, because afterwards index 0 belongs to another application.
    const std::string claim = claimKeyOf(0);
    DragSessionRegistry& registry = components().paletteViews().dragSessions();
    int ends = 0;
    const Connection ended = registry.nativeDragSessionDidEnd().connect([&] { ++ends; });

    startDraggingCell(0);
    ASSERT_TRUE(registry.active() && registry.active()->application()) << "the tile's drag started";
    EXPECT_EQ(registry.active()->application()->presentationItemID, model->displayedPresentationItems()[0].id);
    EXPECT_EQ(dropState().hiddenItemID(), model->displayedPresentationItems()[0].id);
    // Asserted rather than expected, since layer 2 is indexed next.
    ASSERT_EQ(user().surface().layers().size(), 3u) << "icon, name and the position badge";
    const double iconWidth = user().surface().layers()[0].frame.width();
    // Half the icon's width separates the two kinds of badge: beside an icon 48 wide, a number
    // disc stays under 24, and the Remove indicator in the last test must exceed it.
    EXPECT_LT(user().surface().layers()[2].frame.width(), iconWidth / 2) << "a number disc, not the Remove bubble";

    draw();
    const Point end = beyondCentreOfLast();
    ASSERT_TRUE(user().moveDrag(end));
    ASSERT_TRUE(user().dropDrag(end));
    // Work queued by the drop runs here, before the titles and the store are read.
    executor.runUntilIdle();
    draw();

    // The first title moves to the end and the others keep their order: A, B, C becomes B, C, A.
    // Stored positions count from one, so A is then stored at 3, the number of tiles, and not at
    // its index 2.
    std::vector<std::string> expected(before.begin() + 1, before.end());
    expected.push_back(before.front());
    EXPECT_EQ(shownTitles(), expected);
    EXPECT_EQ(storedPosition(claim), static_cast<std::int64_t>(before.size()));
    EXPECT_FALSE(registry.active());
    EXPECT_FALSE(dropState().hiddenItemID());
    EXPECT_FALSE(dropState().gapPresentation());
    // Exactly one end is expected, so a missing signal and a repeated one both fail.
    EXPECT_EQ(ends, 1);
}

// An application's bundle dragged in from the Finder would take the place of the application's
// own tile: the gap's index counts only the cells that stay, a plain file's counts them all.
TEST_F(PaletteApplicationPositionDragsTest, ABundleDraggedInLeavesItsOwnTileOutOfTheGapsIndex) {
    showApplications();
    ASSERT_GE(model->displayedPresentationItems().size(), 3u);
    const std::optional<std::string> identifier = model->displayedPresentationItems()[0].applicationBundleIdentifier();
    ASSERT_TRUE(identifier);
    const platform::sim::AppBundle* bundle = world->apps().bundle(*identifier);
    ASSERT_NE(bundle, nullptr);
    struct Case {
        std::filesystem::path dragged;
        std::int64_t index;
    };
    // The pointer is just past cell 1, so cells 0 and 1 lie before the gap. The bundle belongs to
    // cell 0, which is left out, giving index 1; the plain file leaves both counted, giving 2.
    for (const Case& c : {Case{bundle->path, 1}, Case{report, 2}}) {
        SCOPED_TRACE(c.dragged.string());
        (void)finder().dragFromOtherApplication(finderDrag(afterCentreOf(1), {c.dragged}));
        ASSERT_TRUE(dropState().gap());
        EXPECT_EQ(dropState().gap()->index, c.index);
        // The drag leaves without a drop, so the second case starts from the same tiles.
        finder().leaveWithOtherApplicationDrag();
        executor.runUntilIdle();
    }
}

// How a drag that no palette took ends: which tile, where it is released and how.
TEST_F(PaletteApplicationPositionDragsTest, ADragNoPaletteTookGivesUpOnlyASavedApplicationsPositionFarAway) {
    enum class Release { farAway, cancelled, cancelledWithTheButtonHeld };
    struct Case {
        const char* name;
        bool saved;
        Release release;
        // Else the stored position is cleared.
        bool keepsPosition;
    };
    const std::vector<Case> cases{
        {"a running application released far away", false, Release::farAway, true},
        {"a saved application released far away", true, Release::farAway, false},
        {"a saved application's drag cancelled near the palette", true, Release::cancelled, true},
        {"a saved application's drag cancelled with the button held", true, Release::cancelledWithTheButtonHeld, true},
    };
    const std::string savedClaim = "com.example.Notes";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The palette is shown anew for every case, so the position cleared by the second case is
        // back for the third.
        showApplications([&](PaletteConfiguration& palette) {
            // Position 1 puts the saved application in cell 0, as the assertion below confirms.
            // Cell 1 then serves as the application without a stored position.
            palette.runningApplicationPositions = {{savedClaim, 1}};
            palette.runningApplicationClaimMetadata[savedClaim] = {savedClaim, "Notes", std::nullopt};
        });
        ASSERT_TRUE(model->displayedPresentationItems().at(0).isSavedApplication());
        const std::size_t dragged = c.saved ? 0 : 1;
        const std::string claim = claimKeyOf(dragged);
        const std::optional<std::int64_t> position = storedPosition(claim);
        ASSERT_EQ(position.has_value(), c.saved) << "only the saved application's position is stored";
        const std::vector<std::string> titles = shownTitles();

        startDraggingCell(dragged);
        ASSERT_TRUE(components().paletteViews().dragSessions().active());
        const Point far = farAway();
        ASSERT_TRUE(user().moveDrag(far));
        if (c.saved) {
            ASSERT_EQ(user().surface().layers().size(), 3u);
            EXPECT_GT(user().surface().layers()[2].frame.width(), user().surface().layers()[0].frame.width() / 2)
                << "the Remove indicator";
        }
        switch (c.release) {
        case Release::farAway:
            ASSERT_TRUE(user().dropDrag(far));
            break;
        case Release::cancelled:
            // Brought back over its own cell first, so this cancellation happens near the palette.
            // The next case cancels while the pointer is still far away.
            ASSERT_TRUE(user().moveDrag(cellCentre(dragged)));
            ASSERT_TRUE(user().cancelDrag());
            break;
        case Release::cancelledWithTheButtonHeld:
            // The button must go down before the cancellation and come up only after it, or the
            // case would not cover a cancellation with the button held.
            world->input().press();
            ASSERT_TRUE(user().cancelDrag());
            world->input().release();
            break;
        }
        executor.runUntilIdle();
        draw();
        // For the running application the earlier position is itself empty, so keeping it means
        // that the drag stored nothing. The unchanged titles below show that its place was kept
        // too.
        EXPECT_EQ(storedPosition(claim), c.keepsPosition ? position : std::nullopt);
        if (c.keepsPosition) {
            EXPECT_EQ(shownTitles(), titles);
        }
        EXPECT_FALSE(components().paletteViews().dragSessions().active());
        EXPECT_FALSE(dropState().hiddenItemID());
        EXPECT_FALSE(model->previews().runningApplicationPositionPreview()) << "no preview is left";
    }
}

} // namespace
} // namespace zelmar::app
