// Property-list reading under arbitrary bytes. Besides "never crash", it checks properties of
// whatever reads successfully:
// - writing it as binary and reading that back gives the same value;
// - writing it as XML is stable: the XML of the value read back from XML is the same text
//   (XML keeps whole seconds of dates, so values are compared through their text);
// - keyed decoding of a small record either succeeds, and then survives encode/decode, or
//   throws DecodingError with a one-line description.

#include "fuzz_support.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "foundation/plist/property_list.h"

namespace {

using namespace zelmar;
using fuzz::require;

enum class Style { plain, stack, grid };
constexpr RawValueCase<Style> kStyleRawValues[] = {
    {Style::plain, "plain"}, {Style::stack, "stack"}, {Style::grid, "grid"}};
constexpr std::span<const RawValueCase<Style>> rawValueTable(Style) {
    return kStyleRawValues;
}

struct Entry {
    std::string name;
    std::optional<std::int32_t> size;
    std::optional<double> scale;
    std::optional<Style> style;
    std::vector<Uuid> members;
    std::optional<Bytes> bookmark;
    std::optional<PlistDate> modified;

    static Entry decode(KeyedDecoder& decoder) {
        return Entry{decoder.decode<std::string>("name"),           decoder.decodeIfPresent<std::int32_t>("size"),
                     decoder.decodeIfPresent<double>("scale"),      decoder.decodeIfPresent<Style>("style"),
                     decoder.decode<std::vector<Uuid>>("members"),  decoder.decodeIfPresent<Bytes>("bookmark"),
                     decoder.decodeIfPresent<PlistDate>("modified")};
    }
    void encode(KeyedEncoder& encoder) const {
        encoder.encode("name", name);
        encoder.encodeIfPresent("size", size);
        encoder.encodeIfPresent("scale", scale);
        encoder.encodeIfPresent("style", style);
        encoder.encode("members", members);
        encoder.encodeIfPresent("bookmark", bookmark);
        encoder.encodeIfPresent("modified", modified);
    }
};

void checkRoundTrips(const PlistValue& value) {
    if (isValidBinaryPlist(value)) {
        const auto reread = readPlist(writePlist(value, PlistFormat::binary).value());
        require(reread.has_value() && *reread == value);
    }
    if (!plistWriteProblem(value, PlistFormat::xml)) {
        const Bytes xml = writePlist(value, PlistFormat::xml).value();
        const auto reread = readPlist(xml);
        require(reread.has_value() && writePlist(*reread, PlistFormat::xml).value() == xml);
    }
}

void checkDecoding(const PlistValue& value) {
    try {
        const Entry entry = decodePlist<Entry>(value);
        const PlistValue encoded = encodePlist(entry);
        require(encodePlist(decodePlist<Entry>(encoded)) == encoded);
    } catch (const DecodingError& error) {
        require(error.description().find('\n') == std::string::npos);
    }
    if (value.isArray()) {
        UnkeyedDecoder decoder = UnkeyedDecoder::forValue(value);
        const auto results = decoder.decodeEach<Entry>();
        require(results.size() == value.asArray()->size());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto value = readPlist(std::span(data, size));
    if (!value) {
        require(!value.error().description.empty());
        return 0;
    }
    checkRoundTrips(*value);
    checkDecoding(*value);
    return 0;
}
