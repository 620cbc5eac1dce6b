#include "support/app/program_fixture.h"

#include "editor/widgets/symbol_icon.h"
#include "palette/root_view/palette_root_view.h"
#include "platform/sim/windows/world_desktop.h"
#include "platform/sim/windows/world_displays.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

// The program's test with a palette that stands still: started, its first-launch palette painted
// and its wallpaper sampled (which starts the poll), no animation running. The sample is captured
// and reduced on other threads: until it is in, its arrival has the palette paint again.
class ProgramAtRestTest : public ProgramTest {
protected:
    // The palette's root view; null when the palette did not come to rest.
    PaletteRootView* startUntilThePaletteIsStill() {
        if (!program.start().has_value()) {
            return nullptr;
        }
        AppComponents& composition = composed.latest();
        for (int step = 0; step < 12 && composition.store.store->firstLaunchIsPending(); ++step) {
            QCoreApplication::processEvents();
            clock.advance(std::chrono::milliseconds(500));
            QCoreApplication::processEvents();
        }
        ui::Animator& animator = composition.paletteViews().animator();
        if (!runEventsUntil(
                [&] { return composition.icons.wallpaperSampler->revision() > 0 && !animator.isTicking(); })) {
            return nullptr;
        }
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* found = window->findChild<PaletteRootView*>()) {
                return found;
            }
        }
        return nullptr;
    }

    // A burst: the palette repaints while a frame animates, then the frames stop.
    void paintABurst(PaletteRootView& root) {
        ui::Animator& animator = composed.latest().paletteViews().animator();
        const std::uint64_t painted = root.paintCount();
        root.update();
        ASSERT_TRUE(runEventsUntil([&] { return root.paintCount() > painted; }));
        ui::Animator::Subscription frames = animator.animate([](Instant) { return false; });
        clock.advance(animator.frameInterval());
        ASSERT_TRUE(runEventsUntil([&] { return !frames.isActive(); }));
    }

    // Turns the event loop until `queue` has run what the main thread's jobs queued so far have
    // asked of it: a look there that finds nothing changed posts nothing back.
    bool untilTheQueueHasRun(Executor& queue) {
        const auto ran = std::make_shared<bool>(false);
        executor.post(
            [&queue, &main = executor, ran] { queue.post([&main, ran] { main.post([ran] { *ran = true; }); }); });
        return runEventsUntil([&] { return *ran; });
    }

    bool untilTheDockSnapshotQueueHasRun() {
        return untilTheQueueHasRun(*composed.latest().queues->dockSnapshotExecutor);
    }

    // The same, once start-up's pages and any give-back after its paints are behind it.
    PaletteRootView* startUntilStartUpHasGivenBack() {
        PaletteRootView* root = startUntilThePaletteIsStill();
        clock.advance(Program::kStartupPagesKeptFor + Program::kCodePagesKeptWhileActive);
        for (int turn = 0; turn < 20; ++turn) {
            QCoreApplication::processEvents();
        }
        return root;
    }
};

