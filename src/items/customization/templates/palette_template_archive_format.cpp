/*
 * Converts a palette template archive to and from a ZIP container holding a JSON manifest and
 * separate image entries. Encoding collects asset files as entries, turns the templates into a
 * JSON tree, replaces inline cached artwork with references to shared entries, and writes the
 * manifest last. Decoding runs the other way as a small state machine: open the container, read
 * the manifest, restore and decode templates in batches, then load the icon assets and validate
 * the whole. Both directions compute entry paths with the same helpers, and the reader refuses a
 * manifest whose paths differ from them.
 */
#include "items/customization/templates/palette_template_archive_format.h"

#include "foundation/async/cancellation.h"
#include "foundation/base64.h"
#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "foundation/json.h"
#include "foundation/logging/loggers.h"
#include "foundation/text/text.h"
#include "items/customization/templates/palette_template_document_error.h"
#include "items/customization/templates/palette_template_zip.h"
#include "model/customization/icon_composer_variant.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace zelmar::PaletteTemplateZIP {

namespace {

// The one version the reader accepts, also stamped on the archive it returns. The writer puts
// archive.version in the manifest instead, so this must stay in step with
// PaletteTemplateArchive::kCurrentVersion for files to read back.
constexpr std::int64_t kFormatVersion = 1;

Error invalidArchive() {
    return PaletteTemplateDocumentError::invalidArchive().toError();
}

// The reader compares manifest paths with these results character by character, so changing the
// case or the layout here makes files written earlier unreadable.
std::string assetBase(const Uuid& id) {
    return "icons/" + lowercased(id.uuidString());
}
// Format "png" gives "icons/<id>/icon.png", a single entry. For the icon format the result,
// "icons/<id>/icon.icon", is a prefix under which the bundle's files are stored.
std::string assetPath(const Uuid& id, std::string_view format) {
    return assetBase(id) + "/icon." + std::string(format);
}
// Renderings sit beside the "icon.icon" prefix rather than under it, so a bundle file and a
// rendering do not compete for one entry path.
std::string renderingPath(const Uuid& id, const IconComposerVariant& variant) {
    return assetBase(id) + "/rendered/" + variant.renderingFileName();
}

// One rendered variant of an icon. Appearance and tint stay plain text here, so an unknown value
// decodes normally and is refused later, when addRendering finds no variant to match it.
struct ImageRecord {
    std::string appearance;
    std::optional<std::string> tint;
    std::string path;

    static ImageRecord decode(KeyedDecoder& decoder) {
        return {decoder.decode<std::string>("appearance"), decoder.decodeIfPresent<std::string>("tint"),
                decoder.decode<std::string>("path")};
    }
    void encode(KeyedEncoder& encoder) const {
        encoder.encode("appearance", appearance);
        encoder.encodeIfPresent("tint", tint);
        encoder.encode("path", path);
    }
};

struct RenderingsRecord {
    IconComposerRenderSet::Metadata metadata;
    std::vector<ImageRecord> images;

    static RenderingsRecord decode(KeyedDecoder& decoder) {
        return {decoder.decode<IconComposerRenderSet::Metadata>("metadata"),
                decoder.decode<std::vector<ImageRecord>>("images")};
    }
    void encode(KeyedEncoder& encoder) const {
        encoder.encode("metadata", metadata);
        encoder.encode("images", images);
    }
};

// A manifest record in one of two shapes. An icon bundle has both files and renderings; a single
// image has neither. Custom icons and cached artwork that are single images look alike here, and
// what tells them apart is who refers to the id.
struct AssetRecord {
    Uuid id;
    std::string format;
    std::string path;
    std::optional<std::vector<std::string>> files;
    std::optional<RenderingsRecord> renderings;

