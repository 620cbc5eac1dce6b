#pragma once

// FolderContentsPopups: stands in for the folder-contents popups of the palette windows until
// they are composed: it holds the one session each palette instance shows and starts its read.
// A second request for the item already shown closes it, as the popup does; a request for another
// item replaces it. Closing cancels the read and lets go of the session, and with it the access to
// its folder. Main thread only.

#include "items/folder_contents/folder_contents_session.h"
#include "model/items/folder_contents_settings.h"
#include "model/placement/palette_instance_id.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"

#include <map>
#include <memory>
#include <string>

namespace zelmar::app::stand_in {

class FolderContentsPopups {
public:
    struct Shown {
        std::string itemID;
        std::shared_ptr<FolderContentsSession> session;
        FolderContentsStyle style;
    };

    explicit FolderContentsPopups(Executor& mainExecutor) : mainExecutor_(mainExecutor) {}

    void show(const PaletteInstanceID& instance, const std::string& itemID,
              std::shared_ptr<FolderContentsSession> session, FolderContentsStyle style) {
        const auto open = shown_.find(instance);
        const bool wasShowingItem = open != shown_.end() && open->second.itemID == itemID;
        close(instance);
        if (wasShowingItem) {
            session->cancelLoading();
            return;
        }
        spawn(mainExecutor_, FolderContentsSession::load(session));
        shown_.insert_or_assign(instance, Shown{itemID, std::move(session), style});
    }
    void close(const PaletteInstanceID& instance) {
        const auto open = shown_.find(instance);
        if (open == shown_.end()) {
            return;
        }
        open->second.session->cancelLoading();
        shown_.erase(open);
    }
    const Shown* shown(const PaletteInstanceID& instance) const {
        const auto open = shown_.find(instance);
        return open == shown_.end() ? nullptr : &open->second;
    }

private:
    Executor& mainExecutor_;
    std::map<PaletteInstanceID, Shown> shown_;
};

} // namespace zelmar::app::stand_in
