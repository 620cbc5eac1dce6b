// Minimize batches over the simulated Mac's window server and screen capture, so that windows have
// images to fly: window tracking and the flights are recorded stand-ins, and a palette with one
// cell per window answers the engine's hooks.

#include "minimize/engine/batches/zelmar_vek_minimization_request_batch.h"
#include "minimize/engine/zelmar_vek_minimized_windows.h"

#include "support/fault_capture.h"
#include "support/minimize/minimization_port_doubles.h"
#include "support/sim/sim_world_fixture.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/system/permissions/world_permissions.h"
#include "platform/sim/windows/world_windows.h"

#include "foundation/async/clocks/sleep.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace zelmar {
namespace {

using namespace std::chrono_literals;
using Snapshot = ZelmarVekMinimizationWindowSnapshot;

// A flight that takes its duration on the manual clock. Its panel shows its first frame at once,
// or, when it `waitsForFrame`, once the test calls `showFirstFrame`.
class TimedFlight final : public ZelmarVekMinimizedWindows::Flight, public std::enable_shared_from_this<TimedFlight> {
public:
    // The request is kept so that tests can read which window the flight was ordered above.
    // onAnimate runs each time the engine starts the flight.
    TimedFlight(ZelmarVekMinimizedWindows::FlightRequest request, Clock& clock, std::function<void()> onAnimate,
                bool waitsForFrame = false)
        : request(std::move(request)), clock_(clock), onAnimate_(std::move(onAnimate)), showsFrame_(!waitsForFrame) {}

    // Not a coroutine itself: the duration is noted and onAnimate_ is called during the call, and
    // do not depend on when the returned task is run. Only the sleep is left to that task.
    Task<void> animate(double duration) override {
        durations.push_back(duration);
        if (onAnimate_) {
            onAnimate_();
        }
        return fly(&clock_, duration);
    }
    void update(Rect, std::optional<Rect>) override {}
    // Releases whoever waits for the first frame, since a closed panel will not show one. The
    // sleep of a flight already under way is not cut short here; its task has to be cancelled or
    // run out.
    void close() override {
        closed = true;
        tellShown();
    }
    void whenFirstFrameShown(std::function<void()> shown) override {
        if (closed || showsFrame_) {
            shown();
            return;
        }
        waiting_.push_back(std::move(shown));
    }
    void showFirstFrame() {
        showsFrame_ = true;
        tellShown();
    }

    ZelmarVekMinimizedWindows::FlightRequest request;
    std::vector<double> durations;
    bool closed = false;

private:
    // Static and given the clock alone, so the coroutine does not refer to the flight and the
    // flight may be destroyed while the sleep goes on.
    static Task<void> fly(Clock* clock, double duration) {
        try {
            co_await sleepFor(*clock, std::chrono::duration_cast<Duration>(std::chrono::duration<double>(duration)));
        } catch (const CancellationError&) {
        }
    }

    void tellShown() {
        // The waiting list is emptied before the callbacks run, so showing a frame and then
        // closing calls each of them once.
        for (std::function<void()>& shown : std::exchange(waiting_, {})) {
            shown();
        }
    }

    Clock& clock_;
    std::function<void()> onAnimate_;
    // True from the start unless the test asked for waiting, in which case only showFirstFrame
    // sets it.
    bool showsFrame_;
    std::vector<std::function<void()>> waiting_;
};

// Public: the early-exit cases arrange it from outside.
class MinimizeBatchTest : public platform::sim::SimWorldTest {
public:
    // Also used for the artwork calls, where the first value says whether the cell's artwork was
    // hidden.
    struct Command {
        bool minimized;
        std::uint32_t window;
        // Lets whole lists of commands be compared, their order included.
        bool operator==(const Command&) const = default;
    };

    void SetUp() override {
        SimWorldTest::SetUp();
        world->permissions().setGranted(platform::sim::Permission::accessibility, true);
        world->permissions().setGranted(platform::sim::Permission::screenRecording, true);

        ZelmarVekMinimizedWindows::Environment environment{executor, clock};
        environment.tracking = &tracking;
        environment.system = system;
        environment.capture.permissions = host.permissions.get();
        environment.capture.windowServer = host.windowServer.get();
        environment.capture.screenCapture = host.screenCapture.get();
        // Capturing and preparing run on the same manual executor as the engine, so settle carries
        // a batch through both without threads.
        environment.capture.captureExecutor = &executor;
        environment.capture.preparationExecutor = &executor;
        // Plays window tracking: it notes the command and the number of pictures taken before it,
        // then answers with confirms inside the call, or keeps the completion when holdsAnswers is
        // set. It does not change the simulated window, so a test that needs tracking to see a
        // minimized window sends that snapshot itself.
        tracking.on.setMinimized = [this](bool minimized, const ZelmarVekMinimizedWindowID& window, bool,
                                          std::function<void(bool)> completion) {
            commands.push_back({minimized, window.windowID});
            capturesAtCommand.push_back(windowCaptures());
            if (holdsAnswers) {
                held.push_back(std::move(completion));
                return;
            }
            completion(confirms);
        };
        // This hook and the ones for reduced motion and pending destinations read the fixture's
        // members on each call, so a test can change them in the middle of a batch.
        system->on.attachedDisplays = [this] { return displays; };
        system->on.mainDisplayID = [] { return 1U; };
        system->on.reduceMotion = [this] { return reduceMotion; };
        // The fixture shares ownership of each flight, so its durations and closed flag can still
        // be read after the engine has let it go.
        environment.makeFlight = [this](ZelmarVekMinimizedWindows::FlightRequest request) {
            auto flight = std::make_shared<TimedFlight>(
                std::move(request), clock, [this] { onAnimate(); }, panelsWaitForFrame);
            flights.push_back(flight);
            return flight;
        };
        engine = ZelmarVekMinimizedWindows::create(std::move(environment));
        engine->setPalettes(palettes);
        palettes->on.destination = [this](const ZelmarVekMinimizedWindowID& window, std::uint32_t) {
            // By default each window has a cell at once. Tests replace this hook to take the cell
            // away.
            return std::optional(cellOf(window));
        };
        palettes->on.destinationIsPending = [this](const ZelmarVekMinimizedWindowID&, std::uint32_t) {
            return destinationPending;
        };
        palettes->on.setArtworkHidden = [this](const ZelmarVekMinimizedWindowID& window, const PaletteInstanceID&,
                                               bool hidden) {
            artwork.push_back({hidden, window.windowID});
        };
        // Started last, when the hooks and palettes are in place.
        start(true);
    }

    void TearDown() override {
        // Held completions are answered first, because a batch that awaits them could not end
        // otherwise. Then the engine is stopped, and a minute on the clock lets the remaining
        // sleeps run out. The engine is used without a check, so a test that releases it has to
        // put another in its place.
        answerAll(true);
        engine->stop("test");
        clock.advance(60s, executor);
        settle();
    }

