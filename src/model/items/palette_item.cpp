/*
 * Builds, copies, relocates, reads and writes palette items, and works out the identity that an
 * application's customizations are kept under. The makers go through makeBareItem, so a new item
 * starts from the struct's defaults. The two identity overloads share one template and differ only
 * in who resolves the links. Template import asks homeRelocatedURL for the new place and then
 * drops the references to the old one. decode and encode work on the same keys, and both pass
 * savedPosition through normalizedSavedPosition.
 */
#include "model/items/palette_item.h"

#include <algorithm>

#include "foundation/logging/loggers.h"
#include "model/items/symbolic_link_resolution.h"

namespace zelmar {

namespace {

// Shared by decode and encode, so the key that is read and the key that is written cannot drift
// apart.
constexpr std::string_view kMigrationSourcesKey = "applicationCustomizationMigrationSources";

// "/", "Users", "<name>", … with the name not "Shared" and no ".." anywhere.
bool liesInAUsersHomeFolder(const std::vector<std::string>& components) {
    // The size test must come first, as it keeps the three indexes in range. Exactly three
    // components are enough, so "/Users/ann" itself counts as lying in a home folder.
    if (components.size() < 3 || components[0] != "/" || components[1] != "Users" || components[2] == "Shared") {
        return false;
    }
    // A ".." is refused rather than resolved: "/Users/ann/../Shared/x" passes the name test above
    // and yet leads out of that home.
    return std::find(components.begin(), components.end(), "..") == components.end();
}

// The identity under which an application item's customizations are kept, links resolved by `resolve`.
template <typename Resolve>
std::optional<ApplicationCustomizationIdentifier> resolvedIdentifier(const PaletteItem& item, const Resolve& resolve) {
    if (item.kind != PaletteItemKind::app) {
        return std::nullopt;
    }
    // A stored identity wins before the path is looked at, so such an item keeps its identity when
    // its path changes and `resolve` is not called for it.
    if (item.applicationCustomizationIdentifier) {
        return item.applicationCustomizationIdentifier;
    }
    if (item.path.empty()) {
        return std::nullopt;
    }
    // `resolve` gets the standardized path, not the stored text. The result is returned and not
    // kept in the item, so the next call works it out again.
    std::string canonical = resolve(Url::fileURL(item.path).standardized().path());
    // An empty answer from `resolve` means no identity; otherwise unrelated applications could
    // share the empty path as theirs.
    if (canonical.empty()) {
        return std::nullopt;
    }
    return ApplicationCustomizationIdentifier::filePath(std::move(canonical));
}

} // namespace

// This lists the kinds without a file, so a new kind of that sort must be added here or it will
// count as a file-system item.
bool PaletteItem::isFileSystemItem() const {
    return kind != PaletteItemKind::divider && kind != PaletteItemKind::spacer &&
           kind != PaletteItemKind::smallSpacer && kind != PaletteItemKind::flexibleSpacer &&
           kind != PaletteItemKind::trash && kind != PaletteItemKind::shortcut;
}

// Aggregate initialization fills the first two fields in declaration order, so `id` and `kind`
// must stay first in the struct. decode relies on the same order.
PaletteItem PaletteItem::makeBareItem(const Uuid& id, PaletteItemKind kind) {
    return PaletteItem{id, std::move(kind)};
}

PaletteItem PaletteItem::makeDivider(const Uuid& id) {
    return makeBareItem(id, PaletteItemKind::divider);
}

PaletteItem PaletteItem::makeTrash(const Uuid& id) {
    return makeBareItem(id, PaletteItemKind::trash);
}

// The spacer's raw text becomes the item kind as it stands, so it has to match the spacer texts in
// PaletteItemKind for isFileSystemItem to recognise the result.
PaletteItem PaletteItem::makeSpacer(PaletteSpacerKind spacerKind, const Uuid& id) {
    return makeBareItem(id, PaletteItemKind(rawValue(spacerKind)));
}

PaletteItem PaletteItem::makeShortcut(const Uuid& id, ShortcutReference shortcut) {
    PaletteItem item = makeBareItem(id, PaletteItemKind::shortcut);
    item.shortcut = std::move(shortcut);
    return item;
}

PaletteItem PaletteItem::replacingIdentifier(const PaletteItem& source, const Uuid& id) {
    PaletteItem copy = source;
    copy.id = id;
    // `source` may have been filled in by hand with position 0; the copy then gets 1, while -2 or
    // 5 stay as they are.
    copy.savedPosition = normalizedSavedPosition(copy.savedPosition);
    return copy;
}

std::optional<ApplicationCustomizationIdentifier>
PaletteItem::resolvedApplicationCustomizationIdentifier(const SymbolicLinkReads& reads) const {
    // The lambda holds `reads` by reference and is used only during this call, so `reads` need not
    // outlive it.
    return resolvedIdentifier(
        *this, [&reads](const std::string& path) { return SymbolicLinkResolution::resolveOnce(path, reads); });
}

std::optional<ApplicationCustomizationIdentifier>
PaletteItem::resolvedApplicationCustomizationIdentifier(SymbolicLinkResolution& links) const {
    return resolvedIdentifier(*this, [&links](const std::string& path) { return links.resolve(path); });
}

std::optional<Url> PaletteItem::homeRelocatedURL(const std::optional<Url>& homeFolder) const {
    const std::vector<std::string> components = Url::fileURL(path).pathComponents();
    // Tested before the home folder, so a path outside any home gives nothing without an error
    // line, even when `homeFolder` is missing.
    if (!liesInAUsersHomeFolder(components)) {
        return std::nullopt;
    }
    if (!homeFolder) {
        Loggers::items.error("Could not find the current user's home directory to import %{public}s", path);
        return std::nullopt;
    }
    Url relocated = *homeFolder;
    // Index 3 skips "/", "Users" and the old name: with home "/Users/bob", "/Users/ann/Docs/a.txt"
    // becomes "/Users/bob/Docs/a.txt". For a bare "/Users/ann" the loop does not run and the
    // result is the home folder itself. Nothing here checks that the new path exists.
    for (std::size_t index = 3; index < components.size(); ++index) {
        relocated = relocated.appendingPathComponent(components[index]);
    }
    return relocated;
}

PaletteItem PaletteItem::applyingTemplateImportFallback(const std::optional<Url>& homeFolder) const {
    if (!allowsTemplateImportFallbacks || (kind != PaletteItemKind::folder && kind != PaletteItemKind::app)) {
        return *this;
    }
    // Comes before the Applications test below, so an app item elsewhere in a home still logs the
    // error when there is no home folder.
    const std::optional<Url> relocated = homeRelocatedURL(homeFolder);
    if (!relocated) {
        return *this;
    }
    if (kind == PaletteItemKind::app) {
        const std::vector<std::string> components = Url::fileURL(path).pathComponents();
        // The path has already passed the home-folder test, so component 3 is the first one below
        // the home. "/Users/ann/Applications/X.app" moves and "/Users/ann/Desktop/X.app" stays;
        // the size test guards the index for a bare home path.
        if (components.size() <= 3 || components[3] != "Applications") {
            return *this;
        }
    }
    PaletteItem moved = *this;
    moved.path = relocated->path();
    // These three refer to the target at its old place and would contradict the new path. The
    // other fields are kept, the import flag included.
    moved.bookmark.reset();
    moved.aliasTargetBookmark.reset();
    moved.aliasTargetRemountURLString.reset();
    return moved;
}

// Reads in the order whose log lines callers see: required and lenient fields interleaved.
PaletteItem PaletteItem::decode(KeyedDecoder& decoder) {
    // Braced initialization evaluates from left to right, so "id" is read before "kind".
    PaletteItem item{decoder.decode<Uuid>("id"), PaletteItemKind(decoder.decode<std::string>("kind"))};
    item.shortcut = decoder.decodeSharedIgnoringErrors<ShortcutReference>("shortcut", "PaletteItem.shortcut");
    item.path = decoder.decode<std::string>("path");
    item.volume = decoder.decodeSharedIgnoringErrors<VolumeReference>("volume", "PaletteItem.volume");
    // An absent value and a damaged one both end as false here; the other value_or defaults below
    // work the same way.
    item.hideWhenNotMounted =
        decoder.decodeOptionalIgnoringErrors<bool>("hideWhenNotMounted", "PaletteItem.hideWhenNotMounted")
            .value_or(false);
    item.folderContentsSettings = decoder
                                      .decodeOptionalIgnoringErrors<FolderContentsSettings>(
                                          "folderContentsSettings", "PaletteItem.folderContentsSettings")
                                      .value_or(FolderContentsSettings{});
    // Left without a default, so an item that never had a style stays without one and encode does
    // not write the key.
    item.folderContentsStyle = decoder.decodeOptionalIgnoringErrors<FolderContentsStyle>(
        "folderContentsStyle", "PaletteItem.folderContentsStyle");
    item.folderIconStyle =
        decoder.decodeOptionalIgnoringErrors<FolderIconStyle>("folderIconStyle", "PaletteItem.folderIconStyle")
            .value_or(FolderIconStyle::automatic);
    item.allowsTemplateImportFallbacks =
        decoder
            .decodeOptionalIgnoringErrors<bool>("allowsTemplateImportFallbacks",
                                                "PaletteItem.allowsTemplateImportFallbacks")
            .value_or(false);
    item.bookmark = decoder.decodeSharedIgnoringErrors<Bytes>("bookmark", "PaletteItem.bookmark");
    item.applicationCustomizationIdentifier = decoder.decodeOptionalIgnoringErrors<ApplicationCustomizationIdentifier>(
        "applicationCustomizationIdentifier", "PaletteItem.applicationCustomizationIdentifier");
    item.applicationCustomizationFileIdentity =
        decoder.decodeSharedIgnoringErrors<ApplicationCustomizationFileIdentity>(
            "applicationCustomizationFileIdentity", "PaletteItem.applicationCustomizationFileIdentity");
    item.applicationCustomizationSigningIdentity =
        decoder.decodeSharedIgnoringErrors<ApplicationCustomizationSigningIdentity>(
            "applicationCustomizationSigningIdentity", "PaletteItem.applicationCustomizationSigningIdentity");
    // One pass yields both the readable elements and the retained ones. Both halves must be
    // stored, since encode needs them together to rebuild the array.
    auto sources = decoder.decodeElementsIgnoringErrors<ApplicationCustomizationMigrationSource>(
        kMigrationSourcesKey, "PaletteItem.applicationCustomizationMigrationSources");
    item.applicationCustomizationMigrationSources = std::move(sources.elements);
    item.unreadableMigrationSources = std::move(sources.unreadable);
    item.aliasTargetBookmark =
        decoder.decodeSharedIgnoringErrors<Bytes>("aliasTargetBookmark", "PaletteItem.aliasTargetBookmark");
    item.savedPosition = normalizedSavedPosition(decoder.decode<std::int64_t>("savedPosition"));
    item.aliasTargetRemountURLString = decoder.decodeSharedIgnoringErrors<std::string>(
        "aliasTargetRemountURLString", "PaletteItem.aliasTargetRemountURLString");
    return item;
}

void PaletteItem::encode(KeyedEncoder& encoder) const {
    encoder.encode("id", id);
    encoder.encode("kind", kind);
    encoder.encode("path", path);
    encoder.encodeIfPresent("bookmark", bookmark);
    encoder.encodeIfPresent("shortcut", shortcut);
    encoder.encodeIfPresent("volume", volume);
    encoder.encode("hideWhenNotMounted", hideWhenNotMounted);
    encoder.encode("folderContentsSettings", folderContentsSettings);
    encoder.encodeIfPresent("folderContentsStyle", folderContentsStyle);
    encoder.encode("folderIconStyle", folderIconStyle);
    encoder.encode("allowsTemplateImportFallbacks", allowsTemplateImportFallbacks);
    encoder.encodeIfPresent("applicationCustomizationIdentifier", applicationCustomizationIdentifier);
    encoder.encodeIfPresent("applicationCustomizationFileIdentity", applicationCustomizationFileIdentity);
    encoder.encodeIfPresent("applicationCustomizationSigningIdentity", applicationCustomizationSigningIdentity);
    // Encoded by hand, with the key added to the coding path, so that the retained elements can be
    // merged in before the array is written. An empty list is still written.
    PlistValue sources = encodeValue(applicationCustomizationMigrationSources,
                                     CodingLocation(encoder.codingPath(), kMigrationSourcesKey));
    if (!unreadableMigrationSources.empty()) {
        sources = PlistValue(restoringRetainedElements(std::move(*sources.asArray()), unreadableMigrationSources));
    }
    encoder.encode(kMigrationSourcesKey, sources);
    encoder.encodeIfPresent("aliasTargetBookmark", aliasTargetBookmark);
    // The field is public and may have been set to 0 since decoding. Only the written value is
    // corrected; the item itself does not change.
    encoder.encode("savedPosition", normalizedSavedPosition(savedPosition));
    encoder.encodeIfPresent("aliasTargetRemountURLString", aliasTargetRemountURLString);
}

} // namespace zelmar
