#pragma once

// ItemCustomizationController: the one place that changes custom icon files and the stored records
// that refer to them together. It imports an icon and stores its reference in a target's
// customization, clears an icon and sweeps the files nothing refers to any more, saves and deletes
// palette templates and sweeps the icons they released. Exporting and importing templates is its
// sibling part, PaletteTemplateTransfer, which passes the same gate.
//
// - Main thread only; the asynchronous operations suspend on the main executor while the asset
//   store or a callback works. It neither shows anything nor refreshes icons: callers invalidate
//   the item icon cache after an icon change.
// - Gate: icon imports, icon clearing and the template sweep hold the AssetMutationGate one at a
//   time, first come first served, and wait for the start-up sweep, which this controller starts
//   at most once and which takes no gate itself.
// - A failed or abandoned import leaves neither a stored reference nor its file behind. A replaced
//   icon's file stays until the next sweep; sweeps only remove what neither a customization nor a
//   template refers to at that moment.
// - Lifetimes: made by `create`, owned through a shared_ptr. Its tasks hold it weakly and look again
//   after every suspension; the asset store they work on is their own copy (see
//   CustomIconAssetStore). Destroying the controller cancels its sweeps; a task that finds it gone
//   removes the file it imported but did not store, touches nothing else and ends with a
//   cancellation error. The settings store must outlive the controller.

#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"
#include "items/customization/asset_mutation_gate.h"
#include "items/customization/icons/custom_icon_asset_store.h"
#include "model/customization/item_customization.h"
#include "model/customization/running_application_customization_provenance.h"
#include "store/zelmar_store.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace zelmar {

// What the controller asks of the Icon Composer custom icons and the application icon sources.
struct ItemCustomizationControllerServices {
    using References = std::set<CustomIconAssetReference>;
    // Lets the Icon Composer icons let go of `reference` before a sweep may remove its files;
    // `inUse` is what stays referenced. Cannot fail.
    std::function<Task<void>(CustomIconAssetReference reference, References inUse)> prepareForAssetCleanup;
    // Whether the Icon Composer command-line tool can be run, once no check of it is pending (its
    // executable confirmed to be there); asked when an icon document is imported.
    std::function<Task<bool>()> resolveIconComposerTool;
    // The application's own icon file that can be shown without the system mask; runs off the main
    // thread and fails when the application or such a file is missing.
    std::function<Task<Expected<Url, Error>>(Url applicationURL)> unmaskedIconFileURL;
};

class ItemCustomizationController : public std::enable_shared_from_this<ItemCustomizationController> {
public:
    using References = std::set<CustomIconAssetReference>;
    // Called once the icon file is in the asset store, so the icon lands on what the target is
    // then; none means the icon is no longer wanted.
    using TargetProvider = std::function<std::optional<ItemCustomizationTarget>()>;

    static std::shared_ptr<ItemCustomizationController> create(CustomIconAssetStore& assetStore, ZelmarStore& store,
                                                               Executor& main, std::shared_ptr<AssetMutationGate> gate,
                                                               ItemCustomizationControllerServices services);
    ~ItemCustomizationController();
    ItemCustomizationController(const ItemCustomizationController&) = delete;
    ItemCustomizationController& operator=(const ItemCustomizationController&) = delete;

    std::optional<ItemCustomization> findCustomization(const ItemCustomizationTarget& target) const;

    // Starts the sweep of unreferenced icon files once; later calls do nothing.
    void startInitialAssetCleanup();

    // Imports the file and stores its reference in the provider's target for the appearance.
    // Fails with the asset store's error, or with a cancellation error (the file removed again)
    // when the task is cancelled, the provider yields none or the controller is gone.
    Task<Expected<CustomIconAssetReference, Error>>
    importIcon(Url source, ItemCustomizationAppearance appearance,
               std::optional<RunningApplicationCustomizationProvenance> provenance, TargetProvider targetProvider);
    // Imports the application's own icon file for all appearances.
    Task<Expected<CustomIconAssetReference, Error>>
    importUnmaskedApplicationIcon(Url applicationURL,
                                  std::optional<RunningApplicationCustomizationProvenance> provenance,
                                  TargetProvider targetProvider);
    // The provider's target while it has no custom icon in any slot, otherwise none.
    std::optional<ItemCustomizationTarget> targetWithoutCustomIcons(const TargetProvider& targetProvider) const;

