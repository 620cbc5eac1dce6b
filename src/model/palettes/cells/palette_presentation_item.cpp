/*
 * Derives what a palette shows and records about one cell from the cell's content, a variant of
 * files, separators, shortcuts, applications, Handoff and minimized windows. Titles, customization
 * targets, claim keys and diagnostic text are computed on demand by asking which alternative is
 * held. An explicit applicationClaimKey takes precedence over anything read from the content, and
 * a running application may carry the pinned item behind it, which several methods consult as
 * well. The cell identifiers at the top hash and describe their own payload variant in the same
 * way.
 */
#include "model/palettes/cells/palette_presentation_item.h"

#include "foundation/coding/raw_value.h"
#include "foundation/text/localized_strings.h"
#include "foundation/text/text.h"
#include "foundation/text/utf.h"
#include "model/items/palette_spacer_kind.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <type_traits>
#include <utility>
#include <vector>

namespace zelmar {

namespace {

using Identifier = ApplicationGroupingIdentifier;
using Cell = PalettePresentationItem;

// An application item whose status is anything but resolved fails here, which keeps applicationURL
// from handing out its location.
bool isResolvedApplication(const ResolvedItem& resolved) {
    return resolved.item->kind == PaletteItemKind::app && resolved.status == ResolvedItem::Status::resolved;
}

// The result depends on the order of the arguments. Unsigned arithmetic wraps, so overflow is
// harmless; with seed 0 the result is just the value plus the constant.
std::size_t mixed(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// A missing bundle identifier is written as nil, while the two optional parts vanish together with
// their comma: process 412 with none of the three gives "nil, 412".
std::string identityDescription(const RunningApplicationIdentity& identity) {
    return fmt::format(
        "{}, {}{}{}", identity.bundleIdentifier.value_or("nil"), identity.processIdentifier,
        identity.applicationSerialNumber ? ", " + identity.applicationSerialNumber->description() : "",
        identity.workspaceApplicationIdentifier ? ", " + identity.workspaceApplicationIdentifier->uuidString() : "");
}

// The bundle identifier as the cell's content records it, letter case kept.
std::optional<std::string> contentBundleIdentifier(const PalettePresentationItem::Content& content) {
    // For a file that is not an application the answer is nothing, even if its resolution carries
    // a bundle identifier.
    if (const auto* file = std::get_if<Cell::File>(&content)) {
        return file->resolved.item->kind == PaletteItemKind::app ? file->resolved.applicationBundleIdentifier
                                                                 : std::nullopt;
    }
    if (const auto* running = std::get_if<Cell::RunningApplication>(&content)) {
        // The running instance's own identifier comes first; the pinned item behind it only fills
        // the gap when the instance has none.
        if (running->application->id.bundleIdentifier) {
            return running->application->id.bundleIdentifier;
        }
        return running->backingItem ? running->backingItem->applicationBundleIdentifier : std::nullopt;
    }
    if (const auto* saved = std::get_if<Cell::SavedApplication>(&content)) {
        return saved->descriptor.bundleIdentifier;
    }
    return std::nullopt;
}

// A value as a debug string literal: quoted, with quotes, backslashes and control characters escaped.
std::string quoted(std::string_view text) {
    return "\"" + printableExcerpt(text, text.size()) + "\"";
}

// The last branch takes whatever alternative is not named before it, so a new content type needs
// its own branch or it is labelled a minimized window.
std::string contentLabel(const PalettePresentationItem::Content& content) {
    return std::visit(
        [](const auto& value) -> std::string {
            using Value = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, Cell::File>) {
                return value.resolved.item->kind == PaletteItemKind::app ? "application file item"
                                                                         : value.resolved.item->kind.rawValue + " item";
            } else if constexpr (std::is_same_v<Value, Cell::Divider>) {
                return "divider";
            } else if constexpr (std::is_same_v<Value, Cell::Spacer>) {
                return "spacer";
            } else if constexpr (std::is_same_v<Value, Cell::Trash>) {
                return "Trash";
            } else if constexpr (std::is_same_v<Value, Cell::Shortcut>) {
                return "shortcut";
            } else if constexpr (std::is_same_v<Value, Cell::RunningApplication>) {
                return "running application";
            } else if constexpr (std::is_same_v<Value, Cell::SavedApplication>) {
                return "saved application";
            } else if constexpr (std::is_same_v<Value, Cell::Handoff>) {
                return "Handoff application";
            } else {
                return "minimized window";
            }
        },
        content);
}

// Gives nothing when the identifier cannot be normalized, which lets makeCustomizationTarget go on
// to its next source.
std::optional<ItemCustomizationTarget> applicationTarget(std::optional<std::string_view> bundleIdentifier) {
    auto identity = ApplicationCustomizationIdentifier::normalizedBundleIdentifier(bundleIdentifier);
    return identity ? std::optional(ItemCustomizationTarget::application(std::move(*identity))) : std::nullopt;
}

} // namespace

std::optional<Uuid> PalettePresentationItemID::paletteItemID() const {
    const Uuid* id = std::get_if<Uuid>(&payload_);
    return id ? std::optional(*id) : std::nullopt;
}

std::optional<ZelmarVekMinimizedWindowID> PalettePresentationItemID::minimizedWindowID() const {
    const auto* window = std::get_if<SharedValue<ZelmarVekMinimizedWindowID>>(&payload_);
    return window ? std::optional(**window) : std::nullopt;
}

// The pointer leads into this identifier's payload and must not outlive it; null stands for
// another kind of cell.
const RunningApplicationIdentity* PalettePresentationItemID::runningApplicationIdentity() const {
    const auto* identity = std::get_if<SharedValue<RunningApplicationIdentity>>(&payload_);
    return identity ? &**identity : nullptr;
}

// Bundle and custom identifiers come back alike, so a caller that must tell them apart cannot do
// it from this text. The pointer leads into the payload; other kinds give null.
const std::string* PalettePresentationItemID::applicationText() const {
    if (const auto* bundle = std::get_if<ApplicationBundle>(&payload_)) {
        return &*bundle->bundleIdentifier;
    }
    if (const auto* custom = std::get_if<CustomApplication>(&payload_)) {
        return &*custom->identifier;
    }
    return nullptr;
}

std::string PalettePresentationItemID::description() const {
    return std::visit(
        [](const auto& value) -> std::string {
            using Value = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, Uuid>) {
                return "paletteItem(" + value.uuidString() + ")";
            } else if constexpr (std::is_same_v<Value, SharedValue<RunningApplicationIdentity>>) {
                return "runningApplication(" + identityDescription(*value) + ")";
            } else if constexpr (std::is_same_v<Value, ApplicationBundle>) {
                return "applicationBundle(\"" + *value.bundleIdentifier + "\")";
            } else if constexpr (std::is_same_v<Value, CustomApplication>) {
                return "customApplication(\"" + *value.identifier + "\")";
            } else if constexpr (std::is_same_v<Value, Handoff>) {
                return "handoff";
            } else {
                return "minimizedWindow(" + value->description() + ")";
            }
        },
        payload_);
}

