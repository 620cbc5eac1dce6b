// The Finder's folder attributes as the folder icon sources read them from outside files: the
// Finder information, the folder symbol record and an iCloud folder's tag list, chosen by the first
// byte. Besides "never crash", it checks that Finder information is accepted exactly from 10 bytes
// on, with a label of 0…7, that a symbol record's members are never empty nor padded with blanks,
// and that every tag read has a name and a stored label of 0…7.

#include "fuzz_support.h"

#include "foundation/text/text.h"
#include "icons/sources/folders/metadata/folder_icon_metadata.h"
#include "icons/sources/tags/icloud_folder_labels.h"

#include <cstdint>
#include <span>

namespace {

using namespace zelmar;
using fuzz::require;

void readFinderInfo(std::span<const std::uint8_t> input) {
    const Bytes bytes(input.begin(), input.end());
    const Expected<FinderInfo, Error> info = parseFinderInfo(bytes, "/Folder");
    require(info.has_value() == (bytes.size() >= 10));
    if (info) {
        require(info->labelNumber >= 0 && info->labelNumber <= 7);
    }
}

void requireTrimmed(const std::optional<std::string>& member) {
    if (member) {
        require(!member->empty() && trimmingWhitespaceAndNewlines(*member) == *member);
    }
}

void readFolderSymbol(std::span<const std::uint8_t> input) {
    const Expected<FinderFolderSymbol, Error> symbol = parseFinderFolderSymbol(Bytes(input.begin(), input.end()));
    if (symbol) {
        requireTrimmed(symbol->sym);
        requireTrimmed(symbol->emoji);
    }
}

void readTags(std::span<const std::uint8_t> input) {
    const Expected<ZelmarVekICloudFolderLabels::Tags, Error> tags =
        ZelmarVekICloudFolderLabels::parseTags(Bytes(input.begin(), input.end()));
    if (tags) {
        for (const ZelmarVekICloudFolderLabels::Tag& tag : *tags) {
            require(!tag.name.empty() && tag.storedLabelNumber >= 0 && tag.storedLabelNumber <= 7);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    return fuzz::dispatch(bytes, size, {readFinderInfo, readFolderSymbol, readTags});
}
