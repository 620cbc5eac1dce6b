#include "palette/coordination/views/folder_contents/folder_contents_footer_views.h"

#include "palette/coordination/views/folder_contents/folder_contents_drawing.h"
#include "palette/coordination/views/folder_contents/folder_contents_item_label.h"

#include "foundation/observation/observe.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace zelmar::views {

namespace {

constexpr double kRowHeight = 28;
constexpr double kInset = 6;
// A divider inset 12 points left and right, 5 above and below.
constexpr double kDividerHeight = 11;
constexpr double kChevron = 11;
constexpr double kSymbol = 22;

void paintDivider(QPainter& painter, double y, double width, double inset) {
    painter.setPen(QColor(255, 255, 255, 40));
    painter.drawLine(QPointF(inset, y + 0.5), QPointF(width - inset, y + 0.5));
}

// Redraws `widget` whenever what `read` reads changes.
ObservationHandle redrawOnChange(Executor& mainExecutor, QWidget* widget, std::function<void()> read) {
    ui::notifyDrawnElementsChanged(*widget);
    return observe(mainExecutor, std::move(read), [widget] {
        widget->update();
        ui::notifyDrawnElementsChanged(*widget);
    });
}

ui::DrawnAccessibleElement buttonElement(const char* name, const QRectF& frame, bool isSelected) {
    ui::DrawnAccessibleElement element;
    element.key = name;
    element.name = folderContentsText(name);
    element.frame = frame;
    element.state.selectable = true;
    element.state.selected = isSelected;
    element.actions = QStringList{QAccessibleActionInterface::pressAction()};
    return element;
}

} // namespace

// MARK: List footer

FolderContentsListFooter::FolderContentsListFooter(Executor& mainExecutor,
                                                   std::shared_ptr<FolderContentsSession> session,
                                                   std::shared_ptr<FolderContentsPresentation> presentation,
                                                   const FolderContentsLevelActions& actions, QWidget* coordinateSpace,
                                                   QWidget* parent)
    : DrawnPartsWidget(parent), session_(std::move(session)), presentation_(std::move(presentation)), actions_(actions),
      coordinateSpace_(coordinateSpace) {
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(static_cast<int>(kHeight));
    observation_ = redrawOnChange(mainExecutor, this, [this] {
        (void)presentation_->isSortMenuSelected();
        (void)presentation_->selectedURL();
    });
}

QRectF FolderContentsListFooter::sortByFrame() const {
    return {kInset, kDividerHeight, width() - 2 * kInset, kRowHeight};
}

QRectF FolderContentsListFooter::openInFinderFrame() const {
    return sortByFrame().translated(0, kRowHeight);
}

void FolderContentsListFooter::publishSortMenuFrame() {
    if (!coordinateSpace_) {
        return;
    }
    const QRectF local = sortByFrame();
    const QPointF origin = mapTo(coordinateSpace_, QPoint(0, 0)) + local.topLeft();
    const Rect frame(origin.x(), origin.y(), local.width(), local.height());
    if (publishedFrame_ != frame) {
        publishedFrame_ = frame;
        callBack(actions_.sortMenuFrame, frame);
    }
}

std::vector<ui::DrawnAccessibleElement> FolderContentsListFooter::accessibleElements() const {
    ui::DrawnAccessibleElement sortBy = buttonElement("Sort By", sortByFrame(), presentation_->isSortMenuSelected());
    sortBy.description = folderContentsText("Choose the order of items in this folder.");
    return {std::move(sortBy),
            buttonElement("Open in Finder", openInFinderFrame(), presentation_->selectedURL() == session_->url())};
}

std::optional<FolderContentsFooterRow> FolderContentsListFooter::partWithKey(const std::string& key) const {
    if (key == "Sort By") {
        return FolderContentsFooterRow::sortBy;
    }
    if (key == "Open in Finder") {
        return FolderContentsFooterRow::openInFinder;
    }
    return std::nullopt;
}

void FolderContentsListFooter::moveEvent(QMoveEvent*) {
    publishSortMenuFrame();
}

void FolderContentsListFooter::resizeEvent(QResizeEvent*) {
    publishSortMenuFrame();
}

