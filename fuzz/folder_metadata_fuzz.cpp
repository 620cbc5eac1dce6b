// The Finder's folder attributes as the folder icon sources read them from outside files: the
// Finder information (first byte even) and the folder symbol record (first byte odd). Besides
// "never crash", it checks that Finder information is accepted exactly from 10 bytes on, with a
// label of 0…7, and that a symbol record's members are never empty nor padded with blanks.

#include "fuzz_support.h"

#include "foundation/text/text.h"
#include "icons/sources/folders/metadata/folder_icon_metadata.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    return fuzz::dispatch(bytes, size, {readFinderInfo, readFolderSymbol});
}
