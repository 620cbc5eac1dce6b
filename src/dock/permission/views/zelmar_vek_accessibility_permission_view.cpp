#include "dock/permission/views/zelmar_vek_accessibility_permission_view.h"

#include "foundation/observation/observe.h"
#include "foundation/text/localized_strings.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmar {

namespace {

QLabel* wrappingLabel(const std::string& text, QWidget* parent) {
    auto* label = new QLabel(QString::fromStdString(text), parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

ZelmarVekAccessibilityPermissionView::ZelmarVekAccessibilityPermissionView(
    std::shared_ptr<ZelmarVekAccessibilityPermissionModel> model,
    ZelmarVekAccessibilityPermissionWindowController::Events events, platform::qt::QtWindowStack& windows,
    const platform::Screens* screens, Executor& mainExecutor, bool deviceControlPane, const QImage& icon)
    : model_(std::move(model)), events_(std::move(events)), screens_(screens) {
    auto widget = std::make_unique<QWidget>();
    widget->setObjectName("accessibilityPermissionWindow");
    auto* stack = new QVBoxLayout(widget.get());
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(20);

    auto* explanation = new QHBoxLayout;
    explanation->setSpacing(16);
    auto* iconLabel = new QLabel(widget.get());
    iconLabel->setFixedSize(64, 64);
    if (!icon.isNull()) {
        iconLabel->setPixmap(QPixmap::fromImage(icon.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    explanation->addWidget(iconLabel, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(12);
    QLabel* heading = wrappingLabel(localizedString("Accessibility Access Required"), widget.get());
    QFont headline = heading->font();
    headline.setBold(true);
    heading->setFont(headline);
    texts->addWidget(heading);
    texts->addWidget(wrappingLabel(model_->purpose().explanation(), widget.get()));
    texts->addWidget(wrappingLabel(accessibilityPermissionInstruction(deviceControlPane), widget.get()));
    explanation->addLayout(texts, 1);
    stack->addLayout(explanation);

    error_ = wrappingLabel({}, widget.get());
    error_->setStyleSheet("color: red;");
    error_->setObjectName("accessibilityPermissionError");
    stack->addWidget(error_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QString::fromStdString(localizedString("Cancel")), widget.get());
    cancel_->setShortcut(QKeySequence(Qt::Key_Escape));
    primary_ = new QPushButton(widget.get());
    primary_->setDefault(true);
    primary_->setAutoDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(primary_);
    stack->addLayout(buttons);

    QObject::connect(cancel_, &QPushButton::clicked, [model = std::weak_ptr(model_)] {
        if (const auto alive = model.lock()) {
            alive->finish(false);
        }
    });
    QObject::connect(primary_, &QPushButton::clicked, [model = std::weak_ptr(model_)] {
        if (const auto alive = model.lock()) {
            alive->performPrimaryAction();
        }
    });

    widget->setWindowTitle(QString::fromStdString(model_->purpose().title()));
    widget->setWindowModality(Qt::ApplicationModal);
    panel_ = std::make_unique<platform::qt::Panel>(windows, std::move(widget), platform::qt::PanelStyle::titled);
    // Only now: making the panel sends the widget events, which the filter reads through `panel_`.
    panel_->widget().installEventFilter(this);
    panel_->setTitle(model_->purpose().title());
    panel_->setFrame(Rect(0, 0, width, 1));
    hosting_ = std::make_unique<ZelmarVekContentSizedHostingController>(panel_->widget(), mainExecutor);
    levelChanges_ = panel_->levelChanged().connect([this] {
        if (events_.levelChanged) {
            events_.levelChanged();
        }
    });
    observation_ = observe(
        mainExecutor, [this] { refresh(); }, [] {});
    hosting_->attach(*panel_);
}

ZelmarVekAccessibilityPermissionView::~ZelmarVekAccessibilityPermissionView() {
    observation_ = {};
    closing_ = true;
    panel_->widget().removeEventFilter(this);
}

void ZelmarVekAccessibilityPermissionView::refresh() {
    const bool ready = model_->phase() == ZelmarVekAccessibilityPermissionModel::Phase::ready;
    primary_->setText(QString::fromStdString(localizedString(ready ? "Continue" : "Open System Settings")));
    const std::optional<std::string>& message = model_->errorMessage();
    error_->setText(QString::fromStdString(message.value_or("")));
    error_->setVisible(message.has_value());
    hosting_->measure();
}

void ZelmarVekAccessibilityPermissionView::centre() {
    panel_->setFrame(centredOnPrimaryScreen(panel_->frame(), screens_));
}

void ZelmarVekAccessibilityPermissionView::close() {
    closing_ = true;
    panel_->orderOut();
    closing_ = false;
}

bool ZelmarVekAccessibilityPermissionView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &panel_->widget()) {
        if (event->type() == QEvent::Close && !closing_) {
            if (events_.windowWillClose) {
                events_.windowWillClose();
            }
        } else if (event->type() == QEvent::WindowActivate && events_.windowDidBecomeKey) {
            events_.windowDidBecomeKey();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zelmar
