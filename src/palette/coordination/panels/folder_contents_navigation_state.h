#pragma once

// FolderContentsNavigationState: which folder one level of a folder-contents popup shows now, the
// folders it came from (an icon-style level opens subfolders in place) and the folder the level was
// made for. Going back shows a parent folder as it was left: entries, search, selection, size.
// A folder left for good (by a back action, or when the level closes) stops loading and gives up
// its access. Main thread only; owned by one level.

#include "items/folder_contents/folder_contents_presentation.h"

#include "items/folder_contents/folder_contents_session.h"

#include <memory>
#include <vector>

namespace zelmar {

class FolderContentsNavigationState {
public:
    struct HistoryEntry {
        std::shared_ptr<FolderContentsSession> session;
        std::shared_ptr<FolderContentsPresentation> presentation;
    };

    FolderContentsNavigationState(std::shared_ptr<FolderContentsSession> session, FolderContentsStyle style);

    const std::shared_ptr<FolderContentsSession>& rootSession() const { return rootSession_; }
    const std::shared_ptr<FolderContentsSession>& session() const { return session_; }
    const std::shared_ptr<FolderContentsPresentation>& presentation() const { return presentation_; }
    const std::vector<HistoryEntry>& history() const { return history_; }

    // True when the level now shows the entry's folder (icon style, a folder, access held).
    bool enter(const FolderContentsEntry& entry);
    // True when a folder was popped; without `preservesSelection` the parent shows no selection.
    bool goBack(bool preservesSelection);
    void cancelAll();

private:
    std::shared_ptr<FolderContentsSession> rootSession_;
    std::shared_ptr<FolderContentsSession> session_;
    std::shared_ptr<FolderContentsPresentation> presentation_;
    std::vector<HistoryEntry> history_;
};

} // namespace zelmar
