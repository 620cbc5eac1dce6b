/*
 * Imitates dynamic loading: opening a library path yields a handle, and looking up a name through
 * that handle yields a constant or a callable. The callables answer from copies of the World's
 * applications, refreshed on each change, together with entries and overrides set by hand. Tables,
 * handles and schedules are guarded by one mutex, which is released before notifications are
 * posted or the process manager is called. Objects come from the factory, which fills the tables
 * and subscribes to changes before anyone can use them.
 */
#include "platform/sim/apps/sim_private_application_services.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/world.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace zelmar::platform::sim {

namespace {

constexpr std::string_view kFacility = "PrivateApplicationServices";
// Posted after the process table was refreshed, with neither data nor a serial number, so a
// listener has to query again to learn what changed.
constexpr std::uint32_t kGeneralChangeCode = 256;
constexpr std::uint32_t kAttentionCode = 563;
// Shared by auditToken, which writes the process identifier at this offset, and the
// audit_token_to_pid symbol, which reads it back. Both must use the same offset and the same Pid
// size.
constexpr std::size_t kAuditTokenPidOffset = 20;

// Every exported key of the framework, with the string its variable holds.
constexpr std::array<std::string_view, 13> kKeySymbols = {
    "_kLSAuditTokenKey",
    "_kLSApplicationTypeKey",
    "_kLSApplicationForegroundTypeKey",
    "_kLSBundlePathKey",
    "_kLSDisplayNameKey",
    "_kLSExecutablePathKey",
    "_kLSApplicationIsHiddenKey",
    "_kLSApplicationInStoppedStateKey",
    "_kLSApplicationDesiresAttentionKey",
    "_kLSApplicationCopyMatchingApplicationsIncludeExitedApplicationsKey",
    "_kLSApplicationExitedButHasRemainingCoalitionPIDsOrNonForegroundChildrenApplicationsKey",
    "_kLSApplicationCoalitionIDKey",
    "_kLSPIDKey",
};

// The key's string: its symbol name without the leading underscore.
std::string keyString(std::string_view symbol) {
    // For example "_kLSPIDKey" becomes "kLSPIDKey". The symbol must not be empty, since substr(1)
    // throws on an empty view. processInformation spells its keys in this shortened form.
    return std::string(symbol.substr(1));
}

std::string applicationType(ActivationPolicy policy) {
    switch (policy) {
    case ActivationPolicy::regular:
        return "Foreground";
    case ActivationPolicy::accessory:
        return "UIElement";
    case ActivationPolicy::prohibited:
        return "BackgroundOnly";
    }
    // Reached only by a value outside the enumerators, which is then reported like a regular
    // application.
    return "Foreground";
}

// Writes high and low only when both parts are present, are integers and fit 32 bits; on false the
// caller's values stay untouched.
bool readSerialNumber(const private_ls::Object& object, std::uint32_t& high, std::uint32_t& low) {
    const PlistValue* highValue = object.find("highPart");
    const PlistValue* lowValue = object.find("lowPart");
    if (highValue == nullptr || lowValue == nullptr || !highValue->isInteger() || !lowValue->isInteger()) {
        return false;
    }
    // The range is checked before the casts, because converting an out-of-range double to an
    // unsigned integer is undefined. 4294967295 passes and 4294967296 does not. A double holds
    // every 32-bit integer exactly, so nothing is lost on the way.
    const auto inRange = [](double value) { return value >= 0 && value <= 0xFFFFFFFF; };
    const double highNumber = highValue->asNumber().value_or(-1);
    const double lowNumber = lowValue->asNumber().value_or(-1);
    if (!inRange(highNumber) || !inRange(lowNumber)) {
        return false;
    }
    high = static_cast<std::uint32_t>(highNumber);
    low = static_cast<std::uint32_t>(lowNumber);
    return true;
}

Bytes auditToken(Pid pid) {
    // A token of 32 zero bytes, into which the process identifier is copied in the machine's own
    // byte order.
    Bytes token(32, 0);
    std::memcpy(token.data() + kAuditTokenPidOffset, &pid, sizeof pid);
    return token;
}

PlistValue keepRequested(const PlistValue& information, const std::vector<std::string>& keys) {
    PlistValue answer = PlistValue::dictionary();
    for (const std::string& key : keys) {
        // Requested keys that the information lacks are skipped. If none is found the answer is an
        // empty dictionary, which differs from the nullopt given for an unknown process.
        if (const PlistValue* value = information.find(key)) {
            answer.set(key, *value);
        }
    }
    return answer;
}

} // namespace

