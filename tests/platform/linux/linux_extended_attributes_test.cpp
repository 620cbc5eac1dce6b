/*
 * Checks the extended attribute store on a real temporary file and on a FUSE folder that hangs.
 * The fixture makes the file and skips its tests where user attributes are not kept. Its tests
 * call through the interface and, where the stored form matters, go to the kernel's own xattr
 * calls to compare or to prepare the file. The hanging case builds its own store with a 50 ms
 * deadline and needs no fixture file.
 */
#include "platform/linux/linux_extended_attributes.h"

#include "support/platform/hanging_fuse_folder.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sys/xattr.h>

namespace zelmar::platform::linux_host {
namespace {

using test_support::TemporaryFolder;

class LinuxExtendedAttributesTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = folder / "Report.txt";
        std::ofstream(file) << "report";
        // The probe writes an empty value under the user prefix, and a skip raised in SetUp keeps
        // the test body from running. It is removed afterwards, because the list tests expect to
        // find exactly the names they set themselves.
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
    // With a null buffer and size 0, getxattr copies nothing and returns the value's length, so
    // this asks the kernel for the stored name without going through the class.
    EXPECT_EQ(::getxattr(file.c_str(), "user.com.apple.FinderInfo", nullptr, 0), 32);
    EXPECT_EQ(attributes.read(file, "com.apple.FinderInfo").value(), finderInfo);
    EXPECT_EQ(attributes.size(file, "com.apple.FinderInfo"), 32u);
    // The listed name has lost its user prefix, so a name from the list can be handed straight
    // back to read, size or remove.
    EXPECT_EQ(attributes.list(file).value(), std::vector<std::string>{"com.apple.FinderInfo"});
}

TEST_F(LinuxExtendedAttributesTest, MissingAttributesAndFilesAnswerNone) {
    // A read has two layers: the outer value says that the file could be asked, the empty optional
    // inside says that it has no such attribute. A missing file fails in the outer layer instead,
    // with ENOENT.
    EXPECT_EQ(attributes.read(file, "com.apple.ResourceFork").value(), std::nullopt);
    EXPECT_EQ(attributes.size(file, "com.apple.ResourceFork"), std::nullopt);
    // Size has one layer, so a missing file and a missing attribute give the same answer.
    EXPECT_EQ(attributes.size(folder / "missing", "com.apple.ResourceFork"), std::nullopt);
    // Removing what is not there counts as success, so callers need not look first.
    EXPECT_TRUE(attributes.remove(file, "com.apple.ResourceFork").has_value());
    const auto missingFile = attributes.read(folder / "missing", "com.apple.FinderInfo");
    ASSERT_FALSE(missingFile.has_value());
    EXPECT_TRUE(missingFile.error().is(ErrorDomain::posix, ENOENT));
}

TEST_F(LinuxExtendedAttributesTest, AnEmptyAttributeIsEmptyAndAnOversizedOneIsRefused) {
    ASSERT_TRUE(attributes.set(file, "co.orvento.ZelmarVek.customAppId", Bytes{}).has_value());
    // An attribute of zero bytes is present with an empty value, which differs from the empty
    // optional of a missing one.
    EXPECT_EQ(attributes.read(file, "co.orvento.ZelmarVek.customAppId").value(), Bytes{});

    ASSERT_TRUE(attributes.set(file, "com.apple.metadata:_kMDItemUserTags", Bytes(100, 7)).has_value());
    // The last argument is the largest size accepted: 100 stored bytes against a limit of 99 fail
    // with E2BIG and are not cut short.
    const auto refused = attributes.read(file, "com.apple.metadata:_kMDItemUserTags", LinkHandling::follow, 99);
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().is(ErrorDomain::posix, E2BIG));
}

TEST_F(LinuxExtendedAttributesTest, OtherNamespacesAreLeftOutOfTheList) {
    // Setting the attribute with the raw call and removing it through the class shows that both
    // use the same stored name. Names the system adds in other namespaces, such as security
    // labels, may remain on the file, and the list must still be empty.
    ASSERT_EQ(::setxattr(file.c_str(), "user.com.apple.FinderInfo", "x", 1, 0), 0);
    ASSERT_TRUE(attributes.remove(file, "com.apple.FinderInfo").has_value());
    EXPECT_TRUE(attributes.list(file).value().empty());
}

// The attributes of an item on a file system that hangs are given up at the read deadline: each read
// answers that it did not answer, while the file system still hangs.
TEST(LinuxExtendedAttributesOfAFolderThatHangs, EachReadEndsAtTheReadDeadline) {
    test_support::HangingFuseFolder hanging;
    if (!hanging.mounted()) {
        GTEST_SKIP() << hanging.failure();
    }
    const LinuxExtendedAttributes linuxAttributes(std::chrono::milliseconds(50));
    const ExtendedAttributes& attributes = linuxAttributes;
    // The lambda is generic because read and list return different result types. Size has no error
    // to look at, so its entry below checks just for an empty answer.
    const auto didNotAnswer = [](const auto& read) { return !read && read.error().is(ErrorDomain::posix, ETIMEDOUT); };
    // The three calls use three different file names, so none of them meets a path on which an
    // earlier call is still waiting.
    const std::pair<const char*, std::function<bool()>> reads[] = {
        {"read", [&] { return didNotAnswer(attributes.read(hanging.path() / "Report.txt", "com.apple.FinderInfo")); }},
        {"list", [&] { return didNotAnswer(attributes.list(hanging.path() / "Notes.txt")); }},
        {"size", [&] { return !attributes.size(hanging.path() / "Draft.txt", "com.apple.FinderInfo"); }},
    };
    for (const auto& [name, read] : reads) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(read());
    }
    EXPECT_TRUE(hanging.hangs()) << "a read waited for the folder until it gave up";
}

} // namespace
} // namespace zelmar::platform::linux_host
