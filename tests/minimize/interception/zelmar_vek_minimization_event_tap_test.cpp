#include "minimize/interception/zelmar_vek_minimization_event_tap.h"

#include "support/sim/sim_world_fixture.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/faults.h"
#include "platform/sim/input/world_input.h"
#include "platform/sim/input/world_keyboard.h"
#include "platform/sim/input/world_taps.h"
#include "platform/sim/system/permissions/world_permissions.h"
#include "platform/sim/windows/window_chrome.h"
#include "platform/sim/windows/world_minimizing.h"
#include "platform/sim/windows/world_windows.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zelmar {
namespace {

using namespace std::chrono_literals;
using platform::ModifierFlags;
using platform::sim::WindowButton;
using Tap = ZelmarVekMinimizationEventTap;

class EventTapTest : public platform::sim::SimWorldTest {
protected:
    void SetUp() override {
        SimWorldTest::SetUp();
        for (const auto permission :
             {platform::sim::Permission::accessibility, platform::sim::Permission::screenRecording}) {
            world->permissions().setGranted(permission, true);
        }
        window = openWindow(Rect(100, 80, 640, 400));
        tap =
            std::make_unique<Tap>(Tap::Options{*host.eventTaps, *host.accessibility, *host.permissions, clock,
                                               world->windows().ownPid(), std::make_shared<RecordingListener>(*this)});
    }

    // Records what the tap says under the fixture's lock.
    class RecordingListener final : public ZelmarVekMinimizationTapListener {
    public:
        explicit RecordingListener(EventTapTest& test) : test_(test) {}
        void minimizeRequested(const ZelmarVekMinimizationRequest& request) override {
            const std::lock_guard lock(test_.mutex);
            test_.requests.push_back(request);
            test_.requestArrived.notify_all();
        }
        void interceptionFailed() override {
            const std::lock_guard lock(test_.mutex);
            ++test_.interceptionFailures;
        }
        void keyboardLayoutRequested(std::uint32_t type) override {
            const std::lock_guard lock(test_.mutex);
            test_.layoutRequests.push_back(type);
        }

    private:
        EventTapTest& test_;
    };

    void TearDown() override {
        tap.reset();
        SimWorldTest::TearDown();
    }

    platform::Pid browser() { return world->apps().process("com.example.Browser")->processIdentifier; }

    platform::WindowNumber openWindow(Rect frame) {
        platform::sim::SimWindowOptions options;
        options.frame = frame;
        options.title = "Start";
        options.style = platform::sim::SimWindowStyle::standard();
        return world->windows().open(browser(), options);
    }

    ZelmarVekMinimizationInputTarget target(platform::WindowNumber number) {
        const Rect frame = world->windows().window(number)->frame;
        ZelmarVekMinimizationInputTarget made;
        made.snapshot.id = {browser(), std::nullopt, number, Uuid::random()};
        made.snapshot.application = {browser(), std::nullopt, "Browser", std::nullopt, "com.example.Browser"};
        made.snapshot.frame = frame;
        made.snapshot.canMinimize = true;
        made.snapshot.buttonFrame = platform::sim::windowButtonFrame(frame, WindowButton::minimize);
        made.element = {browser(), number};
        const auto button = host.accessibility->copyAttribute(made.element, platform::kAXMinimizeButtonAttribute);
        made.button = std::get<platform::AXElement>(*button.value);
        return made;
    }

    // Runs `body` on the tap thread after everything sent before, and waits for it.
    template <typename Body> void onTap(Body body) {
        std::promise<void> done;
        tap->perform([&](Tap::Core& core) {
            body(core);
            done.set_value();
        });
        done.get_future().wait();
    }
    void settle() {
        onTap([](Tap::Core&) {});
    }

    void intercept() {
        tap->setTargets({target(window)});
        tap->setFrontmostApplication(browser(), std::string("com.example.Browser"));
        tap->setInterceptionEnabled(true);
        settle();
    }

    Point buttonPoint(platform::WindowNumber number) {
        const Rect frame =
            platform::sim::windowButtonFrame(world->windows().window(number)->frame, WindowButton::minimize);
        return appKitPointFromWindowServer(Point(frame.midX(), frame.midY()), world->windows().primaryHeight());
    }

