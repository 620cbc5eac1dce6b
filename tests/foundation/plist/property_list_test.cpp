/*
 * Checks that values written as binary or XML property lists read back equal, and that damaged,
 * oversized or over-expanding input gives a specific error instead of a value. Tests that hold for
 * both formats run through one fixture parameterised by format. Malformed inputs are a table of
 * named cases, each paired with a fragment its error text must contain. Small helpers build those
 * inputs, either by cutting or altering a file the writer made or by laying out a binary file by
 * hand, object by object. The file tests add what depends on a path: errors that name it, the size
 * limit on both reading and writing, and the file left in place after a refused write.
 */
#include "foundation/plist/property_list.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "foundation/atomic_file.h"
#include "foundation/plist/binary_plist_reader.h"
#include "support/store/amplifying_plist.h"
#include "support/temporary_folder.h"

namespace zelmar {
namespace {

using namespace std::chrono_literals;

// A value with every kind, the awkward numbers and non-ASCII text.
PlistValue sampleValue() {
    // The keys are out of alphabetical order on purpose, so a writer or reader that sorted them
    // would be caught by the key order checks.
    PlistDictionary nested{{"zeta", 1}, {"alpha", 2}, {"mid", 3}};
    // Both dates fall on whole seconds because the XML form drops fractions, and the same value
    // has to survive both formats. 5e-324 is the smallest positive double, which is lost if the
    // text form has too few digits or flushes subnormals to zero.
    return PlistValue::dictionary({
        {"flag", true},
        {"off", false},
        {"one", 1},
        {"oneReal", 1.0},
        {"negative", std::int64_t{-42}},
        {"min", std::numeric_limits<std::int64_t>::min()},
        {"huge", std::numeric_limits<std::uint64_t>::max()},
        {"pi", 3.141592653589793},
        {"tiny", 5e-324},
        {"text", "Grüße, 世界 🎉 <&>"},
        {"Schlüssel", "a key that binary files keep as UTF-16"},
        {"empty", ""},
        {"data", Bytes{0, 1, 2, 255}},
        {"when", kPlistReferenceDate + 86400s * 365 * 20 + 5s},
        {"before", kPlistReferenceDate - 86400s * 365 * 40},
        {"items", PlistValue::array({"a", PlistValue::array(), PlistValue::dictionary(), nested})},
    });
}

// Carries the format as its parameter, so each TEST_P on it runs once for binary and once for XML
// and a failure names the format.
class PlistFormats : public ::testing::TestWithParam<PlistFormat> {};

// Writes the sample, detects its format from the bytes alone, reads it and compares. The
// assertions on `data` and `read` must stop the test, since the lines after them dereference the
// results.
TEST_P(PlistFormats, RoundTripKeepsKindsValuesAndOrder) {
    const PlistValue original = sampleValue();
    const auto data = writePlist(original, GetParam());
    ASSERT_TRUE(data) << data.error().description;
    EXPECT_EQ(detectPlistFormat(*data), GetParam());
    const auto read = readPlist(*data);
    ASSERT_TRUE(read) << read.error().description;
    EXPECT_EQ(*read, original);

    // Booleans stay booleans and integers stay integers, even where the values coincide.
    EXPECT_TRUE(read->find("flag")->isBoolean());
    EXPECT_TRUE(read->find("one")->isInteger());
    EXPECT_TRUE(read->find("oneReal")->isReal());
    // 2^64 - 1 lies above the signed 64-bit range, so it has to come back as an unsigned integer;
    // read as signed it would turn into -1.
    EXPECT_TRUE(read->find("huge")->isUnsignedInteger());
    EXPECT_FALSE(read->find("negative")->isUnsignedInteger());
    // Dictionary equality ignores insertion order, so the order of the keys needs this comparison
    // of its own, here and for the nested dictionary below.
    EXPECT_EQ(read->asDictionary()->keys(), original.asDictionary()->keys());
    // The nested dictionary was put last in "items", hence back(); adding an element after it in
    // the sample would make this pointer null or wrong.
    const auto* nested = read->find("items")->asArray()->back().asDictionary();
    EXPECT_EQ(nested->keys(), (std::vector<std::string>{"zeta", "alpha", "mid"}));
}

// Equal content is not enough here: the first and the last of 50 records must refer to the same
// text, for keys and for string values. That keeps a file of many similar records from costing one
// copy of each string per record.
TEST_P(PlistFormats, ReadingSharesRepeatedKeysAndStrings) {
    const std::string longKey = "a key longer than the text a string keeps in place";
    const std::string longValue = "/Applications/A Folder/With A Long Path.app";
    PlistArray records;
    for (int i = 0; i < 50; ++i) {
        records.push_back(PlistValue::dictionary({{longKey, longValue}, {"position", i}}));
    }
    const auto read = readPlist(writePlist(PlistValue(records), GetParam()).value());
    ASSERT_TRUE(read) << read.error().description;
    ASSERT_EQ(*read, PlistValue(records));
    // These references point into `read`, which has to stay alive and unchanged until the last
    // check.
    const PlistDictionary& first = *read->asArray()->front().asDictionary();
    const PlistDictionary& last = *read->asArray()->back().asDictionary();
    EXPECT_TRUE(first.entryAt(0).first.sharesTextWith(last.entryAt(0).first));
    EXPECT_TRUE(first.entryAt(1).first.sharesTextWith(last.entryAt(1).first));
    EXPECT_TRUE(first.entryAt(0).second.sharedString()->sharesTextWith(*last.entryAt(0).second.sharedString()));
}

// The whole array can be compared at once because PlistValue treats NaN as equal to NaN, unlike a
// plain double. The separate isnan check looks at the number itself, without relying on that
// equality.
TEST_P(PlistFormats, SpecialRealsSurvive) {
    const PlistValue original =
        PlistValue::array({std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), -0.0, 0.1});
    const auto read = readPlist(writePlist(original, GetParam()).value());
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, original);
    EXPECT_TRUE(std::isnan(*read->asArray()->front().asReal()));
}

