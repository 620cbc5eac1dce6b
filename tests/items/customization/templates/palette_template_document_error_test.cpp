/*
 * Checks the error values of the palette template document: the sentence each one shows, equality,
 * and the trip to the general Error type and back. toError and fromError work as a pair, so a
 * value that went out must come back equal, while a foreign or altered Error must give nullopt.
 */
#include "items/customization/templates/palette_template_document_error.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using DocumentError = PaletteTemplateDocumentError;

struct SentenceCase {
    DocumentError error;
    const char* sentence;
};

TEST(PaletteTemplateDocumentError, EveryCaseShowsItsSentence) {
    const SentenceCase cases[] = {
        {DocumentError::unsupportedVersion(7),
         "Palette file version 7 is not supported by this version of Zelmar Vek."},
        {DocumentError::unsupportedVersion(-3),
         "Palette file version -3 is not supported by this version of Zelmar Vek."},
        {DocumentError::emptyTemplates(), "This file does not contain any palette templates."},
        {DocumentError::emptyName(), "A palette template in this file has an empty name."},
        {DocumentError::invalidFileType(), "Choose a .zelmarvekpalettes file."},
        {DocumentError::invalidCustomizations(),
         "This palette file contains incomplete or invalid item customizations or icons."},
        {DocumentError::invalidArchive(),
         "This palette file contains an invalid ZIP archive, manifest, or icon reference."},
        {DocumentError::archiveTooLarge(), "This palette file exceeds the supported archive size or file count."},
        {DocumentError::invalidRenderings(),
         "An Icon Composer icon does not have a complete set of rendered images. Render the icon with Icon Composer "
         "installed before exporting it."},
    };
    for (const auto& [error, sentence] : cases) {
        EXPECT_EQ(error.description(), sentence);
        EXPECT_EQ(error.toError().localizedDescription(), sentence);
    }
}

TEST(PaletteTemplateDocumentError, EqualityTakesCaseAndVersion) {
    EXPECT_EQ(DocumentError::unsupportedVersion(2), DocumentError::unsupportedVersion(2));
    EXPECT_NE(DocumentError::unsupportedVersion(2), DocumentError::unsupportedVersion(3));
    EXPECT_NE(DocumentError::invalidArchive(), DocumentError::archiveTooLarge());
    // invalidArchive carries no version and answers nullopt rather than a number such as 0.
    EXPECT_EQ(DocumentError::invalidArchive().version(), std::nullopt);
}

TEST(PaletteTemplateDocumentError, IsRecognisedAgainAfterTravellingAsAnError) {
    // -9'000'000'000 is far below the 32-bit minimum of about -2.1 billion, so a version squeezed
    // through an int on the way would come back changed.
    for (const auto& error : {DocumentError::unsupportedVersion(-9'000'000'000), DocumentError::emptyName(),
                              DocumentError::invalidRenderings()}) {
        EXPECT_EQ(DocumentError::fromError(error.toError()), error);
    }
    EXPECT_EQ(DocumentError::fromError(Error::posix(ENOENT)), std::nullopt);

    auto unknownCase = DocumentError::invalidRenderings().toError();
    // The next code up must belong to no case. A new case given that code makes this test fail.
    unknownCase.code += 1;
    EXPECT_EQ(DocumentError::fromError(unknownCase), std::nullopt);

    auto damagedVersion = DocumentError::unsupportedVersion(4).toError();
    // "4x" starts with a valid number, so a parser that stops at the first bad character would
    // read 4 and accept it.
    damagedVersion.userInfo["version"] = "4x";
    EXPECT_EQ(DocumentError::fromError(damagedVersion), std::nullopt);
}

} // namespace
} // namespace zelmar
