/*
 * Plays the accessibility side of the simulated applications: elements named by pid and token,
 * their attributes, answer times, and the notifications that observers receive. Signals from
 * windows and applications run compare(), which sets a stored snapshot of each observed pid
 * against the present state and passes the differences to emit(). That matches them with
 * registrations and hands the callbacks to a run loop or the main executor. An observer must be
 * created, given notifications and installed before it hears anything. emit() takes mutex_ itself,
 * so the methods here leave their locked block before calling it.
 */
#include "platform/sim/windows/world_accessibility.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/windows/world_windows.h"
#include "platform/sim/world.h"

#include "foundation/async/executors/main_thread.h"

#include <algorithm>
#include <chrono>

namespace zelmar::platform::sim {

namespace {

// The top two bits of a token tell its kind: 1 for a window's button, 2 for an added element. Kind
// 0 is left to plain window numbers and to token 0, which stands for the application itself.
constexpr std::uint64_t kButtonKind = 1ULL << 62;
constexpr std::uint64_t kAddedKind = 2ULL << 62;
constexpr std::uint64_t kKindMask = 3ULL << 62;

Duration seconds(double value) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(value));
}

} // namespace

WorldAccessibility::WorldAccessibility(World& world) : world_(world) {
    connections_ += world_.windows().windowsChanged().connect([this] { compare(); });
    connections_ += world_.apps().changed().connect([this] { compare(); });
    // Gives readers off the main thread a snapshot to use before the first change signal arrives.
    publishedApplications_ = applicationsNow();
}

WorldAccessibility::~WorldAccessibility() = default;

// Packs the token as window number in bits 0 to 31, button in 32 and 33, generation in 34 to 61
// and kind in 62 and 63. Minimize (1) of window 5, never renewed, is 2^62 + 2^32 + 5. The mask
// keeps 28 bits of the generation so that it cannot spill into the kind.
std::uint64_t WorldAccessibility::buttonToken(WindowNumber window, WindowButton button) const {
    const std::lock_guard lock(mutex_);
    const auto generation = buttonGenerations_.find(window);
    const std::uint64_t renewed = generation == buttonGenerations_.end() ? 0 : generation->second;
    return kButtonKind | ((renewed & 0xFFFFFFF) << 34) | (static_cast<std::uint64_t>(button) << 32) | window;
}

// Unpacks the token, then builds the current one for the same window and button and compares. A
// token from before renewButtons() differs in its generation and is refused. Two bits can also
// hold 3, which is no button, hence the range check. The lock is left to buttonToken().
std::optional<std::pair<WindowNumber, WindowButton>> WorldAccessibility::buttonOf(std::uint64_t token) const {
    if ((token & kKindMask) != kButtonKind) {
        return std::nullopt;
    }
    const auto window = static_cast<WindowNumber>(token & 0xFFFFFFFFULL);
    const auto button = static_cast<WindowButton>((token >> 32) & 3);
    if (button > WindowButton::zoom || buttonToken(window, button) != token) {
        return std::nullopt;
    }
    return std::pair{window, button};
}

void WorldAccessibility::renewButtons(WindowNumber window) {
    const std::lock_guard lock(mutex_);
    // A window without an entry counts as generation 0, so the first renewal makes it 1 and
    // outdates the tokens handed out earlier.
    ++buttonGenerations_[window];
}

void WorldAccessibility::setLatency(Pid pid, Duration latency) {
    const std::lock_guard lock(mutex_);
    latencies_.insert_or_assign(pid, latency);
}

void WorldAccessibility::setHung(Pid pid, bool hung) {
    const std::lock_guard lock(mutex_);
    if (hung) {
        hung_.insert(pid);
    } else {
        hung_.erase(pid);
    }
}