    // Tests also call this on a running engine, with false to switch interception off while a
    // batch waits.
    void start(bool intercepts) {
        engine->start(true, intercepts, ZelmarVekMinimizationCompatibility::Policy::all(), {}, "test");
    }

    // Relies on the simulated world having the browser running.
    platform::Pid browser() { return world->apps().process("com.example.Browser")->processIdentifier; }

    // Opens a browser window (or one of `owner`); the one opened last is in front.
    Snapshot open(Rect frame = Rect(100, 80, 640, 400), std::optional<platform::Pid> owner = std::nullopt) {
        const platform::Pid pid = owner.value_or(browser());
        platform::sim::SimWindowOptions options;
        options.frame = frame;
        options.title = "Window";
        options.style = platform::sim::SimWindowStyle::standard();
        // The snapshot only describes the window. The engine learns of it when a test passes it to
        // receiveSnapshots.
        Snapshot snapshot;
        // The number comes from the simulated window server, so captures find a real window there,
        // while the UUID is made up here and sets this identity apart.
        snapshot.id = {pid, std::nullopt, world->windows().open(pid, options), Uuid::random()};
        snapshot.application = {pid, std::nullopt, "Browser", std::nullopt, "com.example.Browser"};
        snapshot.title = "Window";
        snapshot.frame = frame;
        snapshot.canMinimize = true;
        return snapshot;
    }

    // Opens a browser window and minimizes it into its cell, its flight landed.
    Snapshot minimizedWindow() {
        const Snapshot window = open();
        engine->receiveSnapshots({window});
        engine->receiveRequest(request(window));
        settle();
        // Longer than the half second a flight takes by default, so it has landed on return.
        // Panels must be showing their frames at once for this to hold in all its steps.
        clock.advance(1s, executor);
        settle();
        return window;
    }

    ZelmarVekMinimizedWindowDestination cellOf(const ZelmarVekMinimizedWindowID& window) const {
        // The last digit of the window number picks the place: window 1003 gets 10 + 60 × 3 = 190
        // as its left edge. Up to ten windows opened in a row therefore have cells of their own,
        // and the furthest ends at 598, well inside the display.
        return {palette, Rect(10 + 60 * (window.windowID % 10), 10, 48, 48), Rect(0, 0, 1440, 900), false,
                PaletteEdge::bottom};
    }

    // Without modifiers the request concerns one window. Tests pass Option to take in the other
    // windows of the same application.
    ZelmarVekMinimizationRequest request(const Snapshot& snapshot, std::uint64_t modifiers = 0,
                                         std::optional<ZelmarVekMinimizedWindowID> frontmost = std::nullopt) {
        return {snapshot.id, platform::ModifierFlags{modifiers}, std::move(frontmost)};
    }

    void settle() {
        // One pass may queue more work, so passes are repeated until one finds nothing to run. The
        // clock stands still meanwhile, so sleeps and deadlines do not end here.
        while (executor.runUntilIdle() > 0) {
        }
    }

    void answerAll(bool confirmed) {
        // Switched off first, so a command sent in reply to one of these answers is itself
        // answered at once and not held again.
        holdsAnswers = false;
        // The list is taken out before it is walked, so no completion is called a second time by a
        // later answerAll.
        for (std::function<void(bool)>& completion : std::exchange(held, {})) {
            completion(confirmed);
        }
    }

    // The order is the order of sending. Restores are left out.
    std::vector<std::uint32_t> minimizes() const {
        std::vector<std::uint32_t> numbers;
        for (const Command& command : commands) {
            if (command.minimized) {
                numbers.push_back(command.window);
            }
        }
        return numbers;
    }

    const ZelmarVekMinimizedWindowDescriptor* descriptorOf(const Snapshot& snapshot) const {
        const auto& all = engine->descriptors();
        const auto found = std::find_if(all.begin(), all.end(), [&](const auto& one) { return one.id == snapshot.id; });
        // Null when the window has no cell. The pointer leads into the engine's own list, so it is
        // looked up anew after each step that may change the list.
        return found == all.end() ? nullptr : &*found;
    }

