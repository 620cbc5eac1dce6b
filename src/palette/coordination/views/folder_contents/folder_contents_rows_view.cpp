/*
 * Lays out, draws and handles input for a scrolled list or grid of folder entries. `rows` turns an
 * index range into frames already shifted by `scrollOffset_`; painting, hit testing, accessibility
 * and scrolling to the target all use those frames. A change in the session, presentation or icon
 * cache reaches the observation's handler, which adjusts the offset and then calls `refresh` to
 * match `labels_` to the rows in view. Painting only draws labels that `refresh` has made, so a
 * change of offset, size or content has to be followed by a `refresh`. User actions leave through
 * the callbacks in `actions_`.
 */
#include "palette/coordination/views/folder_contents/folder_contents_rows_view.h"

#include "palette/coordination/views/folder_contents/folder_contents_drawing.h"

#include "foundation/observation/observe.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelmar::views {

namespace {

// Used at the left, the right and the top of the list, and at the bottom when no footer actions
// follow.
constexpr double kListInset = 6;
constexpr double kGridSide = 12;
constexpr double kGridTop = 4;
constexpr double kGridSpacing = 2;
// Keeps cells from getting a zero or negative width in a narrow area: at width 0 with 4 columns
// the formula in `rows` gives (0 - 24 - 6) / 4 = -7.5, and 10 is used instead.
constexpr double kMinimumColumnWidth = 10;
// Width of the strip at the right end of a folder's list row where a press discloses the folder
// instead of opening it.
constexpr double kChevronArea = 24;
constexpr double kClickSlop = 4;

// The kind comes first, so a row without an item still has a key and cannot share one with a row
// of another kind. `performAccessibleAction` rebuilds keys the same way to find its row.
std::string accessibleKey(const FolderContentsRowID& id) {
    return std::to_string(static_cast<int>(id.kind)) + (id.item ? id.item->absoluteString() : std::string());
}

QString accessibleHint(const FolderContentsEntry& entry, bool icons) {
    if (!entry.isDirectory) {
        return folderContentsText("Opens this file.");
    }
    return folderContentsText(icons ? "Shows this folder's contents." : "Opens this folder in Finder.");
}

} // namespace

FolderContentsRowsView::FolderContentsRowsView(Executor& mainExecutor, std::shared_ptr<FolderContentsSession> session,
                                               std::shared_ptr<FolderContentsPresentation> presentation,
                                               std::shared_ptr<FolderContentsIconCache> iconCache,
                                               const FolderContentsLevelActions& actions, QWidget* coordinateSpace,
                                               QWidget* parent)
    : QWidget(parent), mainExecutor_(mainExecutor), session_(std::move(session)),
      presentation_(std::move(presentation)), iconCache_(std::move(iconCache)), actions_(actions),
      coordinateSpace_(coordinateSpace) {
    // Without tracking, Qt sends move events only while a button is held, and hovering would go
    // unreported.
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    // Set before observing, so the handler scrolls only for a later change of target. The first
    // scroll is left to `layoutDidChange`, as the area may have no height yet.
    scrollTarget_ = scrollTargetRowID(*presentation_, session_->url());
    // The first function only reads, to register what is followed; its values are dropped.
    // Anything that `rows` or `labelInputs` comes to depend on needs a read here too, or its
    // changes will not bring a redraw.
    observation_ = observe(
        mainExecutor_,
        [this] {
            (void)session_->refreshSearchResult();
            (void)presentation_->style();
            (void)presentation_->columnCount();
            (void)presentation_->selectedURL();
            (void)presentation_->isSortMenuSelected();
            (void)presentation_->showsFooterActions();
            (void)presentation_->loadsIcons();
            if (iconCache_) {
                (void)iconCache_->generation.get();
                (void)iconCache_->neverShowFullFolder.get();
            }
        },
        [this] {
            const std::optional<FolderContentsRowID> target = scrollTargetRowID(*presentation_, session_->url());
            if (target != scrollTarget_) {
                scrollTarget_ = target;
                scrollToTarget();
            }
            // The content may have become shorter, for example through a filter, so the old offset
            // is clamped again. `refresh` still follows, because `scrollTo` does nothing when the
            // offset stays the same although the rows may differ.
            scrollTo(scrollOffset_);
            refresh();
        });
    ui::notifyDrawnElementsChanged(*this);
}

