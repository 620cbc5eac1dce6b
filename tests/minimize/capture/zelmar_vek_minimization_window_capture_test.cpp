/*
 * Drives the window-image capture functions against a simulated desktop and checks the images, the
 * log lines and the fallback order they give. Asynchronous captures go through run(), which spawns
 * the task, drains the executor and hands back an Answer that the task fills in, while the Core
 * Graphics copy is called directly. Log expectations hold only if the LogCapture is alive before
 * the call that logs. The last test puts the service capture behind the queue and moves the clock
 * by hand, so slots and deadlines can be checked at exact times.
 */
#include "minimize/capture/zelmar_vek_minimization_capture_queue.h"
#include "minimize/capture/zelmar_vek_minimization_images.h"
#include "minimize/capture/zelmar_vek_minimization_window_capture.h"

#include "support/sim/sim_world_fixture.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/faults.h"
#include "platform/sim/system/permissions/world_permissions.h"
#include "platform/sim/windows/window_chrome.h"
#include "platform/sim/windows/world_desktop.h"
#include "platform/sim/windows/world_displays.h"
#include "platform/sim/windows/world_window_images.h"
#include "platform/sim/windows/world_windows.h"

#include "foundation/async/spawn.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace zelmar {
namespace {

using namespace std::chrono_literals;
namespace Capture = ZelmarVekMinimizationWindowCapture;
using Queue = ZelmarVekMinimizationCaptureQueue<Image>;

// Two fields are needed because an empty image means two things: with arrived set the capture
// ended without one, otherwise it is still running.
struct Answer {
    bool arrived = false;
    std::optional<Image> image;
};

// Both parameters are taken by value, so the coroutine frame keeps the capture and the answer
// alive while it is suspended. The image is stored before arrived is set, so a true arrived means
// the image is final.
Task<void> note(Task<std::optional<Image>> capture, std::shared_ptr<Answer> answer) {
    answer->image = co_await std::move(capture);
    answer->arrived = true;
}

// Injected as the failure of the shareable-content list. Its description is the tail of the
// expected log line, "failed: No list.", so the two change together.
Error listError() {
    Error error;
    error.domain = "SCStreamErrorDomain";
    error.code = -3805;
    error.description = "No list.";
    return error;
}

// Stands in for either capture method. It leaves its name in calls and gives no image, which
// pushes the chooser to any fallback it allows. The arguments are values because the coroutine may
// outlive the lambda call that made it.
Task<std::optional<Image>> noImage(std::shared_ptr<std::vector<std::string>> calls, std::string name) {
    calls->push_back(name);
    co_return std::nullopt;
}

class WindowCaptureTest : public platform::sim::SimWorldTest {
protected:
    void SetUp() override {
        SimWorldTest::SetUp();
        world->permissions().setGranted(platform::sim::Permission::screenRecording, true);
        platform::sim::SimWindowOptions options;
        options.frame = Rect(100, 80, 640, 400);
        options.title = "Start";
        options.style = platform::sim::SimWindowStyle::standard();
        window = world->windows().open(browser(), options);
    }

    platform::Pid browser() { return world->apps().process("com.example.Browser")->processIdentifier; }
    // Each call makes a new random Uuid, so two ids for one window are not equal; what ties an id
    // to the simulated window is the pid and the number.
    ZelmarVekMinimizedWindowID id(platform::Pid pid, std::uint32_t number) {
        return {pid, std::nullopt, number, Uuid::random()};
    }

    // Drains ready work without moving the clock, so a capture that waits for time comes back with
    // arrived still false and can finish in a later clock.advance. The answer is shared with the
    // task for that reason.
    std::shared_ptr<Answer> run(Task<std::optional<Image>> capture) {
        auto answer = std::make_shared<Answer>();
        handles.push_back(spawn(executor, note(std::move(capture), answer)));
        executor.runUntilIdle();
        return answer;
    }

    // The owner is looked up when the returned function is called, not when it is made, so it
    // reflects the windows as they are at the time of the capture.
    Capture::OwnerPID owners() {
        return [server = host.windowServer](platform::WindowNumber number) {
            return Capture::windowOwnerPID(*server, number);
        };
    }

