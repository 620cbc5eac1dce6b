#pragma once

// The sizes and places of the levels of a folder-contents popup. Each level's content follows what
// it shows (rows or icons, the longest name, the filter field and footer rows) within the room the
// screen leaves: the root level the room beside the palette, nested levels the whole screen (less
// 20 points each way, never below 120 × 100). Panels add 8 points around the content and 7 for an
// arrow; the root sits beside the palette item like a popover, nested levels open downwards from
// the row that opened them, overlapping their parent by 8 points and turning left at the screen's
// edge, never more than 4 points past the visible frame. Pure values; screen coordinates y up,
// level content coordinates y down.

#include "palette/coordination/panels/bubble_placement.h"
#include "palette/coordination/panels/folder_contents/folder_contents_icon_grid_metrics.h"

#include "items/folder_contents/folder_contents_presentation.h"
#include "model/items/folder_contents_entry.h"
#include "model/items/folder_contents_settings.h"
#include "model/placement/palette_enumerations.h"

#include "foundation/geometry.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {

// What one level shows, as its sizing sees it.
struct FolderContentsLevelContent {
    bool isSortMenu = false;
    FolderContentsStyle style = FolderContentsStyle::list;
    bool showsFooterActions = true;
    bool isSearchVisible = false;
    // Loading, failed or empty.
    bool showsPlaceholder = false;
    // The entries the filter lets through.
    std::size_t entryCount = 0;
    // The list style's width for its names (see measuredListWidth).
    double measuredListWidth = 180;
};

struct FolderContentsRoom {
    // The visible frame of the palette's screen.
    Rect screenFrame;
    // The palette's edge and the item's rectangle, for the root level: it takes the room beside them.
    std::optional<std::pair<PaletteEdge, Rect>> anchor;
    double listMaxHeightPercent = 100;
};

struct FolderContentsContentSize {
    Size contentSize;
    // The icon grid's columns, in the icon style.
    std::optional<int> columnCount;

    bool operator==(const FolderContentsContentSize&) const = default;
};

// The list width for the entries' names of the given widths: the widest plus 76, within 180 … 420;
// measuring stops once the widest reaches that maximum.
double measuredListWidth(const std::vector<FolderContentsEntry>& entries,
                         const std::function<double(const std::string&)>& width);

FolderContentsContentSize folderContentsContentSize(const FolderContentsLevelContent& content,
                                                    const FolderContentsRoom& room,
                                                    const FolderContentsIconGridMetrics& grid = {});
Size folderContentsPanelSize(Size contentSize, std::optional<BubbleArrowEdge> arrowEdge);
// A rectangle of a level's content (top left, y down) on the screen of the level's panel frame.
Rect contentRectOnScreen(const Rect& panelFrame, const Rect& contentRect);
Rect nestedLevelFrame(Size size, const Rect& anchorOnScreen, const Rect& parentFrame, const Rect& screenFrame);

} // namespace zelmar
