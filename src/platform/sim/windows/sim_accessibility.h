#pragma once

// SimAccessibility: Accessibility over the simulated Mac's windows (WorldWindows). Window
// elements carry their window number as their token.
//
// - Untrusted (`WorldWindows::setTrusted(false)`): every call answers kAXErrorAPIDisabled.
// - An application element answers AXWindows (its windows on screen and minimized ones; none while
//   it is hidden, and a window ordered out is not listed) and AXHidden; a window element answers
//   AXMinimized. A process that does not run answers kAXErrorCannotComplete, an element that is
//   gone kAXErrorInvalidUIElement, any other attribute kAXErrorAttributeUnsupported.
// - Fault rules on "Accessibility.copyAttribute" and "Accessibility.windowNumber" (argument: the
//   element's pid) answer the rule's error code as the AXError.

#include "platform/windows/accessibility.h"

namespace zelmar::platform::sim {

class World;

class SimAccessibility final : public Accessibility {
public:
    explicit SimAccessibility(World& world) : world_(world) {}

    bool isProcessTrusted() const override;
    AXElement applicationElement(Pid pid) const override { return {pid, 0}; }
    AXError setMessagingTimeout(const AXElement& element, double seconds) override;
    AXAttributeResult copyAttribute(const AXElement& element, std::string_view attribute) const override;
    bool hasWindowNumber() const override;
    AXWindowNumberResult windowNumber(const AXElement& element) const override;

private:
    std::optional<AXError> injected(std::string_view operation, const AXElement& element) const;
    AXAttributeResult applicationAttribute(Pid pid, std::string_view attribute) const;
    AXAttributeResult windowAttribute(const AXElement& element, std::string_view attribute) const;

    World& world_;
};

} // namespace zelmar::platform::sim
