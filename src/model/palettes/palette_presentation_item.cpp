#include "model/palettes/palette_presentation_item.h"

#include "foundation/text/text.h"

#include <type_traits>

namespace zelmar {

namespace {

bool isResolvedApplication(const ResolvedItem& resolved) {
    return resolved.item.kind == PaletteItemKind::app && resolved.status == ResolvedItem::Status::resolved;
}

} // namespace

std::optional<PaletteItem> PalettePresentationItem::paletteItem() const {
    return std::visit(
        [](const auto& value) -> std::optional<PaletteItem> {
            using Value = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, File>) {
                return value.resolved.item;
            } else if constexpr (std::is_same_v<Value, RunningApplication>) {
                return value.backingItem ? std::optional(value.backingItem->item) : std::nullopt;
            } else if constexpr (std::is_same_v<Value, SavedApplication>) {
                return std::nullopt;
            } else {
                return value.item;
            }
        },
        content);
}

bool PalettePresentationItem::isRunningOrSavedApplication() const {
    return std::holds_alternative<RunningApplication>(content) || std::holds_alternative<SavedApplication>(content);
}

std::optional<std::string> PalettePresentationItem::applicationBundleIdentifier() const {
    if (const auto* running = std::get_if<RunningApplication>(&content)) {
        return running->application.id.bundleIdentifier;
    }
    if (const auto* saved = std::get_if<SavedApplication>(&content)) {
        return saved->descriptor.bundleIdentifier;
    }
    return std::nullopt;
}

std::optional<std::string> PalettePresentationItem::effectiveApplicationClaimKey() const {
    if (applicationClaimKey) {
        return applicationClaimKey;
    }
    const auto identity = applicationGroupingIdentifier();
    if (!identity) {
        return std::nullopt;
    }
    if (identity->isCustom()) {
        return identity->claimKey();
    }
    if (const auto* file = std::get_if<File>(&content)) {
        return file->resolved.applicationBundleIdentifier;
    }
    if (const auto* running = std::get_if<RunningApplication>(&content)) {
        if (running->application.id.bundleIdentifier) {
            return running->application.id.bundleIdentifier;
        }
        return running->backingItem ? running->backingItem->applicationBundleIdentifier : std::nullopt;
    }
    return applicationBundleIdentifier();
}

std::optional<Url> PalettePresentationItem::applicationURL() const {
    if (const auto* file = std::get_if<File>(&content)) {
        return isResolvedApplication(file->resolved) ? std::optional(file->resolved.url) : std::nullopt;
    }
    if (const auto* running = std::get_if<RunningApplication>(&content)) {
        if (running->application.bundleURL) {
            return running->application.bundleURL;
        }
        return running->backingItem ? std::optional(running->backingItem->url) : std::nullopt;
    }
    if (const auto* saved = std::get_if<SavedApplication>(&content)) {
        return saved->descriptor.bundleURL;
    }
    return std::nullopt;
}

std::optional<ApplicationGroupingIdentifier> PalettePresentationItem::applicationGroupingIdentifier() const {
    if (const auto* file = std::get_if<File>(&content)) {
        if (file->resolved.item.kind != PaletteItemKind::app) {
            return std::nullopt;
        }
        return ApplicationGroupingIdentifier::make(file->resolved.applicationBundleIdentifier,
                                                   file->resolved.applicationCustomizationOverride);
    }
    if (const auto* running = std::get_if<RunningApplication>(&content)) {
        return ApplicationGroupingIdentifier::make(running->application.id.bundleIdentifier,
                                                   running->application.applicationCustomizationOverride);
    }
    if (const auto* saved = std::get_if<SavedApplication>(&content)) {
        return ApplicationGroupingIdentifier::bundle(lowercased(saved->descriptor.bundleIdentifier));
    }
    return std::nullopt;
}

std::string PalettePresentationItem::defaultTitle() const {
    if (const auto* file = std::get_if<File>(&content)) {
        return file->resolved.displayName;
    }
    if (const auto* running = std::get_if<RunningApplication>(&content)) {
        return running->application.localizedName;
    }
    if (const auto* saved = std::get_if<SavedApplication>(&content)) {
        return saved->descriptor.localizedName;
    }
    return {};
}

} // namespace zelmar
