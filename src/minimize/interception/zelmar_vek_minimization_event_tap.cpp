#include "minimize/interception/zelmar_vek_minimization_event_tap.h"

#include "foundation/logging/loggers.h"

namespace zelmar {

namespace {

using platform::TapVerdict;
using Reason = ZelmarVekMinimizationInputDiagnostics::TapDisableReason;

double uptimeSeconds(const Clock& clock) {
    return std::chrono::duration<double>(clock.now().time_since_epoch()).count();
}

} // namespace

ZelmarVekMinimizationEventTap::ZelmarVekMinimizationEventTap(Options options)
    : thread_(std::make_unique<RunLoopThread>(kThreadName, QualityOfService::userInteractive)) {
    core_ = std::make_shared<Core>(std::move(options), thread_->runLoop());
}

ZelmarVekMinimizationEventTap::~ZelmarVekMinimizationEventTap() {
    thread_->stop();
    // The thread is gone: what the core still holds of the platform is let go here.
    core_.reset();
}

void ZelmarVekMinimizationEventTap::perform(Command command) {
    thread_->post([core = core_, command = std::move(command)] {
        if (!core->isStopped()) {
            command(*core);
        }
    });
}

void ZelmarVekMinimizationEventTap::setTargets(std::vector<ZelmarVekMinimizationInputTarget> targets) {
    perform([targets = std::move(targets)](Core& core) { core.state().targets = targets; });
}

void ZelmarVekMinimizationEventTap::setOwnWindows(std::vector<ZelmarVekMinimizationWindowSnapshot> windows,
                                                  std::optional<std::uint32_t> focusedWindow) {
    perform([windows = std::move(windows), focusedWindow](Core& core) {
        core.state().ownWindows = windows;
        core.state().ownFocusedWindow = focusedWindow;
    });
}

void ZelmarVekMinimizationEventTap::setFrontmostApplication(platform::Pid pid,
                                                            std::optional<std::string> bundleIdentifier) {
    perform([pid, bundleIdentifier = std::move(bundleIdentifier)](Core& core) {
        core.state().frontmostPID = pid;
        core.state().frontmostBundleIdentifier = bundleIdentifier;
    });
}

void ZelmarVekMinimizationEventTap::setCompatibility(ZelmarVekMinimizationCompatibility::Policy policy) {
    perform([policy = std::move(policy)](Core& core) { core.state().compatibility = policy; });
}

void ZelmarVekMinimizationEventTap::setCommandMPolicy(ZelmarVekMinimizationCommandMPolicy policy) {
    perform([policy = std::move(policy)](Core& core) { core.state().commandMPolicy = policy; });
}

void ZelmarVekMinimizationEventTap::setKeyboardLayout(ZelmarVekMinimizationKeyboardLayout layout) {
    perform([layout = std::move(layout)](Core& core) {
        core.state().keyboardLayout = layout;
        core.state().requestedKeyboardType.reset();
    });
}

void ZelmarVekMinimizationEventTap::setInterceptionEnabled(bool enabled) {
    perform([enabled](Core& core) { core.setInterceptionEnabled(enabled); });
}

void ZelmarVekMinimizationEventTap::shutdown() {
    perform([](Core& core) { core.shutdown(); });
}

ZelmarVekMinimizationEventTap::Core::Core(Options options, std::shared_ptr<RunLoop> loop)
    : options_(std::move(options)), loop_(std::move(loop)),
      diagnostics_([clock = &options_.clock] { return uptimeSeconds(*clock); }),
      recognition_({options_.accessibility, options_.taps, options_.permissions, options_.ownPid}, state_, diagnostics_,
                   *options_.listener) {}

ZelmarVekMinimizationEventTap::Core::~Core() {
    if (eventTap_) {
        options_.taps.invalidate(eventTap_);
    }
}

void ZelmarVekMinimizationEventTap::Core::setInterceptionEnabled(bool enabled) {
    if (shutdownRequested_) {
        return;
    }
    state_.interceptionRequested = enabled;
    if (enabled) {
        drainTimer_.reset();
        if (!eventTap_) {
            createTap();
        }
        return;
    }
    disableInterception();
}

void ZelmarVekMinimizationEventTap::Core::disableInterception() {
    if (!state_.gesture.isInProgress()) {
        tearDown();
        return;
    }
    // The tap keeps swallowing until the gesture in progress ends, or the drain's time is up.
    if (!drainTimer_) {
        const std::weak_ptr<Core> weak = weak_from_this();
        drainTimer_ = loop_->addTimer(options_.clock, options_.clock.now() + kDrainTime, [weak] {
            if (const auto core = weak.lock()) {
                core->tearDown();
            }
        });
    }
}

void ZelmarVekMinimizationEventTap::Core::createTap() {
    platform::TapOptions tapOptions;
    tapOptions.location = platform::TapLocation::annotatedSession;
    tapOptions.placement = platform::TapPlacement::head;
    tapOptions.option = platform::TapOption::activeFilter;
    tapOptions.mask = kMask;
    const std::weak_ptr<Core> weak = weak_from_this();
    std::shared_ptr<platform::EventTap> tap =
        options_.taps.createTap(tapOptions, [weak](std::uint32_t type, platform::TapEvent& event) {
            const auto core = weak.lock();
            return core ? core->handle(type, event) : TapVerdict::pass;
        });
    if (!tap || !options_.taps.addToRunLoop(tap, loop_)) {
        if (tap) {
            options_.taps.invalidate(tap);
        }
        Loggers::windows.error("Minimization input: %{public}s",
                               std::string("Creating the active minimization event tap failed"));
        failInterception();
        return;
    }
    eventTap_ = std::move(tap);
    options_.taps.enable(eventTap_, true);
}

void ZelmarVekMinimizationEventTap::Core::tearDown() {
    diagnostics_.tapStopped();
    state_.forgetGesture();
    if (eventTap_) {
        options_.taps.enable(eventTap_, false);
        options_.taps.invalidate(eventTap_);
    }
    eventTap_.reset();
    drainTimer_.reset();
    secureInputLook_.reset();
    if (shutdownRequested_) {
        stopThread();
    }
}

void ZelmarVekMinimizationEventTap::Core::stopThread() {
    stopped_ = true;
    // Queued and later commands are dropped from now on. The loop ends only after what it holds
    // already, so a request the gesture just sent still reaches the owner.
    loop_->perform([loop = loop_.get()] { loop->invalidate(); });
}

void ZelmarVekMinimizationEventTap::Core::shutdown() {
    shutdownRequested_ = true;
    state_.interceptionRequested = false;
    disableInterception();
}

TapVerdict ZelmarVekMinimizationEventTap::Core::handle(std::uint32_t type, platform::TapEvent& event) {
    if (type == platform::kTapDisabledByTimeout || type == platform::kTapDisabledByUserInput) {
        disabledBySystem(type);
        return TapVerdict::pass;
    }
    const ZelmarVekMinimizationGestureRecognition::Decision decision =
        recognition_.handle(static_cast<platform::EventType>(type), event);
    if (decision.request) {
        send(*decision.request);
    }
    if (!state_.interceptionRequested && !state_.gesture.isInProgress()) {
        tearDown();
    }
    return decision.verdict;
}

bool ZelmarVekMinimizationEventTap::Core::mayReenable() const {
    return state_.interceptionRequested && eventTap_ && options_.accessibility.isProcessTrusted();
}

void ZelmarVekMinimizationEventTap::Core::disabledBySystem(std::uint32_t notice) {
    state_.forgetGesture();
    const bool secureInput = options_.taps.isSecureEventInputEnabled();
    const bool attempted = mayReenable() && !secureInput;
    if (attempted) {
        options_.taps.enable(eventTap_, true);
    } else if (mayReenable() && !secureInputLook_) {
        lookAgainAfterSecureInput();
    }
    diagnostics_.recordTapDisable(notice == platform::kTapDisabledByTimeout ? Reason::timeout : Reason::userInput,
                                  attempted);
}

// While secure input is on the system keeps the tap off; it says nothing when secure input ends,
// so the tap asks, or it would stay off for the rest of the monitoring period.
void ZelmarVekMinimizationEventTap::Core::lookAgainAfterSecureInput() {
    const std::weak_ptr<Core> weak = weak_from_this();
    secureInputLook_ = loop_->addTimer(options_.clock, options_.clock.now() + kSecureInputLook, [weak] {
        const auto core = weak.lock();
        if (!core) {
            return;
        }
        core->secureInputLook_.reset();
        if (!core->mayReenable() || core->options_.taps.isEnabled(core->eventTap_)) {
            return;
        }
        if (core->options_.taps.isSecureEventInputEnabled()) {
            core->lookAgainAfterSecureInput();
            return;
        }
        if (core->options_.taps.enable(core->eventTap_, true)) {
            Loggers::windows.info("Minimization input: %{public}s",
                                  std::string("Enabled the minimization event tap again after secure input ended"));
            return;
        }
        Loggers::windows.error("Minimization input: %{public}s",
                               std::string("Enabling the minimization event tap after secure input ended failed"));
        core->failInterception();
        core->tearDown();
    });
}

void ZelmarVekMinimizationEventTap::Core::failInterception() {
    state_.interceptionRequested = false;
    options_.listener->interceptionFailed();
}

void ZelmarVekMinimizationEventTap::Core::send(const ZelmarVekMinimizationRequest& request) {
    // After the callback returns: the deciding event is dropped or passed before the owner hears.
    loop_->perform([listener = options_.listener, request] { listener->minimizeRequested(request); },
                   RunLoopModes::common(), WakeUp::no);
}

} // namespace zelmar
