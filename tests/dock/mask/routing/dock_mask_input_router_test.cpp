/*
 * Checks how mouse events aimed at a concealed Dock are sent on to the window beneath it, with the
 * system replaced by fakes. The router installs its taps through FakeTaps, which keeps their
 * handlers; a test feeds an event to a handler and gets true if it was taken, false if it passes
 * through. The router looks for a destination in the fixture's stack, owners and bounds when the
 * event arrives, so a test may change them after routing began. What it sends lands in posted, and
 * its trace in traced and movements.
 */
#include "dock/mask/routing/dock_mask_input_router.h"

#include "support/foundation/log_contains.h"

#include <gtest/gtest.h>

#include <map>

namespace zelmar {
namespace {

using platform::EventType;
using platform::TapEventField;
using Router = ZelmarVekDockMaskInputRouter;

// Used to turn AppKit's upward y into the window server's downward y: 30 becomes 870.
constexpr double kPrimaryHeight = 900;
constexpr platform::Pid kDock = 100;
constexpr platform::Pid kHelper = 101;
constexpr platform::Pid kPalettes = 300;
constexpr platform::WindowNumber kDockWindow = 10;
// The helper counts as a Dock process too, so both this window and the one in front of it have to
// be skipped to reach the palette.
constexpr platform::WindowNumber kDockBackWindow = 11;
constexpr platform::WindowNumber kPaletteWindow = 20;
const Rect kInputFrame(0, 0, 1000, 70);

// The taps the router installs: which, with what mask, and whether they are still in place.
struct FakeTaps {
    // Shared between the list and the cancel function, so a test can still call the callbacks of a
    // tap that is no longer in place. No pid means a tap that is not bound to one process.
    struct Installed {
        std::optional<platform::Pid> pid;
        platform::EventMask mask = 0;
        Router::TapAccess::Handler handler;
        std::function<void()> onFailure;
        bool cancelled = false;
    };

    // The installer keeps a pointer to this object, which must therefore outlive the router.
    // Resetting the fake by assignment keeps its address and is allowed.
    Router::TapAccess access() {
        Router::TapAccess tapAccess;
        tapAccess.install = [this](std::optional<platform::Pid> pid, platform::EventMask mask,
                                   Router::TapAccess::Handler handler,
                                   std::function<void()> onFailure) -> std::function<void()> {
            // A refused installation is reported by an empty function in place of the one that
            // cancels.
            if (failing.contains(pid)) {
                return {};
            }
            auto tap = std::make_shared<Installed>(Installed{pid, mask, std::move(handler), std::move(onFailure)});
            installs.push_back(tap);
            return [tap] { tap->cancelled = true; };
        };
        return tapAccess;
    }

    std::vector<std::shared_ptr<Installed>> live() const {
        std::vector<std::shared_ptr<Installed>> result;
        for (const auto& tap : installs) {
            if (!tap->cancelled) {
                result.push_back(tap);
            }
        }
        return result;
    }
    // The mask has to match as well as the pid, because the session tap and the global motion tap
    // both come without a pid.
    std::shared_ptr<Installed> find(std::optional<platform::Pid> pid, platform::EventMask mask) const {
        for (const auto& tap : live()) {
            if (tap->pid == pid && tap->mask == mask) {
                return tap;
            }
        }
        return nullptr;
    }

    // Cancelled taps stay in the list, so its size counts the installations ever made, while live
    // gives those still in place.
    std::vector<std::shared_ptr<Installed>> installs;
    // A missing pid can be a member too, which refuses the session tap and the global motion tap
    // alike, since the mask is not considered.
    std::set<std::optional<platform::Pid>> failing;
};

class DockMaskInputRouterTest : public ::testing::Test {
public:
    using Application = ZelmarVekDockProcessIdentity::Application;

