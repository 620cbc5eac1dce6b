#include "minimize/tracking/window_monitor_fixture.h"
#include "minimize/tracking/zelmar_vek_minimization_window_reader.h"

#include "platform/sim/faults.h"
#include "platform/sim/windows/world_accessibility.h"
#include "platform/sim/windows/world_minimizing.h"
#include "platform/sim/windows/world_windows.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace zelmar {
namespace {

using platform::AXElement;
using Reader = ZelmarVekMinimizationWindowReader;
using Diagnostics = ZelmarVekMinimizationDiagnostics;

class WindowReaderTest : public WindowMonitorTest {
protected:
    void SetUp() override {
        WindowMonitorTest::SetUp();
        monitor = Monitor::create(options());
        admit({browser(), std::nullopt, "Browser", std::nullopt, std::string("com.example.Browser")});
    }

    // Tracks the application, its diagnostics' lines being the reader's reports.
    void admit(const ZelmarVekMinimizationApplication& application) {
        EXPECT_TRUE(onMonitor([this, application](Monitor& running) {
            const Uuid generation = Uuid::random();
            running.setApplicationObservation(
                browser(), {application,
                            generation,
                            std::make_unique<Diagnostics>(
                                application, generation, [] { return 0.0; },
                                [this](const Diagnostics::Event& event) { events.push_back(eventText(event)); }),
                            host.accessibility->applicationElement(browser()),
                            nullptr,
                            {},
                            {}});
        }));
    }

    platform::WindowNumber open(Rect frame, std::string title = "Start") {
        platform::sim::SimWindowOptions made;
        made.frame = frame;
        made.title = std::move(title);
        made.style = platform::sim::SimWindowStyle::standard();
        return world->windows().open(browser(), made);
    }

    // Observes a window on the monitor thread and answers its observation, if it got one.
    std::optional<Monitor::WindowObservation> observe(platform::WindowNumber number, Reader::PassState& pass,
                                                      ZelmarVekMinimizedWindowID* id = nullptr) {
        std::optional<Monitor::WindowObservation> observed;
        EXPECT_TRUE(onMonitor([&](Monitor& running) {
            Reader reader(running);
            const ZelmarVekMinimizedWindowID window =
                reader.observeWindow({browser(), number}, number, browser(), pass);
            if (id) {
                *id = window;
            }
            if (const auto found = running.windows().find(window); found != running.windows().end()) {
                observed = found->second;
            }
        }));
        return observed;
    }

    // The kind, the scope's kind and name, the level and the details.
    static std::string eventText(const Diagnostics::Event& event) {
        static constexpr std::array<const char*, 9> scopes{
            "membership", "nativeIdentity", "initialWindowState", "discoveryTimeout", "timeoutConfiguration",
            "observer",   "registration",   "attribute",          "geometry"};
        std::string text = event.kind.text() + " | " + scopes.at(static_cast<std::size_t>(event.scope.kind));
        if (!event.scope.name.empty()) {
            text += " " + event.scope.name;
        }
        return text + " | " + std::string(logLevelName(event.level)) + " | " + event.failure.details;
    }