// The lambda supplies the suffix of each test's name; without it the two runs would be told apart
// by a bare index.
INSTANTIATE_TEST_SUITE_P(Formats, PlistFormats, ::testing::Values(PlistFormat::binary, PlistFormat::xml),
                         [](const auto& info) { return info.param == PlistFormat::binary ? "Binary" : "Xml"; });

TEST(PropertyList, DatesKeepFractionsInBinaryAndWholeSecondsInXml) {
    // The date is 1.49975 seconds before the reference. Binary returns exactly that, while XML
    // gives 2 seconds before: the fraction is dropped towards the past, not towards zero, which
    // would have given 1 second before.
    const PlistDate date = kPlistReferenceDate - 1500ms + 250us; // before 2001, with a fraction
    const PlistValue original(date);
    EXPECT_EQ(readPlist(writePlist(original, PlistFormat::binary).value()).value(), original);
    const auto xml = readPlist(writePlist(original, PlistFormat::xml).value()).value();
    EXPECT_EQ(*xml.asDate(), kPlistReferenceDate - 2s);
}

// The strings "identifier", "position" and "same" take 25 bytes with their markers. Stored once
// they leave the file under the bound; a copy for each of the 100 records would add 99 * 25 = 2475
// bytes and exceed it by themselves.
TEST(PropertyList, BinaryOutputIsCompactAndSharesStrings) {
    PlistArray records;
    for (int i = 0; i < 100; ++i) {
        records.push_back(PlistValue::dictionary({{"identifier", "same"}, {"position", i}}));
    }
    const auto data = writePlist(PlistValue(records), PlistFormat::binary).value();
    // 100 dictionaries with two references each, but the key and value strings appear once.
    EXPECT_LT(data.size(), 1500u);
    EXPECT_EQ(readPlist(data).value(), PlistValue(records));
}