    bool minimizesNatively() {
        executor.runUntilIdle();
        return world->minimizing().transition(window).has_value() || world->windows().window(window)->minimized;
    }

    std::vector<ZelmarVekMinimizationRequest> takenRequests() {
        settle();
        const std::lock_guard lock(mutex);
        return requests;
    }

    std::shared_ptr<platform::EventTap> platformTap() {
        for (const auto& candidate : world->input().taps().list()) {
            if (candidate->options().location == platform::TapLocation::annotatedSession) {
                return candidate;
            }
        }
        return nullptr;
    }

    platform::WindowNumber window = 0;
    std::unique_ptr<Tap> tap;
    std::mutex mutex;
    std::condition_variable requestArrived;
    std::vector<ZelmarVekMinimizationRequest> requests;
    int interceptionFailures = 0;
    std::vector<std::uint32_t> layoutRequests;
};

TEST_F(EventTapTest, AClickOnATrackedMinimizeButtonIsSwallowedAndSentAtTheRelease) {
    intercept();
    world->input().setModifiers(ModifierFlags{ModifierFlags::option});
    world->input().click(buttonPoint(window));
    const auto sent = takenRequests();
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].id.windowID, window);
    EXPECT_TRUE(sent[0].modifiers.contains(ModifierFlags::option));
    EXPECT_FALSE(minimizesNatively());
}

TEST_F(EventTapTest, AReleaseOutsideTheButtonCancelsTheClick) {
    intercept();
    const Point button = buttonPoint(window);
    world->input().drag({button, Point(button.x + 200, button.y - 200)});
    EXPECT_TRUE(takenRequests().empty());
    EXPECT_FALSE(minimizesNatively());
}

TEST_F(EventTapTest, WithoutInterceptionTheSystemMinimizes) {
    tap->setTargets({target(window)});
    settle();
    world->input().click(buttonPoint(window));
    EXPECT_TRUE(takenRequests().empty());
    EXPECT_TRUE(minimizesNatively());
}

TEST_F(EventTapTest, EnablingTwiceMakesOneTapAndDisablingRemovesIt) {
    intercept();
    tap->setInterceptionEnabled(true);
    settle();
    EXPECT_EQ(world->input().taps().list().size(), 1U);
    tap->setInterceptionEnabled(false);
    onTap([](Tap::Core& core) { EXPECT_FALSE(core.hasTap()); });
    EXPECT_TRUE(world->input().taps().list().empty());
}

TEST_F(EventTapTest, AFailedTapCreationIsLoggedAndReported) {
    world->input().taps().failCreate(1);
    const LogCapture log;
    tap->setInterceptionEnabled(true);
    settle();
    EXPECT_EQ(interceptionFailures, 1);
    EXPECT_EQ(log.messages("windows"),
              std::vector<std::string>{"Minimization input: Creating the active minimization event tap failed"});
    // The next enabling tries again.
    tap->setInterceptionEnabled(true);
    onTap([](Tap::Core& core) { EXPECT_TRUE(core.hasTap()); });
}

TEST_F(EventTapTest, ATapDisabledBySecureInputComesBackWhenSecureInputEnds) {
    intercept();
    world->input().taps().setSecureInput(true);
    world->input().taps().disable(platformTap(), platform::kTapDisabledByTimeout);
    settle();
    clock.advance(Tap::kSecureInputLook);
    settle();
    // Still off while the password field has focus.
    EXPECT_FALSE(host.eventTaps->isEnabled(platformTap()));

    world->input().taps().setSecureInput(false);
    clock.advance(Tap::kSecureInputLook);
    settle();
    EXPECT_TRUE(host.eventTaps->isEnabled(platformTap()));
    world->input().click(buttonPoint(window));
    EXPECT_EQ(takenRequests().size(), 1U);
    EXPECT_FALSE(minimizesNatively());
}

TEST_F(EventTapTest, ATapDisabledWithoutSecureInputIsEnabledAtOnce) {
    intercept();
    world->input().taps().disable(platformTap(), platform::kTapDisabledByUserInput);
    settle();
    EXPECT_TRUE(host.eventTaps->isEnabled(platformTap()));
}