std::optional<FolderContentsFooterRow> FolderContentsListFooter::partAt(QPointF point) const {
    if (sortByFrame().contains(point)) {
        return FolderContentsFooterRow::sortBy;
    }
    if (openInFinderFrame().contains(point)) {
        return FolderContentsFooterRow::openInFinder;
    }
    return std::nullopt;
}

void FolderContentsListFooter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintDivider(painter, kDividerHeight / 2, width(), 12);
    const QRectF sortBy = sortByFrame();
    paintFolderContentsSelection(painter, *this, sortBy, presentation_->isSortMenuSelected());
    painter.setPen(folder_contents_colors::primary);
    painter.drawText(sortBy.adjusted(10, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, folderContentsText("Sort By"));
    paintFolderContentsSymbol(
        painter, QRectF(sortBy.right() - 10 - kChevron, sortBy.center().y() - kChevron / 2, kChevron, kChevron),
        QStringLiteral("chevron.right"), folder_contents_colors::primary);
    const QRectF open = openInFinderFrame();
    paintFolderContentsSelection(painter, *this, open, presentation_->selectedURL() == session_->url());
    painter.setPen(folder_contents_colors::primary);
    painter.drawText(open.adjusted(10, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     folderContentsText("Open in Finder"));
}

void FolderContentsListFooter::pressPart(const FolderContentsFooterRow& row) {
    if (row == FolderContentsFooterRow::sortBy) {
        callBack(actions_.sortMenu);
    } else {
        callBack(actions_.open, std::nullopt);
    }
}

void FolderContentsListFooter::hoverPart(const FolderContentsFooterRow& row, bool isOver) {
    if (row == FolderContentsFooterRow::sortBy) {
        callBack(actions_.sortHover, isOver);
    } else {
        callBack(actions_.hover, std::nullopt, isOver);
    }
}

// MARK: Icons footer

FolderContentsIconsFooter::FolderContentsIconsFooter(Executor& mainExecutor,
                                                     std::shared_ptr<FolderContentsSession> session,
                                                     std::shared_ptr<FolderContentsPresentation> presentation,
                                                     const FolderContentsLevelActions& actions, QWidget* parent)
    : QWidget(parent), session_(std::move(session)), presentation_(std::move(presentation)), actions_(actions) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(static_cast<int>(kHeight));
    observation_ = redrawOnChange(mainExecutor, this, [this] { (void)presentation_->selectedURL(); });
}

QRectF FolderContentsIconsFooter::buttonFrame() const {
    return {10, 11, width() - 20.0, 28};
}

bool FolderContentsIconsFooter::isSelected() const {
    return presentation_->selectedURL() == session_->url();
}

std::vector<ui::DrawnAccessibleElement> FolderContentsIconsFooter::accessibleElements() const {
    return {buttonElement("Open in Finder", buttonFrame(), isSelected())};
}

void FolderContentsIconsFooter::performAccessibleAction(const std::string& key, const QString& action) {
    if (key == "Open in Finder" && action == QAccessibleActionInterface::pressAction()) {
        callBack(actions_.open, std::nullopt);
    }
}

void FolderContentsIconsFooter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintDivider(painter, 0, width(), 0);
    const QRectF button = buttonFrame();
    paintFolderContentsSelection(painter, *this, button, isSelected(), 6);
    painter.setPen(folder_contents_colors::primary);
    painter.drawText(button, Qt::AlignCenter, folderContentsText("Open in Finder"));
}

void FolderContentsIconsFooter::mousePressEvent(QMouseEvent* event) {
    if (buttonFrame().contains(event->position())) {
        callBack(actions_.open, std::nullopt);
    }
}

// MARK: Status views

