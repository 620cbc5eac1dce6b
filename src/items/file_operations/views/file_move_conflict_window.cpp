/*
 * Asks about one move conflict in a small fixed-size window and turns whatever ends that window
 * into a single answer. The widget subclass only translates Qt events into callbacks; the
 * controller holds the conflict, the controls and the completion. Button clicks, Escape, a close
 * event and the destructor all lead to `finish`, where the stored completion doubles as the mark
 * that no answer has been given yet. Option reaches the button title both through the monitor's
 * handler and through direct queries of the environment. Construction builds everything, but only
 * `bringForward` shows the window and starts the monitor.
 */
#include "items/file_operations/views/file_move_conflict_window.h"

#include "foundation/logging/loggers.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace zelmar {
namespace {

constexpr int kWindowWidth = 500;
constexpr int kLeadingInset = 16;
constexpr int kTopInset = 36;
// Fitting height plus 48: the top inset and 12 below the buttons.
constexpr int kBottomInset = 12;
constexpr int kMessageWidth = 420;
constexpr int kButtonWidth = 98;
// The top row adds up to the same width: icon container 36, spacing 12 and message 420 make 468.
// With the leading 16, 500 - 16 - 468 leaves 16 on the right, so these widths have to change
// together.
constexpr int kButtonRowWidth = 468;

// The window flags ask for a title and a minimize button but no close button. A close request can
// still arrive by other ways, so `closeEvent` has to report it.
class ConflictWindowWidget final : public QWidget {
public:
    ConflictWindowWidget(std::function<void()> willClose, std::function<void()> didBecomeKey,
                         std::function<void()> escape)
        : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint),
          willClose_(std::move(willClose)), didBecomeKey_(std::move(didBecomeKey)), escape_(std::move(escape)) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        // Closing is never refused. When `finish` itself closes the window, this callback enters
        // `finish` a second time and returns there at once, because the completion has already
        // been taken.
        event->accept();
        willClose_();
    }
    bool event(QEvent* event) override {
        if (event->type() == QEvent::WindowActivate) {
            didBecomeKey_();
        }
        // Activation is only observed; the base class must still handle it like every other event.
        return QWidget::event(event);
    }
    // Buttons pass Escape on to their window; Return is left alone, so it never answers.
    void keyPressEvent(QKeyEvent* event) override {
        // Only a bare Escape counts; with Shift or another modifier held, the key goes to the base
        // class.
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            escape_();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> willClose_;
    std::function<void()> didBecomeKey_;
    std::function<void()> escape_;
};

// Modifier changes from the pointer input's monitors: ours and other applications'.
class EventModifierMonitor final : public ModifierMonitor {
public:
    EventModifierMonitor(platform::PointerInput& input, std::vector<platform::MonitorToken> tokens)
        : input_(input), tokens_(std::move(tokens)) {}
    // The handlers behind these tokens hold the controller by plain pointer, so each registration
    // has to end with this object.
    ~EventModifierMonitor() override {
        for (const platform::MonitorToken token : tokens_) {
            input_.removeMonitor(token);
        }
    }

private:
    // Held by reference and used in the destructor, so the pointer input must outlive the monitor.
    platform::PointerInput& input_;
    std::vector<platform::MonitorToken> tokens_;
};

bool optionIn(const platform::InputEvent& event) {
    return event.modifierFlags.contains(platform::ModifierFlags::option);
}