    // Also called between the rows of a table to start over. The former router lives until the
    // last statement replaces it, but its cancel functions own their taps and so act on those, not
    // on the emptied list.
    void SetUp() override {
        stack = {kDockWindow, kDockBackWindow, kPaletteWindow};
        owners = {{kDockWindow, kDock}, {kDockBackWindow, kHelper}, {kPaletteWindow, kPalettes}};
        bounds = {{kPaletteWindow, Rect(100, 800, 400, 100)}};
        posted.clear();
        taps = {};
        ZelmarVekDockProcessIdentity::Access identityAccess;
        identityAccess.applications = [this] { return applications; };
        // The callback is kept so that a test can change the applications and then announce it by
        // calling refresh.
        identityAccess.observeChanges = [this](std::function<void()> callback) {
            refresh = std::move(callback);
            return std::function<void()>();
        };
        identity = ZelmarVekDockProcessIdentity::create(std::move(identityAccess));
        traced.clear();
        movements.clear();
        router = Router::create(access(), taps.access(), identity, diagnostics());
    }

    // The trace: what the router told it, as "<type> <decision> <window>/<pid>" and
    // "<tap> <type> <decision>".
    Router::Diagnostics diagnostics() {
        Router::Diagnostics result;
        result.isEnabled = [this] { return traceIsOn; };
        result.recordPointer = [this](const platform::TapEvent& tapped,
                                      const std::optional<Router::Destination>& destination,
                                      std::string_view decision) {
            // A missing destination is written as 0/0, while a press sent to the palette reads "1
            // redirected 20/300".
            traced.push_back(std::to_string(static_cast<int>(tapped.event().type)) + " " + std::string(decision) + " " +
                             std::to_string(destination ? destination->windowNumber : 0) + "/" +
                             std::to_string(destination ? destination->processIdentifier : 0));
        };
        result.recordMovement = [this](const std::string& tap, const platform::TapEvent& tapped, bool redirected) {
            movements.push_back(tap + " " + std::to_string(static_cast<int>(tapped.event().type)) +
                                (redirected ? " redirected" : " pass-through"));
        };
        return result;
    }

    Router::Access access() {
        Router::Access result;
        // Every window covers every point; the stack runs front to back.
        result.windowNumber = [this](Point, platform::WindowNumber below) -> platform::WindowNumber {
            // Zero asks for the front window, and any other number for the one after its first
            // match; past the end or for an unknown window the answer is 0. With the stack 10, 11,
            // 20, asking with 0, 10, 11 and 20 gives 10, 11, 20 and 0.
            auto at = below == 0 ? stack.begin() : std::find(stack.begin(), stack.end(), below);
            if (below != 0 && at != stack.end()) {
                ++at;
            }
            return at == stack.end() ? 0 : *at;
        };
        result.owner = [this](platform::WindowNumber window) -> std::optional<platform::Pid> {
            const auto found = owners.find(window);
            return found == owners.end() ? std::nullopt : std::optional(found->second);
        };
        result.frame = [this](platform::WindowNumber window) -> std::optional<Rect> {
            const auto found = bounds.find(window);
            return found == bounds.end() ? std::nullopt : std::optional(found->second);
        };
        result.setWindowLocation = [](platform::TapEvent& event, Point local) {
            event.event().locationInWindow = local;
        };
        result.post = [this](const platform::TapEvent& event, platform::Pid pid) { posted.push_back({event, pid}); };
        return result;
    }

    // An event as the session tap sees it: AppKit location, aimed at `target`.
    static platform::TapEvent event(EventType type, Point location, platform::Pid target = kDock, int button = 0) {
        platform::InputEvent input;
        input.type = type;
        input.location = location;
        input.buttonNumber = button;
        platform::TapEvent tapped(input, kPrimaryHeight);
        tapped.setIntegerField(TapEventField::targetPid, target);
        return tapped;
    }

    // The event is taken by value, so the handler cannot alter the caller's. Without a live
    // session tap the answer is false as well, so false shows a pass-through only after a
    // successful route.
    bool session(platform::TapEvent tapped) {
        const auto tap = taps.find(std::nullopt, Router::kSessionMask);
        return tap && tap->handler(static_cast<std::uint32_t>(tapped.event().type), tapped);
    }