// Tells how long a call takes and whether it is answered, without waiting. Hung wins over any
// latency and uses up the whole timeout. With a timeout of 6 s, a latency of 2 s gives 2 s and
// true, while one of exactly 6 s counts as timed out.
WorldAccessibility::Answer WorldAccessibility::answerWithin(Pid pid, Duration timeout) const {
    const std::lock_guard lock(mutex_);
    if (hung_.contains(pid)) {
        return {timeout, false};
    }
    const auto latency = latencies_.find(pid);
    if (latency == latencies_.end()) {
        return {};
    }
    return latency->second < timeout ? Answer{latency->second, true} : Answer{timeout, false};
}

void WorldAccessibility::setTimeout(const AXElement& element, double value) {
    const std::lock_guard lock(mutex_);
    // Zero or less removes the element's own timeout, so timeout() falls back to the wider ones.
    if (value <= 0) {
        timeouts_.erase(keyOf(element));
    } else {
        timeouts_.insert_or_assign(keyOf(element), seconds(value));
    }
}

Duration WorldAccessibility::timeout(const AXElement& element) const {
    const std::lock_guard lock(mutex_);
    // Goes from narrow to wide: the element itself, its application (token 0), then the entry
    // under pid 0 and token 0, which serves every process. The default applies only when none of
    // them is set.
    for (const AXElementKey& key : {keyOf(element), AXElementKey{element.pid, 0}, AXElementKey{0, 0}}) {
        if (const auto found = timeouts_.find(key); found != timeouts_.end()) {
            return found->second;
        }
    }
    return seconds(kAXDefaultMessagingTimeout);
}

AXElement WorldAccessibility::addElement(Pid pid, AXElement parent,
                                         std::map<std::string, AXValue, std::less<>> attributes,
                                         std::vector<std::string> actions) {
    const std::lock_guard lock(mutex_);
    // The counter is only counted up here, so a destroyed element's token is not handed out again.
    const std::uint64_t token = kAddedKind | nextElement_++;
    elements_.emplace(token, SimAXElement{pid, parent, std::move(attributes), std::move(actions), {}});
    return {pid, token};
}

std::optional<SimAXElement> WorldAccessibility::element(const AXElement& element) const {
    const std::lock_guard lock(mutex_);
    const auto found = elements_.find(element.token);
    // The pid must match as well: a known token paired with another process's pid finds nothing.
    if (found == elements_.end() || found->second.pid != element.pid) {
        return std::nullopt;
    }
    return found->second;
}

// Sets the attribute and announces it, even if the value is the one it already had. An unknown
// element is ignored without a notification.
void WorldAccessibility::setAddedAttribute(const AXElement& element, std::string attribute, AXValue value) {
    {
        const std::lock_guard lock(mutex_);
        const auto found = elements_.find(element.token);
        if (found == elements_.end() || found->second.pid != element.pid) {
            return;
        }
        found->second.attributes.insert_or_assign(std::move(attribute), std::move(value));
    }
    emit(element, kAXValueChangedNotification);
}

// Writes without any notification, unlike setAddedAttribute(). An empty value removes the
// attribute.
void WorldAccessibility::replaceAddedAttribute(const AXElement& element, std::string attribute,
                                               std::optional<AXValue> value) {
    const std::lock_guard lock(mutex_);
    const auto found = elements_.find(element.token);
    if (found == elements_.end() || found->second.pid != element.pid) {
        return;
    }
    if (value) {
        found->second.attributes.insert_or_assign(std::move(attribute), std::move(*value));
    } else {
        found->second.attributes.erase(attribute);
    }
}

void WorldAccessibility::makeSettable(const AXElement& element, std::string attribute) {
    const std::lock_guard lock(mutex_);
    if (const auto found = elements_.find(element.token); found != elements_.end()) {
        found->second.settable.insert(std::move(attribute));
    }
}

void WorldAccessibility::destroy(const AXElement& element) {
    {
        const std::lock_guard lock(mutex_);
        // A second call finds nothing to erase, so the destruction is announced once. Only this
        // element goes; those that name it as their parent keep their entries.
        if (elements_.erase(element.token) == 0) {
            return;
        }
    }
    emit(element, kAXUIElementDestroyedNotification);
}

