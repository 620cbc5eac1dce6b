/*
 * Acts as a client of the simulated accessibility interface and checks its answers against the
 * world's windows, Dock, window server and screen capture. Elements are small values naming a
 * process and a window, a button or an added element, and a call on one whose target is gone gives
 * an error. Changes asked for through the interface are carried out on the main thread: the
 * executor has to run, and minimizing also needs the clock to pass the Dock's effect, which
 * finishEffects() does. Calls to a slow or hung application block on the simulated clock, so those
 * tests call from a second thread and advance the clock from their own.
 */
#include "platform/sim/apps/world_apps.h"
#include "platform/sim/dock/world_dock.h"
#include "platform/sim/system/permissions/world_permissions.h"
#include "platform/sim/windows/window_chrome.h"
#include "platform/sim/windows/world_accessibility.h"
#include "platform/sim/windows/world_minimizing.h"
#include "platform/sim/windows/world_window_images.h"
#include "platform/sim/windows/world_windows.h"
#include "support/sim/sim_world_fixture.h"

#include "foundation/async/executors/run_loop_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zelmar::platform::sim {
namespace {

using namespace std::chrono_literals;

class SimAccessibilityTest : public SimWorldTest {
protected:
    // Takes for granted that the scenario has this application running; the result is dereferenced
    // unchecked.
    Pid browser() { return world->apps().process("com.example.Browser")->processIdentifier; }
    Accessibility& ax() { return *host.accessibility; }

    WindowNumber openWindow(Rect frame, std::string title = "Start",
                            SimWindowStyle style = SimWindowStyle::standard()) {
        SimWindowOptions options;
        options.frame = frame;
        options.title = std::move(title);
        options.style = style;
        return world->windows().open(browser(), options);
    }

    // Built from the two numbers without a lookup, so it can also name a window that has been
    // closed.
    AXElement element(WindowNumber window) { return {browser(), window}; }