// The values are chosen in pairs that a careless lookup of already written objects would merge. 1,
// 1.0 and true coincide as numbers, 0.0 and -0.0 compare equal, -1 and 2^64 - 1 have the same 64
// bits, and the date is 1.0 when counted in seconds from the reference.
TEST(PropertyList, BinaryOutputSharesEqualValuesAndKeepsTheirKinds) {
    // Values a shared object could confuse: each must come back as itself.
    const PlistArray distinct = {PlistValue(1),
                                 PlistValue(1.0),
                                 PlistValue(true),
                                 PlistValue(0.0),
                                 PlistValue(-0.0),
                                 PlistValue(-1),
                                 PlistValue(std::numeric_limits<std::uint64_t>::max()),
                                 PlistValue(kPlistReferenceDate + std::chrono::seconds(1))};
    PlistArray records;
    for (int i = 0; i < 500; ++i) {
        records.insert(records.end(), distinct.begin(), distinct.end());
    }
    const auto data = writePlist(PlistValue(records), PlistFormat::binary).value();
    // 4,000 references of two bytes; the eight values are written once.
    EXPECT_LT(data.size(), 8200u);
    const PlistValue read = readPlist(data).value();
    ASSERT_EQ(read, PlistValue(records));
    // The eight values repeat in order, so the first eight elements line up with `distinct` index
    // by index.
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        EXPECT_EQ((*read.asArray())[i].kind(), distinct[i].kind()) << i;
    }
    // Element 4 is -0.0. PlistValue equality does not tell it from 0.0, so the comparison above
    // would pass even if the two had been written as one object; the sign bit settles it.
    EXPECT_TRUE(std::signbit(*(*read.asArray())[4].asReal()));
}

TEST(PropertyList, ReadsXmlWrittenByOtherTools) {
    // Gathers forms our own output need not contain. &#x41; and &#66; are A and B, so with the
    // CDATA part the string is "<raw>AB". The integer has spaces, a sign and a hexadecimal prefix
    // and gives -16. The Base64 text is broken by tabs and newlines and gives 0, 1, 2, 3. One
    // o'clock at +01:00 is midnight UTC, the reference date.
    const std::string xml = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"x.dtd\">\n"
                            "<plist version=\"1.0\"><dict>\n"
                            "  <!-- a comment --><key>a&amp;b</key><string><![CDATA[<raw>]]>&#x41;&#66;</string>\n"
                            "  <key>n</key><integer> -0x10 </integer>\n"
                            "  <key>r</key><real>+1.5e3</real>\n"
                            "  <key>d</key><data>\n\tAAEC\n\tAw==\n</data>\n"
                            "  <key>t</key><true></true><key>e</key><string/>\n"
                            "  <key>when</key><date>2001-01-01T01:00:00+01:00</date>\n"
                            "</dict></plist>";
    const auto read = readPlist(bytesFromString(xml));
    ASSERT_TRUE(read) << read.error().description;
    EXPECT_EQ(*read, PlistValue::dictionary({{"a&b", "<raw>AB"},
                                             {"n", -16},
                                             {"r", 1500.0},
                                             {"d", Bytes{0, 1, 2, 3}},
                                             {"t", true},
                                             {"e", ""},
                                             {"when", kPlistReferenceDate}}));
}

// `data` is a std::string so that it can hold zero bytes. `name` becomes part of the test's name,
// so it must be unique and made of letters and digits.
struct BadInput {
    const char* name;
    std::string data;
    const char* reason; // a fragment of the description
    // GoogleTest finds this by argument-dependent lookup and prints the name in its messages,
    // where it would otherwise dump the raw bytes of the input.
    friend void PrintTo(const BadInput& input, std::ostream* os) { *os << input.name; }
};

class DamagedPlist : public ::testing::TestWithParam<BadInput> {};

// The error code is the same for all the cases, so the fragment in the description is what shows
// that a case failed for its intended reason and not an earlier one.
TEST_P(DamagedPlist, GivesAClearErrorAndNoValue) {
    const auto read = readPlist(bytesFromString(GetParam().data));
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.error().is(ErrorDomain::cocoa, CocoaError::propertyListReadCorrupt));
    EXPECT_NE(read.error().description.find(GetParam().reason), std::string::npos) << read.error().description;
}

