/*
 * Checks how launches are handed out from scratch to pinned application items and to position
 * claims. Items take the earliest launch still free for their application, and so do claims, but a
 * claim whose application is pinned gets none. The resulting snapshot identifies launches by
 * RunningApplicationLifetime values.
 */
#include "layout/content/running/fresh_application_ownership.h"

#include <gtest/gtest.h>

#include "support/palette/palette_content_fixtures.h"

namespace zelmar {
namespace {

using namespace test_support;

PaletteApplicationOwnershipSnapshot ownership(const PaletteConfiguration& palette,
                                              const std::vector<ResolvedItem>& resolved,
                                              const std::vector<RunningApplicationDescriptor>& running) {
    // The function takes pointers to the items, so resolved has to stay alive and unchanged during
    // the call.
    std::vector<const ResolvedItem*> items;
    for (const ResolvedItem& item : resolved) {
        items.push_back(&item);
    }
    return freshApplicationOwnership(palette, items, running);
}

TEST(FreshApplicationOwnership, ItemsTakeTheEarliestLaunchesInConfigurationOrderThenClaimsInKeyOrder) {
    PaletteConfiguration palette;
    // The configured order is item 2, then item 1, the reverse of the resolved list below, and it
    // decides who chooses first.
    palette.items = {pinnedItem(2, PaletteItemKind::app, "Second"), pinnedItem(1, PaletteItemKind::app, "First")};
    palette.runningApplicationPositions = {{"com.example.mail", 1}, {"com.example.MAIL", 2}, {"com.example.pinned", 3}};
    const std::vector<ResolvedItem> resolved{
        resolvedItem(pinnedItem(1, PaletteItemKind::app, "First"), "com.example.pinned"),
        resolvedItem(pinnedItem(2, PaletteItemKind::app, "Second"), "com.example.pinned"),
        resolvedItem(pinnedItem(3, PaletteItemKind::app, "Unconfigured"), "com.example.pinned")};
    // The third argument orders the launches, and the list is not sorted by it: process 10 (2) is
    // earlier than 30 (9), and process 20 (3) earlier than 40 (7).
    const std::vector<RunningApplicationDescriptor> running{runningApplication("com.example.pinned", 30, 9, "Pinned"),
                                                            runningApplication("com.example.pinned", 10, 2, "Pinned"),
                                                            runningApplication("com.example.mail", 40, 7, "Mail"),
                                                            runningApplication("com.example.mail", 20, 3, "Mail")};

    const PaletteApplicationOwnershipSnapshot snapshot = ownership(palette, resolved, running);

    // Item 2 takes process 10 and item 1 process 30. Item 3 is resolved but not configured, so it
    // has no entry.
    EXPECT_EQ(snapshot.applicationItemHolders, (std::map<Uuid, RunningApplicationLifetime>{
                                                   {uuidNumber(2), RunningApplicationLifetime::of(running[1])},
                                                   {uuidNumber(1), RunningApplicationLifetime::of(running[0])}}));
    // A claim whose application is pinned is ignored; "com.example.MAIL" sorts first.
    EXPECT_EQ(snapshot.customClaimHolders,
              (ClaimHolders{{"com.example.MAIL", RunningApplicationLifetime::of(running[3])},
                            {"com.example.mail", RunningApplicationLifetime::of(running[2])}}));
    EXPECT_TRUE(snapshot.supersededBackgroundApplications.empty());
}

TEST(FreshApplicationOwnership, AnUnsettledApplicationFillsAClaimByItsBundleIdentifier) {
    PaletteConfiguration palette;
    palette.runningApplicationPositions = {{"com.example.tool", 1}};
    RunningApplicationDescriptor pending = runningApplication("com.example.tool", 10, 1, "Tool");
    pending.applicationCustomizationOverride = ApplicationCustomizationOverride::pending();

    // The customization is still pending, so no custom identity is known and the bundle identifier
    // has to match the claim.
    EXPECT_EQ(ownership(palette, {}, {pending}).customClaimHolders,
              (ClaimHolders{{"com.example.tool", RunningApplicationLifetime::of(pending)}}));
    // A claim without a running application leaves no entry at all.
    EXPECT_EQ(ownership(palette, {}, {}), PaletteApplicationOwnershipSnapshot{});
}

} // namespace
} // namespace zelmar
