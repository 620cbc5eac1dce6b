/*
 * Answers questions about a displayed cell by looking at which alternative its content variant
 * holds: the pinned item behind it, its application's location, title and identity, and the key
 * for its claims. An explicit applicationClaimKey takes precedence over anything derived from the
 * content. Without one, the identity is built from the bundle identifier in the content and the
 * custom identifier, and the claim key and the pinned-or-claimed test build on that identity. The
 * cell's ID is a variant too, and its text and hash depend on the alternative held.
 */
#include "model/palettes/palette_presentation_item.h"

#include "foundation/text/text.h"

#include <fmt/format.h>

#include <type_traits>

namespace zelmar {

namespace {

using Identifier = ApplicationGroupingIdentifier;
using Cell = PalettePresentationItem;

bool isResolvedApplication(const ResolvedItem& resolved) {
    return resolved.item.kind == PaletteItemKind::app && resolved.status == ResolvedItem::Status::resolved;
}

// The shifts of the seed make the result depend on the order of the two arguments. The arithmetic
// is unsigned, so overflow wraps around and is well defined.
std::size_t mixed(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// A missing bundle identifier prints as nil, while a missing serial number or workspace identifier
// is left out with its comma. An identity with only process 512 gives "nil, 512".
std::string identityDescription(const RunningApplicationIdentity& identity) {
    return fmt::format(
        "{}, {}{}{}", identity.bundleIdentifier.value_or("nil"), identity.processIdentifier,
        identity.applicationSerialNumber ? ", " + identity.applicationSerialNumber->description() : "",
        identity.workspaceApplicationIdentifier ? ", " + identity.workspaceApplicationIdentifier->uuidString() : "");
}

// The bundle identifier as the cell's content records it, letter case kept.
std::optional<std::string> contentBundleIdentifier(const PalettePresentationItem::Content& content) {
    if (const auto* file = std::get_if<Cell::File>(&content)) {
        // A file cell can also hold a document or folder, so an identifier is reported only for
        // items of kind app.
        return file->resolved.item.kind == PaletteItemKind::app ? file->resolved.applicationBundleIdentifier
                                                                : std::nullopt;
    }
    if (const auto* running = std::get_if<Cell::RunningApplication>(&content)) {
        // The running process's own identifier wins; the pinned item behind it fills in only when
        // the process has none.
        if (running->application.id.bundleIdentifier) {
            return running->application.id.bundleIdentifier;
        }
        return running->backingItem ? running->backingItem->applicationBundleIdentifier : std::nullopt;
    }
    if (const auto* saved = std::get_if<Cell::SavedApplication>(&content)) {
        return saved->descriptor.bundleIdentifier;
    }
    return std::nullopt;
}

} // namespace

std::optional<Uuid> PalettePresentationItemID::paletteItemID() const {
    const Uuid* id = std::get_if<Uuid>(&payload_);
    return id ? std::optional(*id) : std::nullopt;
}

// The text names the alternative and then its value, as in applicationBundle("com.example.app").
// The last branch takes every alternative not tested before it, so a new one with a description()
// would compile and be printed as a minimized window unless it gets its own branch.
std::string PalettePresentationItemID::description() const {
    return std::visit(
        [](const auto& value) -> std::string {
            using Value = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, Uuid>) {
                return "paletteItem(" + value.uuidString() + ")";
            } else if constexpr (std::is_same_v<Value, RunningApplicationIdentity>) {
                return "runningApplication(" + identityDescription(value) + ")";
            } else if constexpr (std::is_same_v<Value, ApplicationBundle>) {
                return "applicationBundle(\"" + value.bundleIdentifier + "\")";
            } else if constexpr (std::is_same_v<Value, CustomApplication>) {
                return "customApplication(\"" + value.identifier + "\")";
            } else if constexpr (std::is_same_v<Value, Handoff>) {
                return "handoff";
            } else {
                return "minimizedWindow(" + value.description() + ")";
            }
        },
        payload_);
}

// Equal IDs hold the same alternative with the same value, so they hash alike.
std::size_t PalettePresentationItemID::hash() const {
    const std::size_t payload = std::visit(
        [](const auto& value) -> std::size_t {
            using Value = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, ApplicationBundle>) {
                return std::hash<std::string>{}(value.bundleIdentifier);
            } else if constexpr (std::is_same_v<Value, CustomApplication>) {
                return std::hash<std::string>{}(value.identifier);
            } else if constexpr (std::is_same_v<Value, Handoff>) {
                // This alternative adds no value to the hash; the variant index mixed in below
                // tells it apart.
                return 0;
            } else {
                // The remaining alternatives need a std::hash specialization of their own; without
                // one this does not compile.
                return std::hash<Value>{}(value);
            }
        },
        payload_);
    // Mixing in the index separates alternatives that carry the same text: a bundle identifier and
    // a custom identifier both reading "com.example.app" have equal payload hashes but different
    // indexes.
    return mixed(payload_.index(), payload);
}

// Returns a pointer into this cell's content, not a copy. It is valid only while the cell exists
// and its content is not replaced. Null means that no pinned item stands behind the cell, as with
// a running application without a backing item.
const PaletteItem* PalettePresentationItem::pinnedItem() const {
    return std::visit(
        [](const auto& value) -> const PaletteItem* {
            using Value = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, File>) {
                return &value.resolved.item;
            } else if constexpr (std::is_same_v<Value, RunningApplication>) {
                return value.backingItem ? &value.backingItem->item : nullptr;
            } else if constexpr (std::is_same_v<Value, Divider> || std::is_same_v<Value, Spacer> ||
                                 std::is_same_v<Value, Trash> || std::is_same_v<Value, Shortcut>) {
                return &value.item;
            } else {
                return nullptr;
            }
        },
        content);
}