// Shared payloads are hashed by the value they hold rather than by address, so two identifiers
// built separately from the same value get the same hash.
std::size_t PalettePresentationItemID::hash() const {
    const std::size_t payload = std::visit(
        [](const auto& value) -> std::size_t {
            using Value = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, ApplicationBundle>) {
                return std::hash<std::string>{}(*value.bundleIdentifier);
            } else if constexpr (std::is_same_v<Value, CustomApplication>) {
                return std::hash<std::string>{}(*value.identifier);
            } else if constexpr (std::is_same_v<Value, Handoff>) {
                // A Handoff identifier adds nothing of its own; the variant index mixed in below
                // is what sets it apart.
                return 0;
            } else if constexpr (std::is_same_v<Value, SharedValue<RunningApplicationIdentity>>) {
                return std::hash<RunningApplicationIdentity>{}(*value);
            } else if constexpr (std::is_same_v<Value, SharedValue<ZelmarVekMinimizedWindowID>>) {
                return std::hash<ZelmarVekMinimizedWindowID>{}(*value);
            } else {
                return std::hash<Value>{}(value);
            }
        },
        payload_);
    // The index separates payload types with equal text: a bundle and a custom application both
    // called "a" hash the same string, but start from different seeds.
    return mixed(payload_.index(), payload);
}