std::shared_ptr<SimPrivateApplicationServices> SimPrivateApplicationServices::create(World& world) {
    // A shared_ptr has to own the object, since launchServicesSymbol calls weak_from_this to build
    // its callables.
    std::shared_ptr<SimPrivateApplicationServices> services(new SimPrivateApplicationServices(world));
    services->connect();
    return services;
}

SimPrivateApplicationServices::SimPrivateApplicationServices(World& world)
    : world_(world), processManager_(SimProcessManager::create(world)) {}

void SimPrivateApplicationServices::connect() {
    // The first fill makes the tables usable before any change is signalled.
    refreshProcessTable();
    appsChanged_ = world_.apps().changed().connect([this] {
        // Refreshing comes before posting, so a listener that queries on being notified finds the
        // new table and not the previous one.
        refreshProcessTable();
        postNotification(kGeneralChangeCode, {}, {});
    });
}

void SimPrivateApplicationServices::refreshProcessTable() {
    std::vector<RunningApplication> table;
    std::set<Pid> processIdentifiers;
    // The registry lists this program itself too, as the workspace does.
    for (const auto& application : world_.apps().workspaceApplications()) {
        // The values are copied, so later queries read these tables under the mutex without going
        // back to the World's records.
        table.push_back(*application);
        processIdentifiers.insert(application->processIdentifier);
    }
    std::vector<RunningApplication> background;
    for (const auto& application : world_.apps().background()) {
        background.push_back(*application);
    }
    // Receives only the workspace applications; background ones are not in this set. The call is
    // made before the mutex is taken, which then covers just the two moves.
    processManager_->setKnownProcesses(std::move(processIdentifiers));
    std::lock_guard lock(mutex_);
    processes_ = std::move(table);
    background_ = std::move(background);
}

private_ls::Object SimPrivateApplicationServices::serialNumberObject(std::uint32_t high, std::uint32_t low) {
    return PlistValue::dictionary({{"highPart", high}, {"lowPart", low}});
}

Expected<PrivateApplicationServices::LibraryHandle, PrivateApplicationServices::LoadFailure>
SimPrivateApplicationServices::open(std::string_view path, int mode) {
    world_.calls().record(kFacility, "open", {std::string(path), std::to_string(mode)});
    // A rule's description becomes the load failure's text, and an empty description becomes a
    // failure without text.
    if (auto fault = world_.faults().take("PrivateApplicationServices.open", path)) {
        return unexpected(LoadFailure{
            fault->error.description.empty() ? std::nullopt : std::optional<std::string>(fault->error.description)});
    }
    Library library;
    if (path == kLaunchServicesPath) {
        library = Library::launchServices;
    } else if (path == kBSMPath) {
        library = Library::bsm;
    } else if (path == kApplicationServicesPath) {
        library = Library::applicationServices;
    } else if (path == kCoreGraphicsPath) {
        library = Library::coreGraphics;
    } else {
        return unexpected(
            LoadFailure{"dlopen(" + std::string(path) + ", " + std::to_string(mode) + "): image not found"});
    }
    std::lock_guard lock(mutex_);
    // Every successful open gets a new handle, even for a path already open. Opening one path
    // twice counts as two open handles until each is closed.
    const LibraryHandle handle = nextHandle_++;
    handles_.emplace(handle, library);
    return handle;
}

void SimPrivateApplicationServices::close(LibraryHandle handle) {
    world_.calls().record(kFacility, "close", {std::to_string(handle)});
    std::lock_guard lock(mutex_);
    // Erasing an unknown or already closed handle does nothing, though the call is still logged.
    // Symbols obtained earlier do not refer to the handle and keep working.
    handles_.erase(handle);
}

