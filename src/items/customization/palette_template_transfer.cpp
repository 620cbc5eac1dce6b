/*
 * Builds the list of templates a user can export and moves templates with their icons into and out
 * of archives. The export list is plain synchronous work: stored palettes are grouped by section,
 * resolved for one display, compared with those already listed, and only then turned into
 * templates. Packing and importing each start in a thin member function that hands a weak
 * reference, the gate and a copy of the asset store to a static coroutine, which keeps the gate's
 * lease in its frame until it ends. An import checks, narrows, restores icons, rewrites the
 * templates and stores them, in that order; every failing exit after the restore first discards
 * the restored icons.
 */
#include "items/customization/palette_template_transfer.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"
#include "foundation/text/localized_strings.h"
#include "foundation/text/text.h"
#include "items/customization/uncommitted_asset.h"
#include "model/items/palette_item_list.h"
#include "model/placement/normalized_name.h"

#include <algorithm>
#include <map>

namespace zelmar {

namespace {

constexpr const char* kEveryDisplayTitle = "Every Display";
constexpr const char* kMultipleDisplaysTitle = "Multiple Displays";

// Returns the bare error wrapper, so one helper serves coroutines whose Expected carry different
// value types.
Unexpected<Error> cancelled() {
    return unexpected(Error::cancelled());
}

// Runs the archive check on the asset store's context and hands the archive back when it is
// valid; the caller resumes on its own executor.
Task<Expected<PaletteTemplateArchive, Error>> validatedOnContext(CustomIconAssetStore assets,
                                                                 PaletteTemplateArchive archive) {
    co_await resumeOn(assets.context());
    // Only the verdict of the check is used: on success the caller gets back the same archive it
    // moved in, held in this coroutine's frame across the switch of context.
    if (auto valid = PaletteTemplateArchive::validate(archive.templates, archive.iconAssets, assets.imageCodec());
        !valid) {
        co_return unexpected(valid.error());
    }
    co_return archive;
}

// Only rank 0 can cover several sections, one for each display; the sort in templateExportSections
// relies on that to decide when names matter.
int sectionRank(PaletteTemplateExportSection::ID::Kind kind) {
    switch (kind) {
    case PaletteTemplateExportSection::ID::Kind::display:
        return 0;
    case PaletteTemplateExportSection::ID::Kind::everyDisplay:
        return 1;
    case PaletteTemplateExportSection::ID::Kind::multipleDisplays:
        return 2;
    }
    return 2;
}

// The attributes in which two palettes may differ and still count as the same export.
bool isPlacementAttribute(PaletteDisplayAttribute attribute) {
    return attribute == PaletteDisplayAttribute::position || attribute == PaletteDisplayAttribute::anchor ||
           attribute == PaletteDisplayAttribute::size;
}

// `candidate` with the placement, margin and item ids of `listed`, so that what is left to compare
// is what a template keeps.
PaletteConfiguration alignedWith(const PaletteConfiguration& listed, const PaletteConfiguration& candidate) {
    // Needs at least as many items in `listed` as in `candidate`, since ids are taken by index;
    // exportsAsSameTemplate compares the counts first.
    PaletteConfiguration aligned = candidate;
    PaletteDisplaySettings settings = candidate.displaySettings();
    const PaletteDisplaySettings listedSettings = listed.displaySettings();
    for (const RawValueCase<PaletteDisplayField>& field : kPaletteDisplayFieldRawValues) {
        // Only placement fields are overwritten. Every other field keeps the candidate's value, so
        // a real difference still shows in the comparison.
        if (isPlacementAttribute(attribute(field.value))) {
            settings.copyField(field.value, listedSettings);
        }
    }
    aligned.applyDisplaySettings(settings);
    aligned.varyByDisplay = listed.varyByDisplay;
    aligned.appearance.margin = PaletteAppearance::marginRange(listed.appearance.margin);
    std::set<Uuid> seen;
    aligned.items.clear();
    for (std::size_t index = 0; index < candidate.items.size(); ++index) {
        PaletteItem item = candidate.items[index];
        item.id = listed.items[index].id;
        // If `listed` repeats an item id, only the first item under it is kept, which can lower
        // the section count worked out below.
        if (seen.insert(item.id).second) {
            aligned.items.push_back(std::move(item));
        }
    }
    // Counted after the items are rebuilt, because both section numbers are clamped to what is
    // left. With 2 sections, a stored 5 becomes 2 and a stored 0 becomes 1; an unset minimized
    // window section stays unset.
    const std::int64_t sections = paletteSectionCount(aligned.items);
    if (aligned.minimizedWindowSection) {
        aligned.setMinimizedWindowSection(
            std::min(sections, std::max<std::int64_t>(*aligned.minimizedWindowSection, 1)));
    }
    aligned.runningApplicationSection =
        std::min(sections, std::max<std::int64_t>(aligned.runningApplicationSection, 1));
    return aligned;
}

} // namespace

PaletteTemplateTransfer::PaletteTemplateTransfer(CustomIconAssetStore& assetStore, ZelmarStore& store,
                                                 std::shared_ptr<AssetMutationGate> gate,
                                                 PaletteTemplateTransferServices services)
    : assetStore_(assetStore), store_(store), gate_(std::move(gate)), services_(std::move(services)) {}

std::shared_ptr<PaletteTemplateTransfer> PaletteTemplateTransfer::create(CustomIconAssetStore& assetStore,
                                                                         ZelmarStore& store,
                                                                         std::shared_ptr<AssetMutationGate> gate,
                                                                         PaletteTemplateTransferServices services) {
    return std::shared_ptr<PaletteTemplateTransfer>(
        new PaletteTemplateTransfer(assetStore, store, std::move(gate), std::move(services)));
}

bool PaletteTemplateTransfer::exportsAsSameTemplate(const PaletteConfiguration& listed,
                                                    const PaletteConfiguration& candidate) const {
    // Names are compared as they would be exported, so differences that normalizing removes do not
    // count. The item counts must match before alignedWith and the loop below may index both lists
    // together.
    if (normalizedName(listed.name, kPaletteTemplateNameLimit) !=
            normalizedName(candidate.name, kPaletteTemplateNameLimit) ||
        listed.items.size() != candidate.items.size()) {
        return false;
    }
    // A palette that varies anything besides placement by display matches nothing, not even an
    // equal palette, so both stay in the export list.
    for (const PaletteDisplayAttributes* varying : {&listed.varyByDisplay, &candidate.varyByDisplay}) {
        if (!std::all_of(varying->begin(), varying->end(), isPlacementAttribute)) {
            return false;
        }
    }
    if (!(PaletteTemplateSettings::fromConfiguration(listed) ==
          PaletteTemplateSettings::fromConfiguration(alignedWith(listed, candidate)))) {
        return false;
    }
    // Items are paired by position, and each customization is looked up under its own palette's
    // and item's ids. A customization on one side only makes the templates different.
    for (std::size_t index = 0; index < listed.items.size(); ++index) {
        const std::optional<ItemCustomization> listedCustomization =
            store_.findItemCustomization(ItemCustomizationTarget::paletteItem(listed.id, listed.items[index].id));
        const std::optional<ItemCustomization> candidateCustomization =
            store_.findItemCustomization(ItemCustomizationTarget::paletteItem(candidate.id, candidate.items[index].id));
        if (listedCustomization.has_value() != candidateCustomization.has_value()) {
            return false;
        }
        // The candidate's record is copied under the listed record's id and target, as those two
        // would otherwise differ even when the customizations look the same.
        if (listedCustomization &&
            !(*listedCustomization ==
              candidateCustomization->copyForTarget(listedCustomization->id, listedCustomization->target, {}))) {
            return false;
        }
    }
    return true;
}

PaletteTemplate PaletteTemplateTransfer::makeExportTemplate(const PaletteConfiguration& palette) const {
    std::string name = normalizedName(palette.name, kPaletteTemplateNameLimit);
    if (name.empty()) {
        name = localizedString("Palette");
    }
    PaletteTemplate exported;
    // A fresh id on each call, so exporting one palette twice gives two distinct templates.
    exported.id = Uuid::random();
    // Normalized again because the localized fallback name has not been held to the length limit
    // yet.
    exported.name = normalizedName(name, kPaletteTemplateNameLimit);
    exported.settings = PaletteTemplateSettings::fromConfiguration(palette);
    std::set<Uuid> itemIDs;
    for (const PaletteItem& item : palette.items) {
        itemIDs.insert(item.id);
    }
    for (const ItemCustomization& customization : store_.itemCustomizations()) {
        const ItemCustomizationTarget& target = customization.target;
        // Records of this palette whose item is no longer in it are left behind. The kind is
        // tested first, so the palette and item ids are read from palette item targets only.
        if (target.kind() == ItemCustomizationTarget::Kind::paletteItem && target.paletteID() == palette.id &&
            itemIDs.contains(target.itemID())) {
            exported.itemCustomizations.push_back(customization);
        }
    }
    return exported;
}

PaletteTemplateExportSection::ID PaletteTemplateTransfer::exportSectionID(const PaletteConfiguration& palette) {
    if (palette.displayMode == PaletteDisplayMode::everyDisplay) {
        return PaletteTemplateExportSection::ID::everyDisplay();
    }
    // The set counts only in multiple-display mode and when it is not empty. Two displays in it
    // give the shared section, one gives that display's own section, and an empty set falls back
    // to the single display record.
    const bool usesSet =
        palette.displayMode == PaletteDisplayMode::multipleDisplays && !palette.multipleDisplayRecordIDs.empty();
    if (usesSet && palette.multipleDisplayRecordIDs.size() > 1) {
        return PaletteTemplateExportSection::ID::multipleDisplays();
    }
    return PaletteTemplateExportSection::ID::display(usesSet ? *palette.multipleDisplayRecordIDs.begin()
                                                             : palette.singleDisplayRecordID);
}

std::vector<PaletteTemplateExportSection>
PaletteTemplateTransfer::templateExportSections(const Uuid& editorDisplayRecordID) const {
    struct Group {
        PaletteTemplateExportSection::ID id;
        std::string displayName;
        std::vector<const PaletteConfiguration*> palettes;
    };
    std::vector<Group> groups;
    for (const PaletteConfiguration& palette : store_.palettes()) {
        const PaletteTemplateExportSection::ID id = exportSectionID(palette);
        // Groups are created in the order their first palette is met, and each palette lands in
        // exactly one.
        auto group = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.id == id; });
        if (group == groups.end()) {
            const std::optional<Uuid> display = id.displayRecordID();
            groups.push_back(Group{id, display ? store_.displayName(*display) : std::string(), {}});
            group = std::prev(groups.end());
        }
        group->palettes.push_back(&palette);
    }
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        const int rankA = sectionRank(a.id.kind());
        const int rankB = sectionRank(b.id.kind());
        // Different ranks decide at once, and equal ranks other than 0 count as equivalent. Past
        // this point both groups are single displays, which is why their record ids can be
        // dereferenced below.
        if (rankA != rankB || rankA != 0) {
            return rankA < rankB;
        }
        const std::weak_ordering byName = localizedStandardCompare(a.displayName, b.displayName);
        if (byName != std::weak_ordering::equivalent) {
            return byName == std::weak_ordering::less;
        }
        // Two displays with the same name still get a fixed order, independent of the order of the
        // stored palettes.
        return a.id.displayRecordID()->uuidString() < b.id.displayRecordID()->uuidString();
    });

    std::vector<PaletteTemplateExportSection> sections;
    // Shared by all sections, so a palette listed under one display also suppresses its equal in
    // later sections. This is why the groups are sorted before duplicates are dropped.
    std::vector<PaletteConfiguration> listed;
    for (const Group& group : groups) {
        PaletteTemplateExportSection section{group.id, {}, {}};
        for (const PaletteConfiguration* palette : group.palettes) {
            // The editor's display wins where the palette shows on it, then the section's display,
            // then the single display record. A palette on displays A and B is resolved for B when
            // edited on B, but for its single display record when edited on C.
            Uuid display = palette->singleDisplayRecordID;
            if (palette->displayMode == PaletteDisplayMode::everyDisplay ||
                palette->targetDisplayRecordIDs().contains(editorDisplayRecordID)) {
                display = editorDisplayRecordID;
            } else if (group.id.displayRecordID()) {
                display = *group.id.displayRecordID();
            }
            PaletteConfiguration resolved = palette->resolvedForDisplay(display);
            const bool duplicate = std::any_of(listed.begin(), listed.end(), [&](const PaletteConfiguration& earlier) {
                return exportsAsSameTemplate(earlier, resolved);
            });
            if (duplicate) {
                continue;
            }
            // The template must be made before `resolved` is moved into the list.
            section.templates.push_back(makeExportTemplate(resolved));
            listed.push_back(std::move(resolved));
        }
        // Reached when every palette of the group equals one listed in an earlier section.
        if (section.templates.empty()) {
            continue;
        }
        PaletteTemplate::sortByName(section.templates);
        switch (group.id.kind()) {
        case PaletteTemplateExportSection::ID::Kind::display:
            section.title = group.displayName;
            break;
        case PaletteTemplateExportSection::ID::Kind::everyDisplay:
            section.title = localizedString(kEveryDisplayTitle);
            break;
        case PaletteTemplateExportSection::ID::Kind::multipleDisplays:
            section.title = localizedString(kMultipleDisplaysTitle);
            break;
        }
        sections.push_back(std::move(section));
    }
    return sections;
}

