/*
 * Builds the About window's content in one pass, in the constructor, from values handed in by the
 * caller. Both links are labels that turn hover events into an underline and a left-button release
 * into a call of the opener they were given. The view is the parent of its child widgets and so
 * deletes them with itself.
 */
#include "settings/about/about_view.h"

#include "foundation/text/localized_strings.h"

#include <QDate>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>

namespace zelmar::settings {

namespace {

constexpr int kIconSide = 180;
// Shown text and destination are separate constants: the label displays the short title, while the
// opener receives the full address.
constexpr const char* kWebsite = "https://orvento.co/zelmar-vek/";
constexpr const char* kWebsiteTitle = "orvento.co";
constexpr const char* kIconDesigner = "Mira Talvane";
constexpr const char* kIconDesignerSite = "https://talvane.design/";

// Works in fractional points, since a base of 13 gives 12.35 and rounding would lose most of the
// small difference.
QFont calloutFont(const QFont& base) {
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.95);
    return font;
}

} // namespace

AboutLink::AboutLink(const QString& title, std::string destination, std::function<void(const std::string&)> open,
                     QWidget* parent)
    : QLabel(title, parent), destination_(std::move(destination)), open_(std::move(open)) {
    // Taking the colour from the palette's link role lets the text follow a change of palette.
    setForegroundRole(QPalette::Link);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
}

// Starts from the label's current font, so the underline leaves a size set after construction,
// such as the credit link's smaller one, as it is.
void AboutLink::setHovering(bool hovering) {
    hovering_ = hovering;
    QFont shown = font();
    shown.setUnderline(hovering);
    setFont(shown);
}

void AboutLink::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    setHovering(true);
}

void AboutLink::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    setHovering(false);
}

void AboutLink::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // Letting go outside the label opens nothing, so a user can drag away to cancel. Without an
    // opener the link does nothing; calling an empty function would throw.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && open_) {
        open_(destination_);
    }
}

AboutView::AboutView(Content content, QWidget* parent) : QWidget(parent) {
    setFixedWidth(300);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->setAlignment(Qt::AlignHCenter);

    icon_ = new QLabel(this);
    icon_->setFixedSize(kIconSide, kIconSide);
    icon_->setAlignment(Qt::AlignCenter);
    // A null image leaves the label blank, but its fixed size still holds the space and the rows
    // below stay in place.
    if (!content.icon.isNull()) {
        // The longer side is fitted and the proportions kept: 512 by 256 becomes 180 by 90,
        // centred by the label's alignment.
        icon_->setPixmap(QPixmap::fromImage(
            content.icon.scaled(kIconSide, kIconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    layout->addWidget(icon_, 0, Qt::AlignHCenter);

    // Not looked up for translation: the numbers are the bundle's.
    version_ = new QLabel(QString::fromStdString("Version " + content.shortVersion + " (" + content.build + ")"), this);
    version_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(version_, 0, Qt::AlignHCenter);

    auto* credits = new QVBoxLayout;
    credits->setSpacing(3);
    // The year goes in as finished text, so it cannot pick up digit grouping.
    notice_ = new QLabel(
        QString::fromStdString(localizedString("© %@ Orvento. All rights reserved.", {std::to_string(content.year)})),
        this);
    notice_->setFont(calloutFont(font()));
    notice_->setForegroundRole(QPalette::PlaceholderText);
    notice_->setWordWrap(true);
    notice_->setAlignment(Qt::AlignHCenter);
    credits->addWidget(notice_);
    auto* creditRow = new QHBoxLayout;
    creditRow->setSpacing(0);
    // The row has no spacing, so the gap before the link comes from the blank at the end of this
    // text; a translation needs to keep it.
    auto* iconBy = new QLabel(QString::fromStdString(localizedString("Icon by ")), this);
    iconBy->setFont(calloutFont(font()));
    iconBy->setForegroundRole(QPalette::PlaceholderText);
    credit_ = new AboutLink(QString::fromUtf8(kIconDesigner), kIconDesignerSite, content.open, this);
    credit_->setFont(calloutFont(font()));
    // Equal stretches at both ends keep the words and the link together in the middle.
    creditRow->addStretch(1);
    creditRow->addWidget(iconBy, 0, Qt::AlignBaseline);
    creditRow->addWidget(credit_, 0, Qt::AlignBaseline);
    creditRow->addStretch(1);
    credits->addLayout(creditRow);
    layout->addLayout(credits);

    website_ = new AboutLink(QString::fromUtf8(kWebsiteTitle), kWebsite, content.open, this);
    layout->addWidget(website_, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Reads the local date at each call; a year already handed to a view does not change when the new
// year begins.
int currentYear() {
    return QDate::currentDate().year();
}

} // namespace zelmar::settings
