#include "minimize/tracking/zelmar_vek_minimization_timeout_configuration.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using Reason = ZelmarVekMinimizationDiagnostics::Reason;

TEST(TimeoutConfigurationTest, OnlyAnUnexpectedCodeMakesTheFailureAnError) {
    ZelmarVekMinimizationTimeoutConfiguration configuration;
    configuration.record(platform::kAXErrorSuccess, observationTimeout);
    EXPECT_EQ(configuration.failure(), std::nullopt);

    configuration.record(platform::kAXErrorCannotComplete, commandTimeout);
    ASSERT_TRUE(configuration.failure());
    EXPECT_EQ(configuration.failure()->level, LogLevel::debug);

    configuration.record(platform::kAXErrorFailure, commandTimeout);
    configuration.record(platform::kAXErrorInvalidUIElement, observationTimeout);
    const auto failure = configuration.failure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->level, LogLevel::error);
    EXPECT_EQ(failure->reasons, (std::set<Reason>{{Reason::Kind::axError, platform::kAXErrorFailure},
                                                  {Reason::Kind::axError, platform::kAXErrorCannotComplete},
                                                  {Reason::Kind::axError, platform::kAXErrorInvalidUIElement}}));
    // Two codes for 0.5 s, one entry; the shorter time-out first although it failed last.
    EXPECT_EQ(failure->details, "Setting AX messaging timeout failed, requested milliseconds={50.000, 500.000}");
}

TEST(TimeoutConfigurationTest, SecondsPrintAsWritten) {
    EXPECT_EQ(shortestDecimal(observationTimeout), "0.05");
    EXPECT_EQ(shortestDecimal(commandTimeout), "0.5");
    EXPECT_EQ(shortestDecimal(1), "1");
}

} // namespace
} // namespace zelmar
