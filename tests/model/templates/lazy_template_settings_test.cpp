// A template whose settings are kept in their stored form reads, logs, compares and writes exactly
// as one whose settings are held decoded; settings that reading changed stay decoded.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/logging/log_sink.h"
#include "foundation/plist/property_list.h"
#include "foundation/plist/xml_plist.h"
#include "model/templates/palette_template.h"

namespace zelmar {
namespace {

// A template as written, with two items.
PlistValue writtenTemplate() {
    // The display and item identifiers are random, so two calls give different templates; a case
    // must derive everything it compares from a single call.
    PaletteConfiguration palette = PaletteConfiguration::makeNew("Work", Uuid::random());
    palette.items = {PaletteItem::makeDivider(Uuid::random()), PaletteItem::makeDivider(Uuid::random())};
    PaletteTemplate written;
    written.id = Uuid::random();
    written.name = "Work";
    written.settings = PaletteTemplateSettings::fromConfiguration(palette);
    return encodePlist(written);
}

// The same value in nodes of its own, as a second reading of the file would give.
PlistValue readAgain(const PlistValue& value) {
    // Going through bytes leaves no node shared with the argument, so an equality that holds
    // afterwards comes from the content and not from both sides pointing at the same storage.
    return *readPlist(*writePlist(value, PlistFormat::binary));
}

// What one read shows to the outside: the log lines in order, and the error text if it failed.
struct Outcome {
    std::vector<std::string> lines;
    std::optional<std::string> error;
};

// Only DecodingError is turned into an outcome; any other exception leaves the function. The lines
// are taken after the catch, so those logged before a failure are kept too.
template <typename Read> Outcome reading(Read read) {
    LogCapture capture;
    Outcome outcome;
    try {
        read();
    } catch (const DecodingError& error) {
        outcome.error = error.description();
    }
    outcome.lines = capture.lines();
    return outcome;
}

TEST(LazyTemplateSettings, ATemplateKeptStoredReadsComparesAndWritesAsOneHeldDecoded) {
    // The expected state after reading: stored means storedForm() is not null, decoded means it is
    // null, and unreadable means the read throws.
    enum class Held { stored, decoded, unreadable };
    struct Case {
        std::string name;
        std::function<void(PlistDictionary& settings)> change;
        Held held;
    };
    const std::vector<Case> cases = {
        {"as written", [](PlistDictionary&) {}, Held::stored},
        {"an item's unreadable migration source, kept in place",
         [](PlistDictionary& settings) {
             // The pointers lead into the tree itself, so the append changes the settings in
             // place. The damage sits inside an item, and the template is still expected to stay
             // stored.
             PlistValue& item = (*settings.find("items")->asArray())[0];
             item.find("applicationCustomizationMigrationSources")->append(PlistValue("odd"));
         },
         Held::stored},
        {"keys in another order",
         [](PlistDictionary& settings) {
             // The entry is copied before the erase, which would otherwise take away the key and
             // value that the next line puts back in a new place.
             const PlistDictionary::Entry first = settings.entryAt(0);
             settings.erase(first.first);
             settings.set(first.first, first.second);
         },
         Held::decoded},
        {"an optional value absent", [](PlistDictionary& settings) { settings.erase("reserveSpaceInMacOS"); },
         Held::decoded},
        {"a lenient value unreadable", [](PlistDictionary& settings) { settings.set("folderContentsStyle", 17); },
         Held::decoded},
        {"a key it does not know", [](PlistDictionary& settings) { settings.set("laterSetting", true); },
         Held::decoded},
        {"a required value unreadable", [](PlistDictionary& settings) { settings.set("varyByDisplay", "all"); },
         Held::unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlistValue stored = writtenTemplate();
        c.change(*stored.find("settings")->asDictionary());

        // Both results are declared outside the lambdas because reading() returns only the
        // outcome, while the decoded values are compared further down.
        PaletteTemplate lazy;
        PaletteTemplateSettings eagerSettings;
        const Outcome lazyReading = reading([&] { lazy = decodePlist<PaletteTemplate>(stored); });
        // The settings read in full where the template holds them, as a template read them before.
        const Outcome eagerReading = reading(
            [&] { eagerSettings = KeyedDecoder::forValue(stored).decode<PaletteTemplateSettings>("settings"); });
        EXPECT_EQ(lazyReading.lines, eagerReading.lines);
        EXPECT_EQ(lazyReading.error, eagerReading.error);
        // After a failed read neither object holds anything worth comparing. The matching error
        // texts were checked above, so the case ends here.
        if (c.held == Held::unreadable) {
            EXPECT_TRUE(lazyReading.error);
            continue;
        }
        ASSERT_FALSE(lazyReading.error) << *lazyReading.error;
        EXPECT_EQ(lazy.settings.storedForm() != nullptr, c.held == Held::stored);

        // Copying keeps the identifier, name and customizations equal, so the two templates differ
        // only in how their settings are held.
        PaletteTemplate eager = lazy;
        eager.settings = eagerSettings;
        EXPECT_EQ(eager.settings.storedForm(), nullptr);
        // The first read already gave the log lines, so decoding the settings on use must not log
        // them a second time.
        const Outcome useReading = reading([&] { EXPECT_EQ(*lazy.settings.decoded(), eagerSettings); });
        EXPECT_TRUE(useReading.lines.empty());
        // Comparing the written text is stricter than comparing values, since a different key
        // order would show as well.
        EXPECT_EQ(plist::writeXmlPlist(encodePlist(lazy)), plist::writeXmlPlist(encodePlist(eager)));

        const PaletteTemplate readSeparately = decodePlist<PaletteTemplate>(readAgain(stored));
        // Equality is tried from both sides because the operands may be held differently, and a
        // comparison that looks only at the left one's form could answer differently when swapped.
        EXPECT_EQ(lazy, eager);
        EXPECT_EQ(eager, lazy);
        EXPECT_EQ(lazy, readSeparately);
        PaletteTemplateSettings otherSettings = eagerSettings;
        // One flipped flag is the smallest difference there can be, so a comparison that stops at
        // the name or identifier is caught.
        otherSettings.reserveSpaceInMacOS = !otherSettings.reserveSpaceInMacOS;
        PaletteTemplate other = eager;
        other.settings = otherSettings;
        EXPECT_NE(lazy, other);
        // What encodePlist wrote is in the form that can stay stored. For the cases held stored,
        // the inequality below therefore compares two stored forms, and the equality compares a
        // decoded one with a stored one.
        const PaletteTemplate otherReadBack = decodePlist<PaletteTemplate>(encodePlist(other));
        EXPECT_NE(otherReadBack.settings.storedForm(), nullptr);
        EXPECT_NE(lazy, otherReadBack);
        EXPECT_EQ(other, otherReadBack);
    }
}

} // namespace
} // namespace zelmar
