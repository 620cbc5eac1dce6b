// A start with many palettes: the work a refresh, a turn and a palette that becomes ready cost stays
// bounded however many palettes there are.

#include "support/palette/coordination/palette_window_coordinator_fixture.h"

#include "foundation/async/clocks/sleep.h"
#include "support/foundation/loop_turns.h"

#include <gtest/gtest.h>

#include <chrono>

namespace zelmar::test_support {
namespace {

constexpr int kPalettes = 60;
// Indexed by number % 4, so palette 1 goes to the left edge and palette 4 to the bottom one; 60
// palettes spread evenly, 15 to an edge.
constexpr PaletteEdge kEdges[] = {PaletteEdge::bottom, PaletteEdge::left, PaletteEdge::right, PaletteEdge::top};

class ManyPalettesStartTest : public PaletteWindowCoordinatorTest {
protected:
    void SetUp() override {
        PaletteWindowCoordinatorTest::SetUp();
        // One display takes all the palettes, so the windows of a test compete for the same
        // refreshes and turns.
        display = recordOf(1);
    }

    // With `withFiles`, each palette holds a file as well, which its first resolution must see.
    void storeManyPalettes(bool withFiles) {
        std::vector<PaletteConfiguration> palettes;
        for (int number = 1; number <= kPalettes; ++number) {
            PaletteConfiguration palette = spacerPalette(number, display, kEdges[number % 4], 1);
            if (withFiles) {
                // Palette 3 gets the file number 350: no two files share an id, and none takes the
                // id of one of the 60 palettes.
                PaletteItem file = PaletteItem::makeBareItem(uuidNumber(number * 100 + 50), PaletteItemKind::file);
                file.path = "/Users/alex/Notes " + std::to_string(number) + ".txt";
                palette.items.push_back(file);
            }
            palettes.push_back(std::move(palette));
        }
        store->setPalettes(std::move(palettes));
        // Drains what the store's change has queued before a coordinator exists, so that the turns
        // a test counts afterwards are not spent on it.
        executor.runUntilIdle();
    }

