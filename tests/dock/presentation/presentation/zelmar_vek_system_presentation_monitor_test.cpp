/*
 * Drives the monitor that publishes which displays are covered by a full-screen presentation,
 * using a manual executor and clock, a slow window list, and fakes for the probe and the window
 * observers. A pass combines the frontmost process, its options, the window list and the probe's
 * answer, and writes the result into the shared PalettePresentation. Tests change the fixture's
 * fields, trigger a pass through a signal, a message, the probe's handler or a direct request, and
 * call settle before reading the result. Observers live in a map that the test shares with the
 * monitor, so they can be inspected after the monitor has dropped them.
 */
#include "dock/presentation/presentation/zelmar_vek_system_presentation_monitor.h"

#include "support/foundation/log_contains.h"
#include "support/store/memory_display_record_store.h"

#include "platform/apps/application.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/async/executors/manual_executor.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using namespace std::chrono_literals;
using Options = platform::SystemPresentationOptions;

// A window list that takes a second of the manual clock and answers the list as it was asked for.
class SlowWindowSource final : public RunningApplicationWindowSourcing {
public:
    explicit SlowWindowSource(ManualClock& clock) : clock_(clock) {}

    Task<std::vector<RunningApplicationWindow>> windows() override {
        ++reads;
        // The list is copied into the pending answer at the moment of the call, so a test can
        // replace it during the read and the running read still returns the old windows. The count
        // rises at the call too, before the second has passed.
        return answer(&clock_, list);
    }

    std::vector<RunningApplicationWindow> list;
    int reads = 0;

private:
    // Static with its own copy of the list, so the suspended coroutine refers to the clock but not
    // to the source object.
    static Task<std::vector<RunningApplicationWindow>> answer(ManualClock* clock,
                                                              std::vector<RunningApplicationWindow> list) {
        co_await sleepFor(*clock, 1s);
        co_return list;
    }

    ManualClock& clock_;
};

// Answers with whatever set the test stored and keeps the last frames it was asked about. Calling
// the stored handler plays the part of a space change.
class FakeProbe final : public ZelmarVekFullScreenSpaceProbing {
public:
    void start(std::function<void()> onChange) override { handler = std::move(onChange); }
    std::set<Uuid> fullScreenDisplayIDs(const std::map<Uuid, Rect>& displayFrames) override {
        frames = displayFrames;
        return fullScreen;
    }
    void stop() override {
        handler = nullptr;
        ++stops;
    }

    std::function<void()> handler;
    std::map<Uuid, Rect> frames;
    std::set<Uuid> fullScreen;
    int stops = 0;
};

// The test decides through plain fields whether windows are followed and whether the process has
// ended. A refresh only counts and leaves needsRefresh set, so a request for a refresh can still
// be seen after the pass that served it.
class FakeObserver final : public PresentationWindowObserving {
public:
    void setNeedsWindowRefresh() override { needsRefresh = true; }
    bool stopped() const override { return isStopped; }
    bool tracksWindowChanges() const override { return tracks; }
    void refreshWindows() override { ++refreshes; }
    void stop() override { isStopped = true; }
    bool processHasTerminated() const override { return terminated; }

    bool needsRefresh = false;
    bool isStopped = false;
    bool tracks = false;
    bool terminated = false;
    int refreshes = 0;
    std::function<void()> onChange;
};

class SystemPresentationMonitorTest : public ::testing::Test {
protected:
    SystemPresentationMonitorTest() {
        DisplaySnapshot snapshot;
        snapshot.identity.id = "left";
        snapshot.identity.name = "Left";
        snapshot.directDisplayID = 1;
        snapshot.frame = Rect(0, 0, 1440, 900);
        snapshot.visibleFrame = Rect(0, 0, 1440, 875);
        // Copied before its own fields are set, so anything not overwritten below is the same as
        // on the left display.
        DisplaySnapshot right = snapshot;
        right.identity.id = "right";
        right.identity.name = "Right";
        right.directDisplayID = 2;
        right.frame = Rect(1440, 0, 1920, 1080);
        right.visibleFrame = right.frame;
        directory.applySnapshots({snapshot, right}, {snapshot.snapshotID(), right.snapshotID()});
        left = directory.attachedDisplays().at(0).id();
        rightID = directory.attachedDisplays().at(1).id();
        auto ownedProbe = std::make_unique<FakeProbe>();
        // The plain pointer is taken before ownership moves to the monitor, because ownedProbe is
        // empty afterwards.
        probe = ownedProbe.get();
        monitor = ZelmarVekSystemPresentationMonitor::create(
            presentation, directory, source, std::move(ownedProbe), messages, [this] { return frontmost; },
            [this](platform::Pid pid, std::function<void()> onChange) -> std::shared_ptr<PresentationWindowObserving> {
                if (!observersAvailable) {
                    return nullptr;
                }
                auto observer = std::make_shared<FakeObserver>();
                observer->onChange = std::move(onChange);
                observer->tracks = observersTrack;
                // Keeps the latest observer for a process; making another one for the same process
                // replaces the entry.
                observers[pid] = observer;
                return observer;
            },
            executor);
    }

