#pragma once

// ZelmarStore: the settings store. It keeps every persistent settings domain in memory as an
// observable property and writes changed domains back to the application's defaults.
//
// - Confined to the main thread; its operations never throw and never wait.
// - Properties: `global`, `displayRecords`, `palettes`, `appearancePresets`, `paletteTemplates`,
//   `itemCustomizations`. Reads are observed reads. A setter stores an equal value silently and a
//   different one with a change notification; setters never mark anything dirty, except that every
//   assignment of `global` marks the global domain.
// - Operations that change state call `markDirty` with the domains they changed. One write of all
//   dirty domains follows `writeCoalescingDelay` after the last mark (a trailing debounce), in the
//   write order, inside one backend batch. `flushPendingWrites` writes at once and cancels the
//   scheduled write. While the store loads, marks are ignored: loading writes what it repairs
//   itself. Destroying the store cancels the scheduled write; unflushed changes are then lost.
// - Each entry domain is written as one dictionary keyed by record id. A record that cannot be
//   encoded keeps its previously stored entry and leaves the domain dirty so that the next write
//   tries again; entries that could not be read at load are written back unchanged with every write
//   of their domain (stored_entries.h).
// - Only the store's own top-level keys are read and written; every other key of the defaults
//   belongs to someone else and stays as it is.

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/observation/observed.h"
#include "foundation/url.h"
#include "layout/content/palette_content_placement.h"
#include "model/applications/running_application_descriptor.h"
#include "model/customization/item_customization.h"
#include "model/items/resolved_item.h"
#include "model/palettes/appearance_preset.h"
#include "model/palettes/display_record.h"
#include "model/palettes/global_settings.h"
#include "model/palettes/lenient_collections.h"
#include "model/palettes/palette_configuration.h"
#include "model/placement/palette_instance_id.h"
#include "model/placement/resolution_key.h"
#include "model/templates/palette_template.h"
#include "store/application_exclusion.h"
#include "store/nested_defaults.h"
#include "store/stored_entries.h"
#include "store/stored_settings_migrations.h"

#include <array>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace zelmar {

// What saving a placement did; after `savedWithRelativePlacement` the palette's own relative
// placement was taken from the call, and every palette model refreshes.
enum class PlacementSaveOutcome { unchanged, saved, savedWithRelativePlacement };

// What one running application revealed about a custom application: the bundle behind its custom
// identifier. Ordered by custom identifier, bundle identifier, bundle URL text (an absent URL
// first) and name; equal only when all four are equal.
struct RunningApplicationClaimEvidence {
    std::string customIdentifier;
    std::string bundleIdentifier;
    std::optional<Url> bundleURL;
    std::string localizedName;

    // Custom identifier, bundle identifier, bundle URL text (empty without one) and name: the order
    // in which evidence is offered to palettes, text by text in plain string order.
    std::array<std::string, 4> sortKey() const;

    bool operator<(const RunningApplicationClaimEvidence& other) const;
    bool operator==(const RunningApplicationClaimEvidence& other) const = default;
};

// Logs a single stored value that could not be read.
void logUndecodableValue(std::string_view typeName, const std::string& pathText, std::string_view error);

class ZelmarStore {
public:
    // The units of dirty tracking and persistence, in declaration order.
    enum class Domain { global, displays, palettes, appearancePresets, paletteTemplates, itemCustomizations };
    using DomainSet = std::set<Domain>;
    using CancelWrite = std::function<void()>;
    // Runs `action` once after `delay` unless the returned function is called first.
    using WriteScheduler = std::function<CancelWrite(Duration delay, std::function<void()> action)>;

    static constexpr std::array<Domain, 6> allDomains{Domain::global,           Domain::displays,
                                                      Domain::palettes,         Domain::appearancePresets,
                                                      Domain::paletteTemplates, Domain::itemCustomizations};
    // The order in which domains written together are written.
    static constexpr std::array<Domain, 6> writeOrder{
        Domain::global,   Domain::displays,          Domain::itemCustomizations,
        Domain::palettes, Domain::appearancePresets, Domain::paletteTemplates};
    static constexpr Duration defaultWriteCoalescingDelay = std::chrono::milliseconds(500);

