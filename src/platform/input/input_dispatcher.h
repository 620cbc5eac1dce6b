#pragma once

// InputDispatcher: our application's end of the event stream. The window server (the simulated
// Mac's input source, fed by the real pointer and keyboard in the application) hands it every event
// meant for us and every event meant for another application; it keeps the pointer state, runs the
// monitors and tracking areas, queues events for our windows and runs the nested tracking loops and
// run-loop modes of EventLoop over that queue (pointer_input.h and event_loop.h hold the contracts).
//
// - An event for our windows reaches, in turn: the tracking areas it makes the pointer leave or
//   enter, the local monitors, the areas that hear moves inside them, the window's queue. So a
//   move is heard by a local monitor before the tracking area that it moves in.
// - Without a nested-loop driver (tests on a manual executor), `nextEvent` answers only what is
//   already queued; the application sets the Qt driver.
// - `monitorGate` answers whether a monitor of a kind may be installed (the sim's fault switch).
// Main thread only. Work it posts does nothing once it is gone.

#include "platform/input/event_loop.h"
#include "platform/input/pointer_input.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"

#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace zelmar::platform {

enum class MonitorKind : std::uint8_t { local, global };

// What the window server calls to hand events to our process.
class InputSink {
public:
    virtual ~InputSink() = default;
    // An event meant for us: for one of our windows, or a key event while we are active. Answers
    // whether it goes on to the window's views: false when a local monitor swallowed it or the
    // window's handler kept it; true when it waits for a tracking loop.
    virtual bool deliverLocal(const InputEvent& event) = 0;
    // An event meant for another application.
    virtual void deliverGlobal(const InputEvent& event) = 0;
};

class InputDispatcher final : public PointerInput, public EventLoop, public InputSink {
public:
    using MonitorGate = std::function<bool(MonitorKind)>;

    InputDispatcher(Executor& main, Clock& clock, MonitorGate monitorGate = {});
    ~InputDispatcher() override;
    InputDispatcher(const InputDispatcher&) = delete;
    InputDispatcher& operator=(const InputDispatcher&) = delete;

    void setLoopDriver(NestedLoopDriver* driver) { driver_ = driver; }
    // Told the cursor in force after every change (the real screen's cursor, in the application).
    void setCursorSink(std::function<void(Cursor)> sink) { cursorSink_ = std::move(sink); }

    // InputSink
    bool deliverLocal(const InputEvent& event) override;
    void deliverGlobal(const InputEvent& event) override;

    // PointerInput
    Point mouseLocation() const override { return location_; }
    std::uint32_t pressedMouseButtons() const override { return buttons_; }
    ModifierFlags modifierFlags() const override { return flags_; }
    std::optional<InputEvent> currentEvent() const override { return current_; }
    std::optional<MonitorToken> addLocalMonitor(EventMask mask, LocalHandler handler) override;
    std::optional<MonitorToken> addGlobalMonitor(EventMask mask, GlobalHandler handler) override;
    void removeMonitor(MonitorToken token) override;
    TrackingAreaNumber addTrackingArea(WindowNumber window, Rect rect, std::uint32_t options,
                                       EventHandler owner) override;
    void removeTrackingArea(TrackingAreaNumber number) override;
    void setCursor(Cursor cursor) override;
    void pushCursor(Cursor cursor) override;
    void popCursor() override;
    void restoreCursorIfPushed() override;
    Cursor currentCursor() const override { return cursors_.back(); }
    void setWindowHandler(WindowNumber window, WindowHandler handler) override;

    // EventLoop
    std::optional<InputEvent> nextEvent(EventMask mask, std::optional<Instant> until, RunLoopMode mode,
                                        bool dequeue = true) override;
    void postEvent(InputEvent event, bool atStart) override;
    void trackEvents(EventMask mask, std::optional<Duration> timeout, RunLoopMode mode, TrackHandler handler) override;
    void performInDefaultMode(Job job) override;
    Timer addTimer(Instant fireDate, Job job, RunLoopModes modes) override;
    RunLoopMode currentMode() const override { return modes_.empty() ? RunLoopMode::defaultMode : modes_.back(); }
    TrackingScope enterEventTracking() override;

    // How many events wait for our windows.
    std::size_t queuedEventCount() const { return queue_.size(); }

private:
    // Handlers are shared, so that a call keeps its own handler alive (it may remove it) without
    // copying it for every event.
    struct Monitor {
        MonitorToken token = 0;
        MonitorKind kind = MonitorKind::local;
        EventMask mask = 0;
        std::shared_ptr<const LocalHandler> local;
        std::shared_ptr<const GlobalHandler> global;
    };
    struct Area {
        WindowNumber window = 0;
        Rect rect;
        std::uint32_t options = 0;
        std::shared_ptr<const EventHandler> owner;
        bool inside = false;
        // The tracked event that last took the pointer in or out.
        std::uint64_t crossedOn = 0;
    };
    struct DeferredTimer {
        RunLoopModes modes;
        Job job;
    };

    // The first monitor after `token` that was installed before `newest`: a handler may add or
    // remove monitors, and each of those there when the event came runs only while it is still
    // installed. Monitors are kept in the order of their tokens. `position`: where the walk expects
    // that monitor (0 to start); it is searched for only when the list changed under the walk.
    const Monitor* nextMonitor(MonitorToken token, MonitorToken newest, std::size_t& position) const;
    void noteState(const InputEvent& event);
    // Crossings: the exits and entries an event makes; answers the event's tracking number, which
    // its motion pass takes: the moves inside areas that hear them, but not in an area the event's
    // crossings entered. An event for our windows reaches the local monitors between the two.
    enum class TrackingPass : std::uint8_t { crossings, motion };
    std::uint64_t updateTrackingAreas(const InputEvent& event, TrackingPass pass, std::uint64_t tracked = 0);
    // Answers whether the event went on to its window's views; one that waits does.
    bool enqueue(InputEvent event, bool atStart);
    void drain();
    // Hands one event to its window's handler, as the current event; answers whether the window
    // passed it on to its views (a window without a handler does).
    bool dispatch(InputEvent event);
    void enterMode(RunLoopMode mode);
    void leaveMode();
    void runDeferred();
    void noteCursor();
    // Runs `job` on the main executor unless the dispatcher is gone by then.
    void post(Job job);

    Executor& main_;
    Clock& clock_;
    MonitorGate monitorGate_;
    NestedLoopDriver* driver_ = nullptr;
    std::function<void(Cursor)> cursorSink_;

    Point location_;
    std::uint32_t buttons_ = 0;
    ModifierFlags flags_;
    std::optional<InputEvent> current_;

    std::vector<Monitor> monitors_;
    MonitorToken nextToken_ = 1;
    std::map<TrackingAreaNumber, Area> areas_;
    // Counts the pointer events whose crossings the areas followed.
    std::uint64_t trackedEvents_ = 0;
    TrackingAreaNumber nextArea_ = 1;
    std::vector<Cursor> cursors_{Cursor::arrow};
    std::size_t pushedCursors_ = 0;
    std::map<WindowNumber, std::shared_ptr<const WindowHandler>> windowHandlers_;

    std::deque<InputEvent> queue_;
    bool draining_ = false;
    // The masks of the nested loops waiting for events, innermost last.
    std::vector<EventMask> waiting_;
    std::vector<RunLoopMode> modes_;
    std::vector<Job> deferredJobs_;
    std::vector<DeferredTimer> deferredTimers_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace zelmar::platform
