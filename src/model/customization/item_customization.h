#pragma once

// ItemCustomization: what the user changed about how one palette item or one application looks
// (a name, a label colour, custom icons per appearance, whether the item's own icon is shrunk into
// the rounded-square frame), kept by the settings store and carried by palette templates.
//
// Reading is lenient except for "id" and "target", which reject the whole record: every other
// field that cannot be read is logged on the storage logger and read as absent or empty, and each
// bad element of the two lists is logged and skipped. After reading, the record's invariants hold:
// a label only on a palette-item target; cleared fields and aliases only on an application target,
// cleared fields never naming a field that holds a value and kept in canonical order, aliases
// never of kind file path, never the target's own identifier and without repeats; a provenance only
// for a path-identified application whose path it names. Writing stores the keys in a fixed order,
// the two lists and the squircle map always, the optional fields when present.
// A plain value; equality compares every field.

#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "foundation/shared_optional.h"
#include "foundation/uuid.h"
#include "model/customization/running_application_customization_provenance.h"
#include "model/items/application_customization_identity.h"
#include "model/items/folder_label_color.h"

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

namespace zelmar {

enum class CustomIconAssetFormat { png, icns, icon };
enum class ItemCustomizationField { customName, allIcon, lightIcon, darkIcon };
enum class ItemCustomizationAppearance { all, light, dark };
// Whether a field carries the mark that it was cleared on purpose, which keeps a merge from filling
// it again.
enum class ClearMark { removed, recorded };

inline constexpr RawValueCase<CustomIconAssetFormat> kCustomIconAssetFormatRawValues[] = {
    {CustomIconAssetFormat::png, "png"}, {CustomIconAssetFormat::icns, "icns"}, {CustomIconAssetFormat::icon, "icon"}};
constexpr std::span<const RawValueCase<CustomIconAssetFormat>> rawValueTable(CustomIconAssetFormat) {
    return kCustomIconAssetFormatRawValues;
}
inline constexpr RawValueCase<ItemCustomizationField> kItemCustomizationFieldRawValues[] = {
    {ItemCustomizationField::customName, "customName"},
    {ItemCustomizationField::allIcon, "allIcon"},
    {ItemCustomizationField::lightIcon, "lightIcon"},
    {ItemCustomizationField::darkIcon, "darkIcon"}};
constexpr std::span<const RawValueCase<ItemCustomizationField>> rawValueTable(ItemCustomizationField) {
    return kItemCustomizationFieldRawValues;
}
inline constexpr RawValueCase<ItemCustomizationAppearance> kItemCustomizationAppearanceRawValues[] = {
    {ItemCustomizationAppearance::all, "all"},
    {ItemCustomizationAppearance::light, "light"},
    {ItemCustomizationAppearance::dark, "dark"}};
constexpr std::span<const RawValueCase<ItemCustomizationAppearance>> rawValueTable(ItemCustomizationAppearance) {
    return kItemCustomizationAppearanceRawValues;
}

// One imported icon asset. `squircleScale` is always false for Icon Composer documents.
struct CustomIconAssetReference {
    Uuid id;
    CustomIconAssetFormat format = CustomIconAssetFormat::png;
    bool squircleScale = false;

    static CustomIconAssetReference decode(KeyedDecoder& decoder);
    void encode(KeyedEncoder& encoder) const;
    bool operator==(const CustomIconAssetReference&) const = default;
    auto operator<=>(const CustomIconAssetReference&) const = default;
};

// What a customization applies to: one pinned item of one palette, an application by identity, or
// an application carrying a custom application identifier. Stored as a record with exactly one of
// the keys "paletteItem", "application", "customApplication".
class ItemCustomizationTarget {
public:
    enum class Kind { paletteItem, application, customApplication };

    // A palette-item target with nil identifiers, until a real one is assigned.
    ItemCustomizationTarget() = default;

    static ItemCustomizationTarget paletteItem(const Uuid& paletteID, const Uuid& itemID);
    static ItemCustomizationTarget application(ApplicationCustomizationIdentifier identifier);
    static ItemCustomizationTarget customApplication(std::string identifier);

    Kind kind() const { return kind_; }
    // Palette-item targets only (nil UUIDs otherwise).
    const Uuid& paletteID() const { return paletteID_; }
    const Uuid& itemID() const { return itemID_; }
    // Application targets only.
    const SharedOptional<ApplicationCustomizationIdentifier>& applicationIdentifier() const { return application_; }
    // Custom-application targets only; empty otherwise.
    const std::string& customApplicationIdentifier() const;