    // The domain's top-level key in the defaults.
    static std::string_view key(Domain domain);

    // A task on `mainExecutor` that sleeps `delay` on the continuous timeline of `clock` and then
    // runs the action; cancelling ends it silently. Both must outlive the store.
    static WriteScheduler defaultWriteScheduler(Executor& mainExecutor, Clock& clock);

    struct Configuration {
        std::shared_ptr<DefaultsBackend> backend;
        bool allowsDockMaterials = true;
        // Whether completing the first launch is written back; decided by the loader when absent.
        std::optional<bool> persistsFirstLaunchCompletion;
        Duration writeCoalescingDelay = defaultWriteCoalescingDelay;
        // Without one, dirty domains wait for `flushPendingWrites`.
        WriteScheduler writeScheduler;
        // The current user's home folder, asked once for each imported template; none when it
        // cannot be determined.
        std::function<std::optional<Url>()> homeFolder;
        // Finds the bundle identifier of a pinned application for exclusions; the application passes
        // the live resolver.
        ApplicationExclusionIdentityResolver applicationExclusionIdentityResolver;
    };

    // Migrates the stored settings, reads every domain (skipping what cannot be read, with log
    // lines), repairs clashing template and preset names and item customizations that point
    // nowhere, normalizes the palettes, and writes back exactly the domains it repaired
    // (zelmar_store_loading.cpp). Never fails.
    static std::unique_ptr<ZelmarStore> load(Configuration configuration);

    ~ZelmarStore();
    ZelmarStore(const ZelmarStore&) = delete;
    ZelmarStore& operator=(const ZelmarStore&) = delete;

    const GlobalSettings& global() const { return global_.get(); }
    void setGlobal(GlobalSettings global);
    const std::vector<DisplayRecord>& displayRecords() const { return displayRecords_.get(); }
    void setDisplayRecords(std::vector<DisplayRecord> records) { displayRecords_.set(std::move(records)); }
    const std::vector<PaletteConfiguration>& palettes() const { return palettes_.get(); }
    void setPalettes(std::vector<PaletteConfiguration> palettes) { palettes_.set(std::move(palettes)); }
    const std::vector<AppearancePreset>& appearancePresets() const { return appearancePresets_.get(); }
    void setAppearancePresets(std::vector<AppearancePreset> presets) { appearancePresets_.set(std::move(presets)); }
    const std::vector<PaletteTemplate>& paletteTemplates() const { return paletteTemplates_.get(); }
    void setPaletteTemplates(std::vector<PaletteTemplate> templates) { paletteTemplates_.set(std::move(templates)); }
    const std::vector<ItemCustomization>& itemCustomizations() const { return itemCustomizations_.get(); }
    void setItemCustomizations(std::vector<ItemCustomization> customizations) {
        itemCustomizations_.set(std::move(customizations));
    }

    bool isFirstLaunch() const { return isFirstLaunch_; }
    // True from a first launch until the application has completed its first-launch setup.
    bool firstLaunchIsPending() const { return firstLaunchIsPending_; }
    void setFirstLaunchIsPending(bool pending) { firstLaunchIsPending_ = pending; }
    bool persistsFirstLaunchCompletion() const { return persistsFirstLaunchCompletion_; }
    bool isLoading() const { return isLoading_; }
    const NestedDefaults& defaults() const { return defaults_; }
    Duration writeCoalescingDelay() const { return writeCoalescingDelay_; }

    // Records that these domains must be written and (re)schedules the coalesced write.
    void markDirty(const DomainSet& domains);
    const DomainSet& dirtyDomains() const { return dirtyDomains_; }
    bool hasScheduledWrite() const { return static_cast<bool>(cancelPendingWrite_); }
    // Writes every dirty domain now, in one batch, and cancels the scheduled write.
    void flushPendingWrites();

    // Writes one domain's in-memory value under its key.
    void writeDomain(Domain domain);
    // Writes or (with nothing) removes one value; the only keys outside the domains the store
    // writes this way are "firstLaunch" and those of other parts of the application.
    void writeValue(std::optional<bool> value, const KeyPath& keyPath);
    // The value stored at the key path, or nothing when none is stored or it cannot be read as a
    // T (logged with `typeName`; the stored value stays).
    template <typename T> std::optional<T> decodedValue(const KeyPath& keyPath, std::string_view typeName) const;