// Leaves out the XML declaration and the DOCTYPE; the reader gets as far as the body without them,
// so the errors expected below come from the body.
std::string xmlPlist(const std::string& body) {
    return "<plist version=\"1.0\">" + body + "</plist>";
}

// Returned as a string so that cases can cut it with substr and overwrite single bytes.
std::string binarySample() {
    const auto data =
        writePlist(PlistValue::dictionary({{"key", "value"}, {"list", PlistValue::array({1, 2})}}), PlistFormat::binary)
            .value();
    return std::string(data.begin(), data.end());
}

// Every opened array is closed again, so the document is well formed and its 600 levels are the
// one thing to refuse.
std::string deeplyNested() {
    std::string body;
    for (int i = 0; i < 600; ++i) {
        body += "<array>";
    }
    for (int i = 0; i < 600; ++i) {
        body += "</array>";
    }
    return xmlPlist(body);
}

// A hand-made binary plist of one-byte offsets and references: the objects (the first at offset 8,
// and the top one), then their offset table and the trailer.
std::string binaryPlist(const std::string& objects, const std::string& offsetTable) {
    // Fills in just the lowest of the eight bytes, so the value must stay below 256. That limits
    // these hand-made files to 255 objects and an offset table that starts before byte 256.
    const auto bigEndian8 = [](std::size_t value) {
        std::string bytes(8, '\0');
        bytes[7] = static_cast<char>(value);
        return bytes;
    };
    std::string data = "bplist00" + objects + offsetTable;
    // The pieces from here on add up to the fixed 32-byte trailer: 6 + 2 + 8 + 8 + 8. Readers
    // locate it from the end of the file, so nothing may follow it.
    data += std::string(6, '\0');           // trailer: unused
    data += "\x01\x01";                     // offset size, reference size
    // Offsets are one byte each, so the length of the table is also the number of objects.
    data += bigEndian8(offsetTable.size()); // object count
    data += std::string(8, '\0');           // top object 0
    data += bigEndian8(8 + objects.size()); // where the offset table starts
    return data;
}

// One array object that lists itself.
std::string selfContainingArray() {
    // The explicit length 2 is needed because the second byte is zero; built from the bare
    // literal, the string would end before it.
    return binaryPlist(std::string("\xA1\x00", 2), "\x08");
}

// Array 0 lists array 1, which lists array 0.
std::string mutuallyContainingArrays() {
    // Each array takes two bytes, so the second starts at 8 + 2 = 10, the 0x0A in the table. A
    // check that compares a container just with its direct parent would miss this cycle.
    return binaryPlist(std::string("\xA1\x01\xA1\x00", 4), "\x08\x0A");
}

// A dictionary whose one key and value are both the integer 5 (object 1, at offset 11).
std::string integerKeyedDictionary() {
    // The dictionary takes three bytes, its marker, one key reference and one value reference,
    // which puts object 1 at 8 + 3 = 11, or 0x0B.
    return binaryPlist(std::string("\xD1\x01\x01\x10\x05", 5), "\x08\x0B");
}

