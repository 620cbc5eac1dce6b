#pragma once

// ItemCustomizationPopoverSession: what one customization popover of a palette cell edits through:
// the item's name for the title, whether it takes a label colour, and the actions that read and
// write the customization of whatever the cell stands for at the moment each one runs. The
// popover's views and their working state belong to the popover; the session only carries the
// actions and ends once.
//
// - `dismiss` runs once: it marks the session dismissed, cancels the operation the popover is
//   running, if any, and calls the actions' own dismiss. Later calls do nothing.
// - `reloadPersistentState` lets the popover showing the session read the stored customization
//   again (the palette window asks before each showing); without a popover it does nothing.
// Main thread only.

#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/image/image.h"
#include "foundation/url.h"
#include "model/customization/item_customization.h"
#include "model/items/folder_label_color.h"

#include <functional>
#include <optional>
#include <string>

namespace zelmar {

struct ItemCustomizationIconPreview {
    enum class Kind { ready, failed, empty, rendering };
    Kind kind = Kind::empty;
    std::optional<Image> image;
    std::string message;

    static ItemCustomizationIconPreview ready(Image image) { return {Kind::ready, std::move(image), {}}; }
    static ItemCustomizationIconPreview failed(std::string message) { return {Kind::failed, std::nullopt, message}; }
    static ItemCustomizationIconPreview empty() { return {}; }
    static ItemCustomizationIconPreview rendering() { return {Kind::rendering, std::nullopt, {}}; }
};

struct ItemCustomizationPopoverActions {
    using Appearance = ItemCustomizationAppearance;

    std::function<std::optional<std::string>()> loadCustomName;
    std::function<std::optional<Image>(Appearance)> imageForAppearance;
    std::function<void(std::optional<std::string>)> setCustomName;
    std::function<Task<Expected<void, Error>>(Url file, Appearance)> importImage;
    std::function<Task<Expected<void, Error>>(Appearance)> clearImage;
    std::function<void()> dismiss;
    std::function<bool()> supportsIconComposer;
    std::function<ItemCustomizationIconPreview(Appearance)> iconPreviewForAppearance;
    std::function<std::optional<CustomIconAssetReference>(Appearance)> referenceForAppearance;
    std::function<bool(Appearance)> existingIconSquircleScaleForAppearance;
    std::function<void(bool, Appearance)> setSquircleScale;
    std::function<std::optional<FolderLabelColor>()> loadCustomLabel;
    std::function<void(std::optional<FolderLabelColor>)> setCustomLabel;
};

class ItemCustomizationPopoverSession {
public:
    ItemCustomizationPopoverSession(std::string itemName, bool supportsCustomLabel,
                                    ItemCustomizationPopoverActions actions)
        : itemName_(std::move(itemName)), supportsCustomLabel_(supportsCustomLabel), actions_(std::move(actions)) {}

    const std::string& itemName() const { return itemName_; }
    bool supportsCustomLabel() const { return supportsCustomLabel_; }
    const ItemCustomizationPopoverActions& actions() const { return actions_; }
    bool isDismissed() const { return isDismissed_; }

    // Set by the popover while it shows the session.
    std::function<void()> onReloadPersistentState;
    void reloadPersistentState() {
        if (onReloadPersistentState) {
            onReloadPersistentState();
        }
    }

    // The import or clearing the popover runs; dismissing cancels it.
    void setRunningOperation(std::optional<TaskHandle<void>> operation) { runningOperation_ = std::move(operation); }

    void dismiss() {
        if (isDismissed_) {
            return;
        }
        isDismissed_ = true;
        if (runningOperation_) {
            runningOperation_->cancel();
            runningOperation_.reset();
        }
        if (actions_.dismiss) {
            actions_.dismiss();
        }
    }

private:
    std::string itemName_;
    bool supportsCustomLabel_;
    ItemCustomizationPopoverActions actions_;
    bool isDismissed_ = false;
    std::optional<TaskHandle<void>> runningOperation_;
};

} // namespace zelmar
