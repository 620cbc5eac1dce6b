/*
 * Draws the sort options as a scrolling column of rows and passes presses and hovering on to its
 * callbacks. `rows` computes every frame and state afresh from the session's sort settings, the
 * presentation's selection and `scrollOffset_`; painting, hit testing and accessibility all go
 * through it, so no layout is cached. `partAt` and `partWithKey` turn a point or a key into an
 * option, which `pressPart` and `hoverPart` hand to the callbacks. The view does not change the
 * sort settings itself: it redraws when observation reports that they, or the selection, have
 * changed.
 */
#include "palette/coordination/views/folder_contents/folder_contents_sort_view.h"

#include "palette/coordination/views/folder_contents/folder_contents_drawing.h"

#include "foundation/observation/observe.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace zelmar::views {

namespace {

constexpr double kPadding = 6;
// The divider above "Reverse Sort": a line inset 12 points, 5 above and below.
constexpr double kDividerHeight = 11;
// The checkmark is centred in this column, 1 point from either side, and the title starts 8 + 14 +
// 6 = 28 points from the row's left edge.
constexpr double kCheckmarkWidth = 14;
constexpr double kCheckmarkSize = 12;

} // namespace

FolderContentsSortView::FolderContentsSortView(Executor& mainExecutor, std::shared_ptr<FolderContentsSession> session,
                                               std::shared_ptr<FolderContentsPresentation> presentation,
                                               Callbacks callbacks, QWidget* parent)
    : DrawnPartsWidget(parent), mainExecutor_(mainExecutor), session_(std::move(session)),
      presentation_(std::move(presentation)), callbacks_(std::move(callbacks)) {
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(folderContentsText("Sort By"));
    // Recorded before observing, so the selection present at the start does not count as a change
    // and causes no scrolling.
    shownSelection_ = presentation_->selectedSortOption();
    observe();
    ui::notifyDrawnElementsChanged(*this);
}

void FolderContentsSortView::observe() {
    // Qualified because the member function of the same name hides the free one inside this class.
    observation_ = zelmar::observe(
        mainExecutor_,
        [this] {
            (void)session_->sortState().settings();
            (void)presentation_->selectedSortOption();
        },
        [this] {
            const std::optional<FolderContentsSortOption> selected = presentation_->selectedSortOption();
            // A change of the selection to an option scrolls to it; a change to none does not.
            if (selected != shownSelection_ && selected) {
                scrollIntoView(*selected);
            }
            shownSelection_ = selected;
            update();
            ui::notifyDrawnElementsChanged(*this);
        });
}

// Stacks the options in the order of `allCases`, leaving the divider's gap before the reverse
// option. The mark shows the sort settings and the highlight shows the selection, so a row can
// have either, both or neither; a field and the reverse option can be marked together.
std::vector<FolderContentsSortView::Row> FolderContentsSortView::rows() const {
    const FolderContentsSortSettings settings = session_->sortState().settings();
    const std::optional<FolderContentsSortOption> selected = presentation_->selectedSortOption();
    std::vector<Row> rows;
    double y = kPadding - scrollOffset_;
    for (const FolderContentsSortOption& option : FolderContentsSortOption::allCases()) {
        if (option.isReverse()) {
            y += kDividerHeight;
        }
        // The reverse option is tested first because `field` is optional and is dereferenced only
        // for the other options.
        const bool marked = option.isReverse() ? settings.isReversed : settings.field == *option.field;
        rows.push_back({option, QRectF(kPadding, y, width() - 2 * kPadding, kRowHeight), marked, selected == option});
        y += kRowHeight;
    }
    return rows;
}

// Counts one divider, so it matches `rows` as long as `allCases` holds exactly one reverse option.
double FolderContentsSortView::contentHeight() const {
    return 2 * kPadding + kDividerHeight +
           kRowHeight * static_cast<double>(FolderContentsSortOption::allCases().size());
}

// A redraw is enough here, since the frames are computed from the offset at each use. Content
// shorter than the view stays at offset 0.
void FolderContentsSortView::scrollTo(double offset) {
    const double clamped = std::clamp(offset, 0.0, std::max(0.0, contentHeight() - height()));
    if (clamped != scrollOffset_) {
        scrollOffset_ = clamped;
        update();
    }
}

