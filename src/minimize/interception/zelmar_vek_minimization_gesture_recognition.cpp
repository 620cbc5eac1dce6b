/*
 * Sorts each tap event into swallow or pass, keeping what a gesture needs between events in the
 * shared tap state. A press goes to mouseDown, which stores the button frame and request that
 * mouseUp later consumes; a first key press goes to keyDown, which checks the shortcut and the
 * application's rules and then resolves the focused window. The request therefore leaves with the
 * release of the mouse, but with the press of the key. For other applications both paths match
 * Accessibility's answer against the cached targets, and permissions are checked only once a
 * window is found.
 */
#include "minimize/interception/zelmar_vek_minimization_gesture_recognition.h"

#include <limits>
#include <string>
#include <vector>

namespace zelmar {

namespace {

using platform::EventType;
using platform::ModifierFlags;
using platform::TapEventField;
using platform::TapVerdict;
using Operation = ZelmarVekMinimizationInputDiagnostics::Operation;
namespace Compatibility = ZelmarVekMinimizationCompatibility;

constexpr std::uint64_t kCommand = ModifierFlags::command;
// keyDown tests these by equality and not as masks, so one extra modifier is enough to miss both.
constexpr std::uint64_t kCommandOption = ModifierFlags::command | ModifierFlags::option;
// Shift, Control and Command: Command-M with Option or without.
constexpr std::uint64_t kCandidateMask = ModifierFlags::shift | ModifierFlags::control | ModifierFlags::command;

} // namespace

ZelmarVekMinimizationGestureRecognition::Decision
ZelmarVekMinimizationGestureRecognition::handle(EventType type, const platform::TapEvent& event) {
    // The application never saw a swallowed press, so the drags that follow it must be held back
    // too. This is answered first, without reading any event field.
    if (type == EventType::leftMouseDragged) {
        return state_.gesture.mouseButtonFrame ? TapVerdict::swallow : TapVerdict::pass;
    }
    const bool autorepeat = type == EventType::keyDown && event.integerField(TapEventField::autorepeat) != 0;
    const bool startsGestures = type == EventType::leftMouseDown || (type == EventType::keyDown && !autorepeat);
    // Releases and key repeats cannot start anything, so with no gesture held they leave before
    // secure input is queried.
    if (!startsGestures && !state_.gesture.isInProgress()) {
        return TapVerdict::pass;
    }
    // The gesture is dropped here, not finished: a button release arriving now passes and carries
    // no request, even if its press was swallowed.
    if (environment_.taps.isSecureEventInputEnabled()) {
        state_.forgetGesture();
        return TapVerdict::pass;
    }
    const std::int64_t keyCode = event.integerField(TapEventField::keyCode);
    switch (type) {
    case EventType::leftMouseUp:
        return mouseUp(event);
    case EventType::keyDown:
        // A repeat shares the fate of its first press. An empty swallowedKey equals no key code,
        // so repeats pass when no key is held.
        if (autorepeat) {
            return state_.gesture.swallowedKey == keyCode ? TapVerdict::swallow : TapVerdict::pass;
        }
        // A fresh press of a key still marked as held means its release was not handled here.
        // Without clearing the mark, minimizeFocusedWindow would refuse this press and let it
        // pass.
        if (state_.gesture.swallowedKey == keyCode) {
            state_.gesture.swallowedKey.reset();
        }
        return keyDown(event);
    case EventType::keyUp:
        // Matched by key code alone, so letting go of Command before the letter key still swallows
        // the release.
        if (state_.gesture.swallowedKey == keyCode) {
            state_.gesture.swallowedKey.reset();
            return TapVerdict::swallow;
        }
        return TapVerdict::pass;
    case EventType::leftMouseDown:
        return mouseDown(event);
    default:
        return TapVerdict::pass;
    }
}

ZelmarVekMinimizationGestureRecognition::Decision
ZelmarVekMinimizationGestureRecognition::mouseUp(const platform::TapEvent& event) {
    // No frame means the press was not swallowed, so its release belongs to the application. The
    // request is cleared as well, to keep the two fields in step.
    if (!state_.gesture.mouseButtonFrame) {
        state_.mouseRequest.reset();
        return TapVerdict::pass;
    }
    // Both values are copied out and cleared before any return, so one press can yield at most one
    // request.
    const Rect frame = *state_.gesture.mouseButtonFrame;
    const std::optional<ZelmarVekMinimizationRequest> request = state_.mouseRequest;
    state_.gesture.mouseButtonFrame.reset();
    state_.mouseRequest.reset();
    // A release outside the button cancels the click, as the button itself would.
    if (request && frame.contains(event.location())) {
        return {TapVerdict::swallow, *request};
    }
    // Still swallowed without a request: the application must not receive a release whose press it
    // never saw.
    return TapVerdict::swallow;
}

ZelmarVekMinimizationGestureRecognition::Decision
ZelmarVekMinimizationGestureRecognition::keyDown(const platform::TapEvent& event) {
    // The candidate test comes last because it has side effects: it records a lookup and may ask
    // the listener for a layout. Applications on the passthrough list cause neither.
    if (!state_.interceptionRequested || state_.commandMPolicy.passes(state_.frontmostBundleIdentifier) ||
        !isCommandMCandidate(event)) {
        return TapVerdict::pass;
    }
    const Compatibility::Gestures& gestures = state_.compatibility.gestures(state_.frontmostBundleIdentifier);
    const std::uint64_t modifiers = event.flags().keys().rawValue;
    // A refused commandM overrules the shortcut list for plain Command. Command with Option skips
    // this test and can still be allowed by an entry of the list.
    if (modifiers == kCommand && !gestures.commandM()) {
        return TapVerdict::pass;
    }
    if (modifiers == kCommand && gestures.keyboardShortcuts().empty()) {
        return minimizeFocusedWindow(event);
    }
    if (modifiers != kCommand && modifiers != kCommandOption) {
        return TapVerdict::pass;
    }
    const std::int64_t keyCode = event.integerField(TapEventField::keyCode);
    // The first entry with the same key code and modifiers decides. If it disallows minimization
    // the key passes, even where commandM is true; commandM is the answer only when no entry
    // matches.
    for (const Compatibility::KeyboardShortcut& shortcut : gestures.keyboardShortcuts()) {
        if (shortcut.keyCode == keyCode && shortcut.modifiers == modifiers) {
            return shortcut.allowsMinimization ? minimizeFocusedWindow(event) : TapVerdict::pass;
        }
    }
    return gestures.commandM() ? minimizeFocusedWindow(event) : TapVerdict::pass;
}

ZelmarVekMinimizationGestureRecognition::Decision
ZelmarVekMinimizationGestureRecognition::minimizeFocusedWindow(const platform::TapEvent& event) {
    const std::optional<ZelmarVekMinimizedWindowID> window = focusedWindow();
    if (!window) {
        return TapVerdict::pass;
    }
    // Checked after the window is found, so a press with nothing to minimize never gives
    // interception up for missing permissions.
    if (!hasInputPermissions()) {
        giveUpInterception();
        return TapVerdict::pass;
    }
    // Only one key can be held at a time. Overwriting it with a second key that also types the
    // letter would let the first key's release through unmatched.
    if (state_.gesture.swallowedKey) {
        return TapVerdict::pass;
    }
    state_.gesture.swallowedKey = event.integerField(TapEventField::keyCode);
    // One window fills both window fields, being the target and the focused window at once;
    // mouseDown fills them from two separate lookups.
    return {TapVerdict::swallow, {*window, event.flags(), *window}};
}

TapVerdict ZelmarVekMinimizationGestureRecognition::mouseDown(const platform::TapEvent& event) {
    // Only a first click counts: the second press of a double-click has click state 2 and passes.
    if (!state_.interceptionRequested || event.integerField(TapEventField::clickState) != 1) {
        return TapVerdict::pass;
    }
    const std::optional<ZelmarVekMinimizationWindowSnapshot> window =
        hitTestButtons(event.integerField(TapEventField::targetPid), event.location());
    // The policy asked is that of the clicked window's application, which need not be the
    // frontmost one.
    if (!window || !state_.compatibility.gestures(window->application.bundleIdentifier).minimizeButton() ||
        !window->buttonFrame) {
        return TapVerdict::pass;
    }
    if (!hasInputPermissions()) {
        giveUpInterception();
        return TapVerdict::pass;
    }
    // Nothing is minimized yet; this only arms mouseUp. The modifiers and the focused window are
    // taken at the press and travel unchanged to the release. Finding no focused window does not
    // stop the click.
    state_.gesture.mouseButtonFrame = window->buttonFrame;
    state_.mouseRequest = ZelmarVekMinimizationRequest{window->id, event.flags(), focusedWindow()};
    return TapVerdict::swallow;
}

bool ZelmarVekMinimizationGestureRecognition::isCommandMCandidate(const platform::TapEvent& event) {
    const std::int64_t type = event.integerField(TapEventField::keyboardType);
    // Keeps the cast below from wrapping: 4294967296 would turn into keyboard type 0.
    if (type < 0 || type > std::numeric_limits<std::uint32_t>::max()) {
        diagnostics_.recordLookup(
            Operation::keyboard, 0,
            Outcome::failed("Minimize shortcut event contains an invalid physical keyboard type"));
        return false;
    }
    diagnostics_.recordLookup(Operation::keyboard, 0, Outcome::succeeded());
    const auto keyboardType = static_cast<std::uint32_t>(type);
    // Key codes are only meaningful for the keyboard type they were computed for. Option is
    // outside the mask, so Command-Option passes this test while Command-Shift fails it. The range
    // check stops key code 65582 from wrapping to 46.
    if (state_.keyboardLayout && state_.keyboardLayout->keyboardType == keyboardType) {
        const std::int64_t keyCode = event.integerField(TapEventField::keyCode);
        return (event.flags().rawValue & kCandidateMask) == kCommand && keyCode >= 0 && keyCode <= 0xFFFF &&
               state_.keyboardLayout->commandMKeyCodes.contains(static_cast<std::uint16_t>(keyCode));
    }
    // Reached by any key press keyDown lets this far, not just the shortcut, so ordinary typing
    // already gets the layout requested. Only the latest type is remembered: without a layout,
    // presses from types 1, 1, 2, 1 ask for 1, 2, 1.
    if (state_.requestedKeyboardType != keyboardType) {
        state_.requestedKeyboardType = keyboardType;
        listener_.keyboardLayoutRequested(keyboardType);
    }
    return false;
}

std::optional<ZelmarVekMinimizationWindowSnapshot>
ZelmarVekMinimizationGestureRecognition::hitTestButtons(std::int64_t recipient, Point location) {
    Outcome outcome = Outcome::notApplicable();
    std::optional<ZelmarVekMinimizationWindowSnapshot> window;
    // The range must be checked before the value is narrowed to a process identifier.
    if (recipient <= 0 || recipient > std::numeric_limits<std::int32_t>::max()) {
        outcome = Outcome::failed("Button lookup has an unknown or invalid recipient PID " + std::to_string(recipient) +
                                  ", leaving the event to macOS");
    } else if (static_cast<platform::Pid>(recipient) == environment_.ownPid) {
        // Our own windows are judged by their published frames, without an Accessibility call. The
        // first match wins, so the list order decides between overlapping buttons.
        for (const ZelmarVekMinimizationWindowSnapshot& own : state_.ownWindows) {
            if (own.canMinimize && own.buttonFrame && own.buttonFrame->contains(location)) {
                window = own;
                break;
            }
        }
    } else {
        window = hitTestTargets(static_cast<platform::Pid>(recipient), location, outcome);
    }
    // The outcome is still notApplicable for our own windows and for clicks on no known button,
    // which neither opens nor clears a failure.
    diagnostics_.recordLookup(Operation::button, recipient, outcome);
    return window;
}

std::optional<ZelmarVekMinimizationWindowSnapshot>
ZelmarVekMinimizationGestureRecognition::hitTestTargets(platform::Pid pid, Point location, Outcome& outcome) {
    // These pointers refer into the shared target list, which must not change before the snapshot
    // is copied at the end.
    std::vector<const ZelmarVekMinimizationInputTarget*> candidates;
    for (const ZelmarVekMinimizationInputTarget& target : state_.targets) {
        const ZelmarVekMinimizationWindowSnapshot& snapshot = target.snapshot;
        if (snapshot.id.processIdentifier == pid && snapshot.canMinimize && target.button && snapshot.buttonFrame &&
            snapshot.buttonFrame->contains(location)) {
            candidates.push_back(&target);
        }
    }
    // Most of the filtering is plain geometry: a click away from the known buttons costs no
    // Accessibility call.
    if (candidates.empty()) {
        return std::nullopt;
    }
    const std::optional<platform::AXElement> application = lookupElement(pid, outcome);
    if (!application) {
        return std::nullopt;
    }
    // The platform takes single-precision coordinates.
    const Point asked{static_cast<float>(location.x), static_cast<float>(location.y)};
    const platform::AXElementResult hit = environment_.accessibility.elementAtPosition(*application, asked);
    if (hit.error != platform::kAXErrorSuccess) {
        outcome = Outcome::failed("Minimize-button hit test failed for PID " + std::to_string(pid) + ", error " +
                                  std::to_string(hit.error));
        return std::nullopt;
    }
    if (!hit.element) {
        outcome = Outcome::failed("Minimize-button hit test returned no element for PID " + std::to_string(pid));
        return std::nullopt;
    }
    // Frames of stacked windows can both contain the point, so the element actually hit picks the
    // window.
    std::vector<const ZelmarVekMinimizationInputTarget*> matches;
    for (const ZelmarVekMinimizationInputTarget* candidate : candidates) {
        if (candidate->button == hit.element) {
            matches.push_back(candidate);
        }
    }
    // Several windows sharing one button element cannot be told apart, so none is chosen.
    if (matches.size() > 1) {
        outcome = Outcome::failed("Minimize-button hit matched " + std::to_string(matches.size()) +
                                  " cached windows for PID " + std::to_string(pid));
        return std::nullopt;
    }
    // Set before the empty check because hitting some other element, such as one covering the
    // button, is a lookup that worked.
    outcome = Outcome::succeeded();
    if (matches.empty()) {
        return std::nullopt;
    }
    return matches.front()->snapshot;
}

std::optional<ZelmarVekMinimizedWindowID> ZelmarVekMinimizationGestureRecognition::focusedWindow() {
    Outcome outcome = Outcome::notApplicable();
    std::optional<ZelmarVekMinimizedWindowID> window;
    // Our own focus comes from published state. A frontmost process below 1 leaves the window
    // empty and the outcome notApplicable.
    if (state_.frontmostPID == environment_.ownPid) {
        for (const ZelmarVekMinimizationWindowSnapshot& own : state_.ownWindows) {
            if (state_.ownFocusedWindow && own.id.windowID == *state_.ownFocusedWindow && own.canMinimize) {
                window = own.id;
                break;
            }
        }
    } else if (state_.frontmostPID >= 1) {
        window = focusedTarget(outcome);
    }
    diagnostics_.recordLookup(Operation::focus, state_.frontmostPID, outcome);
    return window;
}

std::optional<ZelmarVekMinimizedWindowID> ZelmarVekMinimizationGestureRecognition::focusedTarget(Outcome& outcome) {
    const platform::Pid pid = state_.frontmostPID;
    const std::optional<platform::AXElement> application = lookupElement(pid, outcome);
    if (!application) {
        return std::nullopt;
    }
    const platform::AXAttributeResult focused =
        environment_.accessibility.copyAttribute(*application, platform::kAXFocusedWindowAttribute);
    // A time-out, or an application that keeps no focused window: nothing to minimize, no failure.
    if (focused.error == platform::kAXErrorNoValue || focused.error == platform::kAXErrorCannotComplete ||
        focused.error == platform::kAXErrorAttributeUnsupported) {
        outcome = Outcome::targetUnavailable();
        return std::nullopt;
    }
    if (focused.error != platform::kAXErrorSuccess) {
        if (focused.error == platform::kAXErrorAPIDisabled) {
            giveUpInterception();
        }
        outcome = Outcome::failed("Reading focused window failed for PID " + std::to_string(pid) + ", error " +
                                  std::to_string(focused.error));
        return std::nullopt;
    }
    // The reading itself worked, so this counts as success even when the value is no element or
    // the window is not among the cached targets.
    outcome = Outcome::succeeded();
    const platform::AXElement* element = focused.value ? std::get_if<platform::AXElement>(&*focused.value) : nullptr;
    if (!element) {
        return std::nullopt;
    }
    for (const ZelmarVekMinimizationInputTarget& target : state_.targets) {
        if (target.snapshot.id.processIdentifier == pid && target.snapshot.canMinimize && target.element == *element) {
            return target.snapshot.id;
        }
    }
    return std::nullopt;
}

std::optional<platform::AXElement> ZelmarVekMinimizationGestureRecognition::lookupElement(platform::Pid pid,
                                                                                          Outcome& outcome) {
    // Both Accessibility lookups must get their element here, so that an unresponsive application
    // cannot hold up the tap for long.
    const platform::AXElement application = environment_.accessibility.applicationElement(pid);
    const platform::AXError error = environment_.accessibility.setMessagingTimeout(application, kLookupTimeout);
    if (error != platform::kAXErrorSuccess) {
        outcome = Outcome::failed("Setting input AX timeout failed for PID " + std::to_string(pid) + ", error " +
                                  std::to_string(error));
        return std::nullopt;
    }
    return application;
}

bool ZelmarVekMinimizationGestureRecognition::hasInputPermissions() const {
    return environment_.accessibility.isProcessTrusted() && environment_.permissions.preflightScreenCapture();
}

void ZelmarVekMinimizationGestureRecognition::giveUpInterception() {
    // Later presses now pass, and nothing in this class sets the flag again. Releases do not
    // consult it, so a key or button already held still has its release swallowed.
    state_.interceptionRequested = false;
    listener_.interceptionFailed();
}

} // namespace zelmar