// Number cases sit one past the limits: 2^64, and -2^63 - 1. TruncatedBinary loses 7 bytes of the
// 32-byte trailer. TruncatedXml keeps 40 characters, 21 of the opening tag, 18 up to "</key>" and
// the "<" of the next tag, so it breaks off inside markup.
INSTANTIATE_TEST_SUITE_P(
    Inputs, DamagedPlist,
    ::testing::Values(
        BadInput{"Empty", "", "empty"}, BadInput{"NotAPlist", "hello", "not a property list"},
        BadInput{"TruncatedBinary", binarySample().substr(0, binarySample().size() - 7), "binary property list"},
        BadInput{"BinaryHeaderOnly", "bplist00", "truncated"},
        BadInput{"BinaryOffsetsScrambled",
                 [] {
                     std::string data = binarySample();
                     // The last byte of the file is the low byte of the offset table's position.
                     // With 2 there, the table would start inside the 8-byte header, ahead of the
                     // first object.
                     data[data.size() - 1] = '\x02';
                     return data;
                 }(),
                 "binary property list"},
        BadInput{"BinaryCycle", selfContainingArray(), "contains itself"},
        BadInput{"BinaryIndirectCycle", mutuallyContainingArrays(), "object 0 contains itself"},
        BadInput{"BinaryKeyNotAString", integerKeyedDictionary(), "object 0 has a key that is an integer"},
        BadInput{"TruncatedXml", xmlPlist("<dict><key>a</key><integer>1</integer>").substr(0, 40), "XML"},
        BadInput{"IntegerNotANumber", xmlPlist("<integer>abc</integer>"), "not an integer"},
        BadInput{"IntegerTooLarge", xmlPlist("<integer>18446744073709551616</integer>"), "does not fit"},
        BadInput{"IntegerTooNegative", xmlPlist("<integer>-9223372036854775809</integer>"), "does not fit"},
        BadInput{"RealGarbage", xmlPlist("<real>1.5x</real>"), "not a number"},
        BadInput{"RealOverflow", xmlPlist("<real>1e400</real>"), "does not fit"},
        BadInput{"DateGarbage", xmlPlist("<date>yesterday</date>"), "not a valid date"},
        BadInput{"DateOutOfRange", xmlPlist("<date>1600-01-01T00:00:00Z</date>"), "not a valid date"},
        BadInput{"DataNotBase64", xmlPlist("<data>!!!!</data>"), "Base64"},
        BadInput{"UnknownEntity", xmlPlist("<string>&bogus;</string>"), "unknown entity"},
        BadInput{"NulEntity", xmlPlist("<string>&#0;</string>"), "invalid character reference"},
        BadInput{"EmptyEntity", xmlPlist("<string>&;</string>"), "unknown entity"},
        BadInput{"SurrogateEntity", xmlPlist("<string>&#xD800;</string>"), "invalid character reference"},
        BadInput{"KeyWithoutValue", xmlPlist("<dict><key>a</key></dict>"), "no value for key"},
        BadInput{"ValueWithoutKey", xmlPlist("<dict><string>a</string></dict>"), "where a <key> belongs"},
        BadInput{"UnknownElement", xmlPlist("<uid>1</uid>"), "unsupported element"},
        BadInput{"InvalidUtf8", xmlPlist("<string>\xC3\x28</string>"), "UTF-8"},
        BadInput{"TooDeep", deeplyNested(), "deeper than"}),
    [](const auto& info) { return std::string(info.param.name); });

