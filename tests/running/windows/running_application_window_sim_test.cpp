#include "running/windows/running_application_window_monitor.h"
#include "running/windows/zelmar_vek_running_application_window_source.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/dock/world_dock.h"
#include "platform/sim/system/permissions/world_permissions.h"
#include "platform/sim/windows/world_accessibility.h"
#include "platform/sim/windows/world_desktop.h"
#include "platform/sim/windows/world_windows.h"
#include "support/sim/sim_world_fixture.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <chrono>

namespace zelmar {
namespace {

using namespace std::chrono_literals;
using platform::Pid;
using platform::sim::SimWindowOptions;

const Uuid kMain = Uuid::fromString("00000000-0000-0000-0000-0000000000A1").value();
const Uuid kSide = Uuid::fromString("00000000-0000-0000-0000-0000000000B2").value();

const std::vector<RunningApplicationWindowDisplay> kDisplays{
    {kMain, Rect(0, 0, 1440, 900), 24},
    {kSide, Rect(1440, 0, 1920, 1080), 0},
};

using Presence = std::map<std::int32_t, bool>;

Error axError(platform::AXError code) {
    Error error;
    error.domain = "AX";
    error.code = code;
    return error;
}

Task<void> collect(Task<std::vector<RunningApplicationWindow>> read,
                   std::shared_ptr<std::vector<RunningApplicationWindow>> into) {
    *into = co_await std::move(read);
}

// Windows of simulated applications read through the window server and Accessibility, as the
// monitor's default source reads them.
class SimulatedWindowSourceTest : public platform::sim::SimWorldTest {
protected:
    // Without the windows the default scenario opens at start: the tests list those they open.
    void SetUp() override {
        platform::sim::Scenario scenario = platform::sim::defaultScenario();
        scenario.windows.clear();
        createWorld(scenario);
        browser = pidOf("com.example.Browser");
        mail = pidOf("com.example.Mail");
        terminal = pidOf("com.example.Terminal");
        source = makeDefaultRunningApplicationWindowSource(host.windowServer, host.accessibility,
                                                           host.runningApplications, executor, terminal);
    }

    Pid pidOf(std::string_view identifier) { return world->apps().process(identifier)->processIdentifier; }

    platform::WindowNumber open(Pid pid, Rect frame, bool onScreen = true) {
        const platform::WindowNumber number =
            world->windows().open(pid, SimWindowOptions{frame, onScreen, 0, "Window"});
        EXPECT_NE(number, 0U);
        return number;
    }

    std::vector<RunningApplicationWindow> read() {
        auto windows = std::make_shared<std::vector<RunningApplicationWindow>>();
        (void)spawn(executor, collect(source->windows(), windows));
        executor.runUntilIdle();
        return *windows;
    }

    std::optional<bool> isOpen(platform::WindowNumber number) {
        for (const RunningApplicationWindow& window : read()) {
            if (window.id == number) {
                return window.isOpen;
            }
        }
        ADD_FAILURE() << "window " << number << " is not listed";
        return std::nullopt;
    }

