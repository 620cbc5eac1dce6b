/*
 * Loads, checks and saves a set of PNG renderings, one file per icon variant, together with a
 * small file that describes the set. read has two sources for that description: given an OS
 * version it expects a manifest equal to a fixed marker and fills in the rest from constants, and
 * without one it decodes the JSON metadata file. Both read and write pass the set through
 * validate, read after loading and write before touching the folder. write produces the metadata
 * form, so its folders are read back without a version.
 */
#include "items/customization/icons/icon_composer_render_set.h"

#include "foundation/json.h"
#include "items/customization/templates/palette_template_document_error.h"
#include "model/customization/icon_composer_variant.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace zelmar {

namespace {

// Bounds what a damaged or hostile folder can make us hold in memory.
constexpr std::size_t kMaxRenderingFileSize = 256 * 1024 * 1024;
constexpr std::size_t kMaxMetadataFileSize = 1024 * 1024;

// The header fields used below lie at fixed offsets: 8 bytes of signature, 4 of chunk length, 4 of
// chunk type, then width at 16 and height at 20, each 4 bytes, which ends at 24.
constexpr std::size_t kPngSignatureSize = 8;
constexpr std::size_t kPngHeaderEnd = 24;

// The one error for content that is readable but wrong; file system errors are passed on as they
// are.
Error invalidRenderings() {
    return PaletteTemplateDocumentError::invalidRenderings().toError();
}

// Adds a slash only where one is missing: "a" and "a/" both give "a/b" for "b". An empty folder
// gives "/b".
std::string pathIn(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}

// Checks only that the JSON decodes. The ranges of its values are left to validate, which read
// calls once the files are loaded.
Expected<IconComposerRenderSet::Metadata, Error> readMetadata(const std::string& folder,
                                                              const platform::FileSystem& fileSystem) {
    auto bytes = fileSystem.readFile(pathIn(folder, IconComposerRenderSet::kMetadataFileName), kMaxMetadataFileSize);
    if (!bytes) {
        return unexpected(bytes.error());
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    auto value = parseJson(text);
    if (!value) {
        return unexpected(value.error());
    }
    // decodePlist reports a missing or mistyped field by throwing; the exception is turned into an
    // error value here because callers work with Expected.
    try {
        return decodePlist<IconComposerRenderSet::Metadata>(*value);
    } catch (const DecodingError& error) {
        return unexpected(decodingFailure(error));
    }
}

// The version comes from the caller because the marker holds no OS version.
Expected<IconComposerRenderSet::Metadata, Error> readManifest(const std::string& folder, std::int64_t macOSMajorVersion,
                                                              const platform::FileSystem& fileSystem) {
    const auto& marker = IconComposerRenderSet::manifestMarker();
    // The marker's own length is the read limit, so no more than the marker could fill is
    // accepted. A shorter file is read and then fails the comparison.
    auto bytes = fileSystem.readFile(pathIn(folder, IconComposerRenderSet::kManifestFileName), marker.size());
    if (!bytes) {
        // Longer than the marker: it cannot be the marker.
        if (bytes.error().is(ErrorDomain::posix, EFBIG)) {
            return unexpected(invalidRenderings());
        }
        return unexpected(bytes.error());
    }
    if (*bytes != marker) {
        return unexpected(invalidRenderings());
    }
    // The marker contains the current rendering version, so an exact match is what allows these
    // constants to stand in for stored metadata.
    return IconComposerRenderSet::Metadata{macOSMajorVersion, IconComposerRenderSet::kCurrentRenderingVersion,
                                           IconComposerRenderSet::kPixelSize, IconComposerRenderSet::kPixelSize};
}

// Needs at least four bytes. Each is widened before the shift, since a byte would otherwise be
// promoted to a signed int and shifting by 24 could reach its sign bit. The bytes 00 00 04 00 give
// 1024.
std::uint32_t bigEndian32(std::span<const std::uint8_t> bytes) {
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

// The pixel size the PNG header declares, read before anything is decoded.
bool declaresRenderingSize(std::span<const std::uint8_t> bytes) {
    // The fixed subspans below need all 24 bytes to be present.
    if (bytes.size() < kPngHeaderEnd) {
        return false;
    }
    const auto chunkType = bytes.subspan(kPngSignatureSize + 4, 4);
    if (!std::equal(chunkType.begin(), chunkType.end(), std::string_view("IHDR").begin())) {
        return false;
    }
    const auto size = static_cast<std::uint32_t>(IconComposerRenderSet::kPixelSize);
    return bigEndian32(bytes.subspan(16, 4)) == size && bigEndian32(bytes.subspan(20, 4)) == size;
}

// An equal count together with every expected name leaves no room for an extra file, given that
// the variants' names are distinct.
bool hasAllRenderingNames(const std::map<std::string, Bytes>& files) {
    const auto& variants = IconComposerVariant::allVariants();
    return files.size() == variants.size() && std::all_of(variants.begin(), variants.end(), [&](const auto& variant) {
               return files.contains(variant.renderingFileName());
           });
}

// Writes the file under a staging name and moves it into place without replacing anything there.
Expected<void, Error> writeNewFile(platform::FileSystem& fileSystem, const std::string& folder, std::string_view name,
                                   const Bytes& contents) {
    // "a.png" is staged as ".a.png.writing", a name that read does not ask for, so an interrupted
    // write is not taken for a rendering.
    const auto staging = pathIn(folder, "." + std::string(name) + ".writing");
    if (auto written = fileSystem.writeAtomically(staging, contents); !written) {
        return written;
    }
    auto moved = fileSystem.renameExclusive(staging, pathIn(folder, name));
    // The staging file is removed as best it can be; the result of that is dropped so that the
    // caller sees why the rename failed.
    if (!moved) {
        (void)fileSystem.unlink(staging);
    }
    return moved;
}

} // namespace

IconComposerRenderSet::Metadata IconComposerRenderSet::Metadata::decode(KeyedDecoder& decoder) {
    Metadata metadata;
    metadata.macOSMajorVersion = decoder.decode<std::int64_t>("macOSMajorVersion");
    // The only optional field: metadata without it is taken to be of the current version. The
    // other three throw when absent.
    metadata.renderingVersion =
        decoder.decodeIfPresent<std::int64_t>("renderingVersion").value_or(kCurrentRenderingVersion);
    metadata.pixelWidth = decoder.decode<std::int64_t>("pixelWidth");
    metadata.pixelHeight = decoder.decode<std::int64_t>("pixelHeight");
    return metadata;
}

void IconComposerRenderSet::Metadata::encode(KeyedEncoder& encoder) const {
    encoder.encode("macOSMajorVersion", macOSMajorVersion);
    encoder.encode("renderingVersion", renderingVersion);
    encoder.encode("pixelWidth", pixelWidth);
    encoder.encode("pixelHeight", pixelHeight);
}

// Built once and kept for the life of the program, so the reference stays valid. Raising
// kCurrentRenderingVersion changes this text, and readManifest then refuses folders that carry the
// old marker.
const Bytes& IconComposerRenderSet::manifestMarker() {
    static const Bytes marker = [] {
        const std::string text = "Zelmar Icon Composer PNG set " + std::to_string(kCurrentRenderingVersion) + "\n";
        return Bytes(text.begin(), text.end());
    }();
    return marker;
}

Expected<IconComposerRenderSet, Error> IconComposerRenderSet::read(const std::string& folder,
                                                                   std::optional<std::int64_t> macOSMajorVersion,
                                                                   const platform::FileSystem& fileSystem,
                                                                   const platform::ImageCodec& codec) {
    // Tests whether a version was given, not its value: 0 still selects the manifest and is then
    // refused by validate.
    auto metadata =
        macOSMajorVersion ? readManifest(folder, *macOSMajorVersion, fileSystem) : readMetadata(folder, fileSystem);
    if (!metadata) {
        return unexpected(metadata.error());
    }
    IconComposerRenderSet renderSet{*metadata, {}};
    // Asks for the expected names only, so other files in the folder go unnoticed, and one missing
    // variant fails the whole set. The size limit applies to each file, not to the total.
    for (const auto& variant : IconComposerVariant::allVariants()) {
        auto name = variant.renderingFileName();
        auto bytes = fileSystem.readFile(pathIn(folder, name), kMaxRenderingFileSize);
        if (!bytes) {
            return unexpected(bytes.error());
        }
        renderSet.files.emplace(std::move(name), std::move(*bytes));
    }
    if (auto valid = renderSet.validate(codec); !valid) {
        return unexpected(valid.error());
    }
    return renderSet;
}

Expected<void, Error> IconComposerRenderSet::write(const std::string& folder, platform::FileSystem& fileSystem,
                                                   const platform::ImageCodec& codec) const {
    // Checked before the folder is made, so an invalid set leaves the disk untouched.
    if (auto valid = validate(codec); !valid) {
        return valid;
    }
    if (auto made = fileSystem.makeDirectories(folder); !made) {
        return made;
    }
    // writeNewFile replaces nothing, so a folder that already holds one of these names fails the
    // write. The files moved into place before a failure remain there.
    for (const auto& [name, bytes] : files) {
        if (auto written = writeNewFile(fileSystem, folder, name, bytes); !written) {
            return written;
        }
    }
    auto json = writeJson(encodePlist(metadata), JsonStyle::compact);
    if (!json) {
        return unexpected(json.error());
    }
    // Written last on purpose: a read without a version starts from this file, so a folder whose
    // writing was cut short lacks it and is refused.
    return writeNewFile(fileSystem, folder, kMetadataFileName, Bytes(json->begin(), json->end()));
}

Expected<void, Error> IconComposerRenderSet::validate(const platform::ImageCodec& codec) const {
    if (metadata.macOSMajorVersion < 1 || metadata.renderingVersion < 1 || metadata.pixelWidth != kPixelSize ||
        metadata.pixelHeight != kPixelSize) {
        return unexpected(invalidRenderings());
    }
    // Must come before the loop, where files.at would throw for a missing name.
    if (!hasAllRenderingNames(files)) {
        return unexpected(invalidRenderings());
    }
    for (const auto& variant : IconComposerVariant::allVariants()) {
        if (!isValidRendering(files.at(variant.renderingFileName()), codec)) {
            return unexpected(invalidRenderings());
        }
    }
    return {};
}

// The cheap tests come first: type and declared size are read from the leading bytes, so an image
// that announces other dimensions is refused without being decoded.
bool IconComposerRenderSet::isValidRendering(std::span<const std::uint8_t> bytes, const platform::ImageCodec& codec) {
    if (platform::imageTypeOf(bytes) != platform::ImageType::png || !declaresRenderingSize(bytes)) {
        return false;
    }
    // The decoded image lives only in this scope, so one image at most is held at a time.
    const auto image = codec.decode(bytes);
    if (!image || image->representations().empty()) {
        return false;
    }
    // The header only declares a size, so the decoded result is measured as well. The emptiness
    // test above is what makes front() valid.
    const auto& representation = image->representations().front();
    return representation.pixelsWide() == kPixelSize && representation.pixelsHigh() == kPixelSize;
}

} // namespace zelmar
