/*
 * Looks for an exporter that works and publishes either its address or the reason why there is
 * none. A check records the identity of each candidate and its folders, tries the candidates in
 * order, and publishes the answer only if the files are still the same afterwards. File events on
 * those folders lead to an inspection, which starts a new check when an identity has changed.
 * Tasks hold the support weakly while they wait and compare `revision_` when they come back, so
 * whatever raises that number makes their answers stale. Callers that need the executable wait for
 * the running check first.
 */
#include "items/customization/icons/composer/icon_composer_support.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"

#include <set>
#include <sys/stat.h>

namespace zelmar {

namespace {

// Follows links and accepts a regular file with at least one execute bit, whether for owner, group
// or others.
bool isExecutableFile(const platform::FileSystem& fileSystem, const std::string& path) {
    const Expected<platform::FileStatus, Error> status = fileSystem.stat(path, platform::StatLinks::follow);
    return status && S_ISREG(status->mode) && (status->mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

// "/a/b" gives "/a", while "/a" and a name without a slash both give "/". Loops that climb with it
// therefore reach "/" and stop there.
std::string parentPath(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

// A folder's identity leaves out its size and times, so unrelated entries coming and going in,
// say, the applications folder do not start a new check.
IconComposerSupport::FileIdentity identityOf(const platform::FileStatus& status) {
    IconComposerSupport::FileIdentity identity{status.device, status.inode,        status.mode,  status.owner,
                                               status.size,   status.modification, status.change};
    // Device, inode, mode and owner still count, so a folder that was replaced or given other
    // permissions is noticed.
    if (S_ISDIR(status.mode)) {
        identity.size = 0;
        identity.modified = {};
        identity.changed = {};
    }
    return identity;
}

// The words of a help text: split at blanks and at the brackets and commas that help texts put
// around options, so an option counts only as a whole word.
std::set<std::string> tokens(const std::string& text) {
    // "[--width <pixels>]" yields "--width" and "<pixels>". "--width=<pixels>" stays one word and
    // would not count as "--width".
    std::set<std::string> found;
    std::string token;
    for (const char character : text) {
        if (std::isspace(static_cast<unsigned char>(character)) || character == '[' || character == ']' ||
            character == '(' || character == ')' || character == ',') {
            if (!token.empty()) {
                found.insert(std::move(token));
                token.clear();
            }
            continue;
        }
        token += character;
    }
    if (!token.empty()) {
        found.insert(std::move(token));
    }
    return found;
}

} // namespace

// The object must be owned by a shared pointer, because its tasks and event callbacks are given
// `weak_from_this()`.
std::shared_ptr<IconComposerSupport> IconComposerSupport::create(Environment environment) {
    return std::shared_ptr<IconComposerSupport>(new IconComposerSupport(std::move(environment)));
}

IconComposerSupport::~IconComposerSupport() {
    stop();
}

const std::vector<std::string>& IconComposerSupport::requiredOptions() {
    static const std::vector<std::string> options{"--export-image", "--output-file", "--platform",
                                                  "--rendition",    "--width",       "--height",
                                                  "--scale",        "--tint-color",  "--tint-strength"};
    return options;
}

bool IconComposerSupport::supportsRequiredOptions(const std::string& helpOutput) {
    const std::set<std::string> found = tokens(helpOutput);
    for (const std::string& option : requiredOptions()) {
        if (!found.contains(option)) {
            return false;
        }
    }
    return true;
}

// The order is a ranking, since `probe` settles on the first candidate that passes: those inside
// applications come before the fixed paths. Addresses are compared in standardized form, and a
// repeated one keeps its first place.
std::vector<Url> IconComposerSupport::candidateExecutables(const std::vector<Url>& applications,
                                                           const std::vector<Url>& fixed) {
    std::vector<Url> candidates;
    std::set<std::string> seen;
    auto add = [&](const Url& url) {
        const Url standardized = url.standardized();
        if (seen.insert(standardized.path()).second) {
            candidates.push_back(standardized);
        }
    };
    for (const Url& application : applications) {
        add(application.appendingPathComponent("Contents/Executables/ictool", DirectoryHint::notDirectory));
    }
    for (const Url& path : fixed) {
        add(path);
    }
    return candidates;
}

// Gives the reason to refuse the path, or nothing if it passes. Links are resolved on both sides
// first, so a link inside the folder that points elsewhere is judged by its target.
std::optional<std::string> IconComposerSupport::untrustedReason(const platform::FileSystem& fileSystem,
                                                                const std::string& path,
                                                                const std::string& trustedFolder,
                                                                std::uint32_t userID) {
    const std::string resolved = fileSystem.resolvingSymlinks(path);
    const std::string folder = fileSystem.resolvingSymlinks(trustedFolder);
    // The added slash keeps a neighbour with a longer name out: with the folder "/Applications",
    // "/Applications2/ictool" does not match. For "/" it is left off, as "//" would match nothing.
    if (folder.empty() || !resolved.starts_with(folder == "/" ? folder : folder + "/")) {
        return "it is outside the trusted folder " + trustedFolder;
    }
    // Checks the file and then every folder up to and including the required one, because whoever
    // can change a folder on the way can swap what lies below it.
    for (std::string current = resolved;; current = parentPath(current)) {
        const Expected<platform::FileStatus, Error> status = fileSystem.stat(current, platform::StatLinks::noFollow);
        if (!status) {
            return "it cannot be inspected";
        }
        if (status->owner != 0 && status->owner != userID) {
            return current + " belongs to another user";
        }
        // Mode 0755 passes; 0775 is refused for its group write bit, even if the owner is right.
        if ((status->mode & (S_IWGRP | S_IWOTH)) != 0) {
            return current + " can be written by others";
        }
        if (current == folder || current == "/") {
            return std::nullopt;
        }
    }
}

// Does nothing while a check is running, so a caller that wants a fresh one must cancel the old
// one first, as `restartCheck` does.
void IconComposerSupport::start() {
    if (check_) {
        return;
    }
    isStarted_ = true;
    const std::int64_t revision = ++revision_;
    check_ = spawn(*environment_.main, runCheck(weak_from_this(), revision));
}

void IconComposerSupport::cancelCheck() {
    if (check_) {
        check_->cancel();
        check_.reset();
    }
}

// Raises the revision as well as cancelling, so that a task already past its last wait also finds
// itself out of date. The published executable and reason are left as they are.
void IconComposerSupport::stop() {
    isStarted_ = false;
    ++revision_;
    cancelCheck();
    if (inspection_) {
        inspection_->cancel();
        inspection_.reset();
    }
    inspectionRequested_ = false;
    observationsNeedRepair_ = false;
    installation_.reset();
    observation_.reset();
}

bool IconComposerSupport::isCurrentCheck(const std::weak_ptr<IconComposerSupport>& weak, std::int64_t revision) {
    const std::shared_ptr<IconComposerSupport> self = weak.lock();
    return self && !currentTaskIsCancelled() && self->revision_ == revision;
}

// Works in three steps: record the files, probe the candidates, record the files again. After each
// wait it goes on only if it is still the current check.
Task<void> IconComposerSupport::runCheck(std::weak_ptr<IconComposerSupport> weak, std::int64_t revision) {
    std::shared_ptr<IconComposerSupport> self = weak.lock();
    if (!self) {
        co_return;
    }
    const Environment environment = self->environment_;
    // Given up before each wait, so that a long probe does not keep the support alive; the work
    // runs on the copied environment.
    self.reset();
    const Installation installation = co_await findInstallation(environment);
    // Locked before the test below, so that when the test passes `self` is set and stays valid.
    self = weak.lock();
    if (!isCurrentCheck(weak, revision)) {
        co_return;
    }
    // Announces the checking state only for a first or changed installation. A repeated check of
    // the same files leaves the last answer standing until the new one is known.
    if (!self->installation_ || *self->installation_ != installation) {
        self->setInstallation(installation);
        self->publish(std::nullopt, std::string(kChecking));
    }
    self.reset();
    const Probe result = co_await probe(environment, installation.candidates);
    // The probe's answer may come back after the support, and the queue it scans on, are gone.
    if (!isCurrentCheck(weak, revision)) {
        co_return;
    }
    // An update may have replaced files while the probe ran. The answer would then describe an
    // exporter that is no longer there, so it is dropped and a new check begins with what was
    // found now.
    const Installation after = co_await findInstallation(environment);
    self = weak.lock();
    if (!isCurrentCheck(weak, revision)) {
        co_return;
    }
    // Cleared before what follows: `restartCheck` would otherwise cancel this very task, and
    // listeners told by `publish` would still see a check in progress.
    self->check_.reset();
    if (after == installation) {
        self->publish(result.executable, result.reason);
    } else {
        self->restartCheck(after);
    }
}

// `findCandidates` is called before the switch to the background executor; only the file
// inspection happens there. With no such function the list is empty.
Task<IconComposerSupport::Installation> IconComposerSupport::findInstallation(Environment environment) {
    Installation installation{environment.findCandidates ? environment.findCandidates() : std::vector<Url>{}, {}};
    co_await resumeOn(*environment.background);
    const std::string trusted = environment.trustedFolder;
    for (const Url& candidate : installation.candidates) {
        // Climbs from the candidate to the trusted folder and records each path that exists.
        // Missing ones are passed over while their existing parents are still recorded, so a later
        // installation can be noticed. A candidate outside the folder is recorded alone, without
        // its parents.
        for (std::string path = candidate.path(); path != "/"; path = parentPath(path)) {
            const Expected<platform::FileStatus, Error> status =
                environment.fileSystem->stat(path, platform::StatLinks::follow);
            if (status) {
                installation.files[path] = identityOf(*status);
            } else if (status.error().code != ENOENT && status.error().code != ENOTDIR) {
                Loggers::storage.error("Could not inspect Icon Composer path %{public}s, errno %{public}d", path,
                                       static_cast<int>(status.error().code));
            }
            // Above the trusted folder nothing may hold a usable exporter, so nothing there is
            // watched.
            if (path == trusted || !path.starts_with(trusted)) {
                break;
            }
        }
    }
    co_return installation;
}

// Returns the first candidate that passes every step. If none does, the reason comes from the last
// one that was actually run; missing or refused candidates leave it unchanged, so with only those
// it stays `kNotInstalled`.
Task<IconComposerSupport::Probe> IconComposerSupport::probe(Environment environment, std::vector<Url> candidates) {
    co_await resumeOn(*environment.background);
    std::string reason(kNotInstalled);
    for (const Url& candidate : candidates) {
        if (currentTaskIsCancelled()) {
            break;
        }
        const std::string path = candidate.path();
        if (!isExecutableFile(*environment.fileSystem, path)) {
            continue;
        }
        if (const std::optional<std::string> refusal =
                untrustedReason(*environment.fileSystem, path, environment.trustedFolder, environment.userID)) {
            Loggers::storage.error("Refusing to run Icon Composer executable %{public}s: %{public}s", path, *refusal);
            continue;
        }
        try {
            std::vector<std::string> helpArguments{"--help"};
            Expected<IconComposerProcessResult, Error> help =
                co_await environment.run(candidate, std::move(helpArguments));
            checkCancellation();
            std::optional<Error> failure;
            // The help text is asked for first and must exit with 0 and name every required
            // option; `verify` is called only after that.
            if (help && help->exitStatus == 0 && supportsRequiredOptions(help->output)) {
                Expected<void, Error> verified = co_await environment.verify(candidate);
                checkCancellation();
                if (verified) {
                    Probe found{candidate, std::string()};
                    co_return found;
                }
                failure = verified.error();
            } else if (help) {
                Loggers::storage.error(
                    "Incompatible Icon Composer executable %{public}s, status %{public}d: %{public}s", path,
                    help->exitStatus, help->output);
                reason = kIncompatible;
                continue;
            } else {
                failure = help.error();
            }
            // Reached with `failure` set in either case: the help command could not be run, or the
            // verification failed. The loop then tries the next candidate.
            reason = std::string(kExportChecksFailed) + failure->localizedDescription();
            Loggers::storage.error("Could not check Icon Composer executable %{public}s: %{public}@", path, *failure);
        } catch (const CancellationError&) {
            // Cancellation ends the search as an ordinary answer instead of an exception;
            // `runCheck` discards it when its own task was cancelled.
            co_return Probe{std::nullopt, reason};
        }
    }
    co_return Probe{std::nullopt, reason};
}

// An equal installation keeps its event stream; only a different one replaces it.
void IconComposerSupport::setInstallation(Installation installation) {
    if (installation_ == installation) {
        return;
    }
    installation_ = std::move(installation);
    observe(*installation_);
}

// Drops the old stream first, so if no new one can be created nothing is observed, and the failure
// is only logged.
void IconComposerSupport::observe(const Installation& installation) {
    observation_.reset();
    if (!environment_.fileEvents) {
        return;
    }
    std::vector<std::string> folders;
    for (const auto& [path, identity] : installation.files) {
        // Only folders are watched; a change to a file inside one is expected to arrive as an
        // event of its folder.
        if (S_ISDIR(identity.mode)) {
            folders.push_back(path);
        }
    }
    if (folders.empty()) {
        return;
    }
    auto stream = environment_.fileEvents->createStream(
        folders, *environment_.main, [weak = weak_from_this()](std::size_t, std::vector<platform::FileEvent> events) {
            const std::shared_ptr<IconComposerSupport> self = weak.lock();
            if (!self) {
                return;
            }
            // The events are not used to tell what changed, since the inspection compares
            // identities itself. Only a changed root matters here: it asks for a new stream even
            // if the identities turn out equal.
            bool repair = false;
            for (const platform::FileEvent& event : events) {
                repair = repair || (event.flags & platform::FileEventFlag::rootChanged) != 0;
            }
            self->requestInspection(repair);
        });
    if (!stream) {
        Loggers::storage.error("Could not observe Icon Composer path %{public}s, errno %{public}d", folders.front(),
                               static_cast<int>(stream.error().code));
        return;
    }
    observation_ = std::move(*stream);
}

// Gathers bursts of events into one task: while an inspection runs, further requests only set the
// flag, and the task goes round once more. A wish for repair is kept until an inspection takes it
// up.
void IconComposerSupport::requestInspection(bool repairObservations) {
    if (!isStarted_) {
        return;
    }
    inspectionRequested_ = true;
    observationsNeedRepair_ = observationsNeedRepair_ || repairObservations;
    if (inspection_) {
        return;
    }
    inspection_ = spawn(*environment_.main, runInspection(weak_from_this()));
}

Task<void> IconComposerSupport::runInspection(std::weak_ptr<IconComposerSupport> weak) {
    while (true) {
        std::shared_ptr<IconComposerSupport> self = weak.lock();
        if (!self) {
            co_return;
        }
        self->inspectionRequested_ = false;
        // Taken and cleared before the wait, so that a request arriving meanwhile is not lost.
        const bool repair = std::exchange(self->observationsNeedRepair_, false);
        const std::int64_t revision = self->revision_;
        const Environment environment = self->environment_;
        self.reset();
        const Installation installation = co_await findInstallation(environment);
        self = weak.lock();
        // Returns without touching `inspection_`: `stop` has already cleared it, and by now it may
        // hold a newer task.
        if (!self || currentTaskIsCancelled()) {
            co_return;
        }
        if (self->revision_ == revision) {
            if (self->installation_ && *self->installation_ == installation) {
                if (repair) {
                    self->observe(installation);
                }
            } else {
                self->restartCheck(installation);
            }
        } else {
            // The revision moved during the wait, so this finding may be out of date. It is thrown
            // away and the loop looks again, with the wish for repair put back.
            self->inspectionRequested_ = true;
            self->observationsNeedRepair_ = self->observationsNeedRepair_ || repair;
        }
        if (!self->inspectionRequested_) {
            // Lets the next event start a new task; while this was set, `requestInspection` only
            // raised flags.
            self->inspection_.reset();
            co_return;
        }
    }
}

// The order matters. The old check is cancelled first because `start` does nothing while one is
// held, and the installation is stored before the new check runs, so that an unchanged one is not
// announced a second time.
void IconComposerSupport::restartCheck(Installation installation) {
    ++revision_;
    cancelCheck();
    setInstallation(std::move(installation));
    publish(std::nullopt, std::string(kChecking));
    start();
}

Task<std::optional<Url>> IconComposerSupport::resolvedExecutable() {
    return resolve(weak_from_this());
}

// Waits until no newer check is pending. If a check at revision 4 is replaced, `restartCheck` and
// `start` raise the number to 6; the first wait ends, the numbers differ, and the loop waits for
// the new check.
Task<std::optional<Url>> IconComposerSupport::resolve(std::weak_ptr<IconComposerSupport> weak) {
    while (true) {
        std::shared_ptr<IconComposerSupport> self = weak.lock();
        if (!self) {
            co_return std::nullopt;
        }
        if (!self->check_) {
            break;
        }
        const std::int64_t revision = self->revision_;
        // A copy of the handle, since `check_` may be cleared or replaced during the wait.
        const TaskHandle<void> check = *self->check_;
        self.reset();
        // A cancelled check is no failure of this call; the revision below tells whether another
        // one took its place.
        try {
            co_await check;
        } catch (const CancellationError&) {
        }
        self = weak.lock();
        if (!self || self->revision_ == revision) {
            break;
        }
    }
    const std::shared_ptr<IconComposerSupport> self = weak.lock();
    if (!self || !self->executable.get()) {
        co_return std::nullopt;
    }
    // The file may have gone without an event having arrived yet. `disable` then clears the
    // published value, so the return below gives nothing.
    if (!isExecutableFile(*self->environment_.fileSystem, self->executable.get()->path())) {
        self->disable(std::string(kNoLongerInstalled));
    }
    co_return self->executable.get();
}

// Raises the revision so that a running check or verification cannot publish over this reason.
// Observation goes on, and imports come back only through a new check, for instance after the
// files have changed.
void IconComposerSupport::disable(const std::string& reason) {
    ++revision_;
    cancelCheck();
    Loggers::storage.error("Disabling Icon Composer imports: %{public}s", reason);
    publish(std::nullopt, reason);
}

Task<void> IconComposerSupport::reverify(Url executable) {
    return verifyAgain(weak_from_this(), std::move(executable));
}

// Tests the published executable again and can only take it away: success changes nothing, and a
// cancelled test proves nothing either way.
Task<void> IconComposerSupport::verifyAgain(std::weak_ptr<IconComposerSupport> weak, Url executable) {
    std::shared_ptr<IconComposerSupport> self = weak.lock();
    if (!self || self->executable.get() != executable || currentTaskIsCancelled()) {
        co_return;
    }
    const std::int64_t revision = self->revision_;
    const Verify verify = self->environment_.verify;
    self.reset();
    Expected<void, Error> verified;
    try {
        verified = co_await verify(executable);
    } catch (const CancellationError&) {
        co_return;
    }
    self = weak.lock();
    // A failure counts only if the same executable is still published under the same revision;
    // otherwise it belongs to a state that has been replaced.
    if (verified || !self || self->revision_ != revision || self->executable.get() != executable) {
        co_return;
    }
    self->disable(std::string(kExportsFailed) + verified.error().localizedDescription());
}

// Stays silent if neither value changes. Otherwise both are set before `didChange` is called, so
// its listener reads a matching pair.
void IconComposerSupport::publish(std::optional<Url> newExecutable, std::string reason) {
    if (executable.get() == newExecutable && unavailableReason.get() == reason) {
        return;
    }
    executable.set(std::move(newExecutable));
    unavailableReason.set(std::move(reason));
    if (didChange) {
        didChange();
    }
}

} // namespace zelmar
