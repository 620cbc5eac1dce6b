#pragma once

// ZelmarStore: the settings store. It keeps every persistent settings domain in memory as an
// observable property and writes changed domains back to the application's defaults.
//
// The store is a thin front over its parts; each operation forwards to the part that owns it and
// whose header states its contract:
// - core/: `StoreCore` (the six observed domains, dirty marks and the coalesced write) and
//   `StoreLoading` (migration, reading, repairs);
// - claims/: the claim evidence of running custom applications and claim-metadata reports;
// - exclusions/: `ApplicationExclusionFilter`, the normalization every palette passes through;
// - palettes/: `PaletteUpdates`, adding, replacing and deleting palettes;
// - displays/: `PaletteDisplays`, `PalettePositions` and `DisplayRecordUpdates`;
// - customizations/: `ItemCustomizationEdits` and `ApplicationIdentities`;
// - templates/: `PaletteTemplateLibrary` and `AppearancePresetLibrary`.
//
// Confined to the main thread; its operations never throw and never wait. Reads are observed
// reads. A setter stores an equal value silently and a different one with a change notification;
// setters never mark anything dirty, except that every assignment of `global` marks the global
// domain (and re-applies every palette when the global exclusions changed). Operations that
// change state mark the domains they changed. Destroying the store cancels the scheduled write;
// unflushed changes are then lost.

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "store/claims/claim_evidence.h"
#include "store/claims/claim_metadata.h"
#include "store/core/application_customization_normalization.h"
#include "store/core/store_core.h"
#include "store/core/store_loading.h"
#include "store/customizations/application_identities.h"
#include "store/customizations/item_customization_edits.h"
#include "store/displays/display_record_updates.h"
#include "store/displays/palette_displays.h"
#include "store/displays/palette_positions.h"
#include "store/exclusions/application_exclusion_filter.h"
#include "store/palettes/palette_updates.h"
#include "store/templates/appearance_preset_library.h"
#include "store/templates/palette_template_library.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar {

class ZelmarStore {
public:
    using Domain = StoreDomain;
    using DomainSet = StoreDomainSet;
    using CancelWrite = StoreCore::CancelWrite;
    using WriteScheduler = StoreCore::WriteScheduler;
    using ContentPlacementProvider = ApplicationExclusionFilter::ContentPlacementProvider;
    using NormalizedApplicationCustomizations = zelmar::NormalizedApplicationCustomizations;

    static constexpr std::array<Domain, 6> allDomains = allStoreDomains;
    static constexpr std::array<Domain, 6> writeOrder = storeWriteOrder;
    static constexpr Duration defaultWriteCoalescingDelay = StoreCore::defaultWriteCoalescingDelay;

    static std::string_view key(Domain domain) { return storeDomainKey(domain); }
    static WriteScheduler defaultWriteScheduler(Executor& mainExecutor, Clock& clock) {
        return StoreCore::defaultWriteScheduler(mainExecutor, clock);
    }

    struct Configuration {
        std::shared_ptr<DefaultsBackend> backend;
        DockMaterials dockMaterials = DockMaterials::allowed;
        // Whether completing the first launch is written back; decided by the loader when absent.
        std::optional<bool> persistsFirstLaunchCompletion;
        Duration writeCoalescingDelay = defaultWriteCoalescingDelay;
        // Without one, dirty domains wait for `flushPendingWrites`.
        WriteScheduler writeScheduler;
        PaletteTemplateLibrary::HomeFolder homeFolder;
        // Finds the bundle identifier of a pinned application for exclusions; the application passes
        // the live resolver.
        ApplicationExclusionIdentityResolver applicationExclusionIdentityResolver;
        // Threads that decode the stored records at load, and encode the many changed records of
        // a large write, beside the main thread; none: the main thread alone. What is read, written
        // and logged is the same either way.
        ParallelHelpers codingHelpers;
    };

    // Builds the store and loads it (`StoreLoading`). Never fails.
    static std::unique_ptr<ZelmarStore> load(Configuration configuration);