// Other writers may store a key twice in one dictionary: the later value replaces the earlier
// one where the key first stood, as setting the key again would.
TEST(PropertyList, ABinaryDictionaryWithARepeatedKeyKeepsTheLaterValueInTheFirstPlace) {
    // Object 0: {"a": 1, "b": 2, "a": 3}; objects 1 and 2 the keys, 3 to 5 the values.
    const std::string objects = std::string("\xD3\x01\x02\x01\x03\x04\x05", 7) + "\x51" + "a" + "\x51" + "b" +
                                "\x10\x01" + "\x10\x02" + "\x10\x03";
    // The dictionary is 7 bytes, a marker, three key references and three value references, so
    // object 1 starts at 8 + 7 = 15 (0x0F). The other objects are two bytes each, which gives
    // steps of two in the table.
    const auto read = readPlist(bytesFromString(binaryPlist(objects, "\x08\x0F\x11\x13\x15\x17")));
    ASSERT_TRUE(read) << read.error().description;
    // Checked apart from the values, since equality would accept "b" before "a".
    EXPECT_EQ(read->asDictionary()->keys(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(*read, PlistValue::dictionary({{"a", 3}, {"b", 2}}));
}

// Only a container's own path makes a cycle: one listed twice side by side is read at both places.
TEST(PropertyList, ABinaryContainerListedTwiceIsReadAtEachPlace) {
    // Object 0: [1, 1]; object 1: [2]; object 2: the integer 7.
    const std::string objects = std::string("\xA2\x01\x01", 3) + std::string("\xA1\x02", 2) + "\x10\x07";
    // A reader that marked objects as seen for the whole file, and not just along the current
    // path, would refuse the second reference to object 1 as a cycle.
    const auto read = readPlist(bytesFromString(binaryPlist(objects, "\x08\x0B\x0D")));
    ASSERT_TRUE(read) << read.error().description;
    EXPECT_EQ(*read, PlistValue::array({PlistValue::array({7}), PlistValue::array({7})}));
}

// The loop stops one short of the full size, where reading succeeds. Each shorter length also has
// to give an error, not merely avoid a crash, because the cut moves the end of the file, from
// which the trailer is found.
TEST(PropertyList, TruncatingBinaryAtEveryLengthNeverCrashes) {
    const std::string data = binarySample();
    for (std::size_t length = 0; length < data.size(); ++length) {
        EXPECT_FALSE(readPlist(bytesFromString(data.substr(0, length)))) << length;
    }
}

TEST(PropertyList, RefusesValuesTheFormatCannotHold) {
    EXPECT_TRUE(isValidBinaryPlist(sampleValue()));
    // The byte 0xFF occurs nowhere in UTF-8, and 0xC0 0x80 below is an overlong form of the zero
    // character. One stands in an array and the other is a key, so both nested values and keys
    // have to be checked.
    const PlistValue badUtf8 = PlistValue::array({std::string("\xFF")});
    EXPECT_FALSE(isValidBinaryPlist(badUtf8));
    const PlistValue badKey = PlistValue::dictionary({{std::string("\xC0\x80"), 1}});
    EXPECT_FALSE(isValidBinaryPlist(badKey));
    EXPECT_FALSE(isValidBinaryPlist(PlistValue(PlistDate::max())));

    // A control character fits a binary plist but not XML.
    const PlistValue control(std::string("bell\a"));
    EXPECT_TRUE(isValidBinaryPlist(control));
    EXPECT_EQ(readPlist(writePlist(control, PlistFormat::binary).value()).value(), control);
    const auto xml = writePlist(control, PlistFormat::xml);
    ASSERT_FALSE(xml);
    EXPECT_TRUE(xml.error().is(ErrorDomain::cocoa, CocoaError::propertyListWriteInvalid));
}

TEST(PropertyList, SharedObjectsCannotExpandPastTheBudget) {
    using test_support::SharedPayload;
    // Each file is about 80 KB and names one 64 KiB object 16,384 times: a gigabyte when copied.
    const std::vector<std::pair<const char*, Bytes>> hostile = {
        {"data", test_support::amplifyingBinaryPlist(64 * 1024, 16 * 1024)},
        {"string", test_support::amplifyingBinaryPlist(64 * 1024, 16 * 1024, SharedPayload::string)},
        {"in a dictionary", test_support::amplifyingBinaryPlist(64 * 1024, 16 * 1024, SharedPayload::data, "k")},
    };
    // The size assertion shows that the file itself is small: 65,536 bytes of payload and 16,384
    // references of one byte. The refusal therefore comes from what the references expand to.
    for (const auto& [label, data] : hostile) {
        SCOPED_TRACE(label);
        ASSERT_LT(data.size(), 100'000u);
        const auto read = readPlist(data);
        ASSERT_FALSE(read);
        EXPECT_TRUE(read.error().is(ErrorDomain::cocoa, CocoaError::propertyListReadCorrupt));
        EXPECT_NE(read.error().description.find("expands to more than"), std::string::npos) << read.error().description;
    }
    // Sharing within reason is read as written.
    const auto shared = readPlist(test_support::amplifyingBinaryPlist(1024, 1000));
    ASSERT_TRUE(shared.has_value());
    ASSERT_EQ(shared->asArray()->size(), 1000u);
    EXPECT_EQ(shared->asArray()->back(), PlistValue(Bytes(1024, 'z')));
}

// Writer and reader have to agree on the budget, or a file could be saved that cannot be opened
// again. The test finds the largest count that fits, round-trips it, then adds one element and
// expects the writer to refuse.
TEST(PropertyList, TheWriterRefusesSharedStringsPastWhatItsReaderAllows) {
    // One string named by every element: the writer stores it once, the reader charges each copy.
    const std::string shared(4096, 's');
    // The charge for one element is the text plus one slot in its container. The total grows
    // linearly, so the budget divided by this charge, rounded down, is the last count that fits,
    // and one more goes over.
    const std::uint64_t perReference = plist::detail::ExpansionBudget::textCharge(shared.size(), false) +
                                       plist::detail::ExpansionBudget::containerCharge(false, 1);
    // The files stay far below 4 MiB, so the budget is its floor.
    const std::size_t most = plist::detail::ExpansionBudget::byteBudget(0) / perReference;
    // The parentheses select the constructor that repeats one element `count` times; braces would
    // build a list from the two arguments.
    const auto references = [&](std::size_t count) { return PlistValue(PlistArray(count, PlistValue(shared))); };

    const Expected<Bytes, Error> atTheLimit = writePlist(references(most), PlistFormat::binary);
    ASSERT_TRUE(atTheLimit.has_value()) << atTheLimit.error().description;
    EXPECT_EQ(readPlist(*atTheLimit).value(), references(most));

    const Expected<Bytes, Error> past = writePlist(references(most + 1), PlistFormat::binary);
    ASSERT_FALSE(past);
    EXPECT_TRUE(past.error().is(ErrorDomain::cocoa, CocoaError::propertyListWriteInvalid));
    EXPECT_NE(past.error().description.find("it would expand to " + std::to_string((most + 1) * perReference) +
                                            " bytes when read, more than the"),
              std::string::npos)
        << past.error().description;
    // Such a file, made by hand, is what the reader refuses.
    const Expected<PlistValue, Error> refused =
        readPlist(test_support::amplifyingBinaryPlist(shared.size(), most + 1, test_support::SharedPayload::string));
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().description.find("expands to more than"), std::string::npos);
}

// The growth of a file by a value is never less than what writing the value into it adds, and
// hardly more: a file large enough for three-byte references, and one whose strings the value
// shares.
TEST(PropertyList, TheGrowthOfAFileByAValueBoundsWhatItAdds) {
    // Entries differ in their name and number but have the same inner keys, real and Boolean,
    // which a writer can store once for the whole file.
    const auto entry = [](int number) {
        return PlistValue::dictionary({{"name", "Template " + std::to_string(number)},
                                       {"items", PlistValue::array({PlistValue(Bytes(600, 'b')), 1.5, true})}});
    };
    // Each entry brings at least four objects of its own: its key, its name, a dictionary and an
    // array. 70,000 entries make more than 280,000 objects, well past the 65,536 that two-byte
    // references can number.
    PlistDictionary file;
    for (int number = 0; number < 70'000; ++number) {
        file.set("entry " + std::to_string(number), entry(number));
    }
    // The numbers continue where the file's end, so each key is new and merging adds entries
    // instead of replacing some, which would make the measured difference too small.
    PlistDictionary added;
    for (int number = 70'000; number < 70'100; ++number) {
        added.set("entry " + std::to_string(number), entry(number));
    }
    const std::size_t before = writePlist(PlistValue(file), PlistFormat::binary).value().size();
    for (const auto& [key, value] : added) {
        file.set(key, value);
    }
    const std::size_t after = writePlist(PlistValue(file), PlistFormat::binary).value().size();
    // The estimate sees just the added value, not the file it goes into, so it cannot know how
    // wide the references are or which strings are already there. It has to assume enough to stay
    // at or above the real difference; the second check allows 10 percent over.
    const std::uint64_t growth = binaryPlistGrowth(PlistValue(added));
    EXPECT_GE(growth, after - before);
    EXPECT_LE(growth, (after - before) * 11 / 10) << "an estimate close to what it bounds";
}

// GoogleTest constructs the fixture anew for each test, so the tests get separate folders and
// cannot see each other's files.
class PlistFileTest : public ::testing::Test {
protected:
    test_support::TemporaryFolder folder_;
};

TEST_F(PlistFileTest, WritesAndReadsFiles) {
    const auto path = folder_ / "settings.plist";
    ASSERT_TRUE(writePlistFile(path, sampleValue(), PlistFormat::binary));
    EXPECT_EQ(readPlistFile(path).value(), sampleValue());
}

TEST_F(PlistFileTest, CorruptFileNamesThePath) {
    const auto path = folder_ / "damaged.plist";
    const std::string data = binarySample();
    // Half a binary file keeps its header but loses the trailer. It is written as raw bytes
    // because the property list writer would not produce it.
    ASSERT_TRUE(writeFileAtomically(path, bytesFromString(data.substr(0, data.size() / 2))));
    const auto read = readPlistFile(path);
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.error().is(ErrorDomain::cocoa, CocoaError::propertyListReadCorrupt));
    // Parsing works on bytes and knows no path, so the function that reads the file has to add it
    // to the error.
    EXPECT_EQ(read.error().filePath, path.string());
}

TEST_F(PlistFileTest, AFileOverTheSizeLimitIsRefusedUnread) {
    const auto path = folder_ / "huge.plist";
    // The file starts out valid and is then extended with zeros to one byte over the limit. The
    // expected error is the one for size, not for corruption, which sets this apart from a file
    // that was read and failed to parse.
    ASSERT_TRUE(writePlistFile(path, sampleValue(), PlistFormat::binary));
    // Sparse: the claimed size is checked before anything is read.
    std::filesystem::resize_file(path, kMaxPlistFileSize + 1);
    const auto read = readPlistFile(path);
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.error().is(ErrorDomain::cocoa, CocoaError::fileReadTooLarge));
    EXPECT_EQ(read.error().filePath, path.string());
}

