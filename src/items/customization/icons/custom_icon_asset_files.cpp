/*
 * Sets how custom icon files are named, recognised, checked and staged, in functions that keep no
 * state between calls. The format comes from the source's extension; stageImportedAsset then
 * copies the source and judges the copy, images by their bytes and packages by a walk through
 * their folders and a parse of their JSON document. Checks that return Expected<bool> can tell a
 * disk operation that failed from content that does not fit, which is plain false. Naming runs
 * both ways: customIconAssetURL builds the names that referenceForAssetFile reads back.
 */
#include "items/customization/icons/custom_icon_asset_files.h"

#include "foundation/json.h"
#include "foundation/logging/loggers.h"
#include "foundation/text/text.h"
#include "model/items/errors/enumerated_error.h"

#include <cerrno>
#include <charconv>
#include <fmt/format.h>
#include <sys/stat.h>

namespace zelmar {

namespace {

// Compared with an extension that was lower-cased first, so it must itself stay in lower case.
constexpr std::string_view kIconComposerExtension = "icon";
constexpr std::string_view kIconDocumentName = "icon.json";
constexpr std::string_view kAppGroupIdentifier = "group.co.orvento.Zelmar";
constexpr std::string_view kRenderingFolderPrefix = "macOS";

std::string_view extensionOf(CustomIconAssetFormat format) {
    // The enum's raw value doubles as the extension on disk. Changing a raw value would make files
    // stored under the old extension unreachable through customIconAssetURL.
    return rawValue(format);
}

// What a listing or attribute read says an item is; links are never followed.
Expected<std::uint32_t, Error> fileType(const std::string& path, const platform::FileSystem& fileSystem) {
    auto status = fileSystem.stat(path, platform::StatLinks::noFollow);
    if (!status) {
        return unexpected(status.error());
    }
    // The mask drops the permission bits, so callers can compare the result directly with S_IFDIR
    // or S_IFREG.
    return status->mode & S_IFMT;
}

Expected<bool, Error> isValidIconPackage(const Url& package, const platform::FileSystem& fileSystem) {
    // The walk comes first, so a package whose document is a link is turned away before that
    // document is opened. An error and a plain false both leave through the same return.
    auto tree = containsOnlyFilesAndDirectories(package, fileSystem);
    if (!tree || !*tree) {
        return tree;
    }
    const Url document = package.appendingPathComponent(kIconDocumentName, DirectoryHint::notDirectory);
    auto type = fileType(document.path(), fileSystem);
    // A package without its document is an invalid package, not a disk failure, so a failed stat
    // gives false here, while a failed read below is passed on as an error.
    if (!type) {
        return false;
    }
    auto bytes = fileSystem.readFile(document.path(), kMaxCustomIconFileSize);
    if (!bytes) {
        return unexpected(bytes.error());
    }
    auto parsed = parseJson(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!parsed) {
        // The caller sees only false, so the parser's reason is kept in the log.
        Loggers::storage.error("Could not decode Icon Composer document %{public}s: %{public}@", document.path(),
                               parsed.error());
        return false;
    }
    // Well-formed JSON is not enough: "{}" passes, while "[]" or a bare number gives false.
    return parsed->isDictionary();
}

} // namespace

std::string CustomIconAssetStoreError::description() const {
    // The text is a path or an asset id; a path is named by its file's name.
    const std::string name = Url::fileURL(text).lastPathComponent();
    switch (kind) {
    case Kind::unsupportedFormat:
        return fmt::format("“{}” can’t be used as an icon. Choose a PNG or ICNS image, or an Icon Composer icon.",
                           name);
    case Kind::invalidImage:
        return fmt::format("The icon “{}” can’t be read. The file may be damaged, or it may not be the kind of image "
                           "its name says.",
                           name);
    case Kind::invalidIconPackage:
        return fmt::format("The Icon Composer icon “{}” can’t be used. It must be a folder of plain files with an "
                           "icon.json document inside.",
                           name);
    case Kind::invalidArchive:
        // Names no file, because the text may be a bare asset id, as it is when the archiver
        // refuses a repeated id.
        return "A custom icon is damaged or incomplete, so it can’t be copied.";
    case Kind::imageTooLarge:
        return fmt::format("The icon “{}” is too large. An icon can be at most {} by {} pixels.", name,
                           platform::kMaxIconSourcePixels, platform::kMaxIconSourcePixels);
    }
    // Reached only when kind holds none of the enumerators. The switch has no default, so
    // compilers can warn when a new kind lacks its sentence.
    return {};
}

Error CustomIconAssetStoreError::error() const {
    Error error = enumeratedError(kCustomIconAssetStoreErrorDomain, kind, description());
    // The description keeps just the last path component, so the full text travels separately
    // under "value", the key that from() reads.
    error.userInfo["value"] = text;
    return error;
}

std::optional<CustomIconAssetStoreError> CustomIconAssetStoreError::from(const Error& error) {
    // The last argument is the last enumerator of Kind, so a kind added after it has to take its
    // place here.
    const auto kind = enumeratedErrorCase(error, kCustomIconAssetStoreErrorDomain, Kind::imageTooLarge);
    if (!kind) {
        return std::nullopt;
    }
    const auto text = error.userInfo.find("value");
    // A missing "value" entry gives an empty text, not nullopt: the kind is already known and is
    // still worth reporting.
    return CustomIconAssetStoreError{*kind, text != error.userInfo.end() ? text->second : std::string()};
}

Url customIconStorageDirectory(const std::string& bundleIdentifier,
                               const std::optional<std::filesystem::path>& appGroupApplicationSupport,
                               const std::filesystem::path& userApplicationSupport) {
    std::filesystem::path base;
    if (appGroupApplicationSupport) {
        base = *appGroupApplicationSupport;
    } else {
        // The two bases are different folders, so icons stored under one are not found while the
        // other is in use. The log line explains such a change.
        Loggers::storage.error("Could not resolve App Group %{public}s for custom-icon storage. Using the product's "
                               "Application Support directory.",
                               kAppGroupIdentifier);
        base = userApplicationSupport;
    }
    // Only builds the path and creates nothing. With base "/S" and bundle identifier "app" the
    // result is "/S/app/Custom Item Icons/v1".
    return Url::fileURL(base.string(), DirectoryHint::isDirectory)
        .appendingPathComponent(bundleIdentifier, DirectoryHint::isDirectory)
        .appendingPathComponent("Custom Item Icons", DirectoryHint::isDirectory)
        .appendingPathComponent("v1", DirectoryHint::isDirectory);
}

Url customIconStorageDirectory(const std::string& bundleIdentifier, const platform::SystemInfo& system) {
    std::optional<std::filesystem::path> groupSupport;
    if (auto container = system.appGroupContainer(kAppGroupIdentifier)) {
        // A system without the group's container leaves this empty, which selects the user's
        // folder in the overload above.
        groupSupport = *container / "Library" / "Application Support";
    }
    return customIconStorageDirectory(bundleIdentifier, groupSupport, system.applicationSupport());
}

std::string customIconAssetFileStem(const Uuid& id) {
    // Case matters on case-sensitive volumes, so code that looks for an asset's files by id has to
    // use this stem and not the raw UUID text.
    return lowercased(id.uuidString());
}

Url customIconAssetURL(const CustomIconAssetReference& reference, const Url& rootDirectoryURL) {
    const std::string name = customIconAssetFileStem(reference.id) + "." + std::string(extensionOf(reference.format));
    // A package is a folder, so its URL gets the directory hint; the two image formats get the
    // hint for a plain file.
    return rootDirectoryURL.appendingPathComponent(name,
                                                   directoryHint(reference.format == CustomIconAssetFormat::icon));
}

Expected<CustomIconAssetFormat, Error> detectCustomIconAssetFormat(const Url& source, bool allowIconComposer) {
    const std::string extension = lowercased(source.pathExtension());
    // With Icon Composer imports disallowed, "icon" matches neither comparison below and ends as
    // unsupportedFormat. "Logo.PNG" passes as png thanks to the lower-casing. The content is not
    // looked at here.
    if (extension == kIconComposerExtension && allowIconComposer) {
        return CustomIconAssetFormat::icon;
    }
    if (extension == "png") {
        return CustomIconAssetFormat::png;
    }
    if (extension == "icns") {
        return CustomIconAssetFormat::icns;
    }
    Loggers::storage.error("Unsupported custom-icon format at %{public}s, Icon Composer imports allowed: "
                           "%{bool,public}d",
                           source.path(), allowIconComposer);
    return unexpected(
        CustomIconAssetStoreError{CustomIconAssetStoreError::Kind::unsupportedFormat, source.path()}.error());
}

std::optional<CustomIconAssetStoreError::Kind> iconImageRejection(std::span<const std::uint8_t> bytes,
                                                                  CustomIconAssetFormat format,
                                                                  const platform::ImageCodec& codec) {
    using Kind = CustomIconAssetStoreError::Kind;
    const platform::ImageType type = platform::imageTypeOf(bytes);
    switch (format) {
    case CustomIconAssetFormat::icon:
        // An Icon Composer asset is a folder, so no run of bytes can be a valid one.
        return Kind::invalidImage;
    case CustomIconAssetFormat::png:
        // The type found in the bytes must agree with the claimed format. ICNS data in a file
        // named ".png" is refused even if the codec could decode it, so a stored extension tells
        // the truth about its content.
        if (type != platform::ImageType::png) {
            return Kind::invalidImage;
        }
        break;
    case CustomIconAssetFormat::icns:
        if (type != platform::ImageType::icns) {
            return Kind::invalidImage;
        }
        break;
    }
    // Runs only once the type has matched. Too large is kept apart from unreadable, because
    // stageImportedAsset reports it as an error of its own.
    switch (platform::checkIconSource(codec, bytes)) {
    case platform::IconSourceCheck::readable:
        return std::nullopt;
    case platform::IconSourceCheck::tooLarge:
        return Kind::imageTooLarge;
    case platform::IconSourceCheck::unreadable:
        break;
    }
    return Kind::invalidImage;
}

bool isDecodableIconImage(std::span<const std::uint8_t> bytes, CustomIconAssetFormat format,
                          const platform::ImageCodec& codec) {
    // Folds both reasons for refusal into false. A caller that must tell an oversized image from a
    // damaged one needs iconImageRejection.
    return !iconImageRejection(bytes, format, codec);
}

Expected<bool, Error> containsOnlyFilesAndDirectories(const Url& folder, const platform::FileSystem& fileSystem) {
    const std::string path = folder.path();
    auto type = fileType(path, fileSystem);
    if (!type) {
        return unexpected(type.error());
    }
    // The folder itself is held to the same rule as its contents: a link to a folder gives false,
    // not a walk through its target. An empty folder gives true.
    if (*type != S_IFDIR) {
        return false;
    }
    auto children = fileSystem.listDirectory(path);
    if (!children) {
        return unexpected(children.error());
    }
    for (const auto& name : *children) {
        // The child's type is not known yet, so it is first addressed without the directory hint;
        // the URL is built again with the hint once the child proves to be a folder.
        const Url child = folder.appendingPathComponent(name, DirectoryHint::notDirectory);
        auto childType = fileType(child.path(), fileSystem);
        if (!childType) {
            return unexpected(childType.error());
        }
        if (*childType == S_IFDIR) {
            auto nested = containsOnlyFilesAndDirectories(
                folder.appendingPathComponent(name, DirectoryHint::isDirectory), fileSystem);
            // An error or a false from below ends the whole walk at once. Only true lets the loop
            // go on to the next sibling.
            if (!nested || !*nested) {
                return nested;
            }
        } else if (*childType != S_IFREG) {
            return false;
        }
    }
    return true;
}

Expected<bool, Error> isValidCustomIconAsset(const Url& url, CustomIconAssetFormat format,
                                             const platform::FileSystem& fileSystem,
                                             const platform::ImageCodec& codec) {
    if (format == CustomIconAssetFormat::icon) {
        return isValidIconPackage(url, fileSystem);
    }
    // The limit is 256 shifted left by 20 bits, 268435456 bytes or 256 MiB, which bounds the
    // memory used by one check.
    auto bytes = fileSystem.readFile(url.path(), kMaxCustomIconFileSize);
    if (!bytes) {
        return unexpected(bytes.error());
    }
    return isDecodableIconImage(*bytes, format, codec);
}

// Nothing in here removes the staging item. After false, or an error that follows the copy, the
// copy is still there and clearing it is up to the caller.
Expected<bool, Error> stageImportedAsset(const Url& source, const Url& staging, CustomIconAssetFormat format,
                                         platform::FileSystem& fileSystem, const platform::ImageCodec& codec) {
    if (format == CustomIconAssetFormat::icon) {
        // The copy keeps links as links, so the package check sees the source's tree as it is.
        if (auto copied = fileSystem.copyItem(source.path(), staging.path()); !copied) {
            return unexpected(copied.error());
        }
        return isValidCustomIconAsset(staging, format, fileSystem, codec);
    }
    // The copy goes straight into the staging name, which must not exist yet, so a crash mid-copy
    // leaves a staging leftover for the sweep; the check reads what was stored, not the source,
    // which may change meanwhile. A linked source is copied as the file it names.
    const std::string resolved = fileSystem.resolvingSymlinks(source.path());
    // A folder named like an image fails as its read would, without copying its whole tree first.
    if (auto type = fileType(resolved, fileSystem); type && *type == S_IFDIR) {
        // Only a successful stat that says folder stops here. If the stat fails, the copy is still
        // attempted and its outcome decides.
        return unexpected(platform::posixError(EISDIR));
    }
    if (auto copied = fileSystem.copyItem(resolved, staging.path()); !copied) {
        return unexpected(copied.error());
    }
    auto bytes = fileSystem.readFile(staging.path(), kMaxCustomIconFileSize);
    if (!bytes) {
        return unexpected(bytes.error());
    }
    const auto rejection = iconImageRejection(*bytes, format, codec);
    // An empty optional compares unequal to any kind, so an accepted image skips this branch. The
    // error names the source, the file the user chose, and not the staging copy.
    if (rejection == CustomIconAssetStoreError::Kind::imageTooLarge) {
        return unexpected(CustomIconAssetStoreError{*rejection, source.path()}.error());
    }
    // Only invalidImage can remain as a rejection at this point, and it becomes false; no
    // rejection becomes true.
    return !rejection;
}

std::optional<CustomIconAssetReference> referenceForAssetFile(const Url& url) {
    const std::string extension = lowercased(url.pathExtension());
    const auto format = fromRawValue<CustomIconAssetFormat>(extension);
    if (!format) {
        return std::nullopt;
    }
    // Only the last extension is taken off, so "<uuid>.png.icns" leaves "<uuid>.png", which is not
    // a UUID and gives nothing.
    const auto id = Uuid::fromString(url.deletingPathExtension().lastPathComponent());
    if (!id) {
        return std::nullopt;
    }
    // The file name carries id and format only. The squircleScale of the original reference cannot
    // be recovered, so compare by id and format when matching against stored references.
    return CustomIconAssetReference{*id, *format, false};
}

std::optional<int> renderingFolderVersion(std::string_view name) {
    if (!name.starts_with(kRenderingFolderPrefix)) {
        return std::nullopt;
    }
    const std::string_view digits = name.substr(kRenderingFolderPrefix.size());
    // The first character must be 1 to 9, which turns away "macOS", "macOS0", "macOS015" and
    // "macOS-1". The minus sign needs this check, since from_chars would accept it for an int.
    if (digits.empty() || digits.front() < '1' || digits.front() > '9') {
        return std::nullopt;
    }
    int version = 0;
    const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), version);
    // Both conditions are needed. "macOS15" gives 15; "macOS15b" parses 15 but stops before the
    // "b", so the end test refuses it; "macOS99999999999" does not fit an int and is refused
    // through the error code.
    if (failure != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return version;
}

} // namespace zelmar
