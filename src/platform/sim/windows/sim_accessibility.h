#pragma once

// SimAccessibility: Accessibility over the simulated Mac: a view of its windows (WorldWindows),
// their native minimizing (WorldMinimizing) and what its applications answer (WorldAccessibility).
//
// - Not trusted (WorldPermissions): every call answers kAXErrorAPIDisabled.
// - A call waits for the element's application as WorldAccessibility says (latency, hang) up to
//   the element's time-out, then answers kAXErrorCannotComplete. A process that does not run
//   answers kAXErrorCannotComplete, an element that is gone kAXErrorInvalidUIElement, an attribute
//   the element lacks kAXErrorAttributeUnsupported, one without a value kAXErrorNoValue.
// - The application element: AXRole, AXTitle, AXWindows (its windows on screen and minimized ones
//   and the extra elements, none while it is hidden; a window ordered out is not listed), AXHidden
//   and AXFrontmost (both settable), AXFocusedWindow, AXMainWindow, AXChildren.
// - A window: AXRole, AXSubrole, AXRoleDescription, AXTitle, AXPosition and AXSize (window-server
//   space; settable), AXMinimized (settable unless its style or WorldAccessibility says not:
//   setting it minimizes or restores natively), AXMain and AXFocused (setting either raises it),
//   AXParent, AXChildren and its buttons (AXCloseButton, AXMinimizeButton, AXZoomButton, or no value
//   without a title bar); action AXRaise.
// - A button: AXRole, AXSubrole, AXEnabled, AXPosition, AXSize, AXParent; AXPress does what a
//   click on it does.
// - Elements an application added answer their own attributes, actions (recorded) and children.
// - Fault rules on "Accessibility.<operation>" (argument: the element's pid) answer the rule's
//   error code as the AXError. Reads and actions are logged.

#include "platform/sim/windows/window_chrome.h"
#include "platform/windows/accessibility.h"

namespace zelmar::platform::sim {

class World;
struct SimWindow;

class SimAccessibility final : public Accessibility {
public:
    explicit SimAccessibility(World& world) : world_(world) {}

    bool isProcessTrusted() const override;
    AXElement applicationElement(Pid pid) const override { return {pid, 0}; }
    AXPidResult pid(const AXElement& element) const override;
    AXError setMessagingTimeout(const AXElement& element, double seconds) override;
    AXAttributeResult copyAttribute(const AXElement& element, std::string_view attribute) const override;
    AXMultipleAttributesResult copyMultipleAttributes(const AXElement& element,
                                                      std::span<const std::string_view> attributes,
                                                      bool stopOnError) const override;
    AXSettableResult isAttributeSettable(const AXElement& element, std::string_view attribute) const override;
    AXError setAttribute(const AXElement& element, std::string_view attribute, const AXValue& value) override;
    AXActionNamesResult copyActionNames(const AXElement& element) const override;
    AXError performAction(const AXElement& element, std::string_view action) override;
    AXElementResult elementAtPosition(const AXElement& application, Point point) const override;
    bool hasWindowNumber() const override;
    AXWindowNumberResult windowNumber(const AXElement& element) const override;
    AXObserverResult createObserver(Pid pid, ObserverCallback callback) override;
    AXError addNotification(const std::shared_ptr<AXObserver>& observer, const AXElement& element,
                            std::string_view notification) override;
    AXError removeNotification(const std::shared_ptr<AXObserver>& observer, const AXElement& element,
                               std::string_view notification) override;
    void addToRunLoop(const std::shared_ptr<AXObserver>& observer, std::shared_ptr<RunLoop> loop) override;
    void invalidate(const std::shared_ptr<AXObserver>& observer) override;

private:
    // The error every call on the element answers before its application is asked (trust, faults,
    // a process that does not run, a slow one), after waiting as long as the application makes it.
    AXError reach(std::string_view operation, const AXElement& element) const;
    bool exists(const AXElement& element) const;
    AXAttributeResult read(const AXElement& element, std::string_view attribute) const;
    std::vector<AXElement> windowsOf(Pid pid) const;
    AXAttributeResult applicationAttribute(Pid pid, std::string_view attribute) const;
    AXAttributeResult windowAttribute(const SimWindow& window, std::string_view attribute) const;
    AXAttributeResult buttonAttribute(const SimWindow& window, WindowButton button, std::string_view attribute) const;
    AXAttributeResult addedAttribute(const AXElement& element, std::string_view attribute) const;
    bool settable(const AXElement& element, std::string_view attribute) const;
    AXError apply(const AXElement& element, std::string_view attribute, const AXValue& value);
    std::vector<std::string> actionsOf(const AXElement& element) const;

    World& world_;
};

} // namespace zelmar::platform::sim