TEST_F(EventTapTest, CommandMTakesTheFocusedWindowByTheLayoutsKey) {
    ASSERT_TRUE(world->keyboard().select("AZERTY"));
    intercept();
    tap->setKeyboardLayout(readMinimizationKeyboardLayout(*host.keyboardLayouts, std::nullopt));
    settle();
    world->input().makeKey(window);
    world->input().setModifiers(ModifierFlags{ModifierFlags::command});
    // The US key of m types a comma here and passes.
    world->input().key(46);
    EXPECT_TRUE(takenRequests().empty());
    world->input().key(41);
    world->input().setModifiers(ModifierFlags{});
    const auto sent = takenRequests();
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].id.windowID, window);
    EXPECT_EQ(sent[0].frontmostWindowID, sent[0].id);
    onTap([](Tap::Core& core) { EXPECT_FALSE(core.state().gesture.isInProgress()); });
}

// An application with no focused window to offer is not a failed lookup; other answers are.
TEST_F(EventTapTest, CommandMWithoutAFocusedWindowToReadPassesAndOnlyRealFailuresAreLogged) {
    intercept();
    tap->setKeyboardLayout(readMinimizationKeyboardLayout(*host.keyboardLayouts, std::nullopt));
    world->input().makeKey(window);
    settle();
    struct Case {
        platform::AXError error;
        bool logged;
    };
    for (const Case& c : {Case{platform::kAXErrorNoValue, false}, Case{platform::kAXErrorCannotComplete, false},
                          Case{platform::kAXErrorAttributeUnsupported, false}, Case{platform::kAXErrorFailure, true}}) {
        const LogCapture log;
        world->faults()
            .on("Accessibility.copyAttribute", std::to_string(browser()))
            .fail(Error{"AX", c.error, "", "", {}, {}, {}});
        world->input().setModifiers(ModifierFlags{ModifierFlags::command});
        world->input().key(46);
        world->input().setModifiers(ModifierFlags{});
        EXPECT_TRUE(takenRequests().empty()) << c.error;
        const std::vector<std::string> lines = log.messages("windows");
        const bool failed = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("Reading focused window failed") != std::string::npos;
        });
        EXPECT_EQ(failed, c.logged) << c.error;
        world->faults().clear();
    }
}

TEST_F(EventTapTest, CommandMFollowsThePassthroughListTheModifiersAndTheCompatibilityPolicy) {
    namespace Compatibility = ZelmarVekMinimizationCompatibility;
    intercept();
    tap->setKeyboardLayout(readMinimizationKeyboardLayout(*host.keyboardLayouts, std::nullopt));
    world->input().makeKey(window);
    Compatibility::Policy claimsCommandM = Compatibility::Policy::all();
    claimsCommandM.applicationOverrides.emplace("com.example.Browser", Compatibility::Gestures(false, true, {}));
    Compatibility::Policy allowsCommandOption{Compatibility::Gestures(false, true, {{46, 0x180000, true}}), {}};
    struct Case {
        const char* name;
        std::uint64_t modifiers;
        std::string frontmostBundle;
        Compatibility::Policy policy;
        bool secureInput;
        bool taken;
    };
    const std::uint64_t command = ModifierFlags::command;
    const std::vector<Case> cases = {
        {"plain", command, "com.example.Browser", Compatibility::Policy::all(), false, true},
        {"passthrough in any case", command, "COM.ADOBE.PHOTOSHOP", Compatibility::Policy::all(), false, false},
        {"with Shift", command | ModifierFlags::shift, "com.example.Browser", Compatibility::Policy::all(), false,
         false},
        {"with Control", command | ModifierFlags::control, "com.example.Browser", Compatibility::Policy::all(), false,
         false},
        {"with Option", command | ModifierFlags::option, "com.example.Browser", Compatibility::Policy::all(), false,
         true},
        {"claimed for the application", command, "com.example.Browser", claimsCommandM, false, false},
        {"a Command-Option shortcut that minimizes", command | ModifierFlags::option, "com.example.Browser",
         allowsCommandOption, false, true},
        {"secure input", command, "com.example.Browser", Compatibility::Policy::all(), true, false},
    };
    for (const Case& c : cases) {
        tap->setFrontmostApplication(browser(), c.frontmostBundle);
        tap->setCompatibility(c.policy);
        world->input().taps().setSecureInput(c.secureInput);
        settle();
        const std::size_t before = takenRequests().size();
        world->input().setModifiers(ModifierFlags{c.modifiers});
        world->input().key(46);
        world->input().setModifiers(ModifierFlags{});
        const auto sent = takenRequests();
        EXPECT_EQ(sent.size() - before, c.taken ? 1U : 0U) << c.name;
        if (c.taken && sent.size() > before) {
            EXPECT_EQ(sent.back().modifiers.contains(ModifierFlags::option), (c.modifiers & ModifierFlags::option) != 0)
                << c.name;
        }
        onTap([&](Tap::Core& core) { EXPECT_FALSE(core.state().gesture.isInProgress()) << c.name; });
    }
}

