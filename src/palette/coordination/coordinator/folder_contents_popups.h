#pragma once

// FolderContentsPopups: the folder-contents popup of each palette window, presented for the
// window until palette windows present it themselves.
//
// - A request for the folder whose popup is open closes it (the new session stops loading); any
//   other request closes the open popup and shows the new folder beside its item's cell, on the
//   side away from the palette's edge, unless the palette is being edited, cannot be presented or
//   is going away (then the session stops loading).
// - While a popup is open the palette model's folder-contents item is its item; closing it (by the
//   user, by a new request or with the window) clears it.
// - A mouse-down on the folder's own cell closes the popup and goes no further.
// Main thread only.

#include "palette/coordination/panels/folder_contents_panel_controller.h"

#include "palette/window/controller/palette_window_controller.h"

#include "model/placement/palette_instance_id.h"

#include <functional>
#include <map>
#include <memory>

namespace zelmar {

class FolderContentsPopups {
public:
    using PanelFactory = std::function<std::shared_ptr<FolderContentsPanelController>()>;

    struct Popup {
        PalettePresentationItemID itemID;
        std::shared_ptr<FolderContentsSession> session;
        FolderContentsStyle style = FolderContentsStyle::list;
        double listMaxHeightPercent = 100;
        std::shared_ptr<FolderContentsPanelController> panel;
    };

    // Without a factory no popup shows and every session stops loading.
    explicit FolderContentsPopups(PanelFactory makePanel) : makePanel_(std::move(makePanel)) {}

    void present(const std::shared_ptr<PaletteWindowController>& window, const PaletteInstanceID& instance,
                 const PalettePresentationItemID& itemID, std::shared_ptr<FolderContentsSession> session,
                 FolderContentsStyle style, double listMaxHeightPercent,
                 std::function<void(bool caseSensitive)> filterCaseSensitivityChanged);
    void close(const PaletteInstanceID& instance);
    void closeAll();
    void applyFilterCaseSensitivity(bool caseSensitive);

    const Popup* popup(const PaletteInstanceID& instance) const;

private:
    struct Entry {
        Popup popup;
        std::weak_ptr<PaletteWindowController> window;
    };

    bool handleParentMouseDown(const PaletteInstanceID& instance, const platform::InputEvent& event);

    PanelFactory makePanel_;
    std::map<PaletteInstanceID, Entry> open_;
    // Lets the panels' callbacks find this object while it lives.
    std::shared_ptr<FolderContentsPopups*> self_ = std::make_shared<FolderContentsPopups*>(this);
};

} // namespace zelmar