    static AssetRecord decode(KeyedDecoder& decoder) {
        // The values are positional, and format and path are both strings, so swapping them would
        // still compile. Keep this list in the order of the fields.
        return {decoder.decode<Uuid>("id"), decoder.decode<std::string>("format"), decoder.decode<std::string>("path"),
                decoder.decodeIfPresent<std::vector<std::string>>("files"),
                decoder.decodeIfPresent<RenderingsRecord>("renderings")};
    }
    void encode(KeyedEncoder& encoder) const {
        encoder.encode("id", id);
        encoder.encode("format", format);
        encoder.encode("path", path);
        encoder.encodeIfPresent("files", files);
        encoder.encodeIfPresent("renderings", renderings);
    }
};

// Decodes the version and nothing else, so a manifest from another version is reported as
// unsupported before its records are decoded.
struct Header {
    std::int64_t version = 0;
    static Header decode(KeyedDecoder& decoder) { return {decoder.decode<std::int64_t>("version")}; }
};

// Runs a coding step, turning the coders' exceptions into errors.
template <typename Step> auto coding(Step step) -> Expected<decltype(step()), Error> {
    // Only the two coder exceptions are converted; anything else the step throws passes through to
    // the caller.
    try {
        return step();
    } catch (const DecodingError& error) {
        return unexpected(decodingFailure(error));
    } catch (const EncodingError& error) {
        return unexpected(Error::cocoa(CocoaError::coderInvalidValue, error.description()));
    }
}

// The value as the JSON text would give it back: data becomes base64 text, as in the file.
Expected<PlistValue, Error> asJsonTree(const PlistValue& value) {
    // exportArtwork takes "iconData" only as a string and drops any other kind, so without this
    // trip through text the cached artwork would be lost from the export.
    auto text = writeJson(value, JsonStyle::compact);
    if (!text) {
        return unexpected(text.error());
    }
    return parseJson(*text);
}

// Sorts dictionary keys at every depth and leaves array order alone, since the order of templates
// and assets carries meaning. For example {"b": 1, "a": [{"d": 2, "c": 3}]} becomes {"a": [{"c":
// 3, "d": 2}], "b": 1}.
PlistValue sortedKeys(const PlistValue& value) {
    if (const auto* dictionary = value.asDictionary()) {
        std::vector<std::string> keys = dictionary->keys();
        std::sort(keys.begin(), keys.end());
        PlistDictionary sorted;
        for (const auto& key : keys) {
            sorted.set(key, sortedKeys(*dictionary->find(key)));
        }
        return sorted;
    }
    if (const auto* array = value.asArray()) {
        PlistArray sorted;
        for (const auto& element : *array) {
            sorted.push_back(sortedKeys(element));
        }
        return sorted;
    }
    return value;
}

using ArtworkVisit = std::function<Expected<void, Error>(const std::string& description, PlistDictionary& object)>;

// Used for descriptions in log messages, so a missing or non-string value gets a placeholder
// rather than an error.
std::string textOr(const PlistDictionary& object, std::string_view key) {
    const PlistValue* value = object.find(key);
    return value != nullptr && value->isString() ? *value->asString() : "unknown";
}

// Calls `visit` with every Shortcut and volume object of the template's items, in order.
Expected<void, Error> rewriteTemplateArtwork(PlistValue& templateValue, const ArtworkVisit& visit) {
    PlistDictionary* paletteTemplate = templateValue.asDictionary();
    PlistValue* settings = paletteTemplate != nullptr ? paletteTemplate->find("settings") : nullptr;
    PlistValue* items = settings != nullptr && settings->isDictionary() ? settings->find("items") : nullptr;
    // A template without an array of items is refused, while an empty array passes and simply
    // causes no visits.
    if (paletteTemplate == nullptr || paletteTemplate->empty() || items == nullptr || !items->isArray()) {
        return unexpected(invalidArchive());
    }
    for (PlistValue& itemValue : *items->asArray()) {
        PlistDictionary* item = itemValue.asDictionary();
        if (item == nullptr) {
            return unexpected(invalidArchive());
        }
        // An item may hold both objects, and volume is then visited first. A key that is absent or
        // not a dictionary is skipped, not treated as an error. The object is passed by reference,
        // so the visitor edits the tree in place.
        for (const std::string key : {"volume", "shortcut"}) {
            PlistValue* object = item->find(key);
            if (object == nullptr || !object->isDictionary()) {
                continue;
            }
            const std::string description = "template " + textOr(*paletteTemplate, "name") + " (" +
                                            textOr(*paletteTemplate, "id") + "), " + key + " item " +
                                            textOr(*item, "id");
            if (auto visited = visit(description, *object->asDictionary()); !visited) {
                return visited;
            }
        }
    }
    return {};
}

// The manifest's list of templates; none when it has none.
PlistArray* templatesOf(PlistDictionary& tree) {
    PlistValue* templates = tree.find("templates");
    return templates != nullptr ? templates->asArray() : nullptr;
}

// The same for every template of the manifest.
Expected<void, Error> rewriteCachedArtwork(PlistDictionary& tree, const ArtworkVisit& visit) {
    PlistArray* templates = templatesOf(tree);
    if (templates == nullptr) {
        return unexpected(invalidArchive());
    }
    for (PlistValue& templateValue : *templates) {
        if (auto visited = rewriteTemplateArtwork(templateValue, visit); !visited) {
            return visited;
        }
    }
    return {};
}

} // namespace