    Uuid display;
};

// One a turn: a window costs the turn that shows it more than the share of the turn that made it
// can see (its first frame, the X server's answers to Qt's questions as it is mapped).
TEST_F(ManyPalettesStartTest, TheWindowsOfReadyPalettesComeOneATurnTheFirstAtOnce) {
    storeManyPalettes(false);
    makeCoordinator();
    coordinator->start();
    // Nothing has run on the executor since the coordinator was made, so a window counted here was
    // made inside start() itself.
    const std::size_t first = coordinator->controllers().size();
    EXPECT_EQ(first, 1u) << "the first window comes with the first refresh";
    EXPECT_TRUE(coordinator->controllers().begin()->second->panel().window().isVisible());

    std::size_t turns = 0;
    while (!executor.isIdle()) {
        const std::size_t before = coordinator->controllers().size();
        executor.runOne();
        // The sizes are unsigned: a turn that took a window away would wrap the difference to a
        // huge number and fail here too.
        EXPECT_LE(coordinator->controllers().size() - before, 1u);
        ++turns;
    }
    EXPECT_EQ(coordinator->controllers().size(), static_cast<std::size_t>(kPalettes));
    EXPECT_FALSE(coordinator->windowPacing().hasQueued());
    // The window made by start() is not among these turns. With one window a turn the bound is 60
    // while the loop has 59 windows left to make, so at least one turn must pass without making
    // any.
    EXPECT_GE(turns, kPalettes / WindowCreationPacing::kWindowsPerTurn);
    EXPECT_LE(coordinator->layoutPassCount(), kPalettes / WindowCreationPacing::kWindowsPerTurn)
        << "the windows come without a layout each";
    for (const auto& [instance, controller] : coordinator->controllers()) {
        // Checked only once the executor is idle, since a window made in one turn may get its
        // solution or be shown in a later one.
        EXPECT_TRUE(controller->currentSolution().has_value());
        EXPECT_TRUE(controller->panel().window().isVisible());
    }
}

// The turns of the loop are simulated: beginTurn() says how much of a turn is already spent, and
// the coordinator gets a SharingExecutor that puts its work off while the share is used up. That
// work may be put off for a limited number of turns only, and this limit is what lets the windows
// through.
TEST_F(ManyPalettesStartTest, WhileEveryTurnsShareGoesToOtherWorkWindowsStillComeOneEveryFewTurns) {
    storeManyPalettes(false);
    LoopTurnEnds loop(executor);
    // The share is a whole hour, and turns are begun with either 0 or 2 hours spent, so the time
    // the test really takes cannot tip a turn from one side to the other.
    TurnShare share(loop, std::chrono::hours(1));
    SharingExecutor main(executor, share);
    // Has to be set before makeCoordinator(), which is when the services are put together for the
    // coordinator.
    configureCoordinator = [&main](PaletteWindowCoordinatorServices& services) { services.mainExecutor = &main; };
    // The start's turn finds every palette ready and queues their windows.
    loop.beginTurn(std::chrono::hours(0));
    makeCoordinator();
    coordinator->start();
    // Keeps the test from passing idly: with only a few windows queued, the loop below would have
    // hardly a gap to measure.
    ASSERT_GT(coordinator->windowPacing().queuedCount(), TurnShare::kMostTurnsWaited);

    // From then on, every turn of the loop has spent its share before the coordinator's work comes.

    std::size_t turn = 0;
    // Empty until the loop sees its first window, because the one made by start() belongs to no
    // counted turn; gaps are measured from the second window on.
    std::optional<std::size_t> lastMade;
    // The bound ends the test if the work is put off for ever; the count of windows after the loop
    // then fails instead of the test hanging.
    while (!executor.isIdle() && turn < 100'000) {
        const std::size_t before = coordinator->controllers().size();
        loop.beginTurn(std::chrono::hours(2));
        executor.runOne();
        ++turn;
        if (coordinator->controllers().size() == before) {
            continue;
        }
        if (lastMade) {
            // Strictly greater, as the work waits out the whole limit first. Were the limit 3,
            // windows at turns 4 and 8 would pass, being 4 turns apart, and windows at turns 4 and
            // 7 would fail.
            EXPECT_GT(turn - *lastMade, TurnShare::kMostTurnsWaited)
                << "windows made " << turn - *lastMade << " turns apart";
        }
        lastMade = turn;
    }
    EXPECT_EQ(coordinator->controllers().size(), static_cast<std::size_t>(kPalettes))
        << "deferred turn after turn, the windows still come";
    // The coordinator belongs to the fixture but works through `main`, a local of this test. It is
    // taken down here, and its leftover work run, while `main`, `share` and `loop` still exist.
    coordinator.reset();
    executor.runUntilIdle();
}

TEST_F(ManyPalettesStartTest, OnceWindowMakingStopsTheWaitingWindowsAreDroppedAndNoRefreshMakesOne) {
    storeManyPalettes(false);
    makeCoordinator();
    coordinator->start();
    const std::size_t made = coordinator->controllers().size();
    // Without windows still waiting there would be nothing to drop, and the test would show
    // nothing.
    ASSERT_TRUE(coordinator->windowPacing().hasQueued());

    coordinator->stopMakingWindows();
    // Run dry before the refresh as well as after it: the first run shows that the queue makes no
    // more windows, the second that a refresh does not fill it again.
    executor.runUntilIdle();
    coordinator->refreshLayout(false);
    executor.runUntilIdle();
    EXPECT_EQ(coordinator->controllers().size(), made);
    EXPECT_FALSE(coordinator->windowPacing().hasQueued());
    for (const auto& [instance, controller] : coordinator->controllers()) {
        EXPECT_TRUE(controller->panel().window().isVisible()) << "the windows made stay";
    }
}

TEST_F(ManyPalettesStartTest, OnceItsWindowsCloseForTheQuitNoPaletteIsLaidOutPublishedOrShown) {
    storeManyPalettes(false);
    startCoordinator();
    ASSERT_EQ(coordinator->controllers().size(), static_cast<std::size_t>(kPalettes));
    // A refresh asked for and not yet run when the quit comes.
    std::vector<PaletteConfiguration> palettes = store->palettes();
    for (PaletteConfiguration& palette : palettes) {
        // Left becomes right and the other three edges become left, so each palette has really
        // moved and a refresh would have something to lay out.
        palette.edge = palette.edge == PaletteEdge::left ? PaletteEdge::right : PaletteEdge::left;
    }
    store->setPalettes(palettes);
    // The three counts are taken after the store's change but before the executor runs, so the
    // refresh that is still waiting would show up in them.
    const std::uint64_t passes = coordinator->layoutPassCount();
    const int notices = minimizationNotices;
    const std::size_t published = publishedFrames.size();

    coordinator->closeWindowsForQuit();
    // The controllers stay in the map after closing; they are only hidden and marked, which is why
    // the same loop can look at them again at the end.
    for (const auto& [instance, controller] : coordinator->controllers()) {
        EXPECT_FALSE(controller->panel().window().isVisible());
        EXPECT_TRUE(controller->isBeingDestroyed());
    }
    executor.runUntilIdle();
    // Nor do the displays settling again or a layout asked for at once.
    coordinator->beginWaitingForDisplayConfiguration();
    coordinator->displayConfigurationDidSettle();
    // Asks for a layout directly, not through the executor, so the closed state has to be
    // respected there too and not only where refreshes are queued.
    coordinator->layoutWindowsNow();
    executor.runUntilIdle();
    EXPECT_EQ(coordinator->layoutPassCount(), passes);
    EXPECT_EQ(minimizationNotices, notices);
    EXPECT_EQ(publishedFrames.size(), published);
    for (const auto& [instance, controller] : coordinator->controllers()) {
        EXPECT_FALSE(controller->panel().window().isVisible());
    }
}

TEST_F(ManyPalettesStartTest, PalettesThatBecomeReadyTogetherShareOneRefresh) {
    storeManyPalettes(true);
    // Every palette's first resolution ends a second after it starts, all in one turn.
    configureCoordinator = [this](PaletteWindowCoordinatorServices& services) {
        services.resolveInitialItems = [this](Uuid paletteID) -> Task<void> {
            // The lambda is a coroutine, and its closure is gone as soon as the task is returned.
            // What the body needs after the wait is therefore passed as parameters, which live in
            // the coroutine's own frame; captures would dangle.
            return [](std::weak_ptr<ZelmarModel> weak, Clock* clock, Uuid paletteID) -> Task<void> {
                co_await sleepFor(*clock, std::chrono::seconds(1));
                // Held weakly, so a resolution still asleep does not keep the model alive; if the
                // model has gone, the wake-up does nothing.
                if (const auto central = weak.lock()) {
                    central->applyResolvedItems({}, paletteID, false, true);
                }
            }(model, &clock, paletteID);
        };
    };
    startCoordinator();
    // The palettes are in the store but unresolved, and a palette gets no window before its first
    // resolution ends.
    ASSERT_TRUE(coordinator->controllers().empty());
    const std::uint64_t before = coordinator->layoutPassCount();

    clock.advance(std::chrono::seconds(1), executor);
    // All 60 sleeps end with this one advance. A refresh for each would add 60 passes; two are
    // allowed.
    EXPECT_LE(coordinator->layoutPassCount(), before + 2) << "not one refresh per palette";
    EXPECT_EQ(coordinator->controllers().size(), static_cast<std::size_t>(kPalettes));
}

TEST_F(ManyPalettesStartTest, ARefreshThatMovesEveryWindowPublishesTheirGeometryOnce) {
    storeManyPalettes(false);
    startCoordinator();
    ASSERT_EQ(coordinator->controllers().size(), static_cast<std::size_t>(kPalettes));
    const int notices = minimizationNotices;
    coordinator->refreshLayout(true);
    // Read before the executor runs: the notice is sent within refreshLayout() itself, once for
    // the whole refresh and not once for each of the 60 windows.
    EXPECT_EQ(minimizationNotices, notices + 1);
    executor.runUntilIdle();
    EXPECT_EQ(minimizationNotices, notices + 1) << "nothing left to publish afterwards";
}

// Counts the palettes asked whether their icons are ready for a first window.
class CountingItemIcons final : public ItemIconPreparing {
public:
    // Answers that the icons are ready whatever it is asked, so only the coordinator's own limit
    // can hold a window back. Calls that are not urgent get the same answer but are left out of
    // the count.
    bool prepareIcons(const Cells&, double, std::optional<double>, ItemCustomizationAppearance, bool urgent) override {
        asked += urgent ? 1 : 0;
        return true;
    }
    std::vector<std::string> pendingItemDescriptions(const Cells&) override { return {}; }
    void allowFallbackArtwork(const Cells&) override {}
    void updateIconSources(const Cells&) override {}