// The fixed width keeps the row still when "Keep Both" turns into "Skip".
QPushButton* makeButton(const QString& title, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setFixedWidth(kButtonWidth);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

FileMoveConflictWindowController::Environment
FileMoveConflictWindowController::standardEnvironment(platform::PointerInput& input,
                                                      std::function<QImage(const std::string& path)> iconForFile,
                                                      platform::qt::QtWindowStack* windows) {
    Environment environment;
    environment.optionKeyIsDown = [&input] { return input.modifierFlags().contains(platform::ModifierFlags::option); };
    environment.installModifierMonitor =
        [&input](std::function<void(bool)> handler) -> std::unique_ptr<ModifierMonitor> {
        const platform::EventMask mask = platform::eventMask(platform::EventType::flagsChanged);
        // The local handler only watches: it returns the event unchanged. It reads Option from the
        // event's own flags, not from a later query.
        const auto local = input.addLocalMonitor(mask, [handler](const platform::InputEvent& event) {
            handler(optionIn(event));
            return std::optional(event);
        });
        // The local half is required. Null makes `bringForward` log the failure, and its next call
        // tries again; a missing global half is tolerated below.
        if (!local) {
            return nullptr;
        }
        std::vector<platform::MonitorToken> tokens{*local};
        // Without the global half, changes made while another application is active go unseen.
        if (const auto global = input.addGlobalMonitor(
                mask, [handler](const platform::InputEvent& event) { handler(optionIn(event)); })) {
            tokens.push_back(*global);
        }
        return std::make_unique<EventModifierMonitor>(input, std::move(tokens));
    };
    environment.iconForFile = std::move(iconForFile);
    environment.windows = windows;
    return environment;
}

FileMoveConflictWindowController::FileMoveConflictWindowController(FileMoveConflict conflict,
                                                                   FileMoveConflictCompletion completion,
                                                                   Environment environment)
    : conflict_(std::move(conflict)), environment_(std::move(environment)), completion_(std::move(completion)) {
    // These callbacks hold `this` plainly, which works because the controller owns the widget,
    // directly or through the panel. Escape clicks the Stop button and so takes the same path as
    // the mouse.
    ownedWindow_ = std::make_unique<ConflictWindowWidget>(
        [this] { finish(FileMoveConflictChoice::stop); },
        [this] { updateKeepBothTitle(environment_.optionKeyIsDown()); }, [this] { stopButton_->click(); });
    window_ = ownedWindow_.get();
    window_->setWindowTitle(QStringLiteral("File Conflict"));
    buildContent();
    // The panel takes over ownership and `ownedWindow_` becomes null; `window_` keeps pointing at
    // the same widget. From here on the window must be reached through `window_`.
    if (environment_.windows != nullptr) {
        panel_ = std::make_unique<platform::qt::Panel>(*environment_.windows, std::move(ownedWindow_),
                                                       platform::qt::PanelStyle::keepsOwnFlags);
    }
}

FileMoveConflictWindowController::~FileMoveConflictWindowController() {
    // Runs in the destructor's body, while the window, the checkbox and the conflict still exist
    // for `finish` and for the completion that receives `*this`. After an earlier answer it does
    // nothing.
    finish(FileMoveConflictChoice::stop);
}

void FileMoveConflictWindowController::buildContent() {
    // The icon covers 0 to 32 in both directions and the badge 18 to 36, so the badge overlaps the
    // lower right corner and sticks out by 4; hence the container of 36.
    auto* iconContainer = new QWidget(window_);
    iconContainer->setFixedSize(36, 36);
    auto* icon = new QLabel(iconContainer);
    icon->setGeometry(0, 0, 32, 32);
    icon->setScaledContents(true);
    icon->setPixmap(QPixmap::fromImage(environment_.iconForFile(conflict_.source.path())));
    auto* badge = new QLabel(iconContainer);
    badge->setGeometry(18, 18, 18, 18);
    badge->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(18, 18));

    messageLabel_ = new QLabel(QString::fromStdString(conflict_.message()), window_);
    messageLabel_->setWordWrap(true);
    messageLabel_->setFixedWidth(kMessageWidth);
    messageLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);

    auto* topRow = new QHBoxLayout;
    topRow->setSpacing(12);
    topRow->addWidget(iconContainer, 0, Qt::AlignTop);
    topRow->addWidget(messageLabel_, 0, Qt::AlignTop);
    topRow->addStretch();

    applyToAllButton_ = new QCheckBox(QStringLiteral("Apply to All"), window_);
    applyToAllButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // For a single item the checkbox exists but stays hidden, so its accessor remains valid; the
    // stretch after it keeps the buttons at the right edge.
    applyToAllButton_->setVisible(conflict_.itemCount >= 2);
    keepBothButton_ = makeButton(QStringLiteral("Keep Both"), window_);
    stopButton_ = makeButton(QStringLiteral("Stop"), window_);
    replaceButton_ = makeButton(QStringLiteral("Replace"), window_);
    QObject::connect(keepBothButton_, &QPushButton::clicked, [this] { keepBothOrSkip(); });
    QObject::connect(stopButton_, &QPushButton::clicked, [this] { stop(); });
    QObject::connect(replaceButton_, &QPushButton::clicked, [this] { replace(); });

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(8);
    buttonRow->addWidget(applyToAllButton_, 0, Qt::AlignVCenter);
    buttonRow->addStretch();
    for (auto* button : {keepBothButton_, stopButton_, replaceButton_}) {
        buttonRow->addWidget(button, 0, Qt::AlignVCenter);
    }

    auto* mainStack = new QVBoxLayout(window_);
    mainStack->setContentsMargins(kLeadingInset, kTopInset, kWindowWidth - kLeadingInset - kButtonRowWidth,
                                  kBottomInset);
    mainStack->setSpacing(16);
    mainStack->addLayout(topRow);
    mainStack->addLayout(buttonRow);
    // The wrapped message makes the height depend on the width, so the layout is asked for its
    // height at exactly 500 wide. The plain size hint serves only a layout without that
    // dependency.
    const int fittingHeight =
        window_->hasHeightForWidth() ? window_->heightForWidth(kWindowWidth) : mainStack->totalSizeHint().height();
    window_->setFixedSize(kWindowWidth, fittingHeight);

    updateKeepBothTitle(environment_.optionKeyIsDown());
}

