#include "platform/sim/windows/sim_accessibility.h"

#include "platform/sim/windows/world_windows.h"
#include "platform/sim/world.h"

namespace zelmar::platform::sim {

bool SimAccessibility::isProcessTrusted() const {
    return world_.windows().isTrusted();
}

AXError SimAccessibility::setMessagingTimeout(const AXElement&, double) {
    return isProcessTrusted() ? kAXErrorSuccess : kAXErrorAPIDisabled;
}

AXAttributeResult SimAccessibility::copyAttribute(const AXElement& element, std::string_view attribute) const {
    world_.calls().record("Accessibility", "copyAttribute",
                          {std::to_string(element.pid), std::to_string(element.token), std::string(attribute)});
    if (!isProcessTrusted()) {
        return {kAXErrorAPIDisabled, std::nullopt};
    }
    if (const std::optional<AXError> error = injected("Accessibility.copyAttribute", element)) {
        return {*error, std::nullopt};
    }
    if (!world_.windows().isRunning(element.pid)) {
        return {kAXErrorCannotComplete, std::nullopt};
    }
    return element.token == 0 ? applicationAttribute(element.pid, attribute) : windowAttribute(element, attribute);
}

bool SimAccessibility::hasWindowNumber() const {
    return world_.windows().isWindowNumberResolvable();
}

AXWindowNumberResult SimAccessibility::windowNumber(const AXElement& element) const {
    if (!hasWindowNumber()) {
        return {kAXErrorFailure, 0};
    }
    if (!isProcessTrusted()) {
        return {kAXErrorAPIDisabled, 0};
    }
    if (const std::optional<AXError> error = injected("Accessibility.windowNumber", element)) {
        return {*error, 0};
    }
    const auto window = world_.windows().window(static_cast<WindowNumber>(element.token));
    if (element.token == 0 || !window || window->owner != element.pid) {
        return {kAXErrorInvalidUIElement, 0};
    }
    return {kAXErrorSuccess, window->number};
}

std::optional<AXError> SimAccessibility::injected(std::string_view operation, const AXElement& element) const {
    const std::optional<FaultAction> fault = world_.faults().take(operation, std::to_string(element.pid));
    if (!fault) {
        return std::nullopt;
    }
    return fault->error.code != 0 ? static_cast<AXError>(fault->error.code) : kAXErrorFailure;
}

AXAttributeResult SimAccessibility::applicationAttribute(Pid pid, std::string_view attribute) const {
    const bool hidden = world_.windows().isApplicationHidden(pid);
    if (attribute == kAXHiddenAttribute) {
        return {kAXErrorSuccess, AXValue(hidden)};
    }
    if (attribute != kAXWindowsAttribute) {
        return {kAXErrorAttributeUnsupported, std::nullopt};
    }
    std::vector<AXElement> elements;
    if (!hidden) {
        for (const SimWindow& window : world_.windows().list()) {
            // A window ordered out is no longer one of its application's windows.
            if (window.owner == pid && (window.onScreen || window.minimized)) {
                elements.push_back({pid, window.number});
            }
        }
    }
    return {kAXErrorSuccess, AXValue(std::move(elements))};
}

AXAttributeResult SimAccessibility::windowAttribute(const AXElement& element, std::string_view attribute) const {
    const auto window = world_.windows().window(static_cast<WindowNumber>(element.token));
    if (!window || window->owner != element.pid) {
        return {kAXErrorInvalidUIElement, std::nullopt};
    }
    if (attribute == kAXMinimizedAttribute) {
        return {kAXErrorSuccess, AXValue(window->minimized)};
    }
    return {kAXErrorAttributeUnsupported, std::nullopt};
}

} // namespace zelmar::platform::sim
