/*
 * Feeds scripted window lists to a discovery and checks which known windows one pass keeps, which
 * it forgets and when it distrusts the list. Application plays the inspected process: its
 * operations() hands reconcile a set of callbacks that answer from the scripted members and log
 * what they are told. The evidence gathered by those callbacks and the outcome returned by
 * reconcile then go to the static report, which turns them into diagnostics events. A test
 * therefore scripts the answers first, reconciles next and reports last, with entries, evidence
 * and outcome of the same pass.
 */
#include "minimize/tracking/zelmar_vek_minimization_discovery.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace zelmar {
namespace {

using Discovery = ZelmarVekMinimizationDiscovery;
using Diagnostics = ZelmarVekMinimizationDiagnostics;
using platform::AXElement;
using platform::AXError;
using platform::WindowNumber;

// Shared by elements, identities and the diagnostics, so nothing in these tests is turned away for
// belonging to another process.
constexpr platform::Pid pid = 40;

AXElement element(std::uint64_t token) {
    return {pid, token};
}

// The role is already resolved to AXWindow, which lets reconcile go on to the identity query; the
// token must then be scripted in Application::identities.
Discovery::Entry window(std::uint64_t token) {
    return {element(token), false, Discovery::RoleResult::value("AXWindow")};
}

// Draws a new random Uuid on each call, so two calls with the same number give different
// generations. Tests keep the result in a variable and compare with that.
ZelmarVekMinimizedWindowID known(WindowNumber number) {
    return {pid, std::nullopt, number, Uuid::random()};
}

// The refresh pass's operations over a scripted application.
struct Application {
    // Keyed by element token. The lookup uses at(), so a query for a token that was not scripted
    // throws and fails the test.
    std::map<std::uint64_t, std::pair<AXError, WindowNumber>> identities;
    // Visible unless a test says otherwise; nullopt plays a state that could not be determined.
    std::optional<bool> hidden = false;
    std::vector<ZelmarVekMinimizedWindowID> forgotten;
    std::vector<WindowNumber> observed;
    std::map<WindowNumber, ZelmarVekMinimizedWindowID> identityOf;
    // Filled by the first operation while reconcile runs and read by report afterwards.
    Discovery::Evidence evidence;