Expected<std::string, Error> imageFormat(std::span<const std::uint8_t> bytes, const platform::ImageCodec& codec) {
    const auto type = platform::imageTypeOf(bytes);
    // Artwork from a document is an icon from outside: read as the icon decoder reads it, header first.
    if (platform::checkIconSource(codec, bytes) != platform::IconSourceCheck::readable) {
        return unexpected(invalidArchive());
    }
    // The name returned doubles as the record's format and the extension in its path. An image the
    // codec can read but of another type still fails, and "icon" is never returned, so cached
    // artwork is a single file at all times.
    switch (type) {
    case platform::ImageType::icns:
        return std::string("icns");
    case platform::ImageType::tiff:
        return std::string("tiff");
    case platform::ImageType::png:
        return std::string("png");
    default:
        return unexpected(invalidArchive());
    }
}

namespace {

// The writer's state while it moves assets and artwork into entries.
struct Writer {
    const platform::ImageCodec& codec;
    Entries entries;
    // Archive assets come first, then artwork in order of first use. The manifest keeps this
    // order, and the reader restores the assets in it.
    std::vector<AssetRecord> records;
    // Maps image bytes to the id already given to them, so identical artwork on several items
    // becomes one entry.
    std::map<Bytes, Uuid> artwork;

    Expected<void, Error> addAsset(const CustomIconArchiveAsset& asset) {
        const std::string format(rawValue(asset.format));
        AssetRecord record{asset.id, format, assetPath(asset.id, format), std::nullopt, std::nullopt};
        if (asset.format != CustomIconAssetFormat::icon) {
            if (const auto file = asset.files.find(""); file != asset.files.end()) {
                entries[record.path] = file->second;
            }
            records.push_back(std::move(record));
            return {};
        }
        // Makes the list present even before it has names, because its presence is what marks the
        // record as an icon bundle.
        record.files.emplace();
        for (const auto& [name, bytes] : asset.files) {
            record.files->push_back(name);
            entries[record.path + "/" + name] = bytes;
        }
        if (!asset.renderings) {
            return unexpected(PaletteTemplateDocumentError::invalidRenderings().toError());
        }
        RenderingsRecord renderings{asset.renderings->metadata, {}};
        // Writes a record for every variant, since the reader demands as many image records as
        // there are variants.
        for (const auto& variant : IconComposerVariant::allVariants()) {
            const std::string path = renderingPath(asset.id, variant);
            if (const auto file = asset.renderings->files.find(variant.renderingFileName());
                file != asset.renderings->files.end()) {
                entries[path] = file->second;
            }
            std::optional<std::string> tint;
            if (variant.tint) {
                tint = std::string(rawValue(*variant.tint));
            }
            renderings.images.push_back({std::string(rawValue(variant.appearance)), tint, path});
        }
        record.renderings = std::move(renderings);
        records.push_back(std::move(record));
        return {};
    }

