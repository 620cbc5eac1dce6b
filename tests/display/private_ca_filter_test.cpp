/*
 * Checks the creation of private Core Animation filters against a simulated CAFilter class whose
 * pieces can be taken away one at a time. Creating a filter reads the advertised types, constructs
 * the filter, and then checks the selectors and input keys the caller requires. A missing piece
 * ends in a failure value whose text is also logged. The list of types is kept after one
 * successful read, so a test has to break the simulation before the first call. The last tests
 * cover the encoded color matrix values.
 */
#include "display/private_ca_filter.h"

#include "platform/sim/dock/sim_core_animation_filters.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>

namespace zelmar {
namespace {

using platform::sim::SimCoreAnimationFilters;

// One broken piece and the request that runs into it. The required keys and selectors matter: a
// piece that the request does not need is not looked at, so the case would not fail.
struct FilterCase {
    const char* label;
    std::function<void(SimCoreAnimationFilters&)> switchOff;
    std::string type;
    std::vector<std::string> inputKeys;
    std::vector<std::string> selectors;
    std::string message;
};

// Each case takes away a single piece, so the message has to name exactly that one. In "inputKeys
// missing" the request asks only for setEnabled:, yet inputKeys is reported, because checking a
// required key needs that selector as well. In "second key missing" the first key is supported,
// which shows that the check goes on through the list.
TEST(PrivateCAFilterTest, EachMissingPieceHasItsOwnMessage) {
    const std::vector<FilterCase> cases = {
        {"no class", [](auto& f) { f.removeClass(); }, "colorMatrix", {}, {}, "CAFilter class is missing."},
        {"no filterWithType:",
         [](auto& f) { f.removeClassSelector("filterWithType:"); },
         "colorMatrix",
         {},
         {},
         "CAFilter class selector filterWithType: is missing."},
        {"no filterTypes",
         [](auto& f) { f.removeClassSelector("filterTypes"); },
         "colorMatrix",
         {},
         {},
         "CAFilter class selector filterTypes is missing."},
        {"types malformed",
         [](auto& f) { f.malformFilterTypes(); },
         "colorMatrix",
         {},
         {},
         "CAFilter.filterTypes did not return a string array."},
        {"not advertised",
         [](auto& f) { f.unadvertise("gaussianBlur"); },
         "gaussianBlur",
         {},
         {},
         "CAFilter type gaussianBlur is not advertised."},
        {"not constructed",
         [](auto& f) { f.failConstruction("curves"); },
         "curves",
         {},
         {},
         "CAFilter could not construct advertised type curves."},
        {"selector missing",
         [](auto& f) { f.removeFilterSelector("colorMatrix", "setEnabled:"); },
         "colorMatrix",
         {"inputColorMatrix"},
         {"setEnabled:"},
         "CAFilter colorMatrix is missing selector setEnabled:."},
        {"inputKeys missing",
         [](auto& f) { f.removeFilterSelector("colorMatrix", "inputKeys"); },
         "colorMatrix",
         {"inputColorMatrix"},
         {"setEnabled:"},
         "CAFilter colorMatrix is missing selector inputKeys."},
        {"inputKeys malformed",
         [](auto& f) { f.malformInputKeys("colorMatrix"); },
         "colorMatrix",
         {"inputColorMatrix"},
         {},
         "CAFilter colorMatrix.inputKeys did not return a string array."},
        {"second key missing",
         [](auto& f) { f.removeInputKey("gaussianBlur", "inputNormalizeEdges"); },
         "gaussianBlur",
         {"inputRadius", "inputNormalizeEdges"},
         {},
         "CAFilter gaussianBlur does not support input key inputNormalizeEdges."},
    };
    for (const FilterCase& test : cases) {
        // A new simulation for each case keeps one case's damage out of the next, and it is broken
        // before the filter maker can read anything.
        SimCoreAnimationFilters filters;
        test.switchOff(filters);
        PrivateCAFilter privateFilter(filters);
        LogCapture logs;
        const auto made = privateFilter.make(test.type, test.inputKeys, test.selectors);
        ASSERT_FALSE(made.has_value()) << test.label;
        EXPECT_EQ(made.error(), PrivateCAFilter::Failure{test.message}) << test.label;
        EXPECT_EQ(made.error().description(), test.message);
        // The log carries the same text as the failure, behind a fixed prefix, and just once per
        // attempt.
        EXPECT_EQ(logs.messages("windows"),
                  std::vector<std::string>{"Private Core Animation filter creation failed: " + test.message})
            << test.label;
    }
}

TEST(PrivateCAFilterTest, UnadvertisedTypesAreNeverConstructed) {
    SimCoreAnimationFilters filters;
    filters.unadvertise("colorSaturate");
    PrivateCAFilter privateFilter(filters);
    EXPECT_FALSE(privateFilter.make("colorSaturate", {}, {}).has_value());
    // The advertised list is consulted first, so an unknown type is refused without asking the
    // class to build it.
    EXPECT_EQ(filters.constructionCount(), 0);
}

TEST(PrivateCAFilterTest, TheDockMaskFilterIsMadeWithoutConsultingInputKeysWhenNoneAreRequired) {
    SimCoreAnimationFilters filters;
    // A malformed inputKeys makes creation fail as soon as it is read, as the table above shows.
    // Success here therefore proves that an empty list of required keys skips the read.
    filters.malformInputKeys("colorMatrix");
    PrivateCAFilter privateFilter(filters);
    const auto made = privateFilter.make("colorMatrix", {}, {"setEnabled:"});
    ASSERT_TRUE(made.has_value());
    (*made)->setValue("inputColorMatrix", PrivateCAFilter::identityColorMatrix());
    (*made)->setValue("enabled", false);
    EXPECT_EQ((*made)->value("enabled"), platform::FilterValue(false));
}

TEST(PrivateCAFilterTest, TheInventoryIsReadOnceAndItsFailureLoggedOnEveryAsk) {
    SimCoreAnimationFilters filters;
    PrivateCAFilter privateFilter(filters);
    const auto types = privateFilter.availableFilterTypes();
    ASSERT_TRUE(types.has_value());
    EXPECT_TRUE(types->contains("colorMatrix"));
    // The class disappears after the first successful read, and the same types still come back
    // from the kept copy.
    filters.removeClass();
    EXPECT_EQ(privateFilter.availableFilterTypes(), types) << "never read again";

    SimCoreAnimationFilters missing;
    missing.removeClass();
    PrivateCAFilter unavailable(missing);
    LogCapture logs;
    EXPECT_EQ(unavailable.availableFilterTypes(), std::nullopt);
    EXPECT_EQ(unavailable.availableFilterTypes(), std::nullopt);
    // A failure is not kept as an answer: two calls give two empty results and two log lines.
    EXPECT_EQ(logs.messages("windows"),
              std::vector<std::string>(2, "Private Core Animation filter inventory unavailable: CAFilter class is "
                                          "missing."));
}

TEST(PrivateCAFilterTest, ColorMatrixValuesHoldTheirTwentyNumbers) {
    const platform::EncodedValue& identity = PrivateCAFilter::identityColorMatrix();
    EXPECT_EQ(identity.objCType, "{CAColorMatrix=ffffffffffffffffffff}");
    // Asserted before the copy, since memcpy below writes as many bytes as the value holds into an
    // array of exactly twenty floats.
    ASSERT_EQ(identity.bytes.size(), 20 * sizeof(float));
    std::array<float, 20> numbers{};
    std::memcpy(numbers.data(), identity.bytes.data(), identity.bytes.size());
    for (std::size_t index = 0; index < numbers.size(); ++index) {
        // The numbers form four rows of five, so the diagonal moves on by six: indices 0, 6, 12
        // and 18 are 1, the other sixteen are 0, including the fifth column.
        EXPECT_EQ(numbers[index], index % 6 == 0 ? 1.0f : 0.0f) << index;
    }
    // The same object is returned by each call, so callers may hold on to the reference.
    EXPECT_EQ(&PrivateCAFilter::identityColorMatrix(), &identity);
}

// A wrong count is a programming error and not a failure value: the process ends. The call runs in
// a child process, and the text is matched against what that child writes to stderr.
TEST(PrivateCAFilterDeathTest, AnyOtherCoefficientCountStopsTheProcess) {
    const std::array<float, 19> short_{};
    EXPECT_DEATH(PrivateCAFilter::colorMatrixValue(short_), "Invalid color matrix coefficient count: 19, expected 20");
}

} // namespace
} // namespace zelmar