    // Process 7 is in front, asks to hide the Dock and shows a window over the left display.
    void presentOnTheLeftDisplay() {
        frontmost = 7;
        options = Options::hideDock;
        source->list = {covering(7, Rect(0, 0, 1440, 900))};
    }
    // The options are given as a function, so each pass reads the field's current value and a test
    // can change it between passes.
    void start() {
        monitor->start([this] { return options; }, &optionsChanged);
    }
    // A window read takes one second of the manual clock, so running the executor alone never
    // completes it. Each round advances a second and runs what that wakes; a read followed by one
    // further pass needs two rounds. The limit of five keeps a monitor that refreshes without end
    // from hanging the test.
    void settle() {
        executor.runUntilIdle();
        for (int second = 0; second < 5 && monitor->isRefreshing(); ++second) {
            clock.advance(1s);
            executor.runUntilIdle();
        }
    }
    static RunningApplicationWindow covering(std::int32_t pid, Rect frame) {
        RunningApplicationWindow window;
        // Derives a stable window number from the process, for example 70 for process 7, so a
        // later list names the same window again.
        window.id = static_cast<std::uint32_t>(pid * 10);
        window.processIdentifier = pid;
        window.frame = frame;
        window.isVisible = true;
        window.layer = 0;
        return window;
    }
    // Each value the presentation publishes, in order.
    void recordPublished() {
        tracking = withObservationTracking([this] { (void)presentation.fullScreenDisplayRecordIDs(); },
                                           [this] {
                                               // The set is read in a later executor task, after
                                               // the change notice has returned, and the tracking
                                               // is then armed again for the next change.
                                               executor.post([this] {
                                                   published.push_back(presentation.fullScreenDisplayRecordIDs());
                                                   recordPublished();
                                               });
                                           });
    }

    // Members are destroyed in reverse order, so the monitor, declared further down, goes before
    // the executor, clock, presentation and directory it was given. The source likewise has to
    // follow the clock it is built with.
    ManualExecutor executor;
    ManualClock clock;
    PalettePresentation presentation;
    MemoryDisplayRecordStore store;
    DisplayDirectory directory{store};
    Uuid left;
    Uuid rightID;
    std::shared_ptr<SlowWindowSource> source = std::make_shared<SlowWindowSource>(clock);
    FakeProbe* probe = nullptr;
    platform::ApplicationMessages messages;
    Signal<> optionsChanged;
    std::uint64_t options = 0;
    std::optional<platform::Pid> frontmost;
    bool observersAvailable = true;
    bool observersTrack = true;
    std::map<platform::Pid, std::shared_ptr<FakeObserver>> observers;
    std::shared_ptr<ZelmarVekSystemPresentationMonitor> monitor;
    ObservationHandle tracking;
    std::vector<std::set<Uuid>> published;
};

TEST_F(SystemPresentationMonitorTest, RequestsOutsideARunChangeNothing) {
    monitor->scheduleRefresh();
    // Before start a request is dropped without raising the revision, which therefore still has
    // its initial value.
    EXPECT_EQ(monitor->revision(), 0);
    start();
    settle();
    monitor->stop();
    // Taken after stop, so that a revision raised by stopping itself would not disturb the
    // comparison.
    const std::int64_t revision = monitor->revision();
    monitor->scheduleRefresh();
    EXPECT_EQ(monitor->revision(), revision);
    EXPECT_FALSE(monitor->isRefreshing());
}

TEST_F(SystemPresentationMonitorTest, AFrontmostPresenterMarksTheDisplayItCovers) {
    presentOnTheLeftDisplay();
    start();
    settle();
    EXPECT_EQ(presentation.fullScreenDisplayRecordIDs(), std::set<Uuid>{left});
    EXPECT_TRUE(monitor->hasWindowObserver(7));
    EXPECT_EQ(observers.at(7)->refreshes, 1);
}