    std::vector<std::string> events;
};

TEST_F(WindowReaderTest, AWindowIsObservedWithItsButtonFrameAndTitleUnderOneIdentity) {
    const platform::WindowNumber number = open(Rect(100, 80, 640, 400), "Groceries");
    Reader::PassState pass;
    ZelmarVekMinimizedWindowID first;
    const auto observed = observe(number, pass, &first);
    ASSERT_TRUE(observed);
    EXPECT_EQ(observed->snapshot.title, "Groceries");
    ASSERT_TRUE(observed->snapshot.frame);
    EXPECT_TRUE(observed->snapshot.frame->equalTo(Rect(100, 80, 640, 400)));
    EXPECT_FALSE(observed->snapshot.isMinimized);
    EXPECT_TRUE(observed->snapshot.canMinimize);
    EXPECT_TRUE(observed->button);
    EXPECT_TRUE(observed->snapshot.buttonFrame);
    EXPECT_EQ(pass.minimizedStates.at(first), false);

    ZelmarVekMinimizedWindowID second;
    observe(number, pass, &second);
    EXPECT_EQ(second, first);
}

TEST_F(WindowReaderTest, AFrameOfThreePointsIsNoFrameAndNoFailure) {
    struct Case {
        double width;
        bool hasFrame;
    };
    for (const Case each : {Case{3, false}, Case{3.5, true}}) {
        const platform::WindowNumber number = open(Rect(100, 80, 640, 400));
        const AXElement element{browser(), number};
        world->accessibility().setAttribute(element, "AXSize", platform::AXValue(Size{each.width, 100}));
        std::optional<Rect> frame;
        std::string outcome;
        EXPECT_TRUE(onMonitor([&](Monitor& running) {
            const auto read = Reader(running).readFrame(element, Diagnostics::Target::windowOf({}));
            frame = read.value;
            outcome = read.outcome.outcomeCase == Diagnostics::Outcome::Case::verified ? "verified" : "other";
        }));
        EXPECT_EQ(frame.has_value(), each.hasFrame) << each.width;
        EXPECT_EQ(outcome, "verified");
    }
}

TEST_F(WindowReaderTest, MalformedValuesAreFailuresThatNameTheirType) {
    const platform::WindowNumber number = open(Rect(100, 80, 640, 400));
    const AXElement element{browser(), number};
    Reader::PassState pass;
    const auto first = observe(number, pass);
    ASSERT_TRUE(first && first->button);
    EXPECT_TRUE(events.empty());

    // A window that briefly reports a malformed position keeps its last frame; its button, whose
    // enabled state is a number, can no longer be minimized with.
    world->accessibility().setAttribute(element, "AXPosition", platform::AXValue(std::string("left")));
    world->accessibility().setAttribute(*first->button, "AXEnabled", platform::AXValue(std::int64_t{1}));
    const auto second = observe(number, pass);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->snapshot.frame, first->snapshot.frame);
    EXPECT_FALSE(second->snapshot.canMinimize);
    EXPECT_EQ(events, (std::vector<std::string>{
                          "degraded | attribute AXEnabled | error | Reading AXEnabled returned a malformed Boolean, "
                          "CF type 22",
                          "degraded | geometry | error | AXPosition did not contain an AXValue"}));
}

TEST_F(WindowReaderTest, AButtonThatCannotBeReadIsKeptAndAReplacedOneEndsItsEpisodes) {
    const platform::WindowNumber number = open(Rect(100, 80, 640, 400));
    Reader::PassState pass;
    const auto first = observe(number, pass);
    ASSERT_TRUE(first && first->button);
    std::optional<AXElement> keptButton;
    std::optional<AXElement> button;
    EXPECT_TRUE(onMonitor([&](Monitor& running) {
        Reader reader(running);
        const ZelmarVekMinimizedWindowID id = running.windows().begin()->first;
        const Reader::RawRead failed{std::nullopt, platform::kAXErrorCannotComplete,
                                     Diagnostics::Outcome::unassessed()};
        const Reader::Button afterFailure = reader.verifyMinimizeButton(failed, first->button, id);
        button = afterFailure.button;
        keptButton = afterFailure.lastVerifiedButton;
        // An open problem of the old button's frame ends when another button element turns up.
        running.applications().at(browser()).diagnostics->record(
            Diagnostics::Scope::geometry(Diagnostics::Target::buttonOf(id)),
            Diagnostics::Failure{{}, LogLevel::debug, "frame"}, {});
        const AXElement replacement{browser(), first->button->token + 1000};
        reader.verifyMinimizeButton(
            {platform::AXValue(replacement), platform::kAXErrorSuccess, Diagnostics::Outcome::verified()},
            first->button, id);
    }));
    EXPECT_FALSE(button);
    EXPECT_EQ(keptButton, first->button);
    EXPECT_EQ(events,
              (std::vector<std::string>{
                  "degraded | attribute AXMinimizeButton | debug | Reading AXMinimizeButton, observation "
                  "timeout 0.05 s",
                  "degraded | geometry | debug | frame", "ended, reason=targetReplaced | geometry | debug | frame",
                  "recovered | attribute AXMinimizeButton | debug | Reading AXMinimizeButton, observation "
                  "timeout 0.05 s"}));
}

