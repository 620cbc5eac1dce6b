#pragma once

// FileMoveConflictPresenter: the one object that puts move conflicts and transfer issues in front of
// the user, and the recovery side that reviews interrupted replacements of earlier runs.
//
// - `resolve` opens a conflict window at once (no queue: concurrent callers get side-by-side
//   windows) and answers the user's resolution; it never fails and never times out. If the
//   presenter is gone the answer is `stop`.
// - `presentIssues` gives each distinct issue (by `issueKey`) one window: an issue whose key an
//   open window shows updates that window; a key whose window was shown once in this process is
//   never shown again.
// - While any window is open the presenter watches application activation, so that its windows
//   come back in front of the Finder when Finder-driven work would bury them; the central model
//   brackets each item action aimed at the Finder with `beginFinderItemAction`. Closing the last
//   window ends the watch and re-activates nothing.
// - `startRecoveryReview` (once; later calls are ignored) reviews the recovery records at once
//   and after every volume mount, through FileMoveRecoveryMonitor, and presents what it finds.
//
// The composition root makes the one presenter and hands its two operations to the file-operations
// record:
//     auto presenter = FileMoveConflictPresenter::create(main, background, volumes,
//         makeFileMoveWindowFactory(main, background, workspace),          // items/views
//         FileMoveConflictPresenter::standardOperations(runningApplications, clock, getpid(),
//                                                       activateApplication, revealItems));
//     presenter->startRecoveryReview(recoveryStore);
//     sources.resolveMoveConflict = presenter->resolveMoveConflictOperation();
//     sources.reportTransferIssues = presenter->reportTransferIssuesOperation();
//     standardFileOperations(sources, recoveryStore);
//
// Main executor only. Windows come from the injected factory and answer through the completions
// the presenter gives them; a finished window is dropped in a later turn of the main executor, never
// inside its own callback. Closures given to windows hold the presenter weakly.

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/observation/signal.h"
#include "items/file_operations/moves/file_move_conflict.h"
#include "items/file_operations/moves/file_transfer_issue.h"
#include "items/file_operations/recovery/file_move_recovery_monitor.h"
#include "platform/apps/running_applications.h"
#include "platform/files/volumes.h"
#include "platform/identifiers.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelmar {

// A move-conflict window as the presenter sees it. Destroying a window that has not answered
// answers `stop`.
class FileMoveConflictWindow {
public:
    virtual ~FileMoveConflictWindow() = default;
    virtual void bringForward() = 0;
};

// A transfer-issue window as the presenter sees it.
class FileMoveIssueWindow {
public:
    virtual ~FileMoveIssueWindow() = default;
    virtual const FileTransferIssue& issue() const = 0;
    // Takes `issue` when its key equals the shown issue's and the window has not finished.
    virtual void update(const FileTransferIssue& issue) = 0;
    virtual void bringForward() = 0;
};

using FileMoveConflictCompletion = std::function<void(FileMoveConflictWindow&, FileMoveConflictResolution)>;

// What an issue window is given: the retirement of a recovery record (blocking; run off the main
// executor), the reveal in the Finder and the completion called once when the window finishes.
struct FileMoveIssueWindowActions {
    std::function<Expected<void, Error>(const Url& recordURL)> resolveRecord;
    std::function<void(std::vector<Url>)> revealItems;
    std::function<void(FileMoveIssueWindow&)> completion;
};

struct FileMoveWindowFactory {
    std::function<std::unique_ptr<FileMoveConflictWindow>(FileMoveConflict, FileMoveConflictCompletion)>
        makeConflictWindow;
    std::function<std::unique_ptr<FileMoveIssueWindow>(FileTransferIssue, FileMoveIssueWindowActions)> makeIssueWindow;
};

enum class FinderActivation { activatesFinder, leavesActivation };

class FileMoveConflictPresenter : public std::enable_shared_from_this<FileMoveConflictPresenter> {
public:
    enum class ActiveApplication { finder, zelmar, other };

