// No two palette windows of a display cover one another's body, whatever the user does: palettes
// on every edge of two displays, grown and shrunk with the icon-size slider, given more or fewer
// items, joined by new palettes placed where the program finds room, and laid out again from
// scratch as after a restart. Every layout goes through the coordinator, with its layout history.

#include "support/palette/coordination/palette_window_coordinator_fixture.h"

#include "model/templates/palette_preset.h"
#include "palette_model/content/palette_icon_sizing_state.h"

#include "support/layout/palette_bodies.h"

#include <gtest/gtest.h>

#include <random>

namespace zelmar::test_support {
namespace {

// slide() and the tests bring about a change, let the executor run dry and call expectApart(),
// which gathers the bodies with bodiesOn() and compares them on both displays.
class PaletteOverlapTest : public PaletteWindowCoordinatorTest {
protected:
    // The bodies of the windows on `display`, from the solutions they were last given.
    std::vector<PaletteBody> bodiesOn(const Uuid& display) const {
        std::vector<PaletteBody> bodies;
        for (const auto& [instance, controller] : coordinator->controllers()) {
            // A controller without a solution has no body yet and is passed over. A missing window
            // therefore cannot make expectApart() fail, which is why the tests check the number of
            // bodies or controllers separately.
            if (instance.displayRecordID != display || !controller->currentSolution()) {
                continue;
            }
            const Rect body = controller->currentSolution()->contentRectOnScreen();
            const auto palette = model->paletteModel(instance.paletteID, display);
            // The palette's own wish to ignore conflicts goes along with its body, so the overlap
            // check can take it into account.
            bodies.push_back({instance.paletteID, palette->configuration().edge, body,
                              palette->configuration().ignorePaletteConflict, false});
        }
        return bodies;
    }

    void expectApart(const std::string& step) {
        // Compared with an empty list instead of tested for emptiness, so that a failure prints
        // which bodies overlap. Both displays are checked after each step, even when the step
        // touched only one.
        for (const Uuid& display : {recordOf(1), recordOf(2)}) {
            EXPECT_EQ(overlappingBodies(bodiesOn(display)), std::vector<std::string>{})
                << "after " << step << " on display " << display.uuidString();
        }
    }

