/*
 * Gives each failure of the Shortcuts service its user text and carries it in and out of the
 * general Error type, and sorts raw Apple event errors into those failures. An error built here
 * can be recognised later by its domain, and platform errors that match no case keep their own
 * identity.
 */
#include "items/shortcuts/shortcut_service.h"

#include "foundation/logging/loggers.h"
#include "model/items/errors/enumerated_error.h"
#include "platform/system/apple_events.h"

namespace zelmar {

std::string_view description(ShortcutServiceError error) {
    switch (error) {
    case ShortcutServiceError::unavailable:
        return "Shortcuts could not be reached. Open the Shortcuts app and try again.";
    case ShortcutServiceError::missing:
        return "This shortcut is no longer in your Shortcuts library. Choose another shortcut or remove this item "
               "from the palette.";
    case ShortcutServiceError::permissionDenied:
        return "Allow access to Shortcuts Events in System Settings > Privacy & Security > Automation, then try "
               "again.";
    case ShortcutServiceError::timedOut:
        return "Shortcuts did not respond. Open the Shortcuts app and try again.";
    case ShortcutServiceError::invalidResponse:
        return "Shortcuts returned incomplete information. Please try again.";
    }
    // Reached only for a value outside the enumerators; the switch has no default and answers an
    // empty text then.
    return {};
}

Error toError(ShortcutServiceError error) {
    return enumeratedError(kShortcutServiceErrorDomain, error, std::string(description(error)));
}

std::optional<ShortcutServiceError> shortcutServiceError(const Error& error) {
    // The last argument is the final enumerator of the enum, so it depends on the declaration
    // order there.
    return enumeratedErrorCase(error, kShortcutServiceErrorDomain, ShortcutServiceError::invalidResponse);
}

// Looks at the code alone, not the domain, so pass it only errors that come from Apple events.
Error mapShortcutsEventError(const Error& error) {
    switch (error.code) {
    case platform::errAEEventNotPermitted:
    case platform::errAEEventWouldRequireUserConsent:
        Loggers::items.error("Shortcuts automation permission failed: %{public}@", error);
        return toError(ShortcutServiceError::permissionDenied);
    case platform::errAETimeout:
        Loggers::items.error("Shortcuts Apple event timed out: %{public}@", error);
        return toError(ShortcutServiceError::timedOut);
    case platform::errAENoSuchObject:
        return toError(ShortcutServiceError::missing);
    default:
        // Handed back untouched, so the caller still sees the platform's domain and code.
        return error;
    }
}

} // namespace zelmar