TEST_F(SystemPresentationMonitorTest, WithoutTrackingOrAHidingRequestTheWindowListIsNotRead) {
    frontmost = 7;
    start();
    settle();
    // With no hiding option set and no process recorded earlier, no window could count, so the
    // pass ends without the slow read.
    EXPECT_EQ(source->reads, 0);
    EXPECT_TRUE(presentation.fullScreenDisplayRecordIDs().empty());
}

TEST_F(SystemPresentationMonitorTest, RequestsDuringAReadBringOneFurtherPassAndTheStaleResultIsNeverPublished) {
    presentOnTheLeftDisplay();
    recordPublished();
    start();
    // Runs the executor without moving the clock, which leaves the first read suspended with the
    // left window in its copy of the list.
    executor.runUntilIdle();
    ASSERT_EQ(source->reads, 1);
    // The right display stands bottom-aligned beside the taller left one: 180 points higher up.
    source->list = {covering(7, Rect(1440, -180, 1920, 1080))};
    monitor->scheduleRefresh();
    // Both requests fall into the same running read and share one further pass, which makes two
    // reads in total and not three.
    monitor->scheduleRefresh();
    settle();
    EXPECT_EQ(source->reads, 2);
    // The right display at y = 0 with height 1080 becomes y = 900 - (0 + 1080) = -180 in window
    // list space, which matches the new window's frame.
    EXPECT_EQ(presentation.fullScreenDisplayRecordIDs(), std::set<Uuid>{rightID});
    // A single entry proves that the left display, the outcome of the outdated first read, was not
    // published in between.
    EXPECT_EQ(published, (std::vector<std::set<Uuid>>{{rightID}}));
}

TEST_F(SystemPresentationMonitorTest, TheProbeSeesEveryDisplayAndItsAnswerJoinsTheCoveredOnes) {
    frontmost = 7;
    options = Options::autoHideDock;
    source->list = {covering(7, Rect(0, 0, 1440, 900))};
    probe->fullScreen = {rightID};
    start();
    settle();
    // The probe gets the directory's own frames, so the right display stays at y = 0 here and is
    // not converted to -180 as for the window list.
    EXPECT_EQ(probe->frames,
              (std::map<Uuid, Rect>{{left, Rect(0, 0, 1440, 900)}, {rightID, Rect(1440, 0, 1920, 1080)}}));
    EXPECT_EQ(presentation.fullScreenDisplayRecordIDs(), (std::set<Uuid>{left, rightID}));

    probe->fullScreen = {};
    options = 0;
    // The request, the probe's answer and the window all go at once, since any one left over could
    // keep a display marked.
    source->list = {};
    ASSERT_TRUE(probe->handler);
    probe->handler();
    settle();
    EXPECT_TRUE(presentation.fullScreenDisplayRecordIDs().empty());
}

TEST_F(SystemPresentationMonitorTest, ABackgroundPresenterStaysTrackedOnlyWhileItsWindowsAreFollowed) {
    presentOnTheLeftDisplay();
    start();
    settle();
    ASSERT_EQ(presentation.fullScreenDisplayRecordIDs(), std::set<Uuid>{left});

    // Another application comes forward; the presenter's window still covers the display.
    frontmost = 9;
    options = 0;
    messages.didActivate.emit(nullptr);
    settle();
    // An activation asks the existing observer to read its windows again, because the change of
    // application may have altered them.
    EXPECT_TRUE(observers.at(7)->needsRefresh);
    EXPECT_EQ(presentation.fullScreenDisplayRecordIDs(), std::set<Uuid>{left});

    // The source still lists the covering window. Only the lost tracking makes the monitor drop
    // the process, since it could no longer notice that window moving or closing.
    observers.at(7)->tracks = false;
    monitor->scheduleRefresh();
    settle();
    EXPECT_TRUE(presentation.fullScreenDisplayRecordIDs().empty());
    EXPECT_FALSE(monitor->hasWindowObserver(7));
    EXPECT_TRUE(observers.at(7)->isStopped);
}