std::vector<AXElement> WorldAccessibility::childrenOf(const AXElement& parent) const {
    const std::lock_guard lock(mutex_);
    std::vector<AXElement> children;
    for (const auto& [token, added] : elements_) {
        if (added.parent == parent) {
            children.push_back({added.pid, token});
        }
    }
    return children;
}

void WorldAccessibility::notePerformed(const AXElement& element, std::string_view action) {
    {
        const std::lock_guard lock(mutex_);
        performed_.push_back(std::to_string(element.token) + " " + std::string(action));
    }
    // Emitted after the lock is released, so that a handler can call back into this object.
    actionPerformed_.emit(element, std::string(action));
}

// An empty value is stored as an override too and does not remove one.
void WorldAccessibility::setAttribute(const AXElement& element, std::string attribute, std::optional<AXValue> value) {
    const std::lock_guard lock(mutex_);
    overrides_.insert_or_assign({keyOf(element), std::move(attribute)}, std::move(value));
}

// Has three outcomes: null when there is no override, a pointer to an empty optional when the
// attribute is overridden to have no value, and a pointer to the value otherwise. Callers must
// test both levels.
const std::optional<AXValue>* WorldAccessibility::override(const AXElement& element, std::string_view attribute) const {
    const std::lock_guard lock(mutex_);
    if (overrides_.empty()) {
        return nullptr;
    }
    const auto found = overrides_.find({keyOf(element), std::string(attribute)});
    return found == overrides_.end() ? nullptr : &found->second;
}

void WorldAccessibility::setMinimizedSettable(WindowNumber window, bool settable) {
    // The set holds the exceptions, so a window needs no entry to count as settable.
    if (settable) {
        readOnlyMinimized_.erase(window);
    } else {
        readOnlyMinimized_.insert(window);
    }
}

void WorldAccessibility::setExtraWindows(Pid pid, std::vector<AXElement> elements) {
    const std::lock_guard lock(mutex_);
    extraWindows_.insert_or_assign(pid, std::move(elements));
}

std::vector<AXElement> WorldAccessibility::extraWindows(Pid pid) const {
    const std::lock_guard lock(mutex_);
    const auto found = extraWindows_.find(pid);
    return found == extraWindows_.end() ? std::vector<AXElement>{} : found->second;
}

std::shared_ptr<SimAXObserver> WorldAccessibility::createObserver(Pid pid, Accessibility::ObserverCallback callback) {
    auto observer = std::make_shared<SimAXObserver>(pid, std::move(callback));
    // Taken before the lock, because observe() can lock mutex_ itself when it runs off the main
    // thread.
    const Observed seen = observe(pid);
    const std::lock_guard lock(mutex_);
    observers_.push_back(observer);
    // A pid that is already observed keeps its older snapshot. Replacing it would swallow changes
    // that compare() has yet to report to the earlier observers.
    observed_.try_emplace(pid, seen);
    return observer;
}

AXError WorldAccessibility::addNotification(const std::shared_ptr<SimAXObserver>& observer, const AXElement& element,
                                            std::string_view notification) {
    const std::lock_guard lock(mutex_);
    // The checks run from observer to element to notification, so an invalid observer is reported
    // even if the pid is wrong too.
    if (!observer || !observer->valid_->load()) {
        return kAXErrorInvalidUIElementObserver;
    }
    if (element.pid != observer->pid_) {
        return kAXErrorIllegalArgument;
    }
    if (const auto unsupported = unsupported_.find(element.pid);
        unsupported != unsupported_.end() && unsupported->second.contains(notification)) {
        return kAXErrorNotificationUnsupported;
    }
    // The registrations form a set, and a failed insertion is what reveals a duplicate.
    if (!observer->added_.emplace(keyOf(element), std::string(notification)).second) {
        return kAXErrorNotificationAlreadyRegistered;
    }
    return kAXErrorSuccess;
}