    // Replaces inline "iconData" with an "iconAssetID" that points to an entry. An object without
    // the key is left untouched; importArtwork does the reverse.
    Expected<void, Error> exportArtwork(const std::string& description, PlistDictionary& object) {
        const PlistValue* data = object.find("iconData");
        if (data == nullptr) {
            return {};
        }
        // The text is copied before the erase below, because data points into the object and would
        // no longer be valid afterwards.
        const std::optional<std::string> text = data->isString() ? std::optional(*data->asString()) : std::nullopt;
        // Erased before the outcome is known, so whichever way this ends, no inline data reaches
        // the manifest; importArtwork refuses a file that has any.
        object.erase("iconData");
        if (!text) {
            return {};
        }
        auto bytes = base64Decode(*text);
        if (!bytes) {
            return unexpected(invalidArchive());
        }
        auto known = artwork.find(*bytes);
        if (known == artwork.end()) {
            auto format = imageFormat(*bytes, codec);
            if (!format) {
                Loggers::storage.error(
                    "Omitting unreadable cached artwork from palette export for %{public}s, %{public}ld bytes: "
                    "%{public}@",
                    description, static_cast<long>(bytes->size()), format.error());
                // Unreadable artwork costs the item its cached image but does not stop the export,
                // whereas text that is not base64 does. The bytes are not remembered, so another
                // item with the same artwork is checked and logged again.
                return {};
            }
            // The id is new on each export, so encoding the same archive twice gives different
            // artwork paths and ids.
            const Uuid id = Uuid::random();
            const std::string path = assetPath(id, *format);
            // The bytes are copied into the entry here because the next lines move the original
            // into the lookup map.
            entries[path] = *bytes;
            records.push_back({id, *format, path, std::nullopt, std::nullopt});
            known = artwork.emplace(std::move(*bytes), id).first;
        }
        object.set("iconAssetID", known->second.uuidString());
        return {};
    }
};

} // namespace

// Does not call PaletteTemplateArchive::validate, unlike decoding. The steps depend on their
// order: exporting artwork appends to the writer's records, so the records can be encoded only
// after every template has been rewritten.
Expected<Bytes, Error> encode(const PaletteTemplateArchive& archive, const platform::ImageCodec& codec) {
    Writer writer{codec, {}, {}, {}};
    for (const auto& asset : archive.iconAssets) {
        if (auto added = writer.addAsset(asset); !added) {
            return unexpected(added.error());
        }
    }
    auto encoded = coding([&] {
        // The empty "iconAssets" array holds the place until the finished records replace it
        // below.
        return PlistValue(PlistDictionary{{"version", PlistValue(archive.version)},
                                          {"templates", encodePlist(archive.templates)},
                                          {"iconAssets", PlistValue::array()}});
    });
    if (!encoded) {
        return unexpected(encoded.error());
    }
    auto tree = asJsonTree(*encoded);
    if (!tree) {
        return unexpected(tree.error());
    }
    if (!tree->isDictionary()) {
        return unexpected(invalidArchive());
    }
    auto rewritten =
        rewriteCachedArtwork(*tree->asDictionary(), [&](const std::string& description, PlistDictionary& object) {
            return writer.exportArtwork(description, object);
        });
    if (!rewritten) {
        return unexpected(rewritten.error());
    }
    auto records = coding([&] { return encodePlist(writer.records); });
    if (!records) {
        return unexpected(records.error());
    }
    auto recordTree = asJsonTree(*records);
    if (!recordTree) {
        return unexpected(recordTree.error());
    }
    tree->asDictionary()->set("iconAssets", std::move(*recordTree));
    // Sorting comes after the last change to the tree, so the key order in the manifest does not
    // depend on the order in which keys were set.
    auto text = writeJson(sortedKeys(*tree), JsonStyle::pretty);
    if (!text) {
        return unexpected(text.error());
    }
    writer.entries[std::string(kManifestEntryName)] = Bytes(text->begin(), text->end());
    return makeArchiveData(writer.entries);
}

