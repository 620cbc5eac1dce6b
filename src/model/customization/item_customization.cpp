/*
 * Builds, edits, merges, copies and serialises the record of how a user changed one item's look.
 * One admission test for aliases and one for provenance serve reading, copying and editing alike,
 * so a change to either reaches all three. Icon slots are reached through a single selector and
 * walked in the order of the appearance table; the icon setter also keeps a slot's clear mark in
 * step with its value. The target has to be assigned before aliases, provenance or icons go
 * through these helpers, because they read its kind and identifier.
 */
#include "model/customization/item_customization.h"

#include <algorithm>
#include <array>

namespace zelmar {

namespace {

// Indexed by the numeric value of the target's kind when writing, so the order here must match the
// enumerators of Kind. Swapping two entries would store a target under the wrong key.
constexpr std::array kTargetKeys{"paletteItem", "application", "customApplication"};
// Application and custom-application targets nest their single value under this key. Reading and
// writing share it, so changing it would make records already stored unreadable.
constexpr std::string_view kUnnamedValueKey = "_0";

// The icon field of an appearance's slot, in canonical order after the name.
ItemCustomizationField iconField(ItemCustomizationAppearance appearance) {
    switch (appearance) {
    case ItemCustomizationAppearance::all:
        return ItemCustomizationField::allIcon;
    case ItemCustomizationAppearance::light:
        return ItemCustomizationField::lightIcon;
    case ItemCustomizationAppearance::dark:
        return ItemCustomizationField::darkIcon;
    }
    // Reached only by a value outside the enumerators; it falls back to the same field as the
    // "all" appearance.
    return ItemCustomizationField::allIcon;
}

// The set orders fields by enumerator value and holds each once, so canonical order is the
// declaration order of the enum. For example, darkIcon and customName inserted in that sequence
// come out as customName, darkIcon. Reordering the enumerators would change the order of stored
// lists.
std::vector<ItemCustomizationField> canonicalFields(const std::set<ItemCustomizationField>& fields) {
    return {fields.begin(), fields.end()};
}

// Reading keeps stored aliases without the bundle identifier test; every other producer applies it.
enum class BundleIdentifierRule { ignored, atMostOne };

// The alias admission: never a file path, never the target's identifier, no repeats and, under
// the rule, no second bundle identifier.
bool admitsAlias(const ItemCustomization& customization, const ApplicationCustomizationIdentifier& candidate,
                 BundleIdentifierRule rule) {
    // Absent unless the target is an application; the comparison with the target's own identifier
    // then drops out, and only the path and repeat tests apply.
    const auto& identifier = customization.target.applicationIdentifier();
    const auto& aliases = customization.applicationIdentityAliases;
    if (candidate.kind() == ApplicationCustomizationIdentifier::Kind::filePath ||
        (identifier && candidate == *identifier) ||
        std::find(aliases.begin(), aliases.end(), candidate) != aliases.end()) {
        return false;
    }
    // The identifiers already named include the target's own, not just the aliases. With a path
    // target and no aliases, bundle identifier A is admitted; B is then refused because the record
    // already names A. Candidates of other kinds pass without this test.
    if (rule == BundleIdentifierRule::atMostOne &&
        candidate.kind() == ApplicationCustomizationIdentifier::Kind::bundleIdentifier) {
        const auto named = customization.applicationBundleIdentifiers();
        return named.empty() || named.contains(candidate.value());
    }
    return true;
}

void admitAliases(ItemCustomization& customization, std::span<const ApplicationCustomizationIdentifier> candidates,
                  BundleIdentifierRule rule) {
    // An admitted candidate is appended before the next one is judged, so a repeat or a second
    // bundle identifier within the candidates themselves is caught too. When several bundle
    // identifiers compete, the first in order wins.
    for (const auto& candidate : candidates) {
        if (admitsAlias(customization, candidate, rule)) {
            customization.applicationIdentityAliases.push_back(candidate);
        }
    }
}

bool provenanceAdmitted(const ItemCustomizationTarget& target, const RunningApplicationCustomizationProvenance& p) {
    const auto& identifier = target.applicationIdentifier();
    // The kind and the presence of an identifier are tested first, because the later conditions
    // dereference it. The path has to match exactly as text; no normalisation takes place here.
    return target.kind() == ItemCustomizationTarget::Kind::application && identifier &&
           identifier->kind() == ApplicationCustomizationIdentifier::Kind::filePath &&
           identifier->value() == p.sourcePath;
}

// The icon slot of an appearance, writable when the customization is.
template <typename Customization> auto& iconSlot(Customization& customization, ItemCustomizationAppearance appearance) {
    switch (appearance) {
    case ItemCustomizationAppearance::light:
        return customization.lightIcon;
    case ItemCustomizationAppearance::dark:
        return customization.darkIcon;
    case ItemCustomizationAppearance::all:
        // Leaves the switch for the shared return below, which also serves a value outside the
        // enumerators.
        break;
    }
    return customization.allIcon;
}

} // namespace

CustomIconAssetReference CustomIconAssetReference::decode(KeyedDecoder& decoder) {
    CustomIconAssetReference reference;
    reference.id = decoder.decode<Uuid>("id");
    reference.format = decoder.decode<CustomIconAssetFormat>("format");
    // A record without the flag reads as unscaled.
    const bool squircle = decoder.decodeIfPresent<bool>("squircleScale").value_or(false);
    // A stored true is dropped for the icon format, so the rule that such documents never carry
    // the flag holds even when the stored data breaks it.
    reference.squircleScale = squircle && reference.format != CustomIconAssetFormat::icon;
    return reference;
}

void CustomIconAssetReference::encode(KeyedEncoder& encoder) const {
    encoder.encode("id", id);
    encoder.encode("format", format);
    encoder.encode("squircleScale", squircleScale);
}

// This factory and the two below set only what their kind uses and leave the rest at its defaults.
// Equality compares all fields whatever the kind, so a leftover value of another kind would make
// two otherwise equal targets differ.
ItemCustomizationTarget ItemCustomizationTarget::paletteItem(const Uuid& paletteID, const Uuid& itemID) {
    ItemCustomizationTarget target;
    target.kind_ = Kind::paletteItem;
    target.paletteID_ = paletteID;
    target.itemID_ = itemID;
    return target;
}

ItemCustomizationTarget ItemCustomizationTarget::application(ApplicationCustomizationIdentifier identifier) {
    ItemCustomizationTarget target;
    target.kind_ = Kind::application;
    target.application_ = std::move(identifier);
    return target;
}

ItemCustomizationTarget ItemCustomizationTarget::customApplication(std::string identifier) {
    ItemCustomizationTarget target;
    target.kind_ = Kind::customApplication;
    target.customApplication_ = std::move(identifier);
    return target;
}

const std::string& ItemCustomizationTarget::customApplicationIdentifier() const {
    // The function returns a reference, so the empty fallback needs static lifetime; a local
    // string would be gone when the caller reads it.
    static const std::string none;
    return customApplication_ ? *customApplication_ : none;
}

std::string ItemCustomizationTarget::description() const {
    switch (kind_) {
    case Kind::paletteItem:
        return "palette:" + paletteID_.uuidString() + ":item:" + itemID_.uuidString();
    case Kind::application:
        // The dereference relies on the application factory being the only place that sets this
        // kind, and it stores an identifier with it. The encoder and the hash rely on the same
        // rule.
        return "application:" + application_->description();
    case Kind::customApplication:
        return "customApplication:" + customApplicationIdentifier();
    }
    return {};
}

ItemCustomizationTarget ItemCustomizationTarget::decode(KeyedDecoder& decoder) {
    // Keys are counted before anything is read, so an ambiguous record is rejected instead of the
    // first match winning: "paletteItem" together with "application" counts 2 and throws, as does
    // a record with none of the three.
    const auto present =
        std::count_if(kTargetKeys.begin(), kTargetKeys.end(), [&](const char* key) { return decoder.contains(key); });
    if (present != 1) {
        throw DecodingError::dataCorrupted(decoder.codingPath(), "Invalid number of keys found, expected one.");
    }
    if (decoder.contains("paletteItem")) {
        const KeyedDecoder nested = decoder.nestedDecoder("paletteItem");
        return paletteItem(nested.decode<Uuid>("paletteID"), nested.decode<Uuid>("itemID"));
    }
    if (decoder.contains("application")) {
        const KeyedDecoder nested = decoder.nestedDecoder("application");
        return application(nested.decode<ApplicationCustomizationIdentifier>(kUnnamedValueKey));
    }
    // No further test is needed: exactly one key is present and the other two have been ruled out.
    const KeyedDecoder nested = decoder.nestedDecoder("customApplication");
    return customApplication(nested.decode<std::string>(kUnnamedValueKey));
}

void ItemCustomizationTarget::encode(KeyedEncoder& encoder) const {
    // The nested encoder starts from the outer coding path extended by the target's key, so its
    // path describes the place where the dictionary will finally sit.
    KeyedEncoder nested(CodingLocation(encoder.codingPath(), kTargetKeys[static_cast<std::size_t>(kind_)]).path());
    switch (kind_) {
    case Kind::paletteItem:
        nested.encode("paletteID", paletteID_);
        nested.encode("itemID", itemID_);
        break;
    case Kind::application:
        nested.encode(kUnnamedValueKey, *application_);
        break;
    case Kind::customApplication:
        nested.encode(kUnnamedValueKey, customApplicationIdentifier());
        break;
    }
    // The nested values become part of the output only here, once the branch for the kind has
    // filled them in.
    encoder.encode(kTargetKeys[static_cast<std::size_t>(kind_)], PlistValue(nested.takeDictionary()));
}

bool ItemCustomization::existingIconSquircleScale(ItemCustomizationAppearance appearance) const {
    // An own entry wins even when it is false. With "all" true and "light" false, light gives
    // false while dark, having no entry, falls through to "all" and gives true.
    if (auto found = existingIconSquircleScales.find(std::string(rawValue(appearance)));
        found != existingIconSquircleScales.end()) {
        return found->second;
    }
    if (auto all = existingIconSquircleScales.find("all"); all != existingIconSquircleScales.end()) {
        return all->second;
    }
    return false;
}

std::set<std::string> ItemCustomization::applicationBundleIdentifiers() const {
    std::set<std::string> identifiers;
    // Besides giving other targets an empty result, this return protects the dereference of the
    // application identifier below.
    if (target.kind() != ItemCustomizationTarget::Kind::application) {
        return identifiers;
    }
    const auto add = [&](const ApplicationCustomizationIdentifier& identifier) {
        if (identifier.kind() == ApplicationCustomizationIdentifier::Kind::bundleIdentifier) {
            identifiers.insert(identifier.value());
        }
    };
    add(*target.applicationIdentifier());
    std::for_each(applicationIdentityAliases.begin(), applicationIdentityAliases.end(), add);
    return identifiers;
}

// Only presence counts, so a name that is present but empty is still a customised field. The label
// and the squircle map have no counterpart in the field enum and never appear in the result.
std::set<ItemCustomizationField> ItemCustomization::customizedFields() const {
    std::set<ItemCustomizationField> fields;
    if (customName) {
        fields.insert(ItemCustomizationField::customName);
    }
    for (const auto& entry : rawValueCases<ItemCustomizationAppearance>()) {
        if (iconReference(entry.value)) {
            fields.insert(iconField(entry.value));
        }
    }
    return fields;
}

// The set compares id, format and squircle flag together. The same asset used in two slots with
// different flags therefore yields two references, not one.
std::set<CustomIconAssetReference> ItemCustomization::iconReferences() const {
    std::set<CustomIconAssetReference> references;
    for (const auto& entry : rawValueCases<ItemCustomizationAppearance>()) {
        if (const auto& reference = iconReference(entry.value)) {
            references.insert(*reference);
        }
    }
    return references;
}

// A record holding nothing but a clear mark is not empty: the mark still stops a merge from
// filling that field, and that would be lost if the record were dropped as empty.
bool ItemCustomization::isEmpty() const {
    return !customName && !customLabel && !allIcon && !lightIcon && !darkIcon && existingIconSquircleScales.empty() &&
           explicitlyClearedFields.empty() && applicationIdentityAliases.empty();
}

const std::optional<CustomIconAssetReference>&
ItemCustomization::iconReference(ItemCustomizationAppearance appearance) const {
    return iconSlot(*this, appearance);
}

// Going through a set makes the call repeatable: recording a mark twice keeps one, and removing an
// absent mark changes nothing. The target's kind is not checked here, so callers decide whether a
// mark is fitting.
void ItemCustomization::setFieldExplicitlyCleared(ClearMark mark, ItemCustomizationField field) {
    std::set<ItemCustomizationField> fields(explicitlyClearedFields.begin(), explicitlyClearedFields.end());
    if (mark == ClearMark::recorded) {
        fields.insert(field);
    } else {
        fields.erase(field);
    }
    explicitlyClearedFields = canonicalFields(fields);
}

void ItemCustomization::setIconReference(std::optional<CustomIconAssetReference> reference,
                                         ItemCustomizationAppearance appearance) {
    // Only an application target remembers that its icon was cleared. Clearing the dark icon of an
    // application empties the slot and records darkIcon; storing an icon there later removes the
    // mark, so value and mark do not coexist. On other targets, clearing leaves no mark.
    const bool clearsApplicationIcon = !reference && target.kind() == ItemCustomizationTarget::Kind::application;
    iconSlot(*this, appearance) = std::move(reference);
    setFieldExplicitlyCleared(clearsApplicationIcon ? ClearMark::recorded : ClearMark::removed, iconField(appearance));
}

void ItemCustomization::setRunningApplicationProvenance(
    std::optional<RunningApplicationCustomizationProvenance> provenance) {
    // A provenance that does not fit is turned into none and then stored, so a refused call also
    // erases the one held before.
    if (provenance && !provenanceAdmitted(target, *provenance)) {
        provenance.reset();
    }
    runningApplicationProvenance = std::move(provenance);
}

void ItemCustomization::removeApplicationIdentityAliases(
    const std::unordered_set<ApplicationCustomizationIdentifier>& identifiers) {
    std::erase_if(applicationIdentityAliases, [&](const auto& alias) { return identifiers.contains(alias); });
}

void ItemCustomization::addApplicationIdentityAliases(std::span<const ApplicationCustomizationIdentifier> candidates) {
    admitAliases(*this, candidates, BundleIdentifierRule::atMostOne);
}

void ItemCustomization::retargetToApplication(ApplicationCustomizationIdentifier identifier,
                                              std::span<const ApplicationCustomizationIdentifier> candidates) {
    // The target changes first because candidates are judged against the new identifier, and the
    // old aliases go before admission so that they neither block a candidate nor count as a named
    // bundle identifier. Retargeting to bundle identifier A with candidates A and B leaves no
    // aliases: A is the target itself, B a second bundle identifier. The candidates must not be a
    // view of this record's own alias list, which is cleared before they are read.
    target = ItemCustomizationTarget::application(std::move(identifier));
    applicationIdentityAliases.clear();
    runningApplicationProvenance.reset();
    addApplicationIdentityAliases(candidates);
}

void ItemCustomization::mergeMissingFields(const ItemCustomization& other) {
    const auto isCleared = [](const ItemCustomization& customization, ItemCustomizationField field) {
        const auto& fields = customization.explicitlyClearedFields;
        return std::find(fields.begin(), fields.end(), field) != fields.end();
    };
    // The label has no clear mark, so a missing one is filled whenever the other record has it.
    if (!customLabel && target.kind() == ItemCustomizationTarget::Kind::paletteItem) {
        customLabel = other.customLabel;
    }
    // A field is open only when it has neither a value nor a mark here. The other's value is tried
    // first; its mark is taken over only when it has no value, so a deliberate clear survives the
    // merge.
    if (!customName && !isCleared(*this, ItemCustomizationField::customName)) {
        if (other.customName) {
            customName = other.customName;
        } else if (isCleared(other, ItemCustomizationField::customName)) {
            setFieldExplicitlyCleared(ClearMark::recorded, ItemCustomizationField::customName);
        }
    }
    for (const auto& entry : rawValueCases<ItemCustomizationAppearance>()) {
        const std::string key(entry.rawValue);
        // This runs before the slot test below, so a squircle entry is filled in even when the
        // icon slot is taken or was cleared. Existing entries are kept, including false ones, and
        // only the keys of the appearance table are considered.
        if (auto found = other.existingIconSquircleScales.find(key); found != other.existingIconSquircleScales.end()) {
            existingIconSquircleScales.try_emplace(key, found->second);
        }
        const auto field = iconField(entry.value);
        if (iconReference(entry.value) || isCleared(*this, field)) {
            continue;
        }
        if (const auto& reference = other.iconReference(entry.value)) {
            // The reference is known to hold a value here, so the setter cannot record a clear by
            // accident.
            setIconReference(reference, entry.value);
        } else if (isCleared(other, field)) {
            setFieldExplicitlyCleared(ClearMark::recorded, field);
        }
    }
}

ItemCustomization ItemCustomization::copyForTarget(const Uuid& newID, const ItemCustomizationTarget& newTarget,
                                                   const std::map<Uuid, CustomIconAssetReference>& replacements) const {
    ItemCustomization copy;
    copy.id = newID;
    copy.target = newTarget;
    // An empty name is left behind, so the copy has no name at all rather than a blank one.
    if (customName && !customName->empty()) {
        copy.customName = customName;
    }
    if (newTarget.kind() == ItemCustomizationTarget::Kind::paletteItem) {
        copy.customLabel = customLabel;
    }
    // Tested against the new target, not the current one: a copy for a different path, or for
    // anything but an application, loses the provenance.
    if (runningApplicationProvenance && provenanceAdmitted(newTarget, *runningApplicationProvenance)) {
        copy.runningApplicationProvenance = runningApplicationProvenance;
    }
    if (newTarget.kind() == ItemCustomizationTarget::Kind::application) {
        std::set<ItemCustomizationField> cleared(explicitlyClearedFields.begin(), explicitlyClearedFields.end());
        // The name was assigned directly, without touching the marks, so its mark is removed by
        // hand. Marks of carried icons are removed later by the icon setter, which is why the
        // cleared list has to be in place before the icon loop.
        if (copy.customName) {
            cleared.erase(ItemCustomizationField::customName);
        }
        copy.explicitlyClearedFields = canonicalFields(cleared);
        // Aliases are filtered again for the new target, now with the bundle identifier limit. If
        // reading kept bundle identifiers B and C, a copy for a path target takes B and drops C.
        admitAliases(copy, applicationIdentityAliases, BundleIdentifierRule::atMostOne);
    }
    for (const auto& entry : rawValueCases<ItemCustomizationAppearance>()) {
        const auto& reference = iconReference(entry.value);
        // Empty slots have to be skipped: passing an empty reference to the setter would record a
        // clear on an application copy that nobody asked for.
        if (!reference) {
            continue;
        }
        const auto replacement = replacements.find(reference->id);
        // The lookup falls back to the original, so a missing replacement keeps the same asset. A
        // replacement's own squircle flag is ignored: a scaled png replaced by an icns stays
        // scaled, while one replaced by an icon document becomes unscaled.
        const auto& source = replacement != replacements.end() ? replacement->second : *reference;
        copy.setIconReference(
            CustomIconAssetReference{source.id, source.format,
                                     reference->squircleScale && source.format != CustomIconAssetFormat::icon},
            entry.value);
    }
    copy.existingIconSquircleScales = existingIconSquircleScales;
    return copy;
}

ItemCustomization ItemCustomization::decode(KeyedDecoder& decoder) {
    ItemCustomization customization;
    customization.id = decoder.decode<Uuid>("id");
    customization.target = decoder.decode<ItemCustomizationTarget>("target");
    customization.customName =
        decoder.decodeOptionalIgnoringErrors<std::string>("customName", "ItemCustomization.customName");
    // A blank stored name counts as no name, so further down it does not cancel a clear mark for
    // the name.
    if (customization.customName && customization.customName->empty()) {
        customization.customName.reset();
    }
    customization.allIcon =
        decoder.decodeOptionalIgnoringErrors<CustomIconAssetReference>("allIcon", "ItemCustomization.allIcon");
    customization.lightIcon =
        decoder.decodeOptionalIgnoringErrors<CustomIconAssetReference>("lightIcon", "ItemCustomization.lightIcon");
    customization.darkIcon =
        decoder.decodeOptionalIgnoringErrors<CustomIconAssetReference>("darkIcon", "ItemCustomization.darkIcon");
    customization.existingIconSquircleScales =
        decoder
            .decodeOptionalIgnoringErrors<std::map<std::string, bool>>("existingIconSquircleScales",
                                                                       "ItemCustomization.existingIconSquircleScales")
            .value_or(std::map<std::string, bool>{});
    // The cleared fields, aliases, label and provenance are read into locals whatever the target's
    // kind, so unreadable ones are logged in any case; the steps below keep only what the target
    // admits.
    auto cleared = decoder.decodeElementsIgnoringErrors<ItemCustomizationField>(
        "explicitlyClearedFields", "ItemCustomization.explicitlyClearedFields");
    auto aliases = decoder.decodeElementsIgnoringErrors<ApplicationCustomizationIdentifier>(
        "applicationIdentityAliases", "ItemCustomization.applicationIdentityAliases");
    const auto label =
        decoder.decodeOptionalIgnoringErrors<FolderLabelColor>("customLabel", "ItemCustomization.customLabel");
    const auto provenance = decoder.decodeOptionalIgnoringErrors<RunningApplicationCustomizationProvenance>(
        "runningApplicationProvenance", "ItemCustomization.runningApplicationProvenance");

    const auto kind = customization.target.kind();
    if (kind == ItemCustomizationTarget::Kind::paletteItem) {
        customization.customLabel = label;
    }
    if (provenance && provenanceAdmitted(customization.target, *provenance)) {
        customization.runningApplicationProvenance = provenance;
    }
    if (kind == ItemCustomizationTarget::Kind::application) {
        std::set<ItemCustomizationField> fields(cleared.elements.begin(), cleared.elements.end());
        // A value outranks a mark for the same field, which requires the name and icons to be read
        // already. A stored name with marks for customName and darkIcon, and no dark icon, leaves
        // only darkIcon marked.
        for (const auto field : customization.customizedFields()) {
            fields.erase(field);
        }
        customization.explicitlyClearedFields = canonicalFields(fields);
        // Stored records may name several bundle identifiers and keep them on reading; paths,
        // repeats and the target's own identifier are still dropped.
        admitAliases(customization, aliases.elements, BundleIdentifierRule::ignored);
    }
    return customization;
}

void ItemCustomization::encode(KeyedEncoder& encoder) const {
    encoder.encode("id", id);
    encoder.encode("target", target);
    encoder.encodeIfPresent("customName", customName);
    encoder.encodeIfPresent("customLabel", customLabel);
    encoder.encodeIfPresent("allIcon", allIcon);
    encoder.encodeIfPresent("lightIcon", lightIcon);
    encoder.encodeIfPresent("darkIcon", darkIcon);
    encoder.encode("existingIconSquircleScales", existingIconSquircleScales);
    encoder.encode("explicitlyClearedFields", explicitlyClearedFields);
    encoder.encode("applicationIdentityAliases", applicationIdentityAliases);
    encoder.encodeIfPresent("runningApplicationProvenance", runningApplicationProvenance);
}

} // namespace zelmar