    ZelmarStore(const ZelmarStore&) = delete;
    ZelmarStore& operator=(const ZelmarStore&) = delete;

    // The observed domains. Apart from `setGlobal`, the setters replace a domain in memory only (to
    // seed or restore a store); a change meant to be stored goes through an operation below, or is
    // followed by `markDirty` for its domain, or it never reaches the defaults.
    const GlobalSettings& global() const { return domains().global.get(); }
    void setGlobal(GlobalSettings global);
    const std::vector<DisplayRecord>& displayRecords() const { return domains().displayRecords.get(); }
    void setDisplayRecords(std::vector<DisplayRecord> records) { domains().displayRecords.set(std::move(records)); }
    const std::vector<PaletteConfiguration>& palettes() const { return domains().palettes.get(); }
    void setPalettes(std::vector<PaletteConfiguration> palettes) { domains().palettes.set(std::move(palettes)); }
    const std::vector<AppearancePreset>& appearancePresets() const { return domains().appearancePresets.get(); }
    void setAppearancePresets(std::vector<AppearancePreset> presets) {
        domains().appearancePresets.set(std::move(presets));
    }
    const std::vector<PaletteTemplate>& paletteTemplates() const { return domains().paletteTemplates.get(); }
    void setPaletteTemplates(std::vector<PaletteTemplate> templates) {
        domains().paletteTemplates.set(std::move(templates));
    }
    const std::vector<ItemCustomization>& itemCustomizations() const { return domains().itemCustomizations.get(); }
    void setItemCustomizations(std::vector<ItemCustomization> customizations) {
        domains().itemCustomizations.set(std::move(customizations));
    }

    // First launch, as loading found it.
    bool isFirstLaunch() const { return firstLaunch_.isFirstLaunch; }
    // True from a first launch until the application has completed its first-launch setup.
    bool firstLaunchIsPending() const { return firstLaunch_.isPending; }
    void setFirstLaunchIsPending(bool pending) { firstLaunch_.isPending = pending; }
    bool persistsFirstLaunchCompletion() const { return firstLaunch_.persistsCompletion; }
    // Where the load kept the settings as stored because it could not read them, or could not keep
    // all of what they hold (StoreLoading::keptStoredForm); nothing when it read them all.
    const std::optional<platform::StoredFormCopy>& keptStoredSettings() const { return keptStoredSettings_; }

    // Persistence (StoreCore).
    bool isLoading() const { return core_.isLoading(); }
    const NestedDefaults& defaults() const { return core_.defaults(); }
    Duration writeCoalescingDelay() const { return core_.writeCoalescingDelay(); }
    void markDirty(const DomainSet& domains) { core_.markDirty(domains); }
    const DomainSet& dirtyDomains() const { return core_.dirtyDomains(); }
    bool hasScheduledWrite() const { return core_.hasScheduledWrite(); }
    void flushPendingWrites() { core_.flushPendingWrites(); }
    // Writes the dirty domains now and leaves their storing to the backend (StoreCore::writePendingNow).
    void writePendingNow() { core_.writePendingNow(); }
    void writeDomain(Domain domain) { core_.writeDomain(domain); }
    void writeValue(std::optional<bool> value, const KeyPath& keyPath) { core_.writeValue(value, keyPath); }
    template <typename T> std::optional<T> decodedValue(const KeyPath& keyPath, std::string_view typeName) const {
        return core_.decodedValue<T>(keyPath, typeName);
    }

    // Loading repairs (StoreLoading, application_customization_normalization.h).
    static bool appearancePresetPrecedes(const AppearancePreset& a, const AppearancePreset& b) {
        return StoreLoading::appearancePresetPrecedes(a, b);
    }
    static NormalizedApplicationCustomizations
    normalizeApplicationCustomizations(std::vector<ItemCustomization> customizations) {
        return zelmar::normalizeApplicationCustomizations(std::move(customizations));
    }
    void normalizeDockStyleMaterials(DockMaterials dockMaterials) {
        StoreLoading::normalizeDockStyleMaterials(core_, dockMaterials);
    }

