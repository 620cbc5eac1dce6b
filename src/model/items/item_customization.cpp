/*
 * Holds the rules of a customization record: what it applies to, which name, label and icons it
 * sets, and how it is stored. A target is built by one of three factories, and its kind decides
 * which other fields mean anything. The setters keep the list of explicitly cleared fields in step
 * with the icons. Decoding reads the raw values first and then drops those that do not fit the
 * target, so the target has to be known before the rest can be judged. Encoding writes the fields
 * as they stand.
 */
#include "model/items/item_customization.h"

#include <algorithm>
#include <array>

namespace zelmar {

namespace {

// Encoding picks the key by the number of the target's kind, so these entries must stay in the
// order of the kinds.
constexpr std::array kTargetKeys{"paletteItem", "application", "customApplication"};
// The key of the single value inside the nested dictionary of an application or customApplication
// target.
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
    return ItemCustomizationField::allIcon;
}

// A set iterates in enumerator order without repeats, so the same fields give the same vector
// whatever order they were added in.
std::vector<ItemCustomizationField> canonicalFields(const std::set<ItemCustomizationField>& fields) {
    return {fields.begin(), fields.end()};
}

// Aliases kept on reading: never a file path, never the target's identifier, no repeats.
std::vector<ApplicationCustomizationIdentifier>
admittedAliases(const ApplicationCustomizationIdentifier& target,
                const std::vector<ApplicationCustomizationIdentifier>& candidates) {
    std::vector<ApplicationCustomizationIdentifier> kept;
    for (const auto& candidate : candidates) {
        // The first occurrence of an alias is kept, in the order given. For target B, the
        // candidates A, a file path, B, A leave just A.
        if (candidate.kind() == ApplicationCustomizationIdentifier::Kind::filePath || candidate == target ||
            std::find(kept.begin(), kept.end(), candidate) != kept.end()) {
            continue;
        }
        kept.push_back(candidate);
    }
    return kept;
}

// Provenance belongs only to an application known by its file path, and only when that path equals
// the recorded source path. A target known by bundle identifier never admits it.
bool provenanceAdmitted(const ItemCustomizationTarget& target, const RunningApplicationCustomizationProvenance& p) {
    const auto& identifier = target.applicationIdentifier();
    return target.kind() == ItemCustomizationTarget::Kind::application && identifier &&
           identifier->kind() == ApplicationCustomizationIdentifier::Kind::filePath &&
           identifier->value() == p.sourcePath;
}

// The icon slot of an appearance, writable when the customization is.
template <typename Customization> auto& iconSlot(Customization& customization, ItemCustomizationAppearance appearance) {
    // One function serves reading and writing: the result is a const reference when the
    // customization is const. The all case leaves the switch and shares the final return.
    switch (appearance) {
    case ItemCustomizationAppearance::light:
        return customization.lightIcon;
    case ItemCustomizationAppearance::dark:
        return customization.darkIcon;
    case ItemCustomizationAppearance::all:
        break;
    }
    return customization.allIcon;
}

} // namespace

CustomIconAssetReference CustomIconAssetReference::decode(KeyedDecoder& decoder) {
    CustomIconAssetReference reference;
    reference.id = decoder.decode<Uuid>("id");
    reference.format = decoder.decode<CustomIconAssetFormat>("format");
    const bool squircle = decoder.decodeIfPresent<bool>("squircleScale").value_or(false);
    // The icon format never carries the scale flag: a stored true is read as false. The format
    // therefore has to be read before this line.
    reference.squircleScale = squircle && reference.format != CustomIconAssetFormat::icon;
    return reference;
}

void CustomIconAssetReference::encode(KeyedEncoder& encoder) const {
    encoder.encode("id", id);
    encoder.encode("format", format);
    encoder.encode("squircleScale", squircleScale);
}

// Each factory sets the kind together with the fields of that kind and leaves the others at their
// defaults, so readers must look at the kind first.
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

std::string ItemCustomizationTarget::description() const {
    switch (kind_) {
    case Kind::paletteItem:
        return "palette:" + paletteID_.uuidString() + ":item:" + itemID_.uuidString();
    case Kind::application:
        // The dereference relies on the application factory having stored an identifier along with
        // the kind.
        return "application:" + application_->description();
    case Kind::customApplication:
        return "customApplication:" + customApplication_;
    }
    return {};
}

ItemCustomizationTarget ItemCustomizationTarget::decode(KeyedDecoder& decoder) {
    const auto present =
        std::count_if(kTargetKeys.begin(), kTargetKeys.end(), [&](const char* key) { return decoder.contains(key); });
    // The key's presence is what tells the kind, so it must be unambiguous: no known key fails,
    // and so do "application" and "customApplication" together. Keys outside the three are not
    // counted.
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
    // Exactly one known key is present and the other two have been ruled out, so this one needs no
    // test.
    const KeyedDecoder nested = decoder.nestedDecoder("customApplication");
    return customApplication(nested.decode<std::string>(kUnnamedValueKey));
}

void ItemCustomizationTarget::encode(KeyedEncoder& encoder) const {
    // The nested encoder gets the outer path extended by the kind's key, so that its location
    // matches where the dictionary is finally put. An application target becomes {"application":
    // {"_0": identifier}}.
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
        nested.encode(kUnnamedValueKey, customApplication_);
        break;
    }
    encoder.encode(kTargetKeys[static_cast<std::size_t>(kind_)], PlistValue(nested.takeDictionary()));
}

