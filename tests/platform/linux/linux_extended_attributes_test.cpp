#include "platform/linux/linux_extended_attributes.h"

#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/xattr.h>

namespace zelmar::platform::linux_host {
namespace {

using test_support::TemporaryFolder;

class LinuxExtendedAttributesTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = folder / "Report.txt";
        std::ofstream(file) << "report";
        if (::setxattr(file.c_str(), "user.probe", "", 0, 0) != 0) {
            GTEST_SKIP() << "the temporary folder's file system keeps no user attributes";
        }
        ::removexattr(file.c_str(), "user.probe");
    }

    TemporaryFolder folder;
    std::filesystem::path file;
    LinuxExtendedAttributes linuxAttributes;
    // Used through the interface, as callers do.
    ExtendedAttributes& attributes = linuxAttributes;
};

TEST_F(LinuxExtendedAttributesTest, MacNamesAreStoredUnderTheUserNamespace) {
    const Bytes finderInfo(32, 0);
    ASSERT_TRUE(attributes.set(file, "com.apple.FinderInfo", finderInfo).has_value());
    EXPECT_EQ(::getxattr(file.c_str(), "user.com.apple.FinderInfo", nullptr, 0), 32);
    EXPECT_EQ(attributes.read(file, "com.apple.FinderInfo").value(), finderInfo);
    EXPECT_EQ(attributes.size(file, "com.apple.FinderInfo"), 32u);
    EXPECT_EQ(attributes.list(file).value(), std::vector<std::string>{"com.apple.FinderInfo"});
}

TEST_F(LinuxExtendedAttributesTest, MissingAttributesAndFilesAnswerNone) {
    EXPECT_EQ(attributes.read(file, "com.apple.ResourceFork").value(), std::nullopt);
    EXPECT_EQ(attributes.size(file, "com.apple.ResourceFork"), std::nullopt);
    EXPECT_EQ(attributes.size(folder / "missing", "com.apple.ResourceFork"), std::nullopt);
    EXPECT_TRUE(attributes.remove(file, "com.apple.ResourceFork").has_value());
    const auto missingFile = attributes.read(folder / "missing", "com.apple.FinderInfo");
    ASSERT_FALSE(missingFile.has_value());
    EXPECT_TRUE(missingFile.error().is(ErrorDomain::posix, ENOENT));
}

TEST_F(LinuxExtendedAttributesTest, AnEmptyAttributeIsEmptyAndAnOversizedOneIsRefused) {
    ASSERT_TRUE(attributes.set(file, "co.orvento.ZelmarVek.customAppId", Bytes{}).has_value());
    EXPECT_EQ(attributes.read(file, "co.orvento.ZelmarVek.customAppId").value(), Bytes{});

    ASSERT_TRUE(attributes.set(file, "com.apple.metadata:_kMDItemUserTags", Bytes(100, 7)).has_value());
    const auto refused = attributes.read(file, "com.apple.metadata:_kMDItemUserTags", LinkHandling::follow, 99);
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().is(ErrorDomain::posix, E2BIG));
}

TEST_F(LinuxExtendedAttributesTest, OtherNamespacesAreLeftOutOfTheList) {
    ASSERT_EQ(::setxattr(file.c_str(), "user.com.apple.FinderInfo", "x", 1, 0), 0);
    ASSERT_TRUE(attributes.remove(file, "com.apple.FinderInfo").has_value());
    EXPECT_TRUE(attributes.list(file).value().empty());
}

} // namespace
} // namespace zelmar::platform::linux_host
