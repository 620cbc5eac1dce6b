#include "support/palette/coordination/palette_window_coordinator_fixture.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

namespace zelmar::test_support {
namespace {

using namespace std::chrono_literals;

// Icons that stay pending until a test says they are ready.
class PendingIcons final : public ItemIconPreparing {
public:
    // Answers with the flag as it stands and draws nothing. Calls that are not for a first
    // presentation leave the counter alone, so later refreshes do not disturb a test's count.
    bool prepareIcons(const Cells&, double, std::optional<double>, ItemCustomizationAppearance, bool first) override {
        if (first) {
            ++firstPresentationChecks;
        }
        return ready;
    }
    // Once ready, drawing takes `turnsToDraw` asks more, each spending its turn's share.
    FirstWindowIcons prepareFirstWindowIcons(const Cells& cells, double size, std::optional<double> ceiling,
                                             ItemCustomizationAppearance appearance, TurnShare*) override {
        // Goes through prepareIcons() with `first` set, so each ask adds one to
        // `firstPresentationChecks`, whatever the answer turns out to be.
        if (!prepareIcons(cells, size, ceiling, appearance, true)) {
            return FirstWindowIcons::pending;
        }
        // Counts down only once `ready` is true. With `turnsToDraw` at 3, three asks answer
        // drawnInPart and the fourth answers ready.
        if (turnsToDraw > 0) {
            --turnsToDraw;
            return FirstWindowIcons::drawnInPart;
        }
        return FirstWindowIcons::ready;
    }
    std::vector<std::string> pendingItemDescriptions(const Cells& cells) override {
        std::vector<std::string> pending;
        for (const auto& cell : cells) {
            pending.push_back(cell.diagnosticDescription());
        }
        return pending;
    }
    // Sums over calls, so zero at the end of a test means no cell was ever given up to fallback
    // artwork.
    void allowFallbackArtwork(const Cells& cells) override { fallbackCells += cells.size(); }
    // `sourceUpdates` runs on from call to call, while `sourceCells` keeps just the size of the
    // latest one.
    void updateIconSources(const Cells& cells) override {
        ++sourceUpdates;
        sourceCells = cells.size();
    }
    bool followsIconSources() const override { return follows; }

    bool ready = false;
    int turnsToDraw = 0;
    bool follows = true;
    int sourceUpdates = 0;
    std::size_t sourceCells = 0;
    int firstPresentationChecks = 0;
    std::size_t fallbackCells = 0;
};

class InitialPresentationTest : public PaletteWindowCoordinatorTest {
protected:
    void SetUp() override {
        PaletteWindowCoordinatorTest::SetUp();
        display = recordOf(2);
        // Resolution never ends on its own here.
        configureCoordinator = [](PaletteWindowCoordinatorServices& services) {
            // The task finishes at once having resolved nothing, so an application item stays
            // unresolved until the deadline. A test that assigns its own `configureCoordinator`
            // replaces this lambda as a whole and with it this resolver.
            services.resolveInitialItems = [](Uuid) -> Task<void> { co_return; };
        };
    }

    PaletteConfiguration paletteWithAnApplication() {
        PaletteConfiguration configuration = spacerPalette(1, display, PaletteEdge::bottom, 2);
        // Of the palette's items this is the one that waits for resolution; the spacers do not,
        // which is why the log speaks of one pending item.
        configuration.items.push_back(applicationItem(50, "Browser"));
        return configuration;
    }

    Uuid display;
};

TEST_F(InitialPresentationTest, APaletteWhoseItemsAreNotResolvedAppearsAfterFiveSecondsWithTheWaitLogged) {
    // Capturing starts before the coordinator does, so the exact count of two lines below covers
    // the whole wait.
    const LogCapture log(LogLevel::error);
    store->setPalettes({paletteWithAnApplication()});
    startCoordinator();
    EXPECT_EQ(window(uuidNumber(1), display), nullptr);
    EXPECT_TRUE(coordinator->initialPresentation().hasDeadline(uuidNumber(1)));
    // A resolution pass that ends without resolving is not restarted by every refresh it causes.
    EXPECT_LE(coordinator->layoutPassCount(), 3U);

    // 4999 ms and then 1 ms make exactly the 5.0 seconds of the log line: no window one
    // millisecond early, a window on the deadline itself.
    clock.advance(4999ms, executor);
    EXPECT_EQ(window(uuidNumber(1), display), nullptr);
    clock.advance(1ms, executor);
    executor.runUntilIdle();
    ASSERT_NE(window(uuidNumber(1), display), nullptr);
    EXPECT_FALSE(coordinator->initialPresentation().hasDeadline(uuidNumber(1)));
    // The order matters: the deadline's own report comes first, then the line that says what the
    // palette is waiting for. The second is compared by its beginning, as its tail is not fixed
    // here.
    const std::vector<std::string> lines = log.messages("windows");
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0], "Initial icon preparation for palette \"Palette 1\" (" + uuidNumber(1).uuidString() +
                            ") is still pending after 5.0 seconds. Waiting for initial item resolution. Pending "
                            "items: 1. Allowing presentation with fallback artwork");
    EXPECT_TRUE(lines[1].starts_with("Palette \"Palette 1\" (" + uuidNumber(1).uuidString() +
                                     ") is waiting for initial item resolution: "));
}

