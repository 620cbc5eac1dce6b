/*
 * Reads shortcuts, their edit URLs and their icons from the Shortcuts scripting application, and
 * assembles the service that offers these along with running. Each request becomes a body posted
 * to the scripting queue, where a session is opened for that body alone; the result returns to the
 * waiting coroutine through a continuation. Inside a session, property reads share one helper that
 * turns event errors into service errors. Running is split in two: a lookup on the scripting
 * queue, then the transport.
 */
#include "items/shortcuts/shortcut_scripting.h"

#include "foundation/async/cancellation_flag.h"
#include "foundation/async/cancellation_handler.h"
#include "foundation/async/continuation.h"
#include "foundation/logging/loggers.h"
#include "foundation/text/text.h"
#include "model/items/icon_image_helpers.h"

#include <algorithm>

namespace zelmar {

namespace {

using platform::ScriptingObject;
using platform::ScriptingValue;
namespace Codes = platform::ShortcutsCodes;

template <typename T> Expected<T, Error> failure(ShortcutServiceError error) {
    return unexpected(toError(error));
}

// Gives null both for an absent value and for one that is not text. The pointer leads into the
// argument, so the optional must stay alive while the text is used.
const std::string* textOf(const std::optional<ScriptingValue>& value) {
    return value ? std::get_if<std::string>(&*value) : nullptr;
}

// For example, 0 becomes 1, 64 stays 64 and 1024 becomes 512.
std::int64_t clampedPixelDimension(std::int64_t pixelDimension) {
    return std::clamp<std::int64_t>(pixelDimension, 1, 512);
}

// Posts the body to the scripting queue and suspends until the job resumes the continuation. Each
// path through the job resumes it exactly once: on cancellation, on a failed session, or with the
// body's result.
template <typename T>
Task<Expected<T, Error>> submitScripting(ShortcutScriptingEnvironment environment, ShortcutScriptingBody<T> body,
                                         std::shared_ptr<CancellationFlag> flag) {
    const auto submit = [&](Continuation<Expected<T, Error>> continuation) {
        // Captured by value, so the job has its own copies and does not depend on this coroutine's
        // frame.
        environment.scriptingQueue->post([environment, body, flag, continuation] {
            // The only point where cancellation stops the work. Once the session is being opened,
            // the body runs to its end and performScripting discards a success afterwards.
            if (flag->isCancelled()) {
                continuation.resume(unexpected(Error::cancelled()));
                return;
            }
            // The session is local to this job, so a body must not keep a reference to it or to
            // anything that depends on it.
            Expected<ShortcutScriptingSession, Error> session =
                ShortcutScriptingSession::create(*environment.scripting, *environment.codec);
            if (!session) {
                continuation.resume(unexpected(std::move(session).error()));
                return;
            }
            continuation.resume(body(*session));
        });
    };
    co_return co_await withCheckedContinuation<Expected<T, Error>>(submit);
}

// Wraps submitScripting with cancellation: a caller already cancelled posts nothing, and one
// cancelled later sets the flag that the job reads before opening its session.
template <typename T>
Task<Expected<T, Error>> performScripting(ShortcutScriptingEnvironment environment, ShortcutScriptingBody<T> body) {
    if (currentTaskIsCancelled()) {
        co_return unexpected(Error::cancelled());
    }
    auto flag = std::make_shared<CancellationFlag>();
    const auto onCancel = [flag] { flag->cancel(); };
    Expected<T, Error> result =
        co_await withCancellationHandler(submitScripting<T>(std::move(environment), std::move(body), flag), onCancel);
    // A success that arrives after cancellation becomes the cancellation error, while a failure
    // keeps its own error.
    if (result && currentTaskIsCancelled()) {
        co_return unexpected(Error::cancelled());
    }
    co_return result;
}

// Does the lookup as a scripting job of its own, which has ended before the transport is asked.
// The scripting queue is therefore not held up while the shortcut runs, however long that takes. A
// failed lookup is returned as it is and nothing is sent.
Task<Expected<void, Error>> runShortcut(ShortcutScriptingEnvironment environment,
                                        std::shared_ptr<ShortcutRunTransport> transport,
                                        ShortcutRunTransport::Send send, std::string identifier) {
    // The lookup proves the shortcut is still in the library before anything is run.
    ShortcutScriptingBody<std::monostate> lookup =
        [identifier](ShortcutScriptingSession& session) -> Expected<std::monostate, Error> {
        auto object = session.shortcutObject(identifier);
        if (!object) {
            return unexpected(std::move(object).error());
        }
        return std::monostate{};
    };
    Expected<std::monostate, Error> found = co_await performScripting(std::move(environment), std::move(lookup));
    if (!found) {
        co_return unexpected(std::move(found).error());
    }
    co_return co_await transport->run(std::move(identifier), std::move(send));
}

} // namespace

Expected<ShortcutScriptingSession, Error> ShortcutScriptingSession::create(platform::ShortcutsScripting& scripting,
                                                                           const platform::ImageCodec& codec) {
    auto application = scripting.openSession(platform::kShortcutsEventsBundleIdentifier);
    // A failed open and a null session are both reported as unavailable; the underlying error is
    // not passed on.
    if (!application || *application == nullptr) {
        return failure<ShortcutScriptingSession>(ShortcutServiceError::unavailable);
    }
    (*application)->setTimeout(kShortcutScriptingReplyTimeoutTicks);
    return ShortcutScriptingSession(std::move(*application), codec);
}

// Either every element yields a reference or the whole list fails; no partial list is returned. An
// empty list of elements is a success with no references.
Expected<std::vector<ShortcutReference>, Error> ShortcutScriptingSession::allShortcuts() {
    std::optional<std::vector<ScriptingValue>> elements = application_->elements(Codes::shortcut);
    // Checked before the value, so that a failed event is reported with its mapped error and not
    // as a mere invalidResponse.
    if (std::optional<Error> eventError = application_->takeEventError()) {
        return unexpected(mapShortcutsEventError(*eventError));
    }
    if (!elements) {
        return failure<std::vector<ShortcutReference>>(ShortcutServiceError::invalidResponse);
    }
    std::vector<ShortcutReference> references;
    for (const ScriptingValue& element : *elements) {
        const ScriptingObject* object = std::get_if<ScriptingObject>(&element);
        if (object == nullptr) {
            return failure<std::vector<ShortcutReference>>(ShortcutServiceError::invalidResponse);
        }
        Expected<ShortcutReference, Error> reference = this->reference(*object);
        if (!reference) {
            return unexpected(std::move(reference).error());
        }
        references.push_back(std::move(*reference));
    }
    // The sort is stable, so shortcuts whose names compare equal keep the order in which the
    // application listed them.
    std::stable_sort(references.begin(), references.end(), [](const ShortcutReference& a, const ShortcutReference& b) {
        return localizedStandardCompare(a.name, b.name) < 0;
    });
    return references;
}

// Separates two cases: an error means the event failed, while an empty optional means it went
// through but gave no value. Callers decide whether an absent value matters to them.
Expected<std::optional<ScriptingValue>, Error> ShortcutScriptingSession::propertyValue(const ScriptingObject& object,
                                                                                       platform::FourCharCode code) {
    std::optional<ScriptingValue> value = application_->property(object, code);
    if (std::optional<Error> eventError = application_->takeEventError()) {
        return unexpected(mapShortcutsEventError(*eventError));
    }
    return value;
}

// The identifier and the name are required, and a missing one fails the reference. The folder is
// optional information, so trouble in reading it never does.
Expected<ShortcutReference, Error> ShortcutScriptingSession::reference(const ScriptingObject& object) {
    auto identifier = propertyValue(object, Codes::uniqueID);
    if (!identifier) {
        return unexpected(std::move(identifier).error());
    }
    const std::string* identifierText = textOf(*identifier);
    // An empty identifier is refused, since shortcutObject could never find the shortcut again by
    // it. An empty name is accepted.
    if (identifierText == nullptr || identifierText->empty()) {
        return failure<ShortcutReference>(ShortcutServiceError::invalidResponse);
    }
    auto name = propertyValue(object, Codes::name);
    if (!name) {
        return unexpected(std::move(name).error());
    }
    const std::string* nameText = textOf(*name);
    if (nameText == nullptr) {
        return failure<ShortcutReference>(ShortcutServiceError::invalidResponse);
    }
    ShortcutReference reference{*identifierText, *nameText};
    // Starts as "no value, no error" and stays so when the shortcut has no folder object. That
    // case leaves folderName unset and logs nothing.
    Expected<std::optional<ScriptingValue>, Error> folderName = std::optional<ScriptingValue>();
    auto folder = propertyValue(object, Codes::folder);
    if (!folder) {
        // The error is kept in folderName instead of being returned, so that failures of the
        // folder read and of the folder's name read meet in the one log call below.
        folderName = unexpected(std::move(folder).error());
    } else if (const ScriptingObject* folderObject = *folder ? std::get_if<ScriptingObject>(&**folder) : nullptr) {
        folderName = propertyValue(*folderObject, Codes::name);
    }
    if (!folderName) {
        Loggers::items.error("Could not load shortcut folder for %{public}s: %{public}@", reference.id,
                             folderName.error());
    } else if (const std::string* text = textOf(*folderName)) {
        reference.folderName = *text;
    }
    return reference;
}

// Getting an object back is not taken as proof that the shortcut exists. Its unique ID is read
// from the application and must equal the requested one exactly; otherwise the result is missing.
// If that read itself fails, its mapped error is returned instead.
Expected<ScriptingObject, Error> ShortcutScriptingSession::shortcutObject(const std::string& identifier) {
    if (identifier.empty()) {
        return failure<ScriptingObject>(ShortcutServiceError::missing);
    }
    const ScriptingValue element = application_->elementWithUniqueID(Codes::shortcut, identifier);
    const ScriptingObject* object = std::get_if<ScriptingObject>(&element);
    if (object == nullptr) {
        return failure<ScriptingObject>(ShortcutServiceError::missing);
    }
    auto found = propertyValue(*object, Codes::uniqueID);
    if (!found) {
        return unexpected(std::move(found).error());
    }
    const std::string* foundIdentifier = textOf(*found);
    if (foundIdentifier == nullptr || *foundIdentifier != identifier) {
        return failure<ScriptingObject>(ShortcutServiceError::missing);
    }
    return *object;
}

// Looks the shortcut up by identifier but builds the URL from its current name, so a rename since
// the reference was stored does no harm.
Expected<Url, Error> ShortcutScriptingSession::editURL(const std::string& identifier) {
    auto object = shortcutObject(identifier);
    if (!object) {
        return unexpected(std::move(object).error());
    }
    auto name = propertyValue(*object, Codes::name);
    if (!name) {
        return unexpected(std::move(name).error());
    }
    const std::string* nameText = textOf(*name);
    if (nameText == nullptr) {
        return failure<Url>(ShortcutServiceError::invalidResponse);
    }
    // The name is encoded because it may hold characters that a query cannot carry; "Morning Walk"
    // gives name=Morning%20Walk.
    auto url = Url::parse("shortcuts://open-shortcut?name=" + percentEncode(*nameText, UrlCharacterSet::queryItem));
    if (!url) {
        return failure<Url>(ShortcutServiceError::invalidResponse);
    }
    return *url;
}

// Accepts an icon in three forms: a finished image, raw bytes, or a descriptor whose bytes are
// used. Both byte forms go through the codec, and a value of another type or bytes that fail to
// decode give no image.
std::optional<Image> ShortcutScriptingSession::imageFromIcon(const ScriptingValue& value) const {
    if (const Image* image = std::get_if<Image>(&value)) {
        return *image;
    }
    const Bytes* bytes = std::get_if<Bytes>(&value);
    if (const auto* descriptor = std::get_if<platform::AppleEventDescriptor>(&value)) {
        bytes = descriptor->bytes();
    }
    if (bytes == nullptr) {
        return std::nullopt;
    }
    auto image = codec_->decode(*bytes);
    return image ? std::optional<Image>(*image) : std::nullopt;
}

// A shortcut without a usable icon is a success holding an empty optional, whereas a failed lookup
// or property read is an error. The artwork cache logs errors itself, so the empty case is logged
// here.
Expected<std::optional<Bytes>, Error> ShortcutScriptingSession::iconData(const std::string& identifier,
                                                                         std::int64_t pixelDimension) {
    auto object = shortcutObject(identifier);
    if (!object) {
        return unexpected(std::move(object).error());
    }
    auto icon = propertyValue(*object, Codes::icon);
    if (!icon) {
        return unexpected(std::move(icon).error());
    }
    std::optional<Image> image = *icon ? imageFromIcon(**icon) : std::nullopt;
    if (!image) {
        Loggers::items.error("Shortcuts returned no usable icon for %{public}s", identifier);
        return std::optional<Bytes>();
    }
    return encodeShortcutArtwork(*image, pixelDimension, *codec_);
}

// Picks the largest representation, draws it into a square bitmap and encodes that as PNG. If a
// step fails the later ones are skipped, and the single check at the end logs it and returns
// nothing.
std::optional<Bytes> encodeShortcutArtwork(const Image& image, std::int64_t pixelDimension,
                                           const platform::ImageCodec& codec) {
    const std::int64_t pixels = clampedPixelDimension(pixelDimension);
    // Points equal pixels, so a request for 64 gives a 64-pixel bitmap measuring 64.0 by 64.0
    // points.
    const auto pointSize = static_cast<double>(pixels);
    std::optional<Bytes> encoded;
    if (std::optional<Image> largest = makeImageFromLargestRepresentation(image)) {
        if (auto bitmap = makeIconBitmapRepresentation(*largest, pixels, pointSize, pointSize)) {
            if (auto png = codec.encodePNG(*bitmap)) {
                encoded = std::move(*png);
            }
        }
    }
    if (!encoded) {
        Loggers::items.error("Could not encode shortcut artwork at %{public}ld pixels", pixels);
    }
    return encoded;
}

// The template above is local to this file, so these overloads are the way in for other code, one
// for each supported result type. T is deduced from the body, and a new result type needs an
// overload of its own.
Task<Expected<std::vector<ShortcutReference>, Error>>
performShortcutScripting(ShortcutScriptingEnvironment environment,
                         ShortcutScriptingBody<std::vector<ShortcutReference>> body) {
    return performScripting(std::move(environment), std::move(body));
}

Task<Expected<std::monostate, Error>> performShortcutScripting(ShortcutScriptingEnvironment environment,
                                                               ShortcutScriptingBody<std::monostate> body) {
    return performScripting(std::move(environment), std::move(body));
}

Task<Expected<Url, Error>> performShortcutScripting(ShortcutScriptingEnvironment environment,
                                                    ShortcutScriptingBody<Url> body) {
    return performScripting(std::move(environment), std::move(body));
}

Task<Expected<std::optional<Bytes>, Error>> performShortcutScripting(ShortcutScriptingEnvironment environment,
                                                                     ShortcutScriptingBody<std::optional<Bytes>> body) {
    return performScripting(std::move(environment), std::move(body));
}

// Each function in the service holds its own copy of the environment, so the service can be copied
// and used after this call returns. The list, edit and icon functions each make one scripting job
// per call.
ShortcutService makeLiveShortcutService(ShortcutScriptingEnvironment environment,
                                        std::shared_ptr<ShortcutRunTransport> transport,
                                        ShortcutRunTransport::Send send) {
    ShortcutService service;
    service.list = [environment] {
        // The result type is spelled out because it cannot be deduced from a lambda.
        return performScripting<std::vector<ShortcutReference>>(
            environment, [](ShortcutScriptingSession& session) { return session.allShortcuts(); });
    };
    // The captured transport is shared by all copies of the service, so their runs count against
    // the same limit.
    service.run = [environment, transport, send](std::string identifier) {
        return runShortcut(environment, transport, send, std::move(identifier));
    };
    service.editURL = [environment](std::string identifier) {
        return performScripting<Url>(
            environment, [identifier](ShortcutScriptingSession& session) { return session.editURL(identifier); });
    };
    service.iconData = [environment](std::string identifier, std::int64_t pixelDimension) {
        return performScripting<std::optional<Bytes>>(environment,
                                                      [identifier, pixelDimension](ShortcutScriptingSession& session) {
                                                          return session.iconData(identifier, pixelDimension);
                                                      });
    };
    return service;
}

} // namespace zelmar