    // Palettes (PaletteUpdates, ClaimMetadataReports).
    std::optional<PaletteConfiguration> palette(const Uuid& id) const { return palettes_.palette(id); }
    // The stored palette itself, valid until the stored palettes next change; null when unknown.
    const PaletteConfiguration* storedPalette(const Uuid& id) const { return palettes_.storedPalette(id); }
    // Where the stored palette's first item `itemID` stands in its items; none when either is unknown.
    std::optional<std::size_t> storedItemIndex(const Uuid& paletteID, const Uuid& itemID) const {
        return palettes_.storedItemIndex(paletteID, itemID);
    }
    // The stored item itself, valid until the stored palettes next change; null when unknown.
    const PaletteItem* storedItem(const Uuid& paletteID, const Uuid& itemID) const {
        const std::optional<std::size_t> index = storedItemIndex(paletteID, itemID);
        return index ? &storedPalette(paletteID)->items[*index] : nullptr;
    }
    // For tests and diagnostics: the work of finding palettes and items by identifier so far.
    std::uint64_t paletteLookupSteps() const { return palettes_.lookupSteps(); }
    std::vector<PaletteConfiguration> palettesForDisplay(const Uuid& displayRecordID) const {
        return palettes_.palettesForDisplay(displayRecordID);
    }
    void updatePalette(PaletteConfiguration palette) { palettes_.updatePalette(std::move(palette)); }
    // Counts the palette lists stored, equal ones included. Not an observed read.
    std::uint64_t palettesRevision() const { return domains().palettes.revision(); }
    void addPalette(PaletteConfiguration palette, const std::optional<DisplayRecord>& displayRecord,
                    const std::set<Uuid>& reservationDisplays) {
        palettes_.addPalette(std::move(palette), displayRecord, reservationDisplays);
    }
    void deletePalette(const Uuid& paletteID) { palettes_.deletePalette(paletteID); }
    bool updateRunningApplicationClaimEvidence(const std::vector<RunningApplicationDescriptor>& applications) {
        return palettes_.updateRunningApplicationClaimEvidence(applications);
    }
    void reportClaimMetadataIssues(const PaletteConfiguration& palette) { claimMetadataReports_.report(palette); }

    // Application exclusions (ApplicationExclusionFilter).
    PaletteConfiguration applyApplicationExclusions(PaletteConfiguration palette,
                                                    const std::optional<PaletteContentPlacement>& contentPlacement = {},
                                                    const std::vector<ResolvedItem>& items = {}) {
        return exclusions_.applyApplicationExclusions(std::move(palette), contentPlacement, items);
    }
    PaletteConfiguration applyApplicationExclusions(PaletteConfiguration palette,
                                                    const PaletteContentPlacement* contentPlacement,
                                                    const std::vector<ResolvedItem>& items) {
        return exclusions_.applyApplicationExclusions(std::move(palette), contentPlacement, items);
    }
    std::optional<std::string>
    applicationExclusionIdentity(const PaletteItem& item,
                                 const std::optional<std::string>& knownBundleIdentifier = {}) {
        return exclusions_.applicationExclusionIdentity(item, knownBundleIdentifier);
    }
    bool excludesApplicationItem(const PaletteItem& item, const PaletteConfiguration& palette) {
        return exclusions_.excludesApplicationItem(item, palette);
    }
    void setPaletteContentPlacement(ContentPlacementProvider provider) {
        exclusions_.setPaletteContentPlacement(std::move(provider));
    }
    // The installed provider of a palette's current cells; empty until the application model installs one.
    const ContentPlacementProvider& paletteContentPlacement() const { return exclusions_.paletteContentPlacement(); }

