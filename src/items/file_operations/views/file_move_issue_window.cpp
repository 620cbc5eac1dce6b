/*
 * Shows one file transfer issue and lets the user reveal the affected place, retire the issue's
 * recovery record or dismiss the window. The controls are built once; afterwards `refresh` derives
 * texts, visibility, enabled states and window height from the issue, `isResolving_` and
 * `resolutionError_`, so a change to any of these has to be followed by it. Retiring a record runs
 * on the background executor and comes back through a coroutine that holds the controller only
 * weakly. While it runs, closing is refused and OK is disabled. Dismissal, a close event and a
 * successful retirement end in `finish`, which hands out the completion once.
 */
#include "items/file_operations/views/file_move_issue_window.h"

#include "foundation/async/perform_on_queue.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/loggers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <utility>

namespace zelmar {
namespace {

constexpr int kWindowWidth = 560;
constexpr int kPadding = 20;
constexpr int kSymbolSize = 32;
constexpr int kHeaderSpacing = 16;
// The column beside the symbol: 560 - 2 * 20 - 32 - 16 = 472. `refresh` measures the details text
// at this same width.
constexpr int kDetailsWidth = kWindowWidth - 2 * kPadding - kSymbolSize - kHeaderSpacing;
constexpr int kMaxDetailsHeight = 220;

class IssueWindowWidget final : public QWidget {
public:
    IssueWindowWidget(std::function<bool()> shouldClose, std::function<void()> willClose,
                      std::function<void()> defaultAction)
        : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                               Qt::WindowMinimizeButtonHint),
          shouldClose_(std::move(shouldClose)), willClose_(std::move(willClose)),
          defaultAction_(std::move(defaultAction)) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        // A refused close leaves the window open and does not call `willClose_`, so nothing is
        // reported as finished.
        if (!shouldClose_()) {
            event->ignore();
            return;
        }
        event->accept();
        willClose_();
    }
    void keyPressEvent(QKeyEvent* event) override {
        // Covers both the main Return key and the keypad's Enter. The key is consumed even when
        // the default action does nothing.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            defaultAction_();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    std::function<bool()> shouldClose_;
    std::function<void()> willClose_;
    std::function<void()> defaultAction_;
};

QLabel* makeWrappingLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    return label;
}

// Copies the palette's placeholder colour into the text role. The placeholder role itself stays
// unchanged, so `refresh` may apply this to the same label repeatedly with the same result.
void useSecondaryColor(QWidget& widget) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    widget.setPalette(palette);
}

} // namespace

FileMoveIssueWindowController::FileMoveIssueWindowController(FileTransferIssue issue,
                                                             FileMoveIssueWindowActions actions, Executor& main,
                                                             Executor& background, platform::qt::QtWindowStack* windows)
    : issue_(std::move(issue)), actions_(std::move(actions)), main_(main), background_(background),
      lifetime_(std::make_shared<Lifetime>(Lifetime{this})) {
    ownedWindow_ = std::make_unique<IssueWindowWidget>([this] { return !isResolving_; }, [this] { finish(); },
                                                       [this] {
                                                           // OK is disabled while a record is being retired, so
                                                           // Return does nothing during that time.
                                                           if (okButton_->isEnabled()) {
                                                               okButton_->click();
                                                           }
                                                       });
    window_ = ownedWindow_.get();
    window_->setWindowTitle(QStringLiteral("File Transfer Needs Attention"));
    buildContent();
    // Needs every control from `buildContent`, and gives the window its real size before it is
    // centred below.
    refresh();
    // Ownership moves into the panel here; `window_` stays valid as the plain pointer to the same
    // widget.
    if (windows != nullptr) {
        panel_ = std::make_unique<platform::qt::Panel>(*windows, std::move(ownedWindow_),
                                                       platform::qt::PanelStyle::keepsOwnFlags);
    }
    // Without a primary screen the window keeps its default position.
    if (auto* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window_->geometry();
        frame.moveCenter(screen->availableGeometry().center());
        window_->move(frame.topLeft());
    }
}

// Calls no `finish`, unlike the other ways out. Destroying `lifetime_` is what cuts off a
// retirement that is still under way.
FileMoveIssueWindowController::~FileMoveIssueWindowController() = default;

