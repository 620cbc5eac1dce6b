#pragma once

// FolderContentsView: the whole folder-contents popup of one folder, inside its bubble. From the
// top: the header (icon grid only, 34 points), the filter field while the session's search is
// visible (36 points, inset 12 points in the grid and 5 in a list), then the content state:
// "Loading…" while loading, else the error, else the rows (with the list footer under a list that
// shows footer actions), else the empty view. A new folder (another session URL) gets a new
// filter field and new content, so its scroll position starts over.
//
// - The bubble gives the content exactly the presentation's `contentSize`, with 7 points more on
//   the arrow's side and 4 points around everything; it is opaque in the window colour while
//   transparency is reduced.
// - Entry frames and the "Sort By" row's frame are reported in the view's own coordinates (the
//   "folderContents" space: its top left, the outer inset included).
// - Changes of the shown entries, of the search's visibility, of loading and of the error message
//   call `contentsChanged`; changes of the query and of its case sensitivity `filterChanged`. None
//   is called for the values the view starts with.
// Main thread only.

#include "palette/coordination/panels/folder_contents_level_view.h"
#include "palette/coordination/views/folder_contents/folder_contents_icon_load_request.h"

#include "foundation/async/executors/executor.h"
#include "foundation/observation/observation_handle.h"

#include <QPainter>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace zelmar::views {

class FolderContentsFilterField;
class FolderContentsHeaderView;
class FolderContentsListFooter;
class FolderContentsRowsView;
class FolderContentsStatusView;

// Draws the bubble of `bounds` for the presentation's arrow.
void paintFolderContentsBubble(QPainter& painter, const QRectF& bounds, const FolderContentsPresentation& presentation,
                               bool reduceTransparency);

class FolderContentsView final : public QWidget {
public:
    FolderContentsView(Executor& mainExecutor, std::shared_ptr<FolderContentsSession> session,
                       std::shared_ptr<FolderContentsPresentation> presentation,
                       std::shared_ptr<FolderContentsIconCache> iconCache, FolderContentsLevelActions actions,
                       bool reduceTransparency, QWidget* parent = nullptr);
    ~FolderContentsView() override;

    // The view's size for a content size and arrow.
    static Size size(const Size& contentSize, std::optional<BubbleArrowEdge> arrowEdge);
    // The content's rectangle inside the bubble.
    QRectF bodyRect() const;
    // Places the pieces for the view's size (also while the view is hidden, when Qt holds back
    // its resize events).
    void layoutPieces();

    FolderContentsHeaderView* header() const { return header_; }
    FolderContentsFilterField* filterField() const { return filter_; }
    FolderContentsRowsView* rowsView() const { return rows_; }
    FolderContentsListFooter* listFooter() const { return listFooter_; }
    FolderContentsStatusView* statusView() const { return status_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class State { loading, error, rows, empty };
    struct Structure {
        FolderContentsStyle style = FolderContentsStyle::list;
        bool showsSearch = false;
        State state = State::loading;
        Url url = Url::fileURL("/");
        FolderContentsFooterActionsLayout footer = FolderContentsFooterActionsLayout::none;

        bool operator==(const Structure&) const = default;
    };
    // What the change notifications compare: the shown list by identity first, since a huge one is
    // compared only when another list took its place.
    struct Reported {
        std::shared_ptr<const std::vector<FolderContentsEntry>> entries;
        bool isSearchVisible = false;
        bool isLoading = false;
        std::optional<std::string> errorMessage;
        std::string searchQuery;
        bool isSearchCaseSensitive = false;
    };

    Structure currentStructure() const;
    Reported currentReported() const;
    void sessionDidChange();
    // Makes the pieces the structure asks for, replacing those of another one.
    void rebuild(const Structure& structure);

    Executor& mainExecutor_;
    std::shared_ptr<FolderContentsSession> session_;
    std::shared_ptr<FolderContentsPresentation> presentation_;
    std::shared_ptr<FolderContentsIconCache> iconCache_;
    // The pieces call these through references: they live as long as the view.
    const FolderContentsLevelActions actions_;
    const bool reduceTransparency_;
    ObservationHandle observation_;
    std::optional<Structure> structure_;
    Reported reported_;
    FolderContentsHeaderView* header_ = nullptr;
    FolderContentsFilterField* filter_ = nullptr;
    FolderContentsRowsView* rows_ = nullptr;
    FolderContentsListFooter* listFooter_ = nullptr;
    FolderContentsStatusView* status_ = nullptr;
};

} // namespace zelmar::views