TEST_F(WindowReaderTest, AWindowThatCannotBeMinimizedSaysSo) {
    const platform::WindowNumber readOnly = open(Rect(100, 80, 640, 400));
    world->accessibility().setMinimizedSettable(readOnly, false);
    const platform::WindowNumber minimized = open(Rect(200, 80, 640, 400));
    world->minimizing().minimize(minimized);
    executor.runUntilIdle();
    clock.advance(world->minimizing().effectDuration());
    executor.runUntilIdle();
    Reader::PassState pass;
    const auto first = observe(readOnly, pass);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->snapshot.canMinimize);
    const auto second = observe(minimized, pass);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->snapshot.isMinimized);
    EXPECT_FALSE(second->snapshot.canMinimize);
    // Without a Space query the membership is unknown, and the window is still offered.
    EXPECT_EQ(second->hasAssignedSpace, std::nullopt);
    EXPECT_TRUE(second->inputTarget());
}

TEST_F(WindowReaderTest, ANewWindowWhoseStateCannotBeReadHasNoObservationAndJoinsThePassFailure) {
    const platform::WindowNumber number = open(Rect(100, 80, 640, 400));
    world->faults()
        .on("Accessibility.copyAttribute", std::to_string(browser()))
        .fail(Error{"AX", platform::kAXErrorFailure, "", "", {}, {}, {}})
        .times(1);
    Reader::PassState pass;
    ZelmarVekMinimizedWindowID id;
    EXPECT_FALSE(observe(number, pass, &id));
    EXPECT_EQ(id.windowID, number);
    EXPECT_EQ(pass.newWindowReasons,
              (std::set<Diagnostics::Reason>{{Diagnostics::Reason::Kind::axError, platform::kAXErrorFailure}}));
    EXPECT_EQ(pass.newWindowLevel, LogLevel::error);
    EXPECT_TRUE(events.empty());
}

TEST_F(WindowReaderTest, ATitleTheWindowListKnowsIsNotReadAndEndsTheTitleProblem) {
    const platform::WindowNumber number = open(Rect(100, 80, 640, 400), "Accessibility title");
    const AXElement element{browser(), number};
    world->accessibility().setAttribute(element, "AXTitle", platform::AXValue(std::int64_t{5}));
    Reader::PassState pass;
    const auto first = observe(number, pass);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->snapshot.title, "");
    pass.windowListNames[number] = "Window server title";
    const auto second = observe(number, pass);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->snapshot.title, "Window server title");
    EXPECT_EQ(events,
              (std::vector<std::string>{
                  "degraded | attribute AXTitle | error | Reading AXTitle returned a malformed string, CF type 22",
                  "ended, reason=fallbackNotNeeded | attribute AXTitle | notice | Reading AXTitle returned a "
                  "malformed string, CF type 22"}));
}

TEST_F(WindowReaderTest, ARoleReadRestoresTheObservationTimeOut) {
    const platform::WindowNumber number = open(Rect(100, 80, 640, 400));
    Reader::RoleResult role;
    ZelmarVekMinimizationTimeoutConfiguration configuration;
    EXPECT_TRUE(onMonitor([&](Monitor& running) {
        role = Reader(running).readRole({browser(), number}, 0.02F, configuration);
    }));
    EXPECT_EQ(role.kind, Reader::RoleResult::Kind::value);
    EXPECT_EQ(role.role, "AXWindow");
    EXPECT_EQ(configuration.failure(), std::nullopt);
    EXPECT_EQ(
        std::chrono::duration_cast<std::chrono::milliseconds>(world->accessibility().timeout({browser(), number})),
        std::chrono::milliseconds(50));
}

TEST_F(WindowReaderTest, AFailedIdentityIsDescribedWithTheKnownWindowsOfItsElement) {
    using Discovery = ZelmarVekMinimizationDiscovery;
    const AXElement listed{browser(), 99};
    std::vector<Discovery::Entry> entries;
    for (std::uint64_t token = 1; token <= 3; ++token) {
        entries.push_back({{browser(), token}, false, Discovery::RoleResult::value("AXWindow")});
    }
    entries.push_back({listed, false, Discovery::RoleResult::value("AXWindow")});
    const std::unordered_map<ZelmarVekMinimizedWindowID, AXElement> knownWindows{
        {{browser(), std::nullopt, 42, Uuid::random()}, listed},
        {{browser(), std::nullopt, 7, Uuid::random()}, listed},
        {{browser(), std::nullopt, 8, Uuid::random()}, AXElement{browser(), 1}}};
    Discovery::Evidence evidence;
    EXPECT_TRUE(onMonitor([&](Monitor& running) {
        Reader reader(running);
        const Discovery::IdentityResult gone{Discovery::IdentityResult::Kind::unavailable, 0,
                                             platform::kAXErrorInvalidUIElement};
        const Discovery::IdentityResult zero{Discovery::IdentityResult::Kind::malformed, 0, 0};
        reader.recordIdentityResult(entries[3], gone, evidence, entries, knownWindows);
        reader.recordIdentityResult(entries[0], Discovery::IdentityResult{Discovery::IdentityResult::Kind::valid, 8, 0},
                                    evidence, entries, knownWindows);
        reader.recordIdentityResult(entries[1], zero, evidence, entries, knownWindows);
        reader.recordIdentityResult(entries[2], zero, evidence, entries, knownWindows);
    }));
    EXPECT_EQ(evidence.identityResults.size(), 4U);
    EXPECT_EQ(evidence.candidateDescriptions,
              (std::vector<std::string>{"entry=3, root=false, role=AXWindow, retainedIDs=7/42, retainedCount=2, "
                                        "result: AX error -25202",
                                        "entry=1, root=false, role=AXWindow, retainedIDs=none, retainedCount=0, "
                                        "result: invalid zero window ID"}));
}

