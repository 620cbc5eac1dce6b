#pragma once

// FolderContentsLevel: one level of the folder-contents popup: its folder (with the icon style's
// way back), its view and window, and what the level remembers between layouts: row frames for
// placing nested levels beside them, the measured list width, the load under way and the keys
// typed before its filter's field existed.
//
// - Rows are numbered across the visible entries and then the footer rows: in the list style the
//   "Sort By" row and then the folder's own row; in the icon style the folder's own row alone.
//   A row outside them selects nothing.
// - The list width is measured again only when the number of sorted entries changed.
// - A sort-menu level shares its parent's session and never navigates.
// Main thread only.

#include "palette/coordination/panels/folder_contents_level_view.h"
#include "palette/coordination/panels/folder_contents_navigation_state.h"
#include "palette/coordination/panels/folder_contents_sizing.h"

#include "platform/input/pointer_input.h"

#include "foundation/async/spawn.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zelmar {

class FolderContentsLevel {
public:
    // Measures a name in the list's font.
    using MeasureName = std::function<double(const std::string&)>;

    FolderContentsLevel(std::shared_ptr<FolderContentsSession> session, FolderContentsStyle style, bool isSortMenu,
                        std::unique_ptr<FolderContentsLevelView> view)
        : isSortMenu(isSortMenu), navigation(std::move(session), style), view(std::move(view)) {}

    const bool isSortMenu;
    FolderContentsNavigationState navigation;
    std::unique_ptr<FolderContentsLevelView> view;
    // By entry URL.
    std::unordered_map<Url, Rect> rowFrames;
    Rect sortMenuFrame;
    bool selectsFirstAfterLoading = false;
    std::optional<std::size_t> measuredEntryCount;
    double measuredListWidth = 180;
    std::optional<TaskHandle<void>> loadTask;
    // Keys typed into the filter before its field editor existed, in arrival order.
    std::vector<platform::InputEvent> pendingFilterEvents;

    const std::shared_ptr<FolderContentsSession>& session() const { return navigation.session(); }
    const std::shared_ptr<FolderContentsPresentation>& presentation() const { return navigation.presentation(); }

    // Selects row `row` (see above).
    void selectRow(std::int64_t row);
    std::optional<std::int64_t> selectedRowIndex() const;
    // The first entry, else (after loading) the folder's own row; the first option of a sort menu.
    // An empty folder still loading selects its first entry once loaded.
    void selectFirstRow();

    // The load under way stops.
    void cancelLoading();
    // The level shows another folder in place: what it kept of the one before goes.
    void forgetFolder();
    // Row frames of entries the filter no longer shows go.
    void keepRowFrames(const FolderContentsSearchResult& visible);

    // Sizes the level's content for the room; `measureName` may be empty (7 points a character).
    void updateContentSize(const FolderContentsRoom& room, const MeasureName& measureName,
                           const FolderContentsIconGridMetrics& grid);

private:
    // Where the selected entry was last found among the visible ones.
    mutable std::size_t selectedRowHint_ = 0;
};

} // namespace zelmar
