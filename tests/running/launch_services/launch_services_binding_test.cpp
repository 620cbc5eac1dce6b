/*
 * Tests how the binding is loaded from a simulated dynamic loader in which symbols can be removed,
 * hold null or fail to open. Loading opens the framework, then the BSM library, and then looks up
 * symbols in a fixed order. A missing required piece ends the load with one error and closes both
 * libraries. Missing optional pieces cost just their feature and are announced in a notice. The
 * tests read these outcomes from the log, the recorded loader calls and the number of open
 * handles.
 */
#include "running/launch_services/launch_services_binding.h"

#include "support/running/launch_services_registry_fixture.h"

#include <cerrno>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zelmar {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Binding = LaunchServicesBinding;

class LaunchServicesBindingTest : public test_support::LaunchServicesRegistryTest {
protected:
    std::optional<Binding> load() { return Binding::load(*services); }
    // Counts the recorded lookups of one symbol. Zero shows that loading stopped before it got
    // that far.
    std::size_t lookUps(std::string_view symbol) const {
        std::size_t count = 0;
        for (const auto& call : world->calls().named("PrivateApplicationServices.symbol")) {
            count += call.arguments.at(0) == symbol ? 1 : 0;
        }
        return count;
    }
};

TEST_F(LaunchServicesBindingTest, BindsEveryPieceQuietlyAndKeepsBothLibrariesOpen) {
    auto binding = load();

    ASSERT_TRUE(binding.has_value());
    EXPECT_THAT(binding->unavailableExitedApplicationSymbols(), IsEmpty());
    EXPECT_TRUE(binding->functions().copyMatchingApplicationsWithItems.has_value());
    EXPECT_EQ(binding->metadataKeys().wantsAttention, "kLSApplicationDesiresAttentionKey");
    // Counted while the binding is still held in the local variable: the function pointers and
    // keys come from these libraries, so they stay open with it.
    EXPECT_EQ(services->openHandleCount(), 2u);
    EXPECT_THAT(logs.messages("app"), IsEmpty());
    const auto opens = world->calls().named("PrivateApplicationServices.open");
    // Fatal, because the next two checks index into the calls. The framework has to be opened
    // before BSM.
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_THAT(opens[0].arguments, ElementsAre(std::string(Binding::kFrameworkPath), "5"));
    EXPECT_THAT(opens[1].arguments, ElementsAre(std::string(Binding::kBSMPath), "5"));
}

TEST_F(LaunchServicesBindingTest, RequestsTwelveKeysWithTheBundleIdentifierFourth) {
    auto binding = load();

    ASSERT_TRUE(binding.has_value());
    // Pins the order as well as the content, with the bundle identifier at index 3.
    EXPECT_THAT(binding->requestedMetadataKeys(),
                ElementsAre("kLSAuditTokenKey", "kLSApplicationTypeKey", "kLSBundlePathKey", "CFBundleIdentifier",
                            "kLSDisplayNameKey", "kLSExecutablePathKey", "kLSApplicationIsHiddenKey",
                            "kLSApplicationInStoppedStateKey", "kLSApplicationDesiresAttentionKey",
                            "kLSApplicationExitedButHasRemainingCoalitionPIDsOrNonForegroundChildrenApplicationsKey",
                            "kLSApplicationCoalitionIDKey", "kLSPIDKey"));
}

TEST_F(LaunchServicesBindingTest, WithoutTheAttentionKeyElevenKeysAreRequestedAndTheLossIsAnnouncedOnce) {
    // The symbol exists here but its variable holds null, which is treated like a missing export.
    world->faults().on("PrivateApplicationServices.nullKey", "_kLSApplicationDesiresAttentionKey");

    auto binding = load();

    ASSERT_TRUE(binding.has_value());
    EXPECT_EQ(binding->requestedMetadataKeys().size(), 11u);
    // Dropping the attention key leaves 12 - 1 = 11 keys. It stood ninth, so the entries before
    // it, including the bundle identifier at index 3, do not shift.
    EXPECT_EQ(binding->requestedMetadataKeys()[3], "CFBundleIdentifier");
    EXPECT_THAT(binding->unavailableExitedApplicationSymbols(), IsEmpty());
    EXPECT_THAT(appMessages(LogLevel::notice),
                ElementsAre("Private LaunchServices attention notifications are unavailable. Missing export: "
                            "_kLSApplicationDesiresAttentionKey. Ordinary running-application observation remains "
                            "enabled"));
    EXPECT_THAT(appMessages(LogLevel::error), IsEmpty());
}