TEST_F(WindowReaderTest, AWindowsNativeNumberComesThroughTheIdentityBridge) {
    const platform::WindowNumber number = open(Rect(100, 80, 640, 400));
    const platform::WindowNumber unnumbered = open(Rect(200, 80, 640, 400));
    world->accessibility().removeWindowNumber(unnumbered);
    std::pair<platform::AXError, platform::WindowNumber> numbered;
    std::pair<platform::AXError, platform::WindowNumber> zero;
    ZelmarVekMinimizationTimeoutConfiguration configuration;
    EXPECT_TRUE(onMonitor([&](Monitor& running) {
        Reader reader(running);
        numbered = reader.queryNativeWindowID({browser(), number}, configuration);
        zero = reader.queryNativeWindowID({browser(), unnumbered}, configuration);
    }));
    EXPECT_EQ(numbered, std::make_pair(platform::kAXErrorSuccess, number));
    EXPECT_EQ(zero.second, 0U);
    EXPECT_EQ(configuration.failure(), std::nullopt);
}

TEST_F(WindowReaderTest, WithoutAnAnswerFromAccessibilityTheSameProcessTellsWhetherItIsHidden) {
    platform::RunningApplicationRef record = host.runningApplications->runningApplication(browser());
    ASSERT_TRUE(record);
    auto hiddenRecord = std::make_shared<platform::RunningApplication>(*record);
    hiddenRecord->isHidden = true;
    hiddenRecord->launchDate = std::chrono::system_clock::time_point(std::chrono::seconds(1000));
    monitor->stop();
    monitor->join();
    Monitor::Options made = options();
    made.runningApplication = [hiddenRecord](platform::Pid) { return hiddenRecord; };
    monitor = Monitor::create(std::move(made));
    world->accessibility().setAttribute(host.accessibility->applicationElement(browser()), "AXHidden", std::nullopt);

    struct Case {
        const char* name;
        std::optional<std::chrono::system_clock::time_point> launchDate;
        std::optional<bool> hidden;
    };
    for (const Case& each :
         {Case{"same launch", hiddenRecord->launchDate, true}, Case{"no launch date", std::nullopt, std::nullopt},
          Case{"another launch", std::chrono::system_clock::time_point(std::chrono::seconds(5)), std::nullopt}}) {
        admit({browser(), each.launchDate, "Browser", std::nullopt, std::string("com.example.Browser")});
        std::optional<bool> hidden;
        EXPECT_TRUE(onMonitor([&](Monitor& running) {
            hidden = Reader(running).readApplicationHidden(running.applications().at(browser()));
        }));
        EXPECT_EQ(hidden, each.hidden) << each.name;
    }
}

TEST_F(WindowReaderTest, AnIdentityRefusedForWantOfAccessIsTheCapabilityFailure) {
    using Discovery = ZelmarVekMinimizationDiscovery;
    const Discovery::Entry entry{
        {browser(), 5}, false, Discovery::RoleResult::unavailable(platform::kAXErrorAPIDisabled)};
    Discovery::Evidence evidence;
    EXPECT_TRUE(onMonitor(
        [&](Monitor& running) { Reader(running).recordIdentityResult(entry, std::nullopt, evidence, {entry}, {}); }));
    const std::lock_guard lock(*mutex);
    EXPECT_EQ(capabilityFailures, (std::vector<std::string>{std::string(Monitor::accessibilityLost)}));
}

} // namespace
} // namespace zelmar
