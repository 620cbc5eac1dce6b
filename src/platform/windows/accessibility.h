#pragma once

// Accessibility: the Accessibility client API over other applications' user interfaces, the Dock
// included: elements, their attributes, actions and notifications.
//
// - Results pair a raw AXError (0 for success) with the value, because callers branch on codes:
//   kAXErrorAPIDisabled when this process is not trusted, kAXErrorCannotComplete when the
//   application does not answer within the element's messaging time-out, kAXErrorInvalidUIElement
//   for an element that is gone, kAXErrorAttributeUnsupported, kAXErrorNoValue …
// - Every call is safe from any thread and blocks at most the element's messaging time-out
//   (`setMessagingTimeout`; the application element's time-out serves its elements that have
//   none; 0 restores the system's default). Call it off the main thread where the time-out is long.
// - `copyMultipleAttributes` reads several attributes in one round trip; each slot has its own
//   error, and with `stopOnError` the slots after the first failed one are left out.
// - Values are loosely typed (AXValue): a Boolean is not a number, a URL is not its text.
// - Observers: `createObserver(pid, callback)` answers an observer for one application; it hears
//   nothing until `addToRunLoop` puts its source on a run loop (null: the main thread's). Each
//   notification added for an element (`addNotification`; on the application element it covers
//   every element of the application) then reaches the callback on that loop's thread, in the
//   order the application posted them. `invalidate` stops it for good.
// - `AXElement` is a value: equal handles name the same element (`hash` for maps).
// - `windowNumber` is a private entry point resolved once; `hasWindowNumber` says whether it was
//   found, and without it every call answers kAXErrorFailure.

#include "platform/identifiers.h"

#include "foundation/async/executors/run_loop.h"
#include "foundation/geometry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zelmar::platform {

using AXError = std::int32_t;

inline constexpr AXError kAXErrorSuccess = 0;
inline constexpr AXError kAXErrorFailure = -25200;
inline constexpr AXError kAXErrorIllegalArgument = -25201;
inline constexpr AXError kAXErrorInvalidUIElement = -25202;
inline constexpr AXError kAXErrorInvalidUIElementObserver = -25203;
inline constexpr AXError kAXErrorCannotComplete = -25204;
inline constexpr AXError kAXErrorAttributeUnsupported = -25205;
inline constexpr AXError kAXErrorActionUnsupported = -25206;
inline constexpr AXError kAXErrorNotificationUnsupported = -25207;
inline constexpr AXError kAXErrorNotImplemented = -25208;
inline constexpr AXError kAXErrorNotificationAlreadyRegistered = -25209;
inline constexpr AXError kAXErrorNotificationNotRegistered = -25210;
inline constexpr AXError kAXErrorAPIDisabled = -25211;
inline constexpr AXError kAXErrorNoValue = -25212;

// The time-out an element has until it is given one (seconds).
inline constexpr double kAXDefaultMessagingTimeout = 6;

inline constexpr std::string_view kAXRoleAttribute = "AXRole";
inline constexpr std::string_view kAXSubroleAttribute = "AXSubrole";
inline constexpr std::string_view kAXRoleDescriptionAttribute = "AXRoleDescription";
inline constexpr std::string_view kAXTitleAttribute = "AXTitle";
inline constexpr std::string_view kAXURLAttribute = "AXURL";
inline constexpr std::string_view kAXStatusLabelAttribute = "AXStatusLabel";
inline constexpr std::string_view kAXChildrenAttribute = "AXChildren";
inline constexpr std::string_view kAXParentAttribute = "AXParent";
inline constexpr std::string_view kAXWindowsAttribute = "AXWindows";
inline constexpr std::string_view kAXHiddenAttribute = "AXHidden";
inline constexpr std::string_view kAXFrontmostAttribute = "AXFrontmost";
inline constexpr std::string_view kAXFocusedWindowAttribute = "AXFocusedWindow";
inline constexpr std::string_view kAXMainWindowAttribute = "AXMainWindow";
inline constexpr std::string_view kAXMainAttribute = "AXMain";
inline constexpr std::string_view kAXFocusedAttribute = "AXFocused";
inline constexpr std::string_view kAXMinimizedAttribute = "AXMinimized";
inline constexpr std::string_view kAXMinimizeButtonAttribute = "AXMinimizeButton";
inline constexpr std::string_view kAXCloseButtonAttribute = "AXCloseButton";
inline constexpr std::string_view kAXZoomButtonAttribute = "AXZoomButton";
inline constexpr std::string_view kAXEnabledAttribute = "AXEnabled";
inline constexpr std::string_view kAXPositionAttribute = "AXPosition";
inline constexpr std::string_view kAXSizeAttribute = "AXSize";
inline constexpr std::string_view kAXFrameAttribute = "AXFrame";

inline constexpr std::string_view kAXApplicationRole = "AXApplication";
inline constexpr std::string_view kAXWindowRole = "AXWindow";
inline constexpr std::string_view kAXButtonRole = "AXButton";
inline constexpr std::string_view kAXStandardWindowSubrole = "AXStandardWindow";
inline constexpr std::string_view kAXDialogSubrole = "AXDialog";
inline constexpr std::string_view kAXCloseButtonSubrole = "AXCloseButton";
inline constexpr std::string_view kAXMinimizeButtonSubrole = "AXMinimizeButton";
inline constexpr std::string_view kAXZoomButtonSubrole = "AXZoomButton";

inline constexpr std::string_view kAXPressAction = "AXPress";
inline constexpr std::string_view kAXRaiseAction = "AXRaise";
inline constexpr std::string_view kAXShowMenuAction = "AXShowMenu";
inline constexpr std::string_view kAXCancelAction = "AXCancel";