TEST_F(LaunchServicesBindingTest, OnlyTheCoalitionKeyMissingSwitchesOffTheExitedQuery) {
    // This key serves the exited query, so its loss switches that query off. It was also one of
    // the twelve requested keys, which leaves eleven; the other keys are still requested.
    removeSymbol("_kLSApplicationCoalitionIDKey");

    auto binding = load();

    ASSERT_TRUE(binding.has_value());
    EXPECT_THAT(binding->unavailableExitedApplicationSymbols(), ElementsAre("_kLSApplicationCoalitionIDKey"));
    EXPECT_EQ(binding->requestedMetadataKeys().size(), 11u);
    EXPECT_THAT(appMessages(LogLevel::notice),
                ElementsAre("Private LaunchServices exited-application queries are unavailable. Missing exports: "
                            "_kLSApplicationCoalitionIDKey. Ordinary running-application observation remains "
                            "enabled"));
}

TEST_F(LaunchServicesBindingTest, AllFiveExitedQueryPiecesMissingAreNamedInOrder) {
    // The symbols are removed in another order than the message lists them, so the expected text
    // shows that the binding's own order is used.
    for (const char* symbol :
         {"_kLSApplicationCoalitionIDKey", "_LSCopyMatchingApplicationsWithItems",
          "_kLSApplicationExitedButHasRemainingCoalitionPIDsOrNonForegroundChildrenApplicationsKey",
          "_kLSApplicationForegroundTypeKey"}) {
        removeSymbol(symbol);
    }
    // The fifth piece is present but null, while the other four are absent. All five end up in the
    // same single notice, unlike required pieces, where the first missing one ends the load.
    world->faults().on("PrivateApplicationServices.nullKey",
                       "_kLSApplicationCopyMatchingApplicationsIncludeExitedApplicationsKey");

    auto binding = load();

    ASSERT_TRUE(binding.has_value());
    EXPECT_THAT(appMessages(LogLevel::notice),
                ElementsAre("Private LaunchServices exited-application queries are unavailable. Missing exports: "
                            "_LSCopyMatchingApplicationsWithItems, _kLSApplicationForegroundTypeKey, "
                            "_kLSApplicationCopyMatchingApplicationsIncludeExitedApplicationsKey, "
                            "_kLSApplicationExitedButHasRemainingCoalitionPIDsOrNonForegroundChildrenApplicationsKey, "
                            "_kLSApplicationCoalitionIDKey. Ordinary running-application observation remains "
                            "enabled"));
    EXPECT_THAT(appMessages(LogLevel::error), IsEmpty());
}

struct MissingRequiredPiece {
    const char* symbol;
    const char* message;
    // Looked up after the missing one in the binding's order, so never reached.
    const char* notLookedUp;
};

// Builds on the binding fixture, so the parameterized cases can use the same load and lookUps
// helpers.
class LaunchServicesMissingPieceTest : public LaunchServicesBindingTest,
                                       public ::testing::WithParamInterface<MissingRequiredPiece> {};

TEST_P(LaunchServicesMissingPieceTest, NamesOnlyTheFirstMissingPieceAndClosesBothLibraries) {
    const MissingRequiredPiece& piece = GetParam();
    removeSymbol(piece.symbol);

    EXPECT_FALSE(load().has_value());

    EXPECT_THAT(appMessages(LogLevel::error), ElementsAre(piece.message));
    // A lookup of the later symbol would mean that loading went on after the failure.
    EXPECT_EQ(lookUps(piece.notLookedUp), 0u);
    EXPECT_EQ(services->openHandleCount(), 0u);
    EXPECT_THAT(appMessages(LogLevel::notice), IsEmpty());
}

