#pragma once

// FolderContentsRowsView: the scrolling area of a folder-contents popup: the session's shown
// entries (all sorted entries, or those the filter lets through) as list rows 28 points high, or
// as an icon grid of the presentation's columns that ends with the "Open in Finder" cell when
// footer actions are shown. The list's "Sort By" and "Open in Finder" rows are its footer's, not
// the area's.
//
// - Rows keep their identity (FolderContentsRowID) whatever the filter or the order; only rows in
//   view have a label (FolderContentsItemLabel), which loads its icon while shown.
// - When the scroll target (scrollTargetRowID) changes to a row, the area scrolls it just into
//   view; a change to none, or to a row the filter hides, leaves the area where it is. The first
//   showing scrolls to the current target.
// - Clicks open an entry (a folder's chevron in the list discloses it); in the grid a click that
//   moves less than 4 points opens, and a secondary or Control-click shows the entry's menu
//   ("Open", "Reveal in Finder", "Copy Path"). Entering and leaving rows, and every entry row's
//   frame in the popup's coordinates (when it changes, and once when first laid out), are
//   reported.
// - Assistive technologies see each row in view as a button named by the entry, with a hint of
//   what it does and its selected state; it activates as a click does, and offers the entry's
//   commands in the grid and "View Contents" for a folder in the list.
// Main thread only.

#include "palette/coordination/panels/folder_contents_level_view.h"
#include "palette/coordination/views/folder_contents/folder_contents_item_label.h"

#include "items/folder_contents/folder_contents_row.h"

#include "foundation/observation/observation_handle.h"
#include "ui/accessibility/drawn_elements_accessibility.h"

#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zelmar::views {

class FolderContentsRowsView final : public QWidget, public ui::DrawnAccessibleElements {
public:
    struct Row {
        FolderContentsRow row;
        // In the area's coordinates, scrolled.
        QRectF frame;
    };

    // `coordinateSpace` is the popup's view, in whose coordinates entry frames are reported.
    FolderContentsRowsView(Executor& mainExecutor, std::shared_ptr<FolderContentsSession> session,
                           std::shared_ptr<FolderContentsPresentation> presentation,
                           std::shared_ptr<FolderContentsIconCache> iconCache,
                           const FolderContentsLevelActions& actions, QWidget* coordinateSpace,
                           QWidget* parent = nullptr);
    ~FolderContentsRowsView() override;

    // Every row with its frame, in view or not.
    std::vector<Row> allRows() const;
    // The rows in view.
    std::vector<Row> visibleRows() const;
    double scrollOffset() const { return scrollOffset_; }
    // Scrolls the area, kept within its content.
    void scrollTo(double offset);
    const FolderContentsItemLabel* label(const FolderContentsRowID& id) const;
    // After a new size: the offset kept within the content, the first scroll to the target, and
    // the labels and frames of the rows now in view.
    void layoutDidChange();

    std::vector<ui::DrawnAccessibleElement> accessibleElements() const override;
    void performAccessibleAction(const std::string& key, const QString& action) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The rows from index `first` up to `end`, with their frames.
    std::vector<Row> rows(std::size_t first, std::size_t end) const;
    double contentHeight() const;
    void scrollToTarget();
    // Labels for the rows in view, frames reported, then a redraw.
    void refresh();
    void reportFrames(const std::vector<Row>& rows);
    std::optional<Row> rowAt(QPointF point) const;
    // The shown entry a row identifies; none for the folder's own row or an entry filtered away.
    std::optional<FolderContentsEntry> entryOf(const FolderContentsRowID& id) const;
    FolderContentsItemLabel::Inputs labelInputs(const FolderContentsRow& row) const;
    void showMenu(const FolderContentsEntry& entry, QPoint globalPosition);

    Executor& mainExecutor_;
    std::shared_ptr<FolderContentsSession> session_;
    std::shared_ptr<FolderContentsPresentation> presentation_;
    std::shared_ptr<FolderContentsIconCache> iconCache_;
    const FolderContentsLevelActions& actions_;
    QWidget* coordinateSpace_;
    ObservationHandle observation_;
    std::optional<FolderContentsRowID> scrollTarget_;
    // Where the scroll target was last found among the shown entries.
    std::size_t scrollTargetHint_ = 0;
    bool hasScrolledToFirstTarget_ = false;
    double scrollOffset_ = 0;
    std::unordered_map<FolderContentsRowID, std::unique_ptr<FolderContentsItemLabel>> labels_;
    std::map<std::string, Rect> reportedFrames_;
    std::optional<FolderContentsRowID> hovered_;
    std::optional<QPointF> pressedAt_;
};

} // namespace zelmar::views