    platform::WindowNumber window = 0;
    // Keeps the handles for the whole test instead of just for run(). As members of the derived
    // class they are destroyed before the members of the base fixture.
    std::vector<TaskHandle<void>> handles;
};

TEST_F(WindowCaptureTest, TheImageCallTakesOnlyTheWindowOfTheExpectedOwner) {
    const Capture::CreateImage createImage = Capture::resolveCreateImage(*host.windowServer);
    const std::optional<Image> image =
        Capture::copyImageUsingCoreGraphics(id(browser(), window), owners(), createImage);
    ASSERT_TRUE(image);
    // The window is 640 points wide and the image is measured in pixels, so a display scale of 2,
    // for example, would give 1280.
    EXPECT_EQ(ZelmarVekMinimizationImages::capturedPixelSize(*image).width,
              640 * world->windowImages().displayScale(window));

    struct Case {
        ZelmarVekMinimizedWindowID id;
        std::string line;
    };
    // Each id is refused for its own reason: number 0 has a message of its own, 99999 has no owner
    // and so reports a missing pid, and 4242 names the wrong owner of a real window, whose true
    // pid is then logged.
    const std::vector<Case> cases = {
        {id(browser(), 0), "Core Graphics capture received a null window ID for PID " + std::to_string(browser())},
        {id(browser(), 99999), "Core Graphics capture target is missing or has changed owner, window=99999, "
                               "expectedPID=" +
                                   std::to_string(browser()) + ", actualPID=missing"},
        {id(4242, window), "Core Graphics capture target is missing or has changed owner, window=" +
                               std::to_string(window) + ", expectedPID=4242, actualPID=" + std::to_string(browser())},
    };
    for (const Case& c : cases) {
        // A new capture for each case, compared as a whole vector, proves that a refusal logs
        // exactly one line and that nothing carries over from the case before.
        const LogCapture log;
        EXPECT_FALSE(Capture::copyImageUsingCoreGraphics(c.id, owners(), createImage));
        EXPECT_EQ(log.messages("windows"), std::vector<std::string>{c.line});
    }
}

TEST_F(WindowCaptureTest, AMissingImageCallIsLoggedAndAnswersNothing) {
    world->desktop().setWindowImageCallAvailable(false);
    // Has to start before the call is resolved, since resolving logs the first of the two expected
    // lines. The copy then logs the second, although the window and its owner are right.
    const LogCapture log;
    const Capture::CreateImage createImage = Capture::resolveCreateImage(*host.windowServer);
    EXPECT_FALSE(Capture::copyImageUsingCoreGraphics(id(browser(), window), owners(), createImage));
    EXPECT_EQ(log.messages("windows"),
              (std::vector<std::string>{"Resolving CGWindowListCreateImageFromArray failed: No loader diagnostic",
                                        "CGWindowListCreateImageFromArray returned no image for window " +
                                            std::to_string(window) + " in PID " + std::to_string(browser())}));
}

TEST_F(WindowCaptureTest, TheChooserFallsBackOnlyWhereItMay) {
    struct Case {
        bool preferScreenCaptureKit;
        int majorVersion;
        std::optional<bool> minimized;
        std::vector<std::string> calls;
    };
    // When ScreenCaptureKit is preferred, Core Graphics is not tried even after an empty result.
    // Otherwise Core Graphics goes first, and ScreenCaptureKit follows on 14 even when the
    // minimized state is unknown, but on 15 only when the window is known not to be minimized. An
    // unknown state on 15 therefore counts like a minimized window.
    const std::vector<Case> cases = {
        {true, 14, false, {"screenCaptureKit"}},
        {false, 14, std::nullopt, {"coreGraphics", "screenCaptureKit"}},
        {false, 15, false, {"coreGraphics", "screenCaptureKit"}},
        {false, 15, true, {"coreGraphics"}},
        {false, 15, std::nullopt, {"coreGraphics"}},
    };
    for (const Case& c : cases) {
        auto calls = std::make_shared<std::vector<std::string>>();
        const Capture::Capture coreGraphics = [calls] { return noImage(calls, "coreGraphics"); };
        const Capture::Capture screenCaptureKit = [calls] { return noImage(calls, "screenCaptureKit"); };
        const auto minimized = c.minimized;
        const auto answer = run(Capture::captureImage(
            c.preferScreenCaptureKit, [minimized] { return minimized; }, c.majorVersion, "window=7", coreGraphics,
            screenCaptureKit));
        EXPECT_TRUE(answer->arrived);
        // Compares order as well as content, so a second attempt with the same method or a swapped
        // order fails too.
        EXPECT_EQ(*calls, c.calls) << c.majorVersion;
    }
    EXPECT_TRUE(Capture::screenCaptureKitPreferred(14));
    EXPECT_FALSE(Capture::screenCaptureKitPreferred(15));
}

TEST_F(WindowCaptureTest, TheServiceCapturesTheWindowOfItsOwnerAtThePurposesSize) {
    world->displays().setScale(world->displays().list().front().id, 2);
    platform::sim::SimWindowOptions options;
    options.frame = Rect(0, 0, 1000, 500);
    const platform::WindowNumber wide = world->windows().open(browser(), options);
    const double scale = host.screenCapture->pointPixelScale(wide);
    // Stops the test here if the scale did not take effect, because the pixel sizes below are
    // worked out from 2.
    ASSERT_EQ(scale, 2);
    struct Case {
        bool animation;
        Size pixels;
    };
    // At scale 2 the 1000 by 500 point window is 2000 by 1000 pixels. An animation gets that full
    // size; otherwise the width comes down to 256 and the height follows in proportion, 1000 * 256
    // / 2000 = 128.
    for (const Case& c : {Case{false, Size(256, 128)}, Case{true, Size(2000, 1000)}}) {
        const auto shot = run(Capture::captureUsingScreenCaptureKit(host.screenCapture.get(), id(browser(), wide),
                                                                    c.animation, [] { return true; }));
        ASSERT_TRUE(shot->image) << c.animation;
        EXPECT_EQ(ZelmarVekMinimizationImages::capturedPixelSize(*shot->image), c.pixels) << c.animation;
    }
    // Minimizing must not hide the window from the service's search for its target.
    world->windows().setMinimized(wide, true);
    EXPECT_TRUE(run(Capture::captureUsingScreenCaptureKit(host.screenCapture.get(), id(browser(), wide), false, [] {
                    return true;
                }))->image);
}

TEST_F(WindowCaptureTest, TheServiceFindsTheWindowOnlyUnderItsOwner) {
    const LogCapture log;
    // The window exists but belongs to the browser, so a match on the number alone would wrongly
    // give an image here.
    const auto other = run(
        Capture::captureUsingScreenCaptureKit(host.screenCapture.get(), id(4242, window), false, [] { return true; }));
    EXPECT_FALSE(other->image);
    EXPECT_EQ(log.messages("windows"), std::vector<std::string>{"ScreenCaptureKit has no capture target for window " +
                                                                std::to_string(window) + " in PID 4242"});
}

TEST_F(WindowCaptureTest, AServiceCaptureThatFailsIsLoggedOnceAndOneNoLongerWantedIsNot) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool wanted;
        std::vector<std::string> lines;
    };
    const std::string failed = "Capturing minimized window " + std::to_string(window) + " failed: ";
    // A failed list and a dropped screenshot both end the capture with one line, the dropped one
    // through an error made for a missing answer, so the task does not hang. A capture that is no
    // longer wanted also ends without an image but logs nothing, as that is not a failure.
    const std::vector<Case> cases = {
        {"the list fails",
         [this] { world->faults().on("ScreenCapture.shareableContent").fail(listError()); },
         true,
         {failed + "No list."}},
        {"the screenshot is dropped",
         [this] { world->faults().on("ScreenCapture.captureImage").drop(); },
         true,
         {failed + "The capture service ended without an answer."}},
        {"no longer wanted after the list", [] {}, false, {}},
    };
    for (const Case& c : cases) {
        c.arrange();
        const LogCapture log;
        const bool wanted = c.wanted;
        const auto shot = run(Capture::captureUsingScreenCaptureKit(host.screenCapture.get(), id(browser(), window),
                                                                    false, [wanted] { return wanted; }));
        EXPECT_TRUE(shot->arrived) << c.name;
        EXPECT_FALSE(shot->image) << c.name;
        EXPECT_EQ(log.messages("windows"), c.lines) << c.name;
        // Removes the injected fault; left in place, the list failure would also end the next case
        // and hide the dropped screenshot.
        world->faults().clear();
    }
}

