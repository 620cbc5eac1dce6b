#include "palette/window/popovers/palette_popovers.h"

#include "model/palettes/global_settings.h"

#include "foundation/logging/loggers.h"

#include <algorithm>

namespace zelmar {

PalettePopovers::PalettePopovers(std::shared_ptr<PaletteModel> model, PaletteCompanionPanels panels,
                                 Environment environment)
    : model_(std::move(model)), panels_(std::move(panels)), environment_(std::move(environment)) {}

Rect PalettePopovers::screenFromFlipped(const Rect& rect, const Rect& panelFrame) const {
    return {panelFrame.minX() + rect.minX(), panelFrame.maxY() - rect.maxY(), rect.size.width, rect.size.height};
}

Rect PalettePopovers::flippedFromScreen(const Rect& rect, const Rect& panelFrame) const {
    // The same reflection as `screenFromFlipped`, which is its own inverse apart from the origin.
    return {rect.minX() - panelFrame.minX(), panelFrame.maxY() - rect.maxY(), rect.size.width, rect.size.height};
}

bool PalettePopovers::hasUndismissedItemCustomization() const {
    return itemCustomizationPresentation_ && !itemCustomizationPresentation_->session->isDismissed();
}

// MARK: First-launch tip

void PalettePopovers::update() {
    updateFirstLaunchPopover();
    updateItemCustomizationPopover();
    updateFolderContentsPopover();
}

void PalettePopovers::updateFirstLaunchPopover() {
    // Asked first: the window's state is worked out only for a tip that may show.
    if (!model_->requests().showsFirstLaunchPopover()) {
        panels_.firstLaunchTip->hide();
        return;
    }
    const WindowState state = environment_.windowState();
    const std::optional<Rect> doneButton = environment_.doneButtonFrame();
    const bool shows = state.isEditing && !hasUndismissedItemCustomization() && state.isPresentable &&
                       state.isRevealed && state.isPanelVisible && state.hasLayoutSolution && doneButton.has_value();
    if (!shows) {
        panels_.firstLaunchTip->hide();
        return;
    }
    panels_.firstLaunchTip->show(environment_.backgroundScreenFrame(), *doneButton, state.displayFrame,
                                 environment_.parentWindow());
}

// MARK: Item customization

bool PalettePopovers::customizationTargetHolds(const ItemCustomizationPresentation& presentation) const {
    const PaletteModel::Cells& cells = model_->displayedPresentationItems();
    const auto cell = std::find_if(cells.begin(), cells.end(),
                                   [&](const PalettePresentationItem& item) { return item.id == presentation.itemID; });
    if (cell == cells.end()) {
        return false;
    }
    const std::optional<ItemCustomizationTarget> target =
        cell->customizationTarget ? cell->customizationTarget.optional()
                                  : cell->makeCustomizationTarget(model_->id(), model_->linkReads());
    return target == presentation.target;
}

void PalettePopovers::updateItemCustomizationPopover() {
    if (!itemCustomizationPresentation_) {
        panels_.itemCustomizationPopover->hide();
        return;
    }
    if (!customizationTargetHolds(*itemCustomizationPresentation_)) {
        dismissItemCustomization();
        return;
    }
    const WindowState state = environment_.windowState();
    const ItemCustomizationPresentation presentation = *itemCustomizationPresentation_;
    if (presentation.session->isDismissed() || !state.isEditing || !state.isPresentable || !state.isRevealed ||
        !state.isPanelVisible) {
        panels_.itemCustomizationPopover->hide();
        return;
    }
    const Rect anchor = screenFromFlipped(
        environment_.itemFrame(presentation.itemID, false, presentation.initialAnchorRect), state.panelFrame);
    presentation.session->reloadPersistentState();
    panels_.itemCustomizationPopover->show(presentation.session, state.edge, environment_.parentWindow(), anchor,
                                           state.visibleFrame);
}

void PalettePopovers::presentItemCustomization(const PalettePresentationItemID& itemID,
                                               const ItemCustomizationTarget& target,
                                               std::shared_ptr<ItemCustomizationPopoverSession> session,
                                               const Rect& anchorRect) {
    if (!environment_.windowState().isEditing) {
        Loggers::windows.error(
            "Refusing to show an item-customization popover outside edit mode for palette %{public}s",
            model_->id().uuidString());
        session->dismiss();
        return;
    }
    if (itemCustomizationPresentation_ && itemCustomizationPresentation_->session != session) {
        const std::shared_ptr<ItemCustomizationPopoverSession> older = itemCustomizationPresentation_->session;
        panels_.itemCustomizationPopover->tearDown();
        older->dismiss();
    }
    // The view raised the request with the cell's rectangle on screen; it stays with the window.
    itemCustomizationPresentation_ = ItemCustomizationPresentation{
        itemID, target, std::move(session), flippedFromScreen(anchorRect, environment_.windowState().panelFrame)};
    environment_.refreshPointerPresence();
    environment_.orderOutTooltip();
    panels_.firstLaunchTip->hide();
    updateItemCustomizationPopover();
}

void PalettePopovers::dismissItemCustomization() {
    std::optional<ItemCustomizationPresentation> presentation = std::exchange(itemCustomizationPresentation_, {});
    panels_.itemCustomizationPopover->tearDown();
    if (presentation) {
        presentation->session->dismiss();
    }
}

void PalettePopovers::endItemCustomization() {
    itemCustomizationPresentation_.reset();
    panels_.itemCustomizationPopover->tearDown();
}

// MARK: Folder contents

void PalettePopovers::setFolderContentsPresentation(std::optional<FolderContentsPresentation> presentation) {
    folderContentsPresentation_ = std::move(presentation);
    model_->setFolderContentsItemID(folderContentsPresentation_
                                        ? std::optional<PalettePresentationItemID>(folderContentsPresentation_->itemID)
                                        : std::nullopt);
}

void PalettePopovers::presentFolderContents(const PalettePresentationItemID& itemID,
                                            std::shared_ptr<FolderContentsSession> session, FolderContentsStyle style,
                                            double listMaxHeightPercent,
                                            std::function<void(bool)> filterCaseSensitivityChanged) {
    const bool showedItem = folderContentsPresentation_ && folderContentsPresentation_->itemID == itemID;
    closeFolderContents();
    if (showedItem) {
        // A second request for the open folder closes it.
        session->cancelLoading();
        return;
    }
    const WindowState state = environment_.windowState();
    if (state.isEditing || !state.isPresentable || state.isBeingDestroyed) {
        session->cancelLoading();
        return;
    }
    setFolderContentsPresentation(FolderContentsPresentation{itemID, std::move(session), style, listMaxHeightPercent});
    // The popup belongs to these popovers and goes with them.
    panels_.folderContentsPopup->setCallbacks(
        {[this] { closeFolderContents(); },
         [this](const platform::InputEvent& event) { return handleFolderParentMouseDown(event); },
         std::move(filterCaseSensitivityChanged)});
    environment_.orderOutTooltip();
    panels_.firstLaunchTip->hide();
    if (state.isAutoHideActive) {
        environment_.updateAutoHidePin();
    }
    updateFolderContentsPopover();
}

void PalettePopovers::closeFolderContents() {
    if (!folderContentsPresentation_) {
        return;
    }
    setFolderContentsPresentation(std::nullopt);
    panels_.folderContentsPopup->close();
    const WindowState state = environment_.windowState();
    if (state.isAutoHideActive && !state.isBeingDestroyed) {
        environment_.updateAutoHidePin();
    }
}

void PalettePopovers::updateFolderContentsPopover() {
    if (!folderContentsPresentation_) {
        return;
    }
    const WindowState state = environment_.windowState();
    const FolderContentsPresentation presentation = *folderContentsPresentation_;
    const std::optional<Uuid> pinnedID = presentation.itemID.paletteItemID();
    const std::vector<PaletteItem>& items = model_->configuration().items;
    const bool isPinned = pinnedID && std::any_of(items.begin(), items.end(),
                                                  [&](const PaletteItem& item) { return item.id == *pinnedID; });
    const PaletteModel::Cells& cells = model_->displayedPresentationItems();
    const bool isDisplayed = std::any_of(cells.begin(), cells.end(), [&](const PalettePresentationItem& cell) {
        return cell.id == presentation.itemID;
    });
    if (state.isEditing || !state.isPresentable || state.isBeingDestroyed || !state.isRevealed ||
        !state.isPanelVisible || !isPinned || !isDisplayed) {
        closeFolderContents();
        return;
    }
    const Rect anchor =
        screenFromFlipped(environment_.itemFrame(presentation.itemID, false, Rect::zero()), state.panelFrame);
    panels_.folderContentsPopup->show(
        presentation.session, presentation.style, environment_.parentWindow(), state.edge, anchor, state.visibleFrame,
        GlobalSettings::normalizedFolderContentsListMaxHeightPercent(presentation.listMaxHeightPercent));
}

bool PalettePopovers::handleFolderParentMouseDown(const platform::InputEvent& event) {
    if (event.type != platform::EventType::leftMouseDown ||
        event.modifierFlags.contains(platform::ModifierFlags::control) || !folderContentsPresentation_) {
        return false;
    }
    const WindowState state = environment_.windowState();
    if (event.windowNumber != environment_.parentWindow().windowNumber() || state.isEditing || !state.isPresentable ||
        state.isBeingDestroyed) {
        return false;
    }
    const Point flipped(event.locationInWindow.x, state.panelFrame.size.height - event.locationInWindow.y);
    if (!environment_.itemFrame(folderContentsPresentation_->itemID, true, Rect::zero()).contains(flipped)) {
        return false;
    }
    closeFolderContents();
    return true;
}

// MARK: Hiding and closing

void PalettePopovers::hideForConcealment() {
    panels_.itemCustomizationPopover->hide();
    closeFolderContents();
}

void PalettePopovers::hideForWithdrawal() {
    panels_.firstLaunchTip->hide();
    hideForConcealment();
}

void PalettePopovers::close() {
    dismissItemCustomization();
    panels_.firstLaunchTip->close();
    panels_.itemCustomizationPopover->close();
    closeFolderContents();
    panels_.folderContentsPopup->close();
    panels_.folderContentsPopup->setCallbacks({});
}

} // namespace zelmar
