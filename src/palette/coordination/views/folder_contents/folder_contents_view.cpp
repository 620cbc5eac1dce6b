/*
 * Builds a folder popup out of child widgets and keeps it in step with the session and the
 * presentation. A change arrives through the observation at sessionDidChange, which condenses the
 * state into a Structure, has rebuild replace pieces when that differs, lays them out, and then
 * tells the owner through the actions. Two snapshots carry the comparison: structure_ decides
 * about widgets, reported_ about notifications. The observation has to end before the pieces go,
 * and the pieces before the actions they refer to.
 */
#include "palette/coordination/views/folder_contents/folder_contents_view.h"

#include "palette/coordination/views/bubble_painting.h"
#include "palette/coordination/views/folder_contents/folder_contents_drawing.h"
#include "palette/coordination/views/folder_contents/folder_contents_filter_field.h"
#include "palette/coordination/views/folder_contents/folder_contents_footer_views.h"
#include "palette/coordination/views/folder_contents/folder_contents_header_view.h"
#include "palette/coordination/views/folder_contents/folder_contents_rows_view.h"

#include "foundation/observation/observe.h"

namespace zelmar::views {

namespace {

// size() adds the inset and arrow depth, and bodyRect() takes them off again through bubbleBody,
// so the two have to agree for the content to get its size.
constexpr double kOuterInset = 4;
constexpr double kArrowDepth = 7;
constexpr double kFilterRowHeight = 36;

} // namespace

void paintFolderContentsBubble(QPainter& painter, const QRectF& bounds, const FolderContentsPresentation& presentation,
                               bool reduceTransparency) {
    // Reduced transparency: the window colour instead of the translucent popover material.
    const QColor fill = reduceTransparency ? QColor(36, 36, 42) : QColor(36, 36, 42, 235);
    paintBubble(painter, bounds, presentation.arrowEdge(), presentation.arrowOffset(), fill, QColor(255, 255, 255, 46));
}

FolderContentsView::FolderContentsView(Executor& mainExecutor, std::shared_ptr<FolderContentsSession> session,
                                       std::shared_ptr<FolderContentsPresentation> presentation,
                                       std::shared_ptr<FolderContentsIconCache> iconCache,
                                       FolderContentsLevelActions actions, bool reduceTransparency, QWidget* parent)
    : QWidget(parent), mainExecutor_(mainExecutor), session_(std::move(session)),
      presentation_(std::move(presentation)), iconCache_(std::move(iconCache)), actions_(std::move(actions)),
      reduceTransparency_(reduceTransparency) {
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setAccessibleName(QString::fromStdString(session_->title()));
    // Taken before the observation starts, so the first change is compared with the opening values
    // and not with the empty defaults of Reported.
    reported_ = currentReported();
    // The first function only reads and drops the results. Content size and arrow are in neither
    // snapshot, so they are read separately here; a change of them needs a new layout and repaint.
    observation_ = observe(
        mainExecutor_,
        [this] {
            (void)currentStructure();
            (void)currentReported();
            (void)presentation_->contentSize();
            (void)presentation_->arrowEdge();
            (void)presentation_->arrowOffset();
        },
        [this] { sessionDidChange(); });
    rebuild(currentStructure());
}

FolderContentsView::~FolderContentsView() {
    // Ended first, so that no change can reach sessionDidChange while the pieces are being
    // deleted.
    observation_ = {};
    // The pieces hold the actions by reference: they go before the actions do.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

// The arrow adds depth only along the axis it points on. Content of 300 by 200 gives 308 by 208
// without an arrow, 308 by 215 with one at the top and 315 by 208 with a leading one.
Size FolderContentsView::size(const Size& contentSize, std::optional<BubbleArrowEdge> arrowEdge) {
    const bool horizontal = arrowEdge == BubbleArrowEdge::leading || arrowEdge == BubbleArrowEdge::trailing;
    const bool vertical = arrowEdge == BubbleArrowEdge::top || arrowEdge == BubbleArrowEdge::bottom;
    return {contentSize.width + 2 * kOuterInset + (horizontal ? kArrowDepth : 0),
            contentSize.height + 2 * kOuterInset + (vertical ? kArrowDepth : 0)};
}

QRectF FolderContentsView::bodyRect() const {
    return bubbleBody(QRectF(rect()), presentation_->arrowEdge());
}

FolderContentsView::Structure FolderContentsView::currentStructure() const {
    Structure structure;
    structure.style = presentation_->style();
    structure.showsSearch = session_->isSearchVisible();
    structure.url = session_->url();
    structure.footer = presentation_->footerActionsLayout();
    // The first rows of a huge folder show while the rest is read.
    if (session_->errorMessage()) {
        // An error takes the place of the rows even if some entries were already read.
        structure.state = State::error;
    } else if (!session_->refreshSearchResult().entries().empty()) {
        structure.state = State::rows;
    } else {
        structure.state = session_->isLoading() ? State::loading : State::empty;
    }
    return structure;
}

FolderContentsView::Reported FolderContentsView::currentReported() const {
    return {session_->refreshSearchResult().shown,
            session_->isSearchVisible(),
            session_->isLoading(),
            session_->errorMessage(),
            session_->searchQuery(),
            session_->isSearchCaseSensitive()};
}

void FolderContentsView::sessionDidChange() {
    const Structure structure = currentStructure();
    if (structure != structure_) {
        rebuild(structure);
    }
    // Needed even without a rebuild, because a new content size or arrow can move the body without
    // changing the structure.
    layoutPieces();
    update();
    Reported now = currentReported();
    // Stored before any action is called, so if an action changes the session again, that change
    // is compared with these values and not with the older ones.
    const Reported before = std::exchange(reported_, now);
    // Pointers first: the same list needs no element comparison, and a new list with equal entries
    // does not count as a change.
    const bool entriesChanged = now.entries != before.entries && *now.entries != *before.entries;
    const bool contentsChanged = entriesChanged || now.isSearchVisible != before.isSearchVisible ||
                                 now.isLoading != before.isLoading || now.errorMessage != before.errorMessage;
    const bool filterChanged =
        now.searchQuery != before.searchQuery || now.isSearchCaseSensitive != before.isSearchCaseSensitive;
    if (contentsChanged) {
        callBack(actions_.contentsChanged);
    }
    if (filterChanged) {
        callBack(actions_.filterChanged);
    }
}

void FolderContentsView::rebuild(const Structure& structure) {
    // Looks at the old structure, so it must come before structure_ is overwritten. On the first
    // build that is empty and nothing is kept.
    const bool sameFolder = structure_ && structure_->url == structure.url;
    // When a query turns the state from rows to empty, the filter field stays the same widget, so
    // typing goes on with its focus and cursor intact. Another folder, another style or a hidden
    // search gives it up.
    const bool keepsFilter =
        sameFolder && structure_->showsSearch && structure.showsSearch && structure_->style == structure.style;
    structure_ = structure;
    delete std::exchange(header_, nullptr);
    if (!keepsFilter) {
        delete std::exchange(filter_, nullptr);
    }
    delete std::exchange(rows_, nullptr);
    delete std::exchange(listFooter_, nullptr);
    delete std::exchange(status_, nullptr);
    if (structure.style == FolderContentsStyle::icons) {
        header_ = new FolderContentsHeaderView(mainExecutor_, session_, presentation_, actions_, this);
    }
    if (structure.showsSearch && !filter_) {
        filter_ = new FolderContentsFilterField(mainExecutor_, session_, presentation_, actions_, this);
    }
    switch (structure.state) {
    case State::rows:
        rows_ = new FolderContentsRowsView(mainExecutor_, session_, presentation_, iconCache_, actions_, this, this);
        if (structure.footer == FolderContentsFooterActionsLayout::list) {
            listFooter_ = new FolderContentsListFooter(mainExecutor_, session_, presentation_, actions_, this, this);
        }
        break;
    case State::loading:
    case State::error:
    case State::empty: {
        const auto kind = structure.state == State::loading ? FolderContentsStatusView::Kind::loading
                          : structure.state == State::error ? FolderContentsStatusView::Kind::error
                                                            : FolderContentsStatusView::Kind::empty;
        status_ = new FolderContentsStatusView(mainExecutor_, kind, session_, presentation_, actions_, this, this);
        break;
    }
    }
    layoutPieces();
    // Qt keeps a child hidden if it is created after its parent was shown, so new pieces need this
    // call.
    for (QWidget* piece : std::initializer_list<QWidget*>{header_, filter_, rows_, listFooter_, status_}) {
        if (piece) {
            piece->show();
        }
    }
}

// Works inwards from both ends: top moves down past header and filter, bottom moves up past the
// list footer, and the rows or status view gets the rest. A grid body 300 high with search leaves
// 300 - 34 - 36 = 230.
void FolderContentsView::layoutPieces() {
    const QRectF body = bodyRect();
    double top = body.top();
    const auto place = [](QWidget* piece, const QRectF& frame) { piece->setGeometry(frame.toRect()); };
    if (header_) {
        place(header_, QRectF(body.left(), top, body.width(), FolderContentsHeaderView::kHeight));
        top += FolderContentsHeaderView::kHeight;
    }
    if (filter_) {
        const double inset = presentation_->style() == FolderContentsStyle::icons ? 12 : 5;
        place(filter_, QRectF(body.left() + inset, top + (kFilterRowHeight - FolderContentsFilterField::kHeight) / 2,
                              body.width() - 2 * inset, FolderContentsFilterField::kHeight));
        top += kFilterRowHeight;
    }
    double bottom = body.bottom();
    if (listFooter_) {
        bottom -= FolderContentsListFooter::kHeight;
        place(listFooter_, QRectF(body.left(), bottom, body.width(), FolderContentsListFooter::kHeight));
        // The footer's frame within this view depends on the geometry just set, so it is published
        // only now.
        listFooter_->publishSortMenuFrame();
    }
    // A view too low for its header, filter and footer gets a content height of zero, not a
    // negative one.
    const QRectF content(body.left(), top, body.width(), std::max(0.0, bottom - top));
    if (rows_) {
        place(rows_, content);
        rows_->layoutDidChange();
    }
    if (status_) {
        place(status_, content);
        status_->layoutParts();
        if (auto* footer = dynamic_cast<FolderContentsListFooter*>(status_->footer())) {
            footer->publishSortMenuFrame();
        }
    }
}

void FolderContentsView::resizeEvent(QResizeEvent*) {
    layoutPieces();
}

void FolderContentsView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintFolderContentsBubble(painter, QRectF(rect()), *presentation_, reduceTransparency_);
}

} // namespace zelmar::views
