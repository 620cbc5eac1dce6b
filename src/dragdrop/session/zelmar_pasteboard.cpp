/*
 * Builds the pasteboard items for drags and encodes and decodes the palette-item payload. Each
 * builder takes an item by value, adds its types and returns it, so builders can be chained and
 * what the item already held is passed along. `dragBundleIdentifier` picks the identifier from a
 * cell, and `makePaletteItemPasteboardItem` uses it to choose between a bundle identifier and a
 * file URL before adding the payload.
 */
#include "dragdrop/session/zelmar_pasteboard.h"

#include "foundation/json.h"
#include "foundation/logging/loggers.h"
#include "foundation/plist/plist_value.h"

namespace zelmar {
namespace {

std::optional<std::string> nonEmpty(std::optional<std::string> text) {
    return text && !text->empty() ? std::move(text) : std::nullopt;
}

// Gives none when the item is customized under another kind of identifier, whose value is not a
// bundle identifier.
std::optional<std::string> storedBundleIdentifier(const PaletteItem& item) {
    if (item.applicationCustomizationIdentifier.has_value() &&
        item.applicationCustomizationIdentifier->kind() == ApplicationCustomizationIdentifier::Kind::bundleIdentifier) {
        return item.applicationCustomizationIdentifier->value();
    }
    return std::nullopt;
}

std::optional<std::string> resolvedBundleIdentifier(const ResolvedItem* resolved) {
    if (!resolved || resolved->item->kind != PaletteItemKind::app) {
        return std::nullopt;
    }
    // A resolved identifier that is present but empty gives none; the stored one is consulted only
    // when the resolution has no identifier at all.
    if (resolved->applicationBundleIdentifier.has_value()) {
        return nonEmpty(*resolved->applicationBundleIdentifier);
    }
    return nonEmpty(storedBundleIdentifier(*resolved->item));
}

void writePayload(platform::PasteboardItem& item, const Uuid& itemID, const Uuid& paletteID) {
    const std::string json = PaletteItemDragPayload{itemID, paletteID}.json();
    (void)item.setData(paletteItemPasteboardType, Bytes(json.begin(), json.end()));
}

} // namespace

std::string PaletteItemDragPayload::json() const {
    // Written by hand: the member order and the compact form are what other readers match.
    return "{\"itemID\":\"" + itemID.uuidString() + "\",\"sourcePaletteID\":\"" + sourcePaletteID.uuidString() + "\"}";
}

// A parse error is passed on unchanged, while a payload that parses but lacks a usable member gets
// the read-corrupt error.
Expected<PaletteItemDragPayload, Error> PaletteItemDragPayload::fromJson(std::string_view text) {
    Expected<PlistValue, Error> parsed = parseJson(text);
    if (!parsed) {
        return unexpected(parsed.error());
    }
    // A missing key, a value that is not a string and a string that is not a UUID all end as none,
    // so {"itemID":5} fails the same way as {}.
    const auto member = [&](std::string_view key) -> std::optional<Uuid> {
        const PlistValue* value = parsed->find(key);
        const std::string* string = value ? value->asString() : nullptr;
        return string ? Uuid::fromString(*string) : std::nullopt;
    };
    const std::optional<Uuid> itemID = member("itemID");
    const std::optional<Uuid> sourcePaletteID = member("sourcePaletteID");
    if (!itemID || !sourcePaletteID) {
        return unexpected(Error::cocoa(CocoaError::coderReadCorrupt,
                                       "The palette item payload needs \"itemID\" and \"sourcePaletteID\"."));
    }
    return PaletteItemDragPayload{*itemID, *sourcePaletteID};
}

platform::PasteboardItem makeBundleIdentifierPasteboardItem(const std::string& bundleIdentifier,
                                                            platform::PasteboardItem item) {
    // The item comes back as it was given, with no type added.
    if (bundleIdentifier.empty()) {
        return item;
    }
    if (!item.setString(applicationBundleIdentifierPasteboardType, bundleIdentifier)) {
        Loggers::items.error("Could not write application bundle identifier to the drag pasteboard: %{public}s",
                             bundleIdentifier);
    }
    return item;
}

platform::PasteboardItem makeApplicationPositionPasteboardItem(const std::string& bundleIdentifier,
                                                               platform::PasteboardItem item) {
    // A non-empty identifier ends up under two types, the general one written here and the
    // position type below. The writes are checked separately, so one can be refused while the
    // other stands.
    item = makeBundleIdentifierPasteboardItem(bundleIdentifier, std::move(item));
    if (!item.setString(applicationPositionPasteboardType, bundleIdentifier)) {
        Loggers::items.error("Could not write application position to the drag pasteboard: %{public}s",
                             bundleIdentifier);
    }
    return item;
}

platform::PasteboardItem makePaletteItemPasteboardItem(const PaletteItem& item, const std::optional<Url>& url,
                                                       const Uuid& paletteID,
                                                       const std::optional<std::string>& applicationBundleIdentifier,
                                                       platform::PasteboardItem pasteboardItem) {
    // An empty identifier is none: it must not hide the file URL as well.
    const std::optional<std::string> bundleIdentifier =
        nonEmpty(applicationBundleIdentifier ? applicationBundleIdentifier : storedBundleIdentifier(item));
    // The item gets an identifier or a file URL, never both. The caller's identifier is chosen
    // before the empty check, so passing "" does not fall back to the stored one: a file item then
    // gets its URL. An application without an identifier gets neither, even when a URL is given.
    if (bundleIdentifier) {
        pasteboardItem = makeBundleIdentifierPasteboardItem(*bundleIdentifier, std::move(pasteboardItem));
    } else if (item.kind != PaletteItemKind::app && url) {
        (void)pasteboardItem.setString(platform::PasteboardType::fileURL, url->absoluteString());
    }
    // Written in every case, so an item with neither identifier nor URL still offers the private
    // type our destinations accept.
    writePayload(pasteboardItem, item.id, paletteID);
    return pasteboardItem;
}

platform::PasteboardItem makeDividerPasteboardItem(const PaletteItem& divider, const Uuid& paletteID,
                                                   platform::PasteboardItem pasteboardItem) {
    writePayload(pasteboardItem, divider.id, paletteID);
    return pasteboardItem;
}

std::optional<std::string> dragBundleIdentifier(const PalettePresentationItem& cell) {
    const PalettePresentationItem::Content& content = cell.content.value();
    if (const auto* running = std::get_if<PalettePresentationItem::RunningApplication>(&content)) {
        // An identifier of the running application's own settles the matter, even an empty one,
        // which gives none. Only when it is absent does the backing item decide, and without a
        // backing item the null pointer gives none.
        if (const std::optional<std::string>& own = running->application->id.bundleIdentifier) {
            return nonEmpty(*own);
        }
        return resolvedBundleIdentifier(running->backingItem.has_value() ? &*running->backingItem : nullptr);
    }
    if (const auto* saved = std::get_if<PalettePresentationItem::SavedApplication>(&content)) {
        return nonEmpty(saved->descriptor.bundleIdentifier);
    }
    if (const auto* file = std::get_if<PalettePresentationItem::File>(&content)) {
        // Files that are not application items end as none here, through the kind check in
        // `resolvedBundleIdentifier`.
        return resolvedBundleIdentifier(&file->resolved);
    }
    return std::nullopt;
}

} // namespace zelmar