TEST_F(PlistFileTest, NoFileIsWrittenLargerThanTheReaderTakes) {
    const auto path = folder_ / "settings.plist";
    // A dictionary of one data value: the file is the data and an overhead that stays the same from
    // half the limit on (offsets and lengths take four bytes each there).
    const auto holding = [](std::size_t bytes) { return PlistValue::dictionary({{"d", Bytes(bytes, 'x')}}); };
    // Measuring the overhead on a small file would give too low a figure, as offsets and lengths
    // are narrower there, and the file computed from it would come out over the limit.
    const std::size_t half = kMaxPlistFileSize / 2;
    const std::size_t overhead = writePlist(holding(half), PlistFormat::binary).value().size() - half;
    const std::size_t atTheLimit = kMaxPlistFileSize - overhead;

    ASSERT_TRUE(writePlistFile(path, holding(atTheLimit), PlistFormat::binary));
    // Confirms that the overhead measured at half the size still holds at the full size; otherwise
    // the "one byte more" case below would not be exactly one byte over.
    EXPECT_EQ(std::filesystem::file_size(path), kMaxPlistFileSize);
    EXPECT_EQ(readPlistFile(path).value(), holding(atTheLimit));

    // With one more data byte the file would be the limit plus one, the number the message has to
    // state. The size is checked before the existing file is touched, so the earlier contents
    // stay.
    const Expected<void, Error> written = writePlistFile(path, holding(atTheLimit + 1), PlistFormat::binary);
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.error().is(ErrorDomain::cocoa, CocoaError::propertyListWriteInvalid));
    EXPECT_EQ(written.error().description, "The property list cannot be written: it would take " +
                                               std::to_string(kMaxPlistFileSize + 1) + " bytes, more than the " +
                                               std::to_string(kMaxPlistFileSize) +
                                               " bytes a property-list file may hold.");
    EXPECT_EQ(written.error().filePath, path.string());
    EXPECT_EQ(std::filesystem::file_size(path), kMaxPlistFileSize) << "the file in place stays";
    // Producing the file's bytes without a path obeys the same limit, so a caller that writes them
    // by other means cannot exceed it either.
    EXPECT_FALSE(writePlistFileData(holding(atTheLimit + 1), PlistFormat::binary));
    EXPECT_TRUE(writePlistFileData(holding(atTheLimit), PlistFormat::binary));
}

// A file that cannot be opened reports the system's error code, which lets a caller tell "not
// there yet" from a damaged list.
TEST_F(PlistFileTest, MissingFileIsAPosixError) {
    const auto read = readPlistFile(folder_ / "absent.plist");
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.error().is(ErrorDomain::posix, ENOENT));
}

} // namespace
} // namespace zelmar