std::optional<PrivateApplicationServices::Symbol> SimPrivateApplicationServices::symbol(LibraryHandle handle,
                                                                                        std::string_view name) {
    world_.calls().record(kFacility, "symbol", {std::string(name)});
    std::optional<Library> library;
    {
        // The library is copied out so that the fault lookup and the process manager run without
        // the mutex held.
        std::lock_guard lock(mutex_);
        if (auto found = handles_.find(handle); found != handles_.end()) {
            library = found->second;
        }
    }
    // An unknown handle short-circuits the test, so the symbol fault rules are consulted only for
    // open handles.
    if (!library || world_.faults().take("PrivateApplicationServices.symbol", name)) {
        return std::nullopt;
    }
    if (*library == Library::applicationServices) {
        return processManager_->applicationServicesSymbol(name);
    }
    if (*library == Library::coreGraphics) {
        return processManager_->coreGraphicsSymbol(name);
    }
    if (*library == Library::bsm) {
        if (name != "audit_token_to_pid") {
            return std::nullopt;
        }
        // Captures nothing, so this callable does not depend on the services object still
        // existing.
        return Symbol(private_ls::AuditTokenToPid([](private_ls::AuditToken token) {
            Pid pid = 0;
            std::memcpy(&pid, token.data() + kAuditTokenPidOffset, sizeof pid);
            return pid;
        }));
    }
    return launchServicesSymbol(name);
}

std::optional<PrivateApplicationServices::Symbol>
SimPrivateApplicationServices::launchServicesSymbol(std::string_view name) {
    if (std::find(kKeySymbols.begin(), kKeySymbols.end(), name) != kKeySymbols.end()) {
        // This rule makes the lookup itself succeed but return an empty DataSymbol, unlike a rule
        // on "PrivateApplicationServices.symbol", which makes the symbol missing.
        if (world_.faults().take("PrivateApplicationServices.nullKey", name)) {
            return Symbol(private_ls::DataSymbol{});
        }
        return Symbol(private_ls::DataSymbol{keyString(name)});
    }
    // Callables may outlive the services, so they hold a weak reference. Each call locks it, which
    // keeps the object alive until the call ends; once the object is gone, queries answer nullopt
    // and the notification changes do nothing.
    std::weak_ptr<SimPrivateApplicationServices> weak = weak_from_this();
    if (name == "_LSCopyRunningApplicationArray") {
        return Symbol(private_ls::CopyRunningApplicationArray([weak](std::int32_t) {
            auto self = weak.lock();
            return self ? self->copyRunningApplicationArray() : std::nullopt;
        }));
    }
    if (name == "_LSCopyMatchingApplicationsWithItems") {
        return Symbol(private_ls::CopyMatchingApplicationsWithItems(
            [weak](std::int32_t, const std::vector<std::string>& keys, const private_ls::ObjectArray& values) {
                auto self = weak.lock();
                return self ? self->copyExitedForeground(keys, values) : std::nullopt;
            }));
    }
    if (name == "_LSCopyApplicationInformation") {
        return Symbol(private_ls::CopyApplicationInformation(
            [weak](std::int32_t, const private_ls::Object& asn, const std::vector<std::string>& keys) {
                auto self = weak.lock();
                return self ? self->copyInformation(asn, keys) : std::nullopt;
            }));
    }
    if (name == "_LSASNExtractHighAndLowParts") {
        // A plain function without state: it is neither logged nor subject to fault rules when
        // called.
        return Symbol(private_ls::ExtractASNParts(readSerialNumber));
    }
    if (name == "_LSScheduleNotificationOnQueueWithBlock") {
        return Symbol(private_ls::ScheduleNotification(
            [weak](std::int32_t, const std::optional<private_ls::Object>&, Executor& queue,
                   private_ls::NotificationBlock block) -> std::optional<private_ls::NotificationToken> {
                auto self = weak.lock();
                return self ? self->schedule(queue, std::move(block)) : std::nullopt;
            }));
    }
    // Only the token, the count and the codes are used; the four trailing arguments are ignored.
    if (name == "_LSModifyNotification") {
        return Symbol(private_ls::ModifyNotification([weak](private_ls::NotificationToken token, std::int32_t count,
                                                            const std::uint32_t* codes, std::uint64_t, std::uint64_t,
                                                            std::uint64_t, std::uint64_t) {
            if (auto self = weak.lock()) {
                self->modify(token, count, codes);
            }
        }));
    }
    if (name == "_LSUnscheduleNotificationFunction") {
        return Symbol(private_ls::UnscheduleNotification([weak](private_ls::NotificationToken token) {
            if (auto self = weak.lock()) {
                self->unschedule(token);
            }
        }));
    }
    return std::nullopt;
}