    // The replaceable operations; `standardOperations` gives the application's.
    struct Operations {
        platform::Pid ownProcessIdentifier = 0;
        std::function<platform::RunningApplicationRef()> frontmostApplication;
        std::function<ContinuousInstant()> currentTime;
        // Calls the handler with each application that becomes active, for as long as the
        // connection lives.
        std::function<Connection(std::function<void(const platform::RunningApplicationRef&)>)>
            observeApplicationActivations;
        std::function<void()> activateApplication;
        std::function<void(FileMoveConflictWindow&)> bringForward;
        std::function<void(FileMoveIssueWindow&)> bringIssueForward;
        std::function<void(std::vector<Url>)> revealItems;
    };

    // Activations are read from the frontmost application of `applications` whenever its list
    // changes; the windows bring themselves forward. `applications` and `clock` outlive the
    // presenter.
    static Operations standardOperations(platform::RunningApplications& applications, Clock& clock,
                                         platform::Pid ownProcessIdentifier, std::function<void()> activateApplication,
                                         std::function<void(std::vector<Url>)> revealItems);

    // `main`, `background` and `volumes` outlive the presenter.
    static std::shared_ptr<FileMoveConflictPresenter> create(Executor& main, Executor& background,
                                                             platform::Volumes& volumes, FileMoveWindowFactory windows,
                                                             Operations operations);
    ~FileMoveConflictPresenter();
    FileMoveConflictPresenter(const FileMoveConflictPresenter&) = delete;
    FileMoveConflictPresenter& operator=(const FileMoveConflictPresenter&) = delete;

    static ActiveApplication classify(const platform::RunningApplication& application,
                                      platform::Pid ownProcessIdentifier);

    Task<FileMoveConflictResolution> resolve(FileMoveConflict conflict);
    void presentIssues(std::vector<FileTransferIssue> issues);
    // Nothing when no window is open; else the completion the caller calls once the action is done.
    std::optional<std::function<void()>> beginFinderItemAction(FinderActivation activation);
    void bringAllForward();
    void startRecoveryReview(FileMoveRecoveryStore store);
    void applicationActivated(const platform::RunningApplicationRef& application);

    // For the facade: its `resolveMoveConflict` and `reportTransferIssues`, holding the presenter
    // weakly.
    std::function<Task<FileMoveConflictResolution>(FileMoveConflict)> resolveMoveConflictOperation();
    std::function<void(std::vector<FileTransferIssue>)> reportTransferIssuesOperation();

    bool hasOpenWindows() const { return !controllers_.empty() || !issueControllers_.empty(); }
    std::size_t conflictWindowCount() const { return controllers_.size(); }
    std::size_t issueWindowCount() const { return issueControllers_.size(); }

private:
    FileMoveConflictPresenter(Executor& main, FileMoveWindowFactory windows, Operations operations);

    static Task<FileMoveConflictResolution> resolveTask(std::weak_ptr<FileMoveConflictPresenter> weak,
                                                        FileMoveConflict conflict);
    void openConflictWindow(FileMoveConflict conflict, FileMoveConflictCompletion answer);
    void presentIssue(const FileTransferIssue& issue);
    template <typename Window> void windowFinished(std::vector<std::unique_ptr<Window>>& windows, Window& window);
    void finishFinderItemAction(std::uint64_t action, FinderActivation activation);
    std::optional<ActiveApplication> frontmost() const;
    void beginActivationTracking();
    void endActivationTracking();

    Executor& main_;
    FileMoveWindowFactory windows_;
    Operations operations_;

    std::vector<std::unique_ptr<FileMoveConflictWindow>> controllers_;
    std::vector<std::unique_ptr<FileMoveIssueWindow>> issueControllers_;
    std::set<std::string> reportedIssueIDs_;
    std::optional<ActiveApplication> previousActiveApplication_;
    std::map<std::uint64_t, bool> finderItemActions_;
    std::uint64_t nextFinderItemAction_ = 0;
    std::optional<ContinuousInstant> pendingFinderActivationDeadline_;
    Connection activationObservation_;
    std::shared_ptr<FileMoveRecoveryMonitor> recovery_;
};

} // namespace zelmar