void FileMoveIssueWindowController::buildContent() {
    auto* symbol = new QLabel(window_);
    symbol->setPixmap(
        QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(kSymbolSize, kSymbolSize));
    symbol->setFixedSize(kSymbolSize, kSymbolSize);

    messageLabel_ = makeWrappingLabel(window_);
    QFont headline = messageLabel_->font();
    headline.setBold(true);
    messageLabel_->setFont(headline);

    // Created without a parent because `setWidget` below gives the label to the scroll area, which
    // then owns it.
    detailsLabel_ = makeWrappingLabel(nullptr);
    detailsLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    useSecondaryColor(*detailsLabel_);
    detailsArea_ = new QScrollArea(window_);
    detailsArea_->setFrameShape(QFrame::NoFrame);
    // The label follows the viewport's width, so long lines wrap and no horizontal bar is needed.
    detailsArea_->setWidgetResizable(true);
    detailsArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    detailsArea_->setFixedWidth(kDetailsWidth);
    detailsArea_->setWidget(detailsLabel_);

    auto* column = new QVBoxLayout;
    column->setSpacing(12);
    column->addWidget(messageLabel_);
    column->addWidget(detailsArea_);
    auto* header = new QHBoxLayout;
    header->setSpacing(kHeaderSpacing);
    header->addWidget(symbol, 0, Qt::AlignTop);
    header->addLayout(column, 1);

    statusLabel_ = makeWrappingLabel(window_);
    statusLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    progressRow_ = new QWidget(window_);
    auto* progress = new QHBoxLayout(progressRow_);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(8);
    auto* spinner = new QProgressBar(progressRow_);
    // An empty range from 0 to 0 makes Qt show a busy indicator instead of a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(16, 16);
    auto* progressText = new QLabel(QStringLiteral("Marking as resolved…"), progressRow_);
    useSecondaryColor(*progressText);
    progress->addWidget(spinner, 0, Qt::AlignVCenter);
    progress->addWidget(progressText, 1, Qt::AlignVCenter);

    resolveButton_ = new QPushButton(QStringLiteral("Mark as Resolved"), window_);
    revealButton_ = new QPushButton(QStringLiteral("Show in Finder"), window_);
    okButton_ = new QPushButton(QStringLiteral("OK"), window_);
    okButton_->setMinimumWidth(60 + 2 * okButton_->style()->pixelMetric(QStyle::PM_ButtonMargin));
    for (auto* button : {resolveButton_, revealButton_, okButton_}) {
        // A focused auto-default button would answer Return itself. With this off, the key travels
        // up to the window, whose handler clicks OK.
        button->setAutoDefault(false);
    }
    QObject::connect(resolveButton_, &QPushButton::clicked, [this] { markAsResolved(); });
    QObject::connect(revealButton_, &QPushButton::clicked, [this] { reveal(); });
    QObject::connect(okButton_, &QPushButton::clicked, [this] { dismiss(); });
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(resolveButton_, 0, Qt::AlignVCenter);
    buttons->addStretch();
    buttons->addWidget(revealButton_, 0, Qt::AlignVCenter);
    buttons->addWidget(okButton_, 0, Qt::AlignVCenter);

    auto* content = new QVBoxLayout(window_);
    content->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    content->setSpacing(20);
    content->addLayout(header);
    content->addWidget(statusLabel_);
    content->addWidget(progressRow_);
    content->addLayout(buttons);
}

bool FileMoveIssueWindowController::detailsScroll() const {
    // The scroll bar policy set by `refresh` is the only record of this state; there is no
    // separate flag to keep in step.
    return detailsArea_->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
}

void FileMoveIssueWindowController::refresh() {
    messageLabel_->setText(QString::fromStdString(issue_.message));
    detailsLabel_->setText(QString::fromStdString(issue_.details));
    const int detailsHeight = detailsLabel_->heightForWidth(kDetailsWidth);
    // Text 300 high gets an area of 220 with a scroll bar, text 180 high gets 180 without one, and
    // exactly 220 still fits without scrolling.
    const bool scrolls = detailsHeight > kMaxDetailsHeight;
    detailsArea_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    detailsArea_->setFixedHeight(scrolls ? kMaxDetailsHeight : detailsHeight);

    const bool hasRecord = issue_.recoveryRecordURL.has_value();
    if (resolutionError_) {
        statusLabel_->setText(QString::fromStdString(*resolutionError_));
        statusLabel_->setStyleSheet(QStringLiteral("color: red"));
    } else {
        statusLabel_->setText(
            QStringLiteral("Mark as Resolved stops future reminders and leaves your files unchanged."));
        // The red style sheet from an earlier failure would override the palette, so it is cleared
        // before the secondary colour is applied.
        statusLabel_->setStyleSheet(QString());
        useSecondaryColor(*statusLabel_);
    }
    // This condition and the next exclude each other: with a record, either the status text or the
    // progress row shows, and an error always selects the status text. Without a record both are
    // hidden, and so is the resolve button.
    statusLabel_->setVisible(hasRecord && (resolutionError_ || !isResolving_));
    progressRow_->setVisible(hasRecord && !resolutionError_ && isResolving_);
    resolveButton_->setVisible(hasRecord);
    resolveButton_->setEnabled(!isResolving_);
    okButton_->setEnabled(!isResolving_);

    // Grow and shrink downwards: the top-left corner stays where the user sees it.
    const QPoint topLeft = window_->pos();
    // Activating after invalidating also drops the cached heights of the nested rows.
    window_->layout()->invalidate();
    window_->layout()->activate();
    window_->setFixedSize(kWindowWidth, window_->heightForWidth(kWindowWidth));
    window_->move(topLeft);
}