std::optional<private_ls::ObjectArray> SimPrivateApplicationServices::copyRunningApplicationArray() {
    world_.calls().record(kFacility, "copyRunningApplicationArray", {});
    if (world_.faults().take("PrivateApplicationServices.copyRunningApplicationArray")) {
        return std::nullopt;
    }
    private_ls::ObjectArray array;
    std::lock_guard lock(mutex_);
    // Workspace applications come first, then background ones, then scripted entries, with no
    // removal of duplicates. Process 412 is listed as highPart 0 and lowPart 412, the form
    // copyInformation later turns back into a process identifier.
    for (const auto* table : {&processes_, &background_}) {
        for (const RunningApplication& application : *table) {
            array.push_back(serialNumberObject(0, static_cast<std::uint32_t>(application.processIdentifier)));
        }
    }
    for (const ScriptedEntry& entry : runningEntries_) {
        array.push_back(entry.serialNumber);
    }
    return array;
}

std::optional<private_ls::ObjectArray>
SimPrivateApplicationServices::copyExitedForeground(const std::vector<std::string>& keys,
                                                    const private_ls::ObjectArray& values) {
    // Keys and values serve only the log: all keys are listed, then all values, with booleans as
    // "true" or "false", strings as they are and anything else as "?". They do not filter the
    // result, which is the whole list given to setExitedForegroundEntries.
    std::vector<std::string> arguments = keys;
    for (const PlistValue& value : values) {
        arguments.push_back(value.isBoolean()  ? (value.asBool().value_or(false) ? "true" : "false")
                            : value.asString() ? *value.asString()
                                               : "?");
    }
    world_.calls().record(kFacility, "copyMatchingApplicationsWithItems", std::move(arguments));
    if (world_.faults().take("PrivateApplicationServices.copyMatchingApplicationsWithItems")) {
        return std::nullopt;
    }
    std::lock_guard lock(mutex_);
    private_ls::ObjectArray array;
    for (const ScriptedEntry& entry : exitedEntries_) {
        array.push_back(entry.serialNumber);
    }
    return array;
}

std::optional<PlistValue> SimPrivateApplicationServices::copyInformation(const private_ls::Object& asn,
                                                                         const std::vector<std::string>& keys) {
    std::uint32_t high = 0;
    std::uint32_t low = 0;
    const bool readable = readSerialNumber(asn, high, low);
    // The same text goes to the log and to the fault lookup, so a rule for process 412 has to name
    // "0:412". A serial number that cannot be read is "?".
    const std::string text = readable ? std::to_string(high) + ":" + std::to_string(low) : "?";
    world_.calls().record(kFacility, "copyApplicationInformation", {text});
    if (world_.faults().take("PrivateApplicationServices.copyApplicationInformation", text)) {
        return std::nullopt;
    }
    std::optional<PlistValue> information;
    {
        // The scope ends before processInformation is called, because that method takes the same
        // mutex itself.
        std::lock_guard lock(mutex_);
        for (const auto* entries : {&runningEntries_, &exitedEntries_}) {
            for (const ScriptedEntry& entry : *entries) {
                // Scripted entries are compared as whole objects and before the readability check,
                // so one may carry a malformed serial number or a nonzero high part. The first
                // match decides the answer, even when it has no information, and the process
                // tables are then not searched.
                if (entry.serialNumber == asn) {
                    information = entry.information;
                    return information ? std::optional(keepRequested(*information, keys)) : std::nullopt;
                }
            }
        }
    }
    // Serial numbers made from the process tables have a high part of 0, so any other readable
    // number belongs to no known process.
    if (!readable || high != 0) {
        return std::nullopt;
    }
    information = processInformation(static_cast<Pid>(low));
    return information ? std::optional(keepRequested(*information, keys)) : std::nullopt;
}

