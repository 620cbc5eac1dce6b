#include "items/customization/item_customization_controller.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"
#include "foundation/text/text.h"

#include <algorithm>

namespace zelmar {

ItemCustomizationController::ItemCustomizationController(CustomIconAssetStore& assetStore, ZelmarStore& store,
                                                         Executor& main, ItemCustomizationControllerServices services)
    : assetStore_(assetStore), store_(store), main_(main), services_(std::move(services)) {}

std::optional<ItemCustomization>
ItemCustomizationController::findCustomization(const ItemCustomizationTarget& target) const {
    return store_.findItemCustomization(target);
}

void ItemCustomizationController::startInitialAssetCleanup() {
    if (initialAssetCleanupTask_) {
        return;
    }
    initialAssetCleanupTask_ = spawn(main_, runInitialAssetCleanup(store_.referencedCustomIconAssets()));
}

Task<void> ItemCustomizationController::runInitialAssetCleanup(References referenced) {
    const Expected<void, Error> cleaned = co_await assetStore_.cleanUpAssets(std::move(referenced));
    if (!cleaned) {
        Loggers::storage.error("Could not clean up unreferenced custom-icon assets: %{public}@", cleaned.error());
    }
}

Task<void> ItemCustomizationController::beginAssetMutation() {
    if (!isAssetMutationActive_) {
        isAssetMutationActive_ = true;
        co_return;
    }
    auto enqueue = [this](Continuation<void> waiter) { assetMutationWaiters_.push_back(std::move(waiter)); };
    co_await withCheckedContinuation<void>(enqueue);
}

void ItemCustomizationController::endAssetMutation() {
    if (assetMutationWaiters_.empty()) {
        isAssetMutationActive_ = false;
        return;
    }
    // The flag stays set: the gate passes straight to the oldest waiter.
    Continuation<void> next = std::move(assetMutationWaiters_.front());
    assetMutationWaiters_.pop_front();
    next.resume();
}

Task<void> ItemCustomizationController::waitForInitialAssetCleanup() {
    if (initialAssetCleanupTask_) {
        const TaskHandle<void> initial = initialAssetCleanupTask_;
        co_await initial;
    }
}

bool ItemCustomizationController::allowsIconComposer(const Url& source) const {
    return lowercased(source.pathExtension()) == "icon" && services_.iconComposerToolAvailable &&
           services_.iconComposerToolAvailable();
}

Task<Expected<CustomIconAssetReference, Error>>
ItemCustomizationController::importIcon(Url source, ItemCustomizationAppearance appearance,
                                        std::optional<RunningApplicationCustomizationProvenance> provenance,
                                        TargetProvider targetProvider) {
    co_await beginAssetMutation();
    const AssetMutationLease lease(*this);
    co_await waitForInitialAssetCleanup();
    if (currentTaskIsCancelled()) {
        co_return unexpected(Error::cancelled());
    }
    const bool allowIconComposer = allowsIconComposer(source);
    Expected<CustomIconAssetReference, Error> imported =
        co_await assetStore_.importAsset(std::move(source), allowIconComposer);
    if (!imported) {
        co_return unexpected(imported.error());
    }
    co_return co_await storeImportedIcon(*imported, appearance, std::move(provenance), std::move(targetProvider));
}

Task<Expected<CustomIconAssetReference, Error>> ItemCustomizationController::storeImportedIcon(
    CustomIconAssetReference reference, ItemCustomizationAppearance appearance,
    std::optional<RunningApplicationCustomizationProvenance> provenance, TargetProvider targetProvider) {
    if (currentTaskIsCancelled()) {
        co_await discardUncommittedAsset(reference);
        co_return unexpected(Error::cancelled());
    }
    const std::optional<ItemCustomizationTarget> target = targetProvider ? targetProvider() : std::nullopt;
    if (!target) {
        co_await discardUncommittedAsset(reference);
        co_return unexpected(Error::cancelled());
    }
    store_.setItemCustomization(reference, *target, appearance, provenance);
    co_return reference;
}

Task<Expected<CustomIconAssetReference, Error>> ItemCustomizationController::importUnmaskedApplicationIcon(
    Url applicationURL, std::optional<RunningApplicationCustomizationProvenance> provenance,
    TargetProvider targetProvider) {
    if (!services_.unmaskedIconFileURL) {
        co_return unexpected(Error::cancelled());
    }
    const Expected<Url, Error> iconFile = co_await services_.unmaskedIconFileURL(std::move(applicationURL));
    if (!iconFile) {
        co_return unexpected(iconFile.error());
    }
    co_return co_await importIcon(*iconFile, ItemCustomizationAppearance::all, std::move(provenance),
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
    co_await beginAssetMutation();
    const AssetMutationLease lease(*this);
    co_await waitForInitialAssetCleanup();
    if (currentTaskIsCancelled()) {
        co_return unexpected(Error::cancelled());
    }
    const std::optional<ItemCustomization> customization = store_.findItemCustomization(target);
    if (!customization) {
        co_return Expected<void, Error>{};
    }
    const std::optional<CustomIconAssetReference> cleared = customization->iconReference(appearance);
    if (!cleared) {
        co_return Expected<void, Error>{};
    }
    store_.setItemCustomization(std::nullopt, target, appearance, std::nullopt);
    References referenced = store_.referencedCustomIconAssets();
    if (services_.prepareForAssetCleanup) {
        co_await services_.prepareForAssetCleanup(*cleared, referenced);
    }
    const Expected<void, Error> cleaned = co_await assetStore_.cleanUpAssets(std::move(referenced));
    if (!cleaned) {
        Loggers::storage.error("Could not remove unused custom-icon files after clearing %{public}s: %{public}@",
                               target.description(), cleaned.error());
        co_return unexpected(cleaned.error());
    }
    co_return Expected<void, Error>{};
}

Task<void> ItemCustomizationController::discardUncommittedAsset(CustomIconAssetReference reference) {
    const Expected<void, Error> removed = co_await assetStore_.removeAsset(reference);
    if (!removed) {
        Loggers::storage.error("Could not clean up uncommitted custom-icon asset %{public}s: %{public}@",
                               reference.id.uuidString(), removed.error());
    }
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
    templateAssetCleanupTask_ = spawn(main_, runTemplateAssetCleanup());
}

Task<void> ItemCustomizationController::runTemplateAssetCleanup() {
    {
        co_await beginAssetMutation();
        const AssetMutationLease lease(*this);
        co_await waitForInitialAssetCleanup();
        while (!pendingTemplateCleanupReferences_.empty()) {
            const References batch = std::exchange(pendingTemplateCleanupReferences_, {});
            const References inUse = store_.referencedCustomIconAssets();
            for (const CustomIconAssetReference& reference : batch) {
                if (services_.prepareForAssetCleanup) {
                    co_await services_.prepareForAssetCleanup(reference, inUse);
                }
            }
            const Expected<void, Error> cleaned =
                co_await assetStore_.cleanUpAssets(store_.referencedCustomIconAssets());
            if (!cleaned) {
                Loggers::storage.error("Could not clean up icons released by palette templates: %{public}@",
                                       cleaned.error());
            }
        }
    }
    templateAssetCleanupTask_ = TaskHandle<void>();
}

} // namespace zelmar
