/*
 * Turns what a level shows and the room it has into sizes and frames, keeping no state.
 * folderContentsContentSize fits the content, including a width from measuredListWidth, into what
 * availableRoom leaves, and folderContentsPanelSize then adds margin and arrow. For nested levels,
 * contentRectOnScreen brings the opening row into screen coordinates so that nestedLevelFrame can
 * place the finished panel size beside it.
 */
#include "palette/coordination/panels/folder_contents_sizing.h"

#include <algorithm>
#include <cmath>

namespace zelmar {

namespace {

constexpr double kScreenMargin = 20;
constexpr Size kMinimumRoom{120, 100};
constexpr double kSortMenuWidth = 200;
constexpr double kSortRowHeight = 28;
constexpr double kSortMenuExtra = 23;
// The six sort fields, then "reverse".
constexpr int kSortOptionCount = 7;
constexpr double kIconPlaceholderHeight = 204;
constexpr double kListWidthAllowance = 76;
constexpr double kListMinimumWidth = 180;
constexpr double kListMaximumWidth = 420;
constexpr double kListMinimumWidthWithSearch = 240;
constexpr double kListRowHeight = 28;
constexpr double kListExtra = 12;
constexpr double kListPlaceholderHeight = 141;
constexpr double kListFooterHeight = 67;
constexpr double kListHeightLowerBound = 100;
constexpr double kSearchFieldHeight = 36;
constexpr double kPanelMargin = 8;
constexpr double kArrowDepth = 7;
constexpr double kNestedOverlap = 8;
constexpr double kNestedRise = 6 + 4;
constexpr double kScreenSlack = 4;

// With an anchor, only the axis leading away from the palette shrinks. At the bottom edge, a
// screen from 0 to 1000 and an item reaching up to 80 leave 920, less 20 gives 900. The result may
// be negative, so callers apply their own floor.
Size availableRoom(const FolderContentsRoom& room) {
    Size available = room.screenFrame.size;
    if (room.anchor) {
        const Rect& anchor = room.anchor->second;
        const Rect& screen = room.screenFrame;
        switch (room.anchor->first) {
        case PaletteEdge::top:
            available.height = anchor.minY() - screen.minY();
            break;
        case PaletteEdge::bottom:
            available.height = screen.maxY() - anchor.maxY();
            break;
        case PaletteEdge::left:
            available.width = screen.maxX() - anchor.maxX();
            break;
        case PaletteEdge::right:
            available.width = anchor.minX() - screen.minX();
            break;
        }
    }
    return {available.width - kScreenMargin, available.height - kScreenMargin};
}

} // namespace

double measuredListWidth(const std::vector<FolderContentsEntry>& entries,
                         const std::function<double(const std::string&)>& width) {
    double largest = 0;
    for (const FolderContentsEntry& entry : entries) {
        largest = std::max(largest, width(entry.name));
        // Wider names can't change the clamped result from here on: 344 + 76 is already 420. No
        // entries at all give 76, raised to 180.
        if (std::ceil(largest) + kListWidthAllowance >= kListMaximumWidth) {
            break;
        }
    }
    return std::clamp(std::ceil(largest) + kListWidthAllowance, kListMinimumWidth, kListMaximumWidth);
}

FolderContentsContentSize folderContentsContentSize(const FolderContentsLevelContent& content,
                                                    const FolderContentsRoom& room,
                                                    const FolderContentsIconGridMetrics& grid) {
    const Size remaining = availableRoom(room);
    // The raised minimum may exceed what the screen really leaves, so remaining is kept for the
    // list's height limit below.
    const Size usable{std::max(remaining.width, kMinimumRoom.width), std::max(remaining.height, kMinimumRoom.height)};
    if (content.isSortMenu) {
        // The full menu is 200 by 7 * 28 + 23 = 219, cut down only when the room is smaller.
        return {{std::min(usable.width, kSortMenuWidth),
                 std::min(usable.height, kSortOptionCount * kSortRowHeight + kSortMenuExtra)},
                std::nullopt};
    }
    FolderContentsContentSize result;
    double width = 0;
    double height = 0;
    double limit = usable.height;
    if (content.style == FolderContentsStyle::icons) {
        // A usable width of 500 gives floor(478 / 97) = 4 columns.
        const int fit = static_cast<int>(std::floor((usable.width - 24 + 2) / 97));
        const int upper = std::min(std::max(fit, 1), 10);
        // Footer rows take up grid cells just as entries do.
        const std::size_t cells =
            content.entryCount + static_cast<std::size_t>(footerRowCount(
                                     folderContentsFooterActionsLayout(content.style, content.showsFooterActions)));
        // The grid aims at a square: 10 cells give a side of 4. With no cell or one, the side is
        // below 2 and up to two columns are used if they fit.
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(cells))));
        const int columns = side < 2 ? std::min(std::max(fit, 1), 2) : std::min(upper, side);
        const Size gridSize = grid.contentSize(cells, columns);
        result.columnCount = columns;
        width = std::min(usable.width, gridSize.width);
        height = content.showsPlaceholder ? kIconPlaceholderHeight : gridSize.height;
    } else {
        width =
            std::min(usable.width, std::max(content.measuredListWidth,
                                            content.isSearchVisible ? kListMinimumWidthWithSearch : kListMinimumWidth));
        const double roomHeight = std::max(remaining.height, 0.0);
        // The percentage may not push the list below 100, but the real room has the last word: at
        // 50 percent, 600 gives 300, 150 gives 100 and 80 gives 80.
        limit = std::min(std::max(roomHeight * room.listMaxHeightPercent / 100, kListHeightLowerBound), roomHeight);
        // Five entries with the footer come to 67 + 5 * 28 + 12 = 219.
        height = (content.showsFooterActions ? kListFooterHeight : 0) +
                 (content.showsPlaceholder ? kListPlaceholderHeight
                                           : static_cast<double>(content.entryCount) * kListRowHeight + kListExtra);
    }
    if (content.isSearchVisible) {
        // Added before the limit is applied, so the field counts towards the capped height.
        height += kSearchFieldHeight;
    }
    result.contentSize = {width, std::min(height, limit)};
    return result;
}

