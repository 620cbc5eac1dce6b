// Our binary and XML property lists against libplist, an independent implementation of both
// formats: each side reads what the other writes. The values stay within what libplist 2.2 itself
// handles (whole-second dates, integers within the signed range).

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <plist/plist.h>

#include "foundation/plist/property_list.h"

namespace zelmar {
namespace {

using namespace std::chrono_literals;

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistNode = std::unique_ptr<void, PlistFree>;

PlistValue sample() {
    PlistDictionary wide;
    for (int i = 0; i < 20; ++i) {
        wide.set("key " + std::to_string(19 - i), i * 1000);
    }
    return PlistValue::dictionary({
        {"text", "plain"},
        {"unicode", "Grüße 世界 🎉 and a longer tail"},
        {"negative", -123456789},
        {"large", std::int64_t{1} << 40},
        {"real", 0.1},
        {"flag", true},
        {"data", Bytes(40, 0xAB)},
        {"date", kPlistReferenceDate + 86400s * 7000 + 12s},
        {"wide", wide},
        {"list", PlistValue::array({PlistValue::array(), PlistValue::dictionary(), false, ""})},
    });
}

Bytes toBytes(char* data, uint32_t length, void (*release)(char*)) {
    Bytes bytes(data, data + length);
    release(data);
    return bytes;
}

// What libplist reads of `data`; null when it reads nothing.
PlistNode readByLibplist(const Bytes& data) {
    plist_t parsed = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(data.data()), static_cast<uint32_t>(data.size()), &parsed);
    return PlistNode(parsed);
}

Bytes libplistBinary(plist_t node) {
    char* binary = nullptr;
    uint32_t length = 0;
    plist_to_bin(node, &binary, &length);
    return toBytes(binary, length, plist_to_bin_free);
}

TEST(PlistInterop, LibplistReadsOurBinaryAndXml) {
    for (const auto format : {PlistFormat::binary, PlistFormat::xml}) {
        const PlistNode node = readByLibplist(writePlist(sample(), format).value());
        ASSERT_NE(node, nullptr);
        plist_t parsed = node.get();
        EXPECT_EQ(plist_dict_get_size(parsed), 10u);
        uint64_t negative = 0;
        plist_get_uint_val(plist_dict_get_item(parsed, "negative"), &negative);
        EXPECT_EQ(static_cast<std::int64_t>(negative), -123456789);

        // libplist's own binary form of what it read comes back to us unchanged.
        EXPECT_EQ(readPlist(libplistBinary(parsed)).value(), sample());
    }
}

// Equal numbers, Booleans and strings are one object each in libplist's binary form, as in the
// system's: writing back such a file of settings takes no more room than it did, so one read near
// its size limit can be written.
TEST(PlistInterop, WhatLibplistWritesWeRewriteNoLarger) {
    PlistDictionary records;
    for (int i = 0; i < 2000; ++i) {
        records.set("record " + std::to_string(i),
                    PlistValue::dictionary({{"iconSize", 64.0},
                                            {"margin", 8.0},
                                            {"showNames", true},
                                            {"lineLimit", 1},
                                            {"offset", -2},
                                            {"name", "Palette " + std::to_string(i % 10)}}));
    }
    const PlistValue value(records);
    const Bytes ours = writePlist(value, PlistFormat::binary).value();
    const PlistNode node = readByLibplist(ours);
    ASSERT_NE(node, nullptr);
    const Bytes theirs = libplistBinary(node.get());
    ASSERT_EQ(readPlist(theirs).value(), value);
    EXPECT_LE(ours.size(), theirs.size());
}

TEST(PlistInterop, WeReadLibplistXml) {
    const Bytes ours = writePlist(sample(), PlistFormat::binary).value();
    plist_t parsed = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(ours.data()), static_cast<uint32_t>(ours.size()), &parsed);
    ASSERT_NE(parsed, nullptr);
    const PlistNode node(parsed);
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(parsed, &xml, &length);
    EXPECT_EQ(readPlist(toBytes(xml, length, plist_to_xml_free)).value(), sample());
}

} // namespace
} // namespace zelmar