    Pid browser = 0;
    Pid mail = 0;
    Pid terminal = 0;
    std::shared_ptr<RunningApplicationWindowSourcing> source;
};

TEST_F(SimulatedWindowSourceTest, ListsWindowsFrontToBackWithTheirOwnersAndFrames) {
    const auto back = open(browser, Rect(100, 100, 800, 600));
    const auto front = open(mail, Rect(1500, 200, 600, 400));
    const std::vector<RunningApplicationWindow> windows = read();
    ASSERT_EQ(windows.size(), 4U);
    EXPECT_EQ(windows[0], (RunningApplicationWindow{front, mail, Rect(1500, 200, 600, 400), true, 0, std::nullopt}));
    EXPECT_EQ(windows[1].id, back);
    EXPECT_EQ(windows[1].processIdentifier, browser);
    // Behind every window, the desktop windows that draw the wallpaper.
    EXPECT_EQ(windows[2].processIdentifier, world->dock().pid());
    EXPECT_EQ(windows[3].processIdentifier, platform::sim::kWindowManagerPid);
    EXPECT_EQ(windows[3].layer, platform::windowLevel(platform::WindowLevelKey::desktop));
}

TEST_F(SimulatedWindowSourceTest, SettlesOffScreenWindowsFromTheAccessibilityWindowList) {
    const auto minimized = open(browser, Rect(100, 100, 800, 600));
    const auto orderedOut = open(browser, Rect(200, 100, 800, 600));
    const auto hidden = open(mail, Rect(300, 100, 800, 600));
    ASSERT_TRUE(world->windows().setMinimized(minimized, true));
    ASSERT_TRUE(world->windows().setOnScreen(orderedOut, false));
    ASSERT_TRUE(world->windows().setApplicationHidden(mail, true));

    EXPECT_EQ(isOpen(minimized), true);
    EXPECT_EQ(isOpen(orderedOut), false);
    EXPECT_EQ(isOpen(hidden), std::nullopt);
}

TEST_F(SimulatedWindowSourceTest, LeavesWindowsOfOwnAndNonRegularProcessesUnsettled) {
    const auto own = open(terminal, Rect(100, 100, 800, 600), false);
    const auto accessory = open(browser, Rect(100, 100, 800, 600), false);
    ASSERT_TRUE(world->apps().setActivationPolicy(browser, platform::ActivationPolicy::accessory));
    EXPECT_EQ(isOpen(own), std::nullopt);
    EXPECT_EQ(isOpen(accessory), std::nullopt);
}

TEST_F(SimulatedWindowSourceTest, AProcessThatFailsAccessibilityKeepsItsWindowsAndIsLoggedOncePerFailure) {
    const auto failing = open(browser, Rect(100, 100, 800, 600), false);
    const auto answering = open(mail, Rect(100, 100, 800, 600), false);
    world->faults()
        .on("Accessibility.copyAttribute", std::to_string(browser))
        .fail(axError(platform::kAXErrorCannotComplete))
        .always();
    LogCapture logs;
    EXPECT_EQ(isOpen(failing), std::nullopt);
    EXPECT_EQ(isOpen(answering), false);
    const std::vector<std::string> messages = logs.messages("windows");
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages[0], "Open-window validation for PID " + std::to_string(browser) +
                               " is unavailable: Reading AXHidden returned -25204 or an invalid hidden state");
}

TEST_F(SimulatedWindowSourceTest, WithoutTrustOrWindowNumbersTheListPassesUnchanged) {
    const auto window = open(browser, Rect(100, 100, 800, 600), false);
    world->permissions().setGranted(platform::sim::Permission::accessibility, false);
    EXPECT_EQ(isOpen(window), std::nullopt);

    world->permissions().setGranted(platform::sim::Permission::accessibility, true);
    world->windows().setWindowNumberResolvable(false);
    LogCapture logs;
    EXPECT_EQ(isOpen(window), std::nullopt);
    EXPECT_EQ(isOpen(window), std::nullopt);
    EXPECT_EQ(
        logs.messages("windows"),
        std::vector<std::string>{
            "Accessibility window validation is unavailable because _AXUIElementGetWindow could not be resolved"});
}

TEST_F(SimulatedWindowSourceTest, AnUnreadableWindowListReadsEmptyAndIsLogged) {
    open(browser, Rect(100, 100, 800, 600));
    world->faults().on("WindowServer.copyWindowInfo").fail(Error{});
    LogCapture logs;
    EXPECT_TRUE(read().empty());
    EXPECT_EQ(logs.messages("windows"), std::vector<std::string>{"Could not read the Core Graphics window list"});
    EXPECT_EQ(read().size(), 3U) << "the browser's window and the two desktop windows";
}

// The simulated Accessibility with one step of a process's read replaced: the time-out's answer,
// or an attribute's.
class ScriptedAccessibility final : public platform::Accessibility {
public:
    using Read = std::function<std::optional<platform::AXAttributeResult>(std::string_view attribute)>;

    explicit ScriptedAccessibility(std::shared_ptr<platform::Accessibility> inner) : inner_(std::move(inner)) {}

    platform::AXError timeoutError = platform::kAXErrorSuccess;
    Read read;

