/*
 * Simulates Shortcuts Events: a library of shortcuts that answers scripting queries and run
 * requests. Sessions forward queries to the shared library; run events enter through receiveRun
 * and are answered on the main executor, or held until finishRun. The setters arrange failures
 * that later queries and runs meet. One mutex guards the library and these settings, and it is
 * released before a reply is posted.
 */
#include "platform/sim/system/world_shortcuts.h"

#include "platform/linux/images/linux_image_codec.h"
#include "platform/sim/world.h"

#include <algorithm>

namespace zelmar::platform::sim {

namespace {

// Shortcut X is written "shortcut id X" and its folder "folder of X", which names the shortcut,
// not the folder. WorldShortcuts::property tells them apart by these prefixes.
constexpr std::string_view kShortcutPrefix = "shortcut id ";
constexpr std::string_view kFolderPrefix = "folder of ";

// This text is both logged and matched against the names given to timeOut, so the two must agree
// exactly.
std::string propertyOperation(FourCharCode code) {
    return "property '" + fourCharCodeText(code) + "'";
}

// The shade comes from the identifier's hash, so a shortcut keeps its colour at every size. It
// lies in 40 to 239: remainder 0 gives 40 and 215 in the first two channels.
ImageRepresentation iconBitmap(const std::string& identifier, int pixels) {
    const auto shade = static_cast<std::uint8_t>(std::hash<std::string>{}(identifier) % 200 + 40);
    return *ImageRepresentation::filled(pixels, pixels, {shade, static_cast<std::uint8_t>(255 - shade), 128, 255});
}

} // namespace

// One scripting connection: a view of the library that keeps its own timeout and pending error.
class SimShortcutsSession final : public ShortcutsScriptingSession {
public:
    explicit SimShortcutsSession(WorldShortcuts& shortcuts) : shortcuts_(shortcuts) {}

    void setTimeout(std::int64_t ticks) override { timeoutTicks_ = ticks; }

    std::optional<std::vector<ScriptingValue>> elements(FourCharCode classCode) override {
        // Other classes give an empty list without logging an event.
        if (classCode != ShortcutsCodes::shortcut) {
            return std::vector<ScriptingValue>();
        }
        shortcuts_.recordEvent("elements", timeoutTicks_);
        return shortcuts_.listing(eventError_);
    }

    // The library is not consulted, so an unknown identifier fails only when a property is read.
    ScriptingValue elementWithUniqueID(FourCharCode, const std::string& identifier) override {
        return ScriptingObject{std::string(kShortcutPrefix) + identifier};
    }

    std::optional<ScriptingValue> property(const ScriptingObject& object, FourCharCode code) override {
        shortcuts_.recordEvent(propertyOperation(code), timeoutTicks_);
        return shortcuts_.property(object, code, eventError_);
    }