    // Drags the icon-size slider of the palette on `display` through `sizes`, checking after each
    // size, then lets go.
    void slide(const Uuid& paletteID, const Uuid& display, const std::vector<double>& sizes) {
        const PaletteInstanceID instance{paletteID, display};
        coordinator->setIconSizeSliderActive(instance, true);
        executor.runUntilIdle();
        const std::shared_ptr<PaletteModel> palette = model->paletteModel(paletteID, display);
        const std::shared_ptr<PaletteIconSizingState> state = model->iconSizingState(paletteID);
        // A fatal failure here leaves only slide(), not the test that called it; hence the callers
        // wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(palette && state);
        const PaletteAppearance start = palette->configuration().appearance;
        // Captured once, before the first size. Each size is then applied to a fresh copy of
        // `start`, so with {80, 120} the second step scales from the original appearance and not
        // from the result of 80.
        const auto proportions =
            PaletteAppearance::IconSizeProportions::captured(start, isHorizontal(palette->configuration().edge));
        for (const double size : sizes) {
            PaletteAppearance live = start;
            live.setIconSize(size, proportions);
            ASSERT_TRUE(palette->beginIconSizing());
            // The size goes into the sizing session and not into the store, so the layouts checked
            // in this loop are those made while the slider is still held.
            state->updateSessionValues(live, display);
            executor.runUntilIdle();
            expectApart("sliding to " + std::to_string(size));
        }
        coordinator->setIconSizeSliderActive(instance, false);
        executor.runUntilIdle();
        expectApart("letting the slider go");
    }
};

TEST_F(PaletteOverlapTest, TheDocksCopyAndItsReplacementStandApartAndStayApartAfterARestart) {
    const Uuid display = recordOf(1);
    startCoordinator();
    // Where the Dock stands: the middle of the bottom edge.
    const PaletteConfiguration copy = model->makePaletteFromPreset("Dock", display, PalettePreset::empty(),
                                                                   {PalettePreset::dock().preferredLocation});
    // The replacement takes the Dock's place whatever stands there.
    PaletteConfiguration replacement = copy;
    // Apart from id and name the replacement equals the copy, placement included, so the two ask
    // for the very same spot. Adding it straight to the store skips the search for room that
    // makePaletteFromPreset() does.
    replacement.id = uuidNumber(2);
    replacement.name = "Dock 2";
    store->addPalette(replacement, std::nullopt, {});
    executor.runUntilIdle();
    // With one palette missing, nothing could overlap and the next check would pass without
    // meaning.
    ASSERT_EQ(bodiesOn(display).size(), 2U);
    expectApart("adding both");
    ASSERT_NO_FATAL_FAILURE(slide(replacement.id, display, {80, 120}));

    // The layout history goes with the coordinator, so the next one must keep the palettes apart
    // from what is stored alone.
    coordinator.reset();
    executor.runUntilIdle();
    startCoordinator();
    ASSERT_EQ(bodiesOn(display).size(), 2U);
    expectApart("a restart");
}

// Each of the 60 seeds builds six random palettes, lays them out and then takes up to eight random
// steps: sliding, adding items, adding a palette or restarting. The bodies are compared after the
// first layout and after each step.
TEST_F(PaletteOverlapTest, RandomSessionsOfTheUserLeaveEveryDisplaysPalettesApart) {
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The generator's numbers are fixed by the standard, but the distributions are left to the
        // library, so a seed repeats its session only with the same standard library.
        std::mt19937 random(seed);
        const auto pick = [&](std::size_t count) {
            // Gives 0 to count - 1. The count must be at least 1, since 0 - 1 would wrap to the
            // largest size.
            return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
        };
        const std::vector<Uuid> displays{recordOf(1), recordOf(2)};
        // Bottom is listed twice, so two palettes in five land there on average and crowd one
        // edge.
        const PaletteEdge edges[] = {PaletteEdge::bottom, PaletteEdge::bottom, PaletteEdge::top, PaletteEdge::left,
                                     PaletteEdge::right};
        const PaletteAnchor anchors[] = {PaletteAnchor::cornerMin, PaletteAnchor::center, PaletteAnchor::cornerMax,
                                         PaletteAnchor::free};
        std::vector<PaletteConfiguration> palettes;
        for (int number = 1; number <= 6; ++number) {
            PaletteConfiguration palette = spacerPalette(number, displays[pick(2)], edges[pick(5)],
                                                         static_cast<int>(2 + pick(7)), anchors[pick(4)]);
            palette.relativePlacement->fraction = std::uniform_real_distribution<double>(0, 1)(random);
            // Icon sizes run from 24 to 96 in steps of 8.
            palette.appearance.iconSize = 24 + 8 * static_cast<double>(pick(10));
            if (pick(4) == 0) {
                palette.items.push_back(
                    PaletteItem::makeBareItem(uuidNumber(number * 100 + 50), PaletteItemKind::flexibleSpacer));
            }
            palettes.push_back(std::move(palette));
        }
        store->setPalettes(palettes);
        startCoordinator();
        ASSERT_EQ(coordinator->controllers().size(), palettes.size());
        expectApart("the first layout");

        // expectApart() does not end the test, so the loop stops itself at the first failure and
        // later steps do not report its consequences. The failure stays set for the seeds that
        // follow: they still check their first layout but take no steps.
        for (int step = 0; step < 8 && !HasFailure(); ++step) {
            // Drawn from the first six only; palettes added by a later step crowd the displays but
            // are not picked themselves.
            const PaletteConfiguration& palette = palettes[pick(palettes.size())];
            const Uuid display =
                palette.targetDisplayRecordIDs().empty() ? displays[0] : *palette.targetDisplayRecordIDs().begin();
            switch (pick(4)) {
            case 0:
                // The first size lies between 24 and 120, the second between 48 and 128. A braced
                // list is evaluated from left to right, so the draws come in a fixed order and a
                // seed stays repeatable.
                ASSERT_NO_FATAL_FAILURE(
                    slide(palette.id, display,
                          {24 + 16 * static_cast<double>(pick(7)), 48 + 16 * static_cast<double>(pick(6))}));
                break;
            case 1: {
                // Starts from the store and not from `palettes`, which still holds the first
                // state; storing that one would undo the items and sizes of earlier steps.
                PaletteConfiguration changed = *store->palette(palette.id);
                for (std::size_t added = pick(6); added > 0; --added) {
                    // At step 2 with three items the numbers are 3003, 3002 and 3001. Steps cannot
                    // clash with one another, nor with the flexible spacers, whose numbers end at
                    // 650.
                    changed.items.push_back(PaletteItem::makeBareItem(
                        uuidNumber(1000 * static_cast<std::uint64_t>(step + 1) + added), PaletteItemKind::spacer));
                }
                store->updatePalette(changed);
                executor.runUntilIdle();
                expectApart("adding items");
                break;
            }
            case 2:
                model->makePaletteFromPreset("New", displays[pick(2)], PalettePreset::empty(),
                                             {PalettePreset::empty().preferredLocation});
                executor.runUntilIdle();
                expectApart("adding a palette");
                break;
            default:
                coordinator.reset();
                executor.runUntilIdle();
                startCoordinator();
                expectApart("a restart");
            }
        }
        // Taken down in order: the coordinator before the model it works on, then the queued work,
        // and only then the store is emptied, so nothing of this seed reacts to the change or
        // reaches the next seed.
        coordinator.reset();
        model.reset();
        executor.runUntilIdle();
        store->setPalettes({});
        executor.runUntilIdle();
    }
}

} // namespace
} // namespace zelmar::test_support