std::optional<PlistValue> SimPrivateApplicationServices::processInformation(Pid pid) {
    std::lock_guard lock(mutex_);
    // An override replaces the generated information as a whole and is found even when no table
    // lists the process. The caller still reduces it to the requested keys.
    if (auto found = informationOverrides_.find(pid); found != informationOverrides_.end()) {
        return found->second;
    }
    // The workspace table is searched first, so a process present in both tables is described as a
    // workspace application.
    auto application = std::ranges::find(processes_, pid, &RunningApplication::processIdentifier);
    const bool inBackground = application == processes_.end();
    if (inBackground) {
        application = std::ranges::find(background_, pid, &RunningApplication::processIdentifier);
        if (application == background_.end()) {
            return std::nullopt;
        }
    }
    PlistValue information = PlistValue::dictionary();
    information.set("kLSPIDKey", std::int64_t{pid});
    information.set("kLSAuditTokenKey", auditToken(pid));
    information.set("kLSApplicationTypeKey", applicationType(application->activationPolicy));
    // Details the application lacks leave their key out of the dictionary, so clients meet a
    // missing key and not an empty string.
    if (application->bundlePath) {
        information.set("kLSBundlePathKey", application->bundlePath->string());
    }
    if (application->bundleIdentifier) {
        information.set(std::string(private_ls::kCFBundleIdentifierKey), *application->bundleIdentifier);
    }
    if (application->localizedName) {
        information.set("kLSDisplayNameKey", *application->localizedName);
    }
    if (application->executablePath) {
        information.set("kLSExecutablePathKey", application->executablePath->string());
    }
    information.set("kLSApplicationIsHiddenKey", application->isHidden);
    information.set("kLSApplicationInStoppedStateKey", false);
    // The key appears only after setAttention was called for this process. From then on it stays,
    // with false when attention is no longer wanted.
    if (auto attention = attention_.find(pid); attention != attention_.end()) {
        information.set("kLSApplicationDesiresAttentionKey", attention->second);
    }
    // True exactly for processes found only in the background table.
    information.set("kLSApplicationExitedButHasRemainingCoalitionPIDsOrNonForegroundChildrenApplicationsKey",
                    inBackground);
    // The process identifier doubles as the coalition identifier, so processes with different
    // identifiers never share a coalition here.
    information.set("kLSApplicationCoalitionIDKey", std::uint64_t(pid));
    return information;
}

std::optional<private_ls::NotificationToken>
SimPrivateApplicationServices::schedule(Executor& queue, private_ls::NotificationBlock block) {
    world_.calls().record(kFacility, "scheduleNotification", {queue.name()});
    if (world_.faults().take("PrivateApplicationServices.scheduleNotification")) {
        return std::nullopt;
    }
    std::lock_guard lock(mutex_);
    const private_ls::NotificationToken token = nextToken_++;
    // The code list starts empty, which postNotification treats as accepting every code until
    // modify narrows it. The queue is kept as a pointer, so the executor has to exist for as long
    // as the notification stays scheduled.
    scheduled_.emplace(token, Scheduled{&queue, std::move(block), {}});
    return token;
}