    // The order in which presets are treated one after another: validly named presets first, then
    // by identifier text.
    static bool appearancePresetPrecedes(const AppearancePreset& a, const AppearancePreset& b);

    // Lookups.
    std::optional<PaletteConfiguration> palette(const Uuid& id) const;
    // The palettes shown on a display, each resolved with that display's overrides, in stored order.
    std::vector<PaletteConfiguration> palettesForDisplay(const Uuid& displayRecordID) const;
    std::optional<ItemCustomization> itemCustomization(const Uuid& id) const;

    // Item customizations (zelmar_store_customizations.cpp, zelmar_store_application_identity.cpp,
    // application_customization_normalization.cpp).
    struct NormalizedApplicationCustomizations {
        std::vector<ItemCustomization> customizations;
        bool changed = false;
    };
    // Repairs application customization records at load: one record per identifier (the one with
    // the smallest id wins, later ones fill its gaps), only signed-code and document aliases no
    // stronger than the record's own identity and claimed by no other record, a provenance only
    // where it names the record's own path, and no record left empty. The result is ordered by id;
    // `changed` (with one log line) when it differs from the input ordered the same way. Every
    // input record must have an application target.
    static NormalizedApplicationCustomizations
    normalizeApplicationCustomizations(std::vector<ItemCustomization> customizations);

    // The position of the first customization whose target is `target` or, for an application
    // target, whose aliases hold its identifier; an earlier alias match wins over a later target.
    std::optional<std::size_t> itemCustomizationIndex(const ItemCustomizationTarget& target) const;
    std::optional<ItemCustomization> findItemCustomization(const ItemCustomizationTarget& target) const;
    // Replaces the customization with the same target in place or appends it; an empty one removes
    // the customization of that very target instead (never one that holds it only as an alias).
    // Storing an equal customization changes nothing; a new target under an id already in use is
    // refused with a log line. The stored customization, or none when dropped or refused.
    std::optional<ItemCustomization> storeItemCustomization(ItemCustomization customization);
    std::optional<ItemCustomization> removeItemCustomization(const ItemCustomizationTarget& target);
    // The edits. Each applies the provenance when one is given (kept only where it names the
    // application's own path) and stores the result as `storeItemCustomization` does; an edit that
    // leaves the customization empty removes it. Clearing an application's name or icon records
    // the clear. Squircle and icon edits are written at once.
    std::optional<ItemCustomization>
    setCustomName(std::optional<std::string> name, const ItemCustomizationTarget& target,
                  const std::optional<RunningApplicationCustomizationProvenance>& provenance = std::nullopt);
    // Palette items only; other targets are refused with a log line.
    std::optional<ItemCustomization> setCustomLabel(std::optional<FolderLabelColor> label,
                                                    const ItemCustomizationTarget& target);
    // Icon Composer documents are never shrunk: with one in the slot nothing changes.
    std::optional<ItemCustomization>
    setSquircleScale(bool on, const ItemCustomizationTarget& target, ItemCustomizationAppearance appearance,
                     const std::optional<RunningApplicationCustomizationProvenance>& provenance = std::nullopt);
    // Sets or clears the icon of one appearance.
    std::optional<ItemCustomization>
    setItemCustomization(const std::optional<CustomIconAssetReference>& reference,
                         const ItemCustomizationTarget& target, ItemCustomizationAppearance appearance,
                         const std::optional<RunningApplicationCustomizationProvenance>& provenance = std::nullopt);
    // Stores the customizations that target items of this stored palette, then writes at once;
    // the others are skipped, and for an unknown palette nothing happens.
    void installPaletteItemCustomizations(const std::vector<ItemCustomization>& customizations, const Uuid& paletteID);

