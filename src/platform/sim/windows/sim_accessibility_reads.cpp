// The reading half of the simulated Accessibility: attribute values of applications, their windows
// and their title-bar buttons, one or several at a time.

#include "platform/sim/windows/sim_accessibility.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/system/permissions/world_permissions.h"
#include "platform/sim/windows/window_chrome.h"
#include "platform/sim/windows/world_accessibility.h"
#include "platform/sim/windows/world_minimizing.h"
#include "platform/sim/windows/world_window_actions.h"
#include "platform/sim/windows/world_windows.h"
#include "platform/sim/world.h"

#include "foundation/async/executors/main_thread.h"

#include <algorithm>
#include <array>

namespace zelmar::platform::sim {

namespace {

// Pairs a value with kAXErrorSuccess, as failure() pairs an error with no value. Results built
// through these two hold a value exactly when their error is kAXErrorSuccess.
AXAttributeResult value(AXValue value) {
    return {kAXErrorSuccess, std::move(value)};
}

AXAttributeResult failure(AXError error) {
    return {error, std::nullopt};
}

// windowAttribute() compares the asked name with these to find which button is meant. The empty
// name after the switch is reached only by a value outside the three cases.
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

// This order is also the order of the buttons in a window's AXChildren.
constexpr std::array kButtons{WindowButton::close, WindowButton::minimize, WindowButton::zoom};

// Only two subroles have words of their own; any other, an empty one included, reads as plain
// "window".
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

// Asks reach() first, which may wait and whose error ends the call before the element is looked
// at. The record is written after that wait and holds the error code, not the value: reading
// AXTitle of application 42 logs "42", "0", "AXTitle" and, on success, "0".
AXAttributeResult SimAccessibility::copyAttribute(const AXElement& element, std::string_view attribute) const {
    AXAttributeResult result;
    if (const AXError error = reach("copyAttribute", element); error != kAXErrorSuccess) {
        result = failure(error);
    } else {
        result = read(element, attribute);
    }
    world_.calls().record("Accessibility", "copyAttribute",
                          {std::to_string(element.pid), std::to_string(element.token), std::string(attribute)},
                          std::to_string(result.error));
    return result;
}

// Reaches the application once for the whole batch, so its delay and fault rules count once, not
// per attribute. Values stand in the order asked, each with its own error, and result.error stays
// kAXErrorSuccess even when single attributes fail.
AXMultipleAttributesResult SimAccessibility::copyMultipleAttributes(const AXElement& element,
                                                                    std::span<const std::string_view> attributes,
                                                                    bool stopOnError) const {
    AXMultipleAttributesResult result;
    result.error = reach("copyMultipleAttributes", element);
    // An element that is gone fails the whole call with no values. Without this check read() would
    // give the error once per attribute while the call itself reported success.
    if (result.error == kAXErrorSuccess && !exists(element)) {
        result.error = kAXErrorInvalidUIElement;
    }
    if (result.error == kAXErrorSuccess) {
        for (const std::string_view attribute : attributes) {
            result.values.push_back(read(element, attribute));
            // The failing entry is already in the list when the loop stops. With three attributes
            // of which the second is unsupported, stopOnError leaves two entries, the last one the
            // error; otherwise there are three.
            if (stopOnError && result.values.back().error != kAXErrorSuccess) {
                break;
            }
        }
    }
    // The log names everything that was asked, also the attributes after an early stop or a failed
    // reach().
    std::string names;
    for (const std::string_view attribute : attributes) {
        names += names.empty() ? "" : ",";
        names += attribute;
    }
    world_.calls().record("Accessibility", "copyMultipleAttributes",
                          {std::to_string(element.pid), std::to_string(element.token), names},
                          std::to_string(result.error));
    return result;
}

// Tells the four kinds of element apart by token: 0 is the application, a window token is the
// window number itself, a button token leads to its window, and the rest are added elements. An
// application element counts as existing here whether or not its process runs; that is left to
// reach(). The owner must match the element's pid, so a valid window number under another pid does
// not exist.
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
        // A button lives only as long as its window has a title bar. If the window loses it, a
        // token handed out earlier becomes invalid.
        const auto window = world_.windows().window(button->first);
        return window && window->owner == element.pid && window->style.titled;
    }
    return accessibility.element(element).has_value();
}