    // The last value matters when the Dock restarts: a process marked true is no longer given a
    // tap.
    std::vector<Application> applications{{kDock, "com.apple.dock", false}, {kHelper, "com.apple.dock.helper", false}};
    std::function<void()> refresh;
    std::shared_ptr<ZelmarVekDockProcessIdentity> identity;
    FakeTaps taps;
    std::vector<platform::WindowNumber> stack;
    std::map<platform::WindowNumber, platform::Pid> owners;
    std::map<platform::WindowNumber, Rect> bounds;
    std::vector<std::pair<platform::TapEvent, platform::Pid>> posted;
    bool traceIsOn = true;
    std::vector<std::string> traced;
    std::vector<std::string> movements;
    // Declared last and so destroyed first, because its callbacks read the members above.
    std::shared_ptr<Router> router;
};

TEST_F(DockMaskInputRouterTest, RoutesWithASessionTapAndAMotionTapPerDockProcess) {
    ASSERT_TRUE(router->route({kInputFrame}));
    // An event type's number is its bit in a mask: mouseMoved is 5, and 1 << 5 is 0x20. That bit
    // is clear in the session mask, so plain movement has to come through the motion taps.
    EXPECT_EQ(Router::kSessionMask, 0x0E4000DEU);
    EXPECT_EQ(Router::kMotionMask, 0x20U);
    EXPECT_TRUE(taps.find(std::nullopt, Router::kSessionMask));
    EXPECT_TRUE(taps.find(kDock, Router::kMotionMask));
    EXPECT_TRUE(taps.find(kHelper, Router::kMotionMask));
    EXPECT_EQ(taps.live().size(), 3U);
    // New frames while routing only replace the frames.
    ASSERT_TRUE(router->route({Rect(0, 0, 500, 70)}));
    // The list keeps cancelled taps too, so a size of 3 proves that no tap was installed a second
    // time.
    EXPECT_EQ(taps.installs.size(), 3U);
    EXPECT_EQ(router->inputFrames(), std::vector<Rect>{Rect(0, 0, 500, 70)});
    router->stop();
    EXPECT_TRUE(taps.live().empty());
    EXPECT_TRUE(router->inputFrames().empty());
}

TEST_F(DockMaskInputRouterTest, APressGoesToTheWindowBeneathTheDockAndItsDragsAndReleaseFollow) {
    ASSERT_TRUE(router->route({kInputFrame}));
    EXPECT_TRUE(session(event(EventType::leftMouseDown, {150, 30})));
    ASSERT_EQ(posted.size(), 1U);
    // These names refer to an element of posted, which may move its elements when it grows, so
    // they are read before the next event is sent.
    const auto& [copy, pid] = posted.front();
    EXPECT_EQ(pid, kPalettes);
    for (const TapEventField field : {TapEventField::windowNumber, TapEventField::windowUnderPointer,
                                      TapEventField::windowUnderPointerThatCanHandle}) {
        EXPECT_EQ(copy.integerField(field), kPaletteWindow);
    }
    EXPECT_EQ(copy.integerField(TapEventField::targetPid), kPalettes);
    // The marker is how the router knows its own event when the session tap sees it again; without
    // it the event could be taken and posted over and over.
    EXPECT_EQ(copy.integerField(TapEventField::userData), Router::kOwnEventMarker);
    // (150, 900 − 30) in the window server's space, less the window's origin (100, 800).
    EXPECT_EQ(copy.event().locationInWindow, Point(50, 70));

    // The drag leaves the input frame and still goes where the press went, as does the release.
    EXPECT_TRUE(session(event(EventType::leftMouseDragged, {150, 300})));
    EXPECT_TRUE(session(event(EventType::leftMouseUp, {150, 300})));
    EXPECT_EQ(posted.size(), 3U);
    // The release ended the gesture, so a drag has no press to follow any more, even inside the
    // input frame.
    EXPECT_FALSE(session(event(EventType::leftMouseDragged, {150, 30})));
}

TEST_F(DockMaskInputRouterTest, EventsNotAimedAtTheConcealedDockPassThrough) {
    ASSERT_TRUE(router->route({kInputFrame}));
    platform::TapEvent marked = event(EventType::leftMouseDown, {150, 30});
    marked.setIntegerField(TapEventField::userData, Router::kOwnEventMarker);
    struct Case {
        const char* name;
        platform::TapEvent tapped;
        // Runs after the set-up, which would undo it. The router still notices the change, as it
        // asks the fixture anew when the event comes.
        std::function<void(DockMaskInputRouterTest&)> arrange;
    } const cases[] = {
        {"release without a press", event(EventType::leftMouseUp, {150, 30}), {}},
        {"drag without a press", event(EventType::rightMouseDragged, {150, 30}, kDock, 1), {}},
        {"outside the input frames", event(EventType::leftMouseDown, {150, 300}), {}},
        {"aimed at a palette above the mask", event(EventType::leftMouseDown, {150, 30}, kPalettes), {}},
        {"posted by the router itself", marked, {}},
        {"key events", event(EventType::keyDown, {150, 30}), {}},
        {"only Dock windows beneath", event(EventType::leftMouseDown, {150, 30}),
         [](auto& test) {
             // The search goes 10, 11, 0 and ends without a window to send the event to.
             test.stack = {kDockWindow, kDockBackWindow};
         }},
        {"Dock windows that cycle", event(EventType::leftMouseDown, {150, 30}),
         [](auto& test) {
             // The fake looks for the first match, so the answers run 10, 11, 10, 11 and never
             // reach 0: the router has to end the search by itself.
             test.stack = {kDockWindow, kDockBackWindow, kDockWindow, kDockBackWindow};
         }},
        {"topmost window not the Dock's", event(EventType::scrollWheel, {150, 30}),
         [](auto& test) { test.stack = {kPaletteWindow}; }},
        {"window owner unknown", event(EventType::leftMouseDown, {150, 30}),
         [](auto& test) { test.owners.erase(kDockBackWindow); }},
        {"no bounds for the destination", event(EventType::leftMouseDown, {150, 30}),
         [](auto& test) { test.bounds.clear(); }},
    };
    for (const Case& c : cases) {
        SetUp();
        ASSERT_TRUE(router->route({kInputFrame}));
        if (c.arrange) {
            c.arrange(*this);
        }
        // With the owner of window 11 or the bounds of window 20 unknown, the event passes through
        // although the palette lies beneath, instead of going somewhere on incomplete facts.
        EXPECT_FALSE(session(c.tapped)) << c.name;
        EXPECT_TRUE(posted.empty()) << c.name;
        posted.clear();
    }
}

TEST_F(DockMaskInputRouterTest, MotionOverTheDockIsTakenThroughItsProcessTap) {
    ASSERT_TRUE(router->route({kInputFrame}));
    // A motion event carries no target of its own: the tap's process is the target.
    platform::TapEvent moved = event(EventType::mouseMoved, {150, 30}, 0);
    EXPECT_TRUE(taps.find(kDock, Router::kMotionMask)->handler(5, moved));
    EXPECT_EQ(posted.size(), 1U);
}

TEST_F(DockMaskInputRouterTest, ADockRestartMovesTheProcessTapAndDropsTheFallback) {
    LogCapture log;
    // Refusing the helper's tap is enough to give up the Dock's as well. One global motion tap
    // then replaces the process taps, so the two kinds are not in place together.
    taps.failing.insert(kHelper);
    ASSERT_TRUE(router->route({kInputFrame}));
    EXPECT_TRUE(taps.find(std::nullopt, Router::kMotionMask));
    EXPECT_FALSE(taps.find(kDock, Router::kMotionMask));
    EXPECT_TRUE(test_support::logContains(
        log, "Falling back to global concealed Dock movement interception for processes [100, 101]:"));

    taps.failing.clear();
    // Process 100 is marked true and the helper is gone, which leaves 200 as the one process to
    // tap. Once that succeeds the global motion tap goes, while the session tap stays throughout.
    applications = {{kDock, "com.apple.dock", true}, {200, "com.apple.dock", false}};
    refresh();
    EXPECT_TRUE(taps.find(200, Router::kMotionMask));
    EXPECT_FALSE(taps.find(kDock, Router::kMotionMask));
    EXPECT_FALSE(taps.find(std::nullopt, Router::kMotionMask));
    EXPECT_TRUE(taps.find(std::nullopt, Router::kSessionMask));
}

TEST_F(DockMaskInputRouterTest, AFailedProcessTapFallsBackAndAStaleOneIsIgnored) {
    ASSERT_TRUE(router->route({kInputFrame}));
    // Held here because find no longer returns the tap after the fallback, and the late report
    // below has to come from this very tap.
    const auto dockTap = taps.find(kDock, Router::kMotionMask);
    int told = 0;
    const auto cancel = router->observeRoutingFailure([&](Router::Failure) { ++told; });
    dockTap->onFailure();
    EXPECT_TRUE(taps.find(std::nullopt, Router::kMotionMask));
    EXPECT_FALSE(taps.find(kHelper, Router::kMotionMask));
    // The global tap has taken over the movement, so routing goes on and observers have nothing to
    // hear.
    EXPECT_EQ(told, 0);
    // By now the tap has been replaced. Its second report says nothing about the taps in use and
    // must not count as a failure of the routing.
    dockTap->onFailure();
    EXPECT_EQ(told, 0);
    EXPECT_FALSE(router->routingFailure());
}

TEST_F(DockMaskInputRouterTest, ABrokenSessionTapFailsRoutingUntilStopAndTellsEveryObserverOnce) {
    ASSERT_TRUE(router->route({kInputFrame}));
    int first = 0;
    const auto cancelFirst = router->observeRoutingFailure([&](Router::Failure) { ++first; });
    taps.find(std::nullopt, Router::kSessionMask)->onFailure();
    // find returns null for a cancelled tap, so this lookup relies on the broken session tap still
    // being in place. The observer is not told a second time.
    taps.find(std::nullopt, Router::kSessionMask)->onFailure();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(router->routingFailure(), Router::Failure::unavailable);
    // The failure is remembered: the fake would accept a new tap, yet route refuses until stop has
    // cleared it.
    const auto refused = router->route({kInputFrame});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().description,
              "Could not route input around the concealed Dock. Allow Zelmar Vek in Privacy & Security > "
              "Accessibility.");
    int later = 0;
    // An observer that arrives after the failure is told on registering, so it cannot miss what
    // already happened.
    const auto cancelLater = router->observeRoutingFailure([&](Router::Failure) { ++later; });
    EXPECT_EQ(later, 1);
    router->stop();
    EXPECT_FALSE(router->routingFailure());
    EXPECT_TRUE(router->route({kInputFrame}));
}

TEST_F(DockMaskInputRouterTest, RoutingNeedsTheWindowLocationCallAndASessionTap) {
    LogCapture log;
    Router::Access withoutCall = access();
    withoutCall.setWindowLocation = nullptr;
    // This local hides the fixture's router, which is why the latter is reached through this
    // further down. It is also created without diagnostics, which are optional.
    const auto router = Router::create(withoutCall, taps.access(), identity);
    EXPECT_FALSE(router->route({kInputFrame}));
    // The missing call is noticed before anything is installed, so there is no tap to take back.
    EXPECT_TRUE(taps.installs.empty());
    EXPECT_TRUE(test_support::logContains(log, "Native window-local input coordinates are unavailable"));

    taps.failing.insert(std::nullopt);
    // A motion tap has a fallback, the session tap has none. When it is refused, no tap stays in
    // place and the frames are dropped again.
    EXPECT_FALSE(this->router->route({kInputFrame}));
    EXPECT_TRUE(taps.live().empty());
    EXPECT_TRUE(this->router->inputFrames().empty());
    // 239075550 is the session mask 0x0E4000DE in decimal.
    EXPECT_TRUE(
        test_support::logContains(log, "Could not install concealed Dock input routing for session, mask 239075550"));
}

TEST_F(DockMaskInputRouterTest, TheTraceHearsEveryRoutedEventButOurOwnWithWhereItWentAndWhy) {
    ASSERT_TRUE(router->route({kInputFrame}));
    platform::TapEvent marked = event(EventType::leftMouseDown, {150, 30});
    marked.setIntegerField(TapEventField::userData, Router::kOwnEventMarker);
    EXPECT_TRUE(session(event(EventType::leftMouseDown, {150, 30})));
    EXPECT_TRUE(session(event(EventType::leftMouseDragged, {150, 300})));
    EXPECT_TRUE(session(event(EventType::leftMouseUp, {150, 300})));
    EXPECT_FALSE(session(event(EventType::leftMouseUp, {150, 30})));
    EXPECT_FALSE(session(marked));
    EXPECT_FALSE(session(event(EventType::leftMouseDown, {150, 300})));
    // Taken away while routing goes on, so the next press still finds the palette as its
    // destination but cannot work out a point inside it.
    bounds.clear();
    EXPECT_FALSE(session(event(EventType::rightMouseDown, {150, 30}, kDock, 1)));
    // Seven events went in and six entries come out, as the marked one leaves no trace. The last
    // entry names window 20 although the event passed through: the destination was known before
    // its bounds proved missing.
    EXPECT_EQ(traced,
              (std::vector<std::string>{"1 redirected 20/300", "6 redirected 20/300", "2 redirected 20/300",
                                        "2 pass-through 0/0", "1 pass-through 0/0", "3 routing-failed 20/300"}));
}

TEST_F(DockMaskInputRouterTest, TheTraceHearsTheFirstEightMovementsOfEachTapInstallationWhileItIsOn) {
    ASSERT_TRUE(router->route({kInputFrame}));
    const auto move = [](Point location) { return event(EventType::mouseMoved, location, 0); };
    traceIsOn = false;
    // This movement is redirected but must not use up a sample: had it been counted, only seven of
    // the ten below would be recorded.
    platform::TapEvent unheard = move({150, 30});
    EXPECT_TRUE(taps.find(kDock, Router::kMotionMask)->handler(5, unheard));
    EXPECT_TRUE(movements.empty()) << "nothing is counted while the trace is off";

    traceIsOn = true;
    for (int sample = 0; sample < 10; ++sample) {
        // Even samples lie inside the input frame and are redirected; odd ones, at y 300, lie
        // above it and pass through. Both kinds count towards the limit of eight.
        platform::TapEvent moved = move(sample % 2 == 0 ? Point(150, 30) : Point(150, 300));
        (void)taps.find(kDock, Router::kMotionMask)->handler(5, moved);
    }
    ASSERT_EQ(movements.size(), 8U);
    EXPECT_EQ(movements[0], "process 100 5 redirected");
    EXPECT_EQ(movements[1], "process 100 5 pass-through");
    platform::TapEvent scrolled = event(EventType::scrollWheel, {150, 30});
    (void)session(scrolled);
    EXPECT_EQ(movements.size(), 8U) << "only mouse movements are samples";

    // The Dock restarts: its new process tap is a new installation with samples of its own.
    applications = {{kDock, "com.apple.dock", true}, {200, "com.apple.dock", false}};
    refresh();
    platform::TapEvent moved = move({150, 30});
    (void)taps.find(200, Router::kMotionMask)->handler(5, moved);
    // Eight from the first tap and one from the new: the limit belongs to an installation, so a
    // restarted Dock is heard again although the router is the same.
    ASSERT_EQ(movements.size(), 9U);
    EXPECT_EQ(movements.back(), "process 200 5 pass-through") << "the stack's Dock window is the old process's";
}

} // namespace
} // namespace zelmar