std::size_t std::hash<zelmar::CustomIconAssetReference>::operator()(
    const zelmar::CustomIconAssetReference& reference) const noexcept {
    const std::size_t id = std::hash<zelmar::Uuid>{}(reference.id);
    const auto format = static_cast<std::size_t>(reference.format);
    // Mixes the same three fields that equality compares, so equal references hash alike. The
    // multiplication spreads the small format number over the high bits; png has number 0, so an
    // unscaled png hashes to the hash of its id alone.
    return id ^ (format * 0x9e3779b97f4a7c15ULL) ^ (reference.squircleScale ? 0x51ed27ULL : 0U);
}

std::size_t
std::hash<zelmar::ItemCustomizationTarget>::operator()(const zelmar::ItemCustomizationTarget& target) const noexcept {
    using Kind = zelmar::ItemCustomizationTarget::Kind;
    // The kind enters the hash so that an application and a custom application with similar text
    // tend to land apart. It contributes 0 for a palette item, the first enumerator.
    std::size_t value = static_cast<std::size_t>(target.kind()) * 0x9e3779b97f4a7c15ULL;
    switch (target.kind()) {
    case Kind::paletteItem:
        // The shift keeps the two identifiers from being interchangeable. With a plain
        // exclusive-or, swapping them would give the same hash, and two equal ones would cancel to
        // 0.
        return value ^ std::hash<zelmar::Uuid>{}(target.paletteID()) ^
               (std::hash<zelmar::Uuid>{}(target.itemID()) << 1U);
    case Kind::application:
        return value ^ std::hash<zelmar::ApplicationCustomizationIdentifier>{}(*target.applicationIdentifier());
    case Kind::customApplication:
        return value ^ std::hash<std::string>{}(target.customApplicationIdentifier());
    }
    return value;
}