FolderContentsRowsView::~FolderContentsRowsView() = default;

std::vector<FolderContentsRowsView::Row> FolderContentsRowsView::rows(std::size_t first, std::size_t end) const {
    const std::vector<FolderContentsEntry>& entries = session_->refreshSearchResult().entries();
    const Url& directory = session_->url();
    const bool list = presentation_->style() == FolderContentsStyle::list;
    // The grid ends with the folder's own cell when footer actions are shown; the list's footer
    // rows are the footer's.
    const std::size_t count =
        entries.size() + (list ? 0 : static_cast<std::size_t>(footerRowCount(presentation_->footerActionsLayout())));
    end = std::min(end, count);
    // At least one column, since the count is a divisor below.
    const int columns = list ? 1 : std::max(presentation_->columnCount(), 1);
    // The grid shares out what the sides and gaps leave: 400 points and 4 columns give (400 - 24 -
    // 6) / 4 = 92.5 for each cell.
    const double cellWidth =
        list ? width() - 2 * kListInset
             : std::max(kMinimumColumnWidth,
                        (width() - 2 * kGridSide - kGridSpacing * (columns - 1)) / static_cast<double>(columns));
    std::vector<Row> rows;
    // Both values are unsigned, so subtracting a `first` beyond `end` would wrap round to a huge
    // reservation.
    rows.reserve(end > first ? end - first : 0);
    for (std::size_t index = first; index < end; ++index) {
        // An index past the entries can occur only in the grid, where the footer's cells are part
        // of `count`.
        FolderContentsRow row = index < entries.size()
                                    ? FolderContentsRow{directory, entries[index]}
                                    : FolderContentsRow{directory, FolderContentsRow::OpenInFinder{}};
        if (list) {
            rows.push_back(
                {std::move(row),
                 QRectF(kListInset,
                        kListInset - scrollOffset_ + static_cast<double>(index) * FolderContentsItemLabel::kListHeight,
                        cellWidth, FolderContentsItemLabel::kListHeight)});
            continue;
        }
        const auto column = static_cast<double>(index % static_cast<std::size_t>(columns));
        const auto line = static_cast<double>(index / static_cast<std::size_t>(columns));
        rows.push_back({std::move(row),
                        QRectF(kGridSide + column * (cellWidth + kGridSpacing),
                               kGridTop - scrollOffset_ + line * (FolderContentsItemLabel::kCellHeight + kGridSpacing),
                               cellWidth, FolderContentsItemLabel::kCellHeight)});
    }
    return rows;
}

std::vector<FolderContentsRowsView::Row> FolderContentsRowsView::allRows() const {
    return rows(0, std::numeric_limits<std::size_t>::max());
}

// Works back from the offset to a range of lines, then drops the rows that fall outside the area.
// In a list 280 points high at offset 100, the first line is floor(94 / 28) = 3 and the end is
// ceil(374 / 28) + 1 = 15; row 14 then has its top at 298 and is removed, leaving rows 3 to 13.
std::vector<FolderContentsRowsView::Row> FolderContentsRowsView::visibleRows() const {
    // Only the rows around the visible part are made: a folder may hold many thousands.
    const bool list = presentation_->style() == FolderContentsStyle::list;
    const double top = list ? kListInset : kGridTop;
    const double pitch =
        list ? FolderContentsItemLabel::kListHeight : FolderContentsItemLabel::kCellHeight + kGridSpacing;
    const auto columns = static_cast<std::size_t>(list ? 1 : std::max(presentation_->columnCount(), 1));
    // Clamped before the cast, as the value is negative near the top, where the offset is smaller
    // than the inset, and a negative double has no valid unsigned conversion.
    const auto firstLine = static_cast<std::size_t>(std::max(0.0, std::floor((scrollOffset_ - top) / pitch)));
    const auto endLine =
        static_cast<std::size_t>(std::max(0.0, std::ceil((scrollOffset_ + height() - top) / pitch))) + 1;
    std::vector<Row> shown = rows(firstLine * columns, endLine * columns);
    std::erase_if(shown, [this](const Row& row) { return row.frame.bottom() <= 0 || row.frame.top() >= height(); });
    return shown;
}

