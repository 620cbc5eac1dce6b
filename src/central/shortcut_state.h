#pragma once

// ShortcutState: the central model's observable Shortcuts state that the palettes editor, the item
// context menu and the Shortcut picker read: the library and why it could not be read, whether a
// refresh runs, the artwork revision, the Shortcuts that are running, and the open picker request.
// Every setter stores an equal value silently and notifies once for a differing one (nothing and
// an empty library differ). Main thread only.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/observation/observed.h"
#include "foundation/uuid.h"
#include "model/items/shortcut_reference.h"
#include "model/placement/palette_instance_id.h"

namespace zelmar {

// The palette and display a picked Shortcut is for, and the item it replaces, if any; `id` tells
// two requests apart.
struct ShortcutPickerRequest {
    Uuid id;
    PaletteInstanceID instanceID;
    std::optional<Uuid> replacingItemID;

    bool operator==(const ShortcutPickerRequest&) const = default;
};

class ShortcutState {
public:
    const std::optional<std::vector<ShortcutReference>>& shortcutLibrary() const { return shortcutLibrary_.get(); }
    void setShortcutLibrary(std::optional<std::vector<ShortcutReference>> library) {
        shortcutLibrary_.set(std::move(library));
    }
    const std::optional<std::string>& shortcutLibraryError() const { return shortcutLibraryError_.get(); }
    void setShortcutLibraryError(std::optional<std::string> error) { shortcutLibraryError_.set(std::move(error)); }
    bool isRefreshingShortcuts() const { return isRefreshingShortcuts_.get(); }
    void setIsRefreshingShortcuts(bool refreshing) { isRefreshingShortcuts_.set(refreshing); }
    std::int64_t shortcutArtworkRevision() const { return shortcutArtworkRevision_.get(); }
    void setShortcutArtworkRevision(std::int64_t revision) { shortcutArtworkRevision_.set(revision); }
    const std::set<std::string>& runningShortcutIDs() const { return runningShortcutIDs_.get(); }
    void setRunningShortcutIDs(std::set<std::string> shortcutIDs) { runningShortcutIDs_.set(std::move(shortcutIDs)); }
    const std::optional<ShortcutPickerRequest>& shortcutPickerRequest() const { return shortcutPickerRequest_.get(); }
    void setShortcutPickerRequest(std::optional<ShortcutPickerRequest> request) {
        shortcutPickerRequest_.set(std::move(request));
    }

private:
    Observed<std::optional<std::vector<ShortcutReference>>> shortcutLibrary_;
    Observed<std::optional<std::string>> shortcutLibraryError_;
    Observed<bool> isRefreshingShortcuts_{false};
    Observed<std::int64_t> shortcutArtworkRevision_{0};
    Observed<std::set<std::string>> runningShortcutIDs_;
    Observed<std::optional<ShortcutPickerRequest>> shortcutPickerRequest_;
};

} // namespace zelmar