    // The callbacks capture this, so the Application has to stay in place until reconcile returns.
    // They are matched by position: note an entry, query its identity, take the list of numbers,
    // resolve a number to an identity, tell the hidden state, forget a window.
    Discovery::Operations operations() {
        return {
            [this](const Discovery::Entry&, const std::optional<Discovery::IdentityResult>& result) {
                // A call without a result leaves the evidence untouched, so identityResults counts
                // queries and not entries.
                if (result) {
                    evidence.identityResults.push_back(*result);
                    // Descriptions stop at two while results go on being collected; report can
                    // then count the failures that were left out.
                    if (result->kind != Discovery::IdentityResult::Kind::valid &&
                        evidence.candidateDescriptions.size() < 2) {
                        // The size is read after the push above, so numbering starts at 1 and
                        // valid results count too: a failure that follows one valid result becomes
                        // "candidate 2".
                        evidence.candidateDescriptions.push_back("candidate " +
                                                                 std::to_string(evidence.identityResults.size()));
                    }
                }
            },
            [this](const AXElement& listed) { return identities.at(listed.token); },
            [](const std::vector<WindowNumber>&) {},
            [this](const AXElement&, WindowNumber number) {
                observed.push_back(number);
                const auto found = identityOf.find(number);
                return found != identityOf.end() ? found->second : known(number);
            },
            [this] { return hidden; },
            [this](const ZelmarVekMinimizedWindowID& id) { forgotten.push_back(id); },
        };
    }
};

TEST(DiscoveryTest, AnEmptyListForgetsKnownWindowsOnlyOfAVisibleApplication) {
    struct Case {
        const char* name;
        std::optional<bool> hidden;
        bool forgets;
    };
    // An empty list proves that windows are gone only if the application is known to be visible.
    // Hidden and unknown both leave the question open, so the known window stays.
    for (const Case each : {Case{"visible", false, true}, Case{"hidden", true, false},
                            Case{"hidden state unknown", std::nullopt, false}}) {
        Application application;
        application.hidden = each.hidden;
        const ZelmarVekMinimizedWindowID first = known(5);
        Discovery discovery;
        const Discovery::Outcome outcome = discovery.reconcile({}, {{first, element(5)}}, application.operations());
        // The three results move together: the visible case gives true, one forgotten and none
        // retained; the other two give false, none forgotten and one retained.
        EXPECT_EQ(outcome.removesMissingWindows, each.forgets) << each.name;
        EXPECT_EQ(application.forgotten.size(), each.forgets ? 1U : 0U) << each.name;
        EXPECT_EQ(outcome.retainedWindows.size(), each.forgets ? 0U : 1U) << each.name;
    }
}

TEST(DiscoveryTest, AnUntrustworthyListForgetsNothing) {
    // Entries that cast doubt on the whole list: the application's own element, another element
    // with the application role, and roles whose check ran out of budget, failed or came back
    // malformed. None of them is element 5, so the known window is missing from each list.
    const std::vector<Discovery::Entry> untrusted{
        {element(0), true, Discovery::RoleResult::value("AXApplication")},
        {element(9), false, Discovery::RoleResult::value("AXApplication")},
        {element(9), false, {Discovery::RoleResult::Kind::budgetExceeded, {}, 0}},
        {element(9), false, Discovery::RoleResult::unavailable(platform::kAXErrorCannotComplete)},
        {element(9), false, {Discovery::RoleResult::Kind::malformed, {}, 0}},
    };
    for (const Discovery::Entry& entry : untrusted) {
        // Hidden keeps its default of false here, so it is the doubtful entry and not the hidden
        // state that protects the known window.
        Application application;
        Discovery discovery;
        const ZelmarVekMinimizedWindowID first = known(5);
        const Discovery::Outcome outcome =
            discovery.reconcile({entry}, {{first, element(5)}}, application.operations());
        EXPECT_FALSE(outcome.removesMissingWindows);
        EXPECT_TRUE(application.forgotten.empty());
        EXPECT_TRUE(outcome.retainedWindows.contains(first));
        // The flag stays on the discovery after the pass, which is why each entry gets a new one.
        EXPECT_TRUE(discovery.hasUnverifiedWindowElements);
    }
}

TEST(DiscoveryTest, ASheetIsNeitherQueriedNorKeepsAWindowAlive) {
    Application application;
    const ZelmarVekMinimizedWindowID sheetWindow = known(5);
    Discovery discovery;
    // Element 5 is both listed and known, yet a sheet role is a definite answer: the list stays
    // trustworthy and the window behind the element counts as gone. No identity is scripted, so a
    // query would throw.
    const Discovery::Outcome outcome =
        discovery.reconcile({{element(5), false, Discovery::RoleResult::value("AXSheet")}}, {{sheetWindow, element(5)}},
                            application.operations());
    EXPECT_TRUE(application.evidence.identityResults.empty());
    EXPECT_FALSE(discovery.hasUnverifiedWindowElements);
    EXPECT_TRUE(outcome.removesMissingWindows);
    EXPECT_EQ(application.forgotten, (std::vector<ZelmarVekMinimizedWindowID>{sheetWindow}));
}

TEST(DiscoveryTest, AnElementThatNowStandsForAnotherWindowForgetsTheOldOne) {
    Application application;
    // The element known as window 7 now answers with number 8.
    application.identities[7] = {platform::kAXErrorSuccess, 8};
    const ZelmarVekMinimizedWindowID old = known(7);
    Discovery discovery;
    const Discovery::Outcome outcome = discovery.reconcile({window(7)}, {{old, element(7)}}, application.operations());
    EXPECT_EQ(application.observed, (std::vector<WindowNumber>{8}));
    EXPECT_EQ(application.forgotten, (std::vector<ZelmarVekMinimizedWindowID>{old}));
    // Window 8 comes in through the observing operation and is not among the retained ones, which
    // concern windows known before the pass.
    EXPECT_TRUE(outcome.retainedWindows.empty());

    // A failed query keeps the known window whose element is still listed.
    Application failing;
    // The zero beside the error is no answer, so it must not be read as the element having changed
    // its window.
    failing.identities[7] = {platform::kAXErrorCannotComplete, 0};
    Discovery again;
    again.reconcile({window(7)}, {{old, element(7)}}, failing.operations());
    EXPECT_TRUE(failing.forgotten.empty());
}

TEST(DiscoveryTest, OnlyZerosWithoutAFailureJudgeTheIdentityFacilityMalformed) {
    Application zeros;
    for (std::uint64_t token : {1, 2, 3}) {
        // Success with number 0 is an answer that names no window. Three of three such answers
        // point at the query itself and not at a single element.
        zeros.identities[token] = {platform::kAXErrorSuccess, 0};
    }
    Discovery discovery;
    EXPECT_TRUE(discovery.reconcile({window(1), window(2), window(3)}, {}, zeros.operations()).malformedCapability);

    // The copy brings the three zeros along, and its own operations() binds to the copy. Replacing
    // token 2 leaves zero, failure, zero, and that one failure is enough to withhold the
    // judgement.
    Application oneFails = zeros;
    oneFails.identities[2] = {platform::kAXErrorFailure, 0};
    Discovery again;
    EXPECT_FALSE(again.reconcile({window(1), window(2), window(3)}, {}, oneFails.operations()).malformedCapability);
}

class DiscoveryReportTest : public ::testing::Test {
protected:
    // The sink appends to events, a member constructed after this one, so nothing may be recorded
    // while the diagnostics is being constructed. The clock stands at 0.0.
    Diagnostics diagnostics{{pid, std::nullopt, "Notes", std::nullopt, std::nullopt},
                            Uuid::random(),
                            [] { return 0.0; },
                            [this](const Diagnostics::Event& event) { events.push_back(event); }};
    std::vector<Diagnostics::Event> events;
};

TEST_F(DiscoveryReportTest, FailedIdentitiesShowTwoCandidatesAndCountTheRest) {
    Application application;
    std::vector<Discovery::Entry> entries;
    for (std::uint64_t token = 1; token <= 5; ++token) {
        application.identities[token] = {platform::kAXErrorCannotComplete, 0};
        entries.push_back(window(token));
    }
    Discovery discovery;
    const Discovery::Outcome outcome = discovery.reconcile(entries, {}, application.operations());
    Discovery::report(diagnostics, entries, application.evidence, outcome, {});
    // Five failures of one kind make one event, and with no unverified entry there is none for
    // window membership.
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0].scope.text(), "native window identity");
    EXPECT_EQ(events[0].level, LogLevel::debug);
    // Five results were collected and two described, so 5 - 2 = 3 are reported as omitted.
    EXPECT_EQ(events[0].failure.details,
              "nativeIdentityQueries=5, failedIdentityQueries=5, unverifiedEntries=0, malformedCapability=false, "
              "candidates=[candidate 1 | candidate 2], omittedCandidates=3");
}

