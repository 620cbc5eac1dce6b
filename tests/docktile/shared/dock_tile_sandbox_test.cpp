#include "docktile/shared/dock_tile_sandbox.h"

#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace zelmar {
namespace {

namespace fs = std::filesystem;

std::size_t issuedLength = 0;

char* issueOfLength(const char*, const char*, std::uint32_t) {
    char* token = static_cast<char*>(std::malloc(issuedLength + 1));
    std::memset(token, 'k', issuedLength);
    token[issuedLength] = '\0';
    return token;
}

char* refuseToIssue(const char*, const char*, std::uint32_t) {
    errno = EACCES;
    return nullptr;
}

class DockTileSandboxTest : public ::testing::Test {
protected:
    DockTileSandboxTest() {
        ::setenv(kSandboxKeyEnvironment, (folder_ / "key").c_str(), 1);
        fs::create_directories(folder_ / "Tiles.app");
    }
    ~DockTileSandboxTest() override { ::unsetenv(kSandboxKeyEnvironment); }

    Url bundle() const { return Url::fileURL((folder_ / "Tiles.app").string(), DirectoryHint::isDirectory); }

    test_support::TemporaryFolder folder_;
};

TEST_F(DockTileSandboxTest, AnIssuedTokenGrantsItsPathAndCannotBeForged) {
    auto token = issueSandboxReadToken(bundle());
    ASSERT_TRUE(token) << token.error().description;
    EXPECT_EQ(verifiedSandboxGrant(*token), (folder_ / "Tiles.app").string());
    EXPECT_EQ(fs::status(folder_ / "key").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    std::string forged = *token;
    forged.replace(forged.rfind("Tiles.app"), 9, "Other.app");
    EXPECT_EQ(verifiedSandboxGrant(forged), std::nullopt);
    EXPECT_EQ(verifiedSandboxGrant("zelmar-read;00;/"), std::nullopt);
}

TEST_F(DockTileSandboxTest, AKeyOthersMayReadIsRefused) {
    ASSERT_TRUE(issueSandboxReadToken(bundle()));
    ::chmod((folder_ / "key").c_str(), 0644);
    auto token = issueSandboxReadToken(bundle());
    ASSERT_FALSE(token);
    EXPECT_EQ(token.error().description,
              "Could not grant read-only access to " + (folder_ / "Tiles.app").string() + ": " + std::to_string(EPERM));
}

TEST_F(DockTileSandboxTest, TokenLengthsAreBoundedAtBothEnds) {
    const SandboxLibrary library =
        SandboxLibrary().replacing("sandbox_extension_issue_file", reinterpret_cast<void*>(&issueOfLength));
    for (const auto& [length, accepted] :
         {std::pair{std::size_t{4096}, true}, std::pair{std::size_t{4097}, false}, std::pair{std::size_t{0}, false}}) {
        issuedLength = length;
        auto token = issueSandboxReadToken(bundle(), &library);
        EXPECT_EQ(token.has_value(), accepted) << length;
        if (!accepted) {
            EXPECT_EQ(token.error().description, "Invalid sandbox extension token length");
        }
    }
}

TEST_F(DockTileSandboxTest, MissingFunctionsAndRefusalsSayWhat) {
    const SandboxLibrary withoutIssue = SandboxLibrary().without("sandbox_extension_issue_file");
    auto missing = issueSandboxReadToken(bundle(), &withoutIssue);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().description, "Required sandbox API is unavailable: sandbox_extension_issue_file");

    auto noLibrary = resolveSandboxFunction("sandbox_check", nullptr);
    ASSERT_FALSE(noLibrary);
    EXPECT_EQ(noLibrary.error().description, "Required sandbox API is unavailable: sandbox_check");

    const SandboxLibrary refusing =
        SandboxLibrary().replacing("sandbox_extension_issue_file", reinterpret_cast<void*>(&refuseToIssue));
    auto refused = issueSandboxReadToken(bundle(), &refusing);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().description, "Could not grant read-only access to " + (folder_ / "Tiles.app").string() +
                                               ": " + std::to_string(EACCES));
}

} // namespace
} // namespace zelmar
