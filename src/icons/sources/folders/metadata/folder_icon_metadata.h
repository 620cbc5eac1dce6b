#pragma once

// FolderIconMetadata: what the file system says about a folder's appearance, and the reader that
// gathers it from the item's kind and three extended attributes. The reader keeps no state and is
// safe from any thread.
//
// - "com.apple.FinderInfo": fewer than 10 bytes is an error (Cocoa 259, "Finder information
//   contains only <n> bytes"); byte 8's bit 0x04 is the custom-icon flag, bits 1…3 of byte 9 the
//   Finder label number. An absent attribute, or a file system without attributes, means neither.
// - "com.apple.icon.folder#S": JSON with optional "sym" and "emoji" strings, trimmed, an empty one
//   counting as absent; unknown members are ignored. Anything else fails through the error log.
// - A custom icon with a symbol or emoji loses both when the folder's "Icon\r" file has a resource
//   fork (a real custom icon wins over a decoration).
// - Attributes are read with a bound, so outside files cannot make the reader hold without limit.
// Failures of the symbol and the resource fork come back with the error log's decision on whether
// to log them; all others with `shouldLog` set.

#include "icons/sources/folders/metadata/folder_icon_metadata_error_log.h"

#include "foundation/bytes.h"
#include "foundation/color/color.h"
#include "model/items/folder_label_color.h"
#include "platform/files/extended_attributes.h"
#include "platform/files/file_metadata.h"

#include <memory>
#include <optional>
#include <string>

namespace zelmar {

inline constexpr const char* kFinderInfoAttribute = "com.apple.FinderInfo";
inline constexpr const char* kFolderSymbolAttribute = "com.apple.icon.folder#S";
inline constexpr const char* kIconResourceForkAttribute = "Icon resource fork";

struct FolderIconMetadata {
    bool isApplication = false;
    bool isDirectory = false;
    bool isVolume = false;
    bool hasCustomIcon = false;
    std::optional<std::string> symbolName;
    std::optional<std::string> emoji;
    std::int64_t labelNumber = 0;
    std::optional<Color> labelColor;

    bool operator==(const FolderIconMetadata&) const = default;

    // A directory that is neither an application nor a volume.
    bool isPlainFolder() const { return isDirectory && !isApplication && !isVolume; }
    // An image pasted onto the item, as opposed to a Finder folder symbol or emoji.
    bool hasCustomIconImage() const { return hasCustomIcon && !symbolName && !emoji; }

    FolderIconMetadata applyingCustomLabel(const std::optional<FolderLabelColor>& label) const;
    // The fixed colour of labels 1…7; otherwise the colour as read.
    std::optional<Color> effectiveLabelColor() const;
};

struct FinderFolderSymbol {
    std::optional<std::string> sym;
    std::optional<std::string> emoji;
    bool operator==(const FinderFolderSymbol&) const = default;
};

// The pure readers of the attributes' bytes, beside the file access so that they can be fuzzed.
struct FinderInfo {
    bool hasCustomIcon = false;
    std::int64_t labelNumber = 0;
};
Expected<FinderInfo, Error> parseFinderInfo(const Bytes& bytes, const std::string& path);
Expected<FinderFolderSymbol, Error> parseFinderFolderSymbol(const Bytes& bytes);

class FolderIconMetadataReader {
public:
    FolderIconMetadataReader(std::shared_ptr<const platform::ExtendedAttributes> attributes,
                             std::shared_ptr<const platform::FileMetadata> metadata,
                             std::shared_ptr<const platform::FileSystem> files,
                             std::shared_ptr<FolderIconMetadataErrorLog> errorLog);

    Expected<FolderIconMetadata, FolderIconMetadataError> read(const Url& folderURL) const;

    Expected<std::optional<FinderInfo>, Error> readFinderInfo(const Url& folderURL) const;
    Expected<std::optional<FinderFolderSymbol>, FolderIconMetadataError> readFinderFolderSymbol(const Url& url) const;
    Expected<bool, FolderIconMetadataError> hasCustomIconResourceFork(const Url& folderURL) const;

    const std::shared_ptr<FolderIconMetadataErrorLog>& errorLog() const { return errorLog_; }

private:
    std::shared_ptr<const platform::ExtendedAttributes> attributes_;
    std::shared_ptr<const platform::FileMetadata> metadata_;
    std::shared_ptr<const platform::FileSystem> files_;
    std::shared_ptr<FolderIconMetadataErrorLog> errorLog_;
};

} // namespace zelmar