    // Runs the main executor and the clock until the Dock's effect is over.
    void finishEffects() {
        // The first run lets requests still queued start their effect before the clock moves; the
        // last one carries out what became due with the advance.
        executor.runUntilIdle();
        clock.advance(world->minimizing().effectDuration());
        executor.runUntilIdle();
    }
};

TEST_F(SimAccessibilityTest, AWindowsAttributesComeInOneCallWithAnErrorPerSlot) {
    const WindowNumber window = openWindow(Rect(100, 80, 640, 400), "Groceries");
    const std::array<std::string_view, 7> names{kAXTitleAttribute,         kAXPositionAttribute,  kAXSizeAttribute,
                                                kAXStatusLabelAttribute,   kAXMinimizedAttribute, kAXSubroleAttribute,
                                                kAXMinimizeButtonAttribute};
    // One unsupported name does not fail the call: the error as a whole is success, and slot 3
    // carries its own error with no value.
    const AXMultipleAttributesResult read = ax().copyMultipleAttributes(element(window), names);
    ASSERT_EQ(read.error, kAXErrorSuccess);
    ASSERT_EQ(read.values.size(), names.size());
    EXPECT_EQ(read.values[0], (AXAttributeResult{kAXErrorSuccess, AXValue(std::string("Groceries"))}));
    EXPECT_EQ(read.values[1], (AXAttributeResult{kAXErrorSuccess, AXValue(Point(100, 80))}));
    EXPECT_EQ(read.values[2], (AXAttributeResult{kAXErrorSuccess, AXValue(Size{640, 400})}));
    EXPECT_EQ(read.values[3], (AXAttributeResult{kAXErrorAttributeUnsupported, std::nullopt}));
    EXPECT_EQ(read.values[4], (AXAttributeResult{kAXErrorSuccess, AXValue(false)}));
    EXPECT_EQ(read.values[5], (AXAttributeResult{kAXErrorSuccess, AXValue(std::string(kAXStandardWindowSubrole))}));
    // The type is asserted first, because std::get below would throw on another one.
    ASSERT_TRUE(read.values[6].value && std::holds_alternative<AXElement>(*read.values[6].value));

    // Stopping at the first failed slot leaves the rest out.
    const AXMultipleAttributesResult stopped = ax().copyMultipleAttributes(element(window), names, true);
    // Slots 0 to 2 succeed and slot 3 fails. The failed slot is kept as the last, so 4 of 7 values
    // come back.
    EXPECT_EQ(stopped.values.size(), 4U);

    // The minimize button is an element of its own, where the title bar draws it.
    const AXElement button = std::get<AXElement>(*read.values[6].value);
    // The expected frame comes from the helper for the window's chrome, so the test holds no
    // button coordinates of its own.
    const Rect expected = windowButtonFrame(Rect(100, 80, 640, 400), WindowButton::minimize);
    const std::array<std::string_view, 4> buttonNames{kAXSubroleAttribute, kAXEnabledAttribute, kAXPositionAttribute,
                                                      kAXSizeAttribute};
    const AXMultipleAttributesResult buttonRead = ax().copyMultipleAttributes(button, buttonNames);
    ASSERT_EQ(buttonRead.values.size(), 4U);
    EXPECT_EQ(buttonRead.values[0].value, AXValue(std::string(kAXMinimizeButtonSubrole)));
    EXPECT_EQ(buttonRead.values[1].value, AXValue(true));
    EXPECT_EQ(buttonRead.values[2].value, AXValue(expected.origin));
    EXPECT_EQ(buttonRead.values[3].value, AXValue(expected.size));

    // A window that is gone answers for the element as a whole.
    world->windows().close(window);
    // The error now stands in the result itself and not in its slots. The button's element ends
    // with its window.
    EXPECT_EQ(ax().copyMultipleAttributes(element(window), names).error, kAXErrorInvalidUIElement);
    EXPECT_EQ(ax().copyAttribute(button, kAXEnabledAttribute).error, kAXErrorInvalidUIElement);
}

// The order of the list follows the stacking of the windows, and the frontmost one is both focused
// and main. Raising another window through its element moves the main window with it.
TEST_F(SimAccessibilityTest, TheApplicationListsItsWindowsAndItsMainOne) {
    const WindowNumber back = openWindow(Rect(0, 100, 300, 200), "Back");
    const WindowNumber front = openWindow(Rect(50, 150, 300, 200), "Front");
    const AXElement application = ax().applicationElement(browser());
    const AXAttributeResult windows = ax().copyAttribute(application, kAXWindowsAttribute);
    ASSERT_TRUE(windows.value);
    // A reference into `windows`, which therefore has to stay alive while the elements are read.
    const auto& elements = std::get<std::vector<AXElement>>(*windows.value);
    // Front to back, before the window the scenario opened at start.
    ASSERT_GE(elements.size(), 2u);
    EXPECT_EQ((std::vector<AXElement>{elements[0], elements[1]}),
              (std::vector<AXElement>{element(front), element(back)}));
    EXPECT_EQ(ax().copyAttribute(application, kAXFocusedWindowAttribute).value, AXValue(element(front)));
    EXPECT_EQ(ax().copyAttribute(element(front), kAXMainAttribute).value, AXValue(true));

    // Raising the back window makes it the main one.
    EXPECT_EQ(ax().performAction(element(back), kAXRaiseAction), kAXErrorSuccess);
    EXPECT_EQ(ax().copyAttribute(application, kAXMainWindowAttribute).value, AXValue(element(back)));
    // The window is still there, so the error speaks of the action and not of the element.
    EXPECT_EQ(ax().performAction(element(back), kAXPressAction), kAXErrorActionUnsupported);
}

// Follows one window down to the Dock and back, and asks at each end how others see it. The
// attribute alone would not prove that the Dock and the window server agree with it.
TEST_F(SimAccessibilityTest, SettingMinimizedMinimizesAsTheWindowServerAndCaptureSee) {
    const WindowNumber window = openWindow(Rect(100, 80, 640, 400));
    EXPECT_EQ(ax().isAttributeSettable(element(window), kAXMinimizedAttribute).settable, true);
    // Success means that the request was accepted; the attribute turns true when the effect is
    // over.
    EXPECT_EQ(ax().setAttribute(element(window), kAXMinimizedAttribute, AXValue(true)), kAXErrorSuccess);
    // The Dock's effect is still running: the window flies but is not minimized yet.
    EXPECT_TRUE(world->minimizing().transition(window));
    EXPECT_EQ(ax().copyAttribute(element(window), kAXMinimizedAttribute).value, AXValue(false));
    finishEffects();

    EXPECT_EQ(ax().copyAttribute(element(window), kAXMinimizedAttribute).value, AXValue(true));
    const std::vector<DockTile> tiles = world->dock().tiles();
    // Matching the kind as well as the window keeps another sort of tile from passing.
    EXPECT_TRUE(std::any_of(tiles.begin(), tiles.end(), [window](const DockTile& tile) {
        return tile.kind == DockTile::Kind::minimizedWindow && tile.window == window;
    }));
    // A minimized window is still described by the window server, with its on-screen entry false.
    const std::optional<std::vector<PlistValue>> listed = host.windowServer->copyWindowDescriptions({window});
    ASSERT_TRUE(listed && listed->size() == 1);
    EXPECT_EQ(listed->front().asDictionary()->find(kCGWindowIsOnscreen)->asBool(), false);
    // The outer optional is empty until the callback has run; the inner one holds the image or the
    // error. Both are checked before the image is used.
    std::optional<Expected<Image, Error>> shot;
    host.screenCapture->captureImage(window, {.width = 320, .height = 200},
                                     [&shot](Expected<Image, Error> image) { shot = std::move(image); });
    // The capture answers through the executor, so `shot` is filled here and not by the call
    // above.
    executor.runUntilIdle();
    ASSERT_TRUE(shot && shot->has_value());
    // Capturing works while the window is minimized and gives the width asked for, 320, not the
    // window's 640.
    EXPECT_EQ((*shot)->representations().front().pixelsWide(), 320);

    // Setting it back restores it from the Dock.
    EXPECT_EQ(ax().setAttribute(element(window), kAXMinimizedAttribute, AXValue(false)), kAXErrorSuccess);
    finishEffects();
    EXPECT_EQ(ax().copyAttribute(element(window), kAXMinimizedAttribute).value, AXValue(false));
    EXPECT_EQ(host.windowServer->copyWindowDescriptions({window})
                  ->front()
                  .asDictionary()
                  ->find(kCGWindowIsOnscreen)
                  ->asBool(),
              true);
    EXPECT_TRUE(world->dock().minimizedWindows().empty());
}

// Two cases are kept apart. The first window has a minimize button that is disabled, and its
// minimized attribute can be read as not settable; the borderless one has no button at all, and
// asking for it gives kAXErrorNoValue.
TEST_F(SimAccessibilityTest, AWindowWithoutMinimizeButtonCannotBeMinimized) {
    const WindowNumber utility =
        openWindow(Rect(0, 100, 300, 200), "Inspector", SimWindowStyle{true, true, false, false});
    EXPECT_EQ(ax().isAttributeSettable(element(utility), kAXMinimizedAttribute).settable, false);
    // Setting is refused with an error, not accepted and ignored.
    EXPECT_EQ(ax().setAttribute(element(utility), kAXMinimizedAttribute, AXValue(true)), kAXErrorAttributeUnsupported);
    const AXElement button =
        std::get<AXElement>(*ax().copyAttribute(element(utility), kAXMinimizeButtonAttribute).value);
    EXPECT_EQ(ax().copyAttribute(button, kAXEnabledAttribute).value, AXValue(false));
    const WindowNumber borderless = openWindow(Rect(0, 100, 300, 200), "", SimWindowStyle{});
    EXPECT_EQ(ax().copyAttribute(element(borderless), kAXMinimizeButtonAttribute).error, kAXErrorNoValue);
}

// A button's element can go stale while its window stays open. A client that keeps one has to
// fetch it again from the window when it gets kAXErrorInvalidUIElement.
TEST_F(SimAccessibilityTest, PressingTheMinimizeButtonMinimizesAndARenewedButtonIsAnotherElement) {
    const WindowNumber window = openWindow(Rect(100, 80, 640, 400));
    const AXElement button =
        std::get<AXElement>(*ax().copyAttribute(element(window), kAXMinimizeButtonAttribute).value);
    world->accessibility().renewButtons(window);
    // The old element fails and the press is not passed on to the new button.
    EXPECT_EQ(ax().performAction(button, kAXPressAction), kAXErrorInvalidUIElement);
    const AXElement renewed =
        std::get<AXElement>(*ax().copyAttribute(element(window), kAXMinimizeButtonAttribute).value);
    EXPECT_NE(renewed, button);
    EXPECT_EQ(ax().performAction(renewed, kAXPressAction), kAXErrorSuccess);
    finishEffects();
    EXPECT_TRUE(world->windows().window(window)->minimized);
}

TEST_F(SimAccessibilityTest, ObserversOnADedicatedThreadHearMovesAndMinimizingInOrder) {
    const WindowNumber window = openWindow(Rect(100, 80, 640, 400));
    RunLoopThread thread("Minimized Windows");
    // Guards `heard` and `onThread`, which the observer fills on its own thread and the test reads
    // on this one.
    std::mutex mutex;
    std::vector<std::pair<AXElement, std::string>> heard;
    std::vector<bool> onThread;
    // The observer is registered on the application, yet `about` names the window that the
    // notification concerns.
    AXObserverResult created = ax().createObserver(browser(), [&](const AXElement& about, std::string_view name) {
        const std::lock_guard lock(mutex);
        heard.emplace_back(about, std::string(name));
        onThread.push_back(thread.isCurrent());
    });
    ASSERT_EQ(created.error, kAXErrorSuccess);
    ASSERT_TRUE(created.observer);
    const AXElement application = ax().applicationElement(browser());
    for (const std::string_view name : {kAXMovedNotification, kAXWindowMiniaturizedNotification}) {
        EXPECT_EQ(ax().addNotification(created.observer, application, name), kAXErrorSuccess);
    }
    // A second registration of the same name is refused, and the move below is still heard once.
    EXPECT_EQ(ax().addNotification(created.observer, application, kAXMovedNotification),
              kAXErrorNotificationAlreadyRegistered);
    // The run loop chosen here decides on which thread the callback runs. It is added before the
    // changes, so that they are heard.
    ax().addToRunLoop(created.observer, thread.runLoop());

    world->windows().setFrame(window, Rect(120, 90, 640, 400));
    // The title has no registration, so this change must leave no entry between the two expected
    // ones.
    world->windows().setTitle(window, "Not listened for");
    world->minimizing().minimize(window);
    // Minimizing has to be complete before the marker is posted, or its notification could come
    // after the marker.
    finishEffects();
    // Whatever was posted before the marker has been delivered when it runs on the loop.
    std::promise<void> marker;
    thread.post([&marker] { marker.set_value(); });
    // Waiting also keeps `marker` alive until the loop has used the reference to it.
    marker.get_future().wait();

    const std::lock_guard lock(mutex);
    EXPECT_EQ(heard, (std::vector<std::pair<AXElement, std::string>>{
                         {element(window), std::string(kAXMovedNotification)},
                         {element(window), std::string(kAXWindowMiniaturizedNotification)}}));
    EXPECT_EQ(onThread, (std::vector<bool>{true, true}));
}

// Both calls return success to the other thread before the main executor has run, so they do not
// wait for the main thread. The window changes once finishEffects() runs the executor here.
TEST_F(SimAccessibilityTest, ARequestFromAnotherThreadTakesEffectOnTheMainThread) {
    const WindowNumber window = openWindow(Rect(100, 80, 640, 400));
    // The simulated desktop tells of its changes on the main thread only.
    std::vector<std::thread::id> changedOn;
    const Connection connection =
        world->minimizing().changed().connect([&] { changedOn.push_back(std::this_thread::get_id()); });
    // Both start as failures, so a call that did not happen cannot pass for a success.
    AXError minimized = kAXErrorFailure;
    AXError raised = kAXErrorFailure;
    std::thread caller([&] {
        minimized = ax().setAttribute(element(window), kAXMinimizedAttribute, AXValue(true));
        raised = ax().performAction(element(window), kAXRaiseAction);
    });
    // Joining first makes the two results readable here and shows that the calls needed no help
    // from this thread.
    caller.join();
    EXPECT_EQ(minimized, kAXErrorSuccess);
    EXPECT_EQ(raised, kAXErrorSuccess);
    EXPECT_FALSE(world->windows().window(window)->minimized);
    finishEffects();
    EXPECT_TRUE(world->windows().window(window)->minimized);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(changedOn.empty());
    for (const std::thread::id thread : changedOn) {
        EXPECT_EQ(thread, std::this_thread::get_id());
    }
}

// The time-out of 0.25 seconds is measured on the simulated clock. At 249 ms there is no answer
// yet, and the next millisecond brings kAXErrorCannotComplete.
TEST_F(SimAccessibilityTest, AHungApplicationAnswersTheTimeOutErrorAtItsTimeOut) {
    const WindowNumber window = openWindow(Rect(100, 80, 640, 400));
    const AXElement application = ax().applicationElement(browser());
    ASSERT_EQ(ax().setMessagingTimeout(application, 0.25), kAXErrorSuccess);
    world->accessibility().setHung(browser(), true);

    std::promise<AXAttributeResult> answer;
    std::future<AXAttributeResult> answered = answer.get_future();
    // The call blocks until the clock moves, and this thread moves it, so the call has to be made
    // on another one.
    std::thread caller([&] { answer.set_value(ax().copyAttribute(element(window), kAXTitleAttribute)); });
    // Waits until the caller is blocked on the clock. Time advanced earlier would not count
    // towards its time-out, and the steps below would miss the mark.
    while (world->clockWaits().waiting() == 0) {
        std::this_thread::yield();
    }
    clock.advance(249ms);
    // A wait of zero just asks whether the answer is there; it does not block.
    EXPECT_EQ(answered.wait_for(0s), std::future_status::timeout);
    clock.advance(1ms);
    EXPECT_EQ(answered.get(), (AXAttributeResult{kAXErrorCannotComplete, std::nullopt}));
    caller.join();

    // A slow application answers after its latency when that is within the time-out.
    world->accessibility().setHung(browser(), false);
    // The time-out of 250 ms still applies, and 100 ms lies within it, so the real title comes
    // back.
    world->accessibility().setLatency(browser(), 100ms);
    // A promise can be fulfilled once, so the second call needs its own.
    std::promise<AXAttributeResult> slow;
    std::future<AXAttributeResult> slowAnswer = slow.get_future();
    std::thread slowCaller([&] { slow.set_value(ax().copyAttribute(element(window), kAXTitleAttribute)); });
    while (world->clockWaits().waiting() == 0) {
        std::this_thread::yield();
    }
    clock.advance(100ms);
    EXPECT_EQ(slowAnswer.get(), (AXAttributeResult{kAXErrorSuccess, AXValue(std::string("Start"))}));
    slowCaller.join();
}

// The permission is withdrawn after the window was opened, so the errors come from the missing
// trust and not from a missing window. Reading, setting and creating an observer are refused
// alike.
TEST_F(SimAccessibilityTest, WithoutTrustEveryCallAnswersAPIDisabled) {
    const WindowNumber window = openWindow(Rect(100, 80, 640, 400));
    world->permissions().setGranted(Permission::accessibility, false);
    EXPECT_FALSE(ax().isProcessTrusted());
    EXPECT_EQ(ax().copyAttribute(element(window), kAXTitleAttribute).error, kAXErrorAPIDisabled);
    EXPECT_EQ(ax().setAttribute(element(window), kAXMinimizedAttribute, AXValue(true)), kAXErrorAPIDisabled);
    EXPECT_EQ(ax().createObserver(browser(), [](const AXElement&, std::string_view) {}).error, kAXErrorAPIDisabled);
    // The refused request has left the window as it was.
    EXPECT_FALSE(world->windows().window(window)->minimized);
}

TEST_F(SimAccessibilityTest, TheElementAtAPointIsTheButtonOrWindowThere) {
    const WindowNumber window = openWindow(Rect(100, 80, 640, 400));
    const AXElement application = ax().applicationElement(browser());
    // The window spans 100 to 740 across and 80 to 480 down. The button's centre also lies inside
    // it, and the button wins; (400, 300) hits just the window, and (1000, 800) lies outside.
    const Rect minimize = windowButtonFrame(Rect(100, 80, 640, 400), WindowButton::minimize);
    const AXElementResult onButton = ax().elementAtPosition(application, Point(minimize.midX(), minimize.midY()));
    ASSERT_EQ(onButton.error, kAXErrorSuccess);
    EXPECT_EQ(ax().copyAttribute(*onButton.element, kAXSubroleAttribute).value,
              AXValue(std::string(kAXMinimizeButtonSubrole)));
    EXPECT_EQ(ax().elementAtPosition(application, Point(400, 300)).element, element(window));
    EXPECT_EQ(ax().elementAtPosition(application, Point(1000, 800)).error, kAXErrorNoValue);
}

// Checks that the list stays complete and in order at a size no real desktop reaches, and that a
// very long title is neither cut nor refused.
TEST_F(SimAccessibilityTest, AHostileApplicationHasAHundredThousandWindowsAndEndlessTitles) {
    const std::vector<SimWindow> atStart = world->windows().list();
    // Windows the scenario opened for this application are in the list too, so they are counted
    // first and added to the expected size.
    const auto before = static_cast<std::size_t>(std::count_if(
        atStart.begin(), atStart.end(), [this](const SimWindow& window) { return window.owner == browser(); }));
    SimWindowOptions options;
    options.frame = Rect(0, 100, 300, 200);
    options.style = SimWindowStyle::standard();
    options.title = "Many";
    // Returns the number of the first window; the others follow on from it, so the last one is
    // first + 99'999.
    const WindowNumber first = world->windows().openMany(browser(), options, 100'000);
    ASSERT_NE(first, 0u);
    // One endless title among them: a hundred thousand would hold a gigabyte of titles.
    const std::string endless(10'000, 'W');
    // Opened after the many, so it stands in front of them at index 0.
    const WindowNumber titled = openWindow(Rect(0, 100, 300, 200), endless);
    const AXAttributeResult windows = ax().copyAttribute(ax().applicationElement(browser()), kAXWindowsAttribute);
    ASSERT_TRUE(windows.value);
    const auto& elements = std::get<std::vector<AXElement>>(*windows.value);
    ASSERT_EQ(elements.size(), before + 100'001u) << "with those the scenario opened";
    // The last one opened stands in front, as with one window at a time.
    EXPECT_EQ(elements.front(), element(titled));
    EXPECT_EQ(elements[1], element(first + 99'999));
    EXPECT_EQ(ax().copyAttribute(elements.front(), kAXTitleAttribute).value, AXValue(endless));
    // Behind the titled window the numbers run downwards: index 1 is first + 99'999, and index
    // 100'000 is `first` itself.
    EXPECT_EQ(ax().copyAttribute(elements[100'000], kAXTitleAttribute).value, AXValue(std::string("Many")));
    // Images exist both for a window opened in bulk and for one opened alone.
    EXPECT_TRUE(world->windowImages().image(first));
    EXPECT_TRUE(world->windowImages().image(titled));
}

// Elements beyond windows and buttons are added with a parent, attributes and, if wanted, actions.
// The list answers with its item as a child because the item was added under it, while the item's
// children are set by hand.
TEST_F(SimAccessibilityTest, AddedElementsMayFormACycleAndAnswerTheirOwnActions) {
    const AXElement application = ax().applicationElement(browser());
    WorldAccessibility& model = world->accessibility();
    const AXElement list = model.addElement(browser(), application, {{"AXRole", AXValue(std::string("AXList"))}});
    const AXElement item =
        model.addElement(browser(), list, {{"AXRole", AXValue(std::string("AXDockItem"))}}, {"AXPress", "AXShowMenu"});
    // The item claims its list as a child: a cycle, which the reader must bound.
    model.setAttribute(item, "AXChildren", AXValue(std::vector<AXElement>{list}));
    EXPECT_EQ(ax().copyAttribute(list, kAXChildrenAttribute).value, AXValue(std::vector<AXElement>{item}));
    EXPECT_EQ(ax().copyAttribute(item, kAXChildrenAttribute).value, AXValue(std::vector<AXElement>{list}));
    EXPECT_EQ(ax().copyActionNames(item).names, (std::vector<std::string>{"AXPress", "AXShowMenu"}));
    EXPECT_EQ(ax().performAction(item, kAXShowMenuAction), kAXErrorSuccess);
    // A performed action has no effect of its own; it is recorded as the element's token and the
    // action's name, for tests to read.
    EXPECT_EQ(model.performed(), std::vector<std::string>{std::to_string(item.token) + " AXShowMenu"});
    model.destroy(item);
    // AXPress was among the item's actions, so the error comes from its having been destroyed.
    EXPECT_EQ(ax().performAction(item, kAXPressAction), kAXErrorInvalidUIElement);
}

} // namespace
} // namespace zelmar::platform::sim