    // Displays a palette is shown on (PaletteDisplays).
    void setPaletteDisplayMode(PaletteDisplayMode mode, const Uuid& paletteID, const Uuid& displayRecordID) {
        paletteDisplays_.setPaletteDisplayMode(mode, paletteID, displayRecordID);
    }
    void assignPaletteToDisplay(DisplayAssignment assignment, const Uuid& paletteID, const Uuid& displayRecordID,
                                const Uuid& sourceDisplayRecordID) {
        paletteDisplays_.assignPaletteToDisplay(assignment, paletteID, displayRecordID, sourceDisplayRecordID);
    }
    bool addPaletteToDisplay(const Uuid& paletteID, const Uuid& displayRecordID, const Uuid& sourceDisplayRecordID) {
        return paletteDisplays_.addPaletteToDisplay(paletteID, displayRecordID, sourceDisplayRecordID);
    }
    void setPaletteVariation(DisplayVariation variation, PaletteDisplayAttribute attribute, const Uuid& paletteID,
                             const Uuid& displayRecordID) {
        paletteDisplays_.setPaletteVariation(variation, attribute, paletteID, displayRecordID);
    }
    bool removeDisplayFromPalette(const Uuid& paletteID, const Uuid& displayRecordID, PaletteDeletion deletion) {
        return paletteDisplays_.removeDisplayFromPalette(paletteID, displayRecordID, deletion);
    }
    void forgetDisplayRecord(const Uuid& displayRecordID) { paletteDisplays_.forgetDisplayRecord(displayRecordID); }

    // Edits through one palette instance (PalettePositions).
    void setPalettePosition(const PalettePlacement& placement, PaletteEdge edge,
                            const PaletteRelativePlacement& relativePlacement, const PaletteInstanceID& instance,
                            const ResolutionKey& resolution) {
        positions_.setPalettePosition(placement, edge, relativePlacement, instance, resolution);
    }
    PlacementSaveOutcome savePalettePlacement(const PalettePlacement& placement,
                                              const std::optional<PaletteRelativePlacement>& relativePlacement,
                                              const PaletteInstanceID& instance, const ResolutionKey& resolution) {
        return positions_.savePalettePlacement(placement, relativePlacement, instance, resolution);
    }
    void updatePaletteInstance(const PaletteConfiguration& edited, const PaletteConfiguration& original,
                               const Uuid& displayRecordID) {
        positions_.updatePaletteInstance(edited, original, displayRecordID);
    }
    bool hasPaletteInstance(const Uuid& paletteID, const Uuid& displayRecordID) const {
        return positions_.hasPaletteInstance(paletteID, displayRecordID);
    }

    // Display records (DisplayRecordUpdates).
    void upsertDisplayRecord(const DisplayRecord& record) { displayRecordUpdates_.upsertDisplayRecord(record); }
    std::string displayName(const Uuid& displayRecordID) const {
        return displayRecordUpdates_.displayName(displayRecordID);
    }
    bool renameDisplayRecord(const Uuid& displayRecordID, std::string_view name) {
        return displayRecordUpdates_.renameDisplayRecord(displayRecordID, name);
    }

    // Item customizations (ItemCustomizationEdits).
    std::optional<ItemCustomization> itemCustomization(const Uuid& id) const {
        return customizations_.itemCustomization(id);
    }
    std::optional<std::size_t> itemCustomizationIndex(const ItemCustomizationTarget& target) const {
        return customizations_.itemCustomizationIndex(target);
    }
    std::optional<ItemCustomization> findItemCustomization(const ItemCustomizationTarget& target) const {
        return customizations_.findItemCustomization(target);
    }
    std::optional<ItemCustomization> storeItemCustomization(ItemCustomization customization) {
        return customizations_.storeItemCustomization(std::move(customization));
    }
    std::optional<ItemCustomization> removeItemCustomization(const ItemCustomizationTarget& target) {
        return customizations_.removeItemCustomization(target);
    }
    std::optional<ItemCustomization>
    setCustomName(std::optional<std::string> name, const ItemCustomizationTarget& target,
                  const std::optional<RunningApplicationCustomizationProvenance>& provenance = std::nullopt) {
        return customizations_.setCustomName(std::move(name), target, provenance);
    }
    std::optional<ItemCustomization> setCustomLabel(std::optional<FolderLabelColor> label,
                                                    const ItemCustomizationTarget& target) {
        return customizations_.setCustomLabel(label, target);
    }
    std::optional<ItemCustomization>
    setSquircleScale(SquircleScaling scaling, const ItemCustomizationTarget& target,
                     ItemCustomizationAppearance appearance,
                     const std::optional<RunningApplicationCustomizationProvenance>& provenance = std::nullopt) {
        return customizations_.setSquircleScale(scaling, target, appearance, provenance);
    }
    std::optional<ItemCustomization>
    setItemCustomization(const std::optional<CustomIconAssetReference>& reference,
                         const ItemCustomizationTarget& target, ItemCustomizationAppearance appearance,
                         const std::optional<RunningApplicationCustomizationProvenance>& provenance = std::nullopt) {
        return customizations_.setItemCustomization(reference, target, appearance, provenance);
    }
    void installPaletteItemCustomizations(const std::vector<ItemCustomization>& customizations, const Uuid& paletteID) {
        customizations_.installPaletteItemCustomizations(customizations, paletteID);
    }

