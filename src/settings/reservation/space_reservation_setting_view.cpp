/*
 * Shows a switch for reserving space with the lines that explain its state, and asks for
 * confirmation when the setting demands it. Data runs one way: refresh() copies the setting into
 * the controls, while a click goes through flip() to the setting and ends by asking for a new
 * refresh. When switching on yields a request, a window-modal sheet carries it, and only its
 * reserve button passes it on to the setting. The view tracks at most one such sheet at a time.
 */
#include "settings/reservation/space_reservation_setting_view.h"

#include "editor/widgets/help/help_button.h"
#include "editor/widgets/switch_toggle.h"

#include "ui/views/disabled_reasons.h"

#include "foundation/text/localized_strings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmar::settings {

namespace {

QString text(std::string_view key) {
    return QString::fromStdString(localizedString(key));
}

// Makes a wrapping line at nine tenths of the default font size, so 13 pt becomes 11.7 pt. Red
// marks the error and conflict lines; the muted placeholder colour marks the plain explanations.
QLabel* subheadline(QWidget* parent, bool red) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    label->setFont(font);
    if (red) {
        label->setStyleSheet(QStringLiteral("color: red"));
    } else {
        label->setForegroundRole(QPalette::PlaceholderText);
    }
    return label;
}

// Presence decides visibility, not length: nullopt hides the label, and the layout then gives it
// no room, while an empty string would still show an empty line.
void showLine(QLabel& label, const std::optional<std::string>& content) {
    label.setText(QString::fromStdString(content.value_or("")));
    label.setVisible(content.has_value());
}

} // namespace

SpaceReservationConfirmationSheet::SpaceReservationConfirmationSheet(
    const ZelmarVekSpaceReservationSetting::Request& request, std::function<void()> confirm, QWidget* parent)
    : QDialog(parent) {
    // Blocks input to the parent's window only; the application's other windows stay usable.
    setWindowModality(Qt::WindowModal);
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    auto* title =
        new QLabel(QString::fromStdString(ZelmarVekSpaceReservationSetting::confirmationTitle(request)), this);
    // The title and message are built from the request, so plain text is forced; otherwise Qt
    // could take markup-like characters in them for rich text.
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    layout->addWidget(title);
    message_ = new QLabel(QString::fromStdString(ZelmarVekSpaceReservationSetting::confirmationMessage(request)), this);
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    layout->addWidget(message_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(text("Cancel"), this);
    reserve_ = new QPushButton(text("Reserve Space"), this);
    reserve_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(reserve_);
    layout->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // `confirm` runs before accept(), so the setting has been told by the time `finished` is
    // emitted and the owner lets the sheet go. It is called without a test and must not be empty.
    // Cancel goes to reject() and never reaches it.
    connect(reserve_, &QPushButton::clicked, this, [this, confirm = std::move(confirm)] {
        confirm();
        accept();
    });
}

SpaceReservationSettingView::SpaceReservationSettingView(ZelmarVekSpaceReservationSetting setting,
                                                         std::function<std::optional<std::string>()> errorMessage,
                                                         std::function<void(std::string_view anchor)> openHelp,
                                                         QWidget* parent)
    : ui::ObservedWidget(parent), setting_(std::move(setting)), errorMessage_(std::move(errorMessage)) {
    auto* layout = new QVBoxLayout(this);
    // In from a form box's border as far as a labelled row's text.
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(6);
    auto* line = new QHBoxLayout;
    auto* labels = new QVBoxLayout;
    labels->setSpacing(6);
    labels->addWidget(new QLabel(text("Ask macOS to reserve space for this palette"), this));
    error_ = subheadline(this, true);
    autoHide_ = subheadline(this, false);
    // This text and the top edge one are fixed, so they are set once here and refresh() only shows
    // or hides them. The error and conflict lines get their text anew on each refresh.
    autoHide_->setText(text("Space cannot be reserved while visibility is set to Auto-Hide."));
    topEdge_ = subheadline(this, false);
    topEdge_->setText(text("This palette is on the top edge of the display, and macOS cannot reserve space at the top "
                           "of the display."));
    conflict_ = subheadline(this, true);
    for (QLabel* label : {error_, autoHide_, topEdge_, conflict_}) {
        labels->addWidget(label);
    }
    line->addLayout(labels, 1);
    switch_ = new editor::SwitchToggle(text("Ask macOS to reserve space for this palette"), this);
    ui::setControlHelp(*switch_, text("Ask macOS to keep windows out of the space occupied by this palette"));
    line->addWidget(switch_, 0, Qt::AlignTop);
    layout->addLayout(line);
    editor::installHelpContextMenu(*this, editor::helpAction(std::move(openHelp), "reserve-space"));
    // Listens to `clicked` and not `toggled`: Qt emits `clicked` for a user's action but not for a
    // change of state made by code, so setting the switch in refresh() does not lead back into
    // flip().
    QObject::connect(switch_, &QAbstractButton::clicked, this, [this](bool on) { flip(on); });
}

// Each value is asked of the setting anew and none is cached here, so the switch and its lines
// cannot keep a state the setting has left.
void SpaceReservationSettingView::refresh(const ui::Transaction&) {
    const bool on = setting_.isOn();
    switch_->setCheckedQuietly(on);
    const std::optional<std::string> reason = setting_.disabledReason();
    ui::setDisabledReason(*switch_, reason ? std::optional(QString::fromStdString(*reason)) : std::nullopt);
    // The error callback may be empty, and it is consulted only while the setting is on; switched
    // off, the line is hidden whatever the callback would say.
    showLine(*error_, on && errorMessage_ ? errorMessage_() : std::nullopt);
    autoHide_->setVisible(setting_.isAutoHidden());
    topEdge_->setVisible(setting_.isTopEdge());
    showLine(*conflict_, setting_.conflictMessage());
}

// Three outcomes: off is applied at once, on without a returned request needs no sheet, and on
// with a request waits for the sheet's answer.
void SpaceReservationSettingView::flip(bool on) {
    if (!on) {
        setting_.switchOff();
    } else if (std::optional<ZelmarVekSpaceReservationSetting::Request> request = setting_.switchOn()) {
        // An earlier sheet still open is rejected first, so its request is never confirmed and two
        // sheets do not stand over the same window.
        if (confirmation_) {
            confirmation_->reject();
        }
        // The request is captured by value because the local one is gone when flip() returns, long
        // before the user answers. The sheet is a child of this view and so cannot outlive the
        // `this` it captures.
        confirmation_ = new SpaceReservationConfirmationSheet(
            *request, [this, confirmed = *request] { setting_.confirm(confirmed); }, this);
        connect(confirmation_, &QDialog::finished, this, [this, sheet = confirmation_.data()] {
            // Clears the pointer only if it still names the sheet that finished, so a late signal
            // from an older sheet cannot drop a newer one.
            if (confirmation_ == sheet) {
                confirmation_.clear();
            }
            // Deletion is deferred because the sheet is still emitting `finished` at this point;
            // deleting it directly would destroy it inside its own call.
            sheet->deleteLater();
        });
        // open() returns at once instead of waiting for an answer, so the refresh below is
        // requested while the sheet is up.
        confirmation_->open();
    }
    // The switch shows the stored flag, not the click: off behind the sheet and where nothing changed.
    invalidate();
}

} // namespace zelmar::settings