TEST_F(DiscoveryReportTest, UnverifiedEntriesAreDescribedOnceEach) {
    Application application;
    application.hidden = true;
    const Discovery::Entry exhausted{element(4), false, {Discovery::RoleResult::Kind::budgetExceeded, {}, 0}};
    // The same element appears twice with the same exhausted role check.
    const std::vector<Discovery::Entry> entries{exhausted, exhausted};
    Discovery discovery;
    const ZelmarVekMinimizedWindowID first = known(4);
    const Discovery::Outcome outcome = discovery.reconcile(entries, {{first, element(4)}}, application.operations());
    Discovery::report(diagnostics, entries, application.evidence, outcome, {first});
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0].scope.text(), "window membership");
    EXPECT_EQ(events[0].level, LogLevel::debug);
    EXPECT_EQ(events[0].impact, (Diagnostics::Impact{1, 1, 0}));
    // Both entries are counted, but their descriptions are equal, so the evidence holds the text
    // once. No identity was queried, which also keeps a native identity event from appearing.
    EXPECT_EQ(events[0].failure.details,
              "entries=2, unverifiedEntries=2, nativeIdentityQueries=0, removesMissingWindows=false, "
              "entryEvidence=[root=false, role validation budget exhausted, native ID not queried]");
}

TEST_F(DiscoveryReportTest, AHealthyPassEndsEveryOpenProblem) {
    // Opens one problem of each kind, so that the healthy pass has something to end in all four
    // scopes.
    for (const auto kind : {Diagnostics::Scope::Kind::membership, Diagnostics::Scope::Kind::nativeIdentity,
                            Diagnostics::Scope::Kind::discoveryTimeout, Diagnostics::Scope::Kind::initialWindowState}) {
        diagnostics.record(Diagnostics::Scope::of(kind), Diagnostics::Failure{{}, LogLevel::debug, ""}, {});
    }
    // Drops whatever the opening itself emitted; only the closing events are compared below.
    events.clear();
    Application application;
    application.identities[1] = {platform::kAXErrorSuccess, 11};
    Discovery discovery;
    const Discovery::Outcome outcome = discovery.reconcile({window(1)}, {}, application.operations());
    Discovery::report(diagnostics, {window(1)}, application.evidence, outcome, {});
    std::vector<std::string> kinds;
    for (const auto& event : events) {
        kinds.push_back(event.kind.text() + " " + event.scope.text());
    }
    // The order counts as well. The initial window state is cleared and not recovered: the
    // discovery supersedes that problem without showing that the failed read works again.
    EXPECT_EQ(kinds,
              (std::vector<std::string>{"recovered window membership", "recovered native window identity",
                                        "recovered discovery messaging timeout",
                                        "cleared after authoritative discovery initial window minimized state"}));
}

} // namespace
} // namespace zelmar
