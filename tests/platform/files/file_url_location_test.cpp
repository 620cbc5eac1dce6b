#include "platform/files/file_url_location.h"

#include "support/file_fixture.h"

#include "foundation/logging/log_sink.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>

namespace zelmar {
namespace {

class FileURLLocationTest : public test_support::FileFixture {
protected:
    void SetUp() override {
        makeFolder("folder");
        write("folder/item", "contents");
        std::filesystem::create_directory_symlink(path("folder"), path("link"));
    }

    // How often the file system was asked for an item's status (an identifier read).
    long statCalls() const {
        const auto calls = files_.calls();
        return std::count_if(calls.begin(), calls.end(),
                             [](const std::string& call) { return call.starts_with("stat "); });
    }

    LogCapture logs;
};

TEST_F(FileURLLocationTest, NormalizedPathsNameTheSameItemWithoutReadingIdentifiers) {
    const struct {
        const char* other;
    } cases[] = {{"folder/../folder/item"}, {"folder/./item"}, {"link/item"}, {"folder/item/."}};
    for (const auto& c : cases) {
        EXPECT_TRUE(fileURLsReferToSameItem(files_, url("folder/item"), Url::fileURL(path("") + c.other))) << c.other;
    }
    EXPECT_EQ(statCalls(), 0);
}

TEST_F(FileURLLocationTest, DifferentPathsWithEqualIdentifiersNameTheSameItem) {
    std::filesystem::create_hard_link(path("folder/item"), path("hard"));
    write("other", "contents");

    EXPECT_TRUE(fileURLsReferToSameItem(files_, url("folder/item"), url("hard")));
    EXPECT_FALSE(fileURLsReferToSameItem(files_, url("folder/item"), url("other")));
}

TEST_F(FileURLLocationTest, AnUnreadableIdentifierIsNotTheSameItemAndIsLoggedOncePerLocation) {
    EXPECT_FALSE(fileURLsReferToSameItem(files_, url("folder/item"), url("gone")));
    EXPECT_FALSE(fileURLsReferToSameItem(files_, url("gone"), url("folder/item")));

    const auto lines = logs.messages("items");
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& line : lines) {
        EXPECT_THAT(line, ::testing::StartsWith("Could not read file resource identifier for " + path("gone") + ": "));
    }
}

TEST_F(FileURLLocationTest, AFailedReadIsRememberedAndNotRepeated) {
    FileURLLocation location(url("gone"), files_);
    EXPECT_FALSE(location.didLoadResourceIdentifier());

    EXPECT_EQ(location.loadResourceIdentifier(), std::nullopt);
    EXPECT_EQ(location.loadResourceIdentifier(), std::nullopt);

    EXPECT_TRUE(location.didLoadResourceIdentifier());
    EXPECT_EQ(statCalls(), 1);
    EXPECT_EQ(logs.messages("items").size(), 1u);
}

TEST_F(FileURLLocationTest, TheResolvedURLIsStandardizedWithLinksResolved) {
    const FileURLLocation location(Url::fileURL(path("link/../link/item")), files_);
    EXPECT_EQ(location.resolvedURL().path(), std::filesystem::canonical(path("folder/item")).string());
}

} // namespace
} // namespace zelmar