void FileMoveIssueWindowController::update(const FileTransferIssue& issue) {
    // An issue with another key belongs to another window and is ignored. An accepted update
    // leaves `isResolving_` and `resolutionError_` alone, so a running retirement or a shown error
    // stays visible.
    if (hasFinished() || issueKey(issue) != issueKey(issue_)) {
        return;
    }
    issue_ = issue;
    refresh();
}

void FileMoveIssueWindowController::bringForward() {
    if (hasFinished()) {
        return;
    }
    if (window_->isMinimized()) {
        window_->showNormal();
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void FileMoveIssueWindowController::reveal() {
    // Without a recovery URL the destination's folder is shown: for a destination /a/b/c.txt that
    // is /a/b.
    const Url target = issue_.recoveryURL ? *issue_.recoveryURL : issue_.destination.deletingLastPathComponent();
    // With a recovery record the window stays open, so that the record can still be marked
    // afterwards. Otherwise revealing also dismisses it; `actions_` is read after `finish`, so the
    // completion must leave the controller alive.
    if (!issue_.recoveryRecordURL) {
        finish();
    }
    actions_.revealItems({target});
}

void FileMoveIssueWindowController::markAsResolved() {
    if (!issue_.recoveryRecordURL || hasFinished() || isResolving_) {
        return;
    }
    // Set before the task starts, so that a second click is turned away by the check above. An
    // earlier error is dropped as well, otherwise `refresh` would show it instead of the progress
    // row.
    isResolving_ = true;
    resolutionError_.reset();
    refresh();
    spawn(main_, retireRecord(lifetime_, &background_, actions_.resolveRecord, *issue_.recoveryRecordURL));
}

// Takes its arguments by value, so they live in the coroutine and not in the controller, which may
// be destroyed during the wait. The background executor is a plain pointer and must outlive the
// task.
Task<void> FileMoveIssueWindowController::retireRecord(std::weak_ptr<Lifetime> lifetime, Executor* background,
                                                       std::function<Expected<void, Error>(const Url&)> resolveRecord,
                                                       Url recordURL) {
    std::function<Expected<void, Error>()> retire = [resolveRecord, recordURL] { return resolveRecord(recordURL); };
    auto result = co_await performOnQueue(background, retire);
    // The lock keeps the `Lifetime` object alive, not the controller it points to, so this step
    // and the controller's destruction must not run concurrently.
    if (auto alive = lifetime.lock()) {
        alive->controller->didRetireRecord(recordURL, result);
    }
}

void FileMoveIssueWindowController::didRetireRecord(const Url& recordURL, const Expected<void, Error>& result) {
    // Must come before `finish`: while the flag is set, the close event sent by `close` would be
    // refused.
    isResolving_ = false;
    if (result) {
        finish();
        return;
    }
    Loggers::items.error("Could not mark recovery record %{public}s as resolved: %{public}@", recordURL.path(),
                         result.error());
    // A failure keeps the window open; `refresh` shows this text and enables the buttons again, so
    // the user can retry or dismiss.
    resolutionError_ = "Could not mark this as resolved. " + result.error().localizedDescription();
    refresh();
}

void FileMoveIssueWindowController::dismiss() {
    finish();
}

void FileMoveIssueWindowController::finish() {
    if (!actions_.completion) {
        return;
    }
    // Emptying the member first stops the recursion: `close` sends a close event, whose callback
    // calls `finish` again and returns at the check above.
    auto completion = std::exchange(actions_.completion, nullptr);
    // Inside a close event `close` does nothing more; the presenter hears of a window already gone.
    window_->close();
    window_->hide();
    // The completion was moved to a local variable, so it stays valid for the whole call whatever
    // happens to `actions_`.
    completion(*this);
}

} // namespace zelmar