FolderContentsStatusView::FolderContentsStatusView(Executor& mainExecutor, Kind kind,
                                                   std::shared_ptr<FolderContentsSession> session,
                                                   std::shared_ptr<FolderContentsPresentation> presentation,
                                                   const FolderContentsLevelActions& actions, QWidget* coordinateSpace,
                                                   QWidget* parent)
    : QWidget(parent), kind_(kind), session_(std::move(session)), presentation_(std::move(presentation)) {
    setAttribute(Qt::WA_TranslucentBackground);
    switch (presentation_->footerActionsLayout()) {
    case FolderContentsFooterActionsLayout::none:
        break;
    case FolderContentsFooterActionsLayout::icons:
        footer_ = new FolderContentsIconsFooter(mainExecutor, session_, presentation_, actions, this);
        break;
    case FolderContentsFooterActionsLayout::list:
        footer_ = new FolderContentsListFooter(mainExecutor, session_, presentation_, actions, coordinateSpace, this);
        break;
    }
    if (kind_ == Kind::error) {
        retry_ = new QPushButton(folderContentsText("Try Again"), this);
        QObject::connect(retry_, &QPushButton::clicked, this, [&actions] { callBack(actions.retry); });
    }
    observation_ = redrawOnChange(mainExecutor, this, [this] {
        (void)session_->searchQuery();
        (void)session_->errorMessage();
    });
}

std::vector<ui::DrawnAccessibleElement> FolderContentsStatusView::accessibleElements() const {
    ui::DrawnAccessibleElement status;
    status.key = "status";
    status.role = QAccessible::StaticText;
    status.name = text();
    status.frame = blockRect();
    status.state.readOnly = true;
    return {std::move(status)};
}

QString FolderContentsStatusView::symbolName() const {
    switch (kind_) {
    case Kind::loading:
        return {};
    case Kind::error:
        return QStringLiteral("exclamationmark.triangle");
    case Kind::empty:
        return session_->searchQuery().empty() ? QStringLiteral("folder") : QStringLiteral("magnifyingglass");
    }
    return {};
}

QString FolderContentsStatusView::text() const {
    switch (kind_) {
    case Kind::loading:
        return folderContentsText("Loading…");
    case Kind::error:
        return QString::fromStdString(session_->errorMessage().value_or(""));
    case Kind::empty:
        return folderContentsText(session_->searchQuery().empty() ? "This folder is empty" : "No matching items");
    }
    return {};
}

QRectF FolderContentsStatusView::blockRect() const {
    const double side = presentation_->style() == FolderContentsStyle::icons ? 10 : 6;
    double bottom = height() - 10;
    if (footer_) {
        // The list footer keeps 6 points more above it.
        const bool list = presentation_->footerActionsLayout() == FolderContentsFooterActionsLayout::list;
        bottom = footer_->geometry().top() - 10 - (list ? 6 : 0);
    }
    return QRectF(side, 10, width() - 2 * side, std::max(0.0, bottom - 10));
}

void FolderContentsStatusView::resizeEvent(QResizeEvent*) {
    layoutParts();
}

void FolderContentsStatusView::layoutParts() {
    if (footer_) {
        footer_->setGeometry(0, height() - footer_->height(), width(), footer_->height());
    }
    if (retry_) {
        const QRectF block = blockRect();
        const QSize size = retry_->sizeHint();
        retry_->setGeometry(static_cast<int>(block.center().x() - size.width() / 2.0),
                            static_cast<int>(block.center().y() + 36), size.width(), size.height());
    }
}

void FolderContentsStatusView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF block = blockRect();
    const QColor secondary = folder_contents_colors::secondary;
    double y = block.center().y() - (kind_ == Kind::error ? 40 : 24);
    if (kind_ == Kind::loading) {
        // A small indeterminate indicator: a ring with a gap.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(secondary, 2));
        painter.drawArc(QRectF(block.center().x() - 8, y, 16, 16), 90 * 16, 270 * 16);
    } else {
        paintFolderContentsSymbol(painter, QRectF(block.center().x() - kSymbol / 2, y, kSymbol, kSymbol), symbolName(),
                                  secondary);
    }
    y += kSymbol + 10;
    painter.setPen(kind_ == Kind::error ? folder_contents_colors::primary : secondary);
    const QFontMetricsF metrics(painter.font());
    // At most three lines of an error message; "Try Again" stays below them.
    const double lines = kind_ == Kind::error ? 3 : 1;
    painter.drawText(QRectF(block.left(), y, block.width(), metrics.lineSpacing() * lines),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
}

} // namespace zelmar::views