namespace {

// The reader's state: the archive's entries, inflated only as they are asked for, the asset records
// by id and the ids used as cached artwork. An entry nothing names is never inflated, so what a
// read holds is bounded by what the document uses.
struct Reader {
    const platform::ImageCodec& codec;
    std::unique_ptr<EntryReader> entries;
    std::map<Uuid, AssetRecord> records;
    // Filled by importArtwork while templates are read, and compared with the manifest's ids in
    // readAssets.
    std::set<Uuid> artworkIDs;
    // Cached artwork already read, as the "iconData" text: items that share artwork share its
    // entry, which is inflated and checked once.
    std::map<Uuid, std::string> artworkText;

    // Extracts anew on each call; nothing is kept here, which is why readArtwork has a store of
    // its own.
    Expected<Bytes, Error> entry(const std::string& path) const { return entries->extract(path); }

    Expected<std::string, Error> readArtwork(const Uuid& id, const AssetRecord& record) {
        if (const auto known = artworkText.find(id); known != artworkText.end()) {
            return known->second;
        }
        auto bytes = entry(record.path);
        if (!bytes) {
            return unexpected(bytes.error());
        }
        auto format = imageFormat(*bytes, codec);
        if (!format) {
            return unexpected(format.error());
        }
        // The bytes have to agree with the manifest: a record that says "png" over TIFF data is
        // refused.
        if (*format != record.format) {
            return unexpected(invalidArchive());
        }
        return artworkText.emplace(id, base64Encode(*bytes)).first->second;
    }

    Expected<void, Error> importArtwork(const std::string&, PlistDictionary& object) {
        // The writer removes inline data from every object it visits, so finding some here means
        // the file does not follow the format.
        if (object.contains("iconData")) {
            return unexpected(invalidArchive());
        }
        const PlistValue* reference = object.find("iconAssetID");
        // No reference means no cached artwork, which is valid: the writer leaves such objects
        // when the artwork was absent or omitted.
        if (reference == nullptr) {
            return {};
        }
        // A reference that is not a string or not a UUID becomes an empty id, then the end
        // iterator, and so fails in the same check as an unknown id. It is parsed before the
        // erase, which invalidates the pointer.
        const auto id = reference->isString() ? Uuid::fromString(*reference->asString()) : std::nullopt;
        object.erase("iconAssetID");
        const auto record = id ? records.find(*id) : records.end();
        // A record with files or renderings describes an icon bundle, which cannot serve as cached
        // artwork.
        if (record == records.end() || record->second.files || record->second.renderings) {
            return unexpected(invalidArchive());
        }
        auto text = readArtwork(*id, record->second);
        if (!text) {
            return unexpected(text.error());
        }
        artworkIDs.insert(*id);
        object.set("iconData", std::move(*text));
        return {};
    }

