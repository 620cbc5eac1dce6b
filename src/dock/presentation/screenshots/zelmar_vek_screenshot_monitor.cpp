/*
 * Keeps a set of watched processes and derives one concealment value from two of its results,
 * captures_ and menuIntents_. Process events and scans lead to inspect(), which compares a
 * process's executable with the capture tool's path and adds it to or removes it from captures_;
 * closed menus add timed entries to menuIntents_. Changes to either end in publish(). Calls to the
 * system can call back before they return, and changed_ can call in again, so entries are stored
 * before such calls, removed before their cancel runs and looked up again afterwards.
 */
#include "dock/presentation/screenshots/zelmar_vek_screenshot_monitor.h"

#include "platform/apps/process_table.h"

#include "foundation/logging/loggers.h"
#include "foundation/logging/signposter.h"
#include "foundation/text/text.h"

#include <algorithm>
#include <array>
#include <utility>

namespace zelmar {
namespace {

constexpr Signposter kSignposter(Loggers::dynamicTracing);

// Indexed by the numeric value of ScanTrigger, so the order and number of names must match that
// enumeration.
constexpr std::array<std::string_view, 8> kTriggerNames = {
    "startup", "shortcut", "menuClosed", "windowCreated", "applicationActivity", "fork", "helperExit", "menuExpiry"};

// The views cover string literals, which end in a null character, so data() can serve as a C
// string for the %s format.
const char* triggerName(ZelmarVekScreenshotMonitor::ScanTrigger trigger) {
    return kTriggerNames[static_cast<std::size_t>(trigger)].data();
}

} // namespace

const std::vector<ZelmarVekScreenshotMonitor::Application>& ZelmarVekScreenshotMonitor::supportedApplications() {
    using Event = ApplicationEvent;
    // The fields are the identifier, whether application events are observed, which events ask for
    // a fallback scan, and how long a closed menu conceals the Dock. An entry with false still has
    // its processes watched. Without a duration, a closed menu only requests a scan.
    static const std::vector<Application> supported = {
        {"com.apple.systemuiserver", false, {Event::menuClosed, Event::windowCreated}, std::nullopt},
        {"com.apple.screencaptureui", true, {Event::menuClosed, Event::windowCreated}, std::nullopt},
        {"net.kestrelworks.TextGrabber.CaptureTool", true, {Event::menuClosed, Event::windowCreated}, std::nullopt},
        {"pl.maketheweb.cleanshotx", true, {Event::menuClosed, Event::windowCreated}, std::chrono::seconds(2)},
    };
    return supported;
}

std::shared_ptr<ZelmarVekScreenshotMonitor>
ZelmarVekScreenshotMonitor::create(Access access, std::vector<Application> supported, std::function<void(bool)> changed,
                                   Executor& mainExecutor, std::string captureToolPath) {
    // The object must be owned by a shared_ptr, because the callbacks are built from
    // weak_from_this() and would find no monitor otherwise.
    return std::shared_ptr<ZelmarVekScreenshotMonitor>(new ZelmarVekScreenshotMonitor(
        std::move(access), std::move(supported), std::move(changed), mainExecutor, std::move(captureToolPath)));
}

ZelmarVekScreenshotMonitor::ZelmarVekScreenshotMonitor(Access access, std::vector<Application> supported,
                                                       std::function<void(bool)> changed, Executor& mainExecutor,
                                                       std::string captureToolPath)
    : access_(std::move(access)), supported_(std::move(supported)), changed_(std::move(changed)),
      mainExecutor_(mainExecutor), captureToolPath_(std::move(captureToolPath)) {}

// Can call changed_ with false while the object is being destroyed. Weak pointers to it have
// expired by then, so callbacks that arrive during the cancels do nothing.
ZelmarVekScreenshotMonitor::~ZelmarVekScreenshotMonitor() {
    stop();
}

// A second start only refreshes the application list. The first scan runs directly rather than
// queued, so a capture already under way is reported before start() returns; it follows update()
// because it walks the watches made there.
void ZelmarVekScreenshotMonitor::start(const std::vector<RunningApplication>& applications) {
    if (isActive_) {
        update(applications);
        return;
    }
    isActive_ = true;
    generation_ = Uuid::random();
    update(applications);
    scan(true, ScanTrigger::startup, 0);
}

void ZelmarVekScreenshotMonitor::stop() {
    // Goes first, so handlers that run during the cancels below see an inactive monitor and
    // return.
    isActive_ = false;
    generation_ = Uuid::random();
    // A queued scan from the ended period returns before clearing this flag. Left set, it would
    // keep the next period from ever queuing a scan.
    scanPending_ = false;
    fallbackScanPending_ = false;
    knownExecutables_.clear();
    invalidatedExecutables_.clear();
    if (const Cancel cancel = std::exchange(cancelInput_, nullptr)) {
        cancel();
    }
    inputPermissionWasDenied_ = false;
    for (std::map<Pid, Watch>* map : {&applications_, &menuIntents_, &watches_}) {
        // The map is emptied before any cancel runs, so a cancel that calls back finds no entry
        // and cannot disturb the iteration.
        for (const auto& [pid, watch] : std::exchange(*map, {})) {
            if (watch.cancel) {
                watch.cancel();
            }
        }
    }
    launchers_.clear();
    descendants_.clear();
    captures_.clear();
    if (access_.resetDiscovery) {
        access_.resetDiscovery();
    }
    // Comes after captures_ and menuIntents_ are emptied, so the computed value is false.
    publish();
}

// Runs on each update, so permission granted or withdrawn while the monitor is active takes effect
// with the next application list. An empty cancel operation from input counts as not observing and
// is tried again.
void ZelmarVekScreenshotMonitor::refreshInput() {
    if (access_.inputIsPermitted()) {
        inputPermissionWasDenied_ = false;
        if (!cancelInput_) {
            cancelInput_ = access_.input([weak = weak_from_this(), generation = generation_] {
                const auto self = weak.lock();
                if (self && self->isActive_ && self->generation_ == generation) {
                    self->requestScan(true, ScanTrigger::shortcut, 0);
                }
            });
        }
        return;
    }
    if (const Cancel cancel = std::exchange(cancelInput_, nullptr)) {
        cancel();
    }
    // Logs once per stretch of denial; a granted permission rearms the message.
    if (!inputPermissionWasDenied_) {
        Loggers::dock.error("Screenshot keyboard observation is unavailable without event-listening permission. Other "
                            "screenshot observations remain active.");
        inputPermissionWasDenied_ = true;
    }
}

// Returns the first match, exactly or through equalsLowercased, or null when there is no
// identifier. With observingOnly, entries that do not observe application events are passed over.
// The pointer refers into supported_.
const ZelmarVekScreenshotMonitor::Application*
ZelmarVekScreenshotMonitor::supportedApplication(const std::optional<std::string>& bundleIdentifier,
                                                 bool observingOnly) const {
    if (!bundleIdentifier) {
        return nullptr;
    }
    for (const Application& application : supported_) {
        if ((!observingOnly || application.observesAccessibility) &&
            (application.bundleIdentifier == *bundleIdentifier ||
             equalsLowercased(application.bundleIdentifier, *bundleIdentifier))) {
            return &application;
        }
    }
    return nullptr;
}

void ZelmarVekScreenshotMonitor::update(const std::vector<RunningApplication>& applications) {
    if (!isActive_) {
        return;
    }
    refreshInput();
    std::set<Pid> listed;
    for (const RunningApplication& application : applications) {
        listed.insert(application.processIdentifier);
    }
    // A mark here means the listed path of that pid is outdated. Say pid 500 execs: its known path
    // is erased and 500 is marked. A later list still naming 500 cannot bring the old path back,
    // and the first list without 500 drops the mark, so a later process with that number starts
    // afresh.
    std::erase_if(invalidatedExecutables_, [&](Pid pid) { return !listed.contains(pid); });
    knownExecutables_.clear();
    for (const RunningApplication& application : applications) {
        if (application.processIdentifier >= 1 && !invalidatedExecutables_.contains(application.processIdentifier) &&
            application.executablePath) {
            knownExecutables_[application.processIdentifier] = *application.executablePath;
        }
    }
    std::vector<Pid> matched;
    for (const RunningApplication& application : applications) {
        // The list can be older than the processes, so a launcher that has already exited is left
        // out.
        if (application.processIdentifier >= 1 && supportedApplication(application.bundleIdentifier, false) &&
            access_.isAlive(application.processIdentifier)) {
            matched.push_back(application.processIdentifier);
        }
    }
    // Iterates over a copy, since the cancels and changed_ called below may lead back into code
    // that alters launchers_.
    for (const Pid pid : std::set<Pid>(launchers_)) {
        if (std::ranges::find(matched, pid) != matched.end()) {
            continue;
        }
        cancelEntry(applications_, pid);
        endMenuIntent(pid);
        // A process that is no longer a launcher may still be a capture or a descendant of one,
        // and then its watch must stay.
        if (!captures_.contains(pid) && !descendants_.contains(pid)) {
            cancelEntry(watches_, pid);
        }
    }
    // Assigned before the watches are made: if making one reports an exit, forget() removes the
    // pid from launchers_, and a later assignment would put it back.
    launchers_ = std::set<Pid>(matched.begin(), matched.end());
    for (const RunningApplication& application : applications) {
        const Pid pid = application.processIdentifier;
        if (std::ranges::find(matched, pid) == matched.end()) {
            continue;
        }
        watchProcess(pid);
        // Checked again because the process may have been forgotten while its watch was being
        // made.
        if (watches_.contains(pid) && !applications_.contains(pid)) {
            if (const Application* observed = supportedApplication(application.bundleIdentifier, true)) {
                observeApplication(pid, *observed);
            }
        }
    }
}

// The entry is stored under a fresh id before the system is asked, and the handler carries that
// id. The application entry is copied into the handler, so an event needs no new lookup.
void ZelmarVekScreenshotMonitor::observeApplication(Pid pid, const Application& application) {
    const Uuid id = Uuid::random();
    applications_[pid] = Watch{id, [] {}};
    Cancel cancel = access_.application(
        pid, [weak = weak_from_this(), generation = generation_, pid, id, application](ApplicationEvent event) {
            if (const auto self = weak.lock()) {
                self->applicationEvent(pid, id, generation, application, event);
            }
        });
    hold(applications_, pid, id, std::move(cancel));
}

// Does nothing for a pid already watched, so scans and forks can call it freely. The first
// inspection is left to registered().
void ZelmarVekScreenshotMonitor::watchProcess(Pid pid) {
    if (watches_.contains(pid)) {
        return;
    }
    const Uuid id = Uuid::random();
    watches_[pid] = Watch{id, [] {}};
    Cancel cancel = access_.watch(
        pid,
        [weak = weak_from_this(), pid, id] {
            if (const auto self = weak.lock()) {
                self->registered(pid, id);
            }
        },
        [weak = weak_from_this(), pid, id](std::uint32_t events) {
            if (const auto self = weak.lock()) {
                self->processEvent(pid, id, events);
            }
        });
    hold(watches_, pid, id, std::move(cancel));
}

// Watches the direct children and returns them so scan() can go deeper. Pids below 1 and the
// process itself are dropped. The result may include children already watched or forgotten
// meanwhile, so callers check watches_ again.
std::vector<ZelmarVekScreenshotMonitor::Pid> ZelmarVekScreenshotMonitor::watchChildren(Pid pid) {
    std::vector<Pid> kept;
    for (const Pid child : access_.children(pid)) {
        if (child >= 1 && child != pid) {
            kept.push_back(child);
        }
    }
    for (const Pid child : kept) {
        // Inserted before watching, so a child whose exit is reported during watchProcess() is
        // counted as a helper and its removal lasts.
        descendants_.insert(child);
        watchProcess(child);
    }
    return kept;
}

void ZelmarVekScreenshotMonitor::registered(Pid pid, const Uuid& id) {
    const auto holds = [&] {
        const auto held = watches_.find(pid);
        return isActive_ && held != watches_.end() && held->second.id == id;
    };
    if (!holds()) {
        return;
    }
    // Reads the current path, because the process may have changed its executable before the watch
    // was in place.
    inspect(pid, PathSource::fresh);
    // inspect() can forget a dead process, and changed_ can stop the monitor, so the watch is
    // confirmed again before children are added.
    if (holds()) {
        watchChildren(pid);
    }
}

void ZelmarVekScreenshotMonitor::processEvent(Pid pid, const Uuid& id, std::uint32_t events) {
    const auto held = watches_.find(pid);
    if (!isActive_ || held == watches_.end() || held->second.id != id) {
        return;
    }
    const SignpostIntervalState interval = kSignposter.beginInterval(
        "Screenshot process event", "PID=%{public}d events=%{public}lu", pid, static_cast<unsigned long>(events));
    // Handled before exit, so when both bits arrive together the children are looked up before the
    // parent is forgotten. They keep their own watches afterwards.
    if ((events & platform::ProcessEvent::fork) != 0) {
        watchChildren(pid);
        requestScan(true, ScanTrigger::fork, pid);
    }
    if ((events & platform::ProcessEvent::exit) != 0) {
        forget(pid);
    } else if ((events & platform::ProcessEvent::exec) != 0) {
        // With the known path erased, the inspection below falls through to asking the system,
        // although it is called with PathSource::known.
        if (knownExecutables_.erase(pid) > 0) {
            invalidatedExecutables_.insert(pid);
        }
        inspect(pid, PathSource::known);
    }
    kSignposter.endInterval("Screenshot process event", interval);
}

void ZelmarVekScreenshotMonitor::applicationEvent(Pid pid, const Uuid& id, const Uuid& generation,
                                                  const Application& application, ApplicationEvent event) {
    const auto held = applications_.find(pid);
    if (!isActive_ || generation_ != generation || held == applications_.end() || held->second.id != id) {
        return;
    }
    const bool fallback = application.fallbackDiscoveryEvents.contains(event);
    const ScanTrigger trigger = event == ApplicationEvent::menuClosed      ? ScanTrigger::menuClosed
                                : event == ApplicationEvent::windowCreated ? ScanTrigger::windowCreated
                                                                           : ScanTrigger::applicationActivity;
    // The intent starts before the scan is requested, so concealment is reported in this turn and
    // not after a queued scan.
    if (event == ApplicationEvent::menuClosed && application.menuCloseConcealmentDuration) {
        beginMenuIntent(pid, *application.menuCloseConcealmentDuration, fallback);
    }
    requestScan(fallback, trigger, pid);
}

// Decides whether a process is a capture. A fresh inspection asks the system and marks a known
// path that no longer agrees; a known one uses the stored path and asks only when there is none,
// which spares scans a lookup per process.
void ZelmarVekScreenshotMonitor::inspect(Pid pid, PathSource source) {
    std::optional<std::string> path;
    const auto known = knownExecutables_.find(pid);
    if (source == PathSource::fresh) {
        path = access_.executable(pid);
        if (known != knownExecutables_.end() && (!path || *path != known->second)) {
            knownExecutables_.erase(known);
            invalidatedExecutables_.insert(pid);
        }
    } else {
        path = known != knownExecutables_.end() ? std::optional(known->second) : access_.executable(pid);
    }
    // A missing path alone proves nothing: a living process keeps its present state, capture or
    // not, and only a dead one is forgotten.
    if (!path) {
        if (!access_.isAlive(pid)) {
            forget(pid);
        }
        return;
    }
    if (*path != captureToolPath_) {
        endCapture(pid);
        return;
    }
    // Only the first insertion publishes, so inspecting a running capture repeatedly has no
    // further effect.
    if (captures_.insert(pid).second) {
        publish();
        Loggers::dock.debug("Screenshot capture began, PID=%{public}d", pid);
    }
}

void ZelmarVekScreenshotMonitor::endCapture(Pid pid) {
    if (captures_.erase(pid) > 0) {
        Loggers::dock.debug("Screenshot capture ended, PID=%{public}d", pid);
        publish();
    }
}

void ZelmarVekScreenshotMonitor::forget(Pid pid) {
    // Must be read before the sets below change. A descendant that exits without being a capture
    // asks for a fallback scan; the exit of a capture does not.
    const bool helper = descendants_.contains(pid) && !captures_.contains(pid);
    if (knownExecutables_.erase(pid) > 0) {
        invalidatedExecutables_.insert(pid);
    }
    launchers_.erase(pid);
    descendants_.erase(pid);
    cancelEntry(watches_, pid);
    endCapture(pid);
    cancelEntry(applications_, pid);
    endMenuIntent(pid);
    if (helper) {
        requestScan(true, ScanTrigger::helperExit, pid);
    }
}

void ZelmarVekScreenshotMonitor::beginMenuIntent(Pid pid, Duration duration, bool fallback) {
    // Uses cancelEntry() rather than endMenuIntent(), so restarting an intent publishes no false
    // in between. With two seconds, menus closed at 0 and 1.5 seconds give one concealment that
    // lasts until 3.5 seconds.
    cancelEntry(menuIntents_, pid);
    const Uuid id = Uuid::random();
    menuIntents_[pid] = Watch{id, [] {}};
    // Published once the placeholder is in the map, since publish() looks at whether menuIntents_
    // is empty.
    publish();
    Cancel cancel = access_.expireMenuIntent(duration, [weak = weak_from_this(), pid, id, fallback] {
        if (const auto self = weak.lock()) {
            self->menuIntentExpired(pid, id, fallback);
        }
    });
    hold(menuIntents_, pid, id, std::move(cancel));
    Loggers::dock.debug("Screenshot menu intent began, PID=%{public}d", pid);
}

void ZelmarVekScreenshotMonitor::menuIntentExpired(Pid pid, const Uuid& id, bool fallback) {
    const auto held = menuIntents_.find(pid);
    if (!isActive_ || held == menuIntents_.end() || held->second.id != id) {
        return;
    }
    // Scans directly and before the intent ends. If a capture is found, it takes over and the
    // reported value stays true; in the other order the Dock would be released and concealed
    // again.
    scan(fallback, ScanTrigger::menuExpiry, pid);
    endMenuIntent(pid);
}

void ZelmarVekScreenshotMonitor::endMenuIntent(Pid pid) {
    // Callers may pass pids without an intent, and those end here without publishing or logging.
    if (!cancelEntry(menuIntents_, pid)) {
        return;
    }
    publish();
    Loggers::dock.debug("Screenshot menu intent ended, PID=%{public}d", pid);
}

// Captures and intents are joined by "or": when a capture ends while an intent still runs, the
// value stays true and nothing is reported.
void ZelmarVekScreenshotMonitor::publish() {
    const bool concealed = !captures_.empty() || !menuIntents_.empty();
    if (concealed == reportedConcealment_) {
        return;
    }
    // Stored before the call, so a nested publish() from changed_ compares with the value being
    // reported.
    reportedConcealment_ = concealed;
    if (changed_) {
        changed_(concealed);
    }
}

void ZelmarVekScreenshotMonitor::requestScan(bool fallback, ScanTrigger trigger, Pid pid) {
    if (!isActive_) {
        return;
    }
    if (kSignposter.isEnabled()) {
        kSignposter.emitEvent("Screenshot scan request",
                              "trigger=%{public}s PID=%{public}d fallback=%{bool,public}d coalesced=%{bool,public}d",
                              triggerName(trigger), pid, fallback, scanPending_);
    }
    // Merged even when a scan is already queued. A request without fallback followed by one with
    // it gives a single scan with fallback.
    fallbackScanPending_ = fallbackScanPending_ || fallback;
    if (scanPending_) {
        return;
    }
    scanPending_ = true;
    mainExecutor_.post([weak = weak_from_this(), generation = generation_] {
        const auto self = weak.lock();
        if (!self || !self->isActive_ || self->generation_ != generation) {
            return;
        }
        // Both flags are cleared before scanning, so requests made by the scan itself, such as for
        // a helper found dead, queue another one.
        self->scanPending_ = false;
        const bool fallback = std::exchange(self->fallbackScanPending_, false);
        // The requests were traced when they were made, so no trigger is passed and no second
        // trace event is emitted.
        self->scan(fallback, std::nullopt, 0);
    });
}

// Inspects the watched processes and everything below them, then, with fallback, the capture
// processes found elsewhere. A trigger is given by direct callers, whose request has not been
// traced yet.
void ZelmarVekScreenshotMonitor::scan(bool fallback, std::optional<ScanTrigger> trigger, Pid pid) {
    if (trigger && kSignposter.isEnabled()) {
        kSignposter.emitEvent("Screenshot scan request",
                              "trigger=%{public}s PID=%{public}d fallback=%{bool,public}d coalesced=%{bool,public}d",
                              triggerName(*trigger), pid, fallback, false);
    }
    const SignpostIntervalState scanInterval =
        kSignposter.beginInterval("Screenshot scan", "fallback=%{bool,public}d watched=%{public}ld", fallback,
                                  static_cast<long>(watches_.size()));
    const SignpostIntervalState treeInterval = kSignposter.beginInterval("Screenshot tree scan");
    std::vector<Pid> stack;
    // Works from a copy of the pids, because inspecting and watching children add and remove
    // entries of watches_.
    for (const auto& [watched, watch] : watches_) {
        stack.push_back(watched);
    }
    std::set<Pid> visited;
    while (!stack.empty()) {
        const Pid next = stack.back();
        stack.pop_back();
        // Each pid is handled once, even when it is both watched and listed as a child, which also
        // ends the walk if the listings form a cycle. Pids forgotten since they were pushed are
        // skipped.
        if (!visited.insert(next).second || !watches_.contains(next)) {
            continue;
        }
        inspect(next, PathSource::known);
        if (watches_.contains(next)) {
            const std::vector<Pid> children = watchChildren(next);
            stack.insert(stack.end(), children.begin(), children.end());
        }
    }
    kSignposter.endInterval("Screenshot tree scan", treeInterval, "visited=%{public}ld",
                            static_cast<long>(visited.size()));
    if (fallback) {
        for (const Pid found : access_.captures(knownExecutables_)) {
            watchProcess(found);
            if (watches_.contains(found)) {
                // The path is read again to confirm the find before it counts as a capture; a
                // known path could be out of date.
                inspect(found, PathSource::fresh);
            }
        }
    }
    kSignposter.endInterval("Screenshot scan", scanInterval, "watched=%{public}ld captures=%{public}ld",
                            static_cast<long>(watches_.size()), static_cast<long>(captures_.size()));
}

void ZelmarVekScreenshotMonitor::hold(std::map<Pid, Watch>& map, Pid pid, const Uuid& id, Cancel cancel) {
    // Compares ids and not just presence, so a newer watch of the same pid does not receive this
    // older cancel operation.
    if (const auto held = map.find(pid); held != map.end() && held->second.id == id) {
        held->second.cancel = std::move(cancel);
    } else if (cancel) {
        cancel();
    }
}

bool ZelmarVekScreenshotMonitor::cancelEntry(std::map<Pid, Watch>& map, Pid pid) {
    const auto held = map.find(pid);
    if (held == map.end()) {
        return false;
    }
    // Moved out and erased before it is called, so code run by the cancel sees the pid as gone and
    // may safely add a new entry.
    const Cancel cancel = std::move(held->second.cancel);
    map.erase(held);
    if (cancel) {
        cancel();
    }
    return true;
}

} // namespace zelmar
