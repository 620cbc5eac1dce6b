#include "palette/coordination/coordinator/folder_contents_popups.h"

namespace zelmar {

namespace {

// The item's cell in screen space (y up), from its frame in the hosting view's flipped space.
Rect screenFrameOfItem(const PaletteWindowController& window, const PalettePresentationItemID& itemID) {
    const Rect flipped = window.itemFrame(itemID, true, Rect());
    const Rect panel = window.panel().window().frame();
    return {panel.minX() + flipped.minX(), panel.maxY() - flipped.maxY(), flipped.width(), flipped.height()};
}

// Whether the window may show a popup: not being edited, shown and staying.
bool canShowPopup(const PaletteWindowController& window) {
    return !window.model()->isEditing() && !window.isBeingDestroyed() && !window.isTemporarilyOrderedOut() &&
           !window.model()->isSuppressed();
}

} // namespace

void FolderContentsPopups::present(const std::shared_ptr<PaletteWindowController>& window,
                                   const PaletteInstanceID& instance, const PalettePresentationItemID& itemID,
                                   std::shared_ptr<FolderContentsSession> session, FolderContentsStyle style,
                                   double listMaxHeightPercent,
                                   std::function<void(bool caseSensitive)> filterCaseSensitivityChanged) {
    const Popup* open = popup(instance);
    const bool wasShowingItem = open && open->itemID == itemID;
    close(instance);
    if (wasShowingItem || !makePanel_ || !canShowPopup(*window)) {
        session->cancelLoading();
        return;
    }
    std::shared_ptr<FolderContentsPanelController> panel = makePanel_();
    const std::weak_ptr<FolderContentsPopups*> weak = self_;
    panel->onFilterCaseSensitivityChanged = std::move(filterCaseSensitivityChanged);
    panel->onDismiss = [weak, instance] {
        if (const std::shared_ptr<FolderContentsPopups*> self = weak.lock()) {
            (*self)->close(instance);
        }
    };
    panel->onParentMouseDown = [weak, instance](const platform::InputEvent& event) {
        const std::shared_ptr<FolderContentsPopups*> self = weak.lock();
        return self && (*self)->handleParentMouseDown(instance, event);
    };
    window->model()->setFolderContentsItemID(itemID);
    Popup& shown =
        open_.insert_or_assign(instance, Entry{Popup{itemID, session, style, listMaxHeightPercent, panel}, window})
            .first->second.popup;
    panel->show(shown.session, style, window->panel().window(), window->model()->configuration().edge,
                screenFrameOfItem(*window, itemID), window->screen().visibleFrame, listMaxHeightPercent);
}

void FolderContentsPopups::close(const PaletteInstanceID& instance) {
    const auto found = open_.find(instance);
    if (found == open_.end()) {
        return;
    }
    Entry entry = std::move(found->second);
    open_.erase(found);
    if (const std::shared_ptr<PaletteWindowController> window = entry.window.lock()) {
        window->model()->setFolderContentsItemID(std::nullopt);
    }
    entry.popup.panel->onDismiss = nullptr;
    entry.popup.panel->onParentMouseDown = nullptr;
    entry.popup.panel->close();
}

void FolderContentsPopups::closeAll() {
    while (!open_.empty()) {
        close(open_.begin()->first);
    }
}

void FolderContentsPopups::applyFilterCaseSensitivity(bool caseSensitive) {
    for (auto& [instance, entry] : open_) {
        entry.popup.panel->applyFilterCaseSensitivity(caseSensitive);
    }
}

const FolderContentsPopups::Popup* FolderContentsPopups::popup(const PaletteInstanceID& instance) const {
    const auto found = open_.find(instance);
    return found == open_.end() ? nullptr : &found->second.popup;
}

bool FolderContentsPopups::handleParentMouseDown(const PaletteInstanceID& instance, const platform::InputEvent& event) {
    const auto found = open_.find(instance);
    if (found == open_.end() || event.type != platform::EventType::leftMouseDown ||
        event.modifierFlags.contains(platform::ModifierFlags::control)) {
        return false;
    }
    const std::shared_ptr<PaletteWindowController> window = found->second.window.lock();
    if (!window || !canShowPopup(*window) || event.windowNumber != window->panel().window().windowNumber()) {
        return false;
    }
    const Rect panel = window->panel().window().frame();
    const Point flipped(event.locationInWindow.x, panel.height() - event.locationInWindow.y);
    if (!window->itemFrame(found->second.popup.itemID, true, Rect()).contains(flipped)) {
        return false;
    }
    close(instance);
    return true;
}

} // namespace zelmar
