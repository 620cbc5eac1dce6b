// The palette record's stored form, byte for byte: every fixture palette is read, with its log
// lines, and written again, and the outcomes must match the expected file. The "every-field"
// record sets each field to a value other than its default; each of its fields is then also
// damaged alone and left out alone, so every key's lenient reading and its line are pinned down.

#include <filesystem>

#include <gtest/gtest.h>

#include "model/palettes/palette_configuration.h"
#include "support/store/stored_form_outcomes.h"
#include "support/test_paths.h"

namespace zelmar {
namespace {

namespace support = test_support;

TEST(PaletteConfigurationStoredForm, FixturesWriteTheExpectedBytes) {
    const std::filesystem::path fixtures(zelmar::test_paths::testFixtures());
    const PlistValue records =
        support::readPropertyListFile(fixtures / "model/palettes/fixtures/palette_records.plist");
    const PlistValue defaults = support::readPropertyListFile(fixtures / "store/fixtures/damaged_defaults.plist");

    PlistValue outcomes = PlistValue::dictionary();
    support::addRecordOutcomes<PaletteConfiguration>(outcomes, records);
    support::addSingleFieldOutcomes<PaletteConfiguration>(outcomes, "every-field", *records.find("every-field"));
    support::addRecordOutcomes<PaletteConfiguration>(outcomes, *defaults.find("palettes"), "damaged defaults, ");
    support::expectMatchesExpectedFile(outcomes, fixtures / "model/palettes/fixtures/palette_records.expected.plist");
}

} // namespace
} // namespace zelmar
