/*
 * Checks which applications stay observed after a synchronize and which reported changes reach the
 * handler. The fixture's factory keeps the application, report callback and observation of each
 * one it makes in made, so a test can raise changes by hand and look in received for what arrived.
 * Changes pass through a manual executor, so they stay queued until the test runs it.
 */
#include "running/monitor/sources/workspace_application_observations.h"

#include "foundation/async/executors/manual_executor.h"
#include "support/running/monitor_pass_fixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zelmar {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::workspaceApplication;

class WorkspaceApplicationObservationsTest : public ::testing::Test {
protected:
    struct Made {
        platform::RunningApplicationRef application;
        WorkspaceApplicationObservations::ChangeHandler report;
        std::shared_ptr<ApplicationObservation> observation;
    };

    WorkspaceApplicationObservations::Synchronization
    synchronize(const std::vector<platform::RunningApplicationRef>& applications) {
        return observations.synchronize(
            applications, [this](const platform::RunningApplicationRef& application, ApplicationChange change) {
                received.emplace_back(application, change);
            });
    }

    ManualExecutor executor;
    std::vector<Made> made;
    std::vector<std::pair<platform::RunningApplicationRef, ApplicationChange>> received;
    // Declared after executor, made and received because its callbacks use them. Members are
    // destroyed in reverse order, so this one goes while the others still exist.
    WorkspaceApplicationObservations observations{[this](const platform::RunningApplicationRef& application,
                                                         WorkspaceApplicationObservations::ChangeHandler report) {
                                                      auto observation = ApplicationObservation::make([] {}, executor);
                                                      made.push_back({application, std::move(report), observation});
                                                      return observation;
                                                  },
                                                  executor};
};

TEST_F(WorkspaceApplicationObservationsTest, ChangesArriveOnTheMainExecutorWhileTheirObjectLives) {
    const auto first = workspaceApplication(501, "com.example.first");
    auto gone = workspaceApplication(502, "com.example.gone");
    synchronize({first, gone});
    ASSERT_EQ(made.size(), 2u);

    made[0].report(ApplicationChange::processIdentifier);
    made[1].report(ApplicationChange::eligibility);
    EXPECT_THAT(received, IsEmpty());
    synchronize({first});
    // The entry in made and the local gone are both strong references. Both must be released
    // before the executor runs, or the second application would still be alive when its queued
    // change is handled.
    made[1].application.reset();
    gone.reset();
    executor.runUntilIdle();

    EXPECT_THAT(received,
                ElementsAre(std::pair{platform::RunningApplicationRef(first), ApplicationChange::processIdentifier}));
}

TEST_F(WorkspaceApplicationObservationsTest, EndedObservationsAnswerTheirLastIdentityAndListedObjectsStayIndexed) {
    const auto kept = workspaceApplication(501, "com.example.kept");
    const auto quit = workspaceApplication(502, "com.example.quit");
    const auto terminated = workspaceApplication(503, "com.example.terminated");
    terminated->isTerminated = true;
    synchronize({kept, quit});
    const RunningApplicationIdentity identity{"com.example.quit", 502, std::nullopt, std::nullopt};
    // The last identity is planted by hand, so that ending this record has a known value to return
    // in endedIdentities.
    for (auto& [identifier, record] : observations.records()) {
        if (record.application == quit) {
            record.lastIdentity = identity;
        }
    }

    const auto synchronized = synchronize({kept, terminated});

    EXPECT_THAT(synchronized.endedIdentities, ElementsAre(identity));
    // Both applications passed in count as listed, but the terminated one gets no record, which
    // leaves one.
    EXPECT_EQ(synchronized.listed.size(), 2u);
    EXPECT_EQ(observations.records().size(), 1u);
    EXPECT_FALSE(made[1].observation->isActive());
    EXPECT_TRUE(observations.identities().contains(objectIdentity(kept)));
    EXPECT_FALSE(observations.identities().contains(objectIdentity(quit)));

    // stop ends the observation of kept as well, which the synchronize above had left running.
    observations.stop();
    EXPECT_THAT(observations.records(), IsEmpty());
    EXPECT_EQ(observations.identities().size(), 0u);
    EXPECT_FALSE(made[0].observation->isActive());
}

} // namespace
} // namespace zelmar
