/*
 * Gathers a folder's appearance from its resource values, its Finder information and its symbol
 * record, and turns the raw bytes of the last two into typed values. A full read goes in that
 * order and stops at the first failure, so a caller gets a complete result or an error, never a
 * half-filled one. An absent attribute is not a failure: it comes back as an empty optional inside
 * a successful result. The resource fork is consulted last, and only when the earlier steps found
 * something it could overrule.
 */
#include "icons/sources/folders/metadata/folder_icon_metadata.h"

#include "icons/sources/folders/folder_label_colors.h"

#include "foundation/json.h"
#include "foundation/text/text.h"

#include <cerrno>
#include <span>
#include <string_view>

namespace zelmar {

namespace {

// Far above the 32 bytes of real Finder information and the few bytes of a symbol record.
constexpr std::size_t kFinderInfoLimit = 4096;
constexpr std::size_t kFolderSymbolLimit = 64 * 1024;

// A missing member, one that is not a string and one that is blank after trimming are treated
// alike, so a record such as {"sym": 5} yields no symbol rather than an error.
std::optional<std::string> trimmedMember(const PlistDictionary& record, std::string_view name) {
    const PlistValue* value = record.find(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    const std::string* text = value->asString();
    if (text == nullptr) {
        return std::nullopt;
    }
    std::string trimmed = trimmingWhitespaceAndNewlines(*text);
    return trimmed.empty() ? std::nullopt : std::optional(std::move(trimmed));
}

} // namespace

// The chosen label replaces the number and colour read from disk but keeps the symbol, emoji and
// custom-icon flag. Without a label, or for applications, volumes and non-directories, the copy is
// unchanged.
FolderIconMetadata FolderIconMetadata::applyingCustomLabel(const std::optional<FolderLabelColor>& label) const {
    if (!label || !isPlainFolder()) {
        return *this;
    }
    FolderIconMetadata labelled = *this;
    labelled.labelNumber = finderLabelNumber(*label);
    labelled.labelColor = finderLabelColor(*label);
    return labelled;
}

std::optional<Color> FolderIconMetadata::effectiveLabelColor() const {
    if (!labelColor) {
        return std::nullopt;
    }
    // The number outranks the stored colour, which is used only when the number is outside 1 to 7.
    // With no stored colour the answer was already none, whatever the number.
    if (const std::optional<FolderLabelColor> label = folderLabelForFinderNumber(labelNumber)) {
        return finderLabelColor(*label);
    }
    return labelColor;
}

Expected<FinderInfo, Error> parseFinderInfo(const Bytes& bytes, const std::string& path) {
    // Byte 9 is the last one read, so 10 bytes are enough.
    if (bytes.size() < 10) {
        return unexpected(
            Error::cocoa(259, "Finder information contains only " + std::to_string(bytes.size()) + " bytes", path));
    }
    // With byte 8 at 0x04 and byte 9 at 0x0C, the flag is set and the label is (0x0C >> 1) & 7 =
    // 6, red.
    return FinderInfo{(bytes[8] & 0x04) != 0, (bytes[9] >> 1) & 0x07};
}

Expected<FinderFolderSymbol, Error> parseFinderFolderSymbol(const Bytes& bytes) {
    Expected<PlistValue, Error> parsed =
        parseJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!parsed) {
        return unexpected(parsed.error());
    }
    const PlistDictionary* record = parsed->asDictionary();
    if (record == nullptr) {
        return unexpected(Error::cocoa(4864, "The folder symbol is not a JSON object"));
    }
    return FinderFolderSymbol{trimmedMember(*record, "sym"), trimmedMember(*record, "emoji")};
}

FolderIconMetadataReader::FolderIconMetadataReader(std::shared_ptr<const platform::ExtendedAttributes> attributes,
                                                   std::shared_ptr<const platform::FileMetadata> metadata,
                                                   std::shared_ptr<const platform::FileSystem> files,
                                                   std::shared_ptr<FolderIconMetadataErrorLog> errorLog)
    : attributes_(std::move(attributes)), metadata_(std::move(metadata)), files_(std::move(files)),
      errorLog_(std::move(errorLog)) {}

Expected<std::optional<FinderInfo>, Error> FolderIconMetadataReader::readFinderInfo(const Url& folderURL) const {
    const std::string path = folderURL.path();
    Expected<std::optional<Bytes>, Error> bytes =
        attributes_->read(path, kFinderInfoAttribute, platform::LinkHandling::follow, kFinderInfoLimit);
    if (!bytes) {
        return unexpected(bytes.error());
    }
    if (!*bytes) {
        return std::optional<FinderInfo>();
    }
    Expected<FinderInfo, Error> info = parseFinderInfo(**bytes, path);
    if (!info) {
        return unexpected(info.error());
    }
    return std::optional(*info);
}

Expected<std::optional<FinderFolderSymbol>, FolderIconMetadataError>
FolderIconMetadataReader::readFinderFolderSymbol(const Url& url) const {
    Expected<std::optional<Bytes>, Error> bytes =
        attributes_->read(url.path(), kFolderSymbolAttribute, platform::LinkHandling::follow, kFolderSymbolLimit);
    if (!bytes) {
        // The log is asked here, so read passes this error on as it is; asking a second time could
        // find the failure already known and turn shouldLog off.
        return unexpected(errorLog_->metadataError(bytes.error(), url, kFolderSymbolAttribute));
    }
    if (!*bytes) {
        return std::optional<FinderFolderSymbol>();
    }
    Expected<FinderFolderSymbol, Error> symbol = parseFinderFolderSymbol(**bytes);
    if (!symbol) {
        return unexpected(errorLog_->metadataError(symbol.error(), url, kFolderSymbolAttribute));
    }
    return std::optional(*symbol);
}

Expected<bool, FolderIconMetadataError>
FolderIconMetadataReader::hasCustomIconResourceFork(const Url& folderURL) const {
    // The file name ends in a carriage return, which is part of the name.
    const std::string iconFile = folderURL.appendingPathComponent("Icon\r", DirectoryHint::notDirectory).path();
    Expected<std::size_t, Error> size = files_->getExtendedAttribute(iconFile, "com.apple.ResourceFork", {});
    if (size) {
        return *size > 0;
    }
    const std::int64_t code = size.error().code;
    // No such file, no attribute support and no such attribute all mean there is no fork; other
    // codes are real failures.
    if (code == ENOENT || code == ENOTSUP || code == ENODATA) {
        return false;
    }
    // Reported against the folder, not the icon file, so the folder's dates decide whether the
    // failure is new.
    return unexpected(
        errorLog_->metadataError(platform::posixError(static_cast<int>(code)), folderURL, kIconResourceForkAttribute));
}

Expected<FolderIconMetadata, FolderIconMetadataError> FolderIconMetadataReader::read(const Url& folderURL) const {
    Expected<platform::FileResourceValues, Error> values = metadata_->resourceValues(folderURL);
    if (!values) {
        return unexpected(FolderIconMetadataError{values.error(), true});
    }
    FolderIconMetadata metadata;
    // A kind that is not reported counts as false, so an unknown isDirectory keeps the item from
    // being a plain folder.
    metadata.isApplication = values->isApplication.value_or(false);
    metadata.isDirectory = values->isDirectory.value_or(false);
    metadata.isVolume = values->isVolume.value_or(false);
    Expected<std::optional<FinderInfo>, Error> info = readFinderInfo(folderURL);
    if (!info) {
        return unexpected(FolderIconMetadataError{info.error(), true});
    }
    if (*info) {
        metadata.hasCustomIcon = (*info)->hasCustomIcon;
        metadata.labelNumber = (*info)->labelNumber;
        if (const std::optional<FolderLabelColor> label = folderLabelForFinderNumber(metadata.labelNumber)) {
            metadata.labelColor = finderLabelColor(*label);
        }
    }
    Expected<std::optional<FinderFolderSymbol>, FolderIconMetadataError> symbol = readFinderFolderSymbol(folderURL);
    if (!symbol) {
        return unexpected(symbol.error());
    }
    if (*symbol) {
        metadata.symbolName = (*symbol)->sym;
        metadata.emoji = (*symbol)->emoji;
    }
    if (metadata.hasCustomIcon && (metadata.symbolName || metadata.emoji)) {
        Expected<bool, FolderIconMetadataError> fork = hasCustomIconResourceFork(folderURL);
        if (!fork) {
            return unexpected(fork.error());
        }
        if (*fork) {
            // With both cleared and the flag still set, hasCustomIconImage turns true.
            metadata.symbolName.reset();
            metadata.emoji.reset();
        }
    }
    return metadata;
}

} // namespace zelmar
