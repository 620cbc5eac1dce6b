// A window minimized through its button flies into the palette's cell and back out when the cell
// restores it: the program's windows stand in a Qt window stack, as in the application, so the
// palettes lay out their cells and report where they will be, and the flights have panels of their
// own.

#include "support/app/minimization_fixture.h"

#include "platform/sim/input/world_input.h"
#include "platform/sim/system/world_appearance.h"
#include "platform/sim/world.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace zelmar::app {
namespace {

using MinimizationFlightTest = MinimizationTest;

TEST_F(MinimizationFlightTest, AMinimizeButtonClickFliesTheWindowsImageIntoANewCell) {
    const platform::WindowNumber window = launchIntercepting(true);
    ZelmarVekMinimizedWindows& engine = coordinator().service();

    world->input().click(minimizeButton(window));
    runUntil([&] { return engine.flightCount() == 1 && minimized(window); });
    ASSERT_EQ(engine.flightCount(), 1U) << "the image flies from the window to the palette's new cell";
    EXPECT_TRUE(minimized(window)) << "the system minimizes the window under its image";
    ASSERT_EQ(cells().size(), 1U);
    EXPECT_TRUE(cells()[0].isAnimating);

    runUntil([&] { return minimized(window) && engine.flightCount() == 0 && !cells()[0].isAnimating; });
    EXPECT_TRUE(minimized(window));
    ASSERT_EQ(cells().size(), 1U);
    EXPECT_EQ(cells()[0].id.windowID, window);
    EXPECT_FALSE(engine.operation(cells()[0].id));
    EXPECT_TRUE(engine.imageForWindow(cells()[0].id)) << "the cell shows the window's thumbnail";
    for (const std::string& line : log.messages("windows")) {
        EXPECT_EQ(line.find("using native minimization"), std::string::npos) << line;
        EXPECT_EQ(line.find("showed no first frame"), std::string::npos) << "the window went under its image: " << line;
    }
}

// An auto-hidden palette takes the window as a shown one does: the image flies at once, with no
// wait for a cell that a hidden palette would never lay out, to where the cell sits beyond the
// screen's edge, and the palette stays hidden.
TEST_F(MinimizationFlightTest, AWindowFliesIntoAnAutoHiddenPaletteBeyondTheScreensEdge) {
    visibility = PaletteVisibility::autoHide;
    const platform::WindowNumber window = launchIntercepting(true);
    ZelmarVekMinimizedWindows& engine = coordinator().service();
    PaletteWindowController& palette = *components().paletteWindows.coordinator->controllers().begin()->second;
    world->input().move(Point(900, 600));
    runUntil([&] { return palette.isConcealed() && !palette.autoHideTransition(); });
    ASSERT_TRUE(palette.isConcealed()) << "the palette did not hide";

    const Instant clicked = clock.now();
    world->input().click(minimizeButton(window));
    runUntil([&] { return engine.flightCount() == 1 || minimized(window); });
    ASSERT_EQ(engine.flightCount(), 1U) << "no flight into the hidden palette";
    EXPECT_LT(clock.now() - clicked, std::chrono::milliseconds(500)) << "the flight waited for the palette's geometry";

    runUntil([&] { return minimized(window) && engine.flightCount() == 0; });
    EXPECT_TRUE(minimized(window));
    EXPECT_EQ(engine.flightCount(), 0U) << "the image did not land";
    EXPECT_EQ(cells().size(), 1U) << "the hidden palette lists the window";
    EXPECT_TRUE(palette.isConcealed()) << "the palette stays hidden";
    for (const std::string& line : log.messages("windows")) {
        EXPECT_EQ(line.find("using native minimization"), std::string::npos) << line;
    }
}

// How long a palette's style flies a window in and out; none: it does not fly.
struct FlightTimeCase {
    const char* name;
    std::optional<MinimizedWindowAnimation> animation;
    bool shift;
    bool reduceMotion;
    std::optional<double> in;
    std::optional<double> out;
};

void PrintTo(const FlightTimeCase& test, std::ostream* out) {
    *out << test.name;
}

class MinimizationFlightTimeTest : public MinimizationTest, public ::testing::WithParamInterface<FlightTimeCase> {
protected:
    struct Watched {
        bool flew = false;
        std::optional<Instant> from;
        std::optional<Instant> to;
        double seconds() const { return from && to ? std::chrono::duration<double>(*to - *from).count() : -1; }
    };