TEST_F(SystemPresentationMonitorTest, ATerminatedPresenterIsForgottenAtTheNextPass) {
    presentOnTheLeftDisplay();
    start();
    settle();
    const std::shared_ptr<FakeObserver> observer = observers.at(7);
    // The window list and tracks stay as they were, so the end of the process alone has to clear
    // the record.
    observer->terminated = true;
    frontmost.reset();
    options = 0;
    messages.didTerminate.emit(nullptr);
    settle();
    EXPECT_TRUE(observer->isStopped);
    EXPECT_TRUE(monitor->state().trackedProcesses().empty());
    EXPECT_TRUE(presentation.fullScreenDisplayRecordIDs().empty());
}

TEST_F(SystemPresentationMonitorTest, AnOptionsChangeRefreshesInALaterTurn) {
    frontmost = 7;
    source->list = {covering(7, Rect(0, 0, 1440, 900))};
    start();
    settle();
    options = Options::hideDock;
    optionsChanged.emit();
    // Emitting the signal does not start a pass by itself; the refresh begins once the executor
    // runs.
    EXPECT_FALSE(monitor->isRefreshing());
    settle();
    EXPECT_EQ(presentation.fullScreenDisplayRecordIDs(), std::set<Uuid>{left});
}

TEST_F(SystemPresentationMonitorTest, StopPublishesNothingKeepsTheModeAndStopsItsParts) {
    presentOnTheLeftDisplay();
    presentation.setMode(PalettePresentationMode::autoHidden);
    start();
    settle();
    ASSERT_FALSE(presentation.fullScreenDisplayRecordIDs().empty());
    monitor->stop();
    // Read without settling: stop clears the published set before it returns.
    EXPECT_TRUE(presentation.fullScreenDisplayRecordIDs().empty());
    EXPECT_EQ(presentation.mode(), PalettePresentationMode::autoHidden);
    EXPECT_TRUE(observers.at(7)->isStopped);
    EXPECT_EQ(probe->stops, 1);
    EXPECT_EQ(monitor->state(), SystemPresentationState{});

    // The old run's options signal no longer reaches the monitor.
    optionsChanged.emit();
    executor.runUntilIdle();
    EXPECT_FALSE(monitor->isRefreshing());
}

TEST_F(SystemPresentationMonitorTest, ADuplicateDisplayRecordKeepsItsFirstProbeFrame) {
    LogCapture logs;
    std::vector<DisplayDirectory::AttachedDisplay> displays = directory.attachedDisplays();
    // Gives the second display the first one's record while its snapshot stays its own, so two
    // different frames compete for one key.
    displays[1].record.id = displays[0].record.id;
    EXPECT_EQ(ZelmarVekSystemPresentationMonitor::probeFrames(displays),
              (std::map<Uuid, Rect>{{left, Rect(0, 0, 1440, 900)}}));
    EXPECT_TRUE(test_support::logContains(
        logs, "Duplicate attached display record " + left.uuidString() +
                  " for direct display 2, retaining first probe frame (0, 0, 1440, 900) and ignoring "
                  "(1440, 0, 1920, 1080)"));
}

TEST(SystemPresentationDisplays, WindowDisplaysAreInWindowListSpace) {
    DisplayDirectory::AttachedDisplay primary;
    primary.snapshot.frame = Rect(0, 0, 1440, 900);
    primary.snapshot.visibleFrame = Rect(0, 0, 1440, 875);
    // This display stands on top of the primary one, and its visible frame equals its full frame
    // because it has no menu bar.
    DisplayDirectory::AttachedDisplay above;
    above.snapshot.frame = Rect(0, 900, 1920, 1080);
    above.snapshot.visibleFrame = above.snapshot.frame;
    const std::vector<RunningApplicationWindowDisplay> displays =
        ZelmarVekSystemPresentationMonitor::makeWindowDisplays({primary, above});
    ASSERT_EQ(displays.size(), 2U);
    EXPECT_EQ(displays[0].frame, Rect(0, 0, 1440, 900));
    // The visible frame is 900 - 875 = 25 points shorter, and the reported menu bar height is 24;
    // without a difference it is 0.
    EXPECT_EQ(displays[0].menuBarHeight, 24);
    // The vertical axis is flipped about the primary display's height: 900 - (900 + 1080) = -1080.
    EXPECT_EQ(displays[1].frame, Rect(0, -1080, 1920, 1080));
    EXPECT_EQ(displays[1].menuBarHeight, 0);
    // An empty list must be accepted although it has no primary display to take the height from.
    EXPECT_TRUE(ZelmarVekSystemPresentationMonitor::makeWindowDisplays({}).empty());
}

} // namespace
} // namespace zelmar