    bool isProcessTrusted() const override { return inner_->isProcessTrusted(); }
    platform::AXElement applicationElement(Pid pid) const override { return inner_->applicationElement(pid); }
    platform::AXPidResult pid(const platform::AXElement& element) const override { return inner_->pid(element); }
    platform::AXError setMessagingTimeout(const platform::AXElement& element, double seconds) override {
        return timeoutError != platform::kAXErrorSuccess ? timeoutError : inner_->setMessagingTimeout(element, seconds);
    }
    platform::AXAttributeResult copyAttribute(const platform::AXElement& element,
                                              std::string_view attribute) const override {
        if (read) {
            if (std::optional<platform::AXAttributeResult> scripted = read(attribute)) {
                return *scripted;
            }
        }
        return inner_->copyAttribute(element, attribute);
    }
    platform::AXMultipleAttributesResult copyMultipleAttributes(const platform::AXElement& element,
                                                                std::span<const std::string_view> attributes,
                                                                bool stopOnError) const override {
        return inner_->copyMultipleAttributes(element, attributes, stopOnError);
    }
    platform::AXSettableResult isAttributeSettable(const platform::AXElement& element,
                                                   std::string_view attribute) const override {
        return inner_->isAttributeSettable(element, attribute);
    }
    platform::AXError setAttribute(const platform::AXElement& element, std::string_view attribute,
                                   const platform::AXValue& value) override {
        return inner_->setAttribute(element, attribute, value);
    }
    platform::AXActionNamesResult copyActionNames(const platform::AXElement& element) const override {
        return inner_->copyActionNames(element);
    }
    platform::AXError performAction(const platform::AXElement& element, std::string_view action) override {
        return inner_->performAction(element, action);
    }
    platform::AXElementResult elementAtPosition(const platform::AXElement& application, Point point) const override {
        return inner_->elementAtPosition(application, point);
    }
    bool hasWindowNumber() const override { return inner_->hasWindowNumber(); }
    platform::AXWindowNumberResult windowNumber(const platform::AXElement& element) const override {
        return inner_->windowNumber(element);
    }
    platform::AXObserverResult createObserver(Pid pid, ObserverCallback callback) override {
        return inner_->createObserver(pid, std::move(callback));
    }
    platform::AXError addNotification(const std::shared_ptr<platform::AXObserver>& observer,
                                      const platform::AXElement& element, std::string_view notification) override {
        return inner_->addNotification(observer, element, notification);
    }
    platform::AXError removeNotification(const std::shared_ptr<platform::AXObserver>& observer,
                                         const platform::AXElement& element, std::string_view notification) override {
        return inner_->removeNotification(observer, element, notification);
    }
    void addToRunLoop(const std::shared_ptr<platform::AXObserver>& observer, std::shared_ptr<RunLoop> loop) override {
        inner_->addToRunLoop(observer, std::move(loop));
    }
    void invalidate(const std::shared_ptr<platform::AXObserver>& observer) override { inner_->invalidate(observer); }

private:
    std::shared_ptr<platform::Accessibility> inner_;
};

class ScriptedWindowSourceTest : public SimulatedWindowSourceTest {
protected:
    void SetUp() override {
        SimulatedWindowSourceTest::SetUp();
        scripted = std::make_shared<ScriptedAccessibility>(host.accessibility);
        source = makeDefaultRunningApplicationWindowSource(host.windowServer, scripted, host.runningApplications,
                                                           executor, terminal);
    }

    std::string failureOf(Pid pid, const std::string& failure) const {
        return "Open-window validation for PID " + std::to_string(pid) + " is unavailable: " + failure;
    }

