#pragma once

// FolderContentsSortState: how one folder-contents popup orders its entries, shared by every level
// of it: the sort settings (observable; an equal value is stored silently), whether folders come
// first (the Finder's preference, fixed when the state is made) and a change callback, called
// once for every differing assignment, with which the creator stores the choice. Main thread only.

#include <functional>
#include <utility>

#include "foundation/observation/observed.h"
#include "model/items/folder_contents_settings.h"

namespace zelmar {

class FolderContentsSortState {
public:
    using OnChange = std::function<void(const FolderContentsSortSettings&)>;

    FolderContentsSortState(FolderContentsSortSettings settings, bool foldersFirst, OnChange onChange = {})
        : settings_(settings), foldersFirst_(foldersFirst), onChange_(std::move(onChange)) {}
    FolderContentsSortState(const FolderContentsSortState&) = delete;
    FolderContentsSortState& operator=(const FolderContentsSortState&) = delete;

    const FolderContentsSortSettings& settings() const { return settings_.get(); }
    void setSettings(FolderContentsSortSettings settings) {
        if (settings == settings_.get()) {
            return;
        }
        settings_.set(settings);
        if (onChange_) {
            onChange_(settings);
        }
    }
    bool foldersFirst() const { return foldersFirst_; }

private:
    Observed<FolderContentsSortSettings> settings_;
    bool foldersFirst_;
    OnChange onChange_;
};

} // namespace zelmar