// Moves by just the hidden part: a bottom at 210 in a view 200 high adds 10 to the offset. The
// loop runs over rows computed before the scroll, so changing the offset does not disturb it.
void FolderContentsSortView::scrollIntoView(const FolderContentsSortOption& option) {
    for (const Row& row : rows()) {
        if (row.option != option) {
            continue;
        }
        if (row.frame.top() < 0) {
            scrollTo(scrollOffset_ + row.frame.top());
        } else if (row.frame.bottom() > height()) {
            scrollTo(scrollOffset_ + row.frame.bottom() - height());
        }
    }
}

// The padding and the divider's gap belong to no option, so pressing there selects nothing.
std::optional<FolderContentsSortView::Row> FolderContentsSortView::rowAt(QPointF point) const {
    for (const Row& row : rows()) {
        if (row.frame.contains(point)) {
            return row;
        }
    }
    return std::nullopt;
}

std::vector<ui::DrawnAccessibleElement> FolderContentsSortView::accessibleElements() const {
    std::vector<ui::DrawnAccessibleElement> elements;
    for (const Row& row : rows()) {
        ui::DrawnAccessibleElement element;
        element.name = folderContentsSortOptionTitle(row.option);
        // The title doubles as the key that `partWithKey` compares, so titles must differ from one
        // another; of two equal ones the first would be found.
        element.key = element.name.toStdString();
        element.frame = row.frame;
        element.state.checkable = true;
        element.state.checked = row.isMarked;
        // Selected means the sort setting in force, as the checkmark shows; the highlighted row is
        // reported as hot-tracked instead.
        element.state.selected = row.isMarked;
        element.state.hotTracked = row.isHighlighted;
        element.actions = QStringList{QAccessibleActionInterface::pressAction()};
        elements.push_back(std::move(element));
    }
    return elements;
}

std::optional<FolderContentsSortOption> FolderContentsSortView::partWithKey(const std::string& key) const {
    for (const Row& row : rows()) {
        if (folderContentsSortOptionTitle(row.option).toStdString() == key) {
            return row.option;
        }
    }
    return std::nullopt;
}

void FolderContentsSortView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (const Row& row : rows()) {
        if (row.option.isReverse()) {
            painter.setPen(QColor(255, 255, 255, 40));
            const double y = row.frame.top() - kDividerHeight / 2;
            painter.drawLine(QPointF(12, y), QPointF(width() - 12, y));
        }
        // Painted before the checkmark and title, which would otherwise be covered by it.
        paintFolderContentsSelection(painter, *this, row.frame, row.isHighlighted);
        const QColor foreground = folder_contents_colors::primary;
        const double middle = row.frame.center().y();
        // The checkmark keeps its column when not shown, so the titles stay aligned.
        if (row.isMarked) {
            const double left = row.frame.left() + 8 + (kCheckmarkWidth - kCheckmarkSize) / 2;
            paintFolderContentsSymbol(painter,
                                      QRectF(left, middle - kCheckmarkSize / 2, kCheckmarkSize, kCheckmarkSize),
                                      QStringLiteral("checkmark"), foreground);
        }
        // Set again for each row, since the divider leaves its faint pen behind.
        painter.setPen(foreground);
        const QRectF title = row.frame.adjusted(8 + kCheckmarkWidth + 6, 0, -8, 0);
        painter.drawText(title, Qt::AlignVCenter | Qt::AlignLeft, folderContentsSortOptionTitle(row.option));
    }
}

std::optional<FolderContentsSortOption> FolderContentsSortView::partAt(QPointF point) const {
    const std::optional<Row> row = rowAt(point);
    return row ? std::optional(row->option) : std::nullopt;
}

void FolderContentsSortView::pressPart(const FolderContentsSortOption& option) {
    callBack(callbacks_.onSelect, option);
}

void FolderContentsSortView::hoverPart(const FolderContentsSortOption& option, bool isOver) {
    callBack(callbacks_.onHover, option, isOver);
}

// A wheel notch of 120 units moves one row; pixel distances, where the device gives them, are used
// as they are.
void FolderContentsSortView::wheelEvent(QWheelEvent* event) {
    const QPoint pixels = event->pixelDelta();
    scrollTo(scrollOffset_ + (pixels.isNull() ? -event->angleDelta().y() / 120.0 * kRowHeight : -pixels.y()));
    event->accept();
}

// A taller view allows less scrolling, so the offset is clamped again.
void FolderContentsSortView::resizeEvent(QResizeEvent*) {
    scrollTo(scrollOffset_);
}

} // namespace zelmar::views
