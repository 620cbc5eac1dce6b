// The palette template's stored form, byte for byte: every fixture template's settings are read,
// with their log lines, and written again, and the outcomes must match the expected file. The
// "every-field" record sets each field to a value other than its default; each of its fields is
// then also damaged alone and left out alone, so which keys are required, defaulted or read
// leniently is pinned down, and damaged together with every later field, which pins down the
// order of reading.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/templates/palette_template.h"
#include "support/store/stored_form_outcomes.h"
#include "support/test_paths.h"

namespace zelmar {
namespace {

namespace support = test_support;

TEST(PaletteTemplateSettingsStoredForm, FixturesWriteTheExpectedBytes) {
    const std::filesystem::path fixtures(zelmar::test_paths::testFixtures());
    const PlistValue records =
        support::readPropertyListFile(fixtures / "model/templates/fixtures/template_settings_records.plist");
    const PlistValue defaults = support::readPropertyListFile(fixtures / "store/fixtures/damaged_defaults.plist");
    const PlistValue& every = *records.find("every-field");

    PlistValue outcomes = PlistValue::dictionary();
    support::addRecordOutcomes<PaletteTemplateSettings>(outcomes, records);
    support::addSingleFieldOutcomes<PaletteTemplateSettings>(outcomes, "every-field", every);
    // Reading stops at the first bad value, so damaging every field from one on shows the order.
    PlistValue damagedFrom = every;
    const std::vector<std::string> keys = every.asDictionary()->keys();
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        damagedFrom.set(*key, support::valueOfAnotherKind(*every.find(*key)));
        outcomes.set("every-field, damaged from " + *key,
                     support::digested(support::storedFormOutcome<PaletteTemplateSettings>(damagedFrom)));
    }
    support::addRecordOutcomes<PaletteTemplate>(outcomes, *defaults.find("paletteTemplates"), "damaged defaults, ");
    support::expectMatchesExpectedFile(outcomes,
                                       fixtures / "model/templates/fixtures/template_settings_records.expected.plist");
}

} // namespace
} // namespace zelmar
