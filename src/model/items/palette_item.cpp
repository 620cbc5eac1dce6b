#include "model/items/palette_item.h"

namespace zelmar {

namespace {

constexpr std::string_view kMigrationSourcesKey = "applicationCustomizationMigrationSources";

} // namespace

bool PaletteItem::isFileSystemItem() const {
    return kind != PaletteItemKind::divider && kind != PaletteItemKind::spacer &&
           kind != PaletteItemKind::smallSpacer && kind != PaletteItemKind::flexibleSpacer &&
           kind != PaletteItemKind::trash && kind != PaletteItemKind::shortcut;
}

// Reads in the order whose log lines callers see: required and lenient fields interleaved.
PaletteItem PaletteItem::decode(KeyedDecoder& decoder) {
    PaletteItem item{decoder.decode<Uuid>("id"), PaletteItemKind(decoder.decode<std::string>("kind"))};
    item.shortcut = decoder.decodeOptionalIgnoringErrors<ShortcutReference>("shortcut", "PaletteItem.shortcut");
    item.path = decoder.decode<std::string>("path");
    item.volume = decoder.decodeOptionalIgnoringErrors<VolumeReference>("volume", "PaletteItem.volume");
    item.hideWhenNotMounted =
        decoder.decodeOptionalIgnoringErrors<bool>("hideWhenNotMounted", "PaletteItem.hideWhenNotMounted")
            .value_or(false);
    item.folderContentsSettings = decoder
                                      .decodeOptionalIgnoringErrors<FolderContentsSettings>(
                                          "folderContentsSettings", "PaletteItem.folderContentsSettings")
                                      .value_or(FolderContentsSettings{});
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
    item.bookmark = decoder.decodeOptionalIgnoringErrors<Bytes>("bookmark", "PaletteItem.bookmark");
    item.applicationCustomizationIdentifier = decoder.decodeOptionalIgnoringErrors<ApplicationCustomizationIdentifier>(
        "applicationCustomizationIdentifier", "PaletteItem.applicationCustomizationIdentifier");
    item.applicationCustomizationFileIdentity =
        decoder.decodeOptionalIgnoringErrors<ApplicationCustomizationFileIdentity>(
            "applicationCustomizationFileIdentity", "PaletteItem.applicationCustomizationFileIdentity");
    item.applicationCustomizationSigningIdentity =
        decoder.decodeOptionalIgnoringErrors<ApplicationCustomizationSigningIdentity>(
            "applicationCustomizationSigningIdentity", "PaletteItem.applicationCustomizationSigningIdentity");
    auto sources = decoder.decodeElementsIgnoringErrors<ApplicationCustomizationMigrationSource>(
        kMigrationSourcesKey, "PaletteItem.applicationCustomizationMigrationSources");
    item.applicationCustomizationMigrationSources = std::move(sources.elements);
    item.unreadableMigrationSources = std::move(sources.unreadable);
    item.aliasTargetBookmark =
        decoder.decodeOptionalIgnoringErrors<Bytes>("aliasTargetBookmark", "PaletteItem.aliasTargetBookmark");
    item.savedPosition = normalizedSavedPosition(decoder.decode<std::int64_t>("savedPosition"));
    item.aliasTargetRemountURLString = decoder.decodeOptionalIgnoringErrors<std::string>(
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
    PlistValue sources = encodeValue(applicationCustomizationMigrationSources,
                                     CodingLocation(encoder.codingPath(), kMigrationSourcesKey));
    if (!unreadableMigrationSources.empty()) {
        sources = PlistValue(restoringRetainedElements(std::move(*sources.asArray()), unreadableMigrationSources));
    }
    encoder.encode(kMigrationSourcesKey, sources);
    encoder.encodeIfPresent("aliasTargetBookmark", aliasTargetBookmark);
    encoder.encode("savedPosition", normalizedSavedPosition(savedPosition));
    encoder.encodeIfPresent("aliasTargetRemountURLString", aliasTargetRemountURLString);
}

} // namespace zelmar
