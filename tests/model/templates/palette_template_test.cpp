/*
 * Checks a palette template as a whole: reading and writing it, cleaning its name, finding and
 * numbering names, and carrying customizations to a new palette. Small builders make templates
 * with random identifiers, and storedTemplate() gives the encoded form that cases damage before
 * decoding. Name cleaning happens when a template is read, so a name set directly in memory stays
 * raw until it has been through the stored form. Cases that compare names by language rules set a
 * locale first. Lookup and sorting share one order, which decides between equal names.
 */
#include "model/templates/palette_template.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "foundation/text/text.h"
#include "support/uuids.h"

namespace zelmar {
namespace {

using test_support::uuidFromString;

// Leaves the settings and customizations at their defaults. The name is stored as given, without
// cleaning.
PaletteTemplate named(std::string name, Uuid id = Uuid::random()) {
    PaletteTemplate made;
    made.id = id;
    made.name = std::move(name);
    return made;
}

// The list is for cases where only the names count; each template gets its own random identifier.
std::vector<PaletteTemplate> templatesNamed(std::initializer_list<const char*> names) {
    std::vector<PaletteTemplate> templates;
    for (const char* name : names) {
        templates.push_back(named(name));
    }
    return templates;
}

// The custom name is a marker by which a copied customization can be recognized after its
// identifier and target have changed.
ItemCustomization customization(ItemCustomizationTarget target) {
    ItemCustomization made;
    made.id = Uuid::random();
    made.target = std::move(target);
    made.customName = "Renamed";
    return made;
}

PlistValue storedTemplate(const PaletteTemplate& value) {
    return encodePlist(value);
}

TEST(PaletteTemplate, ReadsWithANormalizedNameAndWritesAllFourKeys) {
    PaletteTemplate original = named("  Work   ");
    PaletteTemplateSettings settings;
    // The settings are filled in a separate object and then assigned, because the template wraps
    // them and can hold them in stored form.
    settings.items = {PaletteItem::makeDivider(Uuid::random())};
    original.settings = settings;
    PlistValue stored = storedTemplate(original);
    EXPECT_EQ(stored.asDictionary()->size(), 4u);
    EXPECT_TRUE(stored.asDictionary()->contains("itemCustomizations"));
    EXPECT_EQ(decodePlist<PaletteTemplate>(stored).name, "Work");

    // The name has 105 characters. The cut at 80 leaves 75 letters and five blanks, and the blanks
    // are then removed, so trimming has to come after the cut.
    stored.set("name", PlistValue(std::string(75, 'x') + std::string(10, ' ') + std::string(20, 'y')));
    EXPECT_EQ(decodePlist<PaletteTemplate>(stored).name, std::string(75, 'x'));

    // The padded name is replaced first, since it would come back cleaned and no longer equal the
    // original.
    original.name = "Work";
    original.itemCustomizations = {customization(ItemCustomizationTarget::paletteItem(Uuid::random(), Uuid::random()))};
    EXPECT_EQ(decodePlist<PaletteTemplate>(storedTemplate(original)), original);
}

TEST(PaletteTemplate, MissingCustomizationsReadEmptyWhileBrokenOnesFailTheTemplate) {
    PlistValue stored = storedTemplate(named("Work"));
    stored.asDictionary()->erase("itemCustomizations");
    EXPECT_TRUE(decodePlist<PaletteTemplate>(stored).itemCustomizations.empty());

    // An empty dictionary is a customization without its required values. One such entry fails the
    // whole template and is not skipped.
    PlistArray broken;
    broken.push_back(PlistValue(PlistDictionary{}));
    stored.set("itemCustomizations", PlistValue(std::move(broken)));
    EXPECT_THROW(decodePlist<PaletteTemplate>(stored), DecodingError);

    // Each key is removed from a new template, so a failure can only come from that key.
    for (const char* required : {"id", "name", "settings"}) {
        PlistValue missing = storedTemplate(named("Work"));
        missing.asDictionary()->erase(required);
        EXPECT_THROW(decodePlist<PaletteTemplate>(missing), DecodingError) << required;
    }
}

TEST(PaletteTemplate, WrongKindsFailTheTemplate) {
    // Customizations may be missing, but when present they must be an array: a dictionary or text
    // in their place is an error and is not read as empty.
    const std::pair<const char*, PlistValue> cases[] = {
        {"id", PlistValue("not-a-uuid")},
        {"id", PlistValue(std::int64_t{7})},
        {"name", PlistValue(std::int64_t{80})},
        {"settings", PlistValue(PlistArray{})},
        {"itemCustomizations", PlistValue(PlistDictionary{})},
        {"itemCustomizations", PlistValue("none")},
    };
    for (const auto& [key, value] : cases) {
        PlistValue stored = storedTemplate(named("Work"));
        stored.set(key, value);
        EXPECT_THROW(decodePlist<PaletteTemplate>(stored), DecodingError) << key;
    }
}

TEST(PaletteTemplate, NamesCountUserPerceivedCharacters) {
    // An "e" with a combining accent and a family emoji count one character each.
    std::string name;
    // Each round adds two visible characters made of seven code points, so the name has 100
    // characters and the limit falls after round 40. Counting bytes or code points would cut far
    // earlier, perhaps inside the family emoji.
    for (int index = 0; index < 50; ++index) {
        name += "e\u0301\U0001F468\u200D\U0001F469\u200D\U0001F467";
    }
    PlistValue stored = storedTemplate(named("Work"));
    stored.set("name", PlistValue(name));
    const std::string read = decodePlist<PaletteTemplate>(stored).name;
    EXPECT_EQ(graphemeCount(read), 80u);
    EXPECT_EQ(read, graphemePrefix(name, 80));
}

TEST(PaletteTemplate, NamesKeepNoControlCharactersAndNoTextDirectionOverrides) {
    // Line breaks, tabs and the zero character become one space each, so "\r\t" leaves two. The
    // direction override disappears without a space. A name made only of control characters reads
    // as empty and does not fail the template.
    const struct {
        std::string stored;
        std::string read;
    } cases[] = {
        {"invoice\u202Efdp.exe", "invoicefdp.exe"},
        {std::string("Work\0Home", 9), "Work Home"},
        {"Line\nbreak\r\tand tab", "Line break  and tab"},
        {"\u2028Separated\u2029", "Separated"},
        {"\x01\x7F", ""},
        {std::string(100'000, 'a'), std::string(80, 'a')},
    };
    for (const auto& c : cases) {
        PlistValue stored = storedTemplate(named("Work"));
        stored.set("name", PlistValue(c.stored));
        EXPECT_EQ(decodePlist<PaletteTemplate>(stored).name, c.read) << c.read;
    }
}

TEST(PaletteTemplate, OrdersByNameThenByIdentifierText) {
    // Order and matching depend on the language, so it is fixed for the length of the test and not
    // taken from the machine.
    const ScopedLocale locale("en_US");
    const Uuid lowID = uuidFromString("00000000-0000-0000-0000-0000000000A0");
    const Uuid highID = uuidFromString("00000000-0000-0000-0000-0000000000B0");
    // "b10" and "B2" tell the rules apart: digits compare as numbers and case does not separate
    // the letters, so B2 comes before b10. The two equal names are listed with the higher
    // identifier first, so the tie must really be decided.
    std::vector<PaletteTemplate> templates = {named("b10"), named("Work", highID), named("B2"), named("a"),
                                              named("Work", lowID)};
    PaletteTemplate::sortByName(templates);
    std::vector<std::string> names;
    for (const auto& sorted : templates) {
        names.push_back(sorted.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a", "B2", "b10", "Work", "Work"}));
    EXPECT_EQ(templates[3].id, lowID);
    EXPECT_EQ(PaletteTemplate::existingTemplate("WORK", templates)->id, lowID);

    // Of two names that match, the one first in template order is found, whatever the list order.
    std::vector<PaletteTemplate> cased = {named("work", highID), named("Work", lowID)};
    // The expected winner is taken from sortByName() and not written out, so the lookup is tied to
    // the sort order, whichever case comes first.
    std::vector<PaletteTemplate> ordered = cased;
    PaletteTemplate::sortByName(ordered);
    EXPECT_EQ(PaletteTemplate::existingTemplate("wORK", cased)->id, ordered.front().id);
    std::reverse(cased.begin(), cased.end());
    EXPECT_EQ(PaletteTemplate::existingTemplate("wORK", cased)->id, ordered.front().id);
}

TEST(PaletteTemplate, NameMatchIgnoresCaseAndDiacriticsAndCanExcludeATemplate) {
    const ScopedLocale locale("en_US");
    const std::vector<PaletteTemplate> templates = {named("Caf\u00E9"), named("Travel")};
    const auto found = PaletteTemplate::existingTemplate("cafe", templates);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, "Caf\u00E9");
    // Excluding a template lets it keep its own name when renamed: the only match is the one left
    // out, so nothing is found.
    EXPECT_FALSE(PaletteTemplate::existingTemplate("cafe", templates, templates[0].id));
    // Blanks around the name are ignored, but the match is on the whole name, so the beginning of
    // one does not count as taken.
    EXPECT_TRUE(PaletteTemplate::isNameTaken("  TRAVEL ", templates));
    EXPECT_FALSE(PaletteTemplate::isNameTaken("Trav", templates));
    EXPECT_FALSE(PaletteTemplate::existingTemplate("Travel", {}));
}

TEST(PaletteTemplate, UniqueNamesAreNumberedPastEveryMatch) {
    // A blank name falls back to "Palette", which is then numbered like any other name. Numbers
    // start at 2.
    EXPECT_EQ(PaletteTemplate::uniqueName(" \n ", {}), "Palette");
    EXPECT_EQ(PaletteTemplate::uniqueName(" \n ", templatesNamed({"palette"})), "Palette 2");
    // Numbers in use are skipped whatever their letter case, so "travel 3" pushes the result to 4.
    EXPECT_EQ(PaletteTemplate::uniqueName("Travel", templatesNamed({"Travel", "Travel 2", "travel 3"})), "Travel 4");
    EXPECT_EQ(PaletteTemplate::uniqueName("Fresh", templatesNamed({"Travel"})), "Fresh");

    const std::string long80(80, 'n');
    // The number must fit in the 80 characters, so two letters give way to " 2".
    EXPECT_EQ(PaletteTemplate::uniqueName(long80, templatesNamed({long80.c_str()})), std::string(78, 'n') + " 2");
    // Blanks left at the end of the cut are removed before the number.
    const std::string spaced = std::string(77, 'n') + " nn";
    // Cutting to 78 leaves 77 letters and a blank. The blank goes, and the result is 79 characters
    // long instead of having two blanks before the number.
    EXPECT_EQ(PaletteTemplate::uniqueName(spaced, templatesNamed({spaced.c_str()})), std::string(77, 'n') + " 2");
}

TEST(PaletteTemplate, IconAssetsAreCollectedOnce) {
    PaletteTemplate saved = named("Icons");
    const CustomIconAssetReference shared{Uuid::random(), CustomIconAssetFormat::png, false};
    const CustomIconAssetReference other{Uuid::random(), CustomIconAssetFormat::icns, true};
    ItemCustomization first = customization(ItemCustomizationTarget::paletteItem(Uuid::random(), Uuid::random()));
    // One reference fills two slots of the same customization and another sits in a different one,
    // so three uses come down to two entries.
    first.lightIcon = shared;
    first.darkIcon = shared;
    ItemCustomization second = customization(ItemCustomizationTarget::customApplication("tool"));
    second.allIcon = other;
    saved.itemCustomizations = {first, second};
    EXPECT_EQ(saved.customIconAssetReferences(), (std::set<CustomIconAssetReference>{shared, other}));
}

TEST(PaletteTemplate, CustomizationsFollowTheItemsOfANewPalette) {
    PaletteTemplate saved = named("Three");
    PaletteTemplateSettings settings;
    for (int index = 0; index < 3; ++index) {
        settings.items.push_back(PaletteItem::makeDivider(Uuid::random()));
    }
    saved.settings = settings;
    const Uuid oldPalette = Uuid::random();
    // Targets name the old palette and the item's identifier in the template, neither of which
    // occurs in the new palette.
    const auto forItem = [&](std::size_t index) {
        return customization(ItemCustomizationTarget::paletteItem(oldPalette, settings.items[index].id));
    };
    // The order is mixed and two application targets are included, to show that the result follows
    // this list and leaves those two out.
    saved.itemCustomizations = {forItem(1), forItem(2),
                                customization(ItemCustomizationTarget::application(
                                    ApplicationCustomizationIdentifier::bundleIdentifier("a.b"))),
                                customization(ItemCustomizationTarget::customApplication("custom")), forItem(0)};

    // The new items have other identifiers but the same order, so an item's index is what links it
    // to the template's item.
    PaletteConfiguration palette = settings.makeConfiguration("Three", Uuid::random());
    // Dropping the last item leaves index 2 without a partner, so its customization cannot be
    // carried over.
    palette.items.pop_back();
    const auto carried = saved.customizationsForPalette(palette);
    ASSERT_EQ(carried.size(), 2u);
    // The saved order was 1, 2, 0, so items 1 and 0 remain, in that order, now pointing at the new
    // palette and its items.
    EXPECT_EQ(carried[0].target, ItemCustomizationTarget::paletteItem(palette.id, palette.items[1].id));
    EXPECT_EQ(carried[1].target, ItemCustomizationTarget::paletteItem(palette.id, palette.items[0].id));
    // Carried customizations get identifiers of their own, so they can exist beside the
    // template's, while the content stays.
    EXPECT_NE(carried[0].id, saved.itemCustomizations[0].id);
    EXPECT_EQ(carried[0].customName, "Renamed");
}

TEST(PaletteTemplateExportSection, IdentifiersCompareByKindAndDisplay) {
    using ID = PaletteTemplateExportSection::ID;
    const Uuid display = Uuid::random();
    EXPECT_EQ(ID::display(display), ID::display(display));
    EXPECT_NE(ID::display(display), ID::display(Uuid::random()));
    // Neither kind has a display, so the kind alone must keep them apart.
    EXPECT_NE(ID::everyDisplay(), ID::multipleDisplays());
    // Equal identifiers must hash alike, or a lookup in a hashed container would miss them.
    EXPECT_EQ(std::hash<ID>()(ID::display(display)), std::hash<ID>()(ID::display(display)));
    EXPECT_EQ(ID::display(display).displayRecordID(), display);
    EXPECT_FALSE(ID::everyDisplay().displayRecordID());
}

} // namespace
} // namespace zelmar
