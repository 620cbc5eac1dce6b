#include "items/customization/item_customization_controller.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"
#include "foundation/text/text.h"
#include "items/customization/uncommitted_asset.h"

#include <algorithm>
#include <iterator>

namespace zelmar {

namespace {

Unexpected<Error> cancelled() {
    return unexpected(Error::cancelled());
}

} // namespace

ItemCustomizationController::ItemCustomizationController(CustomIconAssetStore& assetStore, ZelmarStore& store,
                                                         Executor& main, std::shared_ptr<AssetMutationGate> gate,
                                                         ItemCustomizationControllerServices services)
    : assetStore_(assetStore), store_(store), main_(main), gate_(std::move(gate)), services_(std::move(services)) {}

std::shared_ptr<ItemCustomizationController>
ItemCustomizationController::create(CustomIconAssetStore& assetStore, ZelmarStore& store, Executor& main,
                                    std::shared_ptr<AssetMutationGate> gate,
                                    ItemCustomizationControllerServices services) {
    return std::shared_ptr<ItemCustomizationController>(
        new ItemCustomizationController(assetStore, store, main, std::move(gate), std::move(services)));
}

ItemCustomizationController::~ItemCustomizationController() {
    templateAssetCleanupTask_.cancel();
    initialAssetCleanupTask_.cancel();
}

std::optional<ItemCustomization>
ItemCustomizationController::findCustomization(const ItemCustomizationTarget& target) const {
    return store_.findItemCustomization(target);
}

void ItemCustomizationController::startInitialAssetCleanup() {
    if (initialAssetCleanupTask_) {
        return;
    }
    // The sweep touches only the asset store, through its own copy, never the controller.
    initialAssetCleanupTask_ =
        spawn(main_, logFailedInitialCleanup(assetStore_.cleanUpAssets(store_.referencedCustomIconAssets())));
    gate_->setStartUpSweep(initialAssetCleanupTask_);
}

Task<void> ItemCustomizationController::logFailedInitialCleanup(Task<Expected<void, Error>> cleanup) {
    const Expected<void, Error> cleaned = co_await std::move(cleanup);
    if (!cleaned) {
        Loggers::storage.error("Could not clean up unreferenced custom-icon assets: %{public}@", cleaned.error());
    }
}

Task<Expected<CustomIconAssetReference, Error>>
ItemCustomizationController::importIcon(Url source, ItemCustomizationAppearance appearance,
                                        std::optional<RunningApplicationCustomizationProvenance> provenance,
                                        TargetProvider targetProvider) {
    return importIconWith(weak_from_this(), gate_, assetStore_, std::move(source), appearance, std::move(provenance),
                          std::move(targetProvider));
}

Task<Expected<CustomIconAssetReference, Error>> ItemCustomizationController::importIconWith(
    Weak weak, std::weak_ptr<AssetMutationGate> gate, CustomIconAssetStore assets, Url source,
    ItemCustomizationAppearance appearance, std::optional<RunningApplicationCustomizationProvenance> provenance,
    TargetProvider targetProvider) {
    const std::optional<AssetMutationGate::Lease> lease = co_await AssetMutationGate::enter(gate);
    if (!lease || currentTaskIsCancelled()) {
        co_return cancelled();
    }
    std::function<Task<bool>()> resolveTool;
    {
        const std::shared_ptr<ItemCustomizationController> self = weak.lock();
        if (!self) {
            co_return cancelled();
        }
        if (lowercased(source.pathExtension()) == "icon") {
            resolveTool = self->services_.resolveIconComposerTool;
        }
    }
    // An icon document is taken only while its exporter can run, which a check under way may still
    // change.
    bool allowIconComposer = false;
    if (resolveTool) {
        allowIconComposer = co_await resolveTool();
        if (currentTaskIsCancelled() || weak.expired()) {
            co_return cancelled();
        }
    }
    const Expected<CustomIconAssetReference, Error> imported =
        co_await assets.importAsset(std::move(source), allowIconComposer);
    if (!imported) {
        co_return unexpected(imported.error());
    }
    co_return co_await storeImportedIcon(std::move(weak), std::move(assets), *imported, appearance,
                                         std::move(provenance), std::move(targetProvider));
}

Task<Expected<CustomIconAssetReference, Error>> ItemCustomizationController::storeImportedIcon(
    Weak weak, CustomIconAssetStore assets, CustomIconAssetReference reference, ItemCustomizationAppearance appearance,
    std::optional<RunningApplicationCustomizationProvenance> provenance, TargetProvider targetProvider) {
    bool stored = false;
    {
        const std::shared_ptr<ItemCustomizationController> self = weak.lock();
        if (self && !currentTaskIsCancelled()) {
            const std::optional<ItemCustomizationTarget> target = targetProvider ? targetProvider() : std::nullopt;
            if (target) {
                self->store_.setItemCustomization(reference, *target, appearance, provenance);
                stored = true;
            }
        }
    }
    if (!stored) {
        co_await discardUncommittedAsset(assets, reference);
        co_return cancelled();
    }
    co_return reference;
}

Task<Expected<CustomIconAssetReference, Error>> ItemCustomizationController::importUnmaskedApplicationIcon(
    Url applicationURL, std::optional<RunningApplicationCustomizationProvenance> provenance,
    TargetProvider targetProvider) {
    return importUnmaskedIconWith(weak_from_this(), gate_, assetStore_, services_.unmaskedIconFileURL,
                                  std::move(applicationURL), std::move(provenance), std::move(targetProvider));
}

Task<Expected<CustomIconAssetReference, Error>> ItemCustomizationController::importUnmaskedIconWith(
    Weak weak, std::weak_ptr<AssetMutationGate> gate, CustomIconAssetStore assets,
    std::function<Task<Expected<Url, Error>>(Url)> unmaskedIconFileURL, Url applicationURL,
    std::optional<RunningApplicationCustomizationProvenance> provenance, TargetProvider targetProvider) {
    if (!unmaskedIconFileURL) {
        co_return cancelled();
    }
    const Expected<Url, Error> iconFile = co_await unmaskedIconFileURL(std::move(applicationURL));
    if (!iconFile) {
        co_return unexpected(iconFile.error());
    }
    co_return co_await importIconWith(std::move(weak), std::move(gate), std::move(assets), *iconFile,
                                      ItemCustomizationAppearance::all, std::move(provenance),
                                      std::move(targetProvider));
}

std::optional<ItemCustomizationTarget>
ItemCustomizationController::targetWithoutCustomIcons(const TargetProvider& targetProvider) const {
    std::optional<ItemCustomizationTarget> target = targetProvider ? targetProvider() : std::nullopt;
    if (!target) {
        return std::nullopt;
    }
    const std::optional<ItemCustomization> customization = store_.findItemCustomization(*target);
    if (customization && !customization->iconReferences().empty()) {
        return std::nullopt;
    }
    return target;
}

Task<Expected<void, Error>> ItemCustomizationController::clearIcon(ItemCustomizationTarget target,
                                                                   ItemCustomizationAppearance appearance) {
    return clearIconWith(weak_from_this(), gate_, assetStore_, std::move(target), appearance);
}

Task<Expected<void, Error>> ItemCustomizationController::clearIconWith(Weak weak, std::weak_ptr<AssetMutationGate> gate,
                                                                       CustomIconAssetStore assets,
                                                                       ItemCustomizationTarget target,
                                                                       ItemCustomizationAppearance appearance) {
    const std::optional<AssetMutationGate::Lease> lease = co_await AssetMutationGate::enter(gate);
    if (!lease || currentTaskIsCancelled()) {
        co_return cancelled();
    }
    std::optional<CustomIconAssetReference> cleared;
    References referenced;
    std::function<Task<void>(CustomIconAssetReference, References)> prepare;
    {
        const std::shared_ptr<ItemCustomizationController> self = weak.lock();
        if (!self) {
            co_return cancelled();
        }
        const std::optional<ItemCustomization> customization = self->store_.findItemCustomization(target);
        cleared = customization ? customization->iconReference(appearance) : std::nullopt;
        if (!cleared) {
            co_return Expected<void, Error>{};
        }
        self->store_.setItemCustomization(std::nullopt, target, appearance, std::nullopt);
        referenced = self->store_.referencedCustomIconAssets();
        prepare = self->services_.prepareForAssetCleanup;
    }
    if (prepare) {
        co_await prepare(*cleared, referenced);
        if (weak.expired()) {
            co_return cancelled();
        }
    }
    const Expected<void, Error> cleaned = co_await assets.cleanUpAssets(std::move(referenced));
    if (!cleaned) {
        Loggers::storage.error("Could not remove unused custom-icon files after clearing %{public}s: %{public}@",
                               target.description(), cleaned.error());
        co_return unexpected(cleaned.error());
    }
    co_return Expected<void, Error>{};
}

std::optional<PaletteTemplate>
ItemCustomizationController::saveTemplate(std::string name, const PaletteConfiguration& palette,
                                          const std::optional<Uuid>& replacedTemplateID) {
    References previous;
    if (replacedTemplateID) {
        const std::vector<PaletteTemplate>& templates = store_.paletteTemplates();
        const auto replaced = std::find_if(templates.begin(), templates.end(), [&](const PaletteTemplate& stored) {
            return stored.id == *replacedTemplateID;
        });
        if (replaced != templates.end()) {
            previous = replaced->customIconAssetReferences();
        }
    }
    std::optional<PaletteTemplate> saved = store_.savePaletteTemplate(name, palette, replacedTemplateID);
    if (!saved) {
        return std::nullopt;
    }
    const References kept = saved->customIconAssetReferences();
    References released;
    std::set_difference(previous.begin(), previous.end(), kept.begin(), kept.end(),
                        std::inserter(released, released.end()));
    scheduleTemplateAssetCleanup(released);
    return saved;
}

void ItemCustomizationController::deleteTemplates(const std::set<Uuid>& templateIDs) {
    References released;
    for (const PaletteTemplate& stored : store_.paletteTemplates()) {
        if (templateIDs.contains(stored.id)) {
            released.merge(stored.customIconAssetReferences());
        }
    }
    store_.removePaletteTemplates(templateIDs);
    scheduleTemplateAssetCleanup(released);
}

void ItemCustomizationController::scheduleTemplateAssetCleanup(const References& released) {
    pendingTemplateCleanupReferences_.insert(released.begin(), released.end());
    if (pendingTemplateCleanupReferences_.empty() || templateAssetCleanupTask_) {
        return;
    }
    templateAssetCleanupTask_ = spawn(main_, runTemplateAssetCleanup(weak_from_this(), gate_, assetStore_));
}

Task<void> ItemCustomizationController::runTemplateAssetCleanup(Weak weak, std::weak_ptr<AssetMutationGate> gate,
                                                                CustomIconAssetStore assets) {
    std::optional<AssetMutationGate::Lease> lease = co_await AssetMutationGate::enter(gate);
    if (!lease) {
        co_return;
    }
    for (;;) {
        References batch;
        References inUse;
        std::function<Task<void>(CustomIconAssetReference, References)> prepare;
        {
            const std::shared_ptr<ItemCustomizationController> self = weak.lock();
            if (!self) {
                co_return;
            }
            if (self->pendingTemplateCleanupReferences_.empty()) {
                break;
            }
            batch = std::exchange(self->pendingTemplateCleanupReferences_, {});
            inUse = self->store_.referencedCustomIconAssets();
            prepare = self->services_.prepareForAssetCleanup;
        }
        for (const CustomIconAssetReference& reference : batch) {
            if (prepare) {
                co_await prepare(reference, inUse);
            }
        }
        References referenced;
        {
            const std::shared_ptr<ItemCustomizationController> self = weak.lock();
            if (!self) {
                co_return;
            }
            referenced = self->store_.referencedCustomIconAssets();
        }
        const Expected<void, Error> cleaned = co_await assets.cleanUpAssets(std::move(referenced));
        if (!cleaned) {
            Loggers::storage.error("Could not clean up icons released by palette templates: %{public}@",
                                   cleaned.error());
        }
    }
    // The gate goes back before the task is forgotten, so a sweep started next queues behind no one.
    lease.reset();
    if (const std::shared_ptr<ItemCustomizationController> self = weak.lock()) {
        self->templateAssetCleanupTask_ = TaskHandle<void>();
    }
}

} // namespace zelmar