// Returns a pointer into the cell's content, valid only while that content is. A running
// application counts as pinned only through its backing item; saved applications, Handoff and
// minimized windows give null.
const PaletteItem* PalettePresentationItem::pinnedItem() const {
    return std::visit(
        [](const auto& value) -> const PaletteItem* {
            using Value = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, File>) {
                return &*value.resolved.item;
            } else if constexpr (std::is_same_v<Value, RunningApplication>) {
                return value.backingItem ? &*value.backingItem->item : nullptr;
            } else if constexpr (std::is_same_v<Value, Divider> || std::is_same_v<Value, Spacer> ||
                                 std::is_same_v<Value, Trash> || std::is_same_v<Value, Shortcut>) {
                return &*value.item;
            } else {
                return nullptr;
            }
        },
        content.value());
}

// Hands out a copy, for callers that keep the item longer than the cell.
std::optional<PaletteItem> PalettePresentationItem::paletteItem() const {
    const PaletteItem* item = pinnedItem();
    return item ? std::optional(*item) : std::nullopt;
}

// Only files and running applications with a backing item have a resolution; dividers, spacers,
// Trash and shortcuts are pinned but give null here.
const ResolvedItem* PalettePresentationItem::resolvedItem() const {
    if (const auto* file = std::get_if<File>(&content.value())) {
        return &file->resolved;
    }
    if (const auto* running = std::get_if<RunningApplication>(&content.value())) {
        return running->backingItem ? &*running->backingItem : nullptr;
    }
    return nullptr;
}

bool PalettePresentationItem::isRunningOrSavedApplication() const {
    return isRunningApplication() || isSavedApplication();
}

// Answers for running and saved applications only. Unlike contentBundleIdentifier it ignores
// application files and does not fall back to the backing item.
std::optional<std::string> PalettePresentationItem::applicationBundleIdentifier() const {
    if (const auto* running = std::get_if<RunningApplication>(&content.value())) {
        return running->application->id.bundleIdentifier;
    }
    if (const auto* saved = std::get_if<SavedApplication>(&content.value())) {
        return saved->descriptor.bundleIdentifier;
    }
    return std::nullopt;
}

ApplicationCustomizationOverride PalettePresentationItem::customApplicationIdentifier() const {
    if (const auto* file = std::get_if<File>(&content.value())) {
        // The stored override is meaningful for applications only, so other files report a
        // resolved one without an identifier.
        return file->resolved.item->kind == PaletteItemKind::app ? file->resolved.applicationCustomizationOverride
                                                                 : ApplicationCustomizationOverride::resolved();
    }
    if (const auto* running = std::get_if<RunningApplication>(&content.value())) {
        // With a backing item, the pinned item's override decides alone; the running application's
        // own is not consulted, even if the pinned one is still pending.
        return running->backingItem ? running->backingItem->applicationCustomizationOverride
                                    : running->application->applicationCustomizationOverride;
    }
    // A saved application's custom identifier is read only from its claim key. Without a key, or
    // with one that names a bundle, it falls through to the plain resolved answer.
    if (isSavedApplication() && applicationClaimKey) {
        const Identifier identifier = Identifier::fromClaimKey(*applicationClaimKey);
        if (identifier.isCustom()) {
            return ApplicationCustomizationOverride::resolved(identifier.text());
        }
    }
    return ApplicationCustomizationOverride::resolved();
}

// An existing claim key settles the group at once. Otherwise the group is built from the bundle
// identifier and the override, and cells that carry no application have none.
std::optional<ApplicationGroupingIdentifier> PalettePresentationItem::applicationGroupingIdentifier() const {
    if (applicationClaimKey) {
        return Identifier::fromClaimKey(*applicationClaimKey);
    }
    const bool carriesApplication =
        isRunningOrSavedApplication() || (std::holds_alternative<File>(content.value()) &&
                                          std::get<File>(content.value()).resolved.item->kind == PaletteItemKind::app);
    if (!carriesApplication) {
        return std::nullopt;
    }
    return Identifier::make(contentBundleIdentifier(content.value()), customApplicationIdentifier());
}

