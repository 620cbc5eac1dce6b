/*
 * Checks the log reports about custom positions that lack metadata, and the pruning of claim data
 * whose position is gone. ClaimMetadataReports remembers what it has reported for each palette
 * until that palette is forgotten, while pruneClaimData edits the palette it is given in place.
 */
#include "store/claims/claim_metadata.h"

#include "foundation/logging/log_sink.h"
#include "support/store/store_fixture.h"

#include <gtest/gtest.h>

namespace zelmar::testing {
namespace {

// "customAppId:" and the Base64 text of "Custom".
constexpr const char* kCustomKey = "customAppId:Q3VzdG9t";

PaletteConfiguration paletteAwaitingMetadata() {
    PaletteConfiguration palette = makePalette(1);
    palette.runningApplicationPositions = {{kCustomKey, 1}};
    return palette;
}

TEST(ClaimMetadataReports, AForgottenPaletteHasItsIssuesReportedAgain) {
    LogCapture capture;
    ClaimMetadataReports reports;
    const PaletteConfiguration palette = paletteAwaitingMetadata();

    reports.report(palette);
    reports.report(palette);
    // Forgetting another palette must not bring this one's report back, so the next call stays
    // silent. Four reports therefore give two lines: the first, and the one after palette.id
    // itself is forgotten.
    reports.forget(uuidNumber(2));
    reports.report(palette);
    reports.forget(palette.id);
    reports.report(palette);

    const std::string line = "Palette " + palette.id.uuidString() +
                             " is awaiting native bundle metadata for custom application position " + kCustomKey;
    EXPECT_EQ(capture.messages("storage"), (std::vector<std::string>{line, line}));
}

TEST(ClaimMetadataPruning, OnlyEntriesForKeysThatStillHaveAPositionStay) {
    PaletteConfiguration palette = paletteAwaitingMetadata();
    palette.runningApplicationClaimMetadata = {{kCustomKey, {"com.example.custom", "Custom", {}}},
                                               {"customAppId:T3RoZXI=", {"com.example.other", "Other", {}}}};
    // Both maps hold one key with a position and one without, so each has something to keep and
    // something to lose.
    palette.deferredRunningApplicationClaimExclusions = {{kCustomKey, {"com.example.custom"}},
                                                         {"com.example.gone", {"com.example.gone"}}};

    pruneClaimData(palette);

    // The size is asserted before begin() is dereferenced, which would be undefined on an empty
    // map.
    ASSERT_EQ(palette.runningApplicationClaimMetadata.size(), 1u);
    EXPECT_EQ(palette.runningApplicationClaimMetadata.begin()->first, kCustomKey);
    ASSERT_EQ(palette.deferredRunningApplicationClaimExclusions.size(), 1u);
    EXPECT_EQ(palette.deferredRunningApplicationClaimExclusions.begin()->first, kCustomKey);
}

} // namespace
} // namespace zelmar::testing
