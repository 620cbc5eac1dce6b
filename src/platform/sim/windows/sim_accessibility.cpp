/*
 * Answers accessibility calls about applications, windows, title-bar buttons and added elements
 * from the state of the simulated world. An element's token picks its kind: 0 is the application,
 * and the rest are tested as window, then button, then added element. Most calls first pass
 * through reach, which settles permission, injected faults and the wait for the application;
 * exists or read then settles whether the element is there. Reads run on the calling thread, while
 * attribute changes and actions are carried out on the main thread, posted there when the caller
 * is elsewhere.
 */
#include "platform/sim/windows/sim_accessibility.h"

#include "foundation/async/executors/main_thread.h"
#include "platform/sim/apps/world_apps.h"
#include "platform/sim/system/permissions/world_permissions.h"
#include "platform/sim/windows/window_chrome.h"
#include "platform/sim/windows/world_accessibility.h"
#include "platform/sim/windows/world_minimizing.h"
#include "platform/sim/windows/world_window_actions.h"
#include "platform/sim/windows/world_windows.h"
#include "platform/sim/world.h"

#include <algorithm>
#include <array>

namespace zelmar::platform::sim {

namespace {

std::string tokenText(const AXElement& element) {
    return std::to_string(element.token);
}

} // namespace

bool SimAccessibility::isProcessTrusted() const {
    return world_.permissions().isGranted(Permission::accessibility);
}

AXPidResult SimAccessibility::pid(const AXElement& element) const {
    // The pid comes from the element itself, so this needs neither permission nor a running
    // process, and an element of an application that has quit still gives its pid.
    if (element.pid <= 0) {
        return {kAXErrorIllegalArgument, 0};
    }
    return {kAXErrorSuccess, element.pid};
}

AXError SimAccessibility::setMessagingTimeout(const AXElement& element, double seconds) {
    // Zero is accepted and only negative values are refused. This call doesn't go through reach,
    // so it takes no fault, doesn't wait and works for a process that isn't running; reach reads
    // the timeout on later calls.
    if (seconds < 0) {
        return kAXErrorIllegalArgument;
    }
    if (!isProcessTrusted()) {
        return kAXErrorAPIDisabled;
    }
    world_.accessibility().setTimeout(element, seconds);
    return kAXErrorSuccess;
}

// The gate most calls pass before they look at the element. The order of the checks decides which
// error wins: without permission no fault is asked for, and a fault is reported even for an
// invalid pid. Success means that the application answered, not that the element exists, so
// callers must still settle that with exists or read.
AXError SimAccessibility::reach(std::string_view operation, const AXElement& element) const {
    if (!isProcessTrusted()) {
        return kAXErrorAPIDisabled;
    }
    // Faults are looked up by operation and pid: copyAttribute on pid 42 asks for
    // "Accessibility.copyAttribute" with "42". A fault without an error code becomes the general
    // failure, because code 0 would read as success.
    if (const std::optional<FaultAction> fault =
            world_.faults().take(std::string("Accessibility.") + std::string(operation), std::to_string(element.pid))) {
        return fault->error.code != 0 ? static_cast<AXError>(fault->error.code) : kAXErrorFailure;
    }
    if (element.pid <= 0) {
        return kAXErrorIllegalArgument;
    }
    WorldAccessibility& accessibility = world_.accessibility();
    const WorldAccessibility::Answer answer = accessibility.answerWithin(element.pid, accessibility.timeout(element));
    // The wait is served before the outcome is looked at, so a call that ends in an error can
    // still take time, as it does with an application that hangs.
    if (answer.wait > Duration::zero()) {
        world_.clockWaits().waitUntil(world_.clock().now() + answer.wait);
    }
    // Whether the process runs is asked after the wait, so an application that quits in the
    // meantime gives an error too.
    if (!answer.answers || !world_.windows().isRunning(element.pid)) {
        return kAXErrorCannotComplete;
    }
    return kAXErrorSuccess;
}

AXSettableResult SimAccessibility::isAttributeSettable(const AXElement& element, std::string_view attribute) const {
    if (const AXError error = reach("isAttributeSettable", element); error != kAXErrorSuccess) {
        return {error, false};
    }
    const AXAttributeResult current = read(element, attribute);
    // Other read errors are let through, since they don't mean that the attribute is unknown. The
    // title of an application without a name reads as kAXErrorNoValue, yet the answer here is
    // success with false.
    if (current.error == kAXErrorInvalidUIElement || current.error == kAXErrorAttributeUnsupported) {
        return {current.error, false};
    }
    return {kAXErrorSuccess, settable(element, attribute)};
}

// Leaves it to the callers to settle that the element and the attribute exist, which each does by
// calling read first. Its answer alone is no proof of either: for any window token, position
// counts as settable.
bool SimAccessibility::settable(const AXElement& element, std::string_view attribute) const {
    WorldAccessibility& accessibility = world_.accessibility();
    if (element.token == 0) {
        return attribute == kAXHiddenAttribute || attribute == kAXFrontmostAttribute;
    }
    if (WorldAccessibility::isWindowToken(element.token)) {
        const auto number = static_cast<WindowNumber>(element.token);
        if (attribute == kAXMinimizedAttribute) {
            // Minimizing is the one window attribute that depends on the window itself: both its
            // style and the setting kept for it in WorldAccessibility must allow it.
            const auto window = world_.windows().window(number);
            return window && window->style.minimizable && accessibility.isMinimizedSettable(number);
        }
        return attribute == kAXPositionAttribute || attribute == kAXSizeAttribute || attribute == kAXMainAttribute ||
               attribute == kAXFocusedAttribute;
    }
    // No attribute of a title-bar button can be set, even one that reads with success; buttons are
    // worked through performAction.
    if (accessibility.buttonOf(element.token)) {
        return false;
    }
    const std::optional<SimAXElement> added = accessibility.element(element);
    return added && added->settable.contains(attribute);
}

// The call is recorded with its error even when reach turned it down. On the main thread the error
// is that of the finished change. On another thread it covers only the checks made before posting,
// so success there means that the change was accepted, not that it has been made.
AXError SimAccessibility::setAttribute(const AXElement& element, std::string_view attribute, const AXValue& value) {
    AXError error = reach("setAttribute", element);
    if (error == kAXErrorSuccess && onMainThread()) {
        error = apply(element, attribute, value);
    } else if (error == kAXErrorSuccess) {
        // The simulated desktop changes on the main thread only; a caller on another thread (the
        // window monitor's) sees its request take effect a moment later, as an application's does.
        const AXAttributeResult current = read(element, attribute);
        if (current.error == kAXErrorInvalidUIElement || current.error == kAXErrorAttributeUnsupported) {
            error = current.error;
        } else if (!settable(element, attribute)) {
            error = kAXErrorAttributeUnsupported;
        } else {
            // The task owns copies of the element, the name and the value. The name in particular
            // arrives as a view, whose text may be gone by the time the task runs.
            world_.mainExecutor().post(
                [this, element, attribute = std::string(attribute), value] { apply(element, attribute, value); });
        }
    }
    world_.calls().record("Accessibility", "setAttribute",
                          {std::to_string(element.pid), tokenText(element), std::string(attribute)},
                          std::to_string(error));
    return error;
}

// Repeats the checks that setAttribute makes before posting, because a posted change runs later,
// when the window may have closed or may no longer be minimizable. They must stay ahead of the
// change: read proves that a window token still has a window, which the dereference below relies
// on.
AXError SimAccessibility::apply(const AXElement& element, std::string_view attribute, const AXValue& value) {
    const AXAttributeResult current = read(element, attribute);
    if (current.error == kAXErrorInvalidUIElement || current.error == kAXErrorAttributeUnsupported) {
        return current.error;
    }
    if (!settable(element, attribute)) {
        return kAXErrorAttributeUnsupported;
    }
    WorldWindows& windows = world_.windows();
    if (element.token == 0) {
        const bool* flag = std::get_if<bool>(&value);
        if (flag == nullptr) {
            return kAXErrorIllegalArgument;
        }
        // Hidden works in both directions, but frontmost only for true: setting it to false
        // succeeds and changes nothing, as no other application is named to take its place.
        if (attribute == kAXHiddenAttribute) {
            world_.windowActions().setApplicationHidden(element.pid, *flag);
        } else if (*flag) {
            world_.apps().bringToFront(element.pid);
        }
        return kAXErrorSuccess;
    }
    if (WorldAccessibility::isWindowToken(element.token)) {
        const auto number = static_cast<WindowNumber>(element.token);
        // A copy from before the change, so that setting one half of the frame keeps the other.
        // Moving a 300 by 200 window from (10, 20) to (50, 60) sets a frame at (50, 60) that is
        // still 300 by 200.
        const SimWindow window = *windows.window(number);
        if (attribute == kAXPositionAttribute) {
            const Point* point = std::get_if<Point>(&value);
            // The comma expression sets the frame first and then yields success; with a value of
            // another type the frame isn't touched.
            return point == nullptr ? kAXErrorIllegalArgument
                                    : (windows.setFrame(number, Rect(*point, window.frame.size)), kAXErrorSuccess);
        }
        if (attribute == kAXSizeAttribute) {
            const Size* size = std::get_if<Size>(&value);
            // A width or height of zero passes; only negative ones are refused.
            if (size == nullptr || size->width < 0 || size->height < 0) {
                return kAXErrorIllegalArgument;
            }
            windows.setFrame(number, Rect(window.frame.origin, *size));
            return kAXErrorSuccess;
        }
        const bool* flag = std::get_if<bool>(&value);
        if (flag == nullptr) {
            return kAXErrorIllegalArgument;
        }
        if (attribute == kAXMinimizedAttribute) {
            // A window already in the wanted state is left alone with success. So is one in the
            // middle of a transition, whichever way it is going: the request is dropped, not
            // queued for when the transition ends.
            if (*flag == window.minimized || world_.minimizing().transition(number)) {
                return kAXErrorSuccess;
            }
            const bool asked = *flag ? world_.minimizing().minimize(number) : world_.minimizing().restore(number);
            return asked ? kAXErrorSuccess : kAXErrorCannotComplete;
        }
        // AXMain and AXFocused: only becoming main or focused does anything.
        if (*flag) {
            world_.windowActions().raise(number);
        }
        return kAXErrorSuccess;
    }
    // Unlike for applications and windows, the type of the value isn't checked here; settable has
    // only confirmed that the attribute may be set.
    world_.accessibility().setAddedAttribute(element, std::string(attribute), value);
    return kAXErrorSuccess;
}

// An element without actions, such as an application, gives success with an empty list, so only
// the error tells a missing element from one that has nothing to offer.
AXActionNamesResult SimAccessibility::copyActionNames(const AXElement& element) const {
    AXActionNamesResult result;
    result.error = reach("copyActionNames", element);
    if (result.error == kAXErrorSuccess) {
        result.error = exists(element) ? kAXErrorSuccess : kAXErrorInvalidUIElement;
    }
    if (result.error == kAXErrorSuccess) {
        result.names = actionsOf(element);
    }
    return result;
}

// performAction checks against this same list, so a name added or dropped here also changes what
// it accepts. The caller must have settled that the element exists: a token of a closed window
// still lists the raise action.
std::vector<std::string> SimAccessibility::actionsOf(const AXElement& element) const {
    WorldAccessibility& accessibility = world_.accessibility();
    if (element.token == 0) {
        return {};
    }
    if (WorldAccessibility::isWindowToken(element.token)) {
        return {std::string(kAXRaiseAction)};
    }
    if (accessibility.buttonOf(element.token)) {
        return {std::string(kAXPressAction)};
    }
    const std::optional<SimAXElement> added = accessibility.element(element);
    return added ? added->actions : std::vector<std::string>{};
}

// Each check runs only while no error stands, so all outcomes meet at the single record at the
// end. The error covers the checks alone; what raising or pressing leads to isn't reported.
AXError SimAccessibility::performAction(const AXElement& element, std::string_view action) {
    AXError error = reach("performAction", element);
    if (error == kAXErrorSuccess && !exists(element)) {
        error = kAXErrorInvalidUIElement;
    }
    if (error == kAXErrorSuccess) {
        const std::vector<std::string> actions = actionsOf(element);
        if (std::find(actions.begin(), actions.end(), action) == actions.end()) {
            error = kAXErrorActionUnsupported;
        }
    }
    if (error == kAXErrorSuccess) {
        // As with attributes, a caller on another thread has its action carried out on the main one.
        auto perform = [this, element, action = std::string(action)] {
            WorldAccessibility& accessibility = world_.accessibility();
            // The action's name isn't compared again: a window offers only raise and a button only
            // press, and the list has been checked above. An application never gets this far, as
            // its list is empty.
            if (WorldAccessibility::isWindowToken(element.token)) {
                world_.windowActions().raise(static_cast<WindowNumber>(element.token));
            } else if (const auto button = accessibility.buttonOf(element.token)) {
                world_.windowActions().press(button->first, button->second);
            } else {
                accessibility.notePerformed(element, action);
            }
        };
        // On the main thread the action has run by the time the call is recorded and returns; from
        // another thread it may still be waiting in the executor.
        if (onMainThread()) {
            perform();
        } else {
            world_.mainExecutor().post(std::move(perform));
        }
    }
    world_.calls().record("Accessibility", "performAction",
                          {std::to_string(element.pid), tokenText(element), std::string(action)},
                          std::to_string(error));
    return error;
}

// The first on-screen window in the list that contains the point decides the answer, so this
// relies on the list running from front to back. Windows further down are never looked at, even if
// they belong to the application that was asked.
AXElementResult SimAccessibility::elementAtPosition(const AXElement& application, Point point) const {
    // Only an application can be asked. The check precedes reach, so a wrong element costs no wait
    // and takes no fault.
    if (application.token != 0) {
        return {kAXErrorIllegalArgument, std::nullopt};
    }
    if (const AXError error = reach("elementAtPosition", application); error != kAXErrorSuccess) {
        return {error, std::nullopt};
    }
    for (const SimWindow& window : world_.windows().list()) {
        if (!window.onScreen || !window.frame.contains(point)) {
            continue;
        }
        if (window.owner != application.pid) {
            // Another application's window covers the point.
            return {kAXErrorNoValue, std::nullopt};
        }
        // A button wins over the window it lies in. A point elsewhere in the window, or anywhere
        // in an untitled one, gives the window itself.
        if (window.style.titled) {
            if (const std::optional<WindowButton> button = windowButtonAt(window.frame, point)) {
                return {kAXErrorSuccess,
                        AXElement{window.owner, world_.accessibility().buttonToken(window.number, *button)}};
            }
        }
        // A window's number serves directly as its token, which is why other methods cast the
        // token back to a WindowNumber.
        return {kAXErrorSuccess, AXElement{window.owner, window.number}};
    }
    return {kAXErrorNoValue, std::nullopt};
}

bool SimAccessibility::hasWindowNumber() const {
    return world_.windows().isWindowNumberResolvable();
}

AXWindowNumberResult SimAccessibility::windowNumber(const AXElement& element) const {
    // Checked before reach, so while window numbers can't be resolved the call neither waits nor
    // takes a fault.
    if (!hasWindowNumber()) {
        return {kAXErrorFailure, 0};
    }
    if (const AXError error = reach("windowNumber", element); error != kAXErrorSuccess) {
        return {error, 0};
    }
    if (!WorldAccessibility::isWindowToken(element.token) || !exists(element)) {
        return {kAXErrorInvalidUIElement, 0};
    }
    const auto number = static_cast<WindowNumber>(element.token);
    // A window can exist and still have no number to give. That is success with 0, so callers must
    // test the number as well as the error.
    return {kAXErrorSuccess, world_.accessibility().hasWindowNumber(number) ? number : 0};
}

// Makes its own checks in place of reach. Creating an observer doesn't wait for the application,
// and the arguments are checked before permission, so a missing callback is reported even when
// permission is missing too.
AXObserverResult SimAccessibility::createObserver(Pid pid, ObserverCallback callback) {
    if (!callback || pid <= 0) {
        return {kAXErrorIllegalArgument, nullptr};
    }
    if (!isProcessTrusted()) {
        return {kAXErrorAPIDisabled, nullptr};
    }
    if (const std::optional<FaultAction> fault =
            world_.faults().take("Accessibility.createObserver", std::to_string(pid))) {
        // A dropped creation is the system's success without an observer.
        if (fault->kind == FaultAction::Kind::drop) {
            return {kAXErrorSuccess, nullptr};
        }
        return {fault->error.code != 0 ? static_cast<AXError>(fault->error.code) : kAXErrorFailure, nullptr};
    }
    if (!world_.windows().isRunning(pid)) {
        return {kAXErrorCannotComplete, nullptr};
    }
    return {kAXErrorSuccess, world_.accessibility().createObserver(pid, std::move(callback))};
}

AXError SimAccessibility::addNotification(const std::shared_ptr<AXObserver>& observer, const AXElement& element,
                                          std::string_view notification) {
    // The cast gives null for a null observer as well as for one of another type. Both are refused
    // before reach, and such a call isn't recorded.
    const auto sim = std::dynamic_pointer_cast<SimAXObserver>(observer);
    if (!sim) {
        return kAXErrorInvalidUIElementObserver;
    }
    AXError error = reach("addNotification", element);
    if (error == kAXErrorSuccess && !exists(element)) {
        error = kAXErrorInvalidUIElement;
    }
    if (error == kAXErrorSuccess) {
        error = world_.accessibility().addNotification(sim, element, notification);
    }
    world_.calls().record("Accessibility", "addNotification",
                          {std::to_string(element.pid), tokenText(element), std::string(notification)},
                          std::to_string(error));
    return error;
}

// Doesn't pass through reach or exists, so the request is handed on even without permission, after
// the application has quit or when the element is gone. It isn't recorded either.
AXError SimAccessibility::removeNotification(const std::shared_ptr<AXObserver>& observer, const AXElement& element,
                                             std::string_view notification) {
    const auto sim = std::dynamic_pointer_cast<SimAXObserver>(observer);
    if (!sim) {
        return kAXErrorInvalidUIElementObserver;
    }
    return world_.accessibility().removeNotification(sim, element, notification);
}

// There is no error to return, so an observer that is null or of another type is ignored silently.
// The same goes for invalidate.
void SimAccessibility::addToRunLoop(const std::shared_ptr<AXObserver>& observer, std::shared_ptr<RunLoop> loop) {
    if (const auto sim = std::dynamic_pointer_cast<SimAXObserver>(observer)) {
        world_.accessibility().install(sim, std::move(loop));
    }
}

void SimAccessibility::invalidate(const std::shared_ptr<AXObserver>& observer) {
    if (const auto sim = std::dynamic_pointer_cast<SimAXObserver>(observer)) {
        world_.accessibility().invalidate(sim);
    }
}

// Reading: attribute values of applications, their windows and their title-bar buttons, one or
// several at a time.

namespace {

// Together with failure this keeps the rule that a success carries a value and an error carries
// none.
AXAttributeResult value(AXValue value) {
    return {kAXErrorSuccess, std::move(value)};
}

AXAttributeResult failure(AXError error) {
    return {error, std::nullopt};
}

// Names the window attribute that leads to the button, whereas buttonSubrole gives what the button
// says of itself.
std::string_view buttonAttributeName(WindowButton button) {
    switch (button) {
    case WindowButton::close:
        return kAXCloseButtonAttribute;
    case WindowButton::minimize:
        return kAXMinimizeButtonAttribute;
    case WindowButton::zoom:
        return kAXZoomButtonAttribute;
    }
    return {};
}

std::string_view buttonSubrole(WindowButton button) {
    switch (button) {
    case WindowButton::close:
        return kAXCloseButtonSubrole;
    case WindowButton::minimize:
        return kAXMinimizeButtonSubrole;
    case WindowButton::zoom:
        return kAXZoomButtonSubrole;
    }
    return {};
}

// Also sets the order in which the buttons appear among a titled window's children.
constexpr std::array kButtons{WindowButton::close, WindowButton::minimize, WindowButton::zoom};

// Any other subrole, an empty one included, reads as a plain window.
std::string roleDescription(std::string_view subrole) {
    if (subrole == kAXDialogSubrole) {
        return "dialog";
    }
    if (subrole == kAXStandardWindowSubrole) {
        return "standard window";
    }
    return "window";
}

} // namespace

AXAttributeResult SimAccessibility::copyAttribute(const AXElement& element, std::string_view attribute) const {
    AXAttributeResult result;
    if (const AXError error = reach("copyAttribute", element); error != kAXErrorSuccess) {
        result = failure(error);
    } else {
        result = read(element, attribute);
    }
    // Failures are recorded as well, with the error but not the value that was read.
    world_.calls().record("Accessibility", "copyAttribute",
                          {std::to_string(element.pid), std::to_string(element.token), std::string(attribute)},
                          std::to_string(result.error));
    return result;
}

// Reaches the application once for the whole batch, so a slow one costs a single wait, where a
// copyAttribute for each name could wait every time.
AXMultipleAttributesResult SimAccessibility::copyMultipleAttributes(const AXElement& element,
                                                                    std::span<const std::string_view> attributes,
                                                                    bool stopOnError) const {
    AXMultipleAttributesResult result;
    result.error = reach("copyMultipleAttributes", element);
    // A missing element fails the call as a whole, with no values. Past this point errors belong
    // to single attributes, and the call stays a success even if every one of them fails.
    if (result.error == kAXErrorSuccess && !exists(element)) {
        result.error = kAXErrorInvalidUIElement;
    }
    if (result.error == kAXErrorSuccess) {
        for (const std::string_view attribute : attributes) {
            result.values.push_back(read(element, attribute));
            // The failed entry is kept as the last one. If the second of three names fails, the
            // result has two values with stopOnError and three without.
            if (stopOnError && result.values.back().error != kAXErrorSuccess) {
                break;
            }
        }
    }
    std::string names;
    // The record lists what was asked for, not what was read, so a batch that stopped early still
    // shows all its names.
    for (const std::string_view attribute : attributes) {
        names += names.empty() ? "" : ",";
        names += attribute;
    }
    world_.calls().record("Accessibility", "copyMultipleAttributes",
                          {std::to_string(element.pid), std::to_string(element.token), names},
                          std::to_string(result.error));
    return result;
}

// An application element counts as existing even when its process isn't running; reach is what
// turns that case down. Windows and buttons must also belong to the element's pid, so a window's
// token paired with another process's pid is missing.
bool SimAccessibility::exists(const AXElement& element) const {
    if (element.token == 0) {
        return true;
    }
    WorldAccessibility& accessibility = world_.accessibility();
    if (WorldAccessibility::isWindowToken(element.token)) {
        const auto window = world_.windows().window(static_cast<WindowNumber>(element.token));
        return window && window->owner == element.pid;
    }
    if (const auto button = accessibility.buttonOf(element.token)) {
        const auto window = world_.windows().window(button->first);
        // Buttons go with the title bar: an element for a button stops existing once its window is
        // no longer titled, even while the window stays open.
        return window && window->owner == element.pid && window->style.titled;
    }
    return accessibility.element(element).has_value();
}

// Finds a value without waiting, taking a fault or recording a call, so other methods can use it
// as a check once reach has passed. The test with exists must come first: the window and button
// branches dereference the window without looking again.
AXAttributeResult SimAccessibility::read(const AXElement& element, std::string_view attribute) const {
    WorldAccessibility& accessibility = world_.accessibility();
    if (!exists(element)) {
        return failure(kAXErrorInvalidUIElement);
    }
    // The pointer tells whether there is an override, and the optional inside tells what it says.
    // Null goes on to the real value, an empty optional makes the attribute unsupported, and a
    // value replaces the real one.
    if (const std::optional<AXValue>* overridden = accessibility.override(element, attribute)) {
        return *overridden ? value(**overridden) : failure(kAXErrorAttributeUnsupported);
    }
    if (element.token == 0) {
        return applicationAttribute(element.pid, attribute);
    }
    if (WorldAccessibility::isWindowToken(element.token)) {
        return windowAttribute(*world_.windows().window(static_cast<WindowNumber>(element.token)), attribute);
    }
    if (const auto button = accessibility.buttonOf(element.token)) {
        return buttonAttribute(*world_.windows().window(button->first), button->second, attribute);
    }
    return addedAttribute(element, attribute);
}

std::vector<AXElement> SimAccessibility::windowsOf(Pid pid) const {
    std::vector<AXElement> elements;
    // Hiding an application empties the whole list, including the extra windows added below and
    // windows that are minimized.
    if (world_.windows().isApplicationHidden(pid)) {
        return elements;
    }
    for (const SimWindow& window : world_.windows().list()) {
        // A window ordered out is no longer one of its application's windows.
        if (window.owner == pid && (window.onScreen || window.minimized)) {
            elements.push_back({pid, window.number});
        }
    }
    for (const AXElement& extra : world_.accessibility().extraWindows(pid)) {
        elements.push_back(extra);
    }
    return elements;
}

AXAttributeResult SimAccessibility::applicationAttribute(Pid pid, std::string_view attribute) const {
    // 0 stands for no main window. The focused and main window attributes then give
    // kAXErrorNoValue, which keeps them apart from names this method doesn't know.
    const WindowNumber main = world_.accessibility().mainWindow(pid);
    if (attribute == kAXRoleAttribute) {
        return value(std::string(kAXApplicationRole));
    }
    if (attribute == kAXRoleDescriptionAttribute) {
        return value(std::string("application"));
    }
    if (attribute == kAXTitleAttribute) {
        const auto process = world_.apps().process(pid);
        return process && process->localizedName ? value(*process->localizedName) : failure(kAXErrorNoValue);
    }
    if (attribute == kAXHiddenAttribute) {
        return value(world_.windows().isApplicationHidden(pid));
    }
    if (attribute == kAXFrontmostAttribute) {
        const auto front = world_.apps().frontmost();
        return value(front && front->processIdentifier == pid);
    }
    if (attribute == kAXWindowsAttribute) {
        return value(windowsOf(pid));
    }
    if (attribute == kAXChildrenAttribute) {
        std::vector<AXElement> children = windowsOf(pid);
        // Added elements whose parent is the application itself, token 0, follow its windows.
        const std::vector<AXElement> added = world_.accessibility().childrenOf({pid, 0});
        children.insert(children.end(), added.begin(), added.end());
        return value(std::move(children));
    }
    // Both names give the same window, whether or not the application is frontmost.
    if (attribute == kAXFocusedWindowAttribute || attribute == kAXMainWindowAttribute) {
        return main != 0 ? value(AXElement{pid, main}) : failure(kAXErrorNoValue);
    }
    return failure(kAXErrorAttributeUnsupported);
}

AXAttributeResult SimAccessibility::windowAttribute(const SimWindow& window, std::string_view attribute) const {
    WorldAccessibility& accessibility = world_.accessibility();
    const AXElement self{window.owner, window.number};
    if (attribute == kAXRoleAttribute) {
        return value(std::string(kAXWindowRole));
    }
    if (attribute == kAXSubroleAttribute) {
        return value(window.subrole);
    }
    if (attribute == kAXRoleDescriptionAttribute) {
        return value(roleDescription(window.subrole));
    }
    if (attribute == kAXTitleAttribute) {
        return value(window.title);
    }
    if (attribute == kAXPositionAttribute) {
        return value(window.frame.origin);
    }
    if (attribute == kAXSizeAttribute) {
        return value(window.frame.size);
    }
    if (attribute == kAXFrameAttribute) {
        return value(window.frame);
    }
    if (attribute == kAXMinimizedAttribute) {
        return value(window.minimized);
    }
    if (attribute == kAXMainAttribute) {
        return value(accessibility.mainWindow(window.owner) == window.number);
    }
    // Main is judged within one application, while focused also needs that application to be
    // frontmost. Two applications can each have a main window at the same time, but only the
    // frontmost one's is focused.
    if (attribute == kAXFocusedAttribute) {
        const auto front = world_.apps().frontmost();
        return value(front && front->processIdentifier == window.owner &&
                     accessibility.mainWindow(window.owner) == window.number);
    }
    if (attribute == kAXParentAttribute) {
        return value(AXElement{window.owner, 0});
    }
    if (attribute == kAXChildrenAttribute) {
        std::vector<AXElement> children;
        // An untitled window lists no buttons here, in step with exists, which would call such
        // elements missing.
        if (window.style.titled) {
            for (const WindowButton button : kButtons) {
                children.push_back({window.owner, accessibility.buttonToken(window.number, button)});
            }
        }
        const std::vector<AXElement> added = accessibility.childrenOf(self);
        children.insert(children.end(), added.begin(), added.end());
        return value(std::move(children));
    }
    // The button names are known for every window, so an untitled one answers that there is no
    // value rather than that the attribute is unsupported.
    for (const WindowButton button : kButtons) {
        if (attribute == buttonAttributeName(button)) {
            if (!window.style.titled) {
                return failure(kAXErrorNoValue);
            }
            return value(AXElement{window.owner, accessibility.buttonToken(window.number, button)});
        }
    }
    return failure(kAXErrorAttributeUnsupported);
}

AXAttributeResult SimAccessibility::buttonAttribute(const SimWindow& window, WindowButton button,
                                                    std::string_view attribute) const {
    // Worked out from the window's frame at each read, so a button follows its window when that
    // moves, with no position of its own to keep in step.
    const Rect frame = windowButtonFrame(window.frame, button);
    if (attribute == kAXRoleAttribute) {
        return value(std::string(kAXButtonRole));
    }
    if (attribute == kAXSubroleAttribute) {
        return value(std::string(buttonSubrole(button)));
    }
    if (attribute == kAXRoleDescriptionAttribute) {
        return value(std::string("button"));
    }
    if (attribute == kAXEnabledAttribute) {
        return value(isWindowButtonEnabled(window.style, button));
    }
    if (attribute == kAXPositionAttribute) {
        return value(frame.origin);
    }
    if (attribute == kAXSizeAttribute) {
        return value(frame.size);
    }
    if (attribute == kAXFrameAttribute) {
        return value(frame);
    }
    if (attribute == kAXParentAttribute) {
        return value(AXElement{window.owner, window.number});
    }
    if (attribute == kAXChildrenAttribute) {
        return value(std::vector<AXElement>{});
    }
    return failure(kAXErrorAttributeUnsupported);
}

AXAttributeResult SimAccessibility::addedAttribute(const AXElement& element, std::string_view attribute) const {
    WorldAccessibility& accessibility = world_.accessibility();
    const std::optional<SimAXElement> added = accessibility.element(element);
    // Looked up anew, so an element that has gone since exists ran is reported as missing instead
    // of being dereferenced.
    if (!added) {
        return failure(kAXErrorInvalidUIElement);
    }
    // Stored attributes come before the computed ones, so an added element can give a parent or
    // children of its own choosing; without them the parent it was added under and its current
    // children are given.
    if (const auto found = added->attributes.find(attribute); found != added->attributes.end()) {
        return value(found->second);
    }
    if (attribute == kAXParentAttribute) {
        return value(added->parent);
    }
    if (attribute == kAXChildrenAttribute) {
        return value(accessibility.childrenOf(element));
    }
    return failure(kAXErrorAttributeUnsupported);
}

} // namespace zelmar::platform::sim