    std::size_t asked = 0;
};

// More palettes than one refresh asks for their readiness.
class ManyMorePalettesStartTest : public ManyPalettesStartTest {
protected:
    // Two refreshes at the full limit still leave 20 palettes over. Were the limit 40, there would
    // be 100 palettes, and a third refresh would have to ask the last 20.
    static constexpr int kMany = 2 * PaletteWindowCoordinator::kReadinessChecksPerRefresh + 20;

    // Only fills the list and leaves storing it to the tests, so that they can change palettes
    // first.
    void SetUp() override {
        ManyPalettesStartTest::SetUp();
        for (int number = 1; number <= kMany; ++number) {
            palettes.push_back(spacerPalette(number, display, kEdges[number % 4], 1));
        }
    }
    // Numbers start at 1 and the list at 0. It reads the fixture's list, so that list must keep
    // its order for a number to go on meaning the same palette.
    PaletteInstanceID instanceOf(int number) const { return {palettes[number - 1].id, display}; }
    // A ready palette that has been asked has either its window or a place in the queue; one with
    // neither has not been asked yet.
    bool isWaitingOrShown(int number) const {
        return coordinator->controller(instanceOf(number)) || coordinator->windowPacing().isQueued(instanceOf(number));
    }

    std::vector<PaletteConfiguration> palettes;
};

TEST_F(ManyMorePalettesStartTest, ARefreshAsksAFewPalettesForTheirReadinessTheNextRefreshesTheRestButNotOneRemoved) {
    store->setPalettes(palettes);
    executor.runUntilIdle();
    const auto counting = std::make_shared<CountingItemIcons>();
    configureCoordinator = [counting](PaletteWindowCoordinatorServices& services) { services.icons = counting; };
    makeCoordinator();
    coordinator->start();
    // Only start() has run, so this is the work of a single refresh, and it stops exactly at the
    // limit.
    EXPECT_EQ(counting->asked, PaletteWindowCoordinator::kReadinessChecksPerRefresh);
    EXPECT_EQ(coordinator->controllers().size() + coordinator->windowPacing().queuedCount(),
              PaletteWindowCoordinator::kReadinessChecksPerRefresh);
    int unasked = 1;
    // Finds a palette left out without assuming in which order they are asked. The search ends,
    // since fewer palettes were asked than exist.
    while (isWaitingOrShown(unasked)) {
        ++unasked;
    }

    // A palette goes before a refresh asks for it.
    std::vector<PaletteConfiguration> kept = palettes;
    // Erased from the copy: `palettes` stays whole, so instanceOf(unasked) still names the palette
    // that was removed.
    kept.erase(kept.begin() + (unasked - 1));
    store->setPalettes(kept);
    executor.runUntilIdle();
    // The later refreshes must come by themselves, as the test asks for none after the store's
    // change.
    EXPECT_EQ(coordinator->controllers().size(), static_cast<std::size_t>(kMany - 1));
    EXPECT_EQ(coordinator->controller(instanceOf(unasked)), nullptr);
    EXPECT_FALSE(coordinator->windowPacing().hasQueued());
    for (const auto& [instance, controller] : coordinator->controllers()) {
        EXPECT_TRUE(controller->currentSolution().has_value());
        EXPECT_TRUE(controller->panel().window().isVisible());
    }
}

TEST_F(ManyMorePalettesStartTest, PalettesThatAreNotReadyKeepNoOtherFromBeingAsked) {
    // The first palettes hold a file whose first resolution never ends; the others are ready.
    const int waiting = PaletteWindowCoordinator::kReadinessChecksPerRefresh + 10;
    for (int number = 1; number <= waiting; ++number) {
        PaletteItem file = PaletteItem::makeBareItem(uuidNumber(number * 100 + 50), PaletteItemKind::file);
        file.path = "/Users/alex/Notes " + std::to_string(number) + ".txt";
        palettes[number - 1].items.push_back(file);
    }
    store->setPalettes(palettes);
    executor.runUntilIdle();
    configureCoordinator = [this](PaletteWindowCoordinatorServices& services) {
        services.resolveInitialItems = [this](Uuid) -> Task<void> {
            // Sleeps on the fixture's clock, which this test does not advance, so the wait cannot
            // end. The clock is passed as a parameter because the coroutine outlives its closure.
            return [](Clock* clock) -> Task<void> { co_await sleepFor(*clock, std::chrono::hours(24)); }(&clock);
        };
    };
    makeCoordinator();
    coordinator->start();
    // Bounded, so that refreshes asking for one another without end fail the next check instead of
    // hanging the test.
    executor.runUntilIdle(100'000);
    EXPECT_TRUE(executor.isIdle()) << "the refreshes end while those palettes wait";
    EXPECT_EQ(coordinator->controllers().size(), static_cast<std::size_t>(kMany - waiting));
    for (int number = waiting + 1; number <= kMany; ++number) {
        EXPECT_NE(coordinator->controller(instanceOf(number)), nullptr) << "palette " << number;
    }
}

} // namespace
} // namespace zelmar::test_support