std::optional<std::string> PalettePresentationItem::effectiveApplicationClaimKey() const {
    if (applicationClaimKey) {
        return applicationClaimKey;
    }
    const auto identity = applicationGroupingIdentifier();
    if (!identity) {
        return std::nullopt;
    }
    // A custom identity uses its encoded claim key, but a bundle identifier is returned as the
    // content spells it: "com.Example.Editor" keeps its capitals. An application without either
    // gives nothing.
    return identity->isCustom() ? std::optional(identity->claimKey()) : contentBundleIdentifier(content.value());
}

bool PalettePresentationItem::isPinnedOrClaimed() const {
    if (hasPaletteItem()) {
        return true;
    }
    // While the override is unsettled, the custom identifier may still turn up and change the key,
    // so the cell is not yet counted as claimed on its bundle identifier alone.
    if (!applicationClaimKey && !customApplicationIdentifier().isSettled()) {
        return false;
    }
    return effectiveApplicationClaimKey().has_value();
}

// A running application reports where the instance runs from, and the pinned item's location only
// when that is unknown. Saved applications have just their descriptor's location.
std::optional<Url> PalettePresentationItem::applicationURL() const {
    if (const auto* file = std::get_if<File>(&content.value())) {
        return isResolvedApplication(file->resolved) ? std::optional(file->resolved.url) : std::nullopt;
    }
    if (const auto* running = std::get_if<RunningApplication>(&content.value())) {
        if (running->application->bundleURL) {
            return running->application->bundleURL;
        }
        return running->backingItem ? std::optional(running->backingItem->url) : std::nullopt;
    }
    if (const auto* saved = std::get_if<SavedApplication>(&content.value())) {
        return saved->descriptor.bundleURL;
    }
    return std::nullopt;
}

std::string PalettePresentationItem::defaultTitle() const {
    return std::visit(
        [this](const auto& value) -> std::string {
            using Value = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, File>) {
                const ResolvedItem& resolved = value.resolved;
                // A volume's name is taken as it stands and skips the extension rule, so a disk
                // named "Backup.2" is not shortened. The resolved display name serves when no
                // volume record exists.
                if (resolved.item->kind == PaletteItemKind::volume) {
                    return resolved.item->volume ? resolved.item->volume->name : resolved.displayName;
                }
                return nameHidingExtension(resolved.displayName, resolved.url);
            } else if constexpr (std::is_same_v<Value, Divider>) {
                return "Divider";
            } else if constexpr (std::is_same_v<Value, Spacer>) {
                // A raw kind that matches no spacer kind still gets the general title.
                const auto kind = fromRawValue<PaletteSpacerKind>(value.item->kind.rawValue);
                return localizedString(kind ? title(*kind) : "Spacer");
            } else if constexpr (std::is_same_v<Value, Trash>) {
                return "Trash";
            } else if constexpr (std::is_same_v<Value, Shortcut>) {
                return value.item->shortcut ? value.item->shortcut->name : localizedString("Shortcut");
            } else if constexpr (std::is_same_v<Value, RunningApplication>) {
                // A pinned item's name goes before the running instance's, so the title does not
                // change when the application starts or quits.
                if (const auto& backing = value.backingItem) {
                    const bool isVolume = backing->item->kind == PaletteItemKind::volume && backing->item->volume;
                    return nameHidingExtension(isVolume ? backing->item->volume->name : backing->displayName,
                                               backing->url);
                }
                const auto& application = value.application;
                // Without a bundle the executable's location supplies the extension to compare
                // with the name.
                return nameHidingExtension(application->localizedName, application->bundleURL
                                                                           ? application->bundleURL
                                                                           : application->executableURL);
            } else if constexpr (std::is_same_v<Value, SavedApplication>) {
                return nameHidingExtension(value.descriptor.localizedName, value.descriptor.bundleURL);
            } else if constexpr (std::is_same_v<Value, Handoff>) {
                return nameHidingExtension(value.descriptor.applicationName, value.descriptor.applicationBundleURL);
            } else {
                const auto& window = value.descriptor;
                // A window titled "Notes" of TextEdit gives "TextEdit — Notes"; an untitled one
                // shows the application's name alone, without the dash.
                return window.title.empty() ? window.applicationName : window.applicationName + " — " + window.title;
            }
        },
        content.value());
}

