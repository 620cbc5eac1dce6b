#pragma once

// FolderContentsLevelWidget: the Qt content of one level of a folder-contents popup: a folder's
// view (FolderContentsView, in its bubble) or the sort menu of the folder (FolderContentsSortView,
// in a bubble drawn here). Setting content replaces the view, so a new folder starts afresh.
// Typed text that reached the window without passing the event monitors goes to the level's key
// action; keys typed before the filter field had the keyboard are handed to the field. An action
// may close the level: each is called through a copy, and the level's window outlives the event
// being delivered to it. Main thread only.

#include "foundation/color/color.h"
#include "palette/coordination/panels/folder_contents_level_view.h"

#include "platform/qt/windows/panel.h"
#include "platform/qt/windows/qt_window_stack.h"

#include "foundation/async/executors/executor.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace zelmar {
class FolderContentsIconCache;
}

namespace zelmar::views {

class FolderContentsSortView;
class FolderContentsView;

class FolderContentsLevelWidget final : public QWidget {
public:
    // Without an icon cache the rows show no icons; without an accent colour selections take the
    // system's default accent.
    explicit FolderContentsLevelWidget(Executor& mainExecutor,
                                       std::shared_ptr<FolderContentsIconCache> iconCache = nullptr,
                                       bool reduceTransparency = false, std::optional<Color> accent = std::nullopt);
    ~FolderContentsLevelWidget() override;

    void setContent(std::shared_ptr<FolderContentsSession> session,
                    std::shared_ptr<FolderContentsPresentation> presentation, bool isSortMenu,
                    FolderContentsLevelActions actions);
    void clearContent();
    // Types keys that arrived before the filter field had the keyboard into it.
    void interpretFilterKeys(const std::vector<platform::InputEvent>& events);

    // A row of the level as it is in view, in widget coordinates (top left, y down).
    struct Row {
        QRectF frame;
        std::optional<FolderContentsEntry> entry;
        enum class Kind { entry, sortBy, openFolder, sortOption } kind = Kind::entry;
        std::optional<FolderContentsSortOption> option;
        // The widget showing the row, which takes its pointer events.
        QWidget* view = nullptr;
    };
    std::vector<Row> rows() const;
    // The body of the bubble, inside its margin and arrow.
    QRectF bodyRect() const;
    FolderContentsView* folderView() const { return folderView_; }
    FolderContentsSortView* sortView() const { return sortView_; }
    // What the level shows, with its arrow; none without content.
    const FolderContentsPresentation* presentation() const { return presentation_.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeContent();

    Executor& mainExecutor_;
    std::shared_ptr<FolderContentsIconCache> iconCache_;
    const bool reduceTransparency_;
    std::shared_ptr<FolderContentsPresentation> presentation_;
    FolderContentsLevelActions actions_;
    FolderContentsView* folderView_ = nullptr;
    FolderContentsSortView* sortView_ = nullptr;
};

// One level's Qt panel.
class QtFolderContentsLevelView final : public FolderContentsLevelView {
public:
    QtFolderContentsLevelView(platform::qt::QtWindowStack& stack, Executor& mainExecutor,
                              std::shared_ptr<FolderContentsIconCache> iconCache = nullptr,
                              bool reduceTransparency = false, std::optional<Color> accent = std::nullopt);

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
