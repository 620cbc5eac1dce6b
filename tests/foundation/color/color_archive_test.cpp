/*
 * Checks that colours turn into keyed archive bytes and back without losing a bit, and that
 * unreadable input is reported as an error value. Archives made by archiveColor cover the round
 * trip and the layout. For input it would not write, colorArchive and rgbObject build the object
 * graph by hand, and it goes through writePlist before unarchiveColor sees it. The last test turns
 * to named system colours and their values under an appearance.
 */
#include "platform/system/system_appearance.h"

#include "foundation/plist/property_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zelmar::platform {
namespace {

TEST(ColorArchive, ComponentsRoundTripExactly) {
    // The values are picked to expose shortened text: 0.30000000000000004 needs 17 significant
    // digits, and with fewer it would read back as 0.3. The comparison below is exact, with no
    // tolerance.
    const Color colors[] = {
        {0, 0, 0, 1},
        {1, 1, 1, 0},
        {0.1, 0.2, 0.30000000000000004, 0.5},
        {1.0 / 3.0, 2.0 / 3.0, 1e-300, 0.999999999999},
        {-0.25, 1.5, 0.5, 1}, // extended sRGB stays as given
    };
    for (const Color& color : colors) {
        auto archive = archiveColor(color);
        ASSERT_TRUE(archive.has_value());
        auto back = unarchiveColor(*archive);
        ASSERT_TRUE(back.has_value()) << back.error().description;
        EXPECT_EQ(*back, color);
    }
}

TEST(ColorArchive, EqualColoursGiveEqualBytesAndTheShapeOfAKeyedArchive) {
    auto first = archiveColor({0.2, 0.4, 0.6, 1});
    auto second = archiveColor({0.2, 0.4, 0.6, 1});
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, *second);
    ASSERT_EQ(detectPlistFormat(*first), PlistFormat::binary);

    auto plist = readPlist(*first);
    ASSERT_TRUE(plist);
    EXPECT_EQ(*plist->find("$archiver"), PlistValue("NSKeyedArchiver"));
    const PlistArray& objects = *plist->find("$objects")->asArray();
    ASSERT_EQ(objects.size(), 3u);
    // The stored text ends in a NUL: 13 characters plus one make 14. The explicit length is needed
    // because a string built from the literal alone would stop before the NUL.
    EXPECT_EQ(*objects[1].find("NSRGB"), PlistValue(bytesFromString(std::string("0.2 0.4 0.6 1\0", 14))));
    EXPECT_EQ(*objects[2].find("$classname"), PlistValue("NSColor"));
}

TEST(ColorArchive, NonFiniteComponentsCannotBeArchived) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The bad value sits in red, green and alpha in turn, so a check of the first component alone
    // would not pass.
    for (const Color& color : {Color{nan, 0, 0, 1}, Color{0, inf, 0, 1}, Color{0, 0, 0, -inf}}) {
        auto archive = archiveColor(color);
        ASSERT_FALSE(archive.has_value());
        EXPECT_TRUE(archive.error().is(ErrorDomain::cocoa, CocoaError::coderInvalidValue));
    }
}

PlistValue colorArchive(PlistValue rootObject, std::string_view className = "NSColor") {
    // Slots in the objects array are fixed by the references: the root UID 1 points at rootObject,
    // and UID 2 inside rgbObject points at the class entry. Reordering the array breaks both
    // links.
    return PlistValue::dictionary({
        {"$version", 100000},
        {"$archiver", "NSKeyedArchiver"},
        {"$top", PlistValue::dictionary({{"root", PlistValue::dictionary({{"CF$UID", 1}})}})},
        {"$objects",
         PlistValue::array({"$null", std::move(rootObject), PlistValue::dictionary({{"$classname", className}})})},
    });
}

PlistValue rgbObject(std::string_view text, PlistValue space = 1) {
    // The text goes in without a closing NUL, unlike what archiveColor writes. The space is a
    // PlistValue so that a case can pass text instead of a number.
    return PlistValue::dictionary({{"$class", PlistValue::dictionary({{"CF$UID", 2}})},
                                   {"NSColorSpace", std::move(space)},
                                   {"NSRGB", bytesFromString(text)}});
}