    // Runs until `done`, noting whether anything flew and when `from` and then `to` first held.
    Watched watch(const std::function<bool()>& from, const std::function<bool()>& to,
                  const std::function<bool()>& done) {
        Watched watched;
        runUntil([&] {
            watched.flew = watched.flew || coordinator().service().flightCount() > 0;
            if (!watched.from && from()) {
                watched.from = clock.now();
            }
            if (watched.from && !watched.to && to()) {
                watched.to = clock.now();
            }
            return done();
        });
        return watched;
    }
};

TEST_P(MinimizationFlightTimeTest, APalettesStyleSetsHowLongTheWindowFliesInAndOut) {
    const FlightTimeCase& test = GetParam();
    animation = test.animation;
    world->appearance().setReduceMotion(test.reduceMotion);
    const platform::WindowNumber window = launchIntercepting(true);
    ZelmarVekMinimizedWindows& engine = coordinator().service();
    // Tolerance: the clock runs in steps of 10 ms. The flights are timed on the clock alone,
    // without waiting for the system's answers, which come from another thread.
    constexpr double kSlack = 0.03;
    const auto flying = [&] { return engine.flightCount() > 0; };

    world->input().setModifiers({test.shift ? platform::ModifierFlags::shift : 0});
    world->input().click(minimizeButton(window));
    world->input().setModifiers({});
    // In: from the system's confirmation, which the cell shows at once, to the landing.
    // Done once the engine has taken the system's word that the window is minimized (the world's
    // answers come on another thread): a restore asked for before that is refused.
    const Watched in = watch(
        [&] { return flying() && cells().size() == 1 && cells()[0].isMinimized; }, [&] { return !flying(); },
        [&] { return minimized(window) && !flying() && cells().size() == 1 && engine.canRestore(cells()[0].id); });
    ASSERT_TRUE(minimized(window));
    ASSERT_EQ(cells().size(), 1U);
    ASSERT_EQ(in.flew, test.in.has_value()) << "whether it flies in";
    if (test.in) {
        EXPECT_NEAR(in.seconds(), *test.in, kSlack) << "flying in";
    }

    const ZelmarVekMinimizedWindowID id = cells()[0].id;
    restore(cells()[0]);
    // Out: from the image leaving the cell to the landing, where the system is asked to restore
    // the window.
    const auto askedToRestore = [&] {
        const ZelmarVekMinimizationOperation* operation = engine.operation(id);
        return !minimized(window) ||
               (operation && operation->phase == ZelmarVekMinimizationOperation::Phase::restoringNative);
    };
    const Watched out = watch(flying, askedToRestore, [&] { return !minimized(window) && !flying(); });
    EXPECT_FALSE(minimized(window));
    ASSERT_EQ(out.flew, test.out.has_value()) << "whether it flies out";
    if (test.out) {
        EXPECT_NEAR(out.seconds(), *test.out, kSlack) << "flying out";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Styles, MinimizationFlightTimeTest,
    ::testing::Values(
        FlightTimeCase{"theProgramsOwnGenie", std::nullopt, false, false, 0.5, 0.5},
        FlightTimeCase{"genie", MinimizedWindowAnimation::genie, false, false, 0.5, 0.5},
        FlightTimeCase{"scale", MinimizedWindowAnimation::scale, false, false, 0.35, 0.25},
        FlightTimeCase{"noEffect", MinimizedWindowAnimation::noEffect, false, false, std::nullopt, std::nullopt},
        FlightTimeCase{"reduceMotion", MinimizedWindowAnimation::genie, false, true, std::nullopt, std::nullopt},
        FlightTimeCase{"genieWithShift", MinimizedWindowAnimation::genie, true, false, 5.0, 0.5},
        FlightTimeCase{"scaleWithShift", MinimizedWindowAnimation::scale, true, false, 3.5, 0.25}),
    [](const ::testing::TestParamInfo<FlightTimeCase>& info) { return info.param.name; });

TEST_F(MinimizationFlightTest, TheCellsImageFliesBackOntoTheWindowWhichIsRestoredAndFocused) {
    const platform::WindowNumber window = launchIntercepting(true);
    const Rect frame = world->windows().window(window)->frame;
    ZelmarVekMinimizedWindows& engine = coordinator().service();
    world->input().click(minimizeButton(window));
    runUntil([&] { return minimized(window) && engine.flightCount() == 0 && cells().size() == 1; });
    ASSERT_EQ(cells().size(), 1U);

    restore(cells()[0]);
    runUntil([&] { return cells().empty() || !minimized(window); });
    EXPECT_TRUE(cells().empty()) << "the cell goes as the image leaves it";
    EXPECT_EQ(engine.flightCount(), 1U) << "the image flies from the cell back onto the window";
    EXPECT_TRUE(minimized(window)) << "restored once the image has landed";

    runUntil([&] { return !minimized(window) && engine.flightCount() == 0; });
    EXPECT_FALSE(minimized(window));
    EXPECT_EQ(world->windows().window(window)->frame, frame);
    EXPECT_TRUE(cells().empty());
    runUntil([&] { return world->apps().frontmost()->processIdentifier == browser(); });
    EXPECT_EQ(world->apps().frontmost()->processIdentifier, browser()) << "its application comes forward";
    for (const std::string& line : log.messages("windows")) {
        EXPECT_EQ(line.find("using native restoration"), std::string::npos) << line;
        EXPECT_EQ(line.find("showed no first frame"), std::string::npos) << "the cell went under its image: " << line;
    }
}

TEST_F(MinimizationFlightTest, AWindowTheSystemDoesNotRestoreKeepsItsCell) {
    const platform::WindowNumber window = launchIntercepting(true);
    ZelmarVekMinimizedWindows& engine = coordinator().service();
    world->input().click(minimizeButton(window));
    runUntil([&] { return minimized(window) && engine.flightCount() == 0 && cells().size() == 1; });
    ASSERT_EQ(cells().size(), 1U);
    const ZelmarVekMinimizedWindowDescriptor cell = cells()[0];
    world->faults().on("Windows.restore", std::to_string(browser()));

    restore(cell);
    const std::string failure = "Restoring window " + std::to_string(window) + " failed to confirm native state";
    const auto logged = [&] {
        const std::vector<std::string> lines = log.messages("windows");
        return std::find(lines.begin(), lines.end(), failure) != lines.end();
    };
    runUntil([&] { return logged() && !engine.operation(cell.id) && cells().size() == 1; });
    EXPECT_TRUE(logged());
    EXPECT_TRUE(minimized(window));
    EXPECT_EQ(engine.flightCount(), 0U) << "the image is gone";
    ASSERT_EQ(cells().size(), 1U) << "the window keeps its place in the palette";
    EXPECT_EQ(cells()[0].id, cell.id);
}

TEST_F(MinimizationFlightTest, MemoryPressureDropsTheFlightImagesAndKeepsTheThumbnails) {
    const platform::WindowNumber window = launchIntercepting(true);
    ZelmarVekMinimizedWindows& engine = coordinator().service();
    world->input().click(minimizeButton(window));
    runUntil([&] { return minimized(window) && engine.flightCount() == 1 && cells().size() == 1; });
    ASSERT_EQ(cells().size(), 1U);
    const ZelmarVekMinimizedWindowID id = cells()[0].id;
    ASSERT_TRUE(engine.record(id)->images.animationImage()) << "held while it flies";

    world->pressure({platform::MemoryPressureLevel::warning});
    executor.runUntilIdle();
    EXPECT_EQ(engine.flightCount(), 1U) << "the flight has its own picture and goes on";
    EXPECT_FALSE(engine.record(id)->images.animationImage());
    EXPECT_TRUE(engine.imageForWindow(id)) << "the cell keeps its thumbnail";
    runUntil([&] { return engine.flightCount() == 0; });
    EXPECT_TRUE(minimized(window));
}

// A quit never leaves a window off the screen and out of the palettes: one whose image flies into
// its cell is minimized, one whose image flies back stays minimized in its place.
TEST_F(MinimizationFlightTest, AQuitDuringAMinimizeFlightLeavesTheWindowMinimized) {
    const platform::WindowNumber window = launchIntercepting(true);
    ZelmarVekMinimizedWindows& engine = coordinator().service();
    world->input().click(minimizeButton(window));
    runUntil([&] { return engine.flightCount() == 1; });
    ASSERT_EQ(engine.flightCount(), 1U);

    // The engine goes with the program.
    delegate->willTerminate();
    runUntil([&] { return minimized(window); });
    EXPECT_TRUE(minimized(window));
}

TEST_F(MinimizationFlightTest, AQuitDuringARestoreFlightLeavesTheWindowMinimized) {
    const platform::WindowNumber window = launchIntercepting(true);
    ZelmarVekMinimizedWindows& engine = coordinator().service();
    world->input().click(minimizeButton(window));
    runUntil([&] { return minimized(window) && engine.flightCount() == 0 && cells().size() == 1; });
    ASSERT_EQ(cells().size(), 1U);
    restore(cells()[0]);
    runUntil([&] { return engine.flightCount() == 1; });
    ASSERT_EQ(engine.flightCount(), 1U);

    delegate->willTerminate();
    for (int turn = 0; turn < 100; ++turn) {
        clock.advance(std::chrono::milliseconds(10), executor);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(minimized(window)) << "the restore never ran, so the window stays where the system keeps it";
}

struct StillStyleCase {
    const char* name;
    MinimizedWindowAnimation animation;
    bool reduceMotion;
};

class MinimizationWithoutFlightTest : public MinimizationTest, public ::testing::WithParamInterface<StillStyleCase> {
protected:
    // Runs until `done` holds, noting whether any flight was up on the way.
    bool flewUntil(const std::function<bool()>& done) {
        bool flew = false;
        runUntil([&] {
            flew = flew || coordinator().service().flightCount() > 0;
            return done();
        });
        return flew;
    }
};

TEST_P(MinimizationWithoutFlightTest, TheWindowGoesIntoItsCellAndBackWithNothingFlying) {
    animation = GetParam().animation;
    world->appearance().setReduceMotion(GetParam().reduceMotion);
    const platform::WindowNumber window = launchIntercepting(true);
    const Rect frame = world->windows().window(window)->frame;
    ZelmarVekMinimizedWindows& engine = coordinator().service();

    world->input().click(minimizeButton(window));
    EXPECT_FALSE(
        flewUntil([&] { return minimized(window) && cells().size() == 1 && engine.canRestore(cells()[0].id); }));
    ASSERT_TRUE(minimized(window));
    ASSERT_EQ(cells().size(), 1U) << "the window goes into the palette";

    // Once the engine has seen it minimized, the cell restores it.
    restore(cells()[0]);
    EXPECT_FALSE(flewUntil([&] { return !minimized(window) && cells().empty(); }));
    EXPECT_FALSE(minimized(window));
    EXPECT_EQ(world->windows().window(window)->frame, frame);
    EXPECT_TRUE(cells().empty());
}

INSTANTIATE_TEST_SUITE_P(Styles, MinimizationWithoutFlightTest,
                         ::testing::Values(StillStyleCase{"noEffect", MinimizedWindowAnimation::noEffect, false},
                                           StillStyleCase{"reduceMotion", MinimizedWindowAnimation::genie, true}),
                         [](const ::testing::TestParamInfo<StillStyleCase>& info) { return info.param.name; });

} // namespace
} // namespace zelmar::app
