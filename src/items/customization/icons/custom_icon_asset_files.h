#pragma once

// The file rules of the custom icon folder, shared by the asset store and by readers that locate
// assets without entering it (the item icon cache):
//
// - An asset is named by its id in lower-case UUID text plus ".png", ".icns" or ".icon" (an Icon
//   Composer package folder); `referenceForAssetFile` reads such names back in either case.
// - Format detection goes by the source's extension only; the checks then make sure the bytes are
//   a decodable image of that very type, or that a package is a plain tree of folders and regular
//   files (no links, sockets or devices anywhere) with a JSON object in its top-level "icon.json".
//   An image is judged as the icon decoder reads it (platform::checkIconSource): one larger than
//   kMaxIconSourcePixels a side is refused from its header, before anything is decoded.
// - `stageImportedAsset` copies a source to a staging name and checks the copy; it never writes
//   under an asset's final name. An image too large is refused with imageTooLarge and the source's
//   path.
//
// Failures of the file system and of the JSON reader come back unchanged; the rejections of the
// store itself are CustomIconAssetStoreError values carried as Errors of their own domain.
// Every function is safe from any thread and blocks on the disk.

#include "foundation/bytes.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"
#include "model/customization/item_customization.h"
#include "platform/files/file_system.h"
#include "platform/system/image_codec.h"
#include "platform/system/system_info.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace zelmar {

inline constexpr std::string_view kCustomIconAssetStoreErrorDomain = "ZelmarVek.CustomIconAssetStoreError";

// A rejection by the store, with the path or asset id it concerns. As an Error it carries a
// sentence for users (`description`), which names a file by its name only.
struct CustomIconAssetStoreError {
    enum class Kind { unsupportedFormat, invalidImage, invalidIconPackage, invalidArchive, imageTooLarge };

    Kind kind = Kind::unsupportedFormat;
    std::string text;

    std::string description() const;
    Error error() const;
    // The store error an Error carries, when it is one.
    static std::optional<CustomIconAssetStoreError> from(const Error& error);
    bool operator==(const CustomIconAssetStoreError&) const = default;
};

// The largest image or "icon.json" the store reads into memory.
inline constexpr std::size_t kMaxCustomIconFileSize = std::size_t{256} << 20U;

// The folder of custom icons: `base`/bundle identifier/"Custom Item Icons"/"v1", where base is the
// app group's Application Support folder, or the user's when the group has none (logged).
Url customIconStorageDirectory(const std::string& bundleIdentifier,
                               const std::optional<std::filesystem::path>& appGroupApplicationSupport,
                               const std::filesystem::path& userApplicationSupport);
// The same for the app group "group.co.orvento.Zelmar" and the folders the system names.
Url customIconStorageDirectory(const std::string& bundleIdentifier, const platform::SystemInfo& system);

// root/<lower-case id>.<png|icns|icon>; a folder URL for Icon Composer packages.
Url customIconAssetURL(const CustomIconAssetReference& reference, const Url& rootDirectoryURL);
std::string customIconAssetFileStem(const Uuid& id);

Expected<CustomIconAssetFormat, Error> detectCustomIconAssetFormat(const Url& source, bool allowIconComposer);
bool isDecodableIconImage(std::span<const std::uint8_t> bytes, CustomIconAssetFormat format,
                          const platform::ImageCodec& codec);
// Why the bytes are no icon image of that format (invalidImage or imageTooLarge); none when they are.
std::optional<CustomIconAssetStoreError::Kind> iconImageRejection(std::span<const std::uint8_t> bytes,
                                                                  CustomIconAssetFormat format,
                                                                  const platform::ImageCodec& codec);
Expected<bool, Error> containsOnlyFilesAndDirectories(const Url& folder, const platform::FileSystem& fileSystem);
Expected<bool, Error> isValidCustomIconAsset(const Url& url, CustomIconAssetFormat format,
                                             const platform::FileSystem& fileSystem, const platform::ImageCodec& codec);
Expected<bool, Error> stageImportedAsset(const Url& source, const Url& staging, CustomIconAssetFormat format,
                                         platform::FileSystem& fileSystem, const platform::ImageCodec& codec);
// The reference an asset file name stands for: a UUID name (either case) with the extension png,
// icns or icon (either case); squircleScale false.
std::optional<CustomIconAssetReference> referenceForAssetFile(const Url& url);

// "macOS" followed by a canonical decimal of at least 1 (no sign, no leading zero): that number.
std::optional<int> renderingFolderVersion(std::string_view name);
inline constexpr std::string_view kPortableRenderingFolderName = "portable";

} // namespace zelmar
