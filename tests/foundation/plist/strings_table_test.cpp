/*
 * Feeds readStringsTable the quoted text form, UTF-16 with a byte order mark, and XML and binary
 * property lists, and compares the resulting table of keys and texts. The read helper passes on
 * the raw bytes of a literal, while utf16 builds the marked two-byte form. A result without a
 * value means the input was rejected as a whole, so the tests assert has_value before they
 * dereference. Empty input is a valid, empty table.
 */
#include "foundation/plist/strings_table.h"

#include "foundation/plist/property_list.h"

#include <gtest/gtest.h>

#include <string_view>

namespace zelmar {
namespace {

std::optional<StringsTable> read(std::string_view text) {
    return readStringsTable(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// UTF-16 with a byte order mark, in either byte order.
Bytes utf16(std::u16string_view text, bool littleEndian) {
    Bytes bytes = littleEndian ? Bytes{0xFF, 0xFE} : Bytes{0xFE, 0xFF};
    // Each code unit is split into two bytes: a quotation mark, 0x0022, becomes 22 00 in
    // little-endian order and 00 22 in big-endian. A surrogate pair is two units, each ordered on
    // its own.
    for (const char16_t unit : text) {
        const auto low = static_cast<std::uint8_t>(unit & 0xFF);
        const auto high = static_cast<std::uint8_t>(unit >> 8);
        bytes.push_back(littleEndian ? low : high);
        bytes.push_back(littleEndian ? high : low);
    }
    return bytes;
}

TEST(StringsTableTest, ReadsTheTextForm) {
    struct Case {
        std::string_view text;
        StringsTable expected;
    };
    // A bare word can be a key, a key without a value maps to itself, and the later of two equal
    // keys wins. In the escape case U and u each take four hex digits, so the t after 00e9 is
    // plain text, and 101 is octal for 65, the letter A.
    const Case cases[] = {
        {"", {}},
        {"/* Localized versions of Info.plist keys */\n\"CFBundleName\" = \"Fotos\";\n// done\n",
         {{"CFBundleName", "Fotos"}}},
        {"CFBundleDisplayName = Fotos; \"Same\";", {{"CFBundleDisplayName", "Fotos"}, {"Same", "Same"}}},
        {R"("a" = "line\nbreak \"quoted\" back\\slash";)", {{"a", "line\nbreak \"quoted\" back\\slash"}}},
        {R"("u" = "\U00e9t\u00E9 \101";)", {{"u", "\xC3\xA9t\xC3\xA9 A"}}},
        {"\xEF\xBB\xBF\"k\" = \"first\"; \"k\" = \"second\";", {{"k", "second"}}},
        {"\"Caf\xC3\xA9\" = \"\xE2\x98\x95\";", {{"Caf\xC3\xA9", "\xE2\x98\x95"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const std::optional<StringsTable> table = read(c.text);
        ASSERT_TRUE(table.has_value());
        EXPECT_EQ(*table, c.expected);
    }
}

TEST(StringsTableTest, ReadsUtf16InBothByteOrdersWithSurrogatePairs) {
    const std::u16string text = u"\"name\" = \"Fotos \U0001F4F7\";";
    for (const bool littleEndian : {true, false}) {
        const std::optional<StringsTable> table = readStringsTable(utf16(text, littleEndian));
        ASSERT_TRUE(table.has_value());
        EXPECT_EQ(table->at("name"), "Fotos \xF0\x9F\x93\xB7");
    }
}

TEST(StringsTableTest, ReadsAPropertyListDictionaryKeepingOnlyTexts) {
    PlistDictionary dictionary;
    dictionary.set("CFBundleDisplayName", PlistValue(std::string("Fotos")));
    // An integer is dropped from the table without making the read fail.
    dictionary.set("Count", PlistValue(std::int64_t{3}));
    for (const PlistFormat format : {PlistFormat::xml, PlistFormat::binary}) {
        const Expected<Bytes, Error> data = writePlist(PlistValue(dictionary), format);
        ASSERT_TRUE(data.has_value());
        const std::optional<StringsTable> table = readStringsTable(*data);
        ASSERT_TRUE(table.has_value());
        EXPECT_EQ(*table, (StringsTable{{"CFBundleDisplayName", "Fotos"}}));
    }
}

TEST(StringsTableTest, DamagedInputGivesNothing) {
    // One flaw rejects the whole table: the last input holds a complete pair before its garbage
    // and still gives nothing.
    for (const std::string_view text :
         {"\"a\" = \"b\"", "\"a\" = \"b", "\"a\" = ;", "= \"b\";", "\"a\" \"b\";", "/* never ends",
          "\"a\" = \"\\u12\";", "\"a\" = \"\xC3\";", "<plist><array/></plist>", "\"a\" = \"b\"; garbage"}) {
        SCOPED_TRACE(std::string(text));
        EXPECT_FALSE(read(text).has_value());
    }
    // After the mark only half a UTF-16 unit is left, which counts as damage and is not skipped.
    EXPECT_FALSE(readStringsTable(Bytes{0xFF, 0xFE, 0x22}).has_value());
}

} // namespace
} // namespace zelmar
