#pragma once

// ShortcutService: the four replaceable operations through which the system lists the Shortcuts
// library, runs a shortcut, gets the address that opens one for editing and fetches its artwork.
// The record owns nothing but its operations and is copied freely; each operation is awaited by
// its caller, resumes in the caller's context and answers a value or an Error. The live service
// (shortcut_scripting.h) does its work on the Shortcuts queues, never on the caller's thread.
//
// Cancellation, for every live operation: a caller already cancelled fails at once with the
// cancellation error and contacts nothing; work still queued when its caller is cancelled fails
// the same way when its turn comes; work under way is not interrupted, but a result that arrives
// for a cancelled caller is dropped for the cancellation error.
//
// ShortcutServiceError is the failures with fixed user texts; it travels as an Error of its own
// domain (`toError`, `shortcutServiceError`). `mapShortcutsEventError` turns the platform's Apple
// event failures into them: -1743 and -1744 permissionDenied, -1712 timedOut (both logged),
// -1728 missing; other codes pass unchanged.

#include "foundation/async/task.h"
#include "foundation/bytes.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"
#include "model/items/shortcut_reference.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar {

enum class ShortcutServiceError { unavailable, missing, permissionDenied, timedOut, invalidResponse };

inline constexpr std::string_view kShortcutServiceErrorDomain = "ZelmarVek.ShortcutServiceError";

// The user text of the failure.
std::string_view description(ShortcutServiceError error);
Error toError(ShortcutServiceError error);
std::optional<ShortcutServiceError> shortcutServiceError(const Error& error);

Error mapShortcutsEventError(const Error& error);

struct ShortcutService {
    std::function<Task<Expected<std::vector<ShortcutReference>, Error>>()> list;
    std::function<Task<Expected<void, Error>>(std::string identifier)> run;
    std::function<Task<Expected<Url, Error>>(std::string identifier)> editURL;
    // PNG bytes at the pixel dimension clamped to 1…512; nothing when the shortcut has no usable icon.
    std::function<Task<Expected<std::optional<Bytes>, Error>>(std::string identifier, std::int64_t pixelDimension)>
        iconData;
};

} // namespace zelmar