    // Application identities (zelmar_store_application_identity.cpp). An application customization
    // is re-keyed under the first identifier of its identities in canonical order, the others
    // becoming aliases; customizations naming two different bundle identifiers are never joined,
    // and such a refusal first detaches the weaker identifiers involved. True when a customization
    // lives at the destination afterwards.
    // Moves a path-keyed customization to another path; with a customization at both, merges them
    // when the provenance proves the destination's belongs to the same process, else replaces it.
    bool relocateApplicationCustomization(const ItemCustomizationTarget& source,
                                          const ItemCustomizationTarget& destination,
                                          const std::optional<RunningApplicationCustomizationProvenance>& provenance);
    // Joins the customizations of two non-path identities of one application.
    bool linkApplicationCustomizations(const ItemCustomizationTarget& source,
                                       const ItemCustomizationTarget& destination);
    // Moves a customization from one palette item to another, or from an application's path to a
    // stronger identity, merging into the destination's customization (whose values win).
    bool retargetItemCustomization(const ItemCustomizationTarget& source, const ItemCustomizationTarget& destination);

    // Replaces the record with its id in place, or appends it; marks displays dirty when that
    // changed anything.
    void upsertDisplayRecord(const DisplayRecord& record);

    // Palette updates. `updatePalette` is the one path by which a stored palette is replaced: it
    // normalizes the palette (application exclusions, space reservation given up when the palette
    // starts auto-hiding, claim data of positions that are gone), logs claim-metadata issues once,
    // removes the customizations of items that disappeared and stores the palette only when it
    // differs from the stored one. An unknown palette id is logged and ignored.
    void updatePalette(PaletteConfiguration palette);
    // Takes what the running applications reveal about custom applications; when that changed,
    // every palette passes through `updatePalette` again, so that palettes with positions for those
    // applications remember them. True when any stored palette changed.
    bool updateRunningApplicationClaimEvidence(const std::vector<RunningApplicationDescriptor>& applications);
    // Logs the palette's claim-metadata issues that are new or changed since its last report.
    void reportClaimMetadataIssues(const PaletteConfiguration& palette);

    // Application exclusions (zelmar_store_exclusions.cpp). `applyApplicationExclusions` is the
    // normalization every palette entering the store passes through: it records what running
    // custom applications and the given cells tell about custom-application positions (never
    // replacing saved metadata), removes pinned application items and fixed positions of excluded
    // applications, and then re-applies the palette's content placement (the given one, else the
    // installed provider's, else a layout of the palette's own cells) so that the remaining cells
    // keep their order and positions. It stores nothing except identities it learns.
    PaletteConfiguration applyApplicationExclusions(PaletteConfiguration palette,
                                                    const std::optional<PaletteContentPlacement>& contentPlacement = {},
                                                    const std::vector<ResolvedItem>& items = {});
    // The bundle identifier by which a pinned item is matched against exclusions: the known one
    // (remembered for the item's path and bookmark), the item's own bundle-identifier identity,
    // else what the resolver finds. A found identity is asked for once per path and bookmark; when
    // the resolver finds none, a later call asks again (the volume may be back).
    std::optional<std::string>
    applicationExclusionIdentity(const PaletteItem& item, const std::optional<std::string>& knownBundleIdentifier = {});
    // Whether the palette refuses the item: only "app" items, by the global list and, in exclude
    // filter mode, the palette's own list, letter case ignored. Resolves nothing when nothing is
    // excluded.
    bool excludesApplicationItem(const PaletteItem& item, const PaletteConfiguration& palette);
    using ContentPlacementProvider = std::function<std::optional<PaletteContentPlacement>(const PaletteConfiguration&)>;
    // The live placement of each palette, installed by the application model.
    void setPaletteContentPlacement(ContentPlacementProvider provider) {
        paletteContentPlacement_ = std::move(provider);
    }