    // Builds the asset for a record that templates name as a custom icon. Inconsistent records are
    // refused before the entries they concern are extracted.
    Expected<CustomIconArchiveAsset, Error> asset(const AssetRecord& record) const {
        const auto format = fromRawValue<CustomIconAssetFormat>(record.format);
        if (!format) {
            return unexpected(invalidArchive());
        }
        CustomIconArchiveAsset asset{record.id, *format, {}, std::nullopt};
        if (*format != CustomIconAssetFormat::icon) {
            if (record.files || record.renderings) {
                return unexpected(invalidArchive());
            }
            auto bytes = entry(record.path);
            if (!bytes) {
                return unexpected(bytes.error());
            }
            asset.files.emplace("", std::move(*bytes));
            return asset;
        }
        // The count works together with addRendering, which refuses unknown variants and repeats.
        // With N variants, N records that each match a different one must cover them all, so no
        // separate search for missing variants is needed.
        if (!record.files || record.files->empty() || !record.renderings ||
            record.renderings->images.size() != IconComposerVariant::allVariants().size()) {
            return unexpected(invalidArchive());
        }
        for (const auto& name : *record.files) {
            // The name comes from the manifest and becomes part of an entry path, so it is checked
            // before use. A name listed twice fails at its second appearance.
            if (!isSafeRelativePath(name) || asset.files.contains(name)) {
                return unexpected(invalidArchive());
            }
            auto bytes = entry(record.path + "/" + name);
            if (!bytes) {
                return unexpected(bytes.error());
            }
            asset.files.emplace(name, std::move(*bytes));
        }
        IconComposerRenderSet renderSet{record.renderings->metadata, {}};
        for (const auto& image : record.renderings->images) {
            if (auto added = addRendering(record.id, image, renderSet); !added) {
                return unexpected(added.error());
            }
        }
        asset.renderings = std::move(renderSet);
        return asset;
    }

    // Adds the image under the rendering file name of the variant it names, once.
    Expected<void, Error> addRendering(const Uuid& id, const ImageRecord& image,
                                       IconComposerRenderSet& renderSet) const {
        const auto& variants = IconComposerVariant::allVariants();
        const auto variant = std::find_if(variants.begin(), variants.end(), [&](const IconComposerVariant& candidate) {
            // An untinted variant matches only a record without a tint, because two empty
            // optionals compare equal and an empty one never equals a text.
            const std::optional<std::string> tint =
                candidate.tint ? std::optional(std::string(rawValue(*candidate.tint))) : std::nullopt;
            return rawValue(candidate.appearance) == image.appearance && tint == image.tint;
        });
        // The path must be the one computed for the matched variant, so a record cannot name
        // another variant's image or an entry elsewhere in the archive.
        if (variant == variants.end() || image.path != renderingPath(id, *variant) ||
            renderSet.files.contains(variant->renderingFileName())) {
            return unexpected(invalidArchive());
        }
        auto bytes = entry(image.path);
        if (!bytes) {
            return unexpected(bytes.error());
        }
        renderSet.files.emplace(variant->renderingFileName(), std::move(*bytes));
        return {};
    }
};

// The asset records of the manifest, each with a distinct id, a known format and its own path.
Expected<std::map<Uuid, AssetRecord>, Error> readRecords(const PlistValue& value, std::vector<Uuid>& order) {
    auto text = writeJson(value, JsonStyle::compact);
    if (!text) {
        return unexpected(text.error());
    }
    auto parsed = parseJson(*text);
    if (!parsed) {
        return unexpected(parsed.error());
    }
    auto records = coding([&] { return decodePlist<std::vector<AssetRecord>>(*parsed); });
    if (!records) {
        return unexpected(records.error());
    }
    static const std::set<std::string> formats{"png", "icns", "icon", "tiff"};
    std::map<Uuid, AssetRecord> byID;
    for (auto& record : *records) {
        // Since the path is derived from the id and format, requiring an exact match along with
        // distinct ids also keeps two records from sharing a path.
        if (!formats.contains(record.format) || record.path != assetPath(record.id, record.format) ||
            byID.contains(record.id)) {
            return unexpected(invalidArchive());
        }
        // The map sorts by id and loses the manifest's sequence, so that is kept separately. The
        // id is taken before the record is moved.
        order.push_back(record.id);
        byID.emplace(record.id, std::move(record));
    }
    return byID;
}

} // namespace

// Holds everything a decoding needs between steps. Each phase relies on what the one before it
// stored, and a failure goes straight to done with the error as the result.
struct ArchiveDecoding::State {
    enum class Phase { container, manifest, templates, assets, done };