AXError WorldAccessibility::removeNotification(const std::shared_ptr<SimAXObserver>& observer, const AXElement& element,
                                               std::string_view notification) {
    const std::lock_guard lock(mutex_);
    if (!observer || !observer->valid_->load()) {
        return kAXErrorInvalidUIElementObserver;
    }
    return observer->added_.erase({keyOf(element), std::string(notification)}) > 0 ? kAXErrorSuccess
                                                                                   : kAXErrorNotificationNotRegistered;
}

// emit() passes over an observer until this has run. A null loop is allowed and sends its
// callbacks through the main executor.
void WorldAccessibility::install(const std::shared_ptr<SimAXObserver>& observer, std::shared_ptr<RunLoop> loop) {
    const std::lock_guard lock(mutex_);
    observer->installed_ = true;
    observer->loop_ = std::move(loop);
}

void WorldAccessibility::invalidate(const std::shared_ptr<SimAXObserver>& observer) {
    const std::lock_guard lock(mutex_);
    // Jobs already queued share this flag and check it when they run, so their callbacks are
    // dropped as well.
    observer->valid_->store(false);
    std::erase(observers_, observer);
    const Pid pid = observer->pid_;
    // The observer has left the list by now and does not count itself. With the pid's last
    // observer the snapshot goes too, and a later observer starts from the state of its own time.
    if (std::none_of(observers_.begin(), observers_.end(), [pid](const auto& other) { return other->pid_ == pid; })) {
        observed_.erase(pid);
    }
}

void WorldAccessibility::unsupported(Pid pid, std::string notification) {
    const std::lock_guard lock(mutex_);
    unsupported_[pid].insert(std::move(notification));
}

void WorldAccessibility::emit(const AXElement& element, std::string_view notification) {
    {
        const std::lock_guard lock(mutex_);
        const AXElementKey application{element.pid, 0};
        for (const std::shared_ptr<SimAXObserver>& observer : observers_) {
            if (observer->pid_ != element.pid || !observer->installed_) {
                continue;
            }
            const std::string name(notification);
            // A registration on the application hears the notification from any of its elements.
            // An observer registered on both the element and the application still gets one
            // delivery.
            if (!observer->added_.contains({keyOf(element), name}) && !observer->added_.contains({application, name})) {
                continue;
            }
            // The job carries its own copies of the flag and the callback, so it does not depend
            // on the observer still existing when it runs.
            auto valid = observer->valid_;
            Accessibility::ObserverCallback callback = observer->callback_;
            Job delivery = [valid, callback, element, name] {
                if (valid->load()) {
                    callback(element, name);
                }
            };
            if (observer->loop_) {
                observer->loop_->perform(std::move(delivery), RunLoopModes::common(), WakeUp::yes);
            } else {
                world_.mainExecutor().post(world_.guarded(std::move(delivery)));
            }
        }
    }
    // Recorded once per notification, whether or not an observer wanted it.
    world_.calls().record("Accessibility", "post",
                          {std::to_string(element.pid), std::to_string(element.token), std::string(notification)});
}

// Picks the first window in list order that is on screen, at level 0 and without a parent; 0 means
// the application has none.
WindowNumber WorldAccessibility::mainWindow(Pid pid) const {
    for (const SimWindow& window : world_.windows().list()) {
        if (window.owner == pid && window.onScreen && window.level == 0 && window.parent == 0) {
            return window.number;
        }
    }
    return 0;
}

WorldAccessibility::Observed WorldAccessibility::observe(Pid pid) const {
    Observed seen;
    for (const SimWindow& window : world_.windows().list()) {
        if (window.owner != pid) {
            continue;
        }
        // The same test as in mainWindow(), done in this one walk; the check for 0 keeps the first
        // match.
        if (seen.main == 0 && window.onScreen && window.level == 0 && window.parent == 0) {
            seen.main = window.number;
        }
        // Off-screen and minimized windows are recorded too, so that leaving the screen is not
        // taken for destruction.
        seen.windows.emplace(window.number, Seen{window.frame, window.title, window.minimized});
    }
    const ApplicationsSeen applications = applicationsSeen();
    seen.hidden = applications.hidden.contains(pid);
    seen.frontmost = applications.frontmost == pid;
    return seen;
}

