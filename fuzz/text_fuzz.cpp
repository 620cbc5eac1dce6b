// Readers of outside text: localized strings tables, URLs as stored, and JSON documents. Besides
// "never crash", it checks that:
// - a strings table that reads holds UTF-8 only, and reads back the same from the text form with
//   every pair quoted and from a binary property list;
// - a URL that parses parses again from its own text to the same URL, and standardizing it twice
//   changes nothing after the first time;
// - a JSON document that reads writes (when it can be written) to text that reads back as the
//   same value.
//
// The first byte picks the reader; the rest is its input.

#include "fuzz_support.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/json.h"
#include "foundation/plist/property_list.h"
#include "foundation/plist/strings_table.h"
#include "foundation/text/utf.h"
#include "foundation/url.h"

namespace {

using namespace zelmar;
using fuzz::require;

std::string quotedText(std::string_view text) {
    std::string result = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            result += '\\';
        }
        result += c;
    }
    return result + "\"";
}

void fuzzStringsTable(std::span<const std::uint8_t> data) {
    const std::optional<StringsTable> table = readStringsTable(data);
    if (!table) {
        return;
    }
    std::string text;
    PlistDictionary dictionary;
    for (const auto& [key, value] : *table) {
        require(isValidUtf8(key) && isValidUtf8(value));
        text += quotedText(key) + " = " + quotedText(value) + ";\n";
        dictionary.set(key, PlistValue(value));
    }
    const std::optional<StringsTable> fromText =
        readStringsTable(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    require(fromText == table);
    const Expected<Bytes, Error> binary = writePlist(PlistValue(std::move(dictionary)), PlistFormat::binary);
    require(binary.has_value() && readStringsTable(*binary) == table);
}

void fuzzUrl(std::span<const std::uint8_t> data) {
    const Expected<Url, UrlParseError> url = Url::parse(fuzz::text(data));
    if (!url) {
        return;
    }
    const Expected<Url, UrlParseError> again = Url::parse(url->absoluteString());
    require(again.has_value() && *again == *url);
    (void)url->host();
    (void)url->port();
    (void)url->query();
    (void)url->fragment();
    (void)url->pathComponents();
    (void)url->pathExtension();
    (void)url->deletingPathExtension();
    (void)url->appendingPathComponent("name");
    const Url standardized = url->standardized();
    require(standardized.standardized() == standardized);
    (void)standardized.deletingLastPathComponent().lastPathComponent();
    if (url->isFileURL()) {
        (void)Url::fileURL(url->path(), directoryHint(url->hasDirectoryPath()));
    }
}

void fuzzJson(std::span<const std::uint8_t> data) {
    const Expected<PlistValue, Error> value = parseJson(fuzz::text(data));
    if (!value) {
        require(!value.error().description.empty());
        return;
    }
    for (const JsonStyle style : {JsonStyle::compact, JsonStyle::pretty}) {
        const Expected<std::string, Error> written = writeJson(*value, style);
        if (!written) {
            continue;
        }
        const Expected<PlistValue, Error> reread = parseJson(*written);
        require(reread.has_value() && *reread == *value);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    return fuzz::dispatch(bytes, size, {fuzzStringsTable, fuzzUrl, fuzzJson});
}