// Copies the item, so the result may outlive the cell, unlike the pointer from pinnedItem().
std::optional<PaletteItem> PalettePresentationItem::paletteItem() const {
    const PaletteItem* item = pinnedItem();
    return item ? std::optional(*item) : std::nullopt;
}

// Covers the two alternatives that carry a resolution. Like pinnedItem(), it points into the
// content and shares its lifetime.
const ResolvedItem* PalettePresentationItem::resolvedItem() const {
    if (const auto* file = std::get_if<File>(&content)) {
        return &file->resolved;
    }
    if (const auto* running = std::get_if<RunningApplication>(&content)) {
        return running->backingItem ? &*running->backingItem : nullptr;
    }
    return nullptr;
}

bool PalettePresentationItem::isRunningOrSavedApplication() const {
    return isRunningApplication() || isSavedApplication();
}

// Narrower than contentBundleIdentifier: it gives nothing for a file cell, even one showing an
// application, and does not fall back to the backing item of a running application that lacks an
// identifier.
std::optional<std::string> PalettePresentationItem::applicationBundleIdentifier() const {
    if (const auto* running = std::get_if<RunningApplication>(&content)) {
        return running->application.id.bundleIdentifier;
    }
    if (const auto* saved = std::get_if<SavedApplication>(&content)) {
        return saved->descriptor.bundleIdentifier;
    }
    return std::nullopt;
}

ApplicationCustomizationOverride PalettePresentationItem::customApplicationIdentifier() const {
    if (const auto* file = std::get_if<File>(&content)) {
        return file->resolved.item.kind == PaletteItemKind::app ? file->resolved.applicationCustomizationOverride
                                                                : ApplicationCustomizationOverride::resolved();
    }
    if (const auto* running = std::get_if<RunningApplication>(&content)) {
        // With a backing item its override is used even if the running application carries a
        // different one, so the pinned item decides the identity.
        return running->backingItem ? running->backingItem->applicationCustomizationOverride
                                    : running->application.applicationCustomizationOverride;
    }
    // The saved descriptor is not consulted for a custom identifier; it is recovered from the
    // claim key, and only if that key denotes a custom application. A key of another sort falls
    // through to the plain resolved value.
    if (isSavedApplication() && applicationClaimKey) {
        const Identifier identifier = Identifier::fromClaimKey(*applicationClaimKey);
        if (identifier.isCustom()) {
            return ApplicationCustomizationOverride::resolved(identifier.text());
        }
    }
    return ApplicationCustomizationOverride::resolved();
}

std::optional<ApplicationGroupingIdentifier> PalettePresentationItem::applicationGroupingIdentifier() const {
    // The key is used before the content is looked at, so a cell of any sort that carries one gets
    // an identity.
    if (applicationClaimKey) {
        return Identifier::fromClaimKey(*applicationClaimKey);
    }
    // holds_alternative is tested before std::get, which would throw if the content were not a
    // file.
    const bool carriesApplication =
        isRunningOrSavedApplication() ||
        (std::holds_alternative<File>(content) && std::get<File>(content).resolved.item.kind == PaletteItemKind::app);
    if (!carriesApplication) {
        return std::nullopt;
    }
    return Identifier::make(contentBundleIdentifier(content), customApplicationIdentifier());
}

// A custom application yields the claim key of its identity. For any other application the bundle
// identifier is read from the content again rather than from the identity, which keeps the letter
// case it was recorded with. The result is empty if the cell shows no application or its
// application has no bundle identifier.
std::optional<std::string> PalettePresentationItem::effectiveApplicationClaimKey() const {
    if (applicationClaimKey) {
        return applicationClaimKey;
    }
    const auto identity = applicationGroupingIdentifier();
    if (!identity) {
        return std::nullopt;
    }
    return identity->isCustom() ? std::optional(identity->claimKey()) : contentBundleIdentifier(content);
}

bool PalettePresentationItem::isPinnedOrClaimed() const {
    if (hasPaletteItem()) {
        return true;
    }
    // Without a claim key, the answer stays no as long as the custom identifier is unsettled,
    // because the key derived from it could still change.
    if (!applicationClaimKey && !customApplicationIdentifier().isSettled()) {
        return false;
    }
    // An explicit claim key is not required: a running application with a settled override and a
    // bundle identifier has an effective key and so counts.
    return effectiveApplicationClaimKey().has_value();
}

std::optional<Url> PalettePresentationItem::applicationURL() const {
    if (const auto* file = std::get_if<File>(&content)) {
        // A file cell gives a location only if it is an application and its resolution succeeded;
        // documents, folders and unresolved applications give none.
        return isResolvedApplication(file->resolved) ? std::optional(file->resolved.url) : std::nullopt;
    }
    if (const auto* running = std::get_if<RunningApplication>(&content)) {
        // The location reported by the running application is preferred, since it is the copy
        // actually running; the pinned item's URL is the fallback.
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

// A running application shows its own localized name even when a pinned item backs it. Cells
// without a name, such as dividers and spacers, give an empty string.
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
    if (const auto* handoff = std::get_if<Handoff>(&content)) {
        return handoff->descriptor.applicationName;
    }
    if (const auto* window = std::get_if<MinimizedWindow>(&content)) {
        return window->descriptor.title;
    }
    return {};
}

} // namespace zelmar