// Looks for the appearance's own entry, then the one for "all", then answers false. With "all"
// true and "dark" false, light gives true and dark gives false: a stored false still wins over the
// general entry.
bool ItemCustomization::existingIconSquircleScale(ItemCustomizationAppearance appearance) const {
    if (auto found = existingIconSquircleScales.find(std::string(rawValue(appearance)));
        found != existingIconSquircleScales.end()) {
        return found->second;
    }
    if (auto all = existingIconSquircleScales.find("all"); all != existingIconSquircleScales.end()) {
        return all->second;
    }
    return false;
}

// Collects from the target's identifier and its aliases alike. An application targeted by file
// path thus contributes nothing itself but can still answer the bundle identifiers among its
// aliases; targets of other kinds answer an empty set.
std::set<std::string> ItemCustomization::applicationBundleIdentifiers() const {
    std::set<std::string> identifiers;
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

// Reports the name and the icons that are set. A custom label is not among them, although isEmpty
// does take it into account.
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

// The id, the target and the running-application provenance do not count: a record holding nothing
// else is empty. Cleared fields and aliases do count, even without a name or icon.
bool ItemCustomization::isEmpty() const {
    return !customName && !customLabel && !allIcon && !lightIcon && !darkIcon && existingIconSquircleScales.empty() &&
           explicitlyClearedFields.empty() && applicationIdentityAliases.empty();
}

const std::optional<CustomIconAssetReference>&
ItemCustomization::iconReference(ItemCustomizationAppearance appearance) const {
    return iconSlot(*this, appearance);
}

// Goes through a set, so marking a field twice leaves one entry, unmarking an absent field changes
// nothing, and the list returns to canonical order.
void ItemCustomization::setFieldExplicitlyCleared(bool cleared, ItemCustomizationField field) {
    std::set<ItemCustomizationField> fields(explicitlyClearedFields.begin(), explicitlyClearedFields.end());
    if (cleared) {
        fields.insert(field);
    } else {
        fields.erase(field);
    }
    explicitlyClearedFields = canonicalFields(fields);
}

void ItemCustomization::setIconReference(std::optional<CustomIconAssetReference> reference,
                                         ItemCustomizationAppearance appearance) {
    // Only an application target remembers that its icon was removed; for other kinds removal just
    // empties the slot. Setting an icon takes the mark away, so a field is not both set and marked
    // as cleared by this call.
    const bool clearsApplicationIcon = !reference && target.kind() == ItemCustomizationTarget::Kind::application;
    iconSlot(*this, appearance) = std::move(reference);
    setFieldExplicitlyCleared(clearsApplicationIcon, iconField(appearance));
}

// The id and target are read strictly because nothing can stand in for them. The remaining fields
// are read leniently, so one bad icon or label does not cost the whole record.
ItemCustomization ItemCustomization::decode(KeyedDecoder& decoder) {
    ItemCustomization customization;
    customization.id = decoder.decode<Uuid>("id");
    customization.target = decoder.decode<ItemCustomizationTarget>("target");
    customization.customName =
        decoder.decodeOptionalIgnoringErrors<std::string>("customName", "ItemCustomization.customName");
    // An empty name counts as no name; otherwise customizedFields would report it and isEmpty
    // would answer false.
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
    auto cleared = decoder.decodeElementsIgnoringErrors<ItemCustomizationField>(
        "explicitlyClearedFields", "ItemCustomization.explicitlyClearedFields");
    auto aliases = decoder.decodeElementsIgnoringErrors<ApplicationCustomizationIdentifier>(
        "applicationIdentityAliases", "ItemCustomization.applicationIdentityAliases");
    const auto label =
        decoder.decodeOptionalIgnoringErrors<FolderLabelColor>("customLabel", "ItemCustomization.customLabel");
    const auto provenance = decoder.decodeOptionalIgnoringErrors<RunningApplicationCustomizationProvenance>(
        "runningApplicationProvenance", "ItemCustomization.runningApplicationProvenance");

    const auto kind = customization.target.kind();
    // Only palette items keep a label; one stored with an application target is read and then
    // dropped.
    if (kind == ItemCustomizationTarget::Kind::paletteItem) {
        customization.customLabel = label;
    }
    if (provenance && provenanceAdmitted(customization.target, *provenance)) {
        customization.runningApplicationProvenance = provenance;
    }
    if (kind == ItemCustomizationTarget::Kind::application) {
        std::set<ItemCustomizationField> fields(cleared.elements.begin(), cleared.elements.end());
        // A field that has a value cannot also be cleared: stored marks for lightIcon and darkIcon
        // with a readable light icon leave darkIcon only. This has to follow the reading of the
        // name and icons, which customizedFields looks at. An icon that could not be read does not
        // count as set, so its mark stays.
        for (const auto field : customization.customizedFields()) {
            fields.erase(field);
        }
        customization.explicitlyClearedFields = canonicalFields(fields);
        // Aliases are kept for application targets only, and are checked against the target's own
        // identifier, which such a target holds.
        customization.applicationIdentityAliases =
            admittedAliases(*customization.target.applicationIdentifier(), aliases.elements);
    }
    return customization;
}

// Absent optional values are left out, while the scales, cleared fields and aliases are written
// even when empty. Nothing is filtered by target here: a label set on an application is written,
// but does not survive the next decode.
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
