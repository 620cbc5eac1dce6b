#include "items/file_operations/alias_file_resolver.h"

#include "support/file_fixture.h"

#include "foundation/logging/log_sink.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace zelmar {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

class AliasFileResolverTest : public test_support::FileFixture {
protected:
    void SetUp() override {
        write("original", "contents");
        std::filesystem::create_symlink(path("original"), path("alias"));
        std::filesystem::create_symlink(path("missing"), path("dangling"));
    }

    AliasFileAccess access = symbolicLinkAliasFiles(std::shared_ptr<const platform::FileSystem>(
        std::shared_ptr<void>{}, static_cast<const platform::FileSystem*>(&files_)));
    LogCapture logs;
};

TEST_F(AliasFileResolverTest, ALinkResolvesToItsTarget) {
    const auto expected = AliasFileResolution::target(Url::fileURL(path("original"), DirectoryHint::notDirectory));
    EXPECT_EQ(resolveAliasFileWithoutMounting(access, url("alias")), expected);
    EXPECT_EQ(resolveAliasFileForOpening(access, url("alias"), true), expected);
    EXPECT_TRUE(logs.messages("items").empty());
}

TEST_F(AliasFileResolverTest, AnOrdinaryOrUnreadableFileIsNotAnAliasAndNothingIsLogged) {
    for (const char* name : {"original", "absent"}) {
        EXPECT_EQ(resolveAliasFileWithoutMounting(access, url(name)), AliasFileResolution::notAnAlias()) << name;
        EXPECT_EQ(resolveAliasFileForOpening(access, url(name), false), AliasFileResolution::notAnAlias()) << name;
    }
    EXPECT_TRUE(logs.messages("items").empty());
}

TEST_F(AliasFileResolverTest, AnAliasWithoutTargetIsUnresolvableAfterOneLine) {
    EXPECT_EQ(resolveAliasFileWithoutMounting(access, url("dangling")), AliasFileResolution::unresolvable());
    EXPECT_THAT(logs.messages("items"),
                ElementsAre(StartsWith("Could not resolve alias " + path("dangling") + " in-process: ")));
}

// An access that records the options it was asked with and fails as scripted.
struct ScriptedAccess {
    AliasFileAccess access() {
        return {[](const Url&) -> Expected<bool, Error> { return true; },
                [this](const Url& url, std::uint64_t options) -> Expected<Url, Error> {
                    this->options.push_back(options);
                    if (failure) {
                        return unexpected(*failure);
                    }
                    return url;
                }};
    }
    std::vector<std::uint64_t> options;
    std::optional<Error> failure;
};

TEST(AliasFileResolverOptionsTest, EachResolutionAsksWithItsOptions) {
    ScriptedAccess scripted;
    const Url url = Url::fileURL("/Volumes/Share/alias");
    const auto access = scripted.access();
    resolveAliasFileWithoutMounting(access, url);
    ASSERT_TRUE(resolveAliasFileForOpening(access, url, true));
    ASSERT_TRUE(resolveAliasFileForOpening(access, url, false));
    EXPECT_THAT(scripted.options, ElementsAre(0x8300u, 0u, 0x300u));
}

TEST(AliasFileResolverOptionsTest, CancellationFailsOpeningAndIsUnresolvableWithoutMounting) {
    LogCapture logs;
    ScriptedAccess scripted;
    scripted.failure = Error::osStatus(kUserCanceledErr);
    const Url url = Url::fileURL("/Volumes/Share/alias");
    const auto access = scripted.access();

    EXPECT_EQ(resolveAliasFileWithoutMounting(access, url), AliasFileResolution::unresolvable());
    const auto opening = resolveAliasFileForOpening(access, url, true);
    ASSERT_FALSE(opening);
    EXPECT_TRUE(opening.error().is(ErrorDomain::osStatus, kUserCanceledErr));
    EXPECT_EQ(logs.messages("items").size(), 2u);
}

TEST(AliasFileResolverOptionsTest, AnotherFailureIsUnresolvableForOpening) {
    ScriptedAccess scripted;
    scripted.failure = Error::cocoa(CocoaError::fileNoSuchFile);
    EXPECT_EQ(resolveAliasFileForOpening(scripted.access(), Url::fileURL("/a"), true),
              AliasFileResolution::unresolvable());
}

} // namespace
} // namespace zelmar