Task<Expected<PaletteTemplateArchive, Error>>
PaletteTemplateTransfer::makeTemplateArchive(std::vector<PaletteTemplate> templates) {
    // weak_from_this works only because create puts the object in a shared_ptr; without such an
    // owner the task would find nothing to lock and end as cancelled.
    return makeArchiveWith(weak_from_this(), gate_, assetStore_, std::move(templates));
}

Task<Expected<PaletteTemplateArchive, Error>>
PaletteTemplateTransfer::makeArchiveWith(Weak weak, std::weak_ptr<AssetMutationGate> gate, CustomIconAssetStore assets,
                                         std::vector<PaletteTemplate> templates) {
    const std::optional<AssetMutationGate::Lease> lease = co_await AssetMutationGate::enter(gate);
    if (!lease || currentTaskIsCancelled()) {
        co_return cancelled();
    }
    References references;
    for (const PaletteTemplate& exported : templates) {
        // An icon used by several templates enters the set once and so is archived once.
        references.merge(exported.customIconAssetReferences());
    }
    // The callbacks are copied out and the strong reference dropped before the next suspension, so
    // the task neither keeps the object alive nor calls into a destroyed one.
    PaletteTemplateTransferServices services;
    {
        const std::shared_ptr<PaletteTemplateTransfer> self = weak.lock();
        if (!self) {
            co_return cancelled();
        }
        services = self->services_;
    }
    if (services.prepareForTemplateExport) {
        const Expected<void, Error> prepared = co_await services.prepareForTemplateExport(references);
        if (!prepared) {
            co_return unexpected(prepared.error());
        }
    }
    if (currentTaskIsCancelled() || weak.expired()) {
        co_return cancelled();
    }
    const int osMajorVersion = services.operatingSystemMajorVersion ? services.operatingSystemMajorVersion() : 0;
    // The references are moved away here, so they must not be read afterwards.
    Expected<std::vector<CustomIconArchiveAsset>, Error> archived =
        co_await assets.archiveAssets(std::move(references), osMajorVersion);
    if (!archived) {
        co_return unexpected(archived.error());
    }
    co_return PaletteTemplateArchive{PaletteTemplateArchive::kCurrentVersion, std::move(templates),
                                     std::move(*archived)};
}