    // Templates and appearance presets (zelmar_store_templates.cpp). Names are kept trimmed; a name
    // that is blank or longer than 80 characters, or that clashes with another record's, is
    // refused with a log line and changes nothing. Template changes are written at once, preset
    // changes by the coalesced write.
    // Saves the palette as a new template, or as the replacement of the template of that name.
    std::optional<PaletteTemplate> savePaletteTemplate(std::string_view name, const PaletteConfiguration& palette,
                                                       const std::optional<Uuid>& replacedTemplateID);
    bool renamePaletteTemplate(const Uuid& templateID, std::string_view name);
    void removePaletteTemplates(const std::set<Uuid>& templateIDs);
    // Stores copies under new ids and free names, their paths moved to this user's home folder.
    std::vector<PaletteTemplate> importPaletteTemplates(const std::vector<PaletteTemplate>& templates);
    // The icon assets that stored customizations and templates still use.
    std::set<CustomIconAssetReference> referencedCustomIconAssets() const;
    std::optional<AppearancePreset> saveAppearancePreset(std::string_view name, const PaletteAppearance& appearance);
    bool removeAppearancePreset(const Uuid& presetID);

    // The name a display record is shown under, told apart from records of the same name by a
    // prefix of its id; the id's text for an unknown record (zelmar_store_display_names.cpp).
    std::string displayName(const Uuid& displayRecordID) const;
    // Sets the user's name of a display (blank clears it); false when no record has the id.
    bool renameDisplayRecord(const Uuid& displayRecordID, std::string_view name);

    // Adds a new palette, normalized like an update, registering the display record it is created
    // on. On `reservationDisplays` the new palette's space reservation takes precedence: palettes
    // reserving space there give theirs up. A duplicate id, or a display record the palette is not
    // shown on, is logged and changes nothing.
    void addPalette(PaletteConfiguration palette, const std::optional<DisplayRecord>& displayRecord,
                    const std::set<Uuid>& reservationDisplays);

    // Edits through one palette instance (zelmar_store_positions.cpp). An instance is valid while
    // its palette exists and is shown on its display; an invalid one is logged and changes nothing.
    // While a palette's position is shared by all displays, a placement lives in the shared
    // position of the display configuration where it was set.
    void setPalettePosition(const PalettePlacement& placement, PaletteEdge edge,
                            const PaletteRelativePlacement& relativePlacement, const PaletteInstanceID& instance,
                            const ResolutionKey& resolution);
    PlacementSaveOutcome savePalettePlacement(const PalettePlacement& placement,
                                              const std::optional<PaletteRelativePlacement>& relativePlacement,
                                              const PaletteInstanceID& instance, const ResolutionKey& resolution);
    // Merges an edit of the effective configuration shown on one display into the stored palette.
    void updatePaletteInstance(const PaletteConfiguration& edited, const PaletteConfiguration& original,
                               const Uuid& displayRecordID);

    // Which displays a palette is shown on, changed from one instance whose display seeds a newly
    // shown one (zelmar_store_displays.cpp). Refusals are logged and change nothing.
    void setPaletteDisplayMode(PaletteDisplayMode mode, const Uuid& paletteID, const Uuid& displayRecordID);
    void assignPaletteToDisplay(bool shown, const Uuid& paletteID, const Uuid& displayRecordID,
                                const Uuid& sourceDisplayRecordID);
    // True when the palette is shown on the display afterwards.
    bool addPaletteToDisplay(const Uuid& paletteID, const Uuid& displayRecordID, const Uuid& sourceDisplayRecordID);
    void setPaletteVariation(bool varies, PaletteDisplayAttribute attribute, const Uuid& paletteID,
                             const Uuid& displayRecordID);
    // Removing the last display deletes the palette, and only when that was confirmed.
    bool removeDisplayFromPalette(const Uuid& paletteID, const Uuid& displayRecordID, bool deletionConfirmed);
    // Removes the palette and the customizations of its items.
    void deletePalette(const Uuid& paletteID);
    // Removes the display record and takes the display out of every palette; a palette left without
    // a display is deleted.
    void forgetDisplayRecord(const Uuid& displayRecordID);

    // Replaces Dock-style materials (unless allowed) and normalizes appearance preset names, writing
    // back at once the domains that changed.
    void normalizeDockStyleMaterials(bool allowsDockMaterials);

private:
    friend class ZelmarStoreLoading;

    explicit ZelmarStore(Configuration configuration);