    bool logged(const LogCapture& log, const std::string& line) const {
        // Compares the whole line. Where part of a line varies, the tests search the messages
        // themselves.
        const std::vector<std::string> lines = log.messages("windows");
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // Every picture of a window taken so far.
    std::size_t windowCaptures() const {
        // A picture can be taken through screen capture or through the window server, so the two
        // counts are added. They run from the start of the test unless the call record is cleared.
        return world->calls().count("ScreenCapture.captureImage") + world->calls().count("WindowServer.createImage");
    }

    // What was known when the first flight began to fly.
    void onAnimate() {
        // Only the first flight is noted; later ones would show commands that were sent after
        // flying began.
        if (!commandsAtFirstFlight) {
            commandsAtFirstFlight = commands;
        }
    }

    std::vector<ZelmarVekMinimizedWindowGeometry::Display> displays = {{1, Rect(0, 0, 1440, 900)}};
    bool reduceMotion = false;
    bool destinationPending = false;
    // The answer given to a command when answers are not held.
    bool confirms = true;
    bool holdsAnswers = false;
    // The flights' panels show their first frames only when told to.
    bool panelsWaitForFrame = false;
    // In the order the commands were sent, so held[0] belongs to the first window of the batch.
    std::vector<std::function<void(bool)>> held;
    std::vector<Command> commands;
    // The window images taken when each command was sent.
    std::vector<std::size_t> capturesAtCommand;
    std::optional<std::vector<Command>> commandsAtFirstFlight;
    std::vector<std::shared_ptr<TimedFlight>> flights;
    std::vector<Command> artwork;
    // The windows whose restore layout the palettes were told to start.
    std::vector<std::uint32_t> layoutStarts;
    PaletteInstanceID palette{Uuid::random(), Uuid::random()};
    TrackingDouble tracking;
    std::shared_ptr<SystemDouble> system = std::make_shared<SystemDouble>();
    std::shared_ptr<PalettesDouble> palettes = std::make_shared<PalettesDouble>();
    std::shared_ptr<ZelmarVekMinimizedWindows> engine;
};

TEST_F(MinimizeBatchTest, FlightsAreBuiltFromTheBackmostWindowToTheFrontAndOnlyTheFrontWindowFliesAboveAll) {
    const Snapshot back = open();
    const Snapshot middle = open();
    const Snapshot front = open();
    // Window numbers grow as the windows open; the stacking is another order.
    ASSERT_TRUE(world->windows().order(middle.id.windowID, platform::sim::SimOrdering::above));
    engine->receiveSnapshots({back, middle, front});
    // Option brings all three browser windows into the batch, and the last argument names the
    // middle window as the one in front, as it now is in the stacking.
    engine->receiveRequest(request(front, platform::ModifierFlags::option, middle.id));
    settle();

    std::vector<std::uint32_t> built;
    for (const auto& flight : flights) {
        // A flight that is to be above everything names no window, which is written as 0 here so
        // that the whole order can be compared at once.
        built.push_back(flight->request.orderAbove.value_or(0));
    }
    EXPECT_EQ(built, (std::vector<std::uint32_t>{back.id.windowID, front.id.windowID, 0}))
        << "back to front; the request's frontmost window flies in front of everything";
    EXPECT_EQ(minimizes(), (std::vector<std::uint32_t>{back.id.windowID, middle.id.windowID, front.id.windowID}))
        << "the windows are minimized in the batch's own order";
    EXPECT_EQ(artwork,
              (std::vector<Command>{{true, back.id.windowID}, {true, front.id.windowID}, {true, middle.id.windowID}}))
        << "each cell's artwork is hidden under its flight";
    // Exactly the default duration of half a second, so the three flights land in this step.
    clock.advance(500ms, executor);
    settle();
    // Three calls hid the artwork and three more show it again.
    EXPECT_EQ(artwork.size(), 6U) << "and shown when it lands";
}

TEST(MinimizeBatchOrderTest, WindowsFurtherBackComeFirstAndWindowsNotOnScreenBeforeAll) {
    const auto snapshot = [](std::uint32_t number) {
        Snapshot made;
        made.id = {40, std::nullopt, number, Uuid::random()};
        return made;
    };
    std::vector<std::uint32_t> order;
    // The numbers on the right are positions counted from the front: 20 at position 5 is behind 10
    // at position 1. Window 30 has no position, so it comes before both, which gives 30, 20, 10.
    for (const Snapshot& sorted : ZelmarVekMinimizationRequestBatch::backToFront(
             {snapshot(10), snapshot(20), snapshot(30)}, {{10, 1}, {20, 5}})) {
        order.push_back(sorted.id.windowID);
    }
    EXPECT_EQ(order, (std::vector<std::uint32_t>{30, 20, 10}));
}

struct DurationCase {
    const char* name;
    // Empty leaves the palettes' style hook unset, so that the engine's default applies.
    std::optional<MinimizedWindowAnimation> style;
    std::uint64_t modifiers;
    double duration;
};

TEST_F(MinimizeBatchTest, AFlightLastsItsStylesMinimizeAndTenTimesAsLongWithShift) {
    const std::vector<DurationCase> cases = {
        {"no style: the genie's", std::nullopt, 0, 0.5},
        {"genie", MinimizedWindowAnimation::genie, 0, 0.5},
        {"scale", MinimizedWindowAnimation::scale, 0, 0.35},
        {"genie with Shift", MinimizedWindowAnimation::genie, platform::ModifierFlags::shift, 5.0},
        {"scale with Shift", MinimizedWindowAnimation::scale, platform::ModifierFlags::shift, 3.5},
        {"Option alone changes nothing", MinimizedWindowAnimation::scale, platform::ModifierFlags::option, 0.35},
    };
    for (const DurationCase& test : cases) {
        if (test.style) {
            // The style is copied into the hook, which stays in the palettes after this round's
            // case has passed.
            palettes->on.animationStyle = [style = *test.style](const PaletteInstanceID&) {
                return ZelmarVekMinimizationAnimationStyle::of(style);
            };
        } else {
            // Removes the hook a previous case may have set, so the default does not depend on the
            // order of the table.
            palettes->on.animationStyle = nullptr;
        }
        // The fixture collects flights for the whole test, and the check below expects just the
        // one of this case.
        flights.clear();
        const Snapshot window = open();
        engine->receiveSnapshots({window});
        engine->receiveRequest(request(window, test.modifiers));
        settle();
        ASSERT_EQ(flights.size(), 1U) << test.name;
        // Shift multiplies the duration by ten: 0.5 becomes 5.0 and 0.35 becomes 3.5. A single
        // entry also shows that the flight was started once.
        EXPECT_EQ(flights[0]->durations, std::vector<double>{test.duration}) << test.name;
        // Longer than the longest flight in the table, 5 seconds, so no operation runs over into
        // the next case.
        clock.advance(10s, executor);
        settle();
        EXPECT_FALSE(engine->operation(window.id)) << test.name;
    }
}

TEST_F(MinimizeBatchTest, TheSystemMinimizesTheWindowBeforeItsImageFliesAndTheCellSaysSoAtOnce) {
    const Snapshot window = open();
    engine->receiveSnapshots({window});
    engine->receiveRequest(request(window));
    settle();

    ASSERT_EQ(flights.size(), 1U);
    ASSERT_TRUE(commandsAtFirstFlight);
    // The list was copied as the flight started, so finding the command in it proves the order.
    // Reading commands now would show the same entry whichever came first.
    EXPECT_EQ(*commandsAtFirstFlight, (std::vector<Command>{{true, window.id.windowID}}));
    ASSERT_TRUE(descriptorOf(window));
    EXPECT_TRUE(descriptorOf(window)->isMinimized);
    EXPECT_TRUE(descriptorOf(window)->isAnimating) << "the image still flies";
    EXPECT_EQ(engine->flightCount(), 1U);

    // The flight's half second is over, so the operation ends and with it the flight's panel and
    // its full-size image, while the record and its thumbnail remain.
    clock.advance(500ms, executor);
    settle();
    EXPECT_EQ(engine->flightCount(), 0U);
    EXPECT_TRUE(flights[0]->closed);
    ASSERT_TRUE(descriptorOf(window));
    EXPECT_FALSE(descriptorOf(window)->isAnimating);
    EXPECT_FALSE(engine->record(window.id)->images.animationImage()) << "the flight's image goes with the flight";
    EXPECT_TRUE(engine->imageForWindow(window.id)) << "the cell keeps the thumbnail";
}

TEST_F(MinimizeBatchTest, AMinimizeTheSystemDoesNotConfirmIsLoggedAndTheWindowLeavesThePalette) {
    const Snapshot window = open();
    engine->receiveSnapshots({window});
    confirms = false;
    const LogCapture log;
    engine->receiveRequest(request(window));
    settle();

    EXPECT_TRUE(
        logged(log, "Minimizing window " + std::to_string(window.id.windowID) + " failed to confirm native state"));
    // A flight may already have been built over the window while the answer was pending. What must
    // not happen is that it starts to move.
    EXPECT_TRUE(flights.empty() || flights[0]->durations.empty()) << "nothing flies into the palette";
    EXPECT_FALSE(engine->operation(window.id));
    EXPECT_FALSE(descriptorOf(window));
}

TEST_F(MinimizeBatchTest, AMinimizeNotConfirmedOfAWindowTrackingSeesMinimizedKeepsItsCell) {
    Snapshot window = open();
    engine->receiveSnapshots({window});
    // Holding the answer leaves time for tracking's own report to arrive before it.
    holdsAnswers = true;
    engine->receiveRequest(request(window));
    settle();
    ASSERT_EQ(held.size(), 1U);
    // Tracking now says the window is minimized. When the command's answer then is no, the engine
    // goes by this report and keeps the cell, although it logs the failure.
    window.isMinimized = true;
    engine->receiveSnapshots({window});
    const LogCapture log;
    answerAll(false);
    settle();

    EXPECT_TRUE(
        logged(log, "Minimizing window " + std::to_string(window.id.windowID) + " failed to confirm native state"));
    EXPECT_FALSE(engine->operation(window.id));
    ASSERT_TRUE(descriptorOf(window)) << "the window stays in the palette";
    EXPECT_TRUE(descriptorOf(window)->isMinimized);
}

TEST_F(MinimizeBatchTest, AConfirmedMinimizeWhosePalettesDisplayWentLandsWithoutFlying) {
    const Snapshot window = open();
    engine->receiveSnapshots({window});
    holdsAnswers = true;
    engine->receiveRequest(request(window));
    settle();
    ASSERT_EQ(flights.size(), 1U);
    // Display 1 shrinks from 1440 by 900 to 1280 by 800 and another display appears. The cell
    // still names the old bounds of its display, which no attached display has any more, so the
    // flight has nowhere to go.
    displays = {{2, Rect(-1440, 0, 1440, 900)}, {1, Rect(0, 0, 1280, 800)}};
    answerAll(true);
    settle();

    EXPECT_TRUE(flights[0]->durations.empty()) << "no flight is awaited";
    // The clock was not moved: the operation ends with the answer and not after a flight's
    // duration.
    EXPECT_FALSE(engine->operation(window.id));
    ASSERT_TRUE(descriptorOf(window));
    EXPECT_TRUE(descriptorOf(window)->isMinimized);
}

// Whatever ends a batch early, a swallowed gesture still minimizes its window.
struct EarlyExitCase {
    // Used as the test's name, so only letters and digits.
    const char* name;
    // Runs after the engine knows the window and before the request is made.
    std::function<void(MinimizeBatchTest&)> arrange;
    // Between the request and the end of the batch.
    std::function<void(MinimizeBatchTest&)> meanwhile;
    // Part of a log line that must appear. When empty, no line about native minimization may be
    // logged at all.
    std::optional<std::string> line;
    // Whether an image starts to move, which a flight that was merely built does not count as.
    bool flies;
};

// googletest finds this by argument lookup and prints the name when a case fails, instead of the
// bytes of the struct.
void PrintTo(const EarlyExitCase& test, std::ostream* out) {
    *out << test.name;
}

// The fixture is handed to the table's functions by reference, which is why they can reach the
// members they change.
class MinimizeBatchEarlyExitTest : public MinimizeBatchTest, public ::testing::WithParamInterface<EarlyExitCase> {};

TEST_P(MinimizeBatchEarlyExitTest, TheWindowStillEndsMinimized) {
    const EarlyExitCase& test = GetParam();
    const Snapshot window = open();
    engine->receiveSnapshots({window});
    if (test.arrange) {
        test.arrange(*this);
    }
    const LogCapture log;
    engine->receiveRequest(request(window));
    // Brings the batch to the point where it waits for something, or to its end when nothing holds
    // it up.
    settle();
    if (test.meanwhile) {
        test.meanwhile(*this);
    }
    // Covers the one second a batch waits for its palette, and also the 100 ms for a first frame
    // followed by the flight's half second.
    clock.advance(2s, executor);
    settle();

    // A single entry: the window must not be left on screen, nor be commanded again when the batch
    // ends by another way.
    EXPECT_EQ(minimizes(), std::vector<std::uint32_t>{window.id.windowID}) << "minimized once";
    EXPECT_EQ(!flights.empty() && !flights[0]->durations.empty(), test.flies);
    EXPECT_FALSE(engine->operation(window.id));
    const std::vector<std::string> lines = log.messages("windows");
    const bool hasLine = test.line && std::any_of(lines.begin(), lines.end(), [&](const std::string& one) {
                             return one.find(*test.line) != std::string::npos;
                         });
    EXPECT_EQ(hasLine, test.line.has_value()) << (test.line ? *test.line : "");
    for (const std::string& one : lines) {
        if (!test.line) {
            // Ending early is not always worth a line: reduced motion, for one, is expected and
            // must not be reported as a fallback.
            EXPECT_EQ(one.find("using native minimization"), std::string::npos) << one;
        }
    }
}

// The cases follow a batch along its way: refused at the start, waiting for the palette, having no
// style, cell or display to fly with, and waiting for the image's first frame. The last two do
// fly, and the final one shows the undisturbed path, so the check on flights is tested both ways.
INSTANTIATE_TEST_SUITE_P(
    Exits, MinimizeBatchEarlyExitTest,
    ::testing::Values(
        EarlyExitCase{"prerequisitesChangedAtOnce",
                      [](MinimizeBatchTest& test) { test.palettes->on.prepareTransition = [] { return false; }; },
                      nullptr, "Minimization transition prerequisites changed, using native minimization", false},
        EarlyExitCase{"paletteNotReadyWithinASecond", [](MinimizeBatchTest& test) { test.destinationPending = true; },
                      nullptr, "within one second, using native minimization", false},
        EarlyExitCase{"interceptionSwitchedOffWhileWaiting",
                      [](MinimizeBatchTest& test) { test.destinationPending = true; },
                      [](MinimizeBatchTest& test) { test.start(false); }, std::nullopt, false},
        EarlyExitCase{"prerequisitesChangedWhileWaiting",
                      [](MinimizeBatchTest& test) {
                          // The batch first has to pass the prerequisites and come to wait for its
                          // cell, so the hook answers true here and is turned to false only in the
                          // next step.
                          test.destinationPending = true;
                          test.palettes->on.prepareTransition = [] { return true; };
                      },
                      [](MinimizeBatchTest& test) {
                          test.palettes->on.prepareTransition = [] { return false; };
                          test.destinationPending = false;
                          // The changed answers are not noticed by themselves. This call makes the
                          // waiting batch ask again, and it then finds a cell that is ready but
                          // prerequisites that no longer hold.
                          test.engine->revalidateDestinations();
                      },
                      std::nullopt, false},
        EarlyExitCase{"monitoringStoppedWhileWaiting", [](MinimizeBatchTest& test) { test.destinationPending = true; },
                      [](MinimizeBatchTest& test) { test.engine->stop("test"); }, std::nullopt, false},
        EarlyExitCase{"reduceMotion", [](MinimizeBatchTest& test) { test.reduceMotion = true; }, nullptr, std::nullopt,
                      false},
        EarlyExitCase{"aStyleWithoutMinimize",
                      [](MinimizeBatchTest& test) {
                          test.palettes->on.animationStyle = [](const PaletteInstanceID&) {
                              return ZelmarVekMinimizationAnimationStyle::of(MinimizedWindowAnimation::noEffect);
                          };
                      },
                      nullptr, std::nullopt, false},
        EarlyExitCase{"noCellInThePalette",
                      [](MinimizeBatchTest& test) {
                          test.palettes->on.destination = [](const ZelmarVekMinimizedWindowID&, std::uint32_t) {
                              return std::optional<ZelmarVekMinimizedWindowDestination>();
                          };
                      },
                      nullptr, std::nullopt, false},
        EarlyExitCase{"aFrameOnNoDisplay",
                      [](MinimizeBatchTest& test) {
                          // The window begins at 100, 80, so it lies wholly outside a display of
                          // 50 by 50.
                          test.displays = {{1, Rect(0, 0, 50, 50)}};
                      },
                      nullptr, std::nullopt, false},
        EarlyExitCase{"monitoringStoppedWhileTheImageAppears",
                      [](MinimizeBatchTest& test) { test.panelsWaitForFrame = true; },
                      [](MinimizeBatchTest& test) { test.engine->stop("test"); }, std::nullopt, false},
        EarlyExitCase{"paletteDeletedWhileTheImageAppears",
                      [](MinimizeBatchTest& test) { test.panelsWaitForFrame = true; },
                      [](MinimizeBatchTest& test) {
                          test.palettes->on.destination = [](const ZelmarVekMinimizedWindowID&, std::uint32_t) {
                              return std::optional<ZelmarVekMinimizedWindowDestination>();
                          };
                          // Has the engine ask for the cells again while the flight's panel is
                          // still waiting to show a frame. Without it the deleted palette would go
                          // unnoticed at this point.
                          test.engine->revalidateDestinations();
                      },
                      std::nullopt, false},
        EarlyExitCase{"anImageThatNeverAppears", [](MinimizeBatchTest& test) { test.panelsWaitForFrame = true; },
                      nullptr, "showed no first frame within 100 ms, minimizing without them", true},
        EarlyExitCase{"nothingInTheWay", nullptr, nullptr, std::nullopt, true}),
    [](const ::testing::TestParamInfo<EarlyExitCase>& info) { return info.param.name; });

// A minimize's image follows its cell while it flies, as long as the cell can still take it.
TEST_F(MinimizeBatchTest, AMinimizeFlightEndsWhenItsCellCanNoLongerTakeIt) {
    struct Case {
        const char* name;
        std::function<void(MinimizeBatchTest&)> change;
        bool ends;
    };
    // Answers that there is no cell. Whether this ends a flight depends on destinationPending:
    // alone it means the cell is gone, together with it that the cell is still to come.
    const auto noCell = [](MinimizeBatchTest& test) {
        test.palettes->on.destination = [](const ZelmarVekMinimizedWindowID&, std::uint32_t) {
            return std::optional<ZelmarVekMinimizedWindowDestination>();
        };
    };
    const std::vector<Case> cases = {
        {"nothing changed", nullptr, false},
        {"the palette's display was detached",
         [](MinimizeBatchTest& test) {
             // The cell names a display of 1440 by 900, which is no longer among the attached
             // ones.
             test.displays = {{1, Rect(0, 0, 1280, 800)}};
         },
         true},
        {"the cell is not laid out yet",
         [&](MinimizeBatchTest& test) {
             noCell(test);
             // Turns the missing cell into one that is merely late, so the flight goes on.
             test.destinationPending = true;
         },
         false},
        {"the cell is gone", noCell, true},
        {"the palette no longer takes the window",
         [](MinimizeBatchTest& test) {
             test.palettes->on.destinationIsEligible = [](const PaletteInstanceID&, std::uint32_t) { return false; };
         },
         true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const Snapshot window = open();
        engine->receiveSnapshots({window});
        engine->receiveRequest(request(window));
        settle();
        ASSERT_FALSE(flights.empty());
        // A noted duration shows the image is on its way, so the change below really meets a
        // flight and not a batch still preparing.
        ASSERT_FALSE(flights.back()->durations.empty()) << "flying";
        if (test.change) {
            test.change(*this);
        }
        // The engine looks at the cells again only on this call, and a flight it gives up is
        // closed before it returns.
        engine->revalidateDestinations();
        EXPECT_EQ(flights.back()->closed, test.ends);
        clock.advance(2s, executor);
        settle();
        EXPECT_FALSE(engine->operation(window.id));
        EXPECT_EQ(minimizes().back(), window.id.windowID) << "minimized with its flight or without";
        // Puts the display, the pending flag and the hooks back, since all cases share one fixture
        // and one engine.
        displays = {{1, Rect(0, 0, 1440, 900)}};
        destinationPending = false;
        palettes->on.destination = [this](const ZelmarVekMinimizedWindowID& id, std::uint32_t) {
            return std::optional(cellOf(id));
        };
        palettes->on.destinationIsEligible = nullptr;
    }
}

// A restore's image lands on the window's frame: when the window moves under it, it goes.
TEST_F(MinimizeBatchTest, ARestoreFlightEndsWhenItsWindowMovesMoreThanHalfAPoint) {
    // Tells the restore where its image starts: at the cell the window was minimized into.
    palettes->on.sourceArtwork = [this](const ZelmarVekMinimizedWindowID& window, const PaletteInstanceID&) {
        return std::optional(cellOf(window));
    };
    struct Case {
        const char* name;
        Rect frame;
        bool ends;
    };
    // The window was opened at 100, 80 with 640 by 400. A left edge of 100.5 is off by exactly
    // half a point and still accepted, while 100.6 and a height of 400.6 are off by 0.6 and end
    // the flight. The last frame begins at 3000, beyond the display's 1440.
    const std::vector<Case> cases = {
        {"half a point to the right", Rect(100.5, 80, 640, 400), false},
        {"more than half a point to the right", Rect(100.6, 80, 640, 400), true},
        {"more than half a point taller", Rect(100, 80, 640, 400.6), true},
        {"onto no display", Rect(3000, 80, 640, 400), true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Snapshot window = minimizedWindow();
        ASSERT_TRUE(engine->canRestore(window.id));
        // Drops the flight of the minimize that came before, so flights[0] is the restore's.
        flights.clear();
        ASSERT_TRUE(engine->restoreWindows({window.id}, window.id, palette));
        settle();
        ASSERT_EQ(flights.size(), 1U);
        ASSERT_FALSE(flights[0]->durations.empty()) << "flying";
        // The snapshot still reports the window as minimized, so that the moved frame is the one
        // thing that is new to the engine.
        window.isMinimized = true;
        window.frame = test.frame;
        engine->receiveSnapshots({window});
        engine->revalidateDestinations();
        EXPECT_EQ(flights[0]->closed, test.ends);
        clock.advance(1s, executor);
        settle();
        EXPECT_FALSE(engine->operation(window.id));
        // The last command is the restore, recorded as false. It must be sent whether or not the
        // image was allowed to land.
        EXPECT_EQ(commands.back(), (Command{false, window.id.windowID})) << "restored with its flight or without";
    }
}

// A restore's flights wait for the palettes' restore layout, which is asked again whenever palette
// geometry changes; a layout that does not settle within a second leaves the batch to restore
// without them.
TEST_F(MinimizeBatchTest, ARestoreWaitsForThePalettesLayoutAndGoesWithoutFlightsWhenItDoesNotSettle) {
    palettes->on.sourceArtwork = [this](const ZelmarVekMinimizedWindowID& window, const PaletteInstanceID&) {
        return std::optional(cellOf(window));
    };
    // Shared with the hook, which stays in the palettes until after the test body has returned and
    // would otherwise refer to a local that is gone.
    const auto layoutPending = std::make_shared<bool>(false);
    palettes->on.restoreLayoutIsPending = [layoutPending](const ZelmarVekMinimizedWindowID&) { return *layoutPending; };
    struct Case {
        const char* name;
        bool settles;
    };
    for (const Case& test : {Case{"the layout settles", true}, Case{"the layout does not settle", false}}) {
        SCOPED_TRACE(test.name);
        const Snapshot window = minimizedWindow();
        ASSERT_TRUE(engine->canRestore(window.id));
        // Only the flights of the restore are to be counted below.
        flights.clear();
        *layoutPending = true;
        const LogCapture log;
        ASSERT_TRUE(engine->restoreWindows({window.id}, window.id, palette));
        settle();
        // The restore was accepted, but its images wait. Without this check a flight built too
        // early would pass in the case that settles.
        EXPECT_TRUE(flights.empty()) << "no flight while the layout is pending";
        if (test.settles) {
            *layoutPending = false;
            // The flag alone wakes nothing: the batch asks about the layout again when palette
            // geometry is said to have changed.
            engine->revalidateDestinations();
            settle();
            EXPECT_EQ(flights.size(), 1U) << "built once palette geometry says the layout settled";
        } else {
            // The whole second a layout is given. The batch then logs the line below and restores
            // without images.
            clock.advance(1s, executor);
            settle();
            EXPECT_TRUE(flights.empty());
            EXPECT_TRUE(logged(log, "Palette layout did not settle before restoring a batch of 1 windows, using "
                                    "native restoration"));
        }
        // Lets the flight of the settled case land, so the operation is over before the next case
        // opens its window.
        clock.advance(1s, executor);
        settle();
        EXPECT_FALSE(engine->operation(window.id));
        EXPECT_EQ(commands.back(), (Command{false, window.id.windowID})) << "restored with its flight or without";
    }
}

TEST_F(MinimizeBatchTest, UnderReduceMotionTheBatchCapturesThumbnailsOnly) {
    reduceMotion = true;
    const Snapshot window = open();
    engine->receiveSnapshots({window});
    engine->receiveRequest(request(window));
    settle();

    EXPECT_TRUE(flights.empty());
    ASSERT_TRUE(engine->record(window.id));
    // Reduced motion leaves out the flight, not the capture: the cell still needs a picture.
    EXPECT_TRUE(engine->imageForWindow(window.id)) << "the thumbnail";
    EXPECT_FALSE(engine->operation(window.id));
}

TEST_F(MinimizeBatchTest, ChangedPrerequisitesMinimizeTheBatchAtOnceWithoutCapturing) {
    palettes->on.prepareTransition = [] { return false; };
    const Snapshot window = open();
    engine->receiveSnapshots({window});
    // Forgets calls made so far, so the count noted with the command covers this request only.
    world->calls().clear();
    engine->receiveRequest(request(window));
    settle();

    EXPECT_EQ(minimizes(), std::vector<std::uint32_t>{window.id.windowID});
    // One entry, so one command, and its value is zero pictures taken before it. The window is not
    // kept waiting for a capture that no flight will use.
    EXPECT_EQ(capturesAtCommand, std::vector<std::size_t>{0}) << "minimized before any image was taken";
    EXPECT_TRUE(engine->imageForWindow(window.id)) << "the minimized window's thumbnail follows";
}

// The palettes go first when the program quits: a gesture taken then is minimized the system's
// way, as when the prerequisites of a flight changed.
TEST_F(MinimizeBatchTest, PalettesThatWentMinimizeTheBatchAtOnceWithoutAFlight) {
    const Snapshot window = open();
    engine->receiveSnapshots({window});
    // The fixture's pointer is let go and nothing else is told. The engine has to notice by itself
    // that its palettes no longer exist.
    palettes.reset();
    const LogCapture log;
    engine->receiveRequest(request(window));
    settle();

    EXPECT_EQ(minimizes(), std::vector<std::uint32_t>{window.id.windowID});
    EXPECT_EQ(capturesAtCommand, std::vector<std::size_t>{0}) << "minimized before any image was taken";
    EXPECT_TRUE(flights.empty());
    // Missing palettes are treated as changed prerequisites, hence the same line as in that case.
    EXPECT_TRUE(logged(log, "Minimization transition prerequisites changed, using native minimization"));
}

TEST_F(MinimizeBatchTest, TheNativeBatchSendsEveryCommandAtOnceAndEndsWhenTheLastAnswers) {
    palettes->on.prepareTransition = [] { return false; };
    const Snapshot first = open();
    const Snapshot second = open();
    const Snapshot refused = open();
    engine->receiveSnapshots({first, second, refused});
    holdsAnswers = true;
    const LogCapture log;
    // Option brings the three windows into one batch. The failing prerequisites send it down the
    // native way.
    engine->receiveRequest(request(first, platform::ModifierFlags::option));
    settle();
    // All three commands are out although none has been answered, so a slow window does not hold
    // up the others.
    EXPECT_EQ(held.size(), 3U) << "none waits for another";

    // The answers were held in the order of the commands: first, second, refused.
    held[0](true);
    held[1](true);
    settle();
    EXPECT_TRUE(engine->operation(refused.id)) << "the batch waits for its last answer";
    held[2](false);
    // These completions have been called already. Left in the list, they would be called again by
    // answerAll in TearDown.
    held.clear();
    settle();

    EXPECT_TRUE(descriptorOf(first) && descriptorOf(first)->isMinimized);
    EXPECT_TRUE(descriptorOf(second) && descriptorOf(second)->isMinimized);
    EXPECT_FALSE(descriptorOf(refused)) << "a window the system refused leaves the palette";
    EXPECT_FALSE(engine->operation(refused.id));
    // The refusal is logged for its window alone, and the two confirmed windows keep their cells.
    EXPECT_TRUE(logged(log, "Native fallback failed for window " + std::to_string(refused.id.windowID)));
}

// Sets the flag only once the awaited task has returned, which lets a test tell commands being
// sent from the batch being over. The flag is shared, so the coroutine can outlive the test's own
// scope.
Task<void> minimizeNativelyAndNote(Task<void> minimize, std::shared_ptr<bool> returned) {
    co_await std::move(minimize);
    *returned = true;
}

// Windows of two batches, both waiting for their palette: the browser's under one token, the
// mail window under another.
TEST_F(MinimizeBatchTest, ANativeBatchCommandsOnlyItsOwnWindowsAndReturnsWhenTheyHaveAnswered) {
    // Keeps both batches waiting for their cells, so their operations exist but no command has
    // been sent yet.
    destinationPending = true;
    const Snapshot first = open();
    const Snapshot second = open();
    const Expected<platform::Pid, Error> mail = world->apps().launch("com.example.Mail");
    ASSERT_TRUE(mail.has_value());
    const Snapshot other = open(Rect(100, 80, 640, 400), *mail);
    engine->receiveSnapshots({first, second, other});
    engine->receiveRequest(request(first, platform::ModifierFlags::option));
    engine->receiveRequest(request(other));
    settle();
    ASSERT_TRUE(engine->operation(first.id) && engine->operation(second.id) && engine->operation(other.id));
    // One batch gives its windows the same token, so the first window's stands for the second's as
    // well.
    const Uuid token = engine->operation(first.id)->token;
    ASSERT_NE(engine->operation(other.id)->token, token);
    ASSERT_TRUE(commands.empty());

    holdsAnswers = true;
    const auto returned = std::make_shared<bool>(false);
    // The list has the mail window between the two browser windows on purpose. It belongs to
    // another token, so it must be passed over without stopping the rest.
    const TaskHandle<void> batch = spawn(
        executor, minimizeNativelyAndNote(
                      engine->minimizeWithoutAnimation({first, other, second}, token, engine->epoch()), returned));
    settle();
    EXPECT_EQ(minimizes(), (std::vector<std::uint32_t>{first.id.windowID, second.id.windowID}))
        << "the window under another token is left to its own batch";
    ASSERT_EQ(held.size(), 2U);
    // One of two answers is in. The batch may not return yet.
    held[0](true);
    settle();
    EXPECT_FALSE(*returned);
    held[1](true);
    // Both completions have run; emptying the list keeps TearDown from calling them again.
    held.clear();
    settle();
    EXPECT_TRUE(*returned) << "after exactly its two answers";
    EXPECT_FALSE(engine->operation(first.id));
    // The mail window's own batch still waits for its cell. It ends in TearDown.
    EXPECT_TRUE(engine->operation(other.id)) << "untouched";
}

TEST_F(MinimizeBatchTest, ANativeBatchWithoutACurrentWindowReturnsWithoutACommand) {
    const Snapshot window = open();
    engine->receiveSnapshots({window});
    const auto returned = std::make_shared<bool>(false);
    // No operation carries the token.
    const TaskHandle<void> batch = spawn(
        executor,
        minimizeNativelyAndNote(engine->minimizeWithoutAnimation({window}, Uuid::random(), engine->epoch()), returned));
    settle();
    // With no window to command there is no answer to come, so the batch has to return by itself
    // and must not wait for one.
    EXPECT_TRUE(*returned);
    EXPECT_TRUE(commands.empty());
}

TEST_F(MinimizeBatchTest, ANativeBatchWhoseMonitoringStoppedChangesNothingWhenTheAnswersCome) {
    palettes->on.prepareTransition = [] { return false; };
    const Snapshot window = open();
    engine->receiveSnapshots({window});
    holdsAnswers = true;
    engine->receiveRequest(request(window));
    settle();
    ASSERT_EQ(held.size(), 1U);
    // Stopped and started again before the answer comes, with the same window reported anew. The
    // engine is running when the old answer arrives, so it has to recognise that the answer
    // belongs to an earlier run.
    engine->stop("test");
    start(true);
    engine->receiveSnapshots({window});
    const LogCapture log;
    answerAll(false);
    settle();

    // A refusal within the same run is logged as a failed fallback. Here it must leave neither a
    // line nor an operation.
    EXPECT_TRUE(log.messages("windows").empty());
    EXPECT_FALSE(engine->operation(window.id));
}

// The palette's cell takes the whole second: the batch is minimized the system's way.
TEST_F(MinimizeBatchTest, APaletteNotReadyWithinASecondMinimizesTheBatchNatively) {
    const Snapshot shown = open();
    palettes->on.inboundAnimationIsEligible = [](std::uint32_t) { return true; };
    destinationPending = true;
    engine->receiveSnapshots({shown});
    engine->receiveRequest(request(shown));
    settle();
    // One millisecond short of the limit, so no command may have been sent. The next step ends at
    // 1001 ms, just past it.
    clock.advance(999ms, executor);
    settle();
    EXPECT_TRUE(minimizes().empty());
    const LogCapture log;
    clock.advance(2ms, executor);
    settle();
    EXPECT_EQ(minimizes(), (std::vector<std::uint32_t>{shown.id.windowID}));
    EXPECT_FALSE(engine->operation(shown.id));
    EXPECT_TRUE(flights.empty()) << "no image was put over the window";
    const std::vector<std::string> messages = log.messages("windows");
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [&](const std::string& message) {
        // Only the start and the end are compared, because the batch's own name stands between
        // them.
        return message.starts_with("Palette geometry did not become ready for minimization batch ") &&
               message.ends_with("within one second, using native minimization");
    }));
}

TEST_F(MinimizeBatchTest, AnEngineReleasedWhileABatchWaitsForItsPaletteEndsTheWait) {
    destinationPending = true;
    const Snapshot window = open();
    engine->receiveSnapshots({window});
    engine->receiveRequest(request(window));
    settle();
    ASSERT_EQ(minimizes(), std::vector<std::uint32_t>{});
    const test_support::FaultCapture faults;
    // A weak pointer, since holding the engine here would keep it alive. It shows that the waiting
    // batch does not own the engine either.
    const std::weak_ptr<ZelmarVekMinimizedWindows> released = engine;
    engine.reset();
    // Lets the ended wait unwind. A coroutine that was dropped while suspended would be reported
    // among the faults.
    settle();
    EXPECT_TRUE(released.expired());
    EXPECT_EQ(faults.messages(), std::vector<std::string>{}) << "the wait was ended, not dropped";
    clock.advance(2s, executor);
    settle();
    // TearDown stops the fixture's engine without checking for one, so a plain engine with just an
    // executor and clock is put in its place.
    engine = ZelmarVekMinimizedWindows::create({executor, clock});
    engine->setPalettes(palettes);
}

// What covers a window or a cell changes only once the image over it is on screen, or at the
// deadline when the panel never shows a frame.
struct FirstFrameCase {
    const char* name;
    // False minimizes the two windows; true first minimizes them and then restores them from their
    // cells.
    bool restores;
    // When the panels show their first frames; none: never.
    std::optional<std::chrono::milliseconds> frameAfter;
    // The step at which the windows or cells are found gone. Time is moved in steps of 10 ms, so
    // it has to be a multiple of that.
    std::chrono::milliseconds goesOnAfter;
    // How the one log line of the batch must end. Empty when no line about first frames may be
    // written.
    std::optional<std::string> line;
};

void PrintTo(const FirstFrameCase& test, std::ostream* out) {
    *out << test.name;
}

class MinimizeBatchFirstFrameTest : public MinimizeBatchTest, public ::testing::WithParamInterface<FirstFrameCase> {
protected:
    // Minimizes the windows into their cells, flying as far as the landing.
    void minimizeIntoCells(const std::vector<Snapshot>& windows) {
        engine->receiveSnapshots(windows);
        // Requested for the first window only; Option takes in the others. The second on the clock
        // is more than the half second of their flights.
        engine->receiveRequest(request(windows[0], platform::ModifierFlags::option));
        settle();
        clock.advance(1s, executor);
        settle();
    }
};

TEST_P(MinimizeBatchFirstFrameTest, TheWindowOrCellChangesOnlyUnderItsImage) {
    const FirstFrameCase& test = GetParam();
    palettes->on.sourceArtwork = [this](const ZelmarVekMinimizedWindowID& window, const PaletteInstanceID&) {
        return std::optional(cellOf(window));
    };
    // For a restore this is the sign that the cells begin to go, as the minimize command is for
    // windows.
    palettes->on.startRestoreLayout = [this](const ZelmarVekMinimizedWindowID& window) {
        layoutStarts.push_back(window.windowID);
    };
    const std::vector<Snapshot> windows = {open(), open()};
    // In the order of opening, so ascending. Both ways of filling gone can be compared with it.
    std::vector<std::uint32_t> numbers = {windows[0].id.windowID, windows[1].id.windowID};
    if (test.restores) {
        minimizeIntoCells(windows);
        ASSERT_TRUE(engine->canRestore(windows[0].id));
        ASSERT_TRUE(engine->canRestore(windows[1].id));
    }
    // Set only now, because the minimize that prepares a restore is to run with panels that show
    // their frames at once.
    panelsWaitForFrame = true;
    // Together with the artwork list, cleared of what the preparing minimize left behind.
    flights.clear();
    artwork.clear();
    const LogCapture log;
    if (test.restores) {
        ASSERT_TRUE(engine->restoreWindows({windows[0].id, windows[1].id}, windows[0].id, palette));
    } else {
        engine->receiveSnapshots(windows);
        engine->receiveRequest(request(windows[0], platform::ModifierFlags::option));
    }
    settle();
    ASSERT_EQ(flights.size(), 2U) << "an image over each window";
    // What the user sees go: the windows the system minimizes, or the cells.
    const auto gone = [&] {
        if (!test.restores) {
            return minimizes();
        }
        std::vector<std::uint32_t> started = layoutStarts;
        // The palettes may be told about the cells in either order, and only the set of windows
        // matters here.
        std::sort(started.begin(), started.end());
        return started;
    };

    std::optional<std::chrono::milliseconds> wentAfter;
    // With frames at 40 ms the fifth round shows them and finds the change in the same round.
    // Without frames it must come in the round at 100 ms. The limit of 200 ms ends the search if
    // nothing happens.
    for (std::chrono::milliseconds after{0}; after <= 200ms && !wentAfter; after += 10ms) {
        // An empty frameAfter equals no time, so the panels of the deadline cases show nothing.
        if (test.frameAfter == after) {
            for (const auto& flight : flights) {
                flight->showFirstFrame();
            }
        }
        // The flights' callbacks and an expired deadline only queue work, so it is run before the
        // look at what is gone.
        settle();
        if (!gone().empty()) {
            wentAfter = after;
            break;
        }
        if (test.restores) {
            // Hiding the artwork before an image covers it would leave an empty cell on screen for
            // a moment.
            EXPECT_TRUE(artwork.empty()) << "the cells keep their artwork while their images appear";
            EXPECT_TRUE(descriptorOf(windows[0]) && descriptorOf(windows[1])) << "the palette keeps the cells";
        }
        clock.advance(10ms, executor);
    }
    ASSERT_TRUE(wentAfter);
    EXPECT_EQ(*wentAfter, test.goesOnAfter);
    EXPECT_EQ(gone(), numbers) << "every window of the batch at once";
    if (test.restores) {
        EXPECT_EQ(artwork.size(), 2U) << "the cells' artwork is hidden under the images";
        EXPECT_FALSE(descriptorOf(windows[0])) << "the cell goes as its image leaves it";
    }
    const std::vector<std::string> lines = log.messages("windows");
    const auto withLine = std::count_if(lines.begin(), lines.end(), [&](const std::string& one) {
        return one.find("showed no first frame") != std::string::npos;
    });
    if (test.line) {
        // Two flights missed the deadline, yet the line is written once, since it is the batch
        // that waited.
        EXPECT_EQ(withLine, 1) << "once for the batch";
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& one) {
            return one.ends_with(*test.line);
        })) << *test.line;
    } else {
        EXPECT_EQ(withLine, 0);
    }
    // Ends the flights, including those whose panels never showed a frame, so the operations must
    // be over by then.
    clock.advance(2s, executor);
    settle();
    EXPECT_FALSE(engine->operation(windows[0].id));
    EXPECT_FALSE(engine->operation(windows[1].id));
}

