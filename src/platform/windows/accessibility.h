#pragma once

// Accessibility: the Accessibility client API over other applications' user interfaces, reduced to
// what callers read: an application's windows and hidden state, a window's number and minimized
// state. Every call is safe from any thread and may block up to the element's messaging time-out.
//
// - Results pair a raw AXError (0 for success) with the value, because callers branch on codes:
//   kAXErrorAPIDisabled when this process is not trusted, kAXErrorCannotComplete for a time-out or
//   an application that does not answer.
// - `windowNumber` is a private entry point resolved once; `hasWindowNumber` says whether it was
//   found, and without it every call answers kAXErrorFailure.

#include "platform/identifiers.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zelmar::platform {

using AXError = std::int32_t;

inline constexpr AXError kAXErrorSuccess = 0;
inline constexpr AXError kAXErrorFailure = -25200;
inline constexpr AXError kAXErrorInvalidUIElement = -25202;
inline constexpr AXError kAXErrorCannotComplete = -25204;
inline constexpr AXError kAXErrorAttributeUnsupported = -25205;
inline constexpr AXError kAXErrorAPIDisabled = -25211;
inline constexpr AXError kAXErrorNoValue = -25212;

inline constexpr std::string_view kAXWindowsAttribute = "AXWindows";
inline constexpr std::string_view kAXHiddenAttribute = "AXHidden";
inline constexpr std::string_view kAXMinimizedAttribute = "AXMinimized";

// A handle on one element of one application: the application element itself (token 0) or one
// of its user-interface elements. Equal handles name the same element.
struct AXElement {
    Pid pid = 0;
    std::uint64_t token = 0;

    bool operator==(const AXElement&) const = default;
    std::size_t hash() const;
};

using AXValue = std::variant<bool, std::int64_t, double, std::string, AXElement, std::vector<AXElement>>;

struct AXAttributeResult {
    AXError error = kAXErrorSuccess;
    std::optional<AXValue> value;
};

struct AXWindowNumberResult {
    AXError error = kAXErrorSuccess;
    WindowNumber number = 0;
};

class Accessibility {
public:
    virtual ~Accessibility() = default;

    // Never prompts.
    virtual bool isProcessTrusted() const = 0;
    virtual AXElement applicationElement(Pid pid) const = 0;
    // Bounds how long later calls on the element wait for its application (seconds).
    virtual AXError setMessagingTimeout(const AXElement& element, double seconds) = 0;
    virtual AXAttributeResult copyAttribute(const AXElement& element, std::string_view attribute) const = 0;
    virtual bool hasWindowNumber() const = 0;
    virtual AXWindowNumberResult windowNumber(const AXElement& element) const = 0;
};

} // namespace zelmar::platform