// Screenshots that take longer than the queue waits: four hold every slot past their deadlines.
TEST_F(WindowCaptureTest, LateScreenshotsHoldTheQueuesSlotsUntilTheyReturn) {
    world->windowImages().setCaptureLatency(10s);
    const auto queue = Queue::create(executor, clock);
    // The queue calls this to start work, so a request that never gets a slot never begins a
    // screenshot.
    const Queue::Operation screenshot = [this, capture = host.screenCapture.get()] {
        return Capture::captureUsingScreenCaptureKit(capture, id(browser(), window), false, [] { return true; });
    };
    std::vector<std::shared_ptr<Answer>> answers;
    // Four requests take the slots and the fifth waits in line, all at 0 s.
    for (int index = 0; index < 5; ++index) {
        answers.push_back(run(queue->capture("window=" + std::to_string(index), screenshot, {})));
    }
    const LogCapture log;
    // At 3 s all five callers are answered without an image, yet the four screenshots run on until
    // 10 s and keep their slots.
    clock.advance(3s, executor);
    for (const auto& answer : answers) {
        EXPECT_TRUE(answer->arrived);
        EXPECT_FALSE(answer->image);
    }
    // Asked at 3 s, so its own deadline is 6 s. The log line reports one queued request, which
    // shows that the fifth one left the line when its caller gave up.
    auto next = run(queue->capture("window=5", screenshot, {}));
    EXPECT_EQ(queue->activeCount(), 4U);
    const auto lines = log.messages("windows");
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "Every minimized-window capture slot is held by work that outlived its caller, active=4, "
                         "limit=4, queued=1"),
              1);
    // The newer capture still answers at its own deadline; the four free their slots at 10 s.
    clock.advance(3s, executor);
    EXPECT_TRUE(next->arrived);
    EXPECT_EQ(queue->activeCount(), 4U);
    // Reaches 10 s, when the four screenshots return. A count of zero also shows that neither
    // abandoned request was started in a freed slot, where it would have run for another 10 s.
    clock.advance(4s, executor);
    EXPECT_EQ(queue->activeCount(), 0U);
    world->windowImages().setCaptureLatency(1s);
    // With a latency of 1 s, below the deadline, a capture succeeds again, so the freed slots are
    // usable.
    const auto fresh = run(queue->capture("window=6", screenshot, {}));
    clock.advance(1s, executor);
    EXPECT_TRUE(fresh->image);
}

} // namespace
} // namespace zelmar
