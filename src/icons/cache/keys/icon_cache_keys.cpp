/*
 * Composes the strings under which the icon cache files its entries. Small component functions fix
 * how a size, flag, appearance or identity is spelled, and the key functions join them behind a
 * prefix that keeps one kind apart from another. Changing a spelling in one place changes each key
 * built from it, so code that composes or searches for keys must go through these functions.
 */
#include "icons/cache/keys/icon_cache_keys.h"

#include "foundation/coding/raw_value.h"
#include "foundation/double_description.h"
#include "icons/sources/drawing/icon_drawing.h"

#include <bit>
#include <cstdint>

namespace zelmar {

namespace {

// Tells apart launches of the same application; content that is not a running application gives 0.
std::uint64_t launchOrdinalOf(const PalettePresentationItem& cell) {
    const auto* running = std::get_if<PalettePresentationItem::RunningApplication>(&cell.content.value());
    return running ? running->application->launchOrdinal : 0;
}

// The quotes keep a missing value apart from a present one with the same letters: nil against
// Optional("nil").
std::string optionalText(const std::optional<std::string>& value) {
    return value ? "Optional(\"" + *value + "\")" : std::string("nil");
}

} // namespace

// Writing the bit pattern avoids rounding, so two sizes share a key only when iconSide gives the
// same double: 0.5 and 1 do, 32 and 32.01 do not.
std::string sizeComponent(double size) {
    return std::to_string(std::bit_cast<std::uint64_t>(iconSide(size)));
}

std::string scaleComponent(double scale) {
    return doubleDescription(scale);
}

std::string flagComponent(bool flag) {
    return flag ? "true" : "false";
}

std::string appearanceName(ItemCustomizationAppearance appearance) {
    return std::string(rawValue(appearance));
}

std::string identityText(const RunningApplicationIdentity& identity) {
    return "RunningApplicationIdentity(bundleIdentifier: " + optionalText(identity.bundleIdentifier) +
           ", processIdentifier: " + std::to_string(identity.processIdentifier) + ", applicationSerialNumber: " +
           (identity.applicationSerialNumber ? "Optional(" + identity.applicationSerialNumber->description() + ")"
                                             : std::string("nil")) +
           ", workspaceApplicationIdentifier: " +
           optionalText(identity.workspaceApplicationIdentifier
                            ? std::optional(identity.workspaceApplicationIdentifier->uuidString())
                            : std::nullopt) +
           ")";
}

std::string presentationKey(const PalettePresentationItem& cell) {
    const PalettePresentationItemID& id = cell.id;
    // The kind decides which accessor may be dereferenced; each one is read only under its own
    // kind.
    switch (id.kind()) {
    case PalettePresentationItemID::Kind::paletteItem:
        return "item:" + id.paletteItemID()->uuidString();
    case PalettePresentationItemID::Kind::runningApplication:
        return "process:" + identityText(*id.runningApplicationIdentity()) + ":" +
               std::to_string(launchOrdinalOf(cell));
    case PalettePresentationItemID::Kind::applicationBundle:
        return "bundle:" + *id.applicationText() + ":" + std::to_string(launchOrdinalOf(cell));
    case PalettePresentationItemID::Kind::customApplication:
        return "customApp:" + *id.applicationText() + ":" + std::to_string(launchOrdinalOf(cell));
    case PalettePresentationItemID::Kind::minimizedWindow:
        return "window:" + id.minimizedWindowID()->generation.uuidString();
    case PalettePresentationItemID::Kind::handoff:
        break;
    }
    // Handoff is decided by the content, not the id. With bundle identifier "com.example.notes"
    // the key is "handoff:com.example.notes"; without one the application's name takes its place.
    // Cells lacking the descriptor share the bare key.
    if (const auto* handoff = std::get_if<PalettePresentationItem::Handoff>(&cell.content.value())) {
        return "handoff:" +
               handoff->descriptor.applicationBundleIdentifier.value_or(handoff->descriptor.applicationName);
    }
    return "handoff";
}

std::string activeCustomIconKey(const std::string& presentationKey, ItemCustomizationAppearance appearance) {
    return presentationKey + "#custom:" + appearanceName(appearance);
}

// Uses only the last component of the location, so moving the asset folder leaves the key as it
// was, while a renamed file gets a new one.
std::string customIconAssetKey(const CustomIconAssetReference& reference, const Url& fileURL) {
    return "#userCustomIcon:" + reference.id.uuidString() + ":" + std::string(rawValue(reference.format)) + ":" +
           fileURL.lastPathComponent();
}

std::string trashArtworkKey(bool isFull, bool isDark) {
    return std::string(isFull ? "#systemTrashFull" : "#systemTrashEmpty") + (isDark ? ":dark" : "");
}

// The order is the order of preference: callers try the candidates from the front. The result is
// empty without a customization or when neither icon is set.
std::vector<CustomIconAssetReference> customIconCandidates(const ItemCustomization* customization,
                                                           ItemCustomizationAppearance appearance) {
    std::vector<CustomIconAssetReference> candidates;
    if (!customization) {
        return candidates;
    }
    if (const std::optional<CustomIconAssetReference>& own = customization->iconReference(appearance)) {
        candidates.push_back(*own);
    }
    // When both references are equal only one is kept, so the same asset is not tried twice.
    if (customization->allIcon &&
        std::find(candidates.begin(), candidates.end(), *customization->allIcon) == candidates.end()) {
        candidates.push_back(*customization->allIcon);
    }
    return candidates;
}

} // namespace zelmar
