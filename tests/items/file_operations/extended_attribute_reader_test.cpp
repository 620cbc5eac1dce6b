#include "items/file_operations/extended_attribute_reader.h"

#include "support/file_fixture.h"

#include <cerrno>
#include <filesystem>
#include <memory>
#include <sys/xattr.h>

namespace zelmar {
namespace {

using test_support::FileFixture;

class ExtendedAttributeReaderTest : public FileFixture {
protected:
    void setAttribute(const std::string& name, const std::string& value) {
        ASSERT_EQ(::setxattr(path(name).c_str(), "user.com.example.tag", value.data(), value.size(), 0), 0);
    }
    Expected<std::optional<Bytes>, Error> readTag(const std::string& name) {
        return readExtendedAttribute(files_, url(name), "com.example.tag");
    }
    // Changes the attribute between the size query and the read.
    void changeBeforeTheSecondCall(const std::string& name, std::string value) {
        auto calls = std::make_shared<int>(0);
        files_.setBeforeOperation([this, name, value, calls](const std::string& operation, const std::string&) {
            if (operation == "getExtendedAttribute" && ++*calls == 2) {
                setAttribute(name, value);
            }
        });
    }
};

TEST_F(ExtendedAttributeReaderTest, ReadsBytesThroughLinksAndTellsMissingApart) {
    write("file", "x");
    setAttribute("file", "tagged");
    std::filesystem::create_symlink(path("file"), path("link"));
    EXPECT_EQ(readTag("file").value(), Bytes({'t', 'a', 'g', 'g', 'e', 'd'}));
    EXPECT_EQ(readTag("link").value(), Bytes({'t', 'a', 'g', 'g', 'e', 'd'}));

    write("plain", "x");
    EXPECT_EQ(readTag("plain").value(), std::nullopt);

    auto missing = readTag("missing");
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().is(ErrorDomain::posix, ENOENT));
    EXPECT_TRUE(missing.error().filePath.empty());
}

TEST_F(ExtendedAttributeReaderTest, EmptyAttributeIsReadWithOneCall) {
    write("file", "x");
    setAttribute("file", "");
    EXPECT_EQ(readTag("file").value(), Bytes{});
    EXPECT_EQ(files_.calls(), std::vector<std::string>{"getExtendedAttribute " + path("file")});
}

TEST_F(ExtendedAttributeReaderTest, AttributeChangingWhileReadFails) {
    write("file", "x");
    setAttribute("file", "longer value");
    changeBeforeTheSecondCall("file", "short");
    auto shrunk = readTag("file");
    ASSERT_FALSE(shrunk);
    EXPECT_TRUE(shrunk.error().is(ErrorDomain::cocoa, CocoaError::fileReadCorruptFile));
    EXPECT_EQ(shrunk.error().description, "Extended attribute com.example.tag changed while being read");
    EXPECT_EQ(shrunk.error().filePath, path("file"));

    setAttribute("file", "short");
    changeBeforeTheSecondCall("file", "much longer value");
    auto grown = readTag("file");
    ASSERT_FALSE(grown);
    EXPECT_TRUE(grown.error().is(ErrorDomain::posix, ERANGE));
}

TEST_F(ExtendedAttributeReaderTest, UnsupportedFileSystemAnswersNothing) {
    write("file", "x");
    files_.fail("getExtendedAttribute", path("file"), ENOTSUP);
    EXPECT_EQ(readTag("file").value(), std::nullopt);
}

// An attribute larger than any we use comes from outside and is refused before it is read.
TEST(ExtendedAttributeReaderLimit, OversizedAttributeIsAReadFailure) {
    struct HugeAttributes : platform::linux_host::LinuxFileSystem {
        Expected<std::size_t, Error> getExtendedAttribute(const std::string&, const std::string&,
                                                          std::span<std::uint8_t> buffer) const override {
            EXPECT_TRUE(buffer.empty());
            return kExtendedAttributeReadLimit + 1;
        }
    } files;
    auto read = readExtendedAttribute(files, Url::fileURL("/any"), "com.example.tag");
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.error().is(ErrorDomain::posix, E2BIG));
    EXPECT_FALSE(readExtendedAttribute(files, Url::parse("https://example.com/a").value(), "x"));
}

} // namespace
} // namespace zelmar
