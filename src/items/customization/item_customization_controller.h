#pragma once

// ItemCustomizationController: the one place that changes custom icon files and the stored records
// that refer to them together. It imports an icon and stores its reference in a target's
// customization, clears an icon and sweeps the files nothing refers to any more, saves and deletes
// palette templates and sweeps the icons they released. It also turns palettes into templates for
// export, packs templates with their icons into an archive and imports archives again
// (item_customization_controller_export.cpp).
//
// - Main thread only; the asynchronous operations suspend on the main executor while the asset
//   store or a callback works. It neither shows anything nor refreshes icons: callers invalidate
//   the item icon cache after an icon change.
// - Gate: icon imports, icon clearing and the template sweep hold the asset-mutation gate one at a
//   time, first come first served. The gate is handed straight to the oldest waiter, so no newcomer
//   slips in, and every holder hands it back exactly once on every way out. It is not re-entrant.
// - Every gated operation, once it holds the gate, waits for the start-up sweep, which works from
//   the references read when it started; so no import stores a reference to a file that sweep could
//   still remove. The start-up sweep itself takes no gate and runs at most once.
// - A failed or abandoned import leaves neither a stored reference nor its file behind. A replaced
//   icon's file stays until the next sweep; sweeps only remove what neither a customization nor a
//   template refers to at that moment.
// - The controller, the settings store and the asset store must outlive the tasks it starts.

#include "foundation/async/continuation.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"
#include "items/customization/icons/custom_icon_asset_store.h"
#include "items/customization/templates/palette_template_archive.h"
#include "model/customization/item_customization.h"
#include "model/customization/running_application_customization_provenance.h"
#include "store/zelmar_store.h"

#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace zelmar {

// What the controller asks of the Icon Composer custom icons and the application icon sources.
struct ItemCustomizationControllerServices {
    using References = std::set<CustomIconAssetReference>;
    // Lets the Icon Composer icons let go of `reference` before a sweep may remove its files;
    // `inUse` is what stays referenced. Cannot fail.
    std::function<Task<void>(CustomIconAssetReference reference, References inUse)> prepareForAssetCleanup;
    // Readies the renderings of every reference an export will archive.
    std::function<Task<Expected<void, Error>>(References references)> prepareForTemplateExport;
    // Whether the Icon Composer command-line tool can be run now.
    std::function<bool()> iconComposerToolAvailable;
    // The application's own icon file that can be shown without the system mask; runs off the main
    // thread and fails when the application or such a file is missing.
    std::function<Task<Expected<Url, Error>>(Url applicationURL)> unmaskedIconFileURL;
    // The major version of the running OS, which picks the Icon Composer renderings to archive.
    std::function<int()> operatingSystemMajorVersion;
};

class ItemCustomizationController {
public:
    using References = std::set<CustomIconAssetReference>;
    // Called once the icon file is in the asset store, so the icon lands on what the target is
    // then; none means the icon is no longer wanted.
    using TargetProvider = std::function<std::optional<ItemCustomizationTarget>()>;

    // Holds the gate from construction until destruction; hands it back exactly once.
    class AssetMutationLease {
    public:
        explicit AssetMutationLease(ItemCustomizationController& controller) : controller_(&controller) {}
        AssetMutationLease(AssetMutationLease&& other) noexcept
            : controller_(std::exchange(other.controller_, nullptr)) {}
        AssetMutationLease(const AssetMutationLease&) = delete;
        AssetMutationLease& operator=(const AssetMutationLease&) = delete;
        AssetMutationLease& operator=(AssetMutationLease&&) = delete;
        ~AssetMutationLease() {
            if (controller_ != nullptr) {
                controller_->endAssetMutation();
            }
        }

    private:
        ItemCustomizationController* controller_;
    };

    ItemCustomizationController(CustomIconAssetStore& assetStore, ZelmarStore& store, Executor& main,
                                ItemCustomizationControllerServices services);
    ItemCustomizationController(const ItemCustomizationController&) = delete;
    ItemCustomizationController& operator=(const ItemCustomizationController&) = delete;

    std::optional<ItemCustomization> findCustomization(const ItemCustomizationTarget& target) const;