// Removes the extension only if the name really ends in the one its file URL has: "Safari.app" at
// a location ending in "Safari.app" becomes "Safari". The comparison is case-sensitive, so
// "Safari.APP" would stay whole there.
std::string PalettePresentationItem::nameHidingExtension(const std::string& name, const std::optional<Url>& url) const {
    if (!hideAllFileNameExtensions || !url || !url->isFileURL()) {
        return name;
    }
    const std::string extension = url->pathExtension();
    if (extension.empty()) {
        return name;
    }
    const std::string suffix = "." + extension;
    // The suffix must be shorter than the name, so a file called just ".app" keeps its name
    // instead of ending up empty.
    if (graphemeCount(suffix) >= graphemeCount(name) || !name.ends_with(suffix)) {
        return name;
    }
    // Here the name already lacks the file's extension, and what looks like one belongs to the
    // name. A file "Notes.txt.txt" shown as "Notes.txt" must not shrink further to "Notes".
    if (name == url->deletingPathExtension().lastPathComponent()) {
        return name;
    }
    // Sizes are in bytes here, which fits because the byte-wise suffix test has succeeded.
    return name.substr(0, name.size() - suffix.size());
}

// Saved applications are always dimmed. A volume is dimmed only when it is unmounted and also set
// to hide in that state; an unmounted volume without that setting looks normal.
bool PalettePresentationItem::isDimmed() const {
    if (isSavedApplication()) {
        return true;
    }
    const ResolvedItem* resolved = resolvedItem();
    return resolved && resolved->item->kind == PaletteItemKind::volume &&
           resolved->status == ResolvedItem::Status::unmounted && resolved->item->hideWhenNotMounted;
}

bool PalettePresentationItem::isFinder() const {
    std::optional<std::string> bundleIdentifier;
    if (const auto* file = std::get_if<File>(&content.value())) {
        // Only application items count, so a document or folder is never taken for Finder.
        if (file->resolved.item->kind == PaletteItemKind::app) {
            bundleIdentifier = file->resolved.applicationBundleIdentifier;
        }
    } else if (const auto* running = std::get_if<RunningApplication>(&content.value())) {
        bundleIdentifier = running->application->id.bundleIdentifier;
    } else if (const auto* saved = std::get_if<SavedApplication>(&content.value())) {
        bundleIdentifier = saved->descriptor.bundleIdentifier;
    }
    constexpr std::string_view finder = "com.apple.finder";
    // The exact comparison comes first and spares the lowercased copy in the usual case; the
    // second accepts other spellings such as "com.apple.Finder".
    return bundleIdentifier && (*bundleIdentifier == finder || lowercased(*bundleIdentifier) == finder);
}

// A pending override counts as customizable although no target is known yet, so the cell need not
// wait for the identifier to be read.
bool PalettePresentationItem::isCustomizable() const {
    return customizationTarget.has_value() ||
           customApplicationIdentifier().kind == ApplicationCustomizationOverride::Kind::pending;
}

std::string PalettePresentationItem::uncustomizedTitle() const {
    if (const auto* handoff = std::get_if<Handoff>(&content.value())) {
        // An activity of Safari from a phone reads "Safari from iPhone"; an unknown device reads
        // "Safari from another device".
        return defaultTitle() + " from " + std::string(sourceDeviceWord(handoff->descriptor.sourceDevice));
    }
    return defaultTitle();
}

std::string PalettePresentationItem::displayTitle() const {
    // The custom name replaces the whole title, including the device part of a Handoff cell. Both
    // choices pass through displayedName.
    return displayedName(customization && customization->customName ? *customization->customName : uncustomizedTitle());
}

