/*
 * Checks two pure lookups over an ordered list of palette ids: which neighbour a step forward or
 * backward reaches, and which palette takes over when one is excluded. Both are run from tables,
 * and both answer with an empty optional when the list has nothing to offer.
 */
#include "editor/view/palette_deletion.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelmar::editor {
namespace {

const Uuid kA = Uuid::fromString("00000000-0000-4000-8000-00000000000A").value();
const Uuid kB = Uuid::fromString("00000000-0000-4000-8000-00000000000B").value();
const Uuid kC = Uuid::fromString("00000000-0000-4000-8000-00000000000C").value();
// Kept out of every list below, so it acts as an id the list does not hold.
const Uuid kElsewhere = Uuid::fromString("00000000-0000-4000-8000-0000000000EE").value();

TEST(PaletteDeletionTest, SteppingWrapsAtBothEndsAndStartsFromTheFirstWhenTheCurrentIsNotListed) {
    struct Case {
        const char* name;
        std::optional<Uuid> current;
        std::vector<Uuid> ids;
        bool forward;
        std::optional<Uuid> expected;
    };
    // A missing or unlisted current counts as index 0 before the step is taken, so forward from it
    // gives kB, not kA, and backward wraps to kC.
    const Case cases[] = {
        {"forward", kA, {kA, kB, kC}, true, kB},
        {"backward", kB, {kA, kB, kC}, false, kA},
        {"forward from the last wraps to the first", kC, {kA, kB, kC}, true, kA},
        {"backward from the first wraps to the last", kA, {kA, kB, kC}, false, kC},
        {"no current: forward from the first", std::nullopt, {kA, kB, kC}, true, kB},
        {"no current: backward from the first", std::nullopt, {kA, kB, kC}, false, kC},
        {"an unlisted current counts as the first", kElsewhere, {kA, kB, kC}, true, kB},
        {"one palette stays itself", kA, {kA}, true, kA},
        {"an empty list gives none", kA, {}, true, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(adjacentPaletteID(c.current, c.ids, c.forward), c.expected) << c.name;
    }
}

TEST(PaletteDeletionTest, TheFallbackIsTheFirstOtherPalette) {
    struct Case {
        const char* name;
        Uuid excluded;
        std::vector<Uuid> ids;
        std::optional<Uuid> expected;
    };
    // The excluded id need not be listed: kElsewhere removes nothing, so the first entry, kA, is
    // the answer.
    const Case cases[] = {
        {"the first goes: the second", kA, {kA, kB, kC}, kB},
        {"a later one goes: the first", kC, {kA, kB, kC}, kA},
        {"the only palette goes: none", kA, {kA}, std::nullopt},
        {"an unlisted one: the first", kElsewhere, {kA, kB}, kA},
        {"no palettes: none", kA, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fallbackPaletteID(c.excluded, c.ids), c.expected) << c.name;
    }
}

} // namespace
} // namespace zelmar::editor
