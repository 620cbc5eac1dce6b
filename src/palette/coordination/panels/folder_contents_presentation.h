#pragma once

// FolderContentsPresentation: how one level of a folder-contents popup shows its folder: its style,
// its selection, the size its view lays itself out in, its arrow and whether it loads icons. Every
// setter notifies observers only when the value changes. Main thread only.

#include "palette/coordination/panels/bubble_placement.h"

#include "model/items/folder_contents_settings.h"

#include "foundation/geometry.h"
#include "foundation/observation/observed.h"
#include "foundation/url.h"

#include <optional>
#include <string>
#include <vector>

namespace zelmar {

// The sort menu's rows: one per sort field, then "reverse".
struct FolderContentsSortOption {
    std::optional<FolderContentsSortField> field;

    static FolderContentsSortOption reverse() { return {}; }
    bool isReverse() const { return !field.has_value(); }
    bool operator==(const FolderContentsSortOption&) const = default;
};

// The sort menu's rows in their order.
inline const std::vector<FolderContentsSortOption>& folderContentsSortOptions() {
    static const std::vector<FolderContentsSortOption> options{
        {FolderContentsSortField::name},        {FolderContentsSortField::size},
        {FolderContentsSortField::dateAdded},   {FolderContentsSortField::dateModified},
        {FolderContentsSortField::dateCreated}, {FolderContentsSortField::kind},
        FolderContentsSortOption::reverse()};
    return options;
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

    // The footer rows shown: none without footer actions, else one for icons, two for lists.
    int footerActionsLayout() const;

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
