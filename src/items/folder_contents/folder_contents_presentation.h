#pragma once

// FolderContentsPresentation: how one folder of a folder-contents popup is shown: its style, its
// keyboard selection, the size its view lays itself out in, its arrow and whether it loads icons.
// The popup's controller writes it; the views read it (the filter field also writes its focus).
//
// - Every setter notifies observers only when the value changes: sizes compare as floating-point
//   numbers (a NaN always changes), optional URLs by URL equality.
// - While `isSortMenuSelected` is set, the selected row is the "Sort By" row whatever
//   `selectedURL` holds; `columnCount` is never negative.
// - `footerActionsLayout` reads `style` only while footer actions are shown.
// Main thread only.

#include "items/folder_contents/folder_contents_sort_option.h"
#include "model/items/folder_contents_settings.h"
#include "model/placement/bubble_arrow_edge.h"

#include "foundation/geometry.h"
#include "foundation/observation/observed.h"
#include "foundation/url.h"

#include <optional>
#include <string>
#include <vector>

namespace zelmar {

// Which footer actions a folder shows: none, those of the icon grid ("Open in Finder"), or those
// of the list ("Sort By", then "Open in Finder").
enum class FolderContentsFooterActionsLayout { none, icons, list };

constexpr FolderContentsFooterActionsLayout folderContentsFooterActionsLayout(FolderContentsStyle style,
                                                                              bool showsFooterActions) {
    if (!showsFooterActions) {
        return FolderContentsFooterActionsLayout::none;
    }
    return style == FolderContentsStyle::icons ? FolderContentsFooterActionsLayout::icons
                                               : FolderContentsFooterActionsLayout::list;
}

// The footer rows of a layout.
constexpr int footerRowCount(FolderContentsFooterActionsLayout layout) {
    return layout == FolderContentsFooterActionsLayout::none    ? 0
           : layout == FolderContentsFooterActionsLayout::icons ? 1
                                                                : 2;
}

class FolderContentsPresentation {
public:
    explicit FolderContentsPresentation(FolderContentsStyle style) : style_(style) {}

    FolderContentsStyle style() const { return style_.get(); }
    void setStyle(FolderContentsStyle style) { style_.set(style); }
    bool isFilterFocused() const { return isFilterFocused_.get(); }
    void setIsFilterFocused(bool focused) { isFilterFocused_.set(focused); }
    bool showsFooterActions() const { return showsFooterActions_.get(); }
    void setShowsFooterActions(bool shows) { showsFooterActions_.set(shows); }
    Size contentSize() const { return contentSize_.get(); }
    void setContentSize(Size size) { contentSize_.set(size); }
    const std::optional<Url>& selectedURL() const { return selectedURL_.get(); }
    void setSelectedURL(std::optional<Url> url) { selectedURL_.set(std::move(url)); }
    bool isSortMenuSelected() const { return isSortMenuSelected_.get(); }
    void setIsSortMenuSelected(bool selected) { isSortMenuSelected_.set(selected); }
    const std::optional<FolderContentsSortOption>& selectedSortOption() const { return selectedSortOption_.get(); }
    void setSelectedSortOption(std::optional<FolderContentsSortOption> option) { selectedSortOption_.set(option); }
    const std::optional<std::string>& parentFolderTitle() const { return parentFolderTitle_.get(); }
    void setParentFolderTitle(std::optional<std::string> title) { parentFolderTitle_.set(std::move(title)); }
    // None: the level has no arrow (nested levels).
    std::optional<BubbleArrowEdge> arrowEdge() const { return arrowEdge_.get(); }
    void setArrowEdge(std::optional<BubbleArrowEdge> edge) { arrowEdge_.set(edge); }
    double arrowOffset() const { return arrowOffset_.get(); }
    void setArrowOffset(double offset) { arrowOffset_.set(offset); }
    int columnCount() const { return columnCount_.get(); }
    void setColumnCount(int columns) { columnCount_.set(columns); }
    bool loadsIcons() const { return loadsIcons_.get(); }
    void setLoadsIcons(bool loads) { loadsIcons_.set(loads); }

    FolderContentsFooterActionsLayout footerActionsLayout() const {
        // Reads the style only when it matters, so that a style change without footer actions
        // redraws nothing.
        return showsFooterActions() ? folderContentsFooterActionsLayout(style(), true)
                                    : FolderContentsFooterActionsLayout::none;
    }

private:
    Observed<FolderContentsStyle> style_;
    Observed<bool> isFilterFocused_{false};
    Observed<bool> showsFooterActions_{true};
    Observed<Size> contentSize_{Size{300, 208}};
    Observed<std::optional<Url>> selectedURL_;
    Observed<bool> isSortMenuSelected_{false};
    Observed<std::optional<FolderContentsSortOption>> selectedSortOption_;
    Observed<std::optional<std::string>> parentFolderTitle_;
    Observed<std::optional<BubbleArrowEdge>> arrowEdge_{BubbleArrowEdge::bottom};
    Observed<double> arrowOffset_{0};
    Observed<int> columnCount_{4};
    Observed<bool> loadsIcons_{true};
};

} // namespace zelmar