    // Starts the sweep of unreferenced icon files once; later calls do nothing.
    void startInitialAssetCleanup();

    // Completes once the caller holds the gate; pair with endAssetMutation, or use a lease.
    Task<void> beginAssetMutation();
    void endAssetMutation();
    // Completes once the start-up sweep, when one was started, has finished.
    Task<void> waitForInitialAssetCleanup();

    // Imports the file and stores its reference in the provider's target for the appearance.
    // Fails with the asset store's error, or with a cancellation error (the file removed again)
    // when the task is cancelled or the provider yields none.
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
    // Removes an imported asset that was never stored; a failure is logged only. Callers hold the gate.
    Task<void> discardUncommittedAsset(CustomIconAssetReference reference);

    // Saves the palette as a template (or as the replacement of `replacedTemplateID`) and sweeps the
    // icons the replaced template no longer uses; none when the store refused.
    std::optional<PaletteTemplate> saveTemplate(std::string name, const PaletteConfiguration& palette,
                                                const std::optional<Uuid>& replacedTemplateID);
    // Deletes the templates and sweeps the icons they released.
    void deleteTemplates(const std::set<Uuid>& templateIDs);
    // Queues released references for the template sweep, starting it unless it runs already.
    void scheduleTemplateAssetCleanup(const References& released);

    // A palette as a template to export, with the stored customizations of its own items as they are.
    PaletteTemplate makeExportTemplate(const PaletteConfiguration& palette) const;
    // Every stored palette as an export template, in sections by the displays it shows on: per-display
    // sections by display name, then every display, then multiple displays; empty sections left out.
    std::vector<PaletteTemplateExportSection> templateExportSections(const Uuid& editorDisplayRecordID) const;
    static PaletteTemplateExportSection::ID exportSectionID(const PaletteConfiguration& palette);
    // Whether `candidate` would export as the same template as `listed`, apart from where it is
    // placed and how large its icons are.
    bool exportsAsSameTemplate(const PaletteConfiguration& listed, const PaletteConfiguration& candidate) const;
    // The templates with only the icon assets they use, renderings readied first. Takes the gate.
    Task<Expected<PaletteTemplateArchive, Error>> makeTemplateArchive(std::vector<PaletteTemplate> templates);
    // Restores the archive's icons under new ids, all or nothing, and stores its templates pointing
    // at them; answers the templates as stored. A failure is logged and leaves nothing behind.
    Task<Expected<std::vector<PaletteTemplate>, Error>> importPaletteTemplates(PaletteTemplateArchive archive);

    const ItemCustomizationControllerServices& services() const { return services_; }
    CustomIconAssetStore& assetStore() const { return assetStore_; }
    ZelmarStore& store() const { return store_; }
    bool isAssetMutationActive() const { return isAssetMutationActive_; }
    bool isTemplateAssetCleanupRunning() const { return static_cast<bool>(templateAssetCleanupTask_); }
    bool hasStartedInitialAssetCleanup() const { return static_cast<bool>(initialAssetCleanupTask_); }

private:
    Task<void> runInitialAssetCleanup(References referenced);
    Task<void> runTemplateAssetCleanup();
    Task<Expected<CustomIconAssetReference, Error>>
    storeImportedIcon(CustomIconAssetReference reference, ItemCustomizationAppearance appearance,
                      std::optional<RunningApplicationCustomizationProvenance> provenance,
                      TargetProvider targetProvider);
    bool allowsIconComposer(const Url& source) const;
    Task<Expected<std::vector<PaletteTemplate>, Error>>
    importPaletteTemplatesHoldingGate(PaletteTemplateArchive archive);

    CustomIconAssetStore& assetStore_;
    ZelmarStore& store_;
    Executor& main_;
    ItemCustomizationControllerServices services_;
    bool isAssetMutationActive_ = false;
    std::deque<Continuation<void>> assetMutationWaiters_;
    References pendingTemplateCleanupReferences_;
    TaskHandle<void> templateAssetCleanupTask_;
    TaskHandle<void> initialAssetCleanupTask_;
};

} // namespace zelmar