void SimPrivateApplicationServices::modify(private_ls::NotificationToken token, std::int32_t count,
                                           const std::uint32_t* codes) {
    world_.calls().record(kFacility, "modifyNotification", {std::to_string(token), std::to_string(count)});
    std::lock_guard lock(mutex_);
    // The given codes replace the earlier list and are not added to it. With codes 256 and 563
    // set, a later call with only 563 stops the general change notices. A count of zero or less, a
    // null pointer or an unknown token changes nothing, so a list once set cannot be emptied again
    // this way.
    if (auto found = scheduled_.find(token); found != scheduled_.end() && count > 0 && codes != nullptr) {
        found->second.codes.assign(codes, codes + count);
    }
}

void SimPrivateApplicationServices::unschedule(private_ls::NotificationToken token) {
    world_.calls().record(kFacility, "unscheduleNotification", {std::to_string(token)});
    std::lock_guard lock(mutex_);
    // Stops later notifications only. Those already posted carry their own copy of the block and
    // still run when the queue reaches them.
    scheduled_.erase(token);
}

void SimPrivateApplicationServices::setInformation(Pid pid, PlistValue information) {
    std::lock_guard lock(mutex_);
    // Setting information posts no notification; clients see it at their next query for this
    // process.
    informationOverrides_[pid] = std::move(information);
}

void SimPrivateApplicationServices::appendRunningEntry(ScriptedEntry entry) {
    std::lock_guard lock(mutex_);
    // The entry is listed after the World's processes and outlasts table refreshes, which replace
    // only the other two lists.
    runningEntries_.push_back(std::move(entry));
}

void SimPrivateApplicationServices::setExitedForegroundEntries(std::vector<ScriptedEntry> entries) {
    std::lock_guard lock(mutex_);
    // Replaces the whole list, so an empty vector clears it.
    exitedEntries_ = std::move(entries);
}

void SimPrivateApplicationServices::setAttention(Pid pid, bool wantsAttention) {
    {
        // The value is stored before the notice goes out, so a listener that queries at once sees
        // it. The scope releases the mutex, which postNotification takes again.
        std::lock_guard lock(mutex_);
        attention_[pid] = wantsAttention;
    }
    postNotification(kAttentionCode,
                     PlistValue::dictionary({{keyString("_kLSApplicationDesiresAttentionKey"), wantsAttention}}),
                     serialNumberObject(0, static_cast<std::uint32_t>(pid)));
}

void SimPrivateApplicationServices::postNotification(std::uint32_t code, std::optional<PlistValue> data,
                                                     std::optional<private_ls::Object> asn) {
    // Matching schedules are copied under the mutex and posted after its release, so an executor
    // that runs a block at once can let it call back into the services, even to unschedule itself.
    std::vector<Scheduled> targets;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [token, scheduled] : scheduled_) {
            if (scheduled.codes.empty() || std::ranges::find(scheduled.codes, code) != scheduled.codes.end()) {
                targets.push_back(scheduled);
            }
        }
    }
    // Seconds since the epoch of the World's clock, read once so that all receivers of one
    // notification get the same time.
    const double time = std::chrono::duration<double>(world_.clock().now().time_since_epoch()).count();
    for (Scheduled& target : targets) {
        // The block is moved out of the local copy, leaving the scheduled one usable for the next
        // notification. Data and serial number are copied into each task, since several may be
        // waiting at once.
        target.queue->post([block = std::move(target.block), code, time, data, asn] { block(code, time, data, asn); });
    }
}

void SimPrivateApplicationServices::setUnresponsive(Pid pid, bool unresponsive) {
    processManager_->setUnresponsive(pid, unresponsive);
}

std::size_t SimPrivateApplicationServices::openHandleCount() const {
    std::lock_guard lock(mutex_);
    return handles_.size();
}

std::size_t SimPrivateApplicationServices::scheduledNotificationCount() const {
    std::lock_guard lock(mutex_);
    return scheduled_.size();
}

std::vector<std::uint32_t> SimPrivateApplicationServices::enabledCodes(private_ls::NotificationToken token) const {
    std::lock_guard lock(mutex_);
    auto found = scheduled_.find(token);
    // An empty result has two meanings: the token is unknown, or it is scheduled and still accepts
    // every code.
    return found == scheduled_.end() ? std::vector<std::uint32_t>{} : found->second.codes;
}

} // namespace zelmar::platform::sim