    // Clears the appearance's icon and sweeps every file nothing refers to any more. A failed sweep
    // fails the call; the slot stays cleared.
    Task<Expected<void, Error>> clearIcon(ItemCustomizationTarget target, ItemCustomizationAppearance appearance);

    // Saves the palette as a template (or as the replacement of `replacedTemplateID`) and sweeps the
    // icons the replaced template no longer uses; none when the store refused.
    std::optional<PaletteTemplate> saveTemplate(std::string name, const PaletteConfiguration& palette,
                                                const std::optional<Uuid>& replacedTemplateID);
    // Deletes the templates and sweeps the icons they released.
    void deleteTemplates(const std::set<Uuid>& templateIDs);
    // Queues released references for the template sweep, starting it unless it runs already.
    void scheduleTemplateAssetCleanup(const References& released);

    const std::shared_ptr<AssetMutationGate>& gate() const { return gate_; }
    bool isAssetMutationActive() const { return gate_->isActive(); }
    bool isTemplateAssetCleanupRunning() const { return static_cast<bool>(templateAssetCleanupTask_); }
    bool hasStartedInitialAssetCleanup() const { return static_cast<bool>(initialAssetCleanupTask_); }
    // The asset clean-up run at launch, once started.
    std::optional<TaskHandle<void>> initialAssetCleanupTask() const {
        return initialAssetCleanupTask_ ? std::optional(initialAssetCleanupTask_) : std::nullopt;
    }

private:
    using Weak = std::weak_ptr<ItemCustomizationController>;

    ItemCustomizationController(CustomIconAssetStore& assetStore, ZelmarStore& store, Executor& main,
                                std::shared_ptr<AssetMutationGate> gate, ItemCustomizationControllerServices services);

    static Task<void> logFailedInitialCleanup(Task<Expected<void, Error>> cleanup);
    static Task<void> runTemplateAssetCleanup(Weak weak, std::weak_ptr<AssetMutationGate> gate,
                                              CustomIconAssetStore assets);
    static Task<Expected<CustomIconAssetReference, Error>>
    importIconWith(Weak weak, std::weak_ptr<AssetMutationGate> gate, CustomIconAssetStore assets, Url source,
                   ItemCustomizationAppearance appearance,
                   std::optional<RunningApplicationCustomizationProvenance> provenance, TargetProvider targetProvider);
    static Task<Expected<CustomIconAssetReference, Error>>
    importUnmaskedIconWith(Weak weak, std::weak_ptr<AssetMutationGate> gate, CustomIconAssetStore assets,
                           std::function<Task<Expected<Url, Error>>(Url)> unmaskedIconFileURL, Url applicationURL,
                           std::optional<RunningApplicationCustomizationProvenance> provenance,
                           TargetProvider targetProvider);
    static Task<Expected<CustomIconAssetReference, Error>>
    storeImportedIcon(Weak weak, CustomIconAssetStore assets, CustomIconAssetReference reference,
                      ItemCustomizationAppearance appearance,
                      std::optional<RunningApplicationCustomizationProvenance> provenance,
                      TargetProvider targetProvider);
    static Task<Expected<void, Error>> clearIconWith(Weak weak, std::weak_ptr<AssetMutationGate> gate,
                                                     CustomIconAssetStore assets, ItemCustomizationTarget target,
                                                     ItemCustomizationAppearance appearance);

    CustomIconAssetStore& assetStore_;
    ZelmarStore& store_;
    Executor& main_;
    std::shared_ptr<AssetMutationGate> gate_;
    ItemCustomizationControllerServices services_;
    References pendingTemplateCleanupReferences_;
    TaskHandle<void> templateAssetCleanupTask_;
    TaskHandle<void> initialAssetCleanupTask_;
};

} // namespace zelmar