Task<Expected<std::vector<PaletteTemplate>, Error>>
PaletteTemplateTransfer::importPaletteTemplates(PaletteTemplateArchive archive) {
    return importWith(weak_from_this(), gate_, assetStore_, std::move(archive));
}

Task<Expected<std::vector<PaletteTemplate>, Error>>
PaletteTemplateTransfer::importWith(Weak weak, std::weak_ptr<AssetMutationGate> gate, CustomIconAssetStore assets,
                                    PaletteTemplateArchive archive) {
    const std::optional<AssetMutationGate::Lease> lease = co_await AssetMutationGate::enter(gate);
    // Starts out as a cancellation, so a lease that was not granted takes the same logging path as
    // any other failure.
    Expected<std::vector<PaletteTemplate>, Error> imported = cancelled();
    if (lease) {
        imported = co_await importHoldingGate(std::move(weak), std::move(assets), std::move(archive));
    }
    if (!imported) {
        Loggers::storage.error("Could not import palette templates and their custom icons: %{public}@",
                               imported.error());
    }
    co_return imported;
}

Task<Expected<std::vector<PaletteTemplate>, Error>>
PaletteTemplateTransfer::importHoldingGate(Weak weak, CustomIconAssetStore assets, PaletteTemplateArchive archive) {
    if (currentTaskIsCancelled()) {
        co_return cancelled();
    }
    Expected<PaletteTemplateArchive, Error> valid = co_await validatedOnContext(assets, std::move(archive));
    if (!valid) {
        co_return unexpected(valid.error());
    }
    // Narrowing follows validation, so an icon that no template uses must still pass the check
    // although it is never restored.
    PaletteTemplateArchive narrowed =
        PaletteTemplateArchive::withReferencedAssets(std::move(valid->templates), valid->iconAssets);
    const Expected<std::map<Uuid, CustomIconAssetReference>, Error> restored =
        co_await assets.importArchivedAssets(std::move(narrowed.iconAssets));
    if (!restored) {
        co_return unexpected(restored.error());
    }
    // From here on restored icons exist that no stored template refers to, so leaving early has to
    // discard them one by one, still under the caller's lease.
    if (currentTaskIsCancelled() || weak.expired()) {
        for (const auto& [archivedID, reference] : *restored) {
            co_await discardUncommittedAsset(assets, reference);
        }
        co_return cancelled();
    }
    std::vector<PaletteTemplate> copies;
    copies.reserve(narrowed.templates.size());
    for (const PaletteTemplate& original : narrowed.templates) {
        PaletteTemplate copy{
            original.id, normalizedName(original.name, kPaletteTemplateNameLimit), original.settings, {}};
        for (const ItemCustomization& customization : original.itemCustomizations) {
            // Each customization gets a new record id but keeps its target, and the map from
            // archived ids to restored references redirects its icons.
            copy.itemCustomizations.push_back(
                customization.copyForTarget(Uuid::random(), customization.target, *restored));
        }
        copies.push_back(std::move(copy));
    }
    // No suspension since the owner was last found alive.
    const std::shared_ptr<PaletteTemplateTransfer> self = weak.lock();
    Expected<std::vector<PaletteTemplate>, Error> stored = self->store_.importPaletteTemplates(copies);
    if (!stored) {
        // Refused whole: the icons restored for the templates go with them.
        for (const auto& [archivedID, reference] : *restored) {
            co_await discardUncommittedAsset(assets, reference);
        }
    }
    co_return stored;
}

} // namespace zelmar
