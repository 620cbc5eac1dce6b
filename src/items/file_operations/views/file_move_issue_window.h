#pragma once

// FileMoveIssueWindowController: the window that reports one transfer issue. It states the problem
// and its details, shows the affected items in the Finder and, when the issue has a recovery
// record, marks it as resolved, which retires the record so the issue is not raised again.
//
// - "Show in Finder" reveals the recovery location, else the folder holding the destination; an
//   issue without a record has nothing left to resolve, so its window finishes first.
// - "Mark as Resolved" retires the record on the background executor. While that runs, "OK",
//   "Mark as Resolved", Return and closing are refused; "Show in Finder" stays available. A failed
//   retirement is logged and shown in red under the header, and the user may try again; success
//   finishes the window.
// - Details taller than 220 points scroll. When the contents change height, the window keeps its
//   top-left corner and grows or shrinks downwards.
// - The completion is called at most once, after the window closed. An update is taken only when
//   its issue key equals the shown issue's. Work that outlives the controller does nothing.
//   Main thread only; the presenter destroys the controller in a later turn than its completion.
// - Given a window stack (which outlives it), the window stands in the window registry as a Panel
//   keeping its own title bar.

#include "foundation/async/executors/executor.h"
#include "items/file_operations/moves/file_move_conflict_presenter.h"
#include "platform/qt/windows/panel.h"

#include <memory>
#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

namespace zelmar {

class FileMoveIssueWindowController final : public FileMoveIssueWindow {
public:
    // `main` and `background` outlive the controller.
    FileMoveIssueWindowController(FileTransferIssue issue, FileMoveIssueWindowActions actions, Executor& main,
                                  Executor& background, platform::qt::QtWindowStack* windows = nullptr);
    ~FileMoveIssueWindowController() override;
    FileMoveIssueWindowController(const FileMoveIssueWindowController&) = delete;
    FileMoveIssueWindowController& operator=(const FileMoveIssueWindowController&) = delete;

    const FileTransferIssue& issue() const override { return issue_; }
    void update(const FileTransferIssue& issue) override;
    void bringForward() override;

    void reveal();
    void markAsResolved();
    void dismiss();

    bool isResolving() const { return isResolving_; }
    const std::optional<std::string>& resolutionError() const { return resolutionError_; }
    bool hasFinished() const { return !actions_.completion; }
    bool detailsScroll() const;

    QWidget& window() const { return *window_; }
    QLabel& messageLabel() const { return *messageLabel_; }
    QLabel& detailsLabel() const { return *detailsLabel_; }
    QScrollArea& detailsArea() const { return *detailsArea_; }
    QLabel& statusLabel() const { return *statusLabel_; }
    QWidget& progressRow() const { return *progressRow_; }
    QPushButton& resolveButton() const { return *resolveButton_; }
    QPushButton& revealButton() const { return *revealButton_; }
    QPushButton& okButton() const { return *okButton_; }

private:
    struct Lifetime {
        FileMoveIssueWindowController* controller;
    };
    static Task<void> retireRecord(std::weak_ptr<Lifetime> lifetime, Executor* background,
                                   std::function<Expected<void, Error>(const Url&)> resolveRecord, Url recordURL);

    void buildContent();
    void refresh();
    void didRetireRecord(const Url& recordURL, const Expected<void, Error>& result);
    void finish();

    FileTransferIssue issue_;
    FileMoveIssueWindowActions actions_;
    Executor& main_;
    Executor& background_;
    bool isResolving_ = false;
    std::optional<std::string> resolutionError_;
    std::shared_ptr<Lifetime> lifetime_;
    std::unique_ptr<QWidget> ownedWindow_;
    std::unique_ptr<platform::qt::Panel> panel_;
    QWidget* window_ = nullptr;
    QLabel* messageLabel_ = nullptr;
    QLabel* detailsLabel_ = nullptr;
    QScrollArea* detailsArea_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QWidget* progressRow_ = nullptr;
    QPushButton* resolveButton_ = nullptr;
    QPushButton* revealButton_ = nullptr;
    QPushButton* okButton_ = nullptr;
};

} // namespace zelmar