TEST_F(EventTapTest, TheSecondPressOfADoubleClickPasses) {
    intercept();
    const Point button = buttonPoint(window);
    world->input().click(button);
    world->input().click(button);
    EXPECT_EQ(takenRequests().size(), 1U);
    EXPECT_TRUE(minimizesNatively());
}

TEST_F(EventTapTest, DisablingDuringASwallowedKeyDrainsUntilItsRelease) {
    intercept();
    tap->setKeyboardLayout(readMinimizationKeyboardLayout(*host.keyboardLayouts, std::nullopt));
    world->input().makeKey(window);
    onTap([](Tap::Core& core) {
        core.state().gesture.swallowedKey = 46;
        core.setInterceptionEnabled(false);
        EXPECT_TRUE(core.hasTap());
        EXPECT_TRUE(core.isDraining());
    });
    clock.advance(Tap::kDrainTime);
    onTap([](Tap::Core& core) { EXPECT_FALSE(core.hasTap()); });
}

TEST_F(EventTapTest, TheButtonHitTestTakesOneTrackedMinimizableButtonUnderThePointer) {
    namespace Compatibility = ZelmarVekMinimizationCompatibility;
    intercept();
    const ZelmarVekMinimizationInputTarget tracked = target(window);
    const auto changed = [&](auto change) {
        ZelmarVekMinimizationInputTarget made = tracked;
        change(made);
        return made;
    };
    Compatibility::Policy leavesTheButton = Compatibility::Policy::all();
    leavesTheButton.applicationOverrides.emplace("com.example.Browser", Compatibility::Gestures(true, false, {}));
    ZelmarVekMinimizationInputTarget twin = tracked;
    twin.snapshot.id.windowID = tracked.snapshot.id.windowID + 1000;
    struct Case {
        const char* name;
        std::vector<ZelmarVekMinimizationInputTarget> targets;
        Compatibility::Policy policy;
        bool taken;
        std::string line;
    };
    const std::string pid = std::to_string(browser());
    const std::vector<Case> cases = {
        {"a tracked window's button", {tracked}, Compatibility::Policy::all(), true, ""},
        {"no tracked window", {}, Compatibility::Policy::all(), false, ""},
        {"a window that cannot be minimized",
         {changed([](auto& made) { made.snapshot.canMinimize = false; })},
         Compatibility::Policy::all(),
         false,
         ""},
        {"no cached button frame",
         {changed([](auto& made) { made.snapshot.buttonFrame.reset(); })},
         Compatibility::Policy::all(),
         false,
         ""},
        {"a cached frame elsewhere",
         {changed([](auto& made) { made.snapshot.buttonFrame = Rect(900, 700, 14, 14); })},
         Compatibility::Policy::all(),
         false,
         ""},
        {"no button element",
         {changed([](auto& made) { made.button.reset(); })},
         Compatibility::Policy::all(),
         false,
         ""},
        {"another window utility takes the button", {tracked}, leavesTheButton, false, ""},
        {"two cached windows under one button",
         {tracked, twin},
         Compatibility::Policy::all(),
         false,
         "Minimize-button hit matched 2 cached windows for PID " + pid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tap->setTargets(c.targets);
        tap->setCompatibility(c.policy);
        settle();
        const std::size_t before = takenRequests().size();
        const LogCapture log;
        platform::InputEvent press;
        press.type = platform::EventType::leftMouseDown;
        press.location = buttonPoint(window);
        press.clickCount = 1;
        platform::InputEvent release = press;
        release.type = platform::EventType::leftMouseUp;
        for (const platform::InputEvent* made : {&press, &release}) {
            platform::TapEvent event(*made, world->windows().primaryHeight());
            event.setIntegerField(platform::TapEventField::targetPid, browser());
            onTap([&](Tap::Core& core) {
                EXPECT_EQ(core.handle(static_cast<std::uint32_t>(made->type), event),
                          c.taken ? platform::TapVerdict::swallow : platform::TapVerdict::pass);
            });
        }
        const auto sent = takenRequests();
        ASSERT_EQ(sent.size() - before, c.taken ? 1U : 0U);
        if (c.taken) {
            EXPECT_EQ(sent.back().id, tracked.snapshot.id);
        }
        if (!c.line.empty()) {
            const std::vector<std::string> lines = log.messages("windows");
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
                return line.find("details={" + c.line + "}") != std::string::npos;
            }));
        }
    }
}

