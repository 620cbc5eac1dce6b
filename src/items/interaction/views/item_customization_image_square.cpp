/*
 * Paints the customization popover's icon square from the session's state and hands drops over to
 * that session. The picture, failure text, rendering note, dimming and borders are painted by the
 * widget itself, while the prompt and the spinner are child widgets that are shown or hidden.
 * Calling sync after a session change updates the children and schedules the repaint, so both
 * halves show the same state. Drag events only switch the hover flag, until a drop passes its URLs
 * on.
 */
#include "items/interaction/views/item_customization_image_square.h"

#include "items/interaction/views/item_customization_texts.h"

#include "platform/qt/qt_image.h"
#include "ui/symbols/symbol_catalog.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmar::views {

namespace {

constexpr double kCornerRadius = 8;
const QColor kSecondaryText(0, 0, 0, 128);

// Shared by the frame, the dimming and the drop border, so their corners have the same radius.
QPainterPath squareShape(const QRectF& bounds) {
    QPainterPath path;
    path.addRoundedRect(bounds, kCornerRadius, kCornerRadius);
    return path;
}

// A small spinner; its accessible name says what it waits on.
class BusyIndicator final : public QWidget {
public:
    explicit BusyIndicator(QWidget* parent) : QWidget(parent) { setFixedSize(20, 20); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0, 0, 0, 140), 2));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The
        // arc starts at twelve and runs 270 degrees clockwise to nine, leaving the upper left
        // quarter open.
        painter.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), 90 * 16, -270 * 16);
    }
};

// Converts through the fully encoded form, so spaces and non-ASCII characters reach the parser
// percent-encoded. URLs that don't parse are dropped, so the result can be shorter than the input
// or empty. The scheme isn't examined here.
std::vector<Url> fileURLs(const QMimeData& data) {
    std::vector<Url> urls;
    for (const QUrl& url : data.urls()) {
        if (Expected<Url, UrlParseError> parsed = Url::parse(url.toString(QUrl::FullyEncoded).toStdString())) {
            urls.push_back(std::move(*parsed));
        }
    }
    return urls;
}

} // namespace

ItemCustomizationImageSquare::ItemCustomizationImageSquare(std::shared_ptr<ItemCustomizationPopoverSession> session,
                                                           QWidget* parent)
    : QWidget(parent), session_(std::move(session)) {
    setFixedSize(kSide, kSide);
    setAcceptDrops(true);

    // One container for both labels and the button, so sync can show or hide them together.
    prompt_ = new QWidget(this);
    auto* layout = new QVBoxLayout(prompt_);
    layout->setAlignment(Qt::AlignCenter);
    layout->setSpacing(0);
    promptText_ = new QLabel(prompt_);
    auto* orText = new QLabel(QString::fromStdString(popoverText("or")), prompt_);
    for (QLabel* label : {promptText_, orText}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, kSecondaryText);
        label->setPalette(palette);
        label->setAlignment(Qt::AlignCenter);
    }
    choose_ = new QPushButton(QString::fromStdString(popoverText("Choose Icon…")), prompt_);
    layout->addWidget(promptText_, 0, Qt::AlignCenter);
    layout->addSpacing(6);
    layout->addWidget(orText, 0, Qt::AlignCenter);
    layout->addSpacing(8);
    layout->addWidget(choose_, 0, Qt::AlignCenter);
    prompt_->setGeometry(rect());
    connect(choose_, &QPushButton::clicked, this, [this] { session_->presentFileImporter(); });

    busy_ = new BusyIndicator(this);
    // (384 - 20) / 2 puts the spinner at 182 on both axes.
    busy_->move((kSide - busy_->width()) / 2, (kSide - busy_->height()) / 2);
    busy_->hide();
    // Has to come last, because sync uses the child widgets created above.
    sync();
}

void ItemCustomizationImageSquare::sync() {
    const IconDocumentTexts texts = iconDocumentTexts(session_->actions());
    setToolTip(QString::fromStdString(texts.squareTooltip));
    promptText_->setText(QString::fromStdString(texts.dropPrompt));
    choose_->setAccessibleDescription(QString::fromStdString(texts.chooseHint));
    // A running operation doesn't hide the prompt; it only disables the button in it.
    const bool isEmpty = !session_->customImage() && !session_->renderingFailureMessage() && !session_->isRendering();
    prompt_->setVisible(isEmpty);
    choose_->setEnabled(!session_->isWorking());
    const bool busy = session_->isWorking() || session_->isRendering();
    busy_->setVisible(busy);
    // Rendering decides the name when an operation runs at the same time.
    busy_->setAccessibleName(QString::fromStdString(
        popoverText(session_->isRendering() ? "Rendering Custom Icon" : "Updating Custom Image")));
    if (busy) {
        busy_->raise();
    }
    setAccessibleName(session_->customImage() ? QString::fromStdString(popoverText("Custom Image Preview"))
                                              : QString());
    update();
}

