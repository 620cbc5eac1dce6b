#pragma once

// WorldAccessibility: what the simulated Mac's applications answer through Accessibility, beyond
// what their windows already tell (WorldWindows): how fast they answer, the elements they add of
// their own, the attributes made to answer otherwise, and the observers listening to them.
//
// - Elements: an application's element (token 0); its windows (token: the window number); each
//   titled window's close, minimize and zoom buttons (tokens of their own, which `renewButtons`
//   changes, as a window may hand out a new button element); and elements added with `addElement`,
//   with any attributes and actions (trees of any shape and size: a Dock's items, a cycle, more
//   than a thousand elements).
// - Speed: an application answers after its latency, or never while it hangs; a caller waits at
//   most its time-out (ClockWaits) and then gets kAXErrorCannotComplete.
// - Overrides (`setAttribute`) replace what any element answers for one attribute, or make it
//   unsupported; `setMinimizedSettable` makes a window's minimized attribute read-only;
//   `setExtraWindows` adds elements to an application's AXWindows (itself, duplicates, sheets);
//   `removeWindowNumber` makes the private window-number call answer 0 for a window.
// - Observers: notifications come from the model: whenever the windows or the applications
//   change, the observed applications are compared with how they were, and what differs is posted
//   (created, destroyed, moved, resized, title changed, miniaturized, deminiaturized, focused and
//   main window changed, application activated, deactivated, hidden and shown); `emit` posts any
//   notification by hand. Each reaches the observers that added it for that element or for its
//   application's element, on the run loop each was added to (the main executor for the main
//   loop), in the order posted. `unsupported` makes a notification unsupported for an application.
// Latency, hang, time-outs and observers are safe from any thread; the other controls are for the
// main thread.

#include "platform/identifiers.h"
#include "platform/sim/windows/window_chrome.h"
#include "platform/windows/accessibility.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/observation/signal.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelmar::platform::sim {

class World;

// Elements as map keys: pid, then token.
using AXElementKey = std::pair<Pid, std::uint64_t>;
inline AXElementKey keyOf(const AXElement& element) {
    return {element.pid, element.token};
}

class SimAXObserver final : public AXObserver {
public:
    SimAXObserver(Pid pid, Accessibility::ObserverCallback callback) : pid_(pid), callback_(std::move(callback)) {}
    Pid pid() const { return pid_; }

private:
    friend class WorldAccessibility;
    Pid pid_;
    Accessibility::ObserverCallback callback_;
    std::set<std::pair<AXElementKey, std::string>> added_;
    bool installed_ = false;
    // Null with `installed_`: the main thread.
    std::shared_ptr<RunLoop> loop_;
    std::shared_ptr<std::atomic<bool>> valid_ = std::make_shared<std::atomic<bool>>(true);
};

// An element an application added of its own (`addElement`).
struct SimAXElement {
    Pid pid = 0;
    AXElement parent;
    std::map<std::string, AXValue, std::less<>> attributes;
    std::vector<std::string> actions;
    std::set<std::string, std::less<>> settable;
};

class WorldAccessibility {
public:
    explicit WorldAccessibility(World& world);
    ~WorldAccessibility();
    WorldAccessibility(const WorldAccessibility&) = delete;
    WorldAccessibility& operator=(const WorldAccessibility&) = delete;

    // Tokens.
    static bool isWindowToken(std::uint64_t token) { return token != 0 && token <= 0xFFFFFFFFULL; }
    std::uint64_t buttonToken(WindowNumber window, WindowButton button) const;
    // The button a token stands for, while it is the window's current one.
    std::optional<std::pair<WindowNumber, WindowButton>> buttonOf(std::uint64_t token) const;
    void renewButtons(WindowNumber window);

    // Speed.
    void setLatency(Pid pid, Duration latency);
    void setHung(Pid pid, bool hung);
    // How long a call waits, and whether the application answers within `timeout`.
    struct Answer {
        Duration wait{};
        bool answers = true;
    };
    Answer answerWithin(Pid pid, Duration timeout) const;
    void setTimeout(const AXElement& element, double seconds);
    Duration timeout(const AXElement& element) const;

