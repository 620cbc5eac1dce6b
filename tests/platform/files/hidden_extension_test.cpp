#include "platform/files/hidden_extension.h"
#include "platform/linux/linux_extended_attributes.h"

#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace zelmar::platform {
namespace {

TEST(HiddenExtension, SetsOnlyTheFinderFlagAndFailsWithoutAFile) {
    test_support::TemporaryFolder folder;
    const std::filesystem::path file = folder / "Work.zelmarvekpalettes";
    std::ofstream(file) << "zip";
    linux_host::LinuxExtendedAttributes linuxAttributes;
    ExtendedAttributes& attributes = linuxAttributes;
    Bytes info(kFinderInfoSize, 0);
    info[0] = 'Z';
    ASSERT_TRUE(attributes.set(file, kFinderInfoAttribute, info));

    ASSERT_TRUE(setHasHiddenExtension(attributes, file));
    EXPECT_TRUE(hasHiddenExtension(attributes, file));
    const auto stored = attributes.read(file, kFinderInfoAttribute);
    ASSERT_TRUE(stored && *stored);
    EXPECT_EQ((**stored)[0], 'Z') << "the rest of the Finder info stays";
    EXPECT_EQ((**stored)[9], 0x10);
    ASSERT_TRUE(setHasHiddenExtension(attributes, file, false));
    EXPECT_FALSE(hasHiddenExtension(attributes, file));

    EXPECT_FALSE(setHasHiddenExtension(attributes, folder / "Missing.zelmarvekpalettes"));
    ASSERT_TRUE(attributes.set(file, kFinderInfoAttribute, Bytes(3, 0)));
    EXPECT_FALSE(setHasHiddenExtension(attributes, file)) << "a damaged Finder info is left alone";
}

} // namespace
} // namespace zelmar::platform
