#include "dock/mask/routing/dock_mask_input_router.h"

#include "foundation/logging/loggers.h"

#include <algorithm>
#include <limits>

namespace zelmar {

namespace {

using platform::EventType;
using platform::TapEventField;

constexpr std::string_view kErrorDomain = "ZelmarVekDockMaskInputRouter.Failure";

std::string tapDescription(std::optional<platform::Pid> pid) {
    return pid ? "process " + std::to_string(*pid) : std::string("session");
}

std::string listed(const std::set<platform::Pid>& processes) {
    std::string text = "[";
    for (const platform::Pid pid : processes) {
        text += (text.size() > 1 ? ", " : "") + std::to_string(pid);
    }
    return text + "]";
}

// A button held while the pointer moves.
bool isDrag(EventType type) {
    return platform::isPointerMotion(type) && type != EventType::mouseMoved;
}

// The window list's description of one window; none when the list could not be read.
std::optional<std::optional<PlistDictionary>> windowDescription(const platform::WindowServer& server,
                                                                platform::WindowNumber window) {
    const std::optional<std::vector<PlistValue>> list = server.copyWindowInfo({});
    if (!list) {
        return std::nullopt;
    }
    for (const PlistValue& entry : *list) {
        const PlistDictionary* values = entry.asDictionary();
        if (values == nullptr) {
            return std::nullopt;
        }
        const PlistValue* number = values->find(platform::kCGWindowNumber);
        if (number && number->asInt64() == static_cast<std::int64_t>(window)) {
            return std::optional<PlistDictionary>(*values);
        }
    }
    return std::optional<PlistDictionary>();
}

} // namespace

std::string ZelmarVekDockMaskInputRouter::description(Failure) {
    return "Could not route input around the concealed Dock. Allow Zelmar Vek in Privacy & Security > Accessibility.";
}

Error ZelmarVekDockMaskInputRouter::error(Failure failure) {
    Error error;
    error.domain = std::string(kErrorDomain);
    error.description = description(failure);
    return error;
}

bool ZelmarVekDockMaskInputRouter::isRoutingFailure(const Error& error) {
    return error.domain == kErrorDomain;
}

std::shared_ptr<ZelmarVekDockMaskInputRouter>
ZelmarVekDockMaskInputRouter::create(Access access, TapAccess tapAccess,
                                     std::shared_ptr<ZelmarVekDockProcessIdentity> processIdentity,
                                     Diagnostics diagnostics) {
    return std::shared_ptr<ZelmarVekDockMaskInputRouter>(new ZelmarVekDockMaskInputRouter(
        std::move(access), std::move(tapAccess), std::move(processIdentity), std::move(diagnostics)));
}

ZelmarVekDockMaskInputRouter::ZelmarVekDockMaskInputRouter(
    Access access, TapAccess tapAccess, std::shared_ptr<ZelmarVekDockProcessIdentity> processIdentity,
    Diagnostics diagnostics)
    : access_(std::move(access)), tapAccess_(std::move(tapAccess)), processIdentity_(std::move(processIdentity)),
      diagnostics_(std::move(diagnostics)) {}

ZelmarVekDockMaskInputRouter::~ZelmarVekDockMaskInputRouter() {
    stop();
}

ZelmarVekDockMaskInputRouter::Access
ZelmarVekDockMaskInputRouter::liveAccess(std::shared_ptr<platform::WindowServer> server,
                                         std::shared_ptr<platform::EventTaps> taps) {
    Access access;
    access.windowNumber = [server](Point point, platform::WindowNumber below) {
        return server->windowNumberAt(point, below);
    };
    access.owner = [server](platform::WindowNumber window) -> std::optional<platform::Pid> {
        const auto description = windowDescription(*server, window);
        if (!description) {
            Loggers::dock.error("Could not inspect concealed Dock input recipient %{public}ld",
                                static_cast<long>(window));
            return std::nullopt;
        }
        const PlistValue* owner = *description ? (*description)->find(platform::kCGWindowOwnerPID) : nullptr;
        const std::optional<std::int64_t> pid = owner ? owner->asInt64() : std::nullopt;
        if (!pid || *pid < std::numeric_limits<platform::Pid>::min() ||
            *pid > std::numeric_limits<platform::Pid>::max()) {
            return std::nullopt;
        }
        return static_cast<platform::Pid>(*pid);
    };
    access.frame = [server](platform::WindowNumber window) -> std::optional<Rect> {
        const auto description = windowDescription(*server, window);
        const PlistValue* bounds =
            description && *description ? (*description)->find(platform::kCGWindowBounds) : nullptr;
        const PlistDictionary* values = bounds ? bounds->asDictionary() : nullptr;
        if (values == nullptr) {
            return std::nullopt;
        }
        std::optional<double> parts[4];
        const char* keys[4] = {"X", "Y", "Width", "Height"};
        for (int index = 0; index < 4; ++index) {
            const PlistValue* value = values->find(keys[index]);
            parts[index] = value ? value->asNumber() : std::nullopt;
            if (!parts[index]) {
                return std::nullopt;
            }
        }
        return Rect(*parts[0], *parts[1], *parts[2], *parts[3]);
    };
    // The window-local location of a re-addressed event, handed over in the window server's
    // orientation (from the window's top left); the event carries it from the window's bottom left.
    access.setWindowLocation = [frame = access.frame](platform::TapEvent& event, Point local) {
        const std::optional<Rect> bounds = frame(event.event().windowNumber);
        event.event().locationInWindow = Point(local.x, (bounds ? bounds->height() : 0) - local.y);
    };
    access.post = [taps](const platform::TapEvent& event, platform::Pid pid) { taps->postToPid(event.event(), pid); };
    return access;
}

Expected<void, Error> ZelmarVekDockMaskInputRouter::route(std::vector<Rect> frames) {
    if (!access_.setWindowLocation) {
        Loggers::dock.error("Native window-local input coordinates are unavailable");
        return unexpected(error(Failure::unavailable));
    }
    inputFrames_ = std::move(frames);
    if (routingFailure_) {
        return unexpected(error(*routingFailure_));
    }
    if (registrations_.contains(TapTarget::session())) {
        return {};
    }
    if (auto installed = installTap(TapTarget::session()); !installed) {
        stop();
        return installed;
    }
    if (!stopObservingProcesses_ && processIdentity_) {
        stopObservingProcesses_ =
            processIdentity_->observe([weak = weak_from_this()](const std::set<platform::Pid>& processes) {
                if (const auto router = weak.lock()) {
                    router->processesChanged(processes);
                }
            });
    }
    if (auto synced =
            syncProcessTaps(processIdentity_ ? processIdentity_->processIdentifiers() : std::set<platform::Pid>());
        !synced) {
        stop();
        return synced;
    }
    return {};
}

Expected<void, Error> ZelmarVekDockMaskInputRouter::installTap(const TapTarget& target) {
    if (registrations_.contains(target)) {
        return {};
    }
    const Uuid identifier = Uuid::random();
    const std::optional<platform::Pid> pid =
        target.kind == TapTarget::Kind::process ? std::optional(target.processIdentifier) : std::nullopt;
    const platform::EventMask mask = target.kind == TapTarget::Kind::session ? kSessionMask : kMotionMask;
    const auto weak = weak_from_this();
    std::function<void()> cancel = tapAccess_.install
                                       ? tapAccess_.install(
                                             pid, mask,
                                             [weak, target, identifier](std::uint32_t, platform::TapEvent& event) {
                                                 const auto router = weak.lock();
                                                 return router && router->handleTapped(target, identifier, event);
                                             },
                                             [weak, target, identifier] {
                                                 if (const auto router = weak.lock()) {
                                                     router->tapFailed(target, identifier);
                                                 }
                                             })
                                       : std::function<void()>();
    if (!cancel) {
        Loggers::dock.error("Could not install concealed Dock input routing for %{public}s, mask %{public}llu",
                            tapDescription(pid), static_cast<unsigned long long>(mask));
        return unexpected(error(Failure::unavailable));
    }
    registrations_[target] = Registration{identifier, std::move(cancel)};
    return {};
}

void ZelmarVekDockMaskInputRouter::removeRegistration(const TapTarget& target) {
    const auto found = registrations_.find(target);
    if (found == registrations_.end()) {
        return;
    }
    std::function<void()> cancel = std::move(found->second.cancel);
    registrations_.erase(found);
    if (cancel) {
        cancel();
    }
}

Expected<void, Error> ZelmarVekDockMaskInputRouter::syncProcessTaps(const std::set<platform::Pid>& processes) {
    for (const TapTarget& target : registeredTargets()) {
        if (target.kind == TapTarget::Kind::process && !processes.contains(target.processIdentifier)) {
            removeRegistration(target);
        }
    }
    for (const platform::Pid pid : processes) {
        if (auto installed = installTap(TapTarget::process(pid)); !installed) {
            return fallBackToSessionMotion(installed.error());
        }
    }
    removeRegistration(TapTarget::fallbackMotion());
    return {};
}

Expected<void, Error> ZelmarVekDockMaskInputRouter::fallBackToSessionMotion(const Error& cause) {
    Loggers::dock.error("Falling back to global concealed Dock movement interception for processes %{public}s: "
                        "%{public}@",
                        listed(processIdentity_ ? processIdentity_->processIdentifiers() : std::set<platform::Pid>()),
                        cause);
    Expected<void, Error> installed = installTap(TapTarget::fallbackMotion());
    for (const TapTarget& target : registeredTargets()) {
        if (target.kind == TapTarget::Kind::process) {
            removeRegistration(target);
        }
    }
    return installed;
}

void ZelmarVekDockMaskInputRouter::processesChanged(const std::set<platform::Pid>& processes) {
    if (!registrations_.contains(TapTarget::session()) || routingFailure_) {
        return;
    }
    if (const auto synced = syncProcessTaps(processes); !synced) {
        Loggers::dock.error("Could not update concealed Dock movement interception for processes %{public}s: "
                            "%{public}@",
                            listed(processes), synced.error());
        reportRoutingFailure();
    }
}

void ZelmarVekDockMaskInputRouter::tapFailed(const TapTarget& target, const Uuid& identifier) {
    const auto found = registrations_.find(target);
    if (found == registrations_.end() || found->second.identifier != identifier || routingFailure_) {
        return;
    }
    if (target.kind == TapTarget::Kind::process) {
        const auto fallback = fallBackToSessionMotion(error(Failure::unavailable));
        if (fallback) {
            return;
        }
        Loggers::dock.error("Could not recover concealed Dock movement through a session tap: %{public}@",
                            fallback.error());
        if (routingFailure_) {
            return;
        }
    }
    reportRoutingFailure();
}

void ZelmarVekDockMaskInputRouter::reportRoutingFailure() {
    if (routingFailure_) {
        return;
    }
    routingFailure_ = Failure::unavailable;
    const auto handlers = failureHandlers_;
    for (const auto& [identifier, handler] : handlers) {
        if (failureHandlers_.contains(identifier)) {
            handler(Failure::unavailable);
        }
    }
}

void ZelmarVekDockMaskInputRouter::stop() {
    if (auto stopObserving = std::exchange(stopObservingProcesses_, nullptr)) {
        stopObserving();
    }
    for (const TapTarget& target : registeredTargets()) {
        removeRegistration(target);
    }
    inputFrames_.clear();
    pressedRecipients_.clear();
    routingFailure_.reset();
}

std::function<void()> ZelmarVekDockMaskInputRouter::observeRoutingFailure(std::function<void(Failure)> handler) {
    const Uuid identifier = Uuid::random();
    failureHandlers_.emplace(identifier, handler);
    if (routingFailure_) {
        handler(*routingFailure_);
    }
    return [weak = weak_from_this(), identifier] {
        if (const auto router = weak.lock()) {
            router->failureHandlers_.erase(identifier);
        }
    };
}

std::vector<ZelmarVekDockMaskInputRouter::TapTarget> ZelmarVekDockMaskInputRouter::registeredTargets() const {
    std::vector<TapTarget> targets;
    for (const auto& [target, registration] : registrations_) {
        targets.push_back(target);
    }
    return targets;
}

bool ZelmarVekDockMaskInputRouter::isDockProcess(std::optional<platform::Pid> pid) const {
    return pid && processIdentity_ && processIdentity_->processIdentifiers().contains(*pid);
}

bool ZelmarVekDockMaskInputRouter::handleTapped(const TapTarget& target, const Uuid& identifier,
                                                platform::TapEvent& event) {
    const auto found = registrations_.find(target);
    if (found == registrations_.end() || found->second.identifier != identifier) {
        return false;
    }
    if (event.integerField(TapEventField::userData) == kOwnEventMarker) {
        return false;
    }
    const bool consumed = routeEvent(
        event, target.kind == TapTarget::Kind::process ? std::optional(target.processIdentifier) : std::nullopt);
    if (event.event().type == EventType::mouseMoved) {
        sampleMovement(target, identifier, event, consumed);
    }
    return consumed;
}

void ZelmarVekDockMaskInputRouter::sampleMovement(const TapTarget& target, const Uuid& identifier,
                                                  const platform::TapEvent& event, bool consumed) {
    if (!diagnostics_.recordMovement || !diagnostics_.isEnabled || !diagnostics_.isEnabled()) {
        return;
    }
    // Routing the event may have replaced the installation.
    const auto found = registrations_.find(target);
    if (found == registrations_.end() || found->second.identifier != identifier ||
        found->second.movementSamples >= kMovementSamplesPerTap) {
        return;
    }
    ++found->second.movementSamples;
    diagnostics_.recordMovement(tapDescription(target.kind == TapTarget::Kind::process
                                                   ? std::optional(target.processIdentifier)
                                                   : std::nullopt),
                                event, consumed);
}

bool ZelmarVekDockMaskInputRouter::routeEvent(platform::TapEvent& event, std::optional<platform::Pid> tapProcess) {
    Routing routing;
    const bool consumed = dispatch(event, tapProcess, routing);
    if (diagnostics_.recordPointer) {
        diagnostics_.recordPointer(event, routing.destination, routing.decision);
    }
    return consumed;
}

bool ZelmarVekDockMaskInputRouter::dispatch(platform::TapEvent& event, std::optional<platform::Pid> tapProcess,
                                            Routing& routing) {
    const EventType type = event.event().type;
    const std::int64_t button = event.integerField(TapEventField::button);
    bool record = false;
    if (platform::isMouseDown(type)) {
        pressedRecipients_.erase(button);
        record = true;
    } else if (platform::isMouseUp(type) || isDrag(type)) {
        const auto found = pressedRecipients_.find(button);
        if (found == pressedRecipients_.end()) {
            return false;
        }
        const Destination recipient = found->second;
        return deliver(event, recipient, false, platform::isMouseUp(type), routing);
    } else if (type != EventType::mouseMoved && type != EventType::scrollWheel) {
        return false;
    }
    const Point location = event.unflippedLocation();
    if (std::none_of(inputFrames_.begin(), inputFrames_.end(),
                     [&](const Rect& frame) { return frame.contains(location); })) {
        return false;
    }
    const std::optional<platform::Pid> target =
        type == EventType::mouseMoved && tapProcess
            ? tapProcess
            : std::optional(static_cast<platform::Pid>(event.integerField(TapEventField::targetPid)));
    if (!isDockProcess(target)) {
        return false;
    }
    const std::optional<Destination> beneath =
        destination(access_.windowNumber ? access_.windowNumber(location, 0) : 0, location);
    if (!beneath) {
        return false;
    }
    return deliver(event, *beneath, record, false, routing);
}

bool ZelmarVekDockMaskInputRouter::deliver(const platform::TapEvent& event, const Destination& destination, bool record,
                                           bool release, Routing& routing) {
    routing.destination = destination;
    routing.decision = "routing-failed";
    const std::optional<Rect> bounds = access_.frame ? access_.frame(destination.windowNumber) : std::nullopt;
    if (!bounds || !access_.setWindowLocation) {
        Loggers::dock.error("Could not resolve local input coordinates for window %{public}ld",
                            static_cast<long>(destination.windowNumber));
        return false;
    }
    platform::TapEvent copy = event;
    const std::int64_t button = event.integerField(TapEventField::button);
    if (record) {
        pressedRecipients_[button] = destination;
    }
    if (release) {
        pressedRecipients_.erase(button);
    }
    for (const TapEventField field : {TapEventField::windowNumber, TapEventField::windowUnderPointer,
                                      TapEventField::windowUnderPointerThatCanHandle}) {
        copy.setIntegerField(field, destination.windowNumber);
    }
    copy.setIntegerField(TapEventField::targetPid, destination.processIdentifier);
    copy.setIntegerField(TapEventField::userData, kOwnEventMarker);
    const Point global = event.location();
    access_.setWindowLocation(copy, Point(global.x - bounds->minX(), global.y - bounds->minY()));
    if (access_.post) {
        access_.post(copy, destination.processIdentifier);
    }
    routing.decision = "redirected";
    return true;
}

std::optional<ZelmarVekDockMaskInputRouter::Destination>
ZelmarVekDockMaskInputRouter::destination(platform::WindowNumber window, Point point) const {
    if (window == 0 || std::none_of(inputFrames_.begin(), inputFrames_.end(),
                                    [&](const Rect& frame) { return frame.contains(point); })) {
        return std::nullopt;
    }
    const auto ownerOf = [&](platform::WindowNumber number) {
        return access_.owner ? access_.owner(number) : std::nullopt;
    };
    if (!isDockProcess(ownerOf(window))) {
        return std::nullopt;
    }
    std::set<platform::WindowNumber> visited{window};
    platform::WindowNumber current = window;
    while (true) {
        const platform::WindowNumber below = access_.windowNumber ? access_.windowNumber(point, current) : 0;
        if (below == 0) {
            return std::nullopt;
        }
        const std::optional<platform::Pid> owner = ownerOf(below);
        if (!owner) {
            return std::nullopt;
        }
        if (isDockProcess(owner)) {
            if (!visited.insert(below).second) {
                return std::nullopt;
            }
            current = below;
            continue;
        }
        return Destination{below, *owner};
    }
}

} // namespace zelmar
