/*
 * Translates between row numbers and what the presentation stores, which is a selected URL and a
 * sort-row flag, not a number. selectRow writes that pair and selectedRowIndex reads it back, so
 * both must agree on the footer's order. Both work on the refreshed search result, and so follow
 * the filter. The rest keeps loads, row frames and measured widths in step with the folder shown,
 * and passes the resulting size to the presentation.
 */
#include "palette/coordination/panels/folder_contents_level.h"

#include <utility>

namespace zelmar {

void FolderContentsLevel::selectRow(std::int64_t row) {
    const FolderContentsSearchResult& visible = session()->refreshSearchResult();
    const auto entries = static_cast<std::int64_t>(visible.entries().size());
    const auto total = entries + footerRowCount(presentation()->footerActionsLayout());
    FolderContentsPresentation& shown = *presentation();
    const bool isList = shown.style() == FolderContentsStyle::list;
    // Rows outside the range clear both parts of the selection; key handling relies on this when
    // it asks for row -1 of an empty level.
    if (row < 0 || row >= total) {
        shown.setIsSortMenuSelected(false);
        shown.setSelectedURL(std::nullopt);
        return;
    }
    // With 5 entries and the footer shown, row 5 is the sort row in the list and row 6 the folder;
    // in the icon style row 5 is already the folder.
    const bool isSortRow = isList && row == entries;
    shown.setIsSortMenuSelected(isSortRow);
    if (row < entries) {
        selectedRowHint_ = static_cast<std::size_t>(row);
        shown.setSelectedURL(visible.entries()[selectedRowHint_].url);
    } else if (isSortRow) {
        shown.setSelectedURL(std::nullopt);
    } else {
        // The folder's own URL marks its footer row, and selectedRowIndex recognises the row by
        // the same URL.
        shown.setSelectedURL(session()->url());
    }
}

std::optional<std::int64_t> FolderContentsLevel::selectedRowIndex() const {
    const FolderContentsPresentation& shown = *presentation();
    const FolderContentsSearchResult& visible = session()->refreshSearchResult();
    const auto entries = static_cast<std::int64_t>(visible.entries().size());
    // Comes before the URL test, since selecting the sort row leaves no URL and would otherwise
    // read as no selection.
    if (shown.isSortMenuSelected() && shown.showsFooterActions()) {
        return entries;
    }
    if (!shown.selectedURL()) {
        return std::nullopt;
    }
    if (*shown.selectedURL() == session()->url() && shown.showsFooterActions()) {
        return shown.style() == FolderContentsStyle::list ? entries + 1 : entries;
    }
    // Looked for from the row selected last, which the selection rarely leaves far behind.
    const std::optional<std::size_t> index = visible.indexOf(*shown.selectedURL(), selectedRowHint_);
    // A selected entry that the filter hides has no row, though its URL stays selected and its row
    // returns with it.
    if (!index) {
        return std::nullopt;
    }
    selectedRowHint_ = *index;
    return static_cast<std::int64_t>(*index);
}

void FolderContentsLevel::selectFirstRow() {
    FolderContentsPresentation& shown = *presentation();
    if (isSortMenu) {
        shown.setSelectedSortOption(FolderContentsSortOption::allCases().front());
        return;
    }
    shown.setIsSortMenuSelected(false);
    // Looks at the sorted entries, not the visible ones: a filter that matches nothing in a loaded
    // folder must not leave a selection waiting for a load.
    selectsFirstAfterLoading = session()->refreshSortedEntries().empty() && loadTask.has_value();
    const std::vector<FolderContentsEntry>& visible = session()->refreshSearchResult().entries();
    selectedRowHint_ = 0;
    shown.setSelectedURL(visible.empty() ? std::nullopt : std::optional<Url>(visible.front().url));
    // The folder's own row is a last resort, held back while a first entry may still arrive.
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
    // Another folder may have the same number of entries, and the count alone would then keep the
    // old folder's list width.
    measuredEntryCount.reset();
}

void FolderContentsLevel::keepRowFrames(const FolderContentsSearchResult& visible) {
    // One pass over the visible entries, however many: the frames are the few rows laid out.
    std::unordered_map<Url, Rect> kept;
    for (const FolderContentsEntry& entry : visible.entries()) {
        // Once every stored frame has been found, the remaining entries cannot add one; with no
        // frames stored, this stops at the first entry.
        if (kept.size() == rowFrames.size()) {
            break;
        }
        if (const auto frame = rowFrames.find(entry.url); frame != rowFrames.end()) {
            kept.insert(*frame);
        }
    }
    rowFrames = std::move(kept);
}

void FolderContentsLevel::updateContentSize(const FolderContentsRoom& room, const MeasureName& measureName,
                                            const FolderContentsIconGridMetrics& grid) {
    FolderContentsLevelContent content;
    content.isSortMenu = isSortMenu;
    content.style = presentation()->style();
    content.showsFooterActions = presentation()->showsFooterActions();
    content.isSearchVisible = session()->isSearchVisible();
    if (!isSortMenu) {
        const std::size_t visible = session()->refreshSearchResult().entries().size();
        content.entryCount = visible;
        content.showsPlaceholder = session()->errorMessage().has_value() || visible == 0;
        const std::vector<FolderContentsEntry>& sorted = session()->refreshSortedEntries();
        // Measured over the sorted entries, so typing in the filter does not change the list's
        // width.
        if (content.style == FolderContentsStyle::list && measuredEntryCount != sorted.size()) {
            // The fallback counts bytes, so a 12-byte name measures 84 points.
            measuredListWidth = zelmar::measuredListWidth(
                sorted, measureName ? measureName
                                    : [](const std::string& name) { return 7.0 * static_cast<double>(name.size()); });
            measuredEntryCount = sorted.size();
        }
        content.measuredListWidth = measuredListWidth;
    }
    const FolderContentsContentSize size = folderContentsContentSize(content, room, grid);
    presentation()->setContentSize(size.contentSize);
    // Without a column count from the sizing, the presentation keeps the one it had.
    if (size.columnCount) {
        presentation()->setColumnCount(*size.columnCount);
    }
}

} // namespace zelmar