// Changes the title alone. The answer is decided in `keepBothOrSkip`, which queries Option again.
void FileMoveConflictWindowController::updateKeepBothTitle(bool optionDown) {
    keepBothButton_->setText(optionDown ? QStringLiteral("Skip") : QStringLiteral("Keep Both"));
}

void FileMoveConflictWindowController::bringForward() {
    if (!completion_) {
        return;
    }
    // Installed at the first call and kept for later ones. After a failed installation the window
    // still opens, and the title is then refreshed by the other paths.
    if (!modifierMonitor_) {
        // The monitor only ends with the controller, so it may hold it plainly.
        modifierMonitor_ =
            environment_.installModifierMonitor([this](bool optionDown) { updateKeepBothTitle(optionDown); });
        if (!modifierMonitor_) {
            Loggers::items.error("Could not monitor Option-key changes for the move conflict at %{public}s",
                                 conflict_.destination.path());
        }
    }
    // Catches a change of Option made between construction and the start of the monitor.
    updateKeepBothTitle(environment_.optionKeyIsDown());
    // `show` alone would leave a minimized window minimized.
    if (window_->isMinimized()) {
        window_->showNormal();
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void FileMoveConflictWindowController::keepBothOrSkip() {
    finish(environment_.optionKeyIsDown() ? FileMoveConflictChoice::skip : FileMoveConflictChoice::keepBoth);
}

void FileMoveConflictWindowController::stop() {
    finish(FileMoveConflictChoice::stop);
}

void FileMoveConflictWindowController::replace() {
    finish(FileMoveConflictChoice::replace);
}

void FileMoveConflictWindowController::finish(FileMoveConflictChoice choice) {
    if (!completion_) {
        return;
    }
    // The completion is taken out before `close`, because `close` sends a close event that calls
    // `finish(stop)`. With Replace clicked, that inner call finds no completion and returns; were
    // it still stored, the inner call would answer `stop` first.
    auto completion = std::exchange(completion_, nullptr);
    modifierMonitor_.reset();
    // A tick counts only from two items up: Replace with three items and the box ticked gives
    // `replace` and true, while one item gives false.
    const bool applyToAll = conflict_.itemCount >= 2 && applyToAllButton_->isChecked();
    // Inside a close event `close` does nothing more; the answer still comes after the window is gone.
    window_->close();
    window_->hide();
    // Comes last, when the controller's state is settled. A button's click or a close event may
    // still be on the call stack here, so the controller and its window must survive this call.
    completion(*this, FileMoveConflictResolution{choice, applyToAll});
}

} // namespace zelmar
