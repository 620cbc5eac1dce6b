#include "editor/widgets/help/help_button.h"

#include <QAction>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionToolButton>

namespace zelmar::editor {
namespace {

constexpr int kDiameter = 21;
// The question mark's height and the width its outline is widened by, in pixels: a bold 13-pixel
// mark.
constexpr double kMarkHeight = 9.5;
constexpr double kMarkStroke = 0.8;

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
    // The mark is the outline of the face the window's labels are set in, scaled to the circle and
    // made bold by a stroke: a bold face at a size of its own would keep a font engine and its
    // shaping tables (about 160 KB) loaded for the rest of the run, after the window is gone.
    QPainterPath mark;
    mark.addText(0, 0, font(), QStringLiteral("?"));
    const QRectF bounds = mark.boundingRect();
    if (bounds.isEmpty()) {
        return;
    }
    const double scale = kMarkHeight / bounds.height();
    const QColor ink = colors.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    painter.translate(circle.center());
    painter.scale(scale, scale);
    painter.translate(-bounds.center());
    painter.setPen(QPen(ink, kMarkStroke / scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(ink);
    painter.drawPath(mark);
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
