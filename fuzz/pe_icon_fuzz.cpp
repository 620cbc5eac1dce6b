// The icon of a Windows executable run through Wine: the PE headers, the resource directory tree
// (cyclic, out of range or truncated) and the ICO rebuilt from its group icon. Besides "never
// crash", it checks that the ICO is exactly the size announced, no larger than the limit, and that
// its directory's offsets and lengths tile the file after the header. The ICO is then decoded as
// the Wine icon provider decodes it, whose images stay within the sizes an icon member may have.
//
// The first two bytes pick the output limit (a small one exercises the budget); the rest is the file.

#include "fuzz_support.h"

#include <cstdint>
#include <span>

#include "icons/providers/zelmar_vek_portable_executable_icon.h"
#include "platform/linux/images/ico_reader.h"

namespace {

using namespace zelmar;
using fuzz::require;
namespace pe = ZelmarVekPortableExecutableIcon;

std::uint32_t readUInt32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

void fuzzExecutable(std::span<const std::uint8_t> data) {
    if (data.size() < 2) {
        return;
    }
    const std::int64_t limit = data[0] == 0xFF ? pe::kOutputLimit : std::int64_t{data[0]} << data[1] % 24;
    const std::span<const std::uint8_t> file = data.subspan(2);
    const std::optional<pe::Parser> parser = pe::Parser::parse(file);
    if (!parser) {
        return;
    }
    const auto payloads = parser->iconPayloads(limit);
    if (!payloads) {
        return;
    }
    require(!payloads->second.empty() && payloads->first <= limit && payloads->first <= pe::kOutputLimit);
    const std::vector<std::uint8_t> ico = pe::makeICO(file, payloads->first, payloads->second);
    require(static_cast<std::int64_t>(ico.size()) == payloads->first);
    std::size_t next = 6 + 16 * payloads->second.size();
    for (std::size_t index = 0; index < payloads->second.size(); ++index) {
        require(readUInt32(ico, 6 + 16 * index + 12) == next);
        next += readUInt32(ico, 6 + 16 * index + 8);
    }
    require(next == ico.size());
    if (const Expected<Image, Error> decoded = platform::linux_host::decodeICO(ico, nullptr)) {
        for (const ImageRepresentation& representation : decoded->representations()) {
            require(representation.pixelsWide() <= 1024 && representation.pixelsHigh() <= 1024);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    fuzzExecutable(std::span(bytes, size));
    return 0;
}