// The pairs also record the lookup order: the last function is followed by the first metadata key,
// and the required PID key comes before the optional foreground type key. The symbols serve as
// case names, which works because they consist of letters and underscores. A change in the lookup
// order may require new third values here.
INSTANTIATE_TEST_SUITE_P(
    Binding, LaunchServicesMissingPieceTest,
    ::testing::Values(
        MissingRequiredPiece{"_LSCopyRunningApplicationArray",
                             "Function is unavailable in private LaunchServices: _LSCopyRunningApplicationArray",
                             "_LSCopyApplicationInformation"},
        MissingRequiredPiece{"audit_token_to_pid", "Function is unavailable in BSM: audit_token_to_pid",
                             "_LSScheduleNotificationOnQueueWithBlock"},
        MissingRequiredPiece{"_LSModifyNotification",
                             "Function is unavailable in private LaunchServices: _LSModifyNotification",
                             "_LSUnscheduleNotificationFunction"},
        MissingRequiredPiece{"_LSUnscheduleNotificationFunction",
                             "Function is unavailable in private LaunchServices: _LSUnscheduleNotificationFunction",
                             "_kLSAuditTokenKey"},
        MissingRequiredPiece{"_kLSApplicationIsHiddenKey",
                             "Private LaunchServices metadata key is unavailable: _kLSApplicationIsHiddenKey",
                             "_kLSApplicationInStoppedStateKey"},
        MissingRequiredPiece{"_kLSPIDKey", "Private LaunchServices metadata key is unavailable: _kLSPIDKey",
                             "_kLSApplicationForegroundTypeKey"}),
    [](const ::testing::TestParamInfo<MissingRequiredPiece>& info) { return std::string(info.param.symbol); });

TEST_F(LaunchServicesBindingTest, AKeyVariableHoldingNullCountsAsMissing) {
    // The export is found but its value is null. For a required key this ends the load with the
    // same message as an absent symbol.
    world->faults().on("PrivateApplicationServices.nullKey", "_kLSAuditTokenKey");

    EXPECT_FALSE(load().has_value());

    EXPECT_THAT(appMessages(LogLevel::error),
                ElementsAre("Private LaunchServices metadata key is unavailable: _kLSAuditTokenKey"));
    EXPECT_EQ(services->openHandleCount(), 0u);
}

TEST_F(LaunchServicesBindingTest, WithoutTheBSMLibraryNothingIsCreatedAndTheFrameworkIsClosedAgain) {
    // The fault is tied to the BSM path, so the framework opens first and then has to be closed
    // again when the second open fails.
    world->faults()
        .on("PrivateApplicationServices.open", std::string(Binding::kBSMPath))
        .fail(Error::posix(ENOENT, "image not found"));

    EXPECT_FALSE(load().has_value());

    EXPECT_THAT(appMessages(LogLevel::error), ElementsAre("Failed to load the BSM library: image not found"));
    EXPECT_EQ(services->openHandleCount(), 0u);
    // No symbol is looked up until both libraries are open.
    EXPECT_EQ(world->calls().count("PrivateApplicationServices.symbol"), 0u);
}

TEST_F(LaunchServicesBindingTest, AFrameworkThatFailsToLoadWithoutLoaderTextIsReportedAsUnknown) {
    // An error without text still needs a readable reason in the log, so a fixed phrase takes its
    // place.
    world->faults().on("PrivateApplicationServices.open", std::string(Binding::kFrameworkPath)).fail(Error());

    EXPECT_FALSE(load().has_value());

    EXPECT_THAT(appMessages(LogLevel::error),
                ElementsAre("Failed to load private LaunchServices framework: unknown dynamic-loader error"));
    // One open call means that BSM was not tried after the framework failed.
    EXPECT_EQ(world->calls().count("PrivateApplicationServices.open"), 1u);
    EXPECT_EQ(services->openHandleCount(), 0u);
}

} // namespace
} // namespace zelmar
