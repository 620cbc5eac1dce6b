/*
 * Orders templates, matches and numbers their names, carries their customizations over to a
 * palette, and reads and writes them. All name handling goes through one normalization, so
 * matching and the keys used for numbering work from the same text. `uniqueName` gathers the keys
 * of the existing names and leaves the search to PaletteTemplateFreeNames. Customizations refer to
 * items by identifier, so carrying them over first needs a map from template items to palette
 * items.
 */
#include "model/templates/palette_template.h"

#include <algorithm>
#include <map>
#include <memory>

#include "foundation/text/text.h"
#include "model/placement/normalized_name.h"
#include "model/templates/palette_template_free_names.h"

namespace zelmar {

namespace {

std::string normalizedTemplateName(std::string_view name) {
    return normalizedName(name, kPaletteTemplateNameLimit);
}

// The identifier breaks ties because `std::sort` does not keep the order of equivalent elements;
// without it, templates with equal names could change places from one sort to the next.
bool precedes(const PaletteTemplate& a, const PaletteTemplate& b) {
    const std::weak_ordering byName = localizedStandardCompare(a.name, b.name);
    if (byName != std::weak_ordering::equivalent) {
        return byName == std::weak_ordering::less;
    }
    return a.id.uuidString() < b.id.uuidString();
}

} // namespace

void PaletteTemplate::sortByName(std::vector<PaletteTemplate>& templates) {
    std::sort(templates.begin(), templates.end(), precedes);
}

std::optional<PaletteTemplate> PaletteTemplate::existingTemplate(std::string_view name,
                                                                 const std::vector<PaletteTemplate>& templates,
                                                                 const std::optional<Uuid>& excluding) {
    // Sorting pointers leaves the caller's vector in its order and copies no template except the
    // one returned.
    std::vector<const PaletteTemplate*> ordered;
    ordered.reserve(templates.size());
    for (const PaletteTemplate& candidate : templates) {
        ordered.push_back(&candidate);
    }
    std::sort(ordered.begin(), ordered.end(), [](const auto* a, const auto* b) { return precedes(*a, *b); });
    const std::string wanted = normalizedTemplateName(name);
    for (const PaletteTemplate* candidate : ordered) {
        // An empty `excluding` is unequal to every identifier, so by default no template is
        // skipped.
        if (candidate->id != excluding &&
            equalsIgnoringCaseAndDiacritics(normalizedTemplateName(candidate->name), wanted)) {
            return *candidate;
        }
    }
    return std::nullopt;
}

bool PaletteTemplate::isNameTaken(std::string_view name, const std::vector<PaletteTemplate>& templates) {
    return existingTemplate(name, templates).has_value();
}

std::string PaletteTemplate::uniqueName(std::string_view name, const std::vector<PaletteTemplate>& templates) {
    // Names that match share one key: "Work" and "work" take up a single entry.
    std::set<std::string> takenKeys;
    for (const PaletteTemplate& candidate : templates) {
        takenKeys.insert(nameKey(candidate.name));
    }
    return uniqueNameAmongKeys(name, takenKeys);
}

std::string PaletteTemplate::nameKey(std::string_view name) {
    return foldedCaseAndDiacritics(normalizedTemplateName(name));
}

std::string PaletteTemplate::uniqueNameAmongKeys(std::string_view name, const std::set<std::string>& takenKeys) {
    // The finder lives for this one call, so the numbers it has tried are forgotten; handing out
    // many names in a row is cheaper with one PaletteTemplateFreeNames kept across them.
    return PaletteTemplateFreeNames([&](const std::string& key) { return takenKeys.contains(key); }).uniqueName(name);
}

std::set<CustomIconAssetReference> PaletteTemplate::customIconAssetReferences() const {
    std::set<CustomIconAssetReference> references;
    for (const ItemCustomization& customization : itemCustomizations) {
        // Each of the three icons is optional, and the set keeps an asset used in several places
        // once.
        for (const auto* icon : {&customization.allIcon, &customization.lightIcon, &customization.darkIcon}) {
            if (*icon) {
                references.insert(**icon);
            }
        }
    }
    return references;
}

std::vector<ItemCustomization> PaletteTemplate::customizationsForPalette(const PaletteConfiguration& palette) const {
    std::map<Uuid, Uuid> paletteItemFor;
    // The pointer must be held in a variable: for settings kept in stored form it is the sole
    // owner of the decoded object, and `items` refers into it.
    const std::shared_ptr<const PaletteTemplateSettings> decoded = settings.decoded();
    const auto& items = decoded->items;
    // The shorter list sets the limit: with three template items and two palette items, the third
    // item's customizations find no partner and are dropped.
    const std::size_t paired = std::min(items.size(), palette.items.size());
    for (std::size_t index = 0; index < paired; ++index) {
        // If an identifier occurs twice among the template's items, `emplace` keeps the first
        // pairing.
        paletteItemFor.emplace(items[index].id, palette.items[index].id);
    }
    std::vector<ItemCustomization> carried;
    for (const ItemCustomization& customization : itemCustomizations) {
        if (customization.target.kind() != ItemCustomizationTarget::Kind::paletteItem) {
            continue;
        }
        const auto found = paletteItemFor.find(customization.target.itemID());
        if (found == paletteItemFor.end()) {
            continue;
        }
        ItemCustomization copy = customization;
        // The copy gets its own identifier and target while the template's entry stays as it was,
        // so one template can be applied to many palettes.
        copy.id = Uuid::random();
        copy.target = ItemCustomizationTarget::paletteItem(palette.id, found->second);
        carried.push_back(std::move(copy));
    }
    return carried;
}

PaletteTemplate PaletteTemplate::decode(KeyedDecoder& decoder) {
    PaletteTemplate decoded;
    decoded.id = decoder.decode<Uuid>("id");
    decoded.name = normalizedTemplateName(decoder.decode<std::string>("name"));
    // Read in full, which fails the template as a bad value must, then held as stored if it can be.
    PaletteTemplateSettings settings = decoder.decode<PaletteTemplateSettings>("settings");
    // The raw value can be dereferenced because decoding the same required key has just succeeded;
    // a missing key would have thrown there.
    decoded.settings = LazyTemplateSettings::reading(std::move(settings), *decoder.rawValue("settings"));
    decoded.itemCustomizations = decoder.decodeIfPresent<std::vector<ItemCustomization>>("itemCustomizations")
                                     .value_or(std::vector<ItemCustomization>{});
    return decoded;
}

void PaletteTemplate::encode(KeyedEncoder& encoder) const {
    encoder.encode("id", id);
    encoder.encode("name", name);
    // Both branches write the same value for the same settings, as a stored form is kept only if
    // encoding would reproduce it; this one just saves the decoding.
    if (const PlistValue* stored = settings.storedForm()) {
        encoder.encode("settings", *stored);
    } else {
        encoder.encode("settings", *settings.decoded());
    }
    encoder.encode("itemCustomizations", itemCustomizations);
}

} // namespace zelmar