    std::shared_ptr<ScriptedAccessibility> scripted;
};

platform::AXAttributeResult answer(platform::AXError error, std::optional<platform::AXValue> value = std::nullopt) {
    return {error, std::move(value)};
}

TEST_F(ScriptedWindowSourceTest, EachStepOfAReadThatFailsLeavesTheWindowsUnsettledAndSaysWhichStep) {
    const auto window = open(browser, Rect(100, 100, 800, 600), false);
    struct Case {
        std::string name;
        platform::AXError timeoutError;
        std::string_view attribute;
        std::optional<platform::AXAttributeResult> scripted;
        bool withoutNumber;
        std::string failure;
    };
    const std::vector<Case> cases{
        {"time-out refused", platform::kAXErrorFailure, {}, {}, false, "Setting AX messaging timeout returned -25200"},
        {"hidden state fails", 0, platform::kAXHiddenAttribute, answer(platform::kAXErrorCannotComplete), false,
         "Reading AXHidden returned -25204 or an invalid hidden state"},
        {"hidden state is a number", 0, platform::kAXHiddenAttribute, answer(0, std::int64_t{1}), false,
         "Reading AXHidden returned 0 or an invalid hidden state"},
        {"window list fails", 0, platform::kAXWindowsAttribute, answer(platform::kAXErrorCannotComplete), false,
         "Reading AXWindows returned -25204 or an invalid window list"},
        {"window list is text", 0, platform::kAXWindowsAttribute, answer(0, std::string("windows")), false,
         "Reading AXWindows returned 0 or an invalid window list"},
        {"window list holds no element", 0, platform::kAXWindowsAttribute,
         answer(0, std::vector<platform::AXElement>{platform::AXElement{}}), false,
         "AXWindows contained an invalid window element"},
        {"window without a number", 0, {}, {}, true, "Reading an AX window identity returned 0, ID 0"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        scripted->timeoutError = test.timeoutError;
        scripted->read = [&test](std::string_view attribute) {
            return attribute == test.attribute ? test.scripted : std::nullopt;
        };
        if (test.withoutNumber) {
            // A window the list holds, on screen, whose number cannot be had.
            world->accessibility().removeWindowNumber(open(browser, Rect(200, 100, 800, 600)));
        }
        LogCapture logs;
        EXPECT_EQ(isOpen(window), std::nullopt);
        EXPECT_EQ(logs.messages("windows"), std::vector<std::string>{failureOf(browser, test.failure)});
        // Logged once while the process keeps off-screen windows, again after it showed them all.
        EXPECT_EQ(isOpen(window), std::nullopt);
        ASSERT_TRUE(world->windows().setOnScreen(window, true));
        EXPECT_EQ(isOpen(window), std::nullopt);
        ASSERT_TRUE(world->windows().setOnScreen(window, false));
        EXPECT_EQ(isOpen(window), std::nullopt);
        EXPECT_EQ(logs.messages("windows"), std::vector<std::string>(2, failureOf(browser, test.failure)));
        scripted->timeoutError = platform::kAXErrorSuccess;
        scripted->read = nullptr;
    }
}

TEST_F(ScriptedWindowSourceTest, AnApplicationHiddenOrShownDuringTheReadKeepsItsWindowsUnsettledWithoutALine) {
    const auto window = open(browser, Rect(100, 100, 800, 600), false);
    scripted->read = [this](std::string_view attribute) -> std::optional<platform::AXAttributeResult> {
        if (attribute == platform::kAXWindowsAttribute) {
            (void)world->windows().setApplicationHidden(browser, !world->windows().isApplicationHidden(browser));
        }
        return std::nullopt;
    };
    LogCapture logs;
    EXPECT_EQ(isOpen(window), std::nullopt);
    EXPECT_EQ(isOpen(window), std::nullopt);
    EXPECT_TRUE(logs.messages("windows").empty());
    scripted->read = nullptr;
    EXPECT_EQ(isOpen(window), false) << "shown again, the unlisted window is not open";
}

class SimulatedWindowMonitorTest : public SimulatedWindowSourceTest {
protected:
    void SetUp() override {
        SimulatedWindowSourceTest::SetUp();
        monitor = RunningApplicationWindowMonitor::create(executor, executor, source,
                                                          RunningApplicationWindowMonitor::continuousSleep(clock));
    }

    void TearDown() override { monitor.reset(); }

    // The applications present on `display`; the owners of the desktop windows (the Dock and the
    // window manager), which cover every display, are left out.
    Presence on(const Uuid& display) const {
        Presence presence = monitor->snapshot().value().processVisibilityByDisplayRecordID.at(display);
        presence.erase(world->dock().pid());
        presence.erase(platform::sim::kWindowManagerPid);
        return presence;
    }

    std::shared_ptr<RunningApplicationWindowMonitor> monitor;
};

TEST_F(SimulatedWindowMonitorTest, ShowsEachProcessOnTheDisplaysItsWindowsAreOn) {
    open(browser, Rect(100, 100, 800, 600));
    const auto minimized = open(mail, Rect(1600, 100, 800, 600));
    open(mail, Rect(200, 200, 800, 600));
    ASSERT_TRUE(world->windows().setMinimized(minimized, true));

    monitor->updatePolling(RunningApplicationWindowPollingConfiguration{kDisplays, {browser, mail}, 10});
    executor.runUntilIdle();
    EXPECT_EQ(on(kMain), (Presence{{browser, true}, {mail, true}}));
    EXPECT_EQ(on(kSide), (Presence{{mail, false}}));
}

TEST_F(SimulatedWindowMonitorTest, AHiddenApplicationStaysPresentWhereItWasSeen) {
    open(mail, Rect(100, 100, 800, 600));
    monitor->updatePolling(RunningApplicationWindowPollingConfiguration{kDisplays, {mail}, 10});
    executor.runUntilIdle();
    EXPECT_EQ(on(kMain), (Presence{{mail, true}}));

    ASSERT_TRUE(world->windows().setApplicationHidden(mail, true));
    clock.advance(1s, executor);
    EXPECT_EQ(on(kMain), (Presence{{mail, false}}));
}

TEST_F(SimulatedWindowMonitorTest, AnApplicationThatQuitsBetweenPollsLeavesTheSnapshot) {
    open(browser, Rect(100, 100, 800, 600));
    open(mail, Rect(1600, 100, 800, 600));
    monitor->updatePolling(RunningApplicationWindowPollingConfiguration{kDisplays, {browser, mail}, 10});
    executor.runUntilIdle();
    ASSERT_EQ(on(kSide), (Presence{{mail, true}}));

    ASSERT_TRUE(world->apps().quit(mail));
    clock.advance(1s, executor);
    EXPECT_EQ(on(kMain), (Presence{{browser, true}}));
    EXPECT_TRUE(on(kSide).empty());
}

} // namespace
} // namespace zelmar