// The order matters: existence first, then overrides, then the real state. An override therefore
// replaces the value of any kind of element, but cannot bring back one that is gone.
AXAttributeResult SimAccessibility::read(const AXElement& element, std::string_view attribute) const {
    WorldAccessibility& accessibility = world_.accessibility();
    if (!exists(element)) {
        return failure(kAXErrorInvalidUIElement);
    }
    // There are three answers here. A null pointer means no override, so the real state is read; a
    // pointer to an empty optional makes the attribute unsupported; a pointer to a value answers
    // that value.
    if (const std::optional<AXValue>* overridden = accessibility.override(element, attribute)) {
        return *overridden ? value(**overridden) : failure(kAXErrorAttributeUnsupported);
    }
    if (element.token == 0) {
        return applicationAttribute(element.pid, attribute);
    }
    if (WorldAccessibility::isWindowToken(element.token)) {
        // The window lookup is dereferenced unchecked because exists() has just found this window;
        // the button branch below relies on the same check. Both need it to stay ahead of them.
        return windowAttribute(*world_.windows().window(static_cast<WindowNumber>(element.token)), attribute);
    }
    if (const auto button = accessibility.buttonOf(element.token)) {
        return buttonAttribute(*world_.windows().window(button->first), button->second, attribute);
    }
    return addedAttribute(element, attribute);
}

// Lists server windows in the server's own order, then the extra elements. Hiding the application
// empties the whole list, extras included. A minimized window is listed although it is not on
// screen.
std::vector<AXElement> SimAccessibility::windowsOf(Pid pid) const {
    std::vector<AXElement> elements;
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
    const WindowNumber main = world_.accessibility().mainWindow(pid);
    if (attribute == kAXRoleAttribute) {
        return value(std::string(kAXApplicationRole));
    }
    if (attribute == kAXRoleDescriptionAttribute) {
        return value(std::string("application"));
    }
    if (attribute == kAXTitleAttribute) {
        // A pid without a process and a process without a localized name give the same answer,
        // kAXErrorNoValue.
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
    // Windows come first, then the elements added directly under the application. Hiding the
    // application removes only the first part, so added children can still be listed.
    if (attribute == kAXChildrenAttribute) {
        std::vector<AXElement> children = windowsOf(pid);
        const std::vector<AXElement> added = world_.accessibility().childrenOf({pid, 0});
        children.insert(children.end(), added.begin(), added.end());
        return value(std::move(children));
    }
    // Both attributes give the same window, and do so even when the application is not in front.
    // Number 0 stands for no main window and must not be turned into an element, since token 0
    // would name the application itself.
    if (attribute == kAXFocusedWindowAttribute || attribute == kAXMainWindowAttribute) {
        return main != 0 ? value(AXElement{pid, main}) : failure(kAXErrorNoValue);
    }
    return failure(kAXErrorAttributeUnsupported);
}

// Answers from the window passed in, except for main, focus, button tokens and added children,
// which are looked up in the world at the time of the call.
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
    // Focus needs both the main window and the frontmost application. If applications 10 and 20
    // each have a main window and 10 is in front, both windows answer true for AXMain but only the
    // one of 10 answers true for AXFocused.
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
        // The same title-bar condition stands in exists(), so the buttons listed here are ones
        // that read() will accept. A window without a title bar lists only its added children.
        if (window.style.titled) {
            for (const WindowButton button : kButtons) {
                children.push_back({window.owner, accessibility.buttonToken(window.number, button)});
            }
        }
        const std::vector<AXElement> added = accessibility.childrenOf(self);
        children.insert(children.end(), added.begin(), added.end());
        return value(std::move(children));
    }
    for (const WindowButton button : kButtons) {
        if (attribute == buttonAttributeName(button)) {
            // The attribute is known but there is no button to give, hence kAXErrorNoValue.
            // kAXErrorAttributeUnsupported is kept for names that match nothing.
            if (!window.style.titled) {
                return failure(kAXErrorNoValue);
            }
            return value(AXElement{window.owner, accessibility.buttonToken(window.number, button)});
        }
    }
    return failure(kAXErrorAttributeUnsupported);
}

// The button has no stored position: its frame is worked out from the window's current frame on
// each read, so it follows the window when that moves or resizes.
AXAttributeResult SimAccessibility::buttonAttribute(const SimWindow& window, WindowButton button,
                                                    std::string_view attribute) const {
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
    // A button answers an empty list, not an error, so a walk down the tree ends here normally.
    if (attribute == kAXChildrenAttribute) {
        return value(std::vector<AXElement>{});
    }
    return failure(kAXErrorAttributeUnsupported);
}

// The element's own attributes are looked up first, so a stored AXParent or AXChildren wins over
// the parent and children worked out below.
AXAttributeResult SimAccessibility::addedAttribute(const AXElement& element, std::string_view attribute) const {
    WorldAccessibility& accessibility = world_.accessibility();
    const std::optional<SimAXElement> added = accessibility.element(element);
    if (!added) {
        return failure(kAXErrorInvalidUIElement);
    }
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