TEST_F(InitialPresentationTest, PendingIconsHoldTheWindowBackAndAreAllowedFallbackArtworkAtTheDeadline) {
    const auto pending = std::make_shared<PendingIcons>();
    icons.reset();
    // The lambda holds its own shared pointer, so the test and the coordinator use one object and
    // the counters can be read while the coordinator lives.
    configureCoordinator = [pending](PaletteWindowCoordinatorServices& services) { services.icons = pending; };
    store->setPalettes({spacerPalette(1, display, PaletteEdge::bottom, 3)});
    startCoordinator();
    EXPECT_EQ(window(uuidNumber(1), display), nullptr);
    EXPECT_GE(pending->firstPresentationChecks, 1);

    clock.advance(5s, executor);
    executor.runUntilIdle();
    EXPECT_NE(window(uuidNumber(1), display), nullptr);
    EXPECT_GT(pending->fallbackCells, 0U);
}

// Nothing it waits for changes while its ready icons are drawn, so the gate asks itself again: the
// window comes once the last is drawn, not at the deadline.
TEST_F(InitialPresentationTest, IconsDrawnAcrossTurnsShowTheWindowOnceAllAreDrawnWithoutWaitingForTheDeadline) {
    const LogCapture log(LogLevel::error);
    const auto pending = std::make_shared<PendingIcons>();
    pending->ready = true;
    pending->turnsToDraw = 3;
    configureCoordinator = [pending](PaletteWindowCoordinatorServices& services) { services.icons = pending; };
    store->setPalettes({spacerPalette(1, display, PaletteEdge::bottom, 3)});
    // Made and started in separate calls, then stepped turn by turn. The clock is never advanced
    // here, so a window that appears cannot owe it to the deadline.
    makeCoordinator();
    coordinator->start();
    EXPECT_EQ(window(uuidNumber(1), display), nullptr) << "shown only once every icon is drawn";
    std::size_t turns = 0;
    // Stops at the window, at an idle executor or after 100 turns, so a gate that never opens
    // fails the next check instead of hanging the test.
    while (!window(uuidNumber(1), display) && !executor.isIdle() && turns < 100) {
        executor.runOne();
        ++turns;
    }
    ASSERT_NE(window(uuidNumber(1), display), nullptr);
    EXPECT_LE(turns, 12U);
    // Three asks drew a part each and the fourth found all drawn: 3 + 1 = 4. More would mean that
    // the gate went on asking after it had its answer.
    EXPECT_EQ(pending->firstPresentationChecks, 4);
    EXPECT_FALSE(coordinator->initialPresentation().hasDeadline(uuidNumber(1)));
    EXPECT_EQ(pending->fallbackCells, 0U);
    EXPECT_TRUE(log.messages("windows").empty());
}

TEST_F(InitialPresentationTest, ReadyIconsShowTheWindowInTheSameRefreshWithoutADeadline) {
    const auto pending = std::make_shared<PendingIcons>();
    pending->ready = true;
    configureCoordinator = [pending](PaletteWindowCoordinatorServices& services) { services.icons = pending; };
    store->setPalettes({spacerPalette(1, display, PaletteEdge::bottom, 3)});
    startCoordinator();
    EXPECT_NE(window(uuidNumber(1), display), nullptr);
    EXPECT_FALSE(coordinator->initialPresentation().hasDeadline(uuidNumber(1)));
}

TEST_F(InitialPresentationTest, OnlyIconsThatFollowSourcesAreGivenTheCells) {
    for (const bool follows : {true, false}) {
        SCOPED_TRACE(follows);
        // The previous round's coordinator goes first and the executor is then drained, so none of
        // its leftover work runs during the next round.
        coordinator.reset();
        executor.runUntilIdle();
        const auto cache = std::make_shared<PendingIcons>();
        cache->ready = true;
        cache->follows = follows;
        configureCoordinator = [cache](PaletteWindowCoordinatorServices& services) { services.icons = cache; };
        store->setPalettes({spacerPalette(1, display, PaletteEdge::bottom, 3)});
        startCoordinator();
        ASSERT_NE(window(uuidNumber(1), display), nullptr);
        // Comparing the two booleans covers both rounds: updates must arrive when `follows` is
        // true and must be absent when it is false.
        EXPECT_EQ(cache->sourceUpdates > 0, follows);
        EXPECT_EQ(cache->sourceCells > 0, follows);
    }
}

TEST_F(InitialPresentationTest, APaletteThatGoesAwayWhileWaitingLosesItsDeadline) {
    store->setPalettes({paletteWithAnApplication()});
    startCoordinator();
    // Without a deadline at this point, the later check that it is gone would prove nothing.
    ASSERT_TRUE(coordinator->initialPresentation().hasDeadline(uuidNumber(1)));
    store->setPalettes({});
    executor.runUntilIdle();
    EXPECT_FALSE(coordinator->initialPresentation().hasDeadline(uuidNumber(1)));
    // Ten seconds go well past the five of the deadline, so a wait left behind by the removed
    // palette would have fired by now.
    clock.advance(10s, executor);
    EXPECT_TRUE(coordinator->controllers().empty());
}

} // namespace
} // namespace zelmar::test_support