inline constexpr std::string_view kAXWindowCreatedNotification = "AXWindowCreated";
inline constexpr std::string_view kAXFocusedWindowChangedNotification = "AXFocusedWindowChanged";
inline constexpr std::string_view kAXMainWindowChangedNotification = "AXMainWindowChanged";
inline constexpr std::string_view kAXApplicationShownNotification = "AXApplicationShown";
inline constexpr std::string_view kAXApplicationHiddenNotification = "AXApplicationHidden";
inline constexpr std::string_view kAXApplicationActivatedNotification = "AXApplicationActivated";
inline constexpr std::string_view kAXApplicationDeactivatedNotification = "AXApplicationDeactivated";
inline constexpr std::string_view kAXWindowMiniaturizedNotification = "AXWindowMiniaturized";
inline constexpr std::string_view kAXWindowDeminiaturizedNotification = "AXWindowDeminiaturized";
inline constexpr std::string_view kAXUIElementDestroyedNotification = "AXUIElementDestroyed";
inline constexpr std::string_view kAXMovedNotification = "AXMoved";
inline constexpr std::string_view kAXResizedNotification = "AXResized";
inline constexpr std::string_view kAXTitleChangedNotification = "AXTitleChanged";
inline constexpr std::string_view kAXValueChangedNotification = "AXValueChanged";
inline constexpr std::string_view kAXCreatedNotification = "AXCreated";
inline constexpr std::string_view kAXFocusedUIElementChangedNotification = "AXFocusedUIElementChanged";
inline constexpr std::string_view kAXMenuOpenedNotification = "AXMenuOpened";
inline constexpr std::string_view kAXMenuClosedNotification = "AXMenuClosed";

// A handle on one element of one application: the application element itself (token 0) or one
// of its user-interface elements. Equal handles name the same element.
struct AXElement {
    Pid pid = 0;
    std::uint64_t token = 0;

    bool operator==(const AXElement&) const = default;
    std::size_t hash() const;
};

struct AXElementHash {
    std::size_t operator()(const AXElement& element) const { return element.hash(); }
};

// A URL value, as opposed to the text of one (which comes as a string).
struct AXURL {
    std::string absoluteString;

    bool operator==(const AXURL&) const = default;
};

// Positions and frames are in window-server space (top left origin, y down), as the API gives them.
using AXValue =
    std::variant<bool, std::int64_t, double, std::string, AXURL, AXElement, std::vector<AXElement>, Point, Size, Rect>;

struct AXAttributeResult {
    AXError error = kAXErrorSuccess;
    std::optional<AXValue> value;

    bool operator==(const AXAttributeResult&) const = default;
};

struct AXMultipleAttributesResult {
    AXError error = kAXErrorSuccess;
    // One per attribute asked for, in order (fewer after a failed slot with `stopOnError`).
    std::vector<AXAttributeResult> values;
};

struct AXSettableResult {
    AXError error = kAXErrorSuccess;
    bool settable = false;
};

struct AXActionNamesResult {
    AXError error = kAXErrorSuccess;
    std::vector<std::string> names;
};

struct AXElementResult {
    AXError error = kAXErrorSuccess;
    std::optional<AXElement> element;
};

struct AXPidResult {
    AXError error = kAXErrorSuccess;
    Pid pid = 0;
};

struct AXWindowNumberResult {
    AXError error = kAXErrorSuccess;
    WindowNumber number = 0;
};

// An observer of one application's notifications; the facility that made it reads it.
class AXObserver {
public:
    virtual ~AXObserver() = default;
};

struct AXObserverResult {
    AXError error = kAXErrorSuccess;
    std::shared_ptr<AXObserver> observer;
};

class Accessibility {
public:
    // The element the notification is about, and its name.
    using ObserverCallback = std::function<void(const AXElement& element, std::string_view notification)>;

    virtual ~Accessibility() = default;

    // Never prompts.
    virtual bool isProcessTrusted() const = 0;
    virtual AXElement applicationElement(Pid pid) const = 0;
    virtual AXPidResult pid(const AXElement& element) const = 0;
    // Bounds how long later calls on the element wait for its application (seconds).
    virtual AXError setMessagingTimeout(const AXElement& element, double seconds) = 0;

    virtual AXAttributeResult copyAttribute(const AXElement& element, std::string_view attribute) const = 0;
    virtual AXMultipleAttributesResult copyMultipleAttributes(const AXElement& element,
                                                              std::span<const std::string_view> attributes,
                                                              bool stopOnError = false) const = 0;
    virtual AXSettableResult isAttributeSettable(const AXElement& element, std::string_view attribute) const = 0;
    virtual AXError setAttribute(const AXElement& element, std::string_view attribute, const AXValue& value) = 0;
    virtual AXActionNamesResult copyActionNames(const AXElement& element) const = 0;
    virtual AXError performAction(const AXElement& element, std::string_view action) = 0;
    // The deepest element of the application at a window-server point.
    virtual AXElementResult elementAtPosition(const AXElement& application, Point point) const = 0;

    virtual bool hasWindowNumber() const = 0;
    virtual AXWindowNumberResult windowNumber(const AXElement& element) const = 0;

    virtual AXObserverResult createObserver(Pid pid, ObserverCallback callback) = 0;
    virtual AXError addNotification(const std::shared_ptr<AXObserver>& observer, const AXElement& element,
                                    std::string_view notification) = 0;
    virtual AXError removeNotification(const std::shared_ptr<AXObserver>& observer, const AXElement& element,
                                       std::string_view notification) = 0;
    virtual void addToRunLoop(const std::shared_ptr<AXObserver>& observer, std::shared_ptr<RunLoop> loop) = 0;
    virtual void invalidate(const std::shared_ptr<AXObserver>& observer) = 0;
};

} // namespace zelmar::platform
