/*
 * Swaps a popup level between folders by exchanging its session and presentation as a pair.
 * enter() pushes the shown pair onto the history and installs a child; goBack() pops the newest
 * pair and installs it again. Folders on the history have stopped loading but keep their access
 * lease, while leave() ends both for a folder that goes away.
 */
#include "palette/coordination/panels/folder_contents_navigation_state.h"

namespace zelmar {

namespace {

void leave(FolderContentsSession& session) {
    session.cancelLoading();
    session.releaseAccessLease();
}

} // namespace

// rootSession_ copies the pointer before session_ moves from it, which holds only while
// rootSession_ is declared first.
FolderContentsNavigationState::FolderContentsNavigationState(std::shared_ptr<FolderContentsSession> session,
                                                             FolderContentsStyle style)
    : rootSession_(session), session_(std::move(session)),
      presentation_(std::make_shared<FolderContentsPresentation>(style)) {}

bool FolderContentsNavigationState::enter(const FolderContentsEntry& entry) {
    if (presentation_->style() != FolderContentsStyle::icons) {
        return false;
    }
    // Made before any state changes, so a null child leaves the level as it was.
    std::shared_ptr<FolderContentsSession> child = session_->makeChildSession(entry);
    if (!child) {
        return false;
    }
    session_->cancelLoading();
    presentation_->setSelectedURL(entry.url);
    history_.push_back({session_, presentation_});
    auto next = std::make_shared<FolderContentsPresentation>(FolderContentsStyle::icons);
    next->setParentFolderTitle(session_->title());
    next->setContentSize(presentation_->contentSize());
    next->setArrowEdge(presentation_->arrowEdge());
    next->setArrowOffset(presentation_->arrowOffset());
    next->setLoadsIcons(presentation_->loadsIcons());
    session_ = std::move(child);
    presentation_ = std::move(next);
    return true;
}

bool FolderContentsNavigationState::goBack(bool preservesSelection) {
    if (history_.empty()) {
        return false;
    }
    HistoryEntry entry = std::move(history_.back());
    history_.pop_back();
    // Only the folder being left gives up its lease; the parent still holds its own.
    leave(*session_);
    session_ = std::move(entry.session);
    presentation_ = std::move(entry.presentation);
    if (!preservesSelection) {
        presentation_->setSelectedURL(std::nullopt);
        presentation_->setIsSortMenuSelected(false);
    }
    return true;
}

void FolderContentsNavigationState::cancelAll() {
    // The shown session is not on the history, so it is left separately, before its parents from
    // newest to oldest.
    leave(*session_);
    for (auto entry = history_.rbegin(); entry != history_.rend(); ++entry) {
        leave(*entry->session);
    }
    history_.clear();
}

} // namespace zelmar