// Has to agree with the frames made by `rows`, or the last rows could not be reached by scrolling.
// Ten list entries take 6 + 6 + 280 = 292 points, or 286 with footer actions; 11 cells in 4
// columns make 3 lines and 4 + 12 + 312 + 4 = 332 points.
double FolderContentsRowsView::contentHeight() const {
    // Counted, not laid out: it is asked on every scroll.
    const auto entries = static_cast<double>(session_->refreshSearchResult().entries().size());
    if (presentation_->style() == FolderContentsStyle::list) {
        const double bottom = presentation_->showsFooterActions() ? 0 : kListInset;
        return kListInset + bottom + FolderContentsItemLabel::kListHeight * entries;
    }
    const double cells = entries + footerRowCount(presentation_->footerActionsLayout());
    const double lines = std::ceil(cells / std::max(presentation_->columnCount(), 1));
    return kGridTop + kGridSide + lines * FolderContentsItemLabel::kCellHeight +
           std::max(lines - 1, 0.0) * kGridSpacing;
}

// The inner `max` keeps the upper bound from falling below 0, which `std::clamp` does not allow;
// content shorter than the area therefore stays at offset 0. With 292 points of content in an area
// of 200, the largest offset is 92.
void FolderContentsRowsView::scrollTo(double offset) {
    const double clamped = std::clamp(offset, 0.0, std::max(0.0, contentHeight() - height()));
    if (clamped != scrollOffset_) {
        scrollOffset_ = clamped;
        refresh();
    }
}

void FolderContentsRowsView::scrollToTarget() {
    if (!scrollTarget_) {
        return;
    }
    // Only the target's row is made: it is looked for from where the last target was, which
    // keyboard navigation never leaves far behind.
    const FolderContentsSearchResult& shown = session_->refreshSearchResult();
    std::optional<std::size_t> index;
    if (scrollTarget_->kind == FolderContentsRowID::Kind::entry) {
        index = shown.indexOf(*scrollTarget_->item, scrollTargetHint_);
    } else if (presentation_->style() == FolderContentsStyle::icons) {
        // The folder's own cell comes directly after the entries. In the list it has no row here,
        // so `index` stays empty and nothing scrolls.
        index = shown.entries().size();
    }
    if (!index) {
        return;
    }
    scrollTargetHint_ = *index;
    const std::vector<Row> target = rows(*index, *index + 1);
    // `rows` returns nothing for the folder's own cell while footer actions are not shown, and the
    // ID check makes sure that the row found is the target.
    if (target.empty() || target.front().row.id() != *scrollTarget_) {
        return;
    }
    // Just into view: the least movement, with no anchor.
    const QRectF& frame = target.front().frame;
    // Frames already include the offset, so the overshoot is the distance to move. At offset 100,
    // a top of -10 leads to offset 90, and a bottom of 300 in an area 280 high leads to offset
    // 120.
    if (frame.top() < 0) {
        scrollTo(scrollOffset_ + frame.top());
    } else if (frame.bottom() > height()) {
        scrollTo(scrollOffset_ + frame.bottom() - height());
    }
}