// Events straight from the window server, with fields no real keyboard or click would carry.
struct HostileEventCase {
    const char* name;
    platform::EventType type;
    platform::TapEventField field;
    std::int64_t value;
    std::string line;
};

TEST_F(EventTapTest, FieldsOutOfRangePassTheEventAndSayWhy) {
    intercept();
    tap->setKeyboardLayout(readMinimizationKeyboardLayout(*host.keyboardLayouts, std::nullopt));
    world->input().makeKey(window);
    settle();
    const std::string keyboard = "Minimize shortcut event contains an invalid physical keyboard type";
    const auto recipient = [](std::int64_t pid) {
        return "Button lookup has an unknown or invalid recipient PID " + std::to_string(pid) +
               ", leaving the event to macOS";
    };
    using platform::EventType;
    using platform::TapEventField;
    const std::vector<HostileEventCase> cases = {
        {"negative keyboard type", EventType::keyDown, TapEventField::keyboardType, -1, keyboard},
        {"keyboard type just past 32 bits", EventType::keyDown, TapEventField::keyboardType, std::int64_t{1} << 32,
         keyboard},
        {"largest keyboard type", EventType::keyDown, TapEventField::keyboardType,
         std::numeric_limits<std::int64_t>::max(), keyboard},
        {"no recipient", EventType::leftMouseDown, TapEventField::targetPid, 0, recipient(0)},
        {"negative recipient", EventType::leftMouseDown, TapEventField::targetPid, -7, recipient(-7)},
        {"recipient just past 31 bits", EventType::leftMouseDown, TapEventField::targetPid, std::int64_t{1} << 31,
         recipient(std::int64_t{1} << 31)},
        {"recipient past 32 bits", EventType::leftMouseDown, TapEventField::targetPid,
         (std::int64_t{1} << 32) + browser(), recipient((std::int64_t{1} << 32) + browser())},
    };
    const std::uint64_t command = ModifierFlags::command;
    for (const HostileEventCase& c : cases) {
        platform::InputEvent made;
        made.type = c.type;
        if (c.type == EventType::keyDown) {
            made.keyCode = 46;
            made.modifierFlags = ModifierFlags{command};
        } else {
            made.location = buttonPoint(window);
            made.clickCount = 1;
        }
        platform::TapEvent event(made, world->windows().primaryHeight());
        event.setIntegerField(TapEventField::keyboardType, world->keyboard().keyboardType());
        event.setIntegerField(TapEventField::targetPid, browser());
        event.setIntegerField(c.field, c.value);
        const LogCapture log;
        onTap([&](Tap::Core& core) {
            EXPECT_EQ(core.handle(static_cast<std::uint32_t>(c.type), event), platform::TapVerdict::pass) << c.name;
            EXPECT_FALSE(core.state().gesture.isInProgress()) << c.name;
        });
        EXPECT_TRUE(takenRequests().empty()) << c.name;
        // A plain key from a real keyboard ends the episode, so that the next case opens its own.
        platform::InputEvent plain;
        plain.type = EventType::keyDown;
        platform::TapEvent real(plain, world->windows().primaryHeight());
        real.setIntegerField(TapEventField::keyboardType, world->keyboard().keyboardType());
        onTap([&](Tap::Core& core) { core.handle(static_cast<std::uint32_t>(EventType::keyDown), real); });
        const std::vector<std::string> lines = log.messages("windows");
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find("details={" + c.line + "}") != std::string::npos;
        })) << c.name;
    }
    const std::lock_guard lock(mutex);
    EXPECT_TRUE(layoutRequests.empty()) << "no layout is asked for a keyboard type that cannot be one";
}