    // Reads an entry domain record by record in entry-key order; unreadable entries are logged and
    // kept for write-back, later entries with a taken id are logged and dropped.
    template <typename R>
    DecodedEntries<R> decodeEntries(Domain domain, std::string_view typeName, const std::optional<PlistValue>& stored);
    template <typename R>
    bool writeEntries(Domain domain, const Observed<std::vector<R>>& property, std::string_view type);
    // Writes the domain; false when part of it could not be encoded.
    bool writeDomainReportingCompleteness(Domain domain);
    void writeDirtyDomainsInBatch();
    void runScheduledWrite();
    void didSetGlobal(const GlobalSettings& previous);
    void removeItemCustomizationAt(std::size_t index);
    void replaceItemCustomizationAt(std::size_t index, ItemCustomization customization);
    // The distinct bundle identifiers among the identifiers and the customizations at the positions.
    std::set<std::string>
    involvedBundleIdentifiers(std::initializer_list<std::optional<std::size_t>> positions,
                              std::initializer_list<ApplicationCustomizationIdentifier> identifiers) const;
    // Takes the identifier away from the customization at the position (as an alias, or as its
    // non-bundle target when other identities remain to key it), removing it when left empty.
    bool detachApplicationIdentifier(const ApplicationCustomizationIdentifier& identifier, std::size_t position);
    // Detaches each of the two that is not a bundle identifier from the customization it keys.
    void detachWeakIdentifiers(const ApplicationCustomizationIdentifier& first,
                               const ApplicationCustomizationIdentifier& second);
    enum class ClaimMetadataIssue { unresolved, invalid };
    using ClaimMetadataIssues = std::map<std::string, ClaimMetadataIssue>;
    // Records the palette's current issues and returns those that are new or changed.
    ClaimMetadataIssues claimMetadataIssueChanges(const PaletteConfiguration& palette);
    // Offers the running custom applications' evidence to the palette in evidence order.
    void recordClaimEvidence(PaletteConfiguration& palette) const;
    // Keeps claim metadata and deferred claim exclusions only for keys that still have a position.
    static void pruneClaimData(PaletteConfiguration& palette);

    std::shared_ptr<DefaultsBackend> backend_;
    NestedDefaults defaults_;
    Duration writeCoalescingDelay_;
    WriteScheduler writeScheduler_;
    std::function<std::optional<Url>()> homeFolder_;
    bool persistsFirstLaunchCompletion_ = true;
    bool isFirstLaunch_ = true;
    bool firstLaunchIsPending_ = true;
    bool isLoading_ = false;
    DomainSet dirtyDomains_;
    CancelWrite cancelPendingWrite_;
    std::map<Domain, RetainedEntries> unreadableEntries_;
    // Not persisted: gathered again from the running applications of each run.
    std::set<RunningApplicationClaimEvidence> runningApplicationClaimEvidence_;
    // Not persisted: every issue is reported once per run.
    std::map<Uuid, ClaimMetadataIssues> claimMetadataIssuesByPalette_;
    ContentPlacementProvider paletteContentPlacement_;
    ApplicationExclusionIdentityResolver applicationExclusionIdentityResolver_;
    // Not persisted, never pruned: the identity recorded or found for each reference. A reference
    // the resolver found nothing for has no entry, so it is asked again.
    std::map<ApplicationExclusionItemReference, std::string> applicationExclusionIdentities_;
    // Held weakly by scheduled writes, so a write that fires after the store is gone does nothing.
    std::shared_ptr<ZelmarStore*> lifetime_;

    Observed<GlobalSettings> global_;
    Observed<std::vector<DisplayRecord>> displayRecords_;
    Observed<std::vector<PaletteConfiguration>> palettes_;
    Observed<std::vector<AppearancePreset>> appearancePresets_;
    Observed<std::vector<PaletteTemplate>> paletteTemplates_;
    Observed<std::vector<ItemCustomization>> itemCustomizations_;
};

template <typename T>
std::optional<T> ZelmarStore::decodedValue(const KeyPath& keyPath, std::string_view typeName) const {
    const std::optional<PlistValue> stored = defaults_.value(keyPath);
    if (!stored) {
        return std::nullopt;
    }
    try {
        return decodePlist<T>(*stored);
    } catch (const std::exception& error) {
        logUndecodableValue(typeName, joinedKeyPath(keyPath), error.what());
        return std::nullopt;
    }
}

} // namespace zelmar