// Serves both the labels and the accessible elements, so the name and selected state announced
// match those drawn. A row without an entry counts as selected when the selected URL is the
// folder's own.
FolderContentsItemLabel::Inputs FolderContentsRowsView::labelInputs(const FolderContentsRow& row) const {
    FolderContentsItemLabel::Inputs inputs;
    inputs.style = presentation_->style();
    if (const FolderContentsEntry* entry = row.entry()) {
        inputs.name = entry->name;
        inputs.entry = *entry;
        inputs.resourceAccessURL = session_->resourceAccessURL();
        inputs.isSelected = presentation_->selectedURL() == entry->url;
        inputs.loadsIcon = presentation_->loadsIcons();
        inputs.highlightRanges = session_->refreshSearchResult().highlightRanges(*entry);
    } else {
        inputs.name = folderContentsText("Open in Finder").toStdString();
        inputs.isSelected = presentation_->selectedURL() == session_->url();
        inputs.loadsIcon = false;
    }
    return inputs;
}

// Moves the labels of rows still in view from `labels_` into a new map and makes labels for rows
// that came into view. Reusing a label by row ID lets it keep its icon when rows scroll or change
// order.
void FolderContentsRowsView::refresh() {
    const std::vector<Row> rows = visibleRows();
    const double scale = devicePixelRatioF();
    std::unordered_map<FolderContentsRowID, std::unique_ptr<FolderContentsItemLabel>> shown;
    for (const Row& row : rows) {
        const FolderContentsRowID id = row.row.id();
        auto found = labels_.find(id);
        std::unique_ptr<FolderContentsItemLabel> label;
        if (found != labels_.end()) {
            label = std::move(found->second);
            labels_.erase(found);
        } else {
            label = std::make_unique<FolderContentsItemLabel>(mainExecutor_, iconCache_, [this] { update(); });
        }
        // Inputs go in before `appear`, so the label already describes this row when it is told it
        // is shown. In a hidden area `appear` is left out, and `showEvent` refreshes again to make
        // up for it.
        label->update(labelInputs(row.row), scale);
        if (isVisible()) {
            label->appear();
        }
        shown.emplace(id, std::move(label));
    }
    // Labels scrolled or filtered away go, with their loads and icons.
    labels_ = std::move(shown);
    reportFrames(rows);
    update();
    ui::notifyDrawnElementsChanged(*this);
}

// Reports only entries in view whose frame differs from the one last reported for their path. An
// entry that leaves the view gets no report and keeps its last frame in `reportedFrames_`, so
// coming back at the same place is silent.
void FolderContentsRowsView::reportFrames(const std::vector<Row>& rows) {
    if (!actions_.entryFrame) {
        return;
    }
    for (const Row& row : rows) {
        const FolderContentsEntry* entry = row.row.entry();
        if (!entry) {
            continue;
        }
        // The corner is mapped as a whole point and the rounded-off part is added back, so
        // fractional positions survive: 106.5 is mapped as 107 and then corrected by -0.5. `mapTo`
        // needs `coordinateSpace_` to be an ancestor of this widget.
        const QPointF origin = mapTo(coordinateSpace_, row.frame.topLeft().toPoint()) +
                               (row.frame.topLeft() - row.frame.topLeft().toPoint());
        const Rect frame(origin.x(), origin.y(), row.frame.width(), row.frame.height());
        const auto [reported, isNew] = reportedFrames_.try_emplace(entry->url.path(), frame);
        if (isNew || reported->second != frame) {
            reported->second = frame;
            callBack(actions_.entryFrame, entry->url, frame);
        }
    }
}

const FolderContentsItemLabel* FolderContentsRowsView::label(const FolderContentsRowID& id) const {
    const auto found = labels_.find(id);
    return found == labels_.end() ? nullptr : found->second.get();
}

// Gaps between grid cells and the insets belong to no row. `contains` includes the edges, so a
// point on the border of two list rows goes to the upper one.
std::optional<FolderContentsRowsView::Row> FolderContentsRowsView::rowAt(QPointF point) const {
    for (const Row& row : visibleRows()) {
        if (row.frame.contains(point)) {
            return row;
        }
    }
    return std::nullopt;
}

