/*
 * Keeps the simulated process table: the installed bundles, the running applications, those that
 * only remain in the background, and the order in which applications were activated. launch and
 * launchProgram build a record and pass it to start, which enters it, may activate it and
 * announces it; quit takes it out again. Records are shared objects changed in place, so holders
 * of one see its new state. Messages and property changes are posted to the main executor and stay
 * silent while the World is not announcing. revision_ grows when the lists change.
 */
#include "platform/sim/apps/world_apps.h"

#include "platform/sim/apps/world_processes.h"
#include "platform/sim/dock/world_dock.h"
#include "platform/sim/world.h"

#include "foundation/plist/property_list.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <unistd.h>

namespace zelmar::platform::sim {

namespace {

// The name must be a single path component: "Notes.app" passes, while "a/b" and ".." would lead
// out of the fixtures folder.
bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// A missing key and a value that is not a string both give an empty text, which the callers treat
// as absent.
std::string text(const PlistValue& info, std::string_view key) {
    const PlistValue* value = info.find(key);
    const std::string* string = value ? value->asString() : nullptr;
    return string ? *string : std::string();
}

// A missing key or a value that is not a boolean counts as false.
bool flag(const PlistValue& info, std::string_view key) {
    const PlistValue* value = info.find(key);
    return value && value->asBool().value_or(false);
}

std::optional<std::filesystem::path> iconOf(const std::filesystem::path& bundle, std::string iconFile) {
    if (iconFile.empty()) {
        return std::nullopt;
    }
    // A name without an extension gets one: "AppIcon" is looked for as
    // Contents/Resources/AppIcon.png, while "AppIcon.icns" is kept as it is.
    if (std::filesystem::path(iconFile).extension().empty()) {
        iconFile += ".png";
    }
    const std::filesystem::path icon = bundle / "Contents" / "Resources" / iconFile;
    return std::filesystem::exists(icon) ? std::optional(icon) : std::nullopt;
}

} // namespace

// Copies a fixture to its place, then registers it from there, so the bundle's details are read
// from the installed copy.
Expected<AppBundle, Error> WorldApps::install(std::string_view fixture, std::string_view macPath) {
    const std::filesystem::path target = world_.hostPath(macPath);
    // This check must come before the removal below, which would otherwise delete the World's
    // whole root when that is the target.
    if (!isPlainName(fixture) || target.empty() || target == world_.root()) {
        return unexpected(
            Error::posix(EINVAL, "Cannot install " + std::string(fixture) + " at " + std::string(macPath)));
    }
    const std::filesystem::path source = world_.fixturesFolder() / fixture;
    std::error_code status;
    std::filesystem::create_directories(target.parent_path(), status);
    // The old copy goes first, so files that the new fixture lacks do not stay behind.
    std::filesystem::remove_all(target, status);
    std::filesystem::copy(source, target, std::filesystem::copy_options::recursive, status);
    // `status` holds the result of the last call, the copy. A parent folder that could not be made
    // shows up here too, since the copy into it then fails.
    if (status) {
        return unexpected(
            Error::posix(status.value(), "Cannot install fixture " + std::string(fixture), source.string()));
    }
    return registerInstalled(macPath);
}

// Reads a bundle that is already on the disk and enters it in the list. Nothing is entered unless
// its Info.plist can be read and names an identifier.
Expected<AppBundle, Error> WorldApps::registerInstalled(std::string_view macPath) {
    const std::filesystem::path target = world_.hostPath(macPath);
    if (target.empty() || target == world_.root()) {
        return unexpected(Error::posix(EINVAL, "Cannot register a bundle at " + std::string(macPath)));
    }
    Expected<PlistValue, Error> info = readPlistFile(target / "Contents" / "Info.plist");
    if (!info) {
        return unexpected(std::move(info).error());
    }
    AppBundle bundle;
    bundle.identifier = text(*info, "CFBundleIdentifier");
    // The identifier is the key by which bundles are found and launched, so a bundle without one
    // is refused.
    if (bundle.identifier.empty()) {
        return unexpected(
            Error::cocoa(CocoaError::fileReadCorruptFile, "The bundle has no identifier", target.string()));
    }
    bundle.name = text(*info, "CFBundleName");
    if (bundle.name.empty()) {
        // Without a name in the property list the folder's name serves: "Notes.app" gives "Notes".
        bundle.name = target.stem().string();
    }
    bundle.macPath = std::string(macPath);
    bundle.path = target;
    bundle.iconPath = iconOf(target, text(*info, "CFBundleIconFile"));
    bundle.executableName = text(*info, "CFBundleExecutable");
    // LSBackgroundOnly is asked first, so it wins when a bundle sets both flags.
    bundle.activationPolicy = flag(*info, "LSBackgroundOnly") ? ActivationPolicy::prohibited
                              : flag(*info, "LSUIElement")    ? ActivationPolicy::accessory
                                                              : ActivationPolicy::regular;
    // An identifier occurs once in the list, and registering it again replaces the earlier entry.
    // This also invalidates pointers that bundle() gave out before; running records are
    // unaffected, as they hold copies of the fields.
    std::erase_if(bundles_, [&](const AppBundle& existing) { return existing.identifier == bundle.identifier; });
    bundles_.push_back(bundle);
    ++revision_;
    return bundle;
}

const AppBundle* WorldApps::bundle(std::string_view identifier) const {
    const auto found = std::find_if(bundles_.begin(), bundles_.end(),
                                    [&](const AppBundle& bundle) { return bundle.identifier == identifier; });
    return found == bundles_.end() ? nullptr : &*found;
}

Expected<Pid, Error> WorldApps::launch(std::string_view bundleIdentifier, LaunchOptions options,
                                       std::optional<AlreadyRunning> alreadyRunning) {
    // An identifier has at most one process started here: launching it again answers the running
    // one and, when asked, brings it forward.
    if (const std::shared_ptr<RunningApplication> existing = process(bundleIdentifier)) {
        if (options.activate) {
            activate(existing);
            world_.post(changed_);
        }
        return existing->processIdentifier;
    }
    const AppBundle* installed = bundle(bundleIdentifier);
    if (installed == nullptr) {
        return unexpected(Error::cocoa(CocoaError::fileNoSuchFile,
                                       "No application is installed with identifier " + std::string(bundleIdentifier)));
    }
    auto application = std::make_shared<RunningApplication>();
    if (alreadyRunning) {
        application->processIdentifier = alreadyRunning->pid;
        // The counter stays above every adopted identifier: if it stands at 500, adopting 812
        // moves it to 813, while adopting 300 leaves it at 500.
        nextPid_ = std::max(nextPid_, alreadyRunning->pid + 1);
    } else {
        application->processIdentifier = nextPid_++;
    }
    application->bundleIdentifier = installed->identifier;
    application->localizedName = installed->name;
    application->bundlePath = installed->path;
    application->executablePath = installed->path / "Contents" / "MacOS" / installed->executableName;
    application->launchDate = alreadyRunning ? alreadyRunning->launchDate : world_.wallNow();
    // With finishesLaunchingLater the record stays unfinished until finishLaunching is called for
    // it.
    application->isFinishedLaunching = !options.finishesLaunchingLater;
    application->activationPolicy = installed->activationPolicy;
    start(application, options.activate);
    return application->processIdentifier;
}

// Starts a program that has no bundle. Its record has no bundle identifier, so it can be found by
// process identifier only.
Pid WorldApps::launchProgram(const ProgramLaunch& program) {
    auto application = std::make_shared<RunningApplication>();
    application->processIdentifier = nextPid_++;
    application->localizedName = program.name;
    application->executablePath = program.executablePath;
    application->launchDate = world_.wallNow();
    application->isFinishedLaunching = true;
    start(application, false);
    // The files are mapped after start, which is what adds the facts for this process.
    for (const std::filesystem::path& file : program.mappedFiles) {
        processFacts_.map(application->processIdentifier, file.string());
    }
    return application->processIdentifier;
}

void WorldApps::start(const std::shared_ptr<RunningApplication>& application, bool activateIt) {
    // The start time is split into whole seconds and the remaining microseconds: 1,700,000,000.25
    // seconds gives 1700000000 and 250000. A record without a launch date counts from the epoch
    // and gives 0 and 0.
    const auto since = std::chrono::duration_cast<std::chrono::microseconds>(
        application->launchDate.value_or(std::chrono::system_clock::time_point{}).time_since_epoch());
    processFacts_.add(application->processIdentifier,
                      WorldProcessFacts::Facts{ProcessStartTime{static_cast<std::uint64_t>(since.count() / 1000000),
                                                                static_cast<std::uint32_t>(since.count() % 1000000)},
                                               application->executablePath.value_or("").string(),
                                               {}});
    // A launch the system does not announce (as for some agents): the changed list is then all
    // the workspace says of it.
    const bool announced =
        !world_.faults().take("Workspace.launchMessages", application->bundleIdentifier.value_or("")).has_value();
    // willLaunch carries no record and is posted before the application enters the list; didLaunch
    // follows once it is listed.
    if (announced) {
        world_.post(messages_.willLaunch);
    }
    running_.push_back(application);
    ++revision_;
    // The first regular application comes to the front even when nobody asked for it, as long as
    // nothing has been activated. Accessory and background-only ones do not.
    if (activateIt || (activationOrder_.empty() && application->activationPolicy == ActivationPolicy::regular)) {
        activate(application);
    }
    world_.post(changed_);
    if (announced) {
        postMessage(messages_.didLaunch, application);
    }
    world_.dock().applicationsChanged();
}

bool WorldApps::quit(Pid pid) {
    const auto found = std::find_if(running_.begin(), running_.end(),
                                    [pid](const auto& application) { return application->processIdentifier == pid; });
    if (found == running_.end()) {
        return false;
    }
    // The record is held here because erasing it from the list may release the table's last
    // reference, and it is still needed for the announcements.
    const std::shared_ptr<RunningApplication> application = *found;
    running_.erase(found);
    ++revision_;
    processFacts_.remove(pid);
    world_.processes().applicationEnded(pid);
    // This must happen before frontmost() is asked below, so that the answer is the application
    // activated before this one.
    std::erase(activationOrder_, pid);
    application->isTerminated = true;
    application->isActive = false;
    if (application->activationPolicy == ActivationPolicy::regular) {
        if (const std::shared_ptr<RunningApplication> next = frontmost()) {
            next->isActive = true;
        }
    }
    // The options of the ended process are dropped before notePresentationOptions works out which
    // ones now apply.
    presentationOptionsByPid_.erase(pid);
    world_.post(changed_);
    // The announcements come after all state has changed, so an observer finds the record
    // terminated and no longer in the list.
    postMessage(messages_.didTerminate, application);
    postPropertyChange(application, RunningApplicationProperty::isTerminated);
    notePresentationOptions();
    world_.dock().applicationsChanged();
    return true;
}

// Ends the application as quit does, with the same announcements, but keeps a record of it in
// background_. process() does not search that list, so the identifier can no longer be activated
// or quit.
bool WorldApps::runInBackground(Pid pid) {
    const std::shared_ptr<RunningApplication> application = process(pid);
    // The record is fetched first because quit takes it out of the table.
    if (!application || !quit(pid)) {
        return false;
    }
    // The registry's record of it stays, with the process it had.
    auto remaining = std::make_shared<RunningApplication>(*application);
    // A copy is changed here, so those who hold the original still see it as terminated.
    remaining->isTerminated = false;
    remaining->isActive = false;
    background_.push_back(std::move(remaining));
    return true;
}

// Posts only the list's change: the termination was already announced when the application went to
// the background.
bool WorldApps::stopRunningInBackground(Pid pid) {
    const auto found =
        std::ranges::find(background_, pid, [](const auto& application) { return application->processIdentifier; });
    if (found == background_.end()) {
        return false;
    }
    background_.erase(found);
    ++revision_;
    world_.post(changed_);
    world_.dock().applicationsChanged();
    return true;
}

bool WorldApps::replaceBackgroundProcess(Pid pid, Pid newPid) {
    const auto found =
        std::ranges::find(background_, pid, [](const auto& application) { return application->processIdentifier; });
    if (found == background_.end()) {
        return false;
    }
    // The entry is replaced by a changed copy, so a record handed out earlier keeps the old
    // process identifier.
    auto replaced = std::make_shared<RunningApplication>(**found);
    replaced->processIdentifier = newPid;
    *found = std::move(replaced);
    ++revision_;
    world_.post(changed_);
    return true;
}

std::shared_ptr<RunningApplication> WorldApps::backgroundProcess(std::string_view bundleIdentifier) const {
    for (const auto& application : background_) {
        // A record without a bundle identifier never equals the name asked for, not even an empty
        // one.
        if (application->bundleIdentifier == bundleIdentifier) {
            return application;
        }
    }
    return nullptr;
}

bool WorldApps::bringToFront(Pid pid) {
    const std::shared_ptr<RunningApplication> application = process(pid);
    // This program's own process is not in the table, so it is recognised by its identifier and
    // asked to come forward through the signal.
    if (!application && pid == self()->processIdentifier) {
        world_.post(ownActivationRequested_);
        return true;
    }
    if (!application || application->activationPolicy == ActivationPolicy::prohibited) {
        return false;
    }
    activate(application);
    world_.post(changed_);
    return true;
}

bool WorldApps::finishLaunching(Pid pid) {
    const std::shared_ptr<RunningApplication> application = process(pid);
    if (!application) {
        return false;
    }
    // Only the step from unfinished to finished is announced; calling this again answers true and
    // posts nothing.
    if (!application->isFinishedLaunching) {
        application->isFinishedLaunching = true;
        postPropertyChange(application, RunningApplicationProperty::isFinishedLaunching);
    }
    return true;
}

bool WorldApps::setActivationPolicy(Pid pid, ActivationPolicy policy) {
    const std::shared_ptr<RunningApplication> application = process(pid);
    if (!application) {
        return false;
    }
    // Setting the policy it already has still answers true, but leaves the revision alone and
    // announces nothing.
    if (application->activationPolicy != policy) {
        application->activationPolicy = policy;
        ++revision_;
        postPropertyChange(application, RunningApplicationProperty::activationPolicy);
    }
    return true;
}

// Gives a running application another process identifier while its record stays the same object,
// so observers of the record remain connected.
bool WorldApps::changeProcessIdentifier(Pid pid, Pid newPid) {
    const std::shared_ptr<RunningApplication> application = process(pid);
    // An identifier held by another application is refused. The test leaves out newPid == pid,
    // where process(newPid) would find this very application.
    if (!application || (newPid != pid && process(newPid))) {
        return false;
    }
    application->processIdentifier = newPid;
    processFacts_.move(pid, newPid);
    // activationOrder_ stores identifiers, so the old one must be renamed in place; otherwise
    // frontmost() would find no process for it and pass over this application.
    std::replace(activationOrder_.begin(), activationOrder_.end(), pid, newPid);
    postPropertyChange(application, RunningApplicationProperty::processIdentifier);
    return true;
}

std::shared_ptr<RunningApplication> WorldApps::process(Pid pid) const {
    const auto found = std::find_if(running_.begin(), running_.end(),
                                    [pid](const auto& application) { return application->processIdentifier == pid; });
    return found == running_.end() ? nullptr : *found;
}

std::shared_ptr<RunningApplication> WorldApps::process(std::string_view bundleIdentifier) const {
    const auto found = std::find_if(running_.begin(), running_.end(), [&](const auto& application) {
        return application->bundleIdentifier == bundleIdentifier;
    });
    return found == running_.end() ? nullptr : *found;
}

// The most recently activated application stands last in activationOrder_, so the search runs
// backwards and passes over identifiers without a process. Null means that no application has been
// activated or none of those still runs.
std::shared_ptr<RunningApplication> WorldApps::frontmost() const {
    for (auto pid = activationOrder_.rbegin(); pid != activationOrder_.rend(); ++pid) {
        if (std::shared_ptr<RunningApplication> application = process(*pid)) {
            return application;
        }
    }
    return nullptr;
}

void WorldApps::activate(const std::shared_ptr<RunningApplication>& application) {
    // This is read before the order changes below; afterwards frontmost() would already answer the
    // new application.
    const std::shared_ptr<RunningApplication> previous = frontmost();
    if (previous && previous != application) {
        previous->isActive = false;
        postMessage(messages_.didDeactivate, previous);
        postPropertyChange(previous, RunningApplicationProperty::isActive);
    }
    // Removing the identifier before adding it keeps the order free of duplicates: activating 500
    // in 500, 501, 502 gives 501, 502, 500.
    std::erase(activationOrder_, application->processIdentifier);
    activationOrder_.push_back(application->processIdentifier);
    // Remembered before the flag is set, so that activating an application that is already active
    // sends no second message.
    const bool wasActive = application->isActive;
    application->isActive = true;
    // Activating a hidden application also shows it, with the announcements that belong to that.
    setHidden(application, false);
    if (!wasActive) {
        postMessage(messages_.didActivate, application);
        postPropertyChange(application, RunningApplicationProperty::isActive);
    }
    notePresentationOptions();
}

void WorldApps::setPresentationOptions(Pid pid, std::uint64_t options) {
    // Options for a process that is not running are ignored, so none are left for a later process
    // with the same identifier.
    if (!process(pid)) {
        return;
    }
    presentationOptionsByPid_[pid] = options;
    notePresentationOptions();
}

// Only the frontmost application's options count. Those of the others stay stored and apply once
// they come to the front; without a front application or stored options the answer is 0.
std::uint64_t WorldApps::presentationOptions() const {
    const std::shared_ptr<RunningApplication> front = frontmost();
    if (!front) {
        return 0;
    }
    const auto found = presentationOptionsByPid_.find(front->processIdentifier);
    return found == presentationOptionsByPid_.end() ? 0 : found->second;
}

void WorldApps::notePresentationOptions() {
    const std::uint64_t options = presentationOptions();
    // The comparison is with the value last announced, so a switch between two applications with
    // equal options posts nothing. Call this after any change of the front application or of the
    // options.
    if (options != announcedPresentationOptions_) {
        announcedPresentationOptions_ = options;
        world_.post(presentationOptionsChanged_);
    }
}

bool WorldApps::setHidden(const std::shared_ptr<RunningApplication>& application, bool hidden) {
    // False means that nothing changed, which lets callers skip posting the list's change. This
    // method does not post that change itself.
    if (application->isHidden == hidden) {
        return false;
    }
    application->isHidden = hidden;
    postMessage(hidden ? messages_.didHide : messages_.didUnhide, application);
    postPropertyChange(application, RunningApplicationProperty::isHidden);
    return true;
}

// The record is made on first use and then kept, so it can be recognised by its address. Its
// launch date is the World's time at that first call.
std::shared_ptr<const RunningApplication> WorldApps::self() {
    if (!self_) {
        self_ = std::make_shared<RunningApplication>();
        self_->processIdentifier = static_cast<Pid>(::getpid());
        const BundleInfo& bundle = world_.mainBundle();
        self_->bundleIdentifier = bundle.identifier;
        self_->localizedName = bundle.displayName;
        // Without a bundle the paths stay unset instead of holding empty ones.
        if (!bundle.bundlePath.empty()) {
            self_->bundlePath = bundle.bundlePath;
            self_->executablePath = bundle.executablePath();
        }
        self_->launchDate = world_.wallNow();
        self_->isFinishedLaunching = true;
        self_->activationPolicy = ActivationPolicy::accessory;
    }
    return self_;
}

void WorldApps::setOwnActivationPolicy(ActivationPolicy policy) {
    // Called for its effect: it creates self_ if nobody has asked for it yet, and the next line
    // reads it.
    self();
    if (self_->activationPolicy == policy) {
        return;
    }
    self_->activationPolicy = policy;
    ++revision_;
    world_.post(changed_);
    postPropertyChange(self_, RunningApplicationProperty::activationPolicy);
}

std::vector<RunningApplicationRef> WorldApps::workspaceApplications() {
    const RunningApplicationRef own = self();
    std::vector<RunningApplicationRef> listed(running_.begin(), running_.end());
    // Finds the first application launched after this program, and the own record goes in before
    // it. With launches at 10:00 and 10:10 and an own date of 10:05 it lands between the two.
    // Records without a date do not count as later; if none is later, it goes last.
    const auto later = std::ranges::find_if(listed, [&own](const RunningApplicationRef& application) {
        return application->launchDate && *application->launchDate > *own->launchDate;
    });
    listed.insert(later, own);
    return listed;
}

void WorldApps::postMessage(Signal<const RunningApplicationRef&>& message,
                            const std::shared_ptr<RunningApplication>& application) {
    if (!world_.isAnnouncing()) {
        return;
    }
    // The signal is captured by reference and must outlive the posted work. The record is captured
    // with shared ownership, so it lasts until delivery even if the application has quit, and
    // receivers see its state at that time.
    world_.mainExecutor().post(world_.guarded([&message, application] { message.emit(application); }));
}

void WorldApps::postPropertyChange(const std::shared_ptr<RunningApplication>& application,
                                   RunningApplicationProperty property) {
    if (!world_.isAnnouncing()) {
        return;
    }
    // The captured record keeps the raw pointer valid while the signal is emitted, so observers
    // can compare its address with that of the record they hold.
    world_.mainExecutor().post(
        world_.guarded([this, application, property] { propertyChanged_.emit(application.get(), property); }));
}

} // namespace zelmar::platform::sim