    // "palette:<uuid>:item:<uuid>", "application:<identifier>", "customApplication:<text>".
    std::string description() const;

    static ItemCustomizationTarget decode(KeyedDecoder& decoder);
    void encode(KeyedEncoder& encoder) const;
    bool operator==(const ItemCustomizationTarget&) const = default;

private:
    // Every cell holds a target, nearly always of a pinned item: what only the other kinds hold is
    // shared, so that a target takes little more than its two identifiers.
    Kind kind_ = Kind::paletteItem;
    Uuid paletteID_;
    Uuid itemID_;
    SharedOptional<ApplicationCustomizationIdentifier> application_;
    SharedOptional<std::string> customApplication_;
};

struct ItemCustomization {
    Uuid id;
    ItemCustomizationTarget target;
    std::optional<std::string> customName;
    std::optional<FolderLabelColor> customLabel;
    std::optional<CustomIconAssetReference> allIcon;
    std::optional<CustomIconAssetReference> lightIcon;
    std::optional<CustomIconAssetReference> darkIcon;
    std::map<std::string, bool> existingIconSquircleScales;
    std::vector<ItemCustomizationField> explicitlyClearedFields;
    std::vector<ApplicationCustomizationIdentifier> applicationIdentityAliases;
    std::optional<RunningApplicationCustomizationProvenance> runningApplicationProvenance;

    // The appearance's own entry of the squircle map, else the "all" entry, else false.
    bool existingIconSquircleScale(ItemCustomizationAppearance appearance) const;
    // The bundle identifiers among an application target's identifier and aliases.
    std::set<std::string> applicationBundleIdentifiers() const;
    std::set<ItemCustomizationField> customizedFields() const;
    // The references held by the three icon slots; one used in two slots counts once.
    std::set<CustomIconAssetReference> iconReferences() const;
    // No name, label, icon, squircle entry, cleared field or alias; id, target and provenance do not count.
    bool isEmpty() const;

    const std::optional<CustomIconAssetReference>& iconReference(ItemCustomizationAppearance appearance) const;
    // Adds or removes the mark and keeps the list in canonical order.
    void setFieldExplicitlyCleared(ClearMark mark, ItemCustomizationField field);
    // Stores the reference; clearing an application's icon records the clear, anything else removes it.
    void setIconReference(std::optional<CustomIconAssetReference> reference, ItemCustomizationAppearance appearance);
    // Keeps the provenance only for an application identified by the very path it names.
    void setRunningApplicationProvenance(std::optional<RunningApplicationCustomizationProvenance> provenance);
    // Removes the aliases that are members of the set; the others keep their order.
    void removeApplicationIdentityAliases(const std::unordered_set<ApplicationCustomizationIdentifier>& identifiers);
    // Appends each candidate in order unless it is a file path, the target's identifier or an alias
    // already, or a bundle identifier other than one the record already names, so that at most one
    // bundle identifier survives.
    void addApplicationIdentityAliases(std::span<const ApplicationCustomizationIdentifier> candidates);
    // Keys the record by the identifier with the admitted candidates as its only aliases and no
    // provenance; name, label, icons, squircle map and cleared fields stay.
    void retargetToApplication(ApplicationCustomizationIdentifier identifier,
                               std::span<const ApplicationCustomizationIdentifier> candidates);
    // Fills what this record lacks from `other`, never overwriting a value and never filling a
    // field cleared here: the label (palette items only), the name, squircle entries and icon
    // slots, taking the other's clear mark where it has no value. Id, target, aliases and
    // provenance stay.
    void mergeMissingFields(const ItemCustomization& other);
    // A new record for `newTarget` carrying this one's name, icons and squircle map, and what the
    // new target admits of its label, cleared fields, aliases and provenance. Each icon takes the
    // id and format of its replacement, looked up by asset id, when there is one; its squircle
    // flag stays, except for Icon Composer documents, which never have one.
    ItemCustomization copyForTarget(const Uuid& newID, const ItemCustomizationTarget& newTarget,
                                    const std::map<Uuid, CustomIconAssetReference>& replacements) const;

    static ItemCustomization decode(KeyedDecoder& decoder);
    void encode(KeyedEncoder& encoder) const;
    bool operator==(const ItemCustomization&) const = default;
};

} // namespace zelmar

template <> struct std::hash<zelmar::CustomIconAssetReference> {
    std::size_t operator()(const zelmar::CustomIconAssetReference& reference) const noexcept;
};
template <> struct std::hash<zelmar::ItemCustomizationTarget> {
    std::size_t operator()(const zelmar::ItemCustomizationTarget& target) const noexcept;
};
