/*
 * Holds the anchor data of one popup and applies it to a stack of levels. setAnchor stores that
 * data without moving a window, so it has to come before the place call meant to use it. place
 * handles the front level and then passes the whole stack to placeNested, where each level takes
 * its position from its parent's window.
 */
#include "palette/coordination/panels/folder_contents_placement.h"

#include "palette/coordination/panels/bubble_placement.h"

#include <utility>

namespace zelmar {

void FolderContentsPlacement::setAnchor(PaletteEdge edge, const Rect& anchor, const Rect& visibleFrame,
                                        double listMaxHeightPercent) {
    edge_ = edge;
    anchor_ = anchor;
    screenFrame_ = visibleFrame;
    listMaxHeightPercent_ = listMaxHeightPercent;
}

FolderContentsRoom FolderContentsPlacement::room(bool usesAnchorSpace) const {
    FolderContentsRoom room{screenFrame_, std::nullopt, listMaxHeightPercent_};
    if (usesAnchorSpace) {
        room.anchor = std::pair(edge_, anchor_);
    }
    return room;
}

void FolderContentsPlacement::place(const Levels& levels, const FolderContentsLevel::MeasureName& measureName) const {
    if (levels.empty()) {
        return;
    }
    FolderContentsLevel& root = *levels.front();
    // Set before the panel size is taken, because the arrow adds depth on the axis its edge lies
    // on.
    root.presentation()->setArrowEdge(arrowEdgeFacing(edge_));
    root.updateContentSize(room(true), measureName, iconGrid_);
    const Size size = folderContentsPanelSize(root.presentation()->contentSize(), root.presentation()->arrowEdge());
    const BubblePlacement placement = popoverPlacement(edge_, size, anchor_, screenFrame_);
    root.presentation()->setArrowOffset(placement.arrowOffset);
    root.view->window().setFrame(placement.frame);
    placeNested(levels, measureName);
}

void FolderContentsPlacement::placeNested(const Levels& levels,
                                          const FolderContentsLevel::MeasureName& measureName) const {
    // Parents come before children, since a child's frame is worked out from the parent's current
    // one.
    for (std::size_t index = 1; index < levels.size(); ++index) {
        const FolderContentsLevel& parent = *levels[index - 1];
        FolderContentsLevel& child = *levels[index];
        std::optional<Rect> anchor;
        if (child.isSortMenu) {
            anchor = parent.sortMenuFrame;
        } else if (const auto row = parent.rowFrames.find(child.session()->url()); row != parent.rowFrames.end()) {
            anchor = row->second;
        }
        if (!anchor) {
            // The level stays put, yet its own children are still placed against its present
            // frame.
            continue;
        }
        const Rect parentFrame = parent.view->window().frame();
        child.updateContentSize(room(false), measureName, iconGrid_);
        // The presentation's arrow edge starts as bottom, so none is passed here instead of
        // reading it: 300 by 208 of content gives a panel of 308 by 216.
        const Size size = folderContentsPanelSize(child.presentation()->contentSize(), std::nullopt);
        child.view->window().setFrame(
            nestedLevelFrame(size, contentRectOnScreen(parentFrame, *anchor), parentFrame, screenFrame_));
    }
}

} // namespace zelmar