TEST_F(EventTapTest, AHeldCommandMIsOneRequestAndItsRepeatsAndReleaseAreSwallowed) {
    intercept();
    tap->setKeyboardLayout(readMinimizationKeyboardLayout(*host.keyboardLayouts, std::nullopt));
    world->input().makeKey(window);
    settle();
    const auto keyEvent = [&](platform::EventType type, bool repeat) {
        platform::InputEvent made;
        made.type = type;
        made.keyCode = 46;
        made.isARepeat = repeat;
        made.modifierFlags = ModifierFlags{ModifierFlags::command};
        platform::TapEvent event(made, world->windows().primaryHeight());
        event.setIntegerField(platform::TapEventField::keyboardType, world->keyboard().keyboardType());
        event.setIntegerField(platform::TapEventField::targetPid, browser());
        return event;
    };
    for (int press = 0; press < 3; ++press) {
        onTap([&](Tap::Core& core) {
            auto down = keyEvent(platform::EventType::keyDown, false);
            EXPECT_EQ(core.handle(static_cast<std::uint32_t>(platform::EventType::keyDown), down),
                      platform::TapVerdict::swallow);
            // The system's key repeat, a burst of it.
            for (int repeat = 0; repeat < 200; ++repeat) {
                auto again = keyEvent(platform::EventType::keyDown, true);
                EXPECT_EQ(core.handle(static_cast<std::uint32_t>(platform::EventType::keyDown), again),
                          platform::TapVerdict::swallow);
            }
            auto up = keyEvent(platform::EventType::keyUp, false);
            EXPECT_EQ(core.handle(static_cast<std::uint32_t>(platform::EventType::keyUp), up),
                      platform::TapVerdict::swallow);
            EXPECT_FALSE(core.state().gesture.isInProgress());
            // A repeat that comes after the release belongs to no gesture.
            auto late = keyEvent(platform::EventType::keyDown, true);
            EXPECT_EQ(core.handle(static_cast<std::uint32_t>(platform::EventType::keyDown), late),
                      platform::TapVerdict::pass);
        });
        EXPECT_EQ(takenRequests().size(), static_cast<std::size_t>(press + 1)) << "one request per press";
    }
}

TEST_F(EventTapTest, AClickHeldAcrossTheShutdownStillReachesTheOwner) {
    intercept();
    world->input().move(buttonPoint(window));
    world->input().press();
    tap->shutdown();
    // The press keeps the tap draining; the release ends the gesture and then the thread.
    world->input().release();
    std::unique_lock lock(mutex);
    // A bound, not a pause: it only ends a run in which the request never comes.
    ASSERT_TRUE(requestArrived.wait_for(lock, 30s, [this] { return !requests.empty(); }));
    EXPECT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].id.windowID, window);
    lock.unlock();
    EXPECT_FALSE(minimizesNatively()) << "the click was swallowed";
    tap.reset();
    EXPECT_TRUE(world->input().taps().list().empty());
}

TEST_F(EventTapTest, AfterShutdownCommandsAreDropped) {
    intercept();
    tap->shutdown();
    std::atomic<bool> ran{false};
    tap->perform([&](Tap::Core&) { ran = true; });
    tap->setInterceptionEnabled(true);
    // The thread ends by itself; the destruction only waits for it.
    tap.reset();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(world->input().taps().list().empty());
}

} // namespace
} // namespace zelmar