std::optional<ItemCustomizationTarget>
PalettePresentationItem::makeCustomizationTarget(const Uuid& paletteID, const SymbolicLinkReads& reads) const {
    // This link resolution lasts for one call; to share one among several cells, use the other
    // overload.
    SymbolicLinkResolution links(reads);
    return makeCustomizationTarget(paletteID, links);
}

std::optional<ItemCustomizationTarget>
PalettePresentationItem::makeCustomizationTarget(const Uuid& paletteID, SymbolicLinkResolution& links) const {
    // Sources are tried from the most specific to the least. A custom identifier beats everything
    // the content says, whereas an empty one is treated as absent. Application targets carry no
    // palette, so their customization is shared wherever the application appears; palette item
    // targets hold for one item in one palette.
    const ApplicationCustomizationOverride override = customApplicationIdentifier();
    if (const std::string* custom = override.nonEmptyCustomIdentifier()) {
        return ItemCustomizationTarget::customApplication(*custom);
    }
    if (const auto* file = std::get_if<File>(&content.value())) {
        const ResolvedItem& resolved = file->resolved;
        // An identifier that fails to normalize does not end the search; the recorded
        // customization identifier is next.
        if (auto target = resolved.applicationBundleIdentifier
                              ? applicationTarget(std::string_view(*resolved.applicationBundleIdentifier))
                              : std::nullopt) {
            return target;
        }
        if (resolved.applicationCustomizationIdentifier) {
            return ItemCustomizationTarget::application(*resolved.applicationCustomizationIdentifier);
        }
        // Deriving the identity from the item comes after the recorded sources because it may need
        // symbolic links to be resolved.
        if (auto identity = resolved.item->resolvedApplicationCustomizationIdentifier(links)) {
            return ItemCustomizationTarget::application(std::move(*identity));
        }
        // A file with no application identity, such as a plain document, is customized as this
        // item of this palette.
        return ItemCustomizationTarget::paletteItem(paletteID, resolved.item->id);
    }
    if (const auto* trash = std::get_if<Trash>(&content.value())) {
        return ItemCustomizationTarget::paletteItem(paletteID, trash->item->id);
    }
    if (const auto* shortcut = std::get_if<Shortcut>(&content.value())) {
        return ItemCustomizationTarget::paletteItem(paletteID, shortcut->item->id);
    }
    if (const auto* running = std::get_if<RunningApplication>(&content.value())) {
        // The identity known for the instance goes first, then the one recorded on the pinned
        // item, then the bare bundle identifier. There is no palette item fallback: with none of
        // the three, a running application has no target, even when pinned.
        if (running->application->applicationCustomizationIdentifier) {
            return ItemCustomizationTarget::application(*running->application->applicationCustomizationIdentifier);
        }
        if (running->backingItem && running->backingItem->item->applicationCustomizationIdentifier) {
            return ItemCustomizationTarget::application(
                *running->backingItem->item->applicationCustomizationIdentifier);
        }
        const auto& bundle = running->application->id.bundleIdentifier;
        return bundle ? applicationTarget(std::string_view(*bundle)) : std::nullopt;
    }
    if (const auto* saved = std::get_if<SavedApplication>(&content.value())) {
        return applicationTarget(std::string_view(saved->descriptor.bundleIdentifier));
    }
    if (const auto* handoff = std::get_if<Handoff>(&content.value())) {
        const auto& bundle = handoff->descriptor.applicationBundleIdentifier;
        return bundle ? applicationTarget(std::string_view(*bundle)) : std::nullopt;
    }
    // Dividers, spacers and minimized windows end here and cannot be customized through a target.
    return std::nullopt;
}

PalettePresentationItem
PalettePresentationItem::withShortcutAvailability(const std::set<std::string>& unavailableShortcutIDs) const {
    PalettePresentationItem copy = *this;
    const auto* shortcut = std::get_if<Shortcut>(&content.value());
    // The flag is computed anew on the copy, so a cell that is not a shortcut gets false whatever
    // it had before. A shortcut cell without a shortcut record counts as unavailable, whether or
    // not the set names it.
    copy.shortcutIsUnavailable =
        shortcut && (!shortcut->item->shortcut || unavailableShortcutIDs.contains(shortcut->item->shortcut->id));
    return copy;
}