    // Application identities (ApplicationIdentities).
    bool relocateApplicationCustomization(const ItemCustomizationTarget& source,
                                          const ItemCustomizationTarget& destination,
                                          const std::optional<RunningApplicationCustomizationProvenance>& provenance) {
        return identities_.relocateApplicationCustomization(source, destination, provenance);
    }
    bool linkApplicationCustomizations(const ItemCustomizationTarget& source,
                                       const ItemCustomizationTarget& destination) {
        return identities_.linkApplicationCustomizations(source, destination);
    }
    bool retargetItemCustomization(const ItemCustomizationTarget& source, const ItemCustomizationTarget& destination) {
        return identities_.retargetItemCustomization(source, destination);
    }

    // Templates and appearance presets (PaletteTemplateLibrary, AppearancePresetLibrary).
    std::optional<PaletteTemplate> savePaletteTemplate(std::string_view name, const PaletteConfiguration& palette,
                                                       const std::optional<Uuid>& replacedTemplateID) {
        return templates_.savePaletteTemplate(name, palette, replacedTemplateID);
    }
    bool renamePaletteTemplate(const Uuid& templateID, std::string_view name) {
        return templates_.renamePaletteTemplate(templateID, name);
    }
    void removePaletteTemplates(const std::set<Uuid>& templateIDs) { templates_.removePaletteTemplates(templateIDs); }
    Expected<std::vector<PaletteTemplate>, Error>
    importPaletteTemplates(const std::vector<PaletteTemplate>& templates) {
        return templates_.importPaletteTemplates(templates);
    }
    std::set<CustomIconAssetReference> referencedCustomIconAssets() const {
        return templates_.referencedCustomIconAssets();
    }
    std::optional<AppearancePreset> saveAppearancePreset(std::string_view name, const PaletteAppearance& appearance) {
        return presets_.saveAppearancePreset(name, appearance);
    }
    bool removeAppearancePreset(const Uuid& presetID) { return presets_.removeAppearancePreset(presetID); }

private:
    explicit ZelmarStore(Configuration& configuration);

    ObservedDomains& domains() { return core_.domains(); }
    const ObservedDomains& domains() const { return core_.domains(); }

    // In order of construction: each part is built on those above it.
    StoreCore core_;
    ClaimEvidence claimEvidence_;
    ClaimMetadataReports claimMetadataReports_;
    ApplicationExclusionFilter exclusions_;
    PaletteUpdates palettes_;
    PaletteDisplays paletteDisplays_;
    PalettePositions positions_;
    DisplayRecordUpdates displayRecordUpdates_;
    ItemCustomizationEdits customizations_;
    ApplicationIdentities identities_;
    PaletteTemplateLibrary templates_;
    AppearancePresetLibrary presets_;
    FirstLaunchState firstLaunch_;
    std::optional<platform::StoredFormCopy> keptStoredSettings_;
};

} // namespace zelmar
