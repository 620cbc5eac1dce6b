/*
 * Reads the built bundle's Info.plist and checks that its template type matches the constants the
 * code uses for template files. The same content type has to appear as the exported type's
 * identifier and in the document type, or the two declarations would not refer to each other.
 */
#include "foundation/plist/property_list.h"
#include "items/customization/templates/palette_template_document.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace zelmar {
namespace {

const std::filesystem::path kInfoPlist =
    std::filesystem::path(zelmar::test_paths::bundleDir()) / "Contents" / "Info.plist";

// Records a missing key as a failure and returns an empty value in place of null, so lookups can
// be nested without a check at each level. The empty value is static because a reference to it is
// returned; a found entry lives only as long as `dictionary`.
const PlistValue& entry(const PlistValue& dictionary, std::string_view key) {
    static const PlistValue missing;
    const PlistValue* value = dictionary.find(key);
    EXPECT_NE(value, nullptr) << key;
    return value != nullptr ? *value : missing;
}

// The platform opens and exports template files only for a type the bundle declares as its own.
TEST(InfoPlist, DeclaresThePaletteTemplateTypeAsExportedAndAsADocumentType) {
    const Expected<PlistValue, Error> info = readPlistFile(kInfoPlist);
    ASSERT_TRUE(info.has_value()) << info.error().debugDescription();
    const std::string contentType(PaletteTemplateFile::kContentType);

    const PlistArray* exported = entry(*info, "UTExportedTypeDeclarations").asArray();
    ASSERT_NE(exported, nullptr);
    // Exactly one entry is expected, which is what lets the checks below look at the front only.
    ASSERT_EQ(exported->size(), 1u);
    const PlistValue& type = exported->front();
    EXPECT_EQ(entry(type, "UTTypeIdentifier"), PlistValue(contentType));
    EXPECT_EQ(entry(type, "UTTypeConformsTo"), PlistValue::array({"public.zip-archive"}));
    EXPECT_EQ(entry(entry(type, "UTTypeTagSpecification"), "public.filename-extension"),
              PlistValue::array({PaletteTemplateFile::kFileExtension}));
    EXPECT_TRUE(entry(type, "UTTypeDescription").isString());

    const PlistArray* documents = entry(*info, "CFBundleDocumentTypes").asArray();
    ASSERT_NE(documents, nullptr);
    ASSERT_EQ(documents->size(), 1u);
    const PlistValue& document = documents->front();
    EXPECT_EQ(entry(document, "LSItemContentTypes"), PlistValue::array({contentType}));
    EXPECT_EQ(entry(document, "CFBundleTypeRole"), PlistValue("Editor"));
    EXPECT_EQ(entry(document, "LSHandlerRank"), PlistValue("Owner"));
}

} // namespace
} // namespace zelmar