    State(std::span<const std::uint8_t> bytes, const platform::ImageCodec& imageCodec)
        : data(bytes), codec(imageCodec) {}

    // The bytes and the codec are borrowed, not copied, so the caller must keep both alive while
    // the decoding runs.
    std::span<const std::uint8_t> data;
    const platform::ImageCodec& codec;
    Phase phase = Phase::container;
    // Empty until the container phase succeeds; the later phases use it without checking.
    std::optional<Reader> reader;
    PlistValue tree;
    std::vector<Uuid> order;
    std::vector<PaletteTemplate> templates;
    std::size_t nextTemplate = 0;
    // Set at the moment the phase becomes done, by success and failure alike.
    std::optional<Expected<PaletteTemplateArchive, Error>> result;

    Expected<void, Error> readContainer() {
        auto entries = EntryReader::open(data);
        if (!entries) {
            return unexpected(entries.error());
        }
        reader.emplace(Reader{codec, std::move(*entries), {}, {}, {}});
        return {};
    }

    Expected<void, Error> readManifest() {
        const auto manifest = reader->entry(std::string(kManifestEntryName));
        if (!manifest) {
            return unexpected(manifest.error());
        }
        auto parsed = parseJson(std::string_view(reinterpret_cast<const char*>(manifest->data()), manifest->size()));
        if (!parsed) {
            return unexpected(parsed.error());
        }
        tree = std::move(*parsed);
        // The version is judged before the records and templates are looked at, so a newer file
        // gets the unsupported version error and not a complaint about its contents.
        auto header = coding([&] { return decodePlist<Header>(tree); });
        if (!header) {
            return unexpected(header.error());
        }
        if (header->version != kFormatVersion) {
            return unexpected(PaletteTemplateDocumentError::unsupportedVersion(header->version).toError());
        }
        const PlistValue* assets = tree.isDictionary() ? tree.find("iconAssets") : nullptr;
        PlistArray* list = tree.isDictionary() ? templatesOf(*tree.asDictionary()) : nullptr;
        if (assets == nullptr || list == nullptr) {
            return unexpected(invalidArchive());
        }
        auto records = readRecords(*assets, order);
        if (!records) {
            return unexpected(records.error());
        }
        reader->records = std::move(*records);
        templates.reserve(list->size());
        return {};
    }

    // The next templates, each with its cached artwork taken back from its entries.
    Expected<void, Error> readTemplates() {
        static const CodingPath kTemplatesPath{CodingKey("templates")};
        // Dereferenced without a check because readManifest has already established that the tree
        // is a dictionary with a list of templates.
        PlistArray& list = *templatesOf(*tree.asDictionary());
        // Limits the work of one step and stops at the end of the list. With 10 templates and a
        // step of 4, say, the successive ends are 4, 8 and 10.
        const std::size_t end = std::min(list.size(), nextTemplate + kTemplatesPerStep);
        for (; nextTemplate < end; ++nextTemplate) {
            PlistValue& value = list[nextTemplate];
            // Artwork is restored before decoding, so that the template is decoded with its
            // "iconData" in place and not with a reference that has meaning only inside the file.
            auto rewritten =
                rewriteTemplateArtwork(value, [&](const std::string& description, PlistDictionary& object) {
                    return reader->importArtwork(description, object);
                });
            if (!rewritten) {
                return rewritten;
            }
            // The location carries the template's index, so a decoding error can tell which
            // element of the list it concerns.
            auto decoded = coding(
                [&] { return decodeValue<PaletteTemplate>(value, CodingLocation(kTemplatesPath, nextTemplate)); });
            if (!decoded) {
                return unexpected(decoded.error());
            }
            templates.push_back(std::move(*decoded));
        }
        return {};
    }

