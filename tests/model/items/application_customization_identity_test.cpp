/*
 * Fixes the stored form of application identifiers: the keys used by each kind, the normalization
 * of bundle identifiers, the descriptions and the errors for malformed records. Valid identifiers
 * go through encoding and decoding and must come back equal, while a table of bad records is
 * matched against parts of the error text. The last test covers the migration source, which
 * contains an identifier and rejects a record with a damaged optional field.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/items/application_customization_identity.h"

namespace zelmar {
namespace {

using ::testing::HasSubstr;
using Identifier = ApplicationCustomizationIdentifier;

// Turns the outcome into text so the table can match on it. Only DecodingError is caught; another
// exception type escapes and fails the test.
std::string decodeFailure(const PlistValue& stored) {
    try {
        (void)decodePlist<Identifier>(stored);
    } catch (const DecodingError& error) {
        return error.description();
    }
    // Contains none of the texts expected in the table, so a bad record that decodes after all
    // fails with a readable mismatch.
    return "decoded";
}

TEST(ApplicationCustomizationIdentifier, BundleIdentifierIsNormalizedWhenRead) {
    const auto identifier = decodePlist<Identifier>(
        PlistValue::dictionary({{"kind", "bundleIdentifier"}, {"value", "\tCom.Example.App\n"}}));

    EXPECT_EQ(identifier, Identifier::bundleIdentifier("com.example.app"));
    // Writing gives the normalized text, so reading and saving a record replaces the original
    // spelling.
    EXPECT_EQ(encodePlist(identifier),
              PlistValue::dictionary({{"kind", "bundleIdentifier"}, {"value", "com.example.app"}}));
}

TEST(ApplicationCustomizationIdentifier, EveryKindRoundTripsWithItsOwnKeys) {
    for (const Identifier& identifier :
         {Identifier::bundleIdentifier("a.b"), Identifier::signedCode("TEAM", "com.sign"),
          Identifier::document("VOL-1", -42), Identifier::filePath("/Applications/Editor.app")}) {
        EXPECT_EQ(decodePlist<Identifier>(encodePlist(identifier)), identifier) << identifier.description();
    }
    // The order differs between code and record: the factory takes the team first, but the signing
    // identifier is stored as "value" and the team as "secondaryValue". Swapping them would make
    // existing records decode to the wrong identity.
    EXPECT_EQ(encodePlist(Identifier::signedCode("T", "S")),
              PlistValue::dictionary({{"kind", "signedCode"}, {"value", "S"}, {"secondaryValue", "T"}}));
    // The document number has a key of its own and is stored as a number, not as text; the -42
    // above shows that its sign must survive.
    EXPECT_EQ(encodePlist(Identifier::document("V", 42)),
              PlistValue::dictionary({{"kind", "document"}, {"value", "V"}, {"documentIdentifier", 42}}));
}

TEST(ApplicationCustomizationIdentifier, Descriptions) {
    EXPECT_EQ(Identifier::bundleIdentifier("a.b").description(), "bundle:a.b");
    EXPECT_EQ(Identifier::signedCode("T", "S").description(), "signed:T:S");
    // The minus sign follows the colon directly, so the number is written as it is.
    EXPECT_EQ(Identifier::document("V", -42).description(), "document:V:-42");
    EXPECT_EQ(Identifier::filePath("/x").description(), "path:/x");
}

struct BadIdentifierCase {
    const char* name;
    PlistValue stored;
    // Only a part of the error text: the full sentence where a value is present but unacceptable,
    // or the name of the key at fault.
    const char* failure;
};

class BadApplicationCustomizationIdentifier : public ::testing::TestWithParam<BadIdentifierCase> {};

TEST_P(BadApplicationCustomizationIdentifier, FailsWithAClearError) {
    EXPECT_THAT(decodeFailure(GetParam().stored), HasSubstr(GetParam().failure));
}

// An empty team and a missing team fail differently: the first has a value that breaks a rule, the
// second names the absent key. The huge document number is 2^64 - 1, beyond the largest signed
// 64-bit value, 9223372036854775807, and has to be refused instead of wrapping round to -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadApplicationCustomizationIdentifier,
    ::testing::Values(
        BadIdentifierCase{"spacesOnlyBundle", PlistValue::dictionary({{"kind", "bundleIdentifier"}, {"value", "  \n"}}),
                          "The bundle identifier is empty after normalization."},
        BadIdentifierCase{"emptyPathValue", PlistValue::dictionary({{"kind", "filePath"}, {"value", ""}}),
                          "An application customization identity cannot contain an empty value."},
        BadIdentifierCase{"emptyTeam",
                          PlistValue::dictionary({{"kind", "signedCode"}, {"value", "S"}, {"secondaryValue", ""}}),
                          "A signed-code identity requires a developer-team identifier."},
        BadIdentifierCase{"missingTeam", PlistValue::dictionary({{"kind", "signedCode"}, {"value", "S"}}),
                          "secondaryValue"},
        BadIdentifierCase{"missingDocumentNumber", PlistValue::dictionary({{"kind", "document"}, {"value", "V"}}),
                          "documentIdentifier"},
        BadIdentifierCase{"unknownKind", PlistValue::dictionary({{"kind", "hash"}, {"value", "V"}}), "kind"},
        BadIdentifierCase{"hugeDocumentNumber",
                          PlistValue::dictionary({{"kind", "document"},
                                                  {"value", "V"},
                                                  {"documentIdentifier", std::uint64_t{18446744073709551615ULL}}}),
                          "documentIdentifier"}),
    [](const ::testing::TestParamInfo<BadIdentifierCase>& info) { return std::string(info.param.name); });

// Here text that is empty or only white space gives no identifier, whereas decoding the same text
// as a bundle identifier throws. Callers with an uncertain value can use this without handling an
// exception.
TEST(ApplicationCustomizationIdentifier, NormalizedBundleIdentifier) {
    EXPECT_EQ(Identifier::normalizedBundleIdentifier(std::nullopt), std::nullopt);
    EXPECT_EQ(Identifier::normalizedBundleIdentifier(""), std::nullopt);
    EXPECT_EQ(Identifier::normalizedBundleIdentifier(" \n\t"), std::nullopt);
    EXPECT_EQ(Identifier::normalizedBundleIdentifier("Com.Example"), Identifier::bundleIdentifier("com.example"));
}

TEST(ApplicationCustomizationMigrationSource, PresentButUnreadableOptionalFailsTheRecord) {
    const PlistValue identifier = encodePlist(Identifier::filePath("/A.app"));
    // Leaves out the optional identities, which is accepted; they simply stay unset.
    const PlistValue good = PlistValue::dictionary({{"identifier", identifier}, {"path", "/A.app"}});
    EXPECT_EQ(decodePlist<ApplicationCustomizationMigrationSource>(good),
              (ApplicationCustomizationMigrationSource{Identifier::filePath("/A.app"), "/A.app"}));

    // The file identity is present but has a volume and no document number. Dropping it quietly
    // would lose information about the application, so the whole record fails, unlike a field that
    // is absent.
    const PlistValue bad = PlistValue::dictionary({{"identifier", identifier},
                                                   {"path", "/A.app"},
                                                   {"fileIdentity", PlistValue::dictionary({{"volumeUUID", "V"}})}});
    EXPECT_THROW(decodePlist<ApplicationCustomizationMigrationSource>(bad), DecodingError);
}

} // namespace
} // namespace zelmar