// Minimize and restore are each run twice: with frames at 40 ms, which must be acted on in that
// same step, and without any, where the wait ends at 100 ms with its own line.
INSTANTIATE_TEST_SUITE_P(
    Batches, MinimizeBatchFirstFrameTest,
    ::testing::Values(FirstFrameCase{"minimizeOnceTheImagesAppear", false, 40ms, 40ms, std::nullopt},
                      FirstFrameCase{"minimizeAtTheDeadline", false, std::nullopt, 100ms,
                                     "showed no first frame within 100 ms, minimizing without them"},
                      FirstFrameCase{"restoreOnceTheImagesAppear", true, 40ms, 40ms, std::nullopt},
                      FirstFrameCase{
                          "restoreAtTheDeadline", true, std::nullopt, 100ms,
                          "Flights of a restore batch of 2 windows showed no first frame within 100 ms, restoring "
                          "without them"}),
    [](const ::testing::TestParamInfo<FirstFrameCase>& info) { return info.param.name; });

TEST_F(MinimizeBatchTest, AWindowThatGoesWhileItsImageAppearsLeavesTheOthersToGoOnWhenTheirsAppear) {
    panelsWaitForFrame = true;
    const Snapshot leaving = open();
    const Snapshot staying = open();
    engine->receiveSnapshots({leaving, staying});
    const LogCapture log;
    engine->receiveRequest(request(leaving, platform::ModifierFlags::option));
    settle();
    ASSERT_EQ(flights.size(), 2U);
    // The test does not rely on the order in which the flights were built. It finds the staying
    // window's flight by the window it is ordered above, and otherwise takes the other one.
    const auto& stayingFlight = flights[0]->request.orderAbove == staying.id.windowID ? flights[0] : flights[1];

    // A list without the leaving window means that it is gone, so its flight can no longer show a
    // frame. The wait must not count on it.
    engine->receiveSnapshots({staying});
    settle();
    EXPECT_TRUE(minimizes().empty()) << "the other image has not appeared yet";
    // The last outstanding flight. The clock has not moved, so going on now can only come from
    // this frame and not from the deadline.
    stayingFlight->showFirstFrame();
    settle();
    EXPECT_EQ(minimizes(), std::vector<std::uint32_t>{staying.id.windowID}) << "before the deadline";
    // Passes the 100 ms deadline as well as the flight's landing, so a deadline still waiting for
    // the window that left would show up in the log.
    clock.advance(1s, executor);
    settle();
    EXPECT_FALSE(engine->operation(staying.id));
    EXPECT_TRUE(descriptorOf(staying));
    for (const std::string& line : log.messages("windows")) {
        EXPECT_EQ(line.find("first frame"), std::string::npos) << line;
    }
}

} // namespace
} // namespace zelmar
