#include "dock/permission/views/zelmar_vek_accessibility_permission_view.h"

#include "foundation/logging/loggers.h"
#include "foundation/observation/observe.h"
#include "foundation/text/localized_strings.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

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
    widget->installEventFilter(this);
    panel_ = std::make_unique<platform::qt::Panel>(windows, std::move(widget), platform::qt::PanelStyle::titled);
    panel_->setTitle(model_->purpose().title());
    levelChanges_ = panel_->levelChanged().connect([this] {
        if (events_.levelChanged) {
            events_.levelChanged();
        }
    });
    observation_ = observe(
        mainExecutor, [this] { refresh(); }, [] {});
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
    fitContent();
}

void ZelmarVekAccessibilityPermissionView::fitContent() {
    QWidget& widget = panel_->widget();
    const int fitting = widget.layout()->totalHeightForWidth(static_cast<int>(width));
    const double height = fitting;
    if (!(height > 0)) {
        return;
    }
    if (!std::isfinite(height) || height >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        Loggers::windows.error("Ignoring invalid permission window size %{public}f x %{public}f", width, height);
        return;
    }
    Rect frame = panel_->frame();
    if (frame.size.width == width && frame.size.height == height) {
        return;
    }
    // Keep the top edge where it was (AppKit space grows upwards).
    const double top = frame.origin.y + frame.size.height;
    frame.size = {width, height};
    frame.origin.y = frame.size.height > 0 && top > 0 ? top - height : frame.origin.y;
    panel_->setFrame(frame);
}

void ZelmarVekAccessibilityPermissionView::centre() {
    fitContent();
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