TEST(ColorArchive, ReadsThreeComponentsAsOpaqueAndDeviceRGB) {
    auto bytes = writePlist(colorArchive(rgbObject("0.5 0.25 1", 2)), PlistFormat::binary);
    ASSERT_TRUE(bytes);
    auto color = unarchiveColor(*bytes);
    ASSERT_TRUE(color);
    // The text holds three numbers, so the alpha of 1 is filled in by the reader.
    EXPECT_EQ(*color, (Color{0.5, 0.25, 1, 1}));
}

TEST(ColorArchive, DamagedOrForeignArchivesFailCleanly) {
    // The root refers to object 7 while the array holds one entry, so following it unchecked would
    // read out of bounds.
    const PlistValue withRoot =
        PlistValue::dictionary({{"$archiver", "NSKeyedArchiver"},
                                {"$top", PlistValue::dictionary({{"root", PlistValue::dictionary({{"CF$UID", 7}})}})},
                                {"$objects", PlistValue::array({"$null"})}});
    // The cases share one expected error code, so the name printed on failure is what tells them
    // apart. In the last, 1e400 is well-formed text but exceeds the range of a double.
    const std::vector<std::pair<std::string, PlistValue>> cases = {
        {"not a keyed archive", PlistValue::dictionary({{"a", 1}})},
        {"other archiver",
         PlistValue::dictionary({{"$archiver", "Other"}, {"$objects", PlistValue::array()}, {"$top", PlistValue()}})},
        {"root out of range", withRoot},
        {"another class", colorArchive(rgbObject("0 0 0 1"), "NSImage")},
        {"grey colour space", colorArchive(rgbObject("0 0 0 1", 3))},
        {"colour space as text", colorArchive(rgbObject("0 0 0 1", "1"))},
        {"too few components", colorArchive(rgbObject("0 0"))},
        {"too many components", colorArchive(rgbObject("0 0 0 1 1"))},
        {"not a number", colorArchive(rgbObject("0 red 0 1"))},
        {"not finite", colorArchive(rgbObject("nan 0 0 1"))},
        {"huge", colorArchive(rgbObject("1e400 0 0 1"))},
    };
    for (const auto& [name, plist] : cases) {
        auto bytes = writePlist(plist, PlistFormat::binary);
        ASSERT_TRUE(bytes) << name;
        auto color = unarchiveColor(*bytes);
        ASSERT_FALSE(color.has_value()) << name;
        EXPECT_TRUE(color.error().is(ErrorDomain::cocoa, CocoaError::coderReadCorrupt)) << name;
    }
    // No bytes, a binary property list header with nothing after it, and plain text: these fail
    // before there is an object graph to look at.
    for (const Bytes& garbage : {Bytes{}, bytesFromString("bplist00"), bytesFromString("hello")}) {
        auto color = unarchiveColor(garbage);
        ASSERT_FALSE(color.has_value());
        EXPECT_TRUE(color.error().is(ErrorDomain::cocoa, CocoaError::coderReadCorrupt));
    }
}

TEST(SystemColors, NamesRoundTripAndFollowTheAppearance) {
    for (SystemColor color : {SystemColor::blue, SystemColor::gray, SystemColor::findHighlight}) {
        EXPECT_EQ(systemColorFromName(systemColorName(color)), color);
    }
    // An unknown name gives no colour rather than a default one.
    EXPECT_EQ(systemColorFromName("graphite"), std::nullopt);
    EXPECT_NE(systemColorValue(SystemColor::label, Appearance::aqua),
              systemColorValue(SystemColor::label, Appearance::darkAqua));
    EXPECT_EQ(systemColorValue(SystemColor::blue, Appearance::aqua),
              accentColorValue(AccentColor::blue, Appearance::aqua));
}

} // namespace
} // namespace zelmar::platform