    // Hands over the pending error and clears it. A later successful query does not clear it.
    std::optional<Error> takeEventError() override { return std::exchange(eventError_, std::nullopt); }

private:
    // Borrowed: the WorldShortcuts must outlive its sessions.
    WorldShortcuts& shortcuts_;
    std::int64_t timeoutTicks_ = 7200;
    std::optional<Error> eventError_;
};

// Duplicates are accepted: remove and rename act on all matches, lookups take the first.
void WorldShortcuts::add(SimShortcut shortcut) {
    std::lock_guard lock(mutex_);
    library_.push_back(std::move(shortcut));
}

void WorldShortcuts::remove(const std::string& identifier) {
    std::lock_guard lock(mutex_);
    std::erase_if(library_, [&](const SimShortcut& shortcut) { return shortcut.identifier == identifier; });
}

void WorldShortcuts::rename(const std::string& identifier, const std::string& name) {
    std::lock_guard lock(mutex_);
    for (SimShortcut& shortcut : library_) {
        if (shortcut.identifier == identifier) {
            shortcut.name = name;
        }
    }
}

void WorldShortcuts::setInstalled(bool installed) {
    std::lock_guard lock(mutex_);
    installed_ = installed;
}

// The code becomes the error of session events and of runs, until allowAutomation. Opening a
// session still works.
void WorldShortcuts::denyAutomation(std::int64_t code) {
    std::lock_guard lock(mutex_);
    deniedCode_ = code;
}

void WorldShortcuts::allowAutomation() {
    std::lock_guard lock(mutex_);
    deniedCode_.reset();
}

// Expects "elements" or a propertyOperation text. The entry is not consumed, so later events of
// that name keep timing out.
void WorldShortcuts::timeOut(const std::string& operation) {
    std::lock_guard lock(mutex_);
    timedOut_.insert(operation);
}

void WorldShortcuts::malformNextListing(ShortcutListingFault fault) {
    std::lock_guard lock(mutex_);
    listingFault_ = fault;
}

void WorldShortcuts::makeFolderUnreadable(const std::string& identifier) {
    std::lock_guard lock(mutex_);
    unreadableFolders_.insert(identifier);
}

// After redirecting A to B, reading the uniqueID of "shortcut id A" gives B.
void WorldShortcuts::redirectLookup(const std::string& identifier, const std::string& other) {
    std::lock_guard lock(mutex_);
    redirects_[identifier] = other;
}

Expected<std::unique_ptr<ShortcutsScriptingSession>, Error>
WorldShortcuts::openSession(std::string_view bundleIdentifier) {
    // isInstalled locks the mutex itself, so it must not be held here.
    const bool available = isInstalled() && bundleIdentifier == kShortcutsEventsBundleIdentifier;
    world_.calls().record("Shortcuts", "openSession", {std::string(bundleIdentifier)}, available ? "" : "unavailable");
    if (!available) {
        return unexpected(Error::osStatus(procNotFound, "Shortcuts Events is not installed."));
    }
    return std::unique_ptr<ShortcutsScriptingSession>(std::make_unique<SimShortcutsSession>(*this));
}

void WorldShortcuts::recordEvent(const std::string& operation, std::int64_t timeoutTicks) {
    world_.calls().record("Shortcuts", "event", {operation, std::to_string(timeoutTicks)});
}

// Call with mutex_ held. Denial is tested first and so wins over a timeout.
std::optional<Error> WorldShortcuts::eventFailure(const std::string& operation) {
    if (deniedCode_) {
        return Error::osStatus(*deniedCode_, "Not authorized to send Apple events to Shortcuts Events.");
    }
    if (timedOut_.contains(operation)) {
        return Error::osStatus(errAETimeout, "AppleEvent timed out.");
    }
    return std::nullopt;
}

// A nullopt with failure set is an event error; the noList fault gives nullopt and leaves failure
// untouched.
std::optional<std::vector<ScriptingValue>> WorldShortcuts::listing(std::optional<Error>& failure) {
    std::lock_guard lock(mutex_);
    if (auto error = eventFailure("elements")) {
        failure = std::move(error);
        return std::nullopt;
    }
    // Taken after the failure check, so a denied or timed-out listing leaves the fault for the
    // next one.
    const std::optional<ShortcutListingFault> fault = std::exchange(listingFault_, std::nullopt);
    if (fault == ShortcutListingFault::noList) {
        return std::nullopt;
    }
    std::vector<ScriptingValue> elements;
    for (std::size_t index = 0; index < library_.size(); ++index) {
        std::string specifier = std::string(kShortcutPrefix) + library_[index].identifier;
        // The markers go on the first shortcut only and are read back by property; with X first,
        // this one gives "shortcut id X#blank-id".
        if (index == 0 && fault == ShortcutListingFault::emptyIdentifier) {
            specifier += "#blank-id";
        } else if (index == 0 && fault == ShortcutListingFault::nonStringName) {
            specifier += "#numeric-name";
        }
        elements.emplace_back(ScriptingObject{std::move(specifier)});
    }
    if (fault == ShortcutListingFault::nonObjectElement) {
        elements.emplace_back(std::string("not an object"));
    }
    return elements;
}

std::optional<ScriptingValue> WorldShortcuts::iconValue(const SimShortcut& shortcut) const {
    const linux_host::LinuxImageCodec codec;
    switch (shortcut.icon) {
    case SimShortcut::Icon::image:
        // Bitmaps of 32 and 64 pixels share one 32 by 32 size, as for normal and double
        // resolution.
        return Image({32, 32}, {iconBitmap(shortcut.identifier, 32).withSize({32, 32}),
                                iconBitmap(shortcut.identifier, 64).withSize({32, 32})});
    case SimShortcut::Icon::descriptor:
        return *AppleEventDescriptor::data(fourCharCode("PNGf"), *codec.encodePNG(iconBitmap(shortcut.identifier, 64)));
    case SimShortcut::Icon::bytes:
        return *codec.encodePNG(iconBitmap(shortcut.identifier, 48));
    case SimShortcut::Icon::undecodableBytes:
        return bytesFromString("not an image");
    case SimShortcut::Icon::otherValue:
        return std::int64_t{7};
    case SimShortcut::Icon::none:
        return std::nullopt;
    }
    return std::nullopt;
}

// Resolves the specifier to a shortcut, then reads the code from it. The specifier must start with
// one of the two prefixes, because the cut relies on their lengths. A nullopt without failure
// means there is no value.
std::optional<ScriptingValue> WorldShortcuts::property(const ScriptingObject& object, FourCharCode code,
                                                       std::optional<Error>& failure) {
    std::lock_guard lock(mutex_);
    if (auto error = eventFailure(propertyOperation(code))) {
        failure = std::move(error);
        return std::nullopt;
    }
    std::string_view specifier = object.specifier;
    const bool isFolder = specifier.starts_with(kFolderPrefix);
    specifier.remove_prefix(isFolder ? kFolderPrefix.size() : kShortcutPrefix.size());
    const bool blankIdentifier = specifier.ends_with("#blank-id");
    const bool numericName = specifier.ends_with("#numeric-name");
    // Without a # the whole text is kept, so X and "X#blank-id" both resolve to X. Identifiers
    // must therefore contain no #.
    std::string identifier(specifier.substr(0, specifier.find('#')));
    // Follows one step only: with A to B and B to C, a lookup of A reads B.
    if (auto redirect = redirects_.find(identifier); redirect != redirects_.end()) {
        identifier = redirect->second;
    }
    auto found = std::find_if(library_.begin(), library_.end(),
                              [&](const SimShortcut& shortcut) { return shortcut.identifier == identifier; });
    if (found == library_.end()) {
        failure = Error::osStatus(errAENoSuchObject, "Can’t get object.");
        return std::nullopt;
    }
    if (isFolder) {
        return code == ShortcutsCodes::name && found->folder ? std::optional<ScriptingValue>(*found->folder)
                                                             : std::nullopt;
    }
    switch (code) {
    case ShortcutsCodes::uniqueID:
        return blankIdentifier ? std::string() : found->identifier;
    case ShortcutsCodes::name:
        return numericName ? ScriptingValue(std::int64_t{12}) : ScriptingValue(found->name);
    case ShortcutsCodes::folder:
        if (unreadableFolders_.contains(found->identifier)) {
            failure = Error::osStatus(errAEEventFailed, "The folder could not be read.");
            return std::nullopt;
        }
        // Uses the redirected identifier, so the folder of A redirected to B is "folder of B".
        return found->folder ? std::optional<ScriptingValue>(ScriptingObject{std::string(kFolderPrefix) + identifier})
                             : std::nullopt;
    case ShortcutsCodes::icon:
        return iconValue(*found);
    default:
        return std::nullopt;
    }
}

// The handler gets a value even for a failed run: the error travels as parameters of the answer.
// Number 0 adds no number parameter; the text is added whenever given.
void WorldShortcuts::reply(AppleEvents::ReplyHandler handler, std::int32_t errorNumber,
                           std::optional<std::string> errorText) {
    AppleEvent answer{fourCharCode("aevt"), fourCharCode("ansr"), {}, kAutoGenerateReturnID, kAnyTransactionID, {}};
    if (errorNumber != 0) {
        answer.setParameter(AECodes::errorNumber, AppleEventDescriptor::int32(errorNumber));
    }
    if (errorText) {
        answer.setParameter(AECodes::errorString, AppleEventDescriptor::string(*errorText));
    }
    world_.mainExecutor().post(world_.guarded(
        [handler = std::move(handler), answer = std::move(answer)] { handler(Expected<AppleEvent, Error>(answer)); }));
}

// Failures take two forms. An uninstalled app or a denial reaches the handler as an Error; an
// unknown shortcut or a failing run arrives as an answer event with error parameters. The branch
// order decides which wins.
void WorldShortcuts::receiveRun(const AppleEvent& event, AppleEvents::ReplyHandler handler) {
    // An absent object or selector is tolerated, so the attempt is still logged and recorded
    // before it is judged.
    const AppleEventDescriptor* target = event.parameter(AECodes::directObject);
    const AppleEventDescriptor* selector = target != nullptr ? target->field(AECodes::seld) : nullptr;
    const std::string identifier = selector != nullptr ? selector->asString().value_or("") : "";
    world_.calls().record("Shortcuts", "run", {identifier});
    std::optional<Error> failure;
    std::optional<std::pair<std::int32_t, std::optional<std::string>>> answer;
    {
        std::lock_guard lock(mutex_);
        receivedRuns_.push_back(identifier);
        auto found = std::find_if(library_.begin(), library_.end(),
                                  [&](const SimShortcut& shortcut) { return shortcut.identifier == identifier; });
        if (!installed_) {
            failure = Error::osStatus(procNotFound, "Shortcuts Events is not running.");
        } else if (deniedCode_) {
            failure = Error::osStatus(*deniedCode_, "Not authorized to send Apple events to Shortcuts Events.");
        } else if (target == nullptr || target->type() != AECodes::objectSpecifier || found == library_.end()) {
            answer.emplace(static_cast<std::int32_t>(errAENoSuchObject), "Can’t get object.");
        } else if (found->run == SimShortcut::Run::hang) {
            // The handler is kept and no reply is posted; finishRun answers it later.
            activeRuns_.push_back(ActiveRun{identifier, std::move(handler)});
            return;
        } else if (found->run == SimShortcut::Run::fail) {
            answer.emplace(found->errorNumber, found->errorText);
        } else {
            answer.emplace(0, std::nullopt);
        }
    }
    if (failure) {
        world_.mainExecutor().post(world_.guarded([handler = std::move(handler), error = std::move(*failure)] {
            handler(Expected<AppleEvent, Error>(unexpected(error)));
        }));
        return;
    }
    reply(std::move(handler), answer->first, answer->second);
}

// Answers all held runs of the identifier, in arrival order, with the same result. If none is
// held, nothing is posted.
void WorldShortcuts::finishRun(const std::string& identifier, std::int32_t errorNumber,
                               std::optional<std::string> errorText) {
    std::vector<AppleEvents::ReplyHandler> finished;
    {
        std::lock_guard lock(mutex_);
        for (auto run = activeRuns_.begin(); run != activeRuns_.end();) {
            if (run->identifier == identifier) {
                finished.push_back(std::move(run->reply));
                // erase returns the next position, so only the other branch advances.
                run = activeRuns_.erase(run);
            } else {
                ++run;
            }
        }
    }
    for (AppleEvents::ReplyHandler& handler : finished) {
        reply(std::move(handler), errorNumber, errorText);
    }
}

bool WorldShortcuts::isInstalled() const {
    std::lock_guard lock(mutex_);
    return installed_;
}

// Includes refused and hanging runs, and returns a copy that can be read without the lock.
std::vector<std::string> WorldShortcuts::receivedRuns() const {
    std::lock_guard lock(mutex_);
    return receivedRuns_;
}

// Counts only hanging runs still waiting for finishRun.
std::size_t WorldShortcuts::activeRunCount() const {
    std::lock_guard lock(mutex_);
    return activeRuns_.size();
}

} // namespace zelmar::platform::sim
