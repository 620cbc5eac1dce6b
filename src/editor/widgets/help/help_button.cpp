#include "editor/widgets/help/help_button.h"

#include <QAction>
#include <QPainter>
#include <QStyleOptionToolButton>

namespace zelmar::editor {
namespace {

constexpr int kDiameter = 21;

} // namespace

HelpButton::HelpButton(std::function<void()> action, QWidget* parent) : QToolButton(parent) {
    setAccessibleName(QStringLiteral("Help"));
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QToolButton::clicked, this, [action = std::move(action)] {
        if (action) {
            action();
        }
    });
}

QSize HelpButton::sizeHint() const {
    return {kDiameter, kDiameter};
}

void HelpButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPalette& colors = palette();
    painter.setPen(QPen(colors.color(QPalette::Mid), 0.5));
    painter.setBrush(isDown() ? colors.color(QPalette::Midlight) : colors.color(QPalette::Button));
    painter.drawEllipse(circle);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(colors.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(circle, Qt::AlignCenter, QStringLiteral("?"));
}

void installHelpContextMenu(QWidget& widget, std::function<void()> openHelp) {
    auto* help = new QAction(QObject::tr("Help"), &widget);
    QObject::connect(help, &QAction::triggered, &widget, [openHelp = std::move(openHelp)] {
        if (openHelp) {
            openHelp();
        }
    });
    widget.addAction(help);
    widget.setContextMenuPolicy(Qt::ActionsContextMenu);
}

std::function<void()> helpAction(std::function<void(std::string_view anchor)> openHelp, std::string_view anchor) {
    return [openHelp = std::move(openHelp), anchor] {
        if (openHelp) {
            openHelp(anchor);
        }
    };
}

} // namespace zelmar::editor
