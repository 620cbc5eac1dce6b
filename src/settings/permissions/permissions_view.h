#pragma once

// The permissions row of the settings window and the permissions sheet it presents, over the
// application's permissions model.
//
// - PermissionsRowView: the summary (its symbol and title, or a spinner and "Checking permissions…"
//   before anything was read) and "Details…". It refreshes the model without launching anything when
//   it comes on screen and each time the application becomes active; it presents the sheet while the
//   host's flag is true, and when the sheet closes it clears the flag and runs `onDetailsDismissed`.
// - PermissionsSheet: a 620 pt window-modal sheet: the title with its help button, the
//   introduction, a row per permission (status symbol, title, status text, purpose, and where not
//   granted the instructions, the unavailable note and "Allow…", disabled while any request runs),
//   the model's error line, and Refresh (disabled while refreshing) and Done. It refreshes with
//   launching when it opens and on Refresh; the refresh spinner shows only after 0.75 s.
// - Its height is its content's, capped by the room between its parent's top and the visible bottom
//   of the screen, but never below its fixed part: the list shrinks and scrolls first.
// The sheet does not keep the application from quitting. Main thread only.

#include "settings/permissions/permission_sheet_sizing.h"
#include "settings/permissions/zelmar_vek_permissions_model.h"

#include "ui/views/observed_widget.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/replaceable_task.h"
#include "foundation/observation/observation_handle.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <map>
#include <string_view>

class QLabel;
class QPushButton;
class QScrollArea;

namespace zelmar::settings {

struct PermissionsViewServices {
    std::shared_ptr<ZelmarVekPermissionsModel> model;
    Executor* mainExecutor = nullptr;
    Clock* clock = nullptr;
    platform::OSVersion system;
    std::function<void(std::string_view anchor)> openHelp;
    // The room the sheet may take below its parent's top, in points; none when unknown.
    std::function<std::optional<double>(QWidget& parent)> availableHeight;
};

class PermissionDetailsRow;

class PermissionsSheet final : public QDialog {
public:
    static constexpr int kWidth = 620;
    static constexpr Duration kSpinnerDelay = std::chrono::milliseconds(750);

    PermissionsSheet(PermissionsViewServices services, QWidget* parent);
    ~PermissionsSheet() override;

    // Re-reads the model into the rows and sizes the sheet; runs on every change the sheet read.
    void refreshContent();
    PermissionDetailsRow& row(ZelmarVekPermission permission) const { return *rows_.at(permission); }
    QLabel* errorLine() const { return error_; }
    QPushButton* refreshButton() const { return refresh_; }
    QPushButton* doneButton() const { return done_; }
    QWidget* refreshSpinner() const { return spinner_; }
    QScrollArea* list() const { return list_; }
    PermissionSheetSizing sizing() const;

private:
    void startRefresh(bool launch);
    void allow(ZelmarVekPermission permission);
    static Task<void> delaySpinner(QPointer<PermissionsSheet> sheet, Clock* clock);

    PermissionsViewServices services_;
    std::map<ZelmarVekPermission, PermissionDetailsRow*> rows_;
    QWidget* content_ = nullptr;
    QScrollArea* list_ = nullptr;
    QLabel* error_ = nullptr;
    QWidget* spinner_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QPushButton* done_ = nullptr;
    ObservationHandle observation_;
    ReplaceableTask refreshTask_;
    ReplaceableTask requestTask_;
    ReplaceableTask spinnerTask_;
    std::optional<bool> spinnerKey_;
};

class PermissionDetailsRow final : public QWidget {
public:
    PermissionDetailsRow(ZelmarVekPermission permission, const platform::OSVersion& system, std::function<void()> allow,
                         QWidget* parent);
    void update(std::optional<ZelmarVekPermissionStatus> status, std::optional<ZelmarVekPermission> requesting);

    QLabel* statusText() const { return status_; }
    QLabel* symbol() const { return symbol_; }
    QLabel* instructions() const { return instructions_; }
    QLabel* unavailableNote() const { return note_; }
    QPushButton* allowButton() const { return allow_; }

private:
    ZelmarVekPermission permission_;
    QLabel* symbol_;
    QLabel* status_;
    QLabel* instructions_;
    QLabel* note_;
    QPushButton* allow_;
};

class PermissionsRowView final : public ui::ObservedWidget {
public:
    struct Presentation {
        std::function<bool()> isShown;
        std::function<void(bool)> setShown;
    };

    PermissionsRowView(PermissionsViewServices services, Presentation presentation,
                       std::function<void()> onDetailsDismissed, QWidget* parent = nullptr);

    // The application became active: the statuses are read again (also while the sheet is open).
    void applicationDidBecomeActive();
    QLabel* summaryText() const { return summary_; }
    QPushButton* detailsButton() const { return details_; }
    PermissionsSheet* sheet() const { return sheet_; }

protected:
    void refresh(const ui::Transaction& transaction) override;
    void paint(QPainter&) override {}
    void showEvent(QShowEvent* event) override;

private:
    PermissionsViewServices services_;
    Presentation presentation_;
    std::function<void()> onDetailsDismissed_;
    QLabel* symbol_;
    QLabel* summary_;
    QPushButton* details_;
    QPointer<PermissionsSheet> sheet_;
    ReplaceableTask backgroundRefresh_;
};

} // namespace zelmar::settings
