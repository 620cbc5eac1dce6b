#pragma once

// The live Shortcuts service: reading the library through scripting sessions with Shortcuts
// Events, one piece of work at a time on the scripting queue ("co.orvento.Zelmar.shortcuts"), and
// running shortcuts through the run transport.
//
// ShortcutScriptingSession is one connection for one piece of work: made on the scripting queue,
// with a 30-second (1,800-tick) reply timeout for every event, used by one body and dropped. Its
// steps fail with ShortcutServiceError values or the mapped platform failure; folder names and
// icons degrade (logged, left out) instead of failing.
//
// `performShortcutScripting` runs a body on the scripting queue with the cancellation contract of
// ShortcutService; `makeLiveShortcutService` binds the four operations.

#include "foundation/async/executors/executor.h"
#include "foundation/image/image.h"
#include "items/shortcuts/shortcut_run_transport.h"
#include "items/shortcuts/shortcut_service.h"
#include "platform/system/apple_events.h"
#include "platform/system/image_codec.h"
#include "platform/system/shortcuts.h"

#include <functional>
#include <memory>

namespace zelmar {

inline constexpr std::string_view kShortcutScriptingQueueLabel = "co.orvento.Zelmar.shortcuts";
inline constexpr std::int64_t kShortcutScriptingReplyTimeoutTicks = 1800;

class ShortcutScriptingSession {
public:
    // Fails with `unavailable` when no connection can be made.
    static Expected<ShortcutScriptingSession, Error> create(platform::ShortcutsScripting& scripting,
                                                            const platform::ImageCodec& codec);

    Expected<std::vector<ShortcutReference>, Error> allShortcuts();
    Expected<platform::ScriptingObject, Error> shortcutObject(const std::string& identifier);
    Expected<std::optional<platform::ScriptingValue>, Error> propertyValue(const platform::ScriptingObject& object,
                                                                           platform::FourCharCode code);
    Expected<ShortcutReference, Error> reference(const platform::ScriptingObject& object);
    Expected<Url, Error> editURL(const std::string& identifier);
    Expected<std::optional<Bytes>, Error> iconData(const std::string& identifier, std::int64_t pixelDimension);

private:
    ShortcutScriptingSession(std::unique_ptr<platform::ShortcutsScriptingSession> application,
                             const platform::ImageCodec& codec)
        : application_(std::move(application)), codec_(&codec) {}

    std::optional<Image> imageFromIcon(const platform::ScriptingValue& value) const;

    std::unique_ptr<platform::ShortcutsScriptingSession> application_;
    const platform::ImageCodec* codec_;
};

// PNG bytes of the image's largest representation drawn into a square of the pixel dimension
// (clamped to 1…512); nothing, after the log line "Could not encode shortcut artwork at
// %{public}ld pixels", when that fails.
std::optional<Bytes> encodeShortcutArtwork(const Image& image, std::int64_t pixelDimension,
                                           const platform::ImageCodec& codec);

struct ShortcutScriptingEnvironment {
    std::shared_ptr<platform::ShortcutsScripting> scripting;
    std::shared_ptr<platform::ImageCodec> codec;
    // The serial scripting queue; it must outlive every operation.
    Executor* scriptingQueue = nullptr;
};

template <typename T> using ShortcutScriptingBody = std::function<Expected<T, Error>(ShortcutScriptingSession&)>;

Task<Expected<std::vector<ShortcutReference>, Error>>
performShortcutScripting(ShortcutScriptingEnvironment environment,
                         ShortcutScriptingBody<std::vector<ShortcutReference>> body);
Task<Expected<std::monostate, Error>> performShortcutScripting(ShortcutScriptingEnvironment environment,
                                                               ShortcutScriptingBody<std::monostate> body);
Task<Expected<Url, Error>> performShortcutScripting(ShortcutScriptingEnvironment environment,
                                                    ShortcutScriptingBody<Url> body);
Task<Expected<std::optional<Bytes>, Error>> performShortcutScripting(ShortcutScriptingEnvironment environment,
                                                                     ShortcutScriptingBody<std::optional<Bytes>> body);

ShortcutService makeLiveShortcutService(ShortcutScriptingEnvironment environment,
                                        std::shared_ptr<ShortcutRunTransport> transport,
                                        ShortcutRunTransport::Send send);

} // namespace zelmar
