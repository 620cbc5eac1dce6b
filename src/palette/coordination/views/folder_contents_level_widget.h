#pragma once

// FolderContentsLevelWidget: the Qt content of one folder-contents level: a bubble (with its arrow
// toward the palette on the root level) holding the folder's rows (list style: a name per row, a
// chevron on folders, then "Sort By" and "Open in Finder") or icons (a grid of names), or the sort
// menu's options. It draws the session and presentation it is given and follows their changes.
// Entries that do not fit scroll inside the list area (by the wheel, and to bring the keyboard
// selection into view), never over the footer rows or out of the bubble; filter matches are drawn
// highlighted. Clicks, hovers (entering and leaving entries, the "Sort By" row and sort options)
// and row frames go to the level's actions. While the session's search is visible a filter field
// with a case-sensitivity toggle and a close button stands above the rows; it takes the keyboard
// while the presentation's filter is focused, and reports the focus it really has back to the
// presentation and the level. An action may close the level: each is called through a copy, and
// the level's window outlives the event being delivered to it. Main thread only.

#include "palette/coordination/panels/folder_contents_level_view.h"

#include "platform/qt/windows/panel.h"
#include "platform/qt/windows/qt_window_stack.h"

#include "foundation/async/executors/executor.h"
#include "foundation/observation/observation_handle.h"

#include <QWidget>

class QLineEdit;
class QToolButton;

#include <memory>
#include <optional>
#include <vector>

namespace zelmar::views {

class FolderContentsLevelWidget final : public QWidget {
public:
    explicit FolderContentsLevelWidget(Executor& mainExecutor);

    void setContent(std::shared_ptr<FolderContentsSession> session,
                    std::shared_ptr<FolderContentsPresentation> presentation, bool isSortMenu,
                    FolderContentsLevelActions actions);
    void clearContent();
    // Types keys that arrived before the filter field had the keyboard into it.
    void interpretFilterKeys(const std::vector<platform::InputEvent>& events);

    // A row of the level, in widget coordinates (top left, y down).
    struct Row {
        QRectF frame;
        std::optional<FolderContentsEntry> entry;
        enum class Kind { entry, sortBy, openFolder, sortOption } kind = Kind::entry;
        std::optional<FolderContentsSortOption> option;
    };
    std::vector<Row> rows() const;
    // The body of the bubble, inside its margin and arrow.
    QRectF bodyRect() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // An entry's menu: Open, Reveal in Finder and Copy Path.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Where entries show, between the filter field and the footer rows (widget y, top down).
    struct ListArea {
        double top = 0;
        double bottom = 0;
    };
    ListArea listArea() const;
    double entriesHeight() const;
    // Scrolls the entries, kept within their height; 0 only clamps the offset.
    void scrollBy(double delta);
    void scrollSelectionIntoView();
    void selectionDidChange();
    void contentDidChange();
    void updateFilterField();
    void filterTextDidChange();
    std::optional<Row> rowAt(QPointF point) const;
    // The pointer entered or left a row.
    void reportHover(const Row& row, bool isOver);

    Executor& mainExecutor_;
    std::shared_ptr<FolderContentsSession> session_;
    std::shared_ptr<FolderContentsPresentation> presentation_;
    bool isSortMenu_ = false;
    FolderContentsLevelActions actions_;
    ObservationHandle observation_;
    std::optional<std::size_t> hoveredRow_;
    // How far the entries are scrolled up, in points.
    double scrollOffset_ = 0;
    std::optional<Row> hovered_;
    QLineEdit* filterField_ = nullptr;
    QToolButton* caseToggle_ = nullptr;
    QToolButton* filterClose_ = nullptr;
    // Whether the level heard that the field took the keyboard since it last showed.
    bool announcedFilterEditor_ = false;
};

// One level's Qt panel.
class QtFolderContentsLevelView final : public FolderContentsLevelView {
public:
    QtFolderContentsLevelView(platform::qt::QtWindowStack& stack, Executor& mainExecutor);

    platform::OwnWindow& window() override { return *panel_; }
    void setContent(std::shared_ptr<FolderContentsSession> session,
                    std::shared_ptr<FolderContentsPresentation> presentation, bool isSortMenu,
                    FolderContentsLevelActions actions) override;
    void clearContent() override;
    void makeKey() override;
    bool isKey() const override;
    void interpretFilterKeys(const std::vector<platform::InputEvent>& events) override;

private:
    FolderContentsLevelWidget* widget_ = nullptr;
    std::unique_ptr<platform::qt::Panel> panel_;
};

} // namespace zelmar::views
