#pragma once

// ShortcutsScripting: the scripting dictionary of Shortcuts Events, the application that serves
// the Shortcuts library to other programs ("com.apple.shortcuts.events"), as Scripting Bridge
// presents it. Running a shortcut is an Apple event of its own (apple_events.h).
//
// A session is one connection, used by one piece of work on one thread at a time; sessions may
// block their thread while an event waits for its answer (at most the session's timeout).
// - `elements` fetches every element of a class in one event; `property` reads one property in one
//   event. Either answers nothing when the application gave no value.
// - `elementWithUniqueID` only builds the reference to an element (no event is sent); reading a
//   property through it proves the element exists.
// - A failed event answers nothing and records its error, as the scripting delegate's
//   eventDidFail does; `takeEventError` answers the last error nobody has taken and forgets it.

#include "platform/system/apple_events.h"

#include "foundation/bytes.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/image/image.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zelmar::platform {

inline constexpr std::string_view kShortcutsEventsBundleIdentifier = "com.apple.shortcuts.events";

namespace ShortcutsCodes {
inline constexpr FourCharCode shortcut = fourCharCode("srct");
inline constexpr FourCharCode uniqueID = fourCharCode("ID  ");
inline constexpr FourCharCode name = fourCharCode("pnam");
inline constexpr FourCharCode folder = fourCharCode("fldr");
inline constexpr FourCharCode icon = fourCharCode("sico");
inline constexpr FourCharCode run = fourCharCode("run ");
} // namespace ShortcutsCodes

// A reference to an object of the scripting application.
struct ScriptingObject {
    std::string specifier;
    bool operator==(const ScriptingObject&) const = default;
};

// What an event can answer: an object, text, an image, a descriptor, raw bytes or a number.
using ScriptingValue = std::variant<ScriptingObject, std::string, Image, AppleEventDescriptor, Bytes, std::int64_t>;

class ShortcutsScriptingSession {
public:
    virtual ~ShortcutsScriptingSession() = default;

    // How long each event waits for its answer, in ticks of 1/60 second.
    virtual void setTimeout(std::int64_t ticks) = 0;
    virtual std::optional<std::vector<ScriptingValue>> elements(FourCharCode classCode) = 0;
    virtual ScriptingValue elementWithUniqueID(FourCharCode classCode, const std::string& identifier) = 0;
    virtual std::optional<ScriptingValue> property(const ScriptingObject& object, FourCharCode code) = 0;
    virtual std::optional<Error> takeEventError() = 0;
};

class ShortcutsScripting {
public:
    virtual ~ShortcutsScripting() = default;

    // Fails when no connection to the application can be made.
    virtual Expected<std::unique_ptr<ShortcutsScriptingSession>, Error>
    openSession(std::string_view bundleIdentifier) = 0;
};

} // namespace zelmar::platform
