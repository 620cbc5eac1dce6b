/*
 * Pins down the stored text of the placement enumerations, the order of their cases and the rule
 * that decides when a palette conflicts with the Dock. Two templates walk the case table of an
 * enumeration: one collects its texts, the other sends each case through the encoder and back. The
 * texts are a storage format, so changing one would make settings already saved with it
 * unreadable.
 */
#include "model/placement/palette_enumerations.h"

#include <gtest/gtest.h>

#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "model/placement/running_application_behavior.h"

namespace zelmar {
namespace {

// The views do not own their characters, so the texts in the case table must outlive the returned
// vector.
template <typename E> std::vector<std::string_view> rawValues() {
    std::vector<std::string_view> values;
    for (const auto& entry : rawValueCases<E>()) {
        values.push_back(entry.rawValue);
    }
    return values;
}

template <typename E> void expectEveryCaseRoundTrips() {
    for (const auto& entry : rawValueCases<E>()) {
        const PlistValue stored = encodePlist(entry.value);
        // The stored text is checked as well as the way back, because an encoder and a decoder
        // that agreed on the same wrong text would still round-trip.
        EXPECT_EQ(*stored.asString(), entry.rawValue);
        EXPECT_EQ(decodePlist<E>(stored), entry.value);
    }
}

TEST(PaletteEnumerations, RawTextsMatchExactly) {
    EXPECT_EQ(fromRawValue<PaletteEdge>("bottom"), PaletteEdge::bottom);
    // Matching neither ignores case nor trims spaces. A miss gives an empty optional here, while
    // decoding the same kind of text throws.
    EXPECT_FALSE(fromRawValue<PaletteEdge>("Bottom"));
    EXPECT_FALSE(fromRawValue<PaletteEdge>(" bottom"));
    EXPECT_FALSE(fromRawValue<PaletteAnchor>("middle"));
    EXPECT_FALSE(fromRawValue<PaletteDockConflictTrigger>("sameDisplayEdge"));
    // The raw text is not always the name of the case: this one contains spaces, and auto-hide
    // below has a hyphen.
    EXPECT_EQ(fromRawValue<PaletteDockConflictTrigger>("same display edge"),
              PaletteDockConflictTrigger::sameDisplayEdge);
    EXPECT_FALSE(fromRawValue<PaletteDockConflictBehavior>("autoHide"));
    EXPECT_EQ(fromRawValue<PaletteDockConflictBehavior>("auto-hide"), PaletteDockConflictBehavior::autoHide);
    EXPECT_EQ(fromRawValue<RunningApplicationDisplayScope>("onThisDisplayAndVisible"),
              RunningApplicationDisplayScope::onThisDisplayAndVisible);
    EXPECT_FALSE(fromRawValue<RunningApplicationClickAction>("Activate"));
    EXPECT_FALSE(fromRawValue<RunningApplicationSortOrder>("launch order"));
    EXPECT_THROW(decodePlist<PaletteLayer>(PlistValue("Floating")), DecodingError);
}

TEST(PaletteEnumerations, CaseListsKeepDeclarationOrder) {
    using V = std::vector<std::string_view>;
    // Comparing vectors checks order and count together, so inserting, removing or moving a case
    // fails even if every text is still valid.
    EXPECT_EQ(rawValues<PaletteEdge>(), (V{"top", "bottom", "left", "right"}));
    EXPECT_EQ(rawValues<PaletteLayer>(), (V{"floating", "normal", "autoRaise"}));
    EXPECT_EQ(rawValues<PaletteDisplayMode>(), (V{"thisDisplay", "multipleDisplays", "everyDisplay"}));
    EXPECT_EQ(rawValues<RunningApplicationClickAction>(),
              (V{"showAllWindows", "activate", "reopen", "reopenAndShowAll", "hide", "revealInFinder", "quit",
                 "hidePrevious", "hideOthers"}));
    EXPECT_TRUE(isHorizontal(PaletteEdge::top));
    EXPECT_TRUE(isHorizontal(PaletteEdge::bottom));
    EXPECT_FALSE(isHorizontal(PaletteEdge::left));
    EXPECT_FALSE(isHorizontal(PaletteEdge::right));
}

TEST(PaletteEnumerations, EveryCaseIsWrittenAsItsRawTextAndReadBack) {
    // Cases are found through the table, but enumerations are not: a new one is covered only after
    // it gets its own line here.
    expectEveryCaseRoundTrips<PaletteEdge>();
    expectEveryCaseRoundTrips<PaletteAnchor>();
    expectEveryCaseRoundTrips<PaletteGrowthAnchor>();
    expectEveryCaseRoundTrips<PaletteLayer>();
    expectEveryCaseRoundTrips<PaletteVisibility>();
    expectEveryCaseRoundTrips<PaletteDisplayMode>();
    expectEveryCaseRoundTrips<PaletteDockConflictBehavior>();
    expectEveryCaseRoundTrips<PaletteDockConflictTrigger>();
    expectEveryCaseRoundTrips<RunningApplicationDisplayScope>();
    expectEveryCaseRoundTrips<RunningApplicationFilterMode>();
    expectEveryCaseRoundTrips<RunningApplicationClickAction>();
    expectEveryCaseRoundTrips<RunningApplicationSortOrder>();
}

TEST(PaletteEnumerations, ClickActionsHaveTitles) {
    EXPECT_EQ(title(RunningApplicationClickAction::reopenAndShowAll), "Reopen and Show All");
    EXPECT_EQ(title(RunningApplicationClickAction::revealInFinder), "Reveal in Finder");
    EXPECT_EQ(title(RunningApplicationClickAction::hideOthers), "Hide Others");
}

TEST(DockConflictTrigger, HoldsOnlyWithTheDockOnTheDisplay) {
    using T = PaletteDockConflictTrigger;
    // Without a Dock edge there is no Dock on the display, and the answer is false even though the
    // last argument reports an overlap.
    EXPECT_FALSE(isTriggered(T::sameDisplay, std::nullopt, PaletteEdge::bottom, true));
    EXPECT_TRUE(isTriggered(T::sameDisplay, PaletteEdge::left, PaletteEdge::bottom, false));
    // This trigger compares edges only. Left against bottom fails despite the overlap, and equal
    // edges hold without one.
    EXPECT_FALSE(isTriggered(T::sameDisplayEdge, PaletteEdge::left, PaletteEdge::bottom, true));
    EXPECT_TRUE(isTriggered(T::sameDisplayEdge, PaletteEdge::bottom, PaletteEdge::bottom, false));
    EXPECT_TRUE(isTriggered(T::sameDisplayEdge, PaletteEdge::top, PaletteEdge::top, false));
    // Here the overlap flag alone decides once the Dock is present, and the differing edges do not
    // matter.
    EXPECT_TRUE(isTriggered(T::intersects, PaletteEdge::left, PaletteEdge::bottom, true));
    EXPECT_FALSE(isTriggered(T::intersects, PaletteEdge::left, PaletteEdge::bottom, false));
}

} // namespace
} // namespace zelmar