WorldAccessibility::ApplicationsSeen WorldAccessibility::applicationsNow() const {
    ApplicationsSeen now;
    if (const auto front = world_.apps().frontmost()) {
        now.frontmost = front->processIdentifier;
    }
    for (const auto& application : world_.apps().running()) {
        // Either source is enough: the window list's hidden state or the application's own flag.
        if (world_.windows().isApplicationHidden(application->processIdentifier) || application->isHidden) {
            now.hidden.insert(application->processIdentifier);
        }
    }
    return now;
}

// On the main thread the applications are read live. Other threads get the copy last published by
// the constructor or compare(), which is why callers must not hold mutex_.
WorldAccessibility::ApplicationsSeen WorldAccessibility::applicationsSeen() const {
    if (onMainThread()) {
        return applicationsNow();
    }
    const std::lock_guard lock(mutex_);
    return publishedApplications_;
}

void WorldAccessibility::compare() {
    std::vector<Pid> pids;
    ApplicationsSeen applications = applicationsNow();
    {
        const std::lock_guard lock(mutex_);
        // Published before the windows are compared, so the snapshots taken below can already rely
        // on it. The pids are copied out because the loop runs without the lock.
        publishedApplications_ = std::move(applications);
        for (const auto& [pid, seen] : observed_) {
            pids.push_back(pid);
        }
    }
    for (const Pid pid : pids) {
        const Observed now = observe(pid);
        Observed before;
        {
            const std::lock_guard lock(mutex_);
            const auto found = observed_.find(pid);
            // The pid's last observer may have been invalidated since the pids were copied.
            if (found == observed_.end()) {
                continue;
            }
            // Reading the old snapshot and storing the new one is a single locked step, so a
            // compare() set off later starts from the new state and does not report the same
            // difference again.
            before = std::exchange(found->second, now);
        }
        const AXElement application{pid, 0};
        for (const auto& [number, seen] : now.windows) {
            const AXElement window{pid, number};
            const auto was = before.windows.find(number);
            if (was == before.windows.end()) {
                emit(window, kAXWindowCreatedNotification);
                // A new window is announced as created only; there is no earlier frame or title to
                // compare with.
                continue;
            }
            if (seen.frame.origin != was->second.frame.origin) {
                // Origin and size are judged separately. Dragging the left edge from x 100, width
                // 400 to x 80, width 420 reports both a move and a resize.
                emit(window, kAXMovedNotification);
            }
            if (seen.frame.size != was->second.frame.size) {
                emit(window, kAXResizedNotification);
            }
            if (seen.title != was->second.title) {
                emit(window, kAXTitleChangedNotification);
            }
            if (seen.minimized != was->second.minimized) {
                emit(window, seen.minimized ? kAXWindowMiniaturizedNotification : kAXWindowDeminiaturizedNotification);
            }
        }
        for (const auto& [number, seen] : before.windows) {
            if (!now.windows.contains(number)) {
                emit(AXElement{pid, number}, kAXUIElementDestroyedNotification);
            }
        }
        if (now.main != before.main) {
            // When no main window is left, the application element is the subject. Focus is not
            // tracked apart from this, so both notifications go out together.
            const AXElement main = now.main != 0 ? AXElement{pid, now.main} : application;
            emit(main, kAXMainWindowChangedNotification);
            emit(main, kAXFocusedWindowChangedNotification);
        }
        if (now.hidden != before.hidden) {
            emit(application, now.hidden ? kAXApplicationHiddenNotification : kAXApplicationShownNotification);
        }
        if (now.frontmost != before.frontmost) {
            emit(application,
                 now.frontmost ? kAXApplicationActivatedNotification : kAXApplicationDeactivatedNotification);
        }
    }
}

} // namespace zelmar::platform::sim
