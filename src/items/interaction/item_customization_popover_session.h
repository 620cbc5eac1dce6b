#pragma once

// ItemCustomizationPopoverSession: the state and operations behind one customization popover of a
// palette item: its custom name, its label colour (where it takes one) and its custom icon per
// appearance slot, with the squircle-scale switch of the selected slot.
//
// - The session keeps nothing unsaved: every edit leaves at once through the actions, which also
//   read the stored state back. Loading stored state (`create`, `reloadPersistentState`) never
//   echoes it to the actions.
// - The icon fields (`customImage`, `hasSelectedImage`, `hasAnyCustomImage`, …) are derived: the
//   refresh writes them from the actions' answers, at creation, on every assignment of
//   `setSelectedAppearance` (also of the slot already selected), after a successful import or
//   clear, after a squircle change and at the end of `reloadPersistentState`. While the selected
//   slot's icon renders (`isRendering`), the session also watches what its preview read and refreshes
//   once that changes, so a decode or rendering that ends shows; it watches nothing else.
// - One import or clear runs at a time, as a task on the main executor holding the session weakly;
//   `isWorking` is true exactly while it runs. It always works on the slot selected when it began.
// - Transient presentations (the file chooser, an operation, the failure alert) make
//   `shouldDeferDismissal` true; every end of one calls `onTransientPresentationEnded`, so that the
//   panel showing the popover can make it key again or carry out a dismissal it postponed.
// - `dismiss` acts once: it marks the session dismissed, cancels the running operation and calls
//   the actions' dismiss. Afterwards imports, drops, clears, label saves and squircle changes do
//   nothing; name saves, slot changes and reloads still work.
// Main thread only.

#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/color/color.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/image/image.h"
#include "foundation/observation/observation_handle.h"
#include "foundation/observation/observed.h"
#include "foundation/url.h"
#include "model/customization/item_customization.h"
#include "model/items/folder_label_color.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
    // Optional: without it the session previews a slot from its image and its stored asset.
    std::function<ItemCustomizationIconPreview(Appearance)> iconPreviewForAppearance;
    std::function<std::optional<CustomIconAssetReference>(Appearance)> referenceForAppearance;
    std::function<bool(Appearance)> existingIconSquircleScaleForAppearance;
    std::function<void(bool, Appearance)> setSquircleScale;
    std::function<std::optional<FolderLabelColor>()> loadCustomLabel;
    std::function<void(std::optional<FolderLabelColor>)> setCustomLabel;
};

// The edge of the bubble that carries the arrow.
enum class PopoverArrowEdge { top, leading, bottom, trailing };

// The light or dark slot for a system appearance; never `all`.
ItemCustomizationAppearance matchAppearance(Appearance appearance);

class ItemCustomizationPopoverSession : public std::enable_shared_from_this<ItemCustomizationPopoverSession> {
public:
    using Appearance = ItemCustomizationAppearance;

    static std::shared_ptr<ItemCustomizationPopoverSession> create(Executor& mainExecutor, std::string itemName,
                                                                   bool supportsCustomLabel,
                                                                   ItemCustomizationPopoverActions actions);
    ~ItemCustomizationPopoverSession();
    ItemCustomizationPopoverSession(const ItemCustomizationPopoverSession&) = delete;
    ItemCustomizationPopoverSession& operator=(const ItemCustomizationPopoverSession&) = delete;

    const std::string& itemName() const { return itemName_; }
    bool supportsCustomLabel() const { return supportsCustomLabel_; }
    const ItemCustomizationPopoverActions& actions() const { return actions_; }

    const std::optional<FolderLabelColor>& customLabel() const { return customLabel_.get(); }
    void setCustomLabel(std::optional<FolderLabelColor> label);

    Appearance selectedAppearance() const { return selectedAppearance_.get(); }
    void setSelectedAppearance(Appearance appearance);

    const std::string& customName() const { return customName_.get(); }
    void setCustomName(std::string name);
    void clearCustomName();

