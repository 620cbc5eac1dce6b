#pragma once

// FolderContentsHeaderView: the top of an icon-grid folder-contents popup, 34 points high: a menu
// named by the folder's title, holding "Sort By" (a toggle per sort option, the current field and
// "Reverse Sort" while reversed turned on) and "Open in Finder"; and, while the presentation names
// a parent folder, a back button ("Back to " and its title). Choosing a field keeps the direction,
// choosing "Reverse Sort" inverts it; the sort state notifies only when its settings change.
// Main thread only.

#include "palette/coordination/views/folder_contents/folder_contents_level_bar.h"

#include <memory>

class QMenu;
class QToolButton;

namespace zelmar::views {

class FolderContentsHeaderView final : public FolderContentsLevelBar {
public:
    static constexpr int kHeight = 34;

    FolderContentsHeaderView(Executor& mainExecutor, std::shared_ptr<FolderContentsSession> session,
                             std::shared_ptr<FolderContentsPresentation> presentation,
                             const FolderContentsLevelActions& actions, QWidget* parent = nullptr);

    QToolButton* menuButton() const { return menuButton_; }
    // None while there is no parent folder.
    QToolButton* backButton() const;
    // Chooses a sort option as the menu does.
    void choose(const FolderContentsSortOption& option);

protected:
    void resizeEvent(QResizeEvent* event) override;

    void refresh() override;

private:
    void rebuildMenu();

    QToolButton* menuButton_ = nullptr;
    QMenu* menu_ = nullptr;
    QToolButton* back_ = nullptr;
};

} // namespace zelmar::views