// The wallpaper poll looks at its sources off the main thread: an idle minute reaches the main
// thread not at all and gives nothing back, and a poll that finds them changed gives back what the
// palettes painted before it.
TEST_F(ProgramAtRestTest, AWallpaperPollThatFoundItsSourcesChangedGivesThePalettesCodeBack) {
    // The first-launch palette stands and paints; drawing its material samples the wallpaper,
    // which starts the poll.
    ASSERT_NE(startUntilThePaletteIsStill(), nullptr);
    for (int turn = 0; turn < 20; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(program.codePageReleases(), 0u) << "not before the poll";
    Executor& polls = *composed.latest().queues->wallpaperPollExecutor;

    clock.advance(std::chrono::seconds(60));
    ASSERT_TRUE(untilTheQueueHasRun(polls));
    for (int turn = 0; turn < 20; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(program.codePageReleases(), 0u) << "nothing changed";

    platform::sim::World& world = program.appHost()->world();
    world.desktop().setPicture(world.displays().list().front().id, folder.path() / "other.png");
    clock.advance(std::chrono::seconds(60));
    ASSERT_TRUE(untilTheQueueHasRun(polls));
    EXPECT_TRUE(runEventsUntil([&] { return program.codePageReleases() == 1; }));

    QTimer::singleShot(0, [this] { program.quitAction().trigger(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

// The simulated desktop stands in for the system's menu bar, drawn in another process: the code that
// turned its clock is given back once it has drawn, not kept until the palettes next paint.
TEST_F(ProgramAtRestTest, TheDesktopsClockTurningIsGivenBackOnceItHasDrawn) {
    ASSERT_NE(startUntilThePaletteIsStill(), nullptr);
    clock.advance(Program::kStartupPagesKeptFor);
    for (int turn = 0; turn < 20; ++turn) {
        QCoreApplication::processEvents();
    }
    const platform::qt::SimDesktop& desktop = *program.desktop();
    const std::uint64_t shown = desktop.changesShown();
    for (int second = 0; second <= 60 && desktop.changesShown() == shown; ++second) {
        clock.advance(std::chrono::seconds(1));
        QCoreApplication::processEvents();
    }
    ASSERT_GT(desktop.changesShown(), shown) << "the clock turns every minute";
    const std::uint64_t before = program.desktopCodePageReleases();
    for (int turn = 0; turn < 20; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(program.desktopCodePageReleases(), before) << "not before its paint";
    clock.advance(Program::kWorkAfterStill);
    EXPECT_TRUE(runEventsUntil([&] { return program.desktopCodePageReleases() == before + 1; }));

    QTimer::singleShot(0, [this] { program.quitAction().trigger(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

// The Dock mirror reads the Dock's values every 10 seconds however still the screen, off the main
// thread: values that did not change reach the main thread not at all, and nothing is given back
// (which would touch every loaded object each time); the program gives back only when it comes to
// rest after painting.
TEST_F(ProgramAtRestTest, TheDockMirrorsPeriodicReadGivesNothingBack) {
    ASSERT_NE(startUntilThePaletteIsStill(), nullptr);
    clock.advance(Program::kStartupPagesKeptFor);
    for (int turn = 0; turn < 20; ++turn) {
        QCoreApplication::processEvents();
    }
    AppComponents& components = composed.latest();
    ZelmarVekDockBadgeMonitor& monitor = *components.dockObservation.dockBadgeMonitor;
    ASSERT_TRUE(monitor.isObservingChanges()) << "the palette shows the Dock's badges";
    ASSERT_TRUE(runEventsUntil([&] { return !monitor.isRefreshing(); }));
    for (int turn = 0; turn < 20; ++turn) {
        QCoreApplication::processEvents();
    }
    platform::sim::CallLog& calls = program.appHost()->world().calls();
    // The reads' first tick falls on the grid up to a step more than their interval after they
    // began, which is where the start happened to stand: from the read at that tick on, each
    // interval holds one.
    const auto aTickRead = [&] {
        const std::size_t asked = calls.count("Accessibility.copyAttribute");
        for (int second = 0; second < 20 && calls.count("Accessibility.copyAttribute") == asked; ++second) {
            clock.advance(std::chrono::seconds(1));
            if (!untilTheDockSnapshotQueueHasRun()) {
                return false;
            }
        }
        return calls.count("Accessibility.copyAttribute") > asked;
    };
    ASSERT_TRUE(aTickRead());
    for (int turn = 0; turn < 20; ++turn) {
        QCoreApplication::processEvents();
    }
    int reconciled = 0;
    const Connection counting = monitor.reconciled().connect([&] { ++reconciled; });
    // The poll and the desktop's clock may fall in these seconds and give back for their own reasons.
    const auto othersSince = [&, painted = program.codePageReleases(), drawn = program.desktopCodePageReleases()] {
        return program.codePageReleases() - painted + program.desktopCodePageReleases() - drawn;
    };
    const std::uint64_t before = program.codePageGiveBacks();
    for (int read = 1; read <= 3; ++read) {
        const std::size_t asked = calls.count("Accessibility.copyAttribute");
        clock.advance(monitor.reconciliationInterval());
        ASSERT_TRUE(untilTheDockSnapshotQueueHasRun());
        ASSERT_GT(calls.count("Accessibility.copyAttribute"), asked) << "the tick read the Dock's values";
        for (int turn = 0; turn < 20; ++turn) {
            QCoreApplication::processEvents();
        }
    }
    EXPECT_EQ(reconciled, 0) << "the Dock's values stayed the same";
    EXPECT_EQ(program.codePageGiveBacks() - before, othersSince());

    QTimer::singleShot(0, [this] { program.quitAction().trigger(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

// A burst of animation that ends soon after the last give-back is given back once the while the
// code is kept for is over, not only at the next minute's poll: a pointer that sweeps along a
// palette makes several bursts, and what the last one ran would otherwise stay resident.
TEST_F(ProgramAtRestTest, ABurstThatEndsSoonAfterTheLastGiveBackIsGivenBackOnceTheWhileIsOver) {
    PaletteRootView* root = startUntilThePaletteIsStill();
    ASSERT_NE(root, nullptr);
    const auto burst = [&] { paintABurst(*root); };

    clock.advance(Program::kCodePagesKeptWhileActive);
    const std::uint64_t before = program.codePageReleases();
    burst();
    clock.advance(Program::kWorkAfterStill);
    EXPECT_TRUE(runEventsUntil([&] { return program.codePageReleases() == before + 1; }))
        << "a burst long after the last give-back";
    clock.advance(Program::kCodePagesKeptWhileActive / 4);
    burst();
    for (int turn = 0; turn < 20; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(program.codePageReleases(), before + 1) << "kept while bursts follow each other";
    clock.advance(Program::kCodePagesKeptWhileActive);
    EXPECT_TRUE(runEventsUntil([&] { return program.codePageReleases() == before + 2; }))
        << "given back once the while is over";

    QTimer::singleShot(0, [this] { program.quitAction().trigger(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

// What no palette shows (icons rendered at a size no cell is drawn at) is let go with the give-back
// once the palettes are still.
TEST_F(ProgramAtRestTest, TheGiveBackAfterABurstLetsGoOfIconsNoPaletteShows) {
    PaletteRootView* root = startUntilThePaletteIsStill();
    ASSERT_NE(root, nullptr);
    AppComponents& components = composed.latest();
    ItemIconCache& icons = *components.icons.iconCache;
    clock.advance(Program::kCodePagesKeptWhileActive);
    for (int turn = 0; turn < 20; ++turn) {
        QCoreApplication::processEvents();
    }
    const std::int64_t shownBytes = icons.cachedByteCount();
    // An icon rendered at a size no cell shows.
    ASSERT_TRUE(runEventsUntil([&] {
        (void)icons.iconForPath("/Applications", false, 180);
        return icons.cachedByteCount() > shownBytes;
    }));

    const std::uint64_t before = program.codePageReleases();
    paintABurst(*root);
    clock.advance(Program::kWorkAfterStill);
    ASSERT_TRUE(runEventsUntil([&] { return program.codePageReleases() == before + 1; }));
    EXPECT_LE(icons.cachedByteCount(), shownBytes);

    QTimer::singleShot(0, [this] { program.quitAction().trigger(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

// What the next magnification draws from (icons rendered at the size the palette magnifies to)
// outlasts the give-back after a burst, and goes once the palettes have stood still a while: at the
// last tick of the periodic work within that while, whose wake it shares, not at the while's end
// between two ticks.
TEST_F(ProgramAtRestTest, IconsRenderedForMagnificationGoAtTheLastTickOnceThePalettesHaveStoodStillAWhile) {
    using namespace std::chrono_literals;
    PaletteRootView* root = startUntilStartUpHasGivenBack();
    ASSERT_NE(root, nullptr);
    ItemIconCache& icons = *composed.latest().icons.iconCache;
    const std::int64_t shownBytes = icons.cachedByteCount();
    const double magnified = root->magnifiedIconRenderingSize();
    ASSERT_TRUE(runEventsUntil([&] {
        (void)icons.iconForPath("/Applications", false, magnified);
        return icons.cachedByteCount() > shownBytes;
    }));
    // A tick of the periodic work (the Dock mirror's values, every 10 s), and the burst's give-back
    // 2.5 s off the ticks.
    const ContinuousInstant aTick = composed.latest().mainThreadTicks.firstDeadline(clock.continuousNow(), 10s);
    const Duration phase = (clock.continuousNow() + Program::kWorkAfterStill - aTick) % Duration(10s);
    clock.advance((Duration(12500ms) - phase) % Duration(10s));

    const std::uint64_t before = program.codePageReleases();
    paintABurst(*root);
    clock.advance(Program::kWorkAfterStill);
    ASSERT_TRUE(runEventsUntil([&] { return program.codePageReleases() == before + 1; }));
    EXPECT_GT(icons.cachedByteCount(), shownBytes);
    const ContinuousInstant end = clock.continuousNow() + Program::kMagnifiedRenderingsKeptFor;
    const ContinuousInstant lastTick = end - (end - aTick) % Duration(10s);
    ASSERT_LT(lastTick, end);
    clock.advance(lastTick - clock.continuousNow() - 1ms);
    for (int turn = 0; turn < 20; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_GT(icons.cachedByteCount(), shownBytes);
    const std::uint64_t giveBacks = program.codePageGiveBacks();
    clock.advance(1ms);
    EXPECT_TRUE(runEventsUntil([&] { return icons.cachedByteCount() <= shownBytes; }));
    // The code that ran meanwhile goes with them.
    EXPECT_EQ(program.codePageGiveBacks(), giveBacks + 1);

    QTimer::singleShot(0, [this] { program.quitAction().trigger(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

// A burst that magnified nothing and leaves nothing kept for the next magnification sets no later
// give-back for it: the palettes stand still with nothing to let go of, and the program is not
// woken again.
TEST_F(ProgramAtRestTest, ABurstThatMagnifiedNothingSetsNoLaterRelease) {
    PaletteRootView* root = startUntilStartUpHasGivenBack();
    ASSERT_NE(root, nullptr);
    const std::uint64_t before = program.codePageReleases();
    paintABurst(*root);
    clock.advance(Program::kWorkAfterStill);
    ASSERT_TRUE(runEventsUntil([&] { return program.codePageReleases() == before + 1; }));
    EXPECT_FALSE(program.magnifiedRenderingsReleaseIsPending());
    const std::uint64_t giveBacks = program.codePageGiveBacks();
    clock.advance(Program::kMagnifiedRenderingsKeptFor);
    for (int turn = 0; turn < 20; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(program.codePageGiveBacks(), giveBacks);

    QTimer::singleShot(0, [this] { program.quitAction().trigger(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

// The last frame of a burst asks for a paint that runs after the frames stop, and the last pointer
// move started Qt's tooltip wake-up, whose timer runs widget code later still: what they ran is
// given back with the rest of the burst, so the next poll finds nothing painted since.
TEST_F(ProgramAtRestTest, TheGiveBackAfterABurstComesAfterItsLastPaintAndTheTooltipWakeUp) {
    PaletteRootView* root = startUntilThePaletteIsStill();
    ASSERT_NE(root, nullptr);
    ui::Animator& animator = composed.latest().paletteViews().animator();
    clock.advance(Program::kCodePagesKeptWhileActive);
    const std::uint64_t before = program.codePageReleases();
    const std::uint64_t painted = root->paintCount();

    ui::Animator::Subscription frames = animator.animate([&](Instant) {
        root->update();
        return false;
    });
    clock.advance(animator.frameInterval());
    ASSERT_TRUE(runEventsUntil([&] { return !frames.isActive() && root->paintCount() > painted; }));
    const std::chrono::milliseconds wakeUp(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay));
    clock.advance(wakeUp);
    for (int turn = 0; turn < 20; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(program.codePageReleases(), before) << "given back before Qt's tooltip wake-up";
    clock.advance(Program::kWorkAfterStill - wakeUp);
    ASSERT_TRUE(runEventsUntil([&] { return program.codePageReleases() == before + 1; }));
    clock.advance(std::chrono::seconds(60));
    for (int turn = 0; turn < 20; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(program.codePageReleases(), before + 1) << "the poll found a paint after the give-back";

    QTimer::singleShot(0, [this] { program.quitAction().trigger(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

// A window that closes (the palettes editor, a menu) had the palettes paint for it without their
// animating: what they ran and the buffers they made again are given back once it has closed, not
// kept until the next poll.
TEST_F(ProgramAtRestTest, AWindowThatClosesAfterThePalettesPaintedGivesTheirCodeBack) {
    PaletteRootView* root = startUntilStartUpHasGivenBack();
    ASSERT_NE(root, nullptr);
    const std::uint64_t before = program.codePageReleases();
    const std::uint64_t painted = root->paintCount();
    QWidget editor;
    editor.resize(200, 100);
    editor.show();
    root->update();
    ASSERT_TRUE(runEventsUntil([&] { return root->paintCount() > painted; }));
    editor.close();
    for (int turn = 0; turn < 20; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(program.codePageReleases(), before) << "given back before the paints its closing asks for";
    clock.advance(Program::kWorkAfterStill);
    EXPECT_TRUE(runEventsUntil([&] { return program.codePageReleases() == before + 1; }));

    QTimer::singleShot(0, [this] { program.quitAction().trigger(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

// A window whose closing has the palettes paint nothing (the palettes editor, once its palette is
// back in place) still ran its own code and freed its widgets: that is given back once it has
// closed as well.
TEST_F(ProgramAtRestTest, AWindowThatClosesGivesItsOwnCodeBackThoughThePalettesPaintedNothing) {
    PaletteRootView* root = startUntilStartUpHasGivenBack();
    ASSERT_NE(root, nullptr);
    const auto openAndClose = [] {
        auto editor = std::make_unique<QWidget>();
        editor->resize(200, 100);
        editor->show();
        for (int turn = 0; turn < 20; ++turn) {
            QCoreApplication::processEvents();
        }
        editor->close();
    };
    // The first closing gives back what start-up painted since its own give-back.
    const std::uint64_t before = program.codePageReleases();
    openAndClose();
    clock.advance(Program::kWorkAfterStill);
    ASSERT_TRUE(runEventsUntil([&] { return program.codePageReleases() == before + 1; }));

    const std::uint64_t painted = root->paintCount();
    openAndClose();
    clock.advance(Program::kCodePagesKeptWhileActive);
    EXPECT_TRUE(runEventsUntil([&] { return program.codePageReleases() == before + 2; }));
    EXPECT_EQ(root->paintCount(), painted) << "the palette painted, so this shows nothing of a close on its own";

    QTimer::singleShot(0, [this] { program.quitAction().trigger(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

// The drawings of a closed window's controls, kept in Qt's pixmap cache by the style and by the
// editor for its symbol icons, go with the give-back after it closed.
TEST_F(ProgramAtRestTest, AWindowThatClosesLeavesNoDrawingsOfItsControlsCached) {
    PaletteRootView* root = startUntilStartUpHasGivenBack();
    ASSERT_NE(root, nullptr);
    const std::uint64_t before = program.codePageReleases();
    auto editor = std::make_unique<QWidget>();
    editor->resize(200, 100);
    editor->show();
    const QString drawing = QStringLiteral("a control of the closing window");
    ASSERT_TRUE(QPixmapCache::insert(drawing, QPixmap(64, 64)));
    const QIcon symbol = editor::symbolIcon(QStringLiteral("trash"));
    ASSERT_GT(editor::symbolIconDrawingsRemembered(), 0u);
    editor->close();
    clock.advance(Program::kCodePagesKeptWhileActive);
    ASSERT_TRUE(runEventsUntil([&] { return program.codePageReleases() == before + 1; }));
    QPixmap kept;
    EXPECT_FALSE(QPixmapCache::find(drawing, &kept));
    EXPECT_EQ(editor::symbolIconDrawingsRemembered(), 0u);

    QTimer::singleShot(0, [this] { program.quitAction().trigger(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

} // namespace
} // namespace zelmar::app