    const std::optional<Image>& customImage() const { return customImage_.get(); }
    bool hasSelectedImage() const { return hasSelectedImage_.get(); }
    bool hasAnyCustomImage() const { return hasAnyCustomImage_.get(); }
    const std::optional<CustomIconAssetReference>& selectedIconReference() const {
        return selectedIconReference_.get();
    }
    bool existingIconSquircleScale() const { return existingIconSquircleScale_.get(); }
    bool isRendering() const { return isRendering_.get(); }
    const std::optional<std::string>& renderingFailureMessage() const { return renderingFailureMessage_.get(); }
    bool hasAllAppearancesImage() const { return hasAllAppearancesImage_.get(); }
    bool isFileImporterPresented() const { return isFileImporterPresented_.get(); }
    bool isWorking() const { return isWorking_.get(); }
    const std::optional<std::string>& failureMessage() const { return failureMessage_.get(); }
    bool isDismissed() const { return isDismissed_.get(); }

    PopoverArrowEdge arrowEdge() const { return arrowEdge_.get(); }
    double arrowOffset() const { return arrowOffset_.get(); }
    void setArrow(PopoverArrowEdge edge, double offset);

    // The stored asset's setting when the selected slot has one, else the item's own icon's.
    bool squircleScale() const;
    void setSquircleScale(bool scale);
    bool canChangeSquircleScale() const;

    // The uniform types the file chooser offers: PNG, ICNS and, while supported, icon documents.
    std::vector<std::string> allowedContentTypes() const;
    // By the lower-cased extension of a file URL alone.
    bool isSupportedIconFile(const Url& url) const;

    void presentFileImporter();
    void handleFileImporterResult(Expected<std::vector<Url>, Error> result);
    void handleFileImporterCancellation();
    // True when the drop is taken.
    bool handleDroppedURLs(const std::vector<Url>& urls);
    void clearSelectedImage();
    void dismissFailureMessage();
    bool shouldDeferDismissal() const;
    void dismiss();
    void reloadPersistentState();

    // Installed by the panel that shows the popover.
    std::function<void()> onTransientPresentationEnded;

private:
    enum class Operation { import, clear };

    ItemCustomizationPopoverSession(Executor& mainExecutor, std::string itemName, bool supportsCustomLabel,
                                    ItemCustomizationPopoverActions actions);

    void refresh();
    ItemCustomizationIconPreview iconPreview(Appearance appearance) const;
    std::optional<CustomIconAssetReference> reference(Appearance appearance) const;
    void beginImport(const Url& url);
    void startOperation(Operation operation, std::optional<Url> file, Appearance appearance);
    static Task<void> runOperation(std::weak_ptr<ItemCustomizationPopoverSession> weak, Operation operation,
                                   std::optional<Url> file, Appearance appearance);
    void finishOperation(Operation operation, const std::optional<Url>& file, Appearance appearance,
                         const Expected<void, Error>& outcome);
    void transientPresentationEnded();

    Executor& mainExecutor_;
    const std::string itemName_;
    const bool supportsCustomLabel_;
    Observed<std::optional<FolderLabelColor>> customLabel_;
    Observed<Appearance> selectedAppearance_{Appearance::all};
    Observed<std::string> customName_;
    Observed<std::optional<Image>> customImage_;
    Observed<bool> hasSelectedImage_{false};
    Observed<bool> hasAnyCustomImage_{false};
    Observed<std::optional<CustomIconAssetReference>> selectedIconReference_;
    Observed<bool> existingIconSquircleScale_{false};
    Observed<bool> isRendering_{false};
    Observed<std::optional<std::string>> renderingFailureMessage_;
    Observed<bool> hasAllAppearancesImage_{false};
    Observed<bool> isFileImporterPresented_{false};
    Observed<bool> isWorking_{false};
    Observed<std::optional<std::string>> failureMessage_;
    Observed<PopoverArrowEdge> arrowEdge_{PopoverArrowEdge::bottom};
    Observed<double> arrowOffset_{0};
    Observed<bool> isDismissed_{false};
    const ItemCustomizationPopoverActions actions_;
    std::optional<TaskHandle<void>> operationTask_;
    // Armed only while the selected slot renders.
    ObservationHandle renderingWatch_;
    bool isApplyingPersistentState_ = false;
};

} // namespace zelmar