// Each action offered here is matched by its text in `performAccessibleAction`, so the strings in
// both methods must stay the same. A row without an entry offers only the press.
std::vector<ui::DrawnAccessibleElement> FolderContentsRowsView::accessibleElements() const {
    const bool icons = presentation_->style() == FolderContentsStyle::icons;
    std::vector<ui::DrawnAccessibleElement> elements;
    for (const Row& row : visibleRows()) {
        ui::DrawnAccessibleElement element;
        element.key = accessibleKey(row.row.id());
        element.frame = row.frame;
        const FolderContentsItemLabel::Inputs inputs = labelInputs(row.row);
        element.name = QString::fromStdString(inputs.name);
        element.state.selectable = true;
        element.state.selected = inputs.isSelected;
        element.actions = QStringList{QAccessibleActionInterface::pressAction()};
        if (const FolderContentsEntry* entry = row.row.entry()) {
            element.description = accessibleHint(*entry, icons);
            if (icons) {
                for (const FolderContentsItemCommand command : kFolderContentsItemCommands) {
                    element.actions.push_back(folderContentsText(title(command)));
                }
            } else if (entry->isDirectory) {
                element.actions.push_back(folderContentsText("View Contents"));
            }
        }
        elements.push_back(std::move(element));
    }
    return elements;
}

// Only rows in view are searched, so a key whose row has since scrolled away does nothing.
void FolderContentsRowsView::performAccessibleAction(const std::string& key, const QString& action) {
    // One callback at most: it may close the level and this view with it.
    for (const Row& row : visibleRows()) {
        if (accessibleKey(row.row.id()) != key) {
            continue;
        }
        // A copy, so the callback's argument does not depend on the row list.
        const std::optional<FolderContentsEntry> entry =
            row.row.entry() ? std::optional(*row.row.entry()) : std::nullopt;
        if (action == QAccessibleActionInterface::pressAction()) {
            callBack(actions_.open, entry);
            return;
        }
        if (entry && action == folderContentsText("View Contents")) {
            callBack(actions_.disclose, *entry);
            return;
        }
        for (const FolderContentsItemCommand command : kFolderContentsItemCommands) {
            if (entry && action == folderContentsText(title(command))) {
                callBack(actions_.itemCommand, command, entry->url);
                return;
            }
        }
        return;
    }
}

// A row without a label is skipped; labels are made in `refresh`, not while painting.
void FolderContentsRowsView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (const Row& row : visibleRows()) {
        if (const FolderContentsItemLabel* shown = label(row.row.id())) {
            shown->paint(painter, row.frame, *this);
        }
    }
}

// Clearing `pressedAt_` first means that a press with another button, or outside the rows, also
// abandons a click already begun. The list acts on the press itself: in an area 300 points wide a
// row ends at 294, so a press on a folder discloses it from x = 270 onwards.
void FolderContentsRowsView::mousePressEvent(QMouseEvent* event) {
    pressedAt_.reset();
    const std::optional<Row> row = rowAt(event->position());
    if (!row || event->button() != Qt::LeftButton) {
        return;
    }
    if (presentation_->style() == FolderContentsStyle::icons) {
        // A click opens on release, unless the pointer moved away meanwhile.
        pressedAt_ = event->position();
        return;
    }
    const FolderContentsEntry* entry = row->row.entry();
    if (entry && entry->isDirectory && event->position().x() >= row->frame.right() - kChevronArea) {
        callBack(actions_.disclose, *entry);
    } else {
        callBack(actions_.open, entry ? std::optional(*entry) : std::nullopt);
    }
}

// Compares the press and release points, not the path between them: a move of 3 by 2 points (about
// 3.6) still opens, one of 3 by 3 (about 4.2) does not. The row is looked up at the press point,
// so a small slip into the neighbouring cell does not change which one opens.
void FolderContentsRowsView::mouseReleaseEvent(QMouseEvent* event) {
    const std::optional<QPointF> pressed = std::exchange(pressedAt_, std::nullopt);
    if (!pressed || QLineF(*pressed, event->position()).length() > kClickSlop) {
        return;
    }
    if (const std::optional<Row> row = rowAt(*pressed)) {
        const FolderContentsEntry* entry = row->row.entry();
        callBack(actions_.open, entry ? std::optional(*entry) : std::nullopt);
    }
}

