/*
 * Opens and tracks the conflict and issue windows, and decides when they must come back in front
 * of the Finder. A conflict suspends its caller until the window's completion resumes it, while
 * issues arrive from callers or the recovery monitor and are filtered by key. The first window
 * starts the watch on application activation and the last one to finish ends it, so windows are
 * added after the watch begins and removed before it is ended. Finder item actions and a short
 * deadline after them share that watch's state, which is cleared with it.
 */
#include "items/file_operations/moves/file_move_conflict_presenter.h"

#include "platform/identifiers.h"

#include "foundation/async/continuation.h"

#include <algorithm>
#include <cctype>
#include <chrono>

namespace zelmar {
namespace {

using namespace std::chrono_literals;

// A Finder activation this soon after a Finder item action still belongs to that action.
constexpr Duration kLateFinderActivation = 5s;

std::string lowercased(std::string text) {
    // `tolower` is undefined for negative values, so each byte goes in as an unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

FileMoveConflictPresenter::Operations FileMoveConflictPresenter::standardOperations(
    platform::RunningApplications& applications, Clock& clock, platform::Pid ownProcessIdentifier,
    std::function<void()> activateApplication, std::function<void(std::vector<Url>)> revealItems) {
    Operations operations;
    operations.ownProcessIdentifier = ownProcessIdentifier;
    operations.frontmostApplication = [&applications] { return applications.frontmostApplication(); };
    operations.currentTime = [&clock] { return clock.continuousNow(); };
    operations.observeApplicationActivations =
        [&applications](std::function<void(const platform::RunningApplicationRef&)> handler) {
            // Starts from the application in front now, so a list change that leaves it in front
            // is not taken for an activation. The shared pointer keeps this memory alive between
            // notices.
            auto last = std::make_shared<platform::RunningApplicationRef>(applications.frontmostApplication());
            return applications.runningApplicationsChanged().connect([&applications, last, handler] {
                auto current = applications.frontmostApplication();
                // Having no frontmost application is remembered but not reported, so the same
                // application coming back afterwards counts as activated.
                const bool activated = current && current != *last;
                *last = current;
                if (activated) {
                    handler(current);
                }
            });
        };
    operations.activateApplication = std::move(activateApplication);
    operations.bringForward = [](FileMoveConflictWindow& window) { window.bringForward(); };
    operations.bringIssueForward = [](FileMoveIssueWindow& window) { window.bringForward(); };
    operations.revealItems = std::move(revealItems);
    return operations;
}

std::shared_ptr<FileMoveConflictPresenter> FileMoveConflictPresenter::create(Executor& main, Executor& background,
                                                                             platform::Volumes& volumes,
                                                                             FileMoveWindowFactory windows,
                                                                             Operations operations) {
    // The constructor is private, which rules out `make_shared`. The monitor is added afterwards
    // because its callback needs a weak pointer, and that exists only once a shared pointer owns
    // the presenter.
    std::shared_ptr<FileMoveConflictPresenter> presenter(
        new FileMoveConflictPresenter(main, std::move(windows), std::move(operations)));
    std::weak_ptr<FileMoveConflictPresenter> weak = presenter;
    presenter->recovery_ = std::make_shared<FileMoveRecoveryMonitor>(main, background, volumes,
                                                                     [weak](std::vector<FileTransferIssue> issues) {
                                                                         if (auto self = weak.lock()) {
                                                                             self->presentIssues(std::move(issues));
                                                                         }
                                                                     });
    return presenter;
}

FileMoveConflictPresenter::FileMoveConflictPresenter(Executor& main, FileMoveWindowFactory windows,
                                                     Operations operations)
    : main_(main), windows_(std::move(windows)), operations_(std::move(operations)) {}

FileMoveConflictPresenter::~FileMoveConflictPresenter() {
    // Issue windows' actions share ownership of the monitor, so it may outlive the presenter and
    // has to be stopped explicitly.
    recovery_->stop();
}

FileMoveConflictPresenter::ActiveApplication
FileMoveConflictPresenter::classify(const platform::RunningApplication& application,
                                    platform::Pid ownProcessIdentifier) {
    // The process identifier is compared first, so this application is recognised even without a
    // bundle identifier.
    if (application.processIdentifier == ownProcessIdentifier) {
        return ActiveApplication::zelmar;
    }
    if (!application.bundleIdentifier) {
        return ActiveApplication::other;
    }
    const std::string& identifier = *application.bundleIdentifier;
    if (lowercased(identifier) == platform::kFinderBundleIdentifier) {
        return ActiveApplication::finder;
    }
    return ActiveApplication::other;
}

Task<FileMoveConflictResolution> FileMoveConflictPresenter::resolve(FileMoveConflict conflict) {
    return resolveTask(weak_from_this(), std::move(conflict));
}

// Static and given a weak pointer, so a suspended call does not keep the presenter alive. Both
// branches of `open` lead to an answer; a path that dropped the continuation would leave the
// caller waiting.
Task<FileMoveConflictResolution> FileMoveConflictPresenter::resolveTask(std::weak_ptr<FileMoveConflictPresenter> weak,
                                                                        FileMoveConflict conflict) {
    const auto open = [weak, conflict](Continuation<FileMoveConflictResolution> answer) {
        auto completion = [weak, answer](FileMoveConflictWindow& window, FileMoveConflictResolution resolution) {
            if (auto self = weak.lock()) {
                // The window leaves the list before the caller is resumed, so code that runs on
                // the answer no longer finds it counted as open.
                self->windowFinished(self->controllers_, window);
            }
            answer.resume(resolution);
        };
        if (auto self = weak.lock()) {
            self->openConflictWindow(conflict, std::move(completion));
        } else {
            answer.resume(FileMoveConflictResolution{FileMoveConflictChoice::stop, false});
        }
    };
    co_return co_await withCheckedContinuation<FileMoveConflictResolution>(open);
}

void FileMoveConflictPresenter::openConflictWindow(FileMoveConflict conflict, FileMoveConflictCompletion answer) {
    auto window = windows_.makeConflictWindow(std::move(conflict), std::move(answer));
    // Must come before the window is added, since tracking starts only while no window is open,
    // and before the activation below, so that the application the user was in is the one
    // recorded.
    beginActivationTracking();
    controllers_.push_back(std::move(window));
    operations_.activateApplication();
    operations_.bringForward(*controllers_.back());
}

void FileMoveConflictPresenter::presentIssues(std::vector<FileTransferIssue> issues) {
    for (const auto& issue : issues) {
        presentIssue(issue);
    }
}

void FileMoveConflictPresenter::presentIssue(const FileTransferIssue& issue) {
    const std::string key = issueKey(issue);
    // Open windows are searched before the reported keys. An open window's key is already in that
    // set, so the other order would drop its updates.
    for (const auto& window : issueControllers_) {
        if (issueKey(window->issue()) == key) {
            window->update(issue);
            return;
        }
    }
    // One insertion both tests and records the key. It stays after the window closes, which is
    // what keeps the issue from being shown again.
    if (!reportedIssueIDs_.insert(key).second) {
        return;
    }
    std::weak_ptr<FileMoveConflictPresenter> weak = weak_from_this();
    FileMoveIssueWindowActions actions;
    // Holds the monitor rather than the presenter, so a record can be retired off the main
    // executor without touching the presenter, even after it is gone.
    actions.resolveRecord = [recovery = recovery_](const Url& recordURL) {
        return recovery->resolveRecoveryRecord(recordURL);
    };
    actions.revealItems = [weak](std::vector<Url> urls) {
        if (auto self = weak.lock()) {
            // The user asked for this Finder activation. A deadline left from an earlier action
            // would bring the windows back over the revealed items.
            self->pendingFinderActivationDeadline_.reset();
            self->operations_.revealItems(std::move(urls));
        }
    };
    actions.completion = [weak](FileMoveIssueWindow& window) {
        if (auto self = weak.lock()) {
            self->windowFinished(self->issueControllers_, window);
        }
    };
    auto window = windows_.makeIssueWindow(issue, std::move(actions));
    beginActivationTracking();
    issueControllers_.push_back(std::move(window));
    operations_.activateApplication();
    operations_.bringIssueForward(*issueControllers_.back());
}

template <typename Window>
void FileMoveConflictPresenter::windowFinished(std::vector<std::unique_ptr<Window>>& windows, Window& window) {
    // Found by address; a window that is no longer listed is ignored, so a repeated call does not
    // end the tracking twice.
    auto found = std::find_if(windows.begin(), windows.end(),
                              [&window](const auto& controller) { return controller.get() == &window; });
    if (found == windows.end()) {
        return;
    }
    // The window is still running the callback that finished it; it goes in a later turn.
    std::shared_ptr<Window> finished = std::move(*found);
    windows.erase(found);
    endActivationTracking();
    // The empty closure exists only to hold the last reference until the executor runs it.
    main_.post([finished] {});
}

std::optional<FileMoveConflictPresenter::ActiveApplication> FileMoveConflictPresenter::frontmost() const {
    auto application = operations_.frontmostApplication();
    if (!application) {
        return std::nullopt;
    }
    return classify(*application, operations_.ownProcessIdentifier);
}

void FileMoveConflictPresenter::beginActivationTracking() {
    if (hasOpenWindows()) {
        return;
    }
    // Read before any activation is seen, so the first switch to the Finder already has a previous
    // application to be judged against.
    previousActiveApplication_ = frontmost();
    std::weak_ptr<FileMoveConflictPresenter> weak = weak_from_this();
    activationObservation_ =
        operations_.observeApplicationActivations([weak](const platform::RunningApplicationRef& application) {
            if (auto self = weak.lock()) {
                self->applicationActivated(application);
            }
        });
}

void FileMoveConflictPresenter::endActivationTracking() {
    if (hasOpenWindows()) {
        return;
    }
    // Clearing the actions turns their outstanding completions into no-ops, as each looks up its
    // number and finds nothing.
    previousActiveApplication_.reset();
    finderItemActions_.clear();
    pendingFinderActivationDeadline_.reset();
    activationObservation_.disconnect();
}

void FileMoveConflictPresenter::applicationActivated(const platform::RunningApplicationRef& application) {
    if (!application) {
        return;
    }
    const ActiveApplication activated = classify(*application, operations_.ownProcessIdentifier);
    const auto previous = previousActiveApplication_;
    // Updated before the early returns, so the next activation is compared with the true
    // predecessor even when this one needs no response.
    previousActiveApplication_ = activated;
    // This application coming forward leaves the deadline standing, because bringing the windows
    // forward activates it while a late Finder activation may still follow.
    if (!hasOpenWindows() || activated == ActiveApplication::zelmar) {
        return;
    }
    if (activated == ActiveApplication::other) {
        pendingFinderActivationDeadline_.reset();
        return;
    }
    // The comparison is strict: with a deadline at 105 s, an activation at 104 s counts and one at
    // 105 s does not.
    const bool withinDeadline =
        pendingFinderActivationDeadline_ && operations_.currentTime() < *pendingFinderActivationDeadline_;
    pendingFinderActivationDeadline_.reset();
    if (!finderItemActions_.empty()) {
        // The action's own completion brings the windows forward once the Finder has done its part.
        for (auto& [action, finderActivated] : finderItemActions_) {
            // An activation can't be tied to one action, so every running action is marked.
            finderActivated = true;
        }
        return;
    }
    // Going from another application to the Finder brings the windows along. Going there from this
    // application does not, unless the deadline still holds, so the user can leave the windows
    // behind.
    if (previous == ActiveApplication::other || withinDeadline) {
        bringAllForward();
    }
}

std::optional<std::function<void()>> FileMoveConflictPresenter::beginFinderItemAction(FinderActivation activation) {
    if (!hasOpenWindows()) {
        return std::nullopt;
    }
    // Numbers are not reset when tracking ends, so a late completion from an earlier round cannot
    // match a newer action.
    const std::uint64_t action = nextFinderItemAction_++;
    finderItemActions_[action] = false;
    pendingFinderActivationDeadline_.reset();
    std::weak_ptr<FileMoveConflictPresenter> weak = weak_from_this();
    return std::function<void()>([weak, action, activation] {
        if (auto self = weak.lock()) {
            self->finishFinderItemAction(action, activation);
        }
    });
}

void FileMoveConflictPresenter::finishFinderItemAction(std::uint64_t action, FinderActivation activation) {
    auto found = finderItemActions_.find(action);
    // A second call of the same completion, or one made after the last window closed, ends here.
    if (found == finderItemActions_.end()) {
        return;
    }
    const bool finderActivated = found->second;
    finderItemActions_.erase(found);
    if (!hasOpenWindows()) {
        return;
    }
    // The Finder may come forward only after the action returned; give it a moment to do so.
    if (activation == FinderActivation::activatesFinder && !finderActivated &&
        frontmost() != ActiveApplication::finder) {
        // Set before the windows come forward below. An action finished at 100 s gives 105 s, so a
        // Finder activation at 103 s brings them forward once more.
        pendingFinderActivationDeadline_ = operations_.currentTime() + kLateFinderActivation;
    }
    bringAllForward();
}

void FileMoveConflictPresenter::bringAllForward() {
    operations_.activateApplication();
    // Plain pointers are collected first, so a list that changes while windows come forward does
    // not break the loops. A window that finishes meanwhile lives on until a later turn of the
    // main executor.
    std::vector<FileMoveConflictWindow*> conflicts;
    for (const auto& window : controllers_) {
        conflicts.push_back(window.get());
    }
    std::vector<FileMoveIssueWindow*> issues;
    for (const auto& window : issueControllers_) {
        issues.push_back(window.get());
    }
    for (auto* window : conflicts) {
        operations_.bringForward(*window);
    }
    for (auto* window : issues) {
        operations_.bringIssueForward(*window);
    }
}

void FileMoveConflictPresenter::startRecoveryReview(FileMoveRecoveryStore store) {
    recovery_->setRecoveryStore(std::move(store), FileMoveRecoveryStore::sessionID());
}

std::function<Task<FileMoveConflictResolution>(FileMoveConflict)>
FileMoveConflictPresenter::resolveMoveConflictOperation() {
    std::weak_ptr<FileMoveConflictPresenter> weak = weak_from_this();
    // Goes straight to the static task, because `resolve` needs a living presenter and this
    // closure may be called after it is gone.
    return [weak](FileMoveConflict conflict) { return resolveTask(weak, std::move(conflict)); };
}

std::function<void(std::vector<FileTransferIssue>)> FileMoveConflictPresenter::reportTransferIssuesOperation() {
    std::weak_ptr<FileMoveConflictPresenter> weak = weak_from_this();
    // Issues reported once the presenter is gone are dropped.
    return [weak](std::vector<FileTransferIssue> issues) {
        if (auto self = weak.lock()) {
            self->presentIssues(std::move(issues));
        }
    };
}

} // namespace zelmar