void ItemCustomizationImageSquare::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the half-point inset keeps the whole 1-point stroke inside
    // the widget.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = squareShape(bounds);
    painter.fillPath(shape, QColor(0, 0, 0, 13));
    painter.setPen(QPen(QColor(0, 0, 0, 26), 1));
    painter.drawPath(shape);

    // The order sets the precedence: an image hides a failure message, and a failure hides the
    // rendering note.
    if (const std::optional<Image>& image = session_->customImage()) {
        const QImage picture = platform::qt::toQImage(*image);
        const QRectF area = QRectF(rect()).adjusted(8, 8, -8, -8);
        if (!picture.isNull()) {
            // Fits the picture into 368 by 368, enlarging small ones too. A 1024 by 512 picture
            // becomes 368 by 184, with 92 points free above and below it in that area.
            const QSizeF fitted = QSizeF(picture.size()).scaled(area.size(), Qt::KeepAspectRatio);
            const QRectF target(area.center().x() - fitted.width() / 2, area.center().y() - fitted.height() / 2,
                                fitted.width(), fitted.height());
            painter.drawImage(target, picture);
        }
    } else if (const std::optional<std::string>& failure = session_->renderingFailureMessage()) {
        const QRectF area = QRectF(rect()).adjusted(24, 24, -24, -24);
        ui::SymbolConfiguration symbol;
        symbol.pointSize = 26;
        symbol.primary = kSecondaryText;
        // The rows are placed around the centre at 192: symbol from 132 to 158, headline from 170
        // to 190, message from 192 down to 360.
        ui::SymbolCatalog().draw(painter, QRectF(area.center().x() - 13, area.center().y() - 60, 26, 26),
                                 "exclamationmark.triangle", symbol);
        QFont headline = font();
        headline.setBold(true);
        painter.setFont(headline);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRectF(area.left(), area.center().y() - 22, area.width(), 20), Qt::AlignCenter,
                         QString::fromStdString(popoverText("Custom Icon Could Not Be Rendered")));
        painter.setFont(font());
        painter.setPen(kSecondaryText);
        painter.drawText(QRectF(area.left(), area.center().y(), area.width(), area.bottom() - area.center().y()),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, QString::fromStdString(*failure));
    } else if (session_->isRendering()) {
        painter.setPen(kSecondaryText);
        painter.drawText(QRectF(0, 24, width(), height() - 24), Qt::AlignCenter,
                         QString::fromStdString(popoverText("Rendering Custom Icon…")));
    }

    // Painted after the content in order to cover it. The spinner is a child widget, which Qt
    // paints later, so it isn't dimmed.
    if (session_->isWorking() || session_->isRendering()) {
        QColor dim = palette().color(QPalette::Window);
        dim.setAlphaF(0.6F);
        painter.fillPath(shape, dim);
    }
    // The hover flag stays set while the session defers dismissal; only the border is held back.
    if (isImageDropTargeted_ && !session_->shouldDeferDismissal()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawPath(squareShape(QRectF(rect()).adjusted(1, 1, -1, -1)));
    }
}

void ItemCustomizationImageSquare::setDropTargeted(bool targeted) {
    if (isImageDropTargeted_ != targeted) {
        isImageDropTargeted_ = targeted;
        update();
    }
}

void ItemCustomizationImageSquare::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasUrls()) {
        // Qt sends a widget no move or drop events for a drag it refused on entry, so
        // dragMoveEvent needs no test of its own.
        event->ignore();
        return;
    }
    setDropTargeted(true);
    event->acceptProposedAction();
}

void ItemCustomizationImageSquare::dragMoveEvent(QDragMoveEvent* event) {
    event->acceptProposedAction();
}

void ItemCustomizationImageSquare::dragLeaveEvent(QDragLeaveEvent*) {
    setDropTargeted(false);
}

void ItemCustomizationImageSquare::dropEvent(QDropEvent* event) {
    // A drop ends the drag without a leave event, so the hover has to be cleared here.
    setDropTargeted(false);
    if (session_->handleDroppedURLs(fileURLs(*event->mimeData()))) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

} // namespace zelmar::views