void FolderContentsRowsView::contextMenuEvent(QContextMenuEvent* event) {
    const std::optional<Row> row = rowAt(event->pos());
    if (row && row->row.entry()) {
        showMenu(*row->row.entry(), event->globalPos());
    }
}

void FolderContentsRowsView::showMenu(const FolderContentsEntry& entry, QPoint globalPosition) {
    // Made anew for each request; every item stays enabled, also for a file that no longer exists.
    QMenu menu(this);
    for (const FolderContentsItemCommand command : kFolderContentsItemCommands) {
        // The URL is captured by value, so the command applies to the entry the menu was opened
        // for, even if the rows change while `exec` runs its own event loop.
        QObject::connect(menu.addAction(QString::fromStdString(title(command))), &QAction::triggered, this,
                         [this, command, url = entry.url] { callBack(actions_.itemCommand, command, url); });
    }
    menu.exec(globalPosition);
}

// Looks the entry up again by its URL, because a row's index may have changed since the ID was
// stored.
std::optional<FolderContentsEntry> FolderContentsRowsView::entryOf(const FolderContentsRowID& id) const {
    if (id.kind != FolderContentsRowID::Kind::entry) {
        return std::nullopt;
    }
    const FolderContentsSearchResult& shown = session_->refreshSearchResult();
    const std::optional<std::size_t> index = shown.indexOf(*id.item, scrollTargetHint_);
    return index ? std::optional(shown.entries()[*index]) : std::nullopt;
}

// Moves within one row report nothing. On a change the old row is reported as left before the new
// one as entered, and `hovered_` is already updated when the callbacks run.
void FolderContentsRowsView::mouseMoveEvent(QMouseEvent* event) {
    const std::optional<Row> row = rowAt(event->position());
    const std::optional<FolderContentsRowID> over = row ? std::optional(row->row.id()) : std::nullopt;
    if (over == hovered_) {
        return;
    }
    if (const std::optional<FolderContentsRowID> left = std::exchange(hovered_, over)) {
        callBack(actions_.hover, entryOf(*left), false);
    }
    if (row) {
        const FolderContentsEntry* entry = row->row.entry();
        callBack(actions_.hover, entry ? std::optional(*entry) : std::nullopt, true);
    }
}

void FolderContentsRowsView::leaveEvent(QEvent*) {
    if (const std::optional<FolderContentsRowID> left = std::exchange(hovered_, std::nullopt)) {
        callBack(actions_.hover, entryOf(*left), false);
    }
}

// Devices that give pixel distances scroll by exactly those. Otherwise a wheel notch of 120 units
// moves 28 * 3 = 84 points, in the grid too. The sign is turned because a positive delta means
// scrolling towards the top.
void FolderContentsRowsView::wheelEvent(QWheelEvent* event) {
    const QPoint pixels = event->pixelDelta();
    const double delta =
        pixels.isNull() ? -event->angleDelta().y() / 120.0 * FolderContentsItemLabel::kListHeight * 3 : -pixels.y();
    scrollTo(scrollOffset_ + delta);
    event->accept();
}

void FolderContentsRowsView::resizeEvent(QResizeEvent*) {
    layoutDidChange();
}

// Clamps first, as a taller area allows less scrolling, then scrolls to the target once, as soon
// as there is a height to scroll within. `refresh` runs even if the offset stayed the same,
// because a new width changes every frame.
void FolderContentsRowsView::layoutDidChange() {
    scrollTo(scrollOffset_);
    if (!hasScrolledToFirstTarget_ && height() > 0) {
        hasScrolledToFirstTarget_ = true;
        scrollToTarget();
    }
    refresh();
}

// Labels made while the area was hidden have not been told to appear; by now `isVisible` is true,
// so this refresh does it.
void FolderContentsRowsView::showEvent(QShowEvent*) {
    refresh();
}

} // namespace zelmar::views