    // Elements of an application's own.
    AXElement addElement(Pid pid, AXElement parent, std::map<std::string, AXValue, std::less<>> attributes,
                         std::vector<std::string> actions = {});
    std::optional<SimAXElement> element(const AXElement& element) const;
    // Stores a settable attribute of an added element and posts kAXValueChangedNotification.
    void setAddedAttribute(const AXElement& element, std::string attribute, AXValue value);
    // Stores (or, with none, removes) an attribute of an added element without posting anything: the
    // application posts what it means by the change itself (`emit`).
    void replaceAddedAttribute(const AXElement& element, std::string attribute, std::optional<AXValue> value);
    // Makes an attribute of an added element settable through Accessibility.
    void makeSettable(const AXElement& element, std::string attribute);
    // Destroys an added element (posting kAXUIElementDestroyedNotification); later calls on it answer
    // kAXErrorInvalidUIElement.
    void destroy(const AXElement& element);
    // The added elements whose parent is `parent`, in the order added.
    std::vector<AXElement> childrenOf(const AXElement& parent) const;
    // Actions performed on added elements, in order, as "<token> <action>".
    const std::vector<std::string>& performed() const { return performed_; }
    void notePerformed(const AXElement& element, std::string_view action);
    // Emitted on the main thread for each action performed on an added element.
    Signal<const AXElement&, const std::string&>& actionPerformed() { return actionPerformed_; }

    // Overrides.
    void setAttribute(const AXElement& element, std::string attribute, std::optional<AXValue> value);
    // Set: the element's override of the attribute (an empty optional: unsupported).
    const std::optional<AXValue>* override(const AXElement& element, std::string_view attribute) const;
    void setMinimizedSettable(WindowNumber window, bool settable);
    bool isMinimizedSettable(WindowNumber window) const { return !readOnlyMinimized_.contains(window); }
    void setExtraWindows(Pid pid, std::vector<AXElement> elements);
    std::vector<AXElement> extraWindows(Pid pid) const;
    void removeWindowNumber(WindowNumber window) { withoutNumber_.insert(window); }
    bool hasWindowNumber(WindowNumber window) const { return !withoutNumber_.contains(window); }

    // Observers.
    std::shared_ptr<SimAXObserver> createObserver(Pid pid, Accessibility::ObserverCallback callback);
    AXError addNotification(const std::shared_ptr<SimAXObserver>& observer, const AXElement& element,
                            std::string_view notification);
    AXError removeNotification(const std::shared_ptr<SimAXObserver>& observer, const AXElement& element,
                               std::string_view notification);
    void install(const std::shared_ptr<SimAXObserver>& observer, std::shared_ptr<RunLoop> loop);
    void invalidate(const std::shared_ptr<SimAXObserver>& observer);
    void unsupported(Pid pid, std::string notification);
    // Posts `notification` about `element` to the observers that listen for it.
    void emit(const AXElement& element, std::string_view notification);

    // The application's main window: its frontmost normal window on screen; 0 when none.
    WindowNumber mainWindow(Pid pid) const;

private:
    struct Seen {
        Rect frame;
        std::string title;
        bool minimized = false;
    };
    struct Observed {
        std::map<WindowNumber, Seen> windows;
        WindowNumber main = 0;
        bool hidden = false;
        bool frontmost = false;
    };
    // Which application is frontmost and which are hidden: main-thread state, which other threads
    // (a tracking thread making an observer) read as the main thread last published it.
    struct ApplicationsSeen {
        Pid frontmost = 0;
        std::set<Pid> hidden;
    };
    ApplicationsSeen applicationsNow() const;
    ApplicationsSeen applicationsSeen() const;
    Observed observe(Pid pid) const;
    void compare();

    World& world_;
    mutable std::mutex mutex_;
    std::map<Pid, Duration> latencies_;
    std::set<Pid> hung_;
    std::map<AXElementKey, Duration> timeouts_;
    std::map<WindowNumber, std::uint64_t> buttonGenerations_;
    std::map<std::uint64_t, SimAXElement> elements_;
    std::uint64_t nextElement_ = 1;
    std::vector<std::string> performed_;
    Signal<const AXElement&, const std::string&> actionPerformed_;
    std::map<std::pair<AXElementKey, std::string>, std::optional<AXValue>> overrides_;
    std::set<WindowNumber> readOnlyMinimized_;
    std::map<Pid, std::vector<AXElement>> extraWindows_;
    std::set<WindowNumber> withoutNumber_;
    std::vector<std::shared_ptr<SimAXObserver>> observers_;
    std::map<Pid, std::set<std::string, std::less<>>> unsupported_;
    std::map<Pid, Observed> observed_;
    ApplicationsSeen publishedApplications_;
    ScopedConnections connections_;
};

} // namespace zelmar::platform::sim