Size folderContentsPanelSize(Size contentSize, std::optional<BubbleArrowEdge> arrowEdge) {
    Size size{contentSize.width + kPanelMargin, contentSize.height + kPanelMargin};
    // An empty optional equals neither edge and fails the next test too, so a panel without an
    // arrow gets the margin alone.
    if (arrowEdge == BubbleArrowEdge::top || arrowEdge == BubbleArrowEdge::bottom) {
        size.height += kArrowDepth;
    } else if (arrowEdge) {
        size.width += kArrowDepth;
    }
    return size;
}

Rect contentRectOnScreen(const Rect& panelFrame, const Rect& contentRect) {
    // Flips y: in a panel whose top is at 300, a row from 40 to 68 down gets its lower edge at
    // 232.
    return {panelFrame.minX() + contentRect.minX(), panelFrame.maxY() - contentRect.maxY(), contentRect.size.width,
            contentRect.size.height};
}

Rect nestedLevelFrame(Size size, const Rect& anchorOnScreen, const Rect& parentFrame, const Rect& screenFrame) {
    const double right = parentFrame.maxX() - kNestedOverlap;
    const double left = parentFrame.minX() + kNestedOverlap - size.width;
    // The right side wins when it fits. For a parent from 200 to 500 and a width of 300, right is
    // 492 and needs 792; a screen ending at 700 allows 704, so left is taken, -92, which the clamp
    // below moves to -4 if the screen starts at 0.
    double x = right + size.width <= screenFrame.maxX() + kScreenSlack ? right : left;
    // Puts the panel's top 10 points above the row's top, whatever the panel's height.
    double y = anchorOnScreen.maxY() + kNestedRise - size.height;
    const auto clamp = [](double value, double low, double high) { return std::min(std::max(value, low), high); };
    const double lowX = screenFrame.minX() - kScreenSlack;
    const double lowY = screenFrame.minY() - kScreenSlack;
    // A panel larger than the screen would make the upper bound fall below the lower one; the
    // inner max prevents that and pins the panel to the left, or below to the bottom.
    x = clamp(x, lowX, std::max(lowX, screenFrame.maxX() + kScreenSlack - size.width));
    y = clamp(y, lowY, std::max(lowY, screenFrame.maxY() + kScreenSlack - size.height));
    return {x, y, size.width, size.height};
}

} // namespace zelmar
