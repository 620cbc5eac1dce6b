#include "palette/coordination/panels/folder_contents_level.h"

#include <utility>

namespace zelmar {

void FolderContentsLevel::selectRow(std::int64_t row) {
    const std::vector<FolderContentsEntry> visible = session()->refreshSearchResult().entries;
    const auto entries = static_cast<std::int64_t>(visible.size());
    const auto total = entries + footerRowCount(presentation()->footerActionsLayout());
    FolderContentsPresentation& shown = *presentation();
    const bool isList = shown.style() == FolderContentsStyle::list;
    if (row < 0 || row >= total) {
        shown.setIsSortMenuSelected(false);
        shown.setSelectedURL(std::nullopt);
        return;
    }
    const bool isSortRow = isList && row == entries;
    shown.setIsSortMenuSelected(isSortRow);
    if (row < entries) {
        shown.setSelectedURL(visible[static_cast<std::size_t>(row)].url);
    } else if (isSortRow) {
        shown.setSelectedURL(std::nullopt);
    } else {
        shown.setSelectedURL(session()->url());
    }
}

std::optional<std::int64_t> FolderContentsLevel::selectedRowIndex() const {
    const FolderContentsPresentation& shown = *presentation();
    const std::vector<FolderContentsEntry> visible = session()->refreshSearchResult().entries;
    const auto entries = static_cast<std::int64_t>(visible.size());
    if (shown.isSortMenuSelected() && shown.showsFooterActions()) {
        return entries;
    }
    if (!shown.selectedURL()) {
        return std::nullopt;
    }
    if (*shown.selectedURL() == session()->url() && shown.showsFooterActions()) {
        return shown.style() == FolderContentsStyle::list ? entries + 1 : entries;
    }
    for (std::int64_t index = 0; index < entries; ++index) {
        if (visible[static_cast<std::size_t>(index)].url == *shown.selectedURL()) {
            return index;
        }
    }
    return std::nullopt;
}

void FolderContentsLevel::selectFirstRow() {
    FolderContentsPresentation& shown = *presentation();
    if (isSortMenu) {
        shown.setSelectedSortOption(FolderContentsSortOption::allCases().front());
        return;
    }
    shown.setIsSortMenuSelected(false);
    selectsFirstAfterLoading = session()->refreshSortedEntries().empty() && loadTask.has_value();
    const std::vector<FolderContentsEntry> visible = session()->refreshSearchResult().entries;
    shown.setSelectedURL(visible.empty() ? std::nullopt : std::optional<Url>(visible.front().url));
    if (!shown.selectedURL() && !selectsFirstAfterLoading && shown.showsFooterActions()) {
        shown.setSelectedURL(session()->url());
    }
}

void FolderContentsLevel::cancelLoading() {
    if (loadTask) {
        loadTask->cancel();
        loadTask.reset();
    }
}

void FolderContentsLevel::forgetFolder() {
    pendingFilterEvents.clear();
    cancelLoading();
    rowFrames.clear();
    measuredEntryCount.reset();
}

void FolderContentsLevel::keepRowFrames(const std::set<std::string>& visiblePaths) {
    std::erase_if(rowFrames, [&visiblePaths](const auto& row) { return !visiblePaths.contains(row.first); });
}

void FolderContentsLevel::updateContentSize(const FolderContentsRoom& room, const MeasureName& measureName,
                                            const FolderContentsIconGridMetrics& grid) {
    FolderContentsLevelContent content;
    content.isSortMenu = isSortMenu;
    content.style = presentation()->style();
    content.showsFooterActions = presentation()->showsFooterActions();
    content.isSearchVisible = session()->isSearchVisible();
    if (!isSortMenu) {
        const std::vector<FolderContentsEntry> visible = session()->refreshSearchResult().entries;
        content.entryCount = visible.size();
        content.showsPlaceholder = session()->errorMessage().has_value() || visible.empty();
        const std::vector<FolderContentsEntry>& sorted = session()->refreshSortedEntries();
        if (content.style == FolderContentsStyle::list && measuredEntryCount != sorted.size()) {
            std::vector<std::string> names;
            for (const FolderContentsEntry& entry : sorted) {
                names.push_back(entry.name);
            }
            measuredListWidth = zelmar::measuredListWidth(
                names, measureName ? measureName
                                   : [](const std::string& name) { return 7.0 * static_cast<double>(name.size()); });
            measuredEntryCount = sorted.size();
        }
        content.measuredListWidth = measuredListWidth;
    }
    const FolderContentsContentSize size = folderContentsContentSize(content, room, grid);
    presentation()->setContentSize(size.contentSize);
    if (size.columnCount) {
        presentation()->setColumnCount(*size.columnCount);
    }
}

} // namespace zelmar
