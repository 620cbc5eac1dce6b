/*
 * Shows the permissions model in two places: a summary row and a modal sheet with one row per
 * permission. The views keep no statuses of their own; buttons start model tasks, and the refresh
 * methods copy the model's state back into the widgets. Whether the sheet is open is decided by
 * the presentation state, which the Details button sets and the row's `refresh` turns into opening
 * or closing. The sheet recomputes its height after each content update, since rows and the error
 * line come and go.
 */
#include "settings/permissions/permissions_view.h"

#include "editor/widgets/help/help_button.h"
#include "editor/widgets/symbol_icon.h"

#include "ui/views/disabled_reasons.h"

#include "foundation/async/clocks/sleep.h"
#include "foundation/async/spawn.h"
#include "foundation/observation/observe.h"
#include "foundation/text/localized_strings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace zelmar::settings {

namespace {

QString text(std::string_view key, std::initializer_list<std::string_view> arguments = {}) {
    return QString::fromStdString(localizedString(key, arguments));
}

// Plain text is forced because a QLabel otherwise guesses the format and could render a message
// containing tags as rich text.
QLabel* wrapping(const QString& content, QWidget* parent, bool secondary = false) {
    auto* label = new QLabel(content, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    if (secondary) {
        label->setForegroundRole(QPalette::PlaceholderText);
    }
    return label;
}

// An icon name with its colour; an absent one stands for a state still being worked out.
struct Symbol {
    QString name;
    QColor tint;
};

// Nothing while the status is being read or requested: a spinner stands there.
std::optional<Symbol> statusSymbol(std::optional<ZelmarVekPermissionStatus> status) {
    if (!status) {
        return std::nullopt;
    }
    switch (*status) {
    case ZelmarVekPermissionStatus::granted:
        return Symbol{"checkmark.circle.fill", Qt::darkGreen};
    case ZelmarVekPermissionStatus::notGranted:
        return Symbol{"xmark.circle.fill", Qt::red};
    case ZelmarVekPermissionStatus::unavailable:
        return Symbol{"questionmark.circle.fill", QColor(255, 149, 0)};
    }
    return std::nullopt;
}

// Some cases share a look and are told apart by the summary text beside it: both granted cases are
// the same green mark. `someGranted` and `noneGranted` share the cross and differ only in colour.
Symbol summarySymbol(ZelmarVekPermissionSummary summary) {
    switch (summary) {
    case ZelmarVekPermissionSummary::allGranted:
    case ZelmarVekPermissionSummary::allNecessaryGranted:
        return {"checkmark.circle.fill", Qt::darkGreen};
    case ZelmarVekPermissionSummary::someGranted:
        return {"xmark.circle.fill", QColor(255, 149, 0)};
    case ZelmarVekPermissionSummary::noneGranted:
        return {"xmark.circle.fill", Qt::red};
    case ZelmarVekPermissionSummary::unavailable:
        return {"questionmark.circle.fill", QColor(255, 149, 0)};
    }
    return {};
}

// The same label switches between picture and text. QLabel drops its pixmap when text is set and
// its text when a pixmap is set, so neither branch has to clear the other's content. The "symbol"
// property follows along and is empty while the ellipsis shows.
void showSymbol(QLabel& label, const std::optional<Symbol>& symbol) {
    if (symbol) {
        label.setPixmap(editor::symbolIcon(symbol->name, 14, symbol->tint).pixmap(16, 16));
        label.setProperty("symbol", symbol->name);
    } else {
        // The small indeterminate spinner of the platform is drawn as an ellipsis here.
        label.setText(QStringLiteral("…"));
        label.setProperty("symbol", QString());
    }
}

// A running request wins over the last known status: `notGranted` with `requesting` true reads
// "Requesting…", not "Not granted".
std::string statusLine(std::optional<ZelmarVekPermissionStatus> status, bool requesting) {
    if (requesting) {
        return localizedString("Requesting…");
    }
    if (!status) {
        return localizedString("Checking…");
    }
    switch (*status) {
    case ZelmarVekPermissionStatus::granted:
        return localizedString("Granted");
    case ZelmarVekPermissionStatus::notGranted:
        return localizedString("Not granted");
    case ZelmarVekPermissionStatus::unavailable:
        return localizedString("Unable to determine");
    }
    return {};
}

} // namespace

PermissionDetailsRow::PermissionDetailsRow(ZelmarVekPermission permission, const platform::OSVersion& system,
                                           std::function<void()> allow, QWidget* parent)
    : QWidget(parent), permission_(permission) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    symbol_ = new QLabel(this);
    symbol_->setFixedWidth(20);
    symbol_->setContentsMargins(0, 1, 0, 1);
    layout->addWidget(symbol_, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* title = new QLabel(QString::fromStdString(permissionTitle(permission, system)), this);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    header->addWidget(title);
    // Left empty here; `update` fills in the status text and also decides which of the
    // instructions, the note and the button are visible.
    status_ = wrapping({}, this, true);
    header->addWidget(status_, 1);
    column->addLayout(header);
    column->addWidget(wrapping(QString::fromStdString(permissionPurpose(permission)), this));
    instructions_ = wrapping(QString::fromStdString(permissionInstructions(permission, system)), this, true);
    note_ = wrapping(QString::fromStdString(permissionUnavailableNote(permission)), this, true);
    column->addWidget(instructions_);
    column->addWidget(note_);
    layout->addLayout(column, 1);
    allow_ = new QPushButton(text("Allow…"), this);
    allow_->setAccessibleName(text("Allow %@", {permissionTitle(permission, system)}));
    layout->addWidget(allow_, 0, Qt::AlignTop);
    // The callback is called without a check, so the creator must pass a non-empty one; an empty
    // std::function would throw on the click.
    connect(allow_, &QPushButton::clicked, this, [allow = std::move(allow)] { allow(); });
}

void PermissionDetailsRow::update(std::optional<ZelmarVekPermissionStatus> status,
                                  std::optional<ZelmarVekPermission> requesting) {
    // An empty `requesting` equals no permission, so this is false for every row when nothing is
    // being requested.
    const bool isRequested = requesting == permission_;
    showSymbol(*symbol_, isRequested ? std::nullopt : statusSymbol(status));
    status_->setText(QString::fromStdString(statusLine(status, isRequested)));
    // A status not read yet is neither of the two, so instructions and button stay hidden until an
    // answer arrives. They hide again once the permission is granted.
    const bool missing =
        status == ZelmarVekPermissionStatus::notGranted || status == ZelmarVekPermissionStatus::unavailable;
    instructions_->setVisible(missing);
    note_->setVisible(status == ZelmarVekPermissionStatus::unavailable);
    allow_->setVisible(missing);
    // The reason depends on any request, not just this row's. While Screen Recording is being
    // requested, a Finder row that is not granted keeps its cross and its button, but the button
    // carries the reason.
    ui::setDisabledReason(*allow_,
                          requesting ? std::optional(text("A permission request is in progress")) : std::nullopt);
}

PermissionsSheet::PermissionsSheet(PermissionsViewServices services, QWidget* parent)
    : QDialog(parent), services_(std::move(services)) {
    // Blocks only the window the sheet belongs to, so other windows of the application can still
    // be used.
    setWindowModality(Qt::WindowModal);
    setProperty("preventsApplicationTerminationWhenModal", false);
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(8);
    auto* titleLine = new QHBoxLayout;
    auto* title = new QLabel(text("%@ Permissions", {"Zelmar Vek"}), this);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    titleLine->addWidget(title);
    titleLine->addStretch(1);
    auto* help = new editor::HelpButton(editor::helpAction(services_.openHelp, "permissions"));
    help->setParent(this);
    titleLine->addWidget(help);
    layout->addLayout(titleLine);
    QLabel* introduction =
        wrapping(text("%@ requires several special permissions in order to function correctly. If necessary "
                      "permissions are not granted, some features may behave incorrectly or not work at all.",
                      {"Zelmar Vek"}),
                 this);
    introduction->setContentsMargins(0, 0, 0, 3);
    layout->addWidget(introduction);

    list_ = new QScrollArea(this);
    list_->setWidgetResizable(true);
    list_->setFrameShape(QFrame::NoFrame);
    // Lets the layout squeeze the list to nothing, so a capped sheet scrolls its rows and keeps
    // the fixed part whole.
    list_->setMinimumHeight(0);
    // Created without a parent; `setWidget` below hands it to the scroll area, which then deletes
    // it together with the rows.
    content_ = new QWidget;
    auto* rows = new QVBoxLayout(content_);
    rows->setContentsMargins(0, 2, 0, 2);
    rows->setSpacing(16);
    for (const ZelmarVekPermission permission : kAllPermissions) {
        // The callback holds a plain `this`, which works because the row is a descendant of the
        // sheet and goes away with it.
        auto* row = new PermissionDetailsRow(
            permission, services_.system, [this, permission] { allow(permission); }, content_);
        editor::installHelpContextMenu(*row, editor::helpAction(services_.openHelp, permissionHelpAnchor(permission)));
        rows_[permission] = row;
        rows->addWidget(row);
    }
    list_->setWidget(content_);
    // The only item of this layout with a stretch factor, so spare height goes to the list.
    layout->addWidget(list_, 1);
    error_ = wrapping({}, this);
    error_->setStyleSheet(QStringLiteral("color: red"));
    layout->addWidget(error_);

    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(0, 8, 0, 0);
    spinner_ = new QLabel(QStringLiteral("…"), this);
    spinner_->setAccessibleName(text("Refreshing permissions"));
    controls->addWidget(spinner_);
    controls->addStretch(1);
    refresh_ = new QPushButton(text("Refresh"), this);
    refresh_->setMinimumWidth(55);
    done_ = new QPushButton(text("Done"), this);
    done_->setMinimumWidth(55);
    done_->setDefault(true);
    controls->addWidget(refresh_);
    controls->addWidget(done_);
    layout->addLayout(controls);
    connect(refresh_, &QPushButton::clicked, this, [this] { startRefresh(true); });
    // Accepting emits `finished`, the signal through which the summary row forgets the sheet and
    // resets the shown state.
    connect(done_, &QPushButton::clicked, this, &QDialog::accept);

    // Has to follow the creation of the widgets: `refreshContent` touches the rows, the error
    // line, the Refresh button and the spinner, and measures the finished layout.
    observation_ = observe(
        *services_.mainExecutor, [this] { refreshContent(); }, [] {});
    // The opening refresh: launching the automation targets, as Refresh does.
    startRefresh(true);
}

PermissionsSheet::~PermissionsSheet() = default;

// Refreshes and requests have separate task members, so starting one does not replace the handle
// of the other.
void PermissionsSheet::startRefresh(bool launch) {
    refreshTask_.start(*services_.mainExecutor, services_.model->refresh(launch));
}

// Nothing is read from the task here; the outcome reaches the rows through the model's state in
// `refreshContent`.
void PermissionsSheet::allow(ZelmarVekPermission permission) {
    requestTask_.start(*services_.mainExecutor, services_.model->request(permission));
}

// Takes a QPointer because the sheet may be destroyed during the sleep, after which the pointer
// reads as null. The cancellation check covers a refresh that ended before the delay was over, so
// a quick refresh never flashes the spinner.
Task<void> PermissionsSheet::delaySpinner(QPointer<PermissionsSheet> sheet, Clock* clock) {
    co_await sleepFor(*clock, kSpinnerDelay);
    if (sheet && !currentTaskIsCancelled()) {
        sheet->spinner_->setVisible(true);
    }
}

void PermissionsSheet::refreshContent() {
    const ZelmarVekPermissionsModel& model = *services_.model;
    for (const auto& [permission, row] : rows_) {
        row->update(model.status(permission), model.requestingPermission());
    }
    error_->setText(QString::fromStdString(model.errorMessage().value_or("")));
    // A hidden label takes no room in the layout, so the line adds height only while there is a
    // message.
    error_->setVisible(model.errorMessage().has_value());
    const bool refreshing = model.isRefreshing();
    ui::setDisabledReason(*refresh_, refreshing ? std::optional(text("Permissions are being checked")) : std::nullopt);
    // Acts only when refreshing starts or stops. This method also runs for other changes, such as
    // an error message appearing, and restarting the delay on each of them could keep the spinner
    // from ever showing.
    if (spinnerKey_ != refreshing) {
        spinnerKey_ = refreshing;
        spinner_->setVisible(false);
        spinnerTask_.cancel();
        // Without a clock there is no delay to wait for, and the spinner stays hidden during the
        // refresh.
        if (refreshing && services_.clock) {
            spinnerTask_.start(*services_.mainExecutor,
                               delaySpinner(QPointer<PermissionsSheet>(this), services_.clock));
        }
    }
    // Comes last because the updates above show and hide labels and buttons, which changes the
    // size hints measured here.
    const PermissionSheetSizing sized = sizing();
    // Rounded up so that a fraction is not cut off the content: 412.3 becomes 413, where the cast
    // alone would give 412.
    setFixedHeight(static_cast<int>(std::ceil(sized.proposedHeight())));
}

PermissionSheetSizing PermissionsSheet::sizing() const {
    PermissionSheetSizing sized;
    // Measured on the content, not the scroll area, because a scroll area limits its own size hint
    // and would understate a long list.
    const double listHeight = content_->sizeHint().height();
    sized.listHeight = listHeight;
    // The sheet with its list shrunk to nothing.
    sized.minimumHeight = std::max(0, sizeHint().height() - list_->sizeHint().height());
    // Without the callback or a parent window the maximum stays empty, and `proposedHeight` then
    // uses the natural height uncapped.
    if (services_.availableHeight && parentWidget()) {
        sized.maximumHeight = services_.availableHeight(*parentWidget());
    }
    return sized;
}

PermissionsRowView::PermissionsRowView(PermissionsViewServices services, Presentation presentation,
                                       std::function<void()> onDetailsDismissed, QWidget* parent)
    : ui::ObservedWidget(parent), services_(std::move(services)), presentation_(std::move(presentation)),
      onDetailsDismissed_(std::move(onDetailsDismissed)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(4);
    symbol_ = new QLabel(this);
    layout->addWidget(symbol_);
    summary_ = wrapping({}, this);
    layout->addWidget(summary_, 1);
    layout->addSpacing(8);
    details_ = new QPushButton(text("Details…"), this);
    details_->setAccessibleName(text("Permission details"));
    layout->addWidget(details_);
    editor::installHelpContextMenu(*this, editor::helpAction(services_.openHelp, "permissions-status"));
    // Only records the wish; the sheet itself is created in `refresh`, so code that sets the
    // presentation from elsewhere takes the same path.
    connect(details_, &QPushButton::clicked, this, [this] { presentation_.setShown(true); });
}

void PermissionsRowView::showEvent(QShowEvent* event) {
    ui::ObservedWidget::showEvent(event);
    // Passes false so that merely showing the row launches no applications, unlike the sheet's
    // opening refresh.
    backgroundRefresh_.start(*services_.mainExecutor, services_.model->refresh(false), TaskPriority::userInitiated);
}

void PermissionsRowView::applicationDidBecomeActive() {
    // Permissions can be changed in System Settings while another application is in front, so they
    // are read again on return.
    backgroundRefresh_.start(*services_.mainExecutor, services_.model->refresh(false), TaskPriority::userInitiated);
}

void PermissionsRowView::refresh(const ui::Transaction&) {
    const std::optional<ZelmarVekPermissionSummary> summary = services_.model->summary();
    // No summary yet gives the ellipsis and the "Checking permissions…" text together.
    showSymbol(*symbol_, summary ? std::optional(summarySymbol(*summary)) : std::nullopt);
    summary_->setText(summary ? QString::fromStdString(summaryTitle(*summary)) : text("Checking permissions…"));
    const bool shown = presentation_.isShown();
    // Brings the sheet in line with the wanted state. When both already agree neither branch runs,
    // so repeated refreshes do not open a second sheet.
    if (shown && !sheet_) {
        // The parent is the whole window, not this row: it is what the modality blocks and what
        // `availableHeight` measures against.
        sheet_ = new PermissionsSheet(services_, window());
        connect(sheet_, &QDialog::finished, this, [this, sheet = sheet_.data()] {
            // `sheet_` is cleared before the shown state changes, so a refresh caused by that
            // change finds no sheet and does not accept it a second time. The comparison keeps a
            // late signal from an older sheet from clearing a newer one.
            if (sheet_ == sheet) {
                sheet_.clear();
            }
            // The sheet is still emitting its signal here, so deletion waits for the event loop.
            sheet->deleteLater();
            presentation_.setShown(false);
            if (onDetailsDismissed_) {
                onDetailsDismissed_();
            }
        });
        // Returns at once, unlike `exec`, so no nested event loop runs inside this refresh; the
        // result comes through `finished`.
        sheet_->open();
    } else if (!shown && sheet_) {
        // Closing from outside runs the same `finished` handler as the Done button, including the
        // dismissal callback.
        sheet_->accept();
    }
}

} // namespace zelmar::settings