    Expected<PaletteTemplateArchive, Error> readAssets() {
        std::set<Uuid> templateIDs;
        for (const auto& paletteTemplate : templates) {
            for (const auto& reference : paletteTemplate.customIconAssetReferences()) {
                templateIDs.insert(reference.id);
            }
        }
        // If artwork uses {A} and templates use {A, B}, the union has 2 ids while the sizes add up
        // to 3, so A serving both purposes is refused. The union must also equal the manifest's
        // ids, which rules out unused records. This is stricter than validate, so an archive with
        // an unreferenced asset does not read back once encoded.
        std::set<Uuid> used = reader->artworkIDs;
        used.insert(templateIDs.begin(), templateIDs.end());
        // Every asset serves exactly one purpose.
        if (used.size() != reader->artworkIDs.size() + templateIDs.size() ||
            used != std::set<Uuid>(order.begin(), order.end())) {
            return unexpected(invalidArchive());
        }
        std::vector<CustomIconArchiveAsset> iconAssets;
        for (const Uuid& id : order) {
            // Artwork ids are passed over because their images already went back into the
            // templates. The lookup below cannot miss, as order and records were filled from the
            // same list.
            if (!templateIDs.contains(id)) {
                continue;
            }
            auto asset = reader->asset(reader->records.at(id));
            if (!asset) {
                return unexpected(asset.error());
            }
            iconAssets.push_back(std::move(*asset));
        }
        // Runs before the moves below, while the templates and assets are still intact, and may
        // also return a cancellation.
        if (auto valid = PaletteTemplateArchive::validate(templates, iconAssets, codec); !valid) {
            return unexpected(valid.error());
        }
        return PaletteTemplateArchive{kFormatVersion, std::move(templates), std::move(iconAssets)};
    }

    void fail(Error error) {
        result.emplace(unexpected(std::move(error)));
        phase = Phase::done;
    }

    // Does one phase per call, except that the templates phase repeats until its list is used up.
    // Calling it again once done changes nothing.
    void step() {
        switch (phase) {
        case Phase::container:
            if (auto read = readContainer(); !read) {
                return fail(read.error());
            }
            phase = Phase::manifest;
            return;
        case Phase::manifest:
            if (auto read = readManifest(); !read) {
                return fail(read.error());
            }
            phase = Phase::templates;
            return;
        case Phase::templates:
            if (auto read = readTemplates(); !read) {
                return fail(read.error());
            }
            // An empty list meets this condition on the first pass, with 0 equal to 0. It is
            // refused later in readAssets and not here.
            if (nextTemplate == templatesOf(*tree.asDictionary())->size()) {
                phase = Phase::assets;
            }
            return;
        case Phase::assets:
            result.emplace(readAssets());
            phase = Phase::done;
            return;
        case Phase::done:
            return;
        }
    }
};

ArchiveDecoding::ArchiveDecoding(std::span<const std::uint8_t> data, const platform::ImageCodec& codec)
    : state_(std::make_unique<State>(data, codec)) {}

// Defined here because destroying the unique_ptr needs the complete State, which only this source
// file has.
ArchiveDecoding::~ArchiveDecoding() = default;

// Returns true while work remains. False covers both success and failure, and takeResult tells
// which.
bool ArchiveDecoding::step() {
    state_->step();
    return state_->phase != State::Phase::done;
}

// Taking the result before the decoding is done reports a cancellation. The value is moved out, so
// it should be taken once.
Expected<PaletteTemplateArchive, Error> ArchiveDecoding::takeResult() {
    if (!state_->result) {
        return unexpected(Error::cancelled());
    }
    return std::move(*state_->result);
}

Expected<PaletteTemplateArchive, Error> decode(std::span<const std::uint8_t> data, const platform::ImageCodec& codec) {
    ArchiveDecoding decoding(data, codec);
    while (decoding.step()) {
        // Cancellation is checked between steps and not after the final one, so a finished result
        // is returned even if the task is cancelled just then.
        if (currentTaskIsCancelled()) {
            return unexpected(Error::cancelled());
        }
    }
    return decoding.takeResult();
}

} // namespace zelmar::PaletteTemplateZIP