std::string PalettePresentationItem::diagnosticDescription() const {
    // The name is the one on display, custom name included, so a log line can be matched with what
    // the user sees.
    std::vector<std::string> parts{"name=" + quoted(displayTitle())};
    const PaletteItem* item = pinnedItem();
    if (item) {
        parts.push_back("itemID=" + item->id.uuidString());
    }
    const ResolvedItem* resolved = resolvedItem();
    if (resolved) {
        parts.push_back("path=" + quoted(resolved->item->path));
        parts.push_back("status=" + std::string(statusName(resolved->status)));
        // Paths that repeat one already listed are left out; a resolvedPath in the text therefore
        // means the item was found somewhere other than its stored path.
        if (resolved->url.path() != resolved->item->path) {
            parts.push_back("resolvedPath=" + quoted(resolved->url.path()));
        }
        // An icon source may be something other than a path, in which case nothing is printed for
        // it.
        if (const auto* iconPath = resolved->iconSource ? std::get_if<std::string>(&*resolved->iconSource) : nullptr;
            iconPath && *iconPath != resolved->url.path()) {
            parts.push_back("iconPath=" + quoted(*iconPath));
        }
    }
    const auto* handoff = std::get_if<Handoff>(&content.value());
    std::optional<std::string> bundleIdentifier = contentBundleIdentifier(content.value());
    // With no bundle identifier in the content, the pinned item's recorded identity helps out, but
    // only if it is a bundle identifier: printing another kind as bundleID would mislead.
    if (!bundleIdentifier && item && item->applicationCustomizationIdentifier &&
        item->applicationCustomizationIdentifier->kind() ==
            ApplicationCustomizationIdentifier::Kind::bundleIdentifier) {
        bundleIdentifier = item->applicationCustomizationIdentifier->value();
    }
    if (!bundleIdentifier && handoff) {
        bundleIdentifier = handoff->descriptor.applicationBundleIdentifier;
    }
    if (bundleIdentifier) {
        parts.push_back("bundleID=" + quoted(*bundleIdentifier));
    }
    // applicationURL does not cover Handoff cells, so their matched application's location is read
    // directly.
    const std::optional<Url> bundleURL = handoff ? handoff->descriptor.applicationBundleURL : applicationURL();
    // For a resolved application file the bundle is the resolved location itself, already given by
    // path or resolvedPath. A running application that differs from its pinned item's location
    // does get a bundlePath.
    if (bundleURL && !(resolved && resolved->url.path() == bundleURL->path())) {
        parts.push_back("bundlePath=" + quoted(bundleURL->path()));
    }
    if (const auto* running = std::get_if<RunningApplication>(&content.value())) {
        parts.push_back(fmt::format("pid={}", running->application->id.processIdentifier));
        parts.push_back(fmt::format("launchOrdinal={}", running->application->launchOrdinal));
        if (running->application->executableURL) {
            parts.push_back("executablePath=" + quoted(running->application->executableURL->path()));
        }
    }
    if (customization) {
        // The table points at the optionals instead of copying them and fixes the order of the
        // output: all, light, dark. Unset icons are skipped.
        const std::pair<const char*, const std::optional<CustomIconAssetReference>*> icons[] = {
            {"all", &customization->allIcon}, {"light", &customization->lightIcon}, {"dark", &customization->darkIcon}};
        for (const auto& [role, icon] : icons) {
            if (*icon) {
                parts.push_back(
                    fmt::format("customIcon({})={}.{}", role, (*icon)->id.uuidString(), rawValue((*icon)->format)));
            }
        }
    }
    // The name is always present, so the brackets are never empty: a divider starts as divider
    // [name="Divider", followed by its itemID.
    return fmt::format("{} [{}]", contentLabel(content.value()), fmt::join(parts, ", "));
}

} // namespace zelmar
