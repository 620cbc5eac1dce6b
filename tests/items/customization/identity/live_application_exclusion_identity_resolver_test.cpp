/*
 * Finds the bundle identifier of an application item from the place its bookmark leads to, or from
 * its path when the bookmark fails, by probing that place under security-scoped access. The
 * resolver is put together from three services, replaced here by lambdas that record the paths
 * they are given. Comparing those lists shows which location was used and whether access was
 * started and stopped around it. The test on StoreTest puts the resolver into a store and shows
 * that one answer serves repeated questions.
 */
#include "items/customization/identity/live_application_exclusion_identity_resolver.h"

#include "foundation/logging/log_sink.h"
#include "support/store/store_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>

namespace zelmar::testing {
namespace {

// Bookmarks, security-scoped access and bundle probing that record what the resolver asks of them.
class LiveResolverTest : public ::testing::Test {
protected:
    // The lambdas capture the fixture, so changes to grantsAccess_, evidence_ and bookmarkFailure_
    // also reach a resolver that was made earlier.
    ApplicationExclusionIdentityResolver resolver() {
        BookmarkServices bookmarks;
        bookmarks.resolve =
            [this](std::span<const std::uint8_t> bookmark) -> Expected<platform::BookmarkResolution, Error> {
            // Only the single byte 1 resolves, and it leads to Moved.app whatever path the item
            // has. Other bookmarks, such as Bytes{2}, end in bookmarkFailure_.
            if (bookmark.size() == 1 && bookmark[0] == 1) {
                return platform::BookmarkResolution{Url::fileURL("/Applications/Moved.app", DirectoryHint::isDirectory),
                                                    true};
            }
            return unexpected(bookmarkFailure_);
        };
        // Copied when the resolver is made, so a test has to change canAccessPaths_ before it
        // calls resolver().
        bookmarks.canAccessPathsWithoutBookmarks = canAccessPaths_;
        // The attempt is recorded even when access is refused, so started_ can be longer than
        // stopped_.
        SecurityScopedResourceAccess access{[this](const Url& url) {
                                                started_.push_back(url.path());
                                                return grantsAccess_;
                                            },
                                            [this](const Url& url) { stopped_.push_back(url.path()); }};
        ApplicationCustomizationIdentifierProbe probe{
            [this](const Url& url) -> std::optional<ApplicationCustomizationIdentityEvidence> {
                probed_.push_back(url.path());
                // A path that is not in the map gives no evidence at all, unlike Bare.app, whose
                // evidence exists but is empty.
                const auto found = evidence_.find(url.path());
                return found == evidence_.end() ? std::nullopt : std::optional(found->second);
            }};
        return liveApplicationExclusionIdentityResolver(bookmarks, access, probe);
    }

    static PaletteItem app(std::string path, std::optional<Bytes> bookmark = std::nullopt) {
        PaletteItem item = PaletteItem::makeBareItem(Uuid::random(), PaletteItemKind::app);
        item.path = std::move(path);
        item.bookmark = std::move(bookmark);
        return item;
    }

    static ApplicationCustomizationIdentityEvidence bundle(std::string identifier) {
        return {ApplicationCustomizationIdentifier::bundleIdentifier(std::move(identifier))};
    }

    std::map<std::string, ApplicationCustomizationIdentityEvidence> evidence_{
        {"/Applications/Moved.app", bundle("com.example.moved")},
        {"/Applications/Mail.app", bundle("com.example.mail")},
        {"/Applications/Signed.app", {ApplicationCustomizationIdentifier::signedCode("TEAM", "com.example.signed")}},
        {"/Applications/Bare.app", {}}};
    Error bookmarkFailure_ = Error::posix(ENOENT, "The bookmark points nowhere");
    bool canAccessPaths_ = true;
    bool grantsAccess_ = true;
    std::vector<std::string> started_;
    std::vector<std::string> stopped_;
    std::vector<std::string> probed_;
    LogCapture capture_;
};

// The item's own path is Old.app, yet all three lists hold just Moved.app: once the bookmark
// resolves, the path is not consulted. Start and stop are paired on the same location.
TEST_F(LiveResolverTest, AResolvedBookmarkIsReadUnderSecurityScopedAccess) {
    EXPECT_EQ(resolver().bundleIdentifier(app("/Applications/Old.app", Bytes{1})), "com.example.moved");
    EXPECT_EQ(probed_, std::vector<std::string>{"/Applications/Moved.app"});
    EXPECT_EQ(started_, probed_);
    EXPECT_EQ(stopped_, probed_);
    EXPECT_TRUE(capture_.entries().empty());
}

// Bytes{2} does not resolve, and path access is allowed, so Mail.app is probed by its path. The
// failure is logged at info level, since an answer is still found.
TEST_F(LiveResolverTest, ABookmarkThatDoesNotResolveIsLoggedAndThePathIsReadInstead) {
    EXPECT_EQ(resolver().bundleIdentifier(app("/Applications/Mail.app", Bytes{2})), "com.example.mail");
    EXPECT_EQ(probed_, std::vector<std::string>{"/Applications/Mail.app"});
    const std::vector<LogEntry> entries = capture_.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, LogLevel::info);
    EXPECT_EQ(entries[0].category, "storage");
    EXPECT_EQ(entries[0].message, "Could not resolve application /Applications/Mail.app while applying exclusions: " +
                                      bookmarkFailure_.debugDescription());
}

// The first item has no bookmark and the second has one that fails. With path access off, neither
// is left with a location, so access is not even started.
TEST_F(LiveResolverTest, WithoutAUsableLocationNothingIsRead) {
    canAccessPaths_ = false;
    EXPECT_EQ(resolver().bundleIdentifier(app("/Applications/Mail.app")), std::nullopt);
    EXPECT_EQ(resolver().bundleIdentifier(app("/Applications/Mail.app", Bytes{2})), std::nullopt);
    EXPECT_TRUE(probed_.empty());
    EXPECT_TRUE(started_.empty());
}

// Three ways to get no answer: Signed.app has an identity of another kind, Bare.app has empty
// evidence and Unknown.app has none. Access is requested for each and refused, and a stop without
// a granted start would leave the calls unbalanced.
TEST_F(LiveResolverTest, OnlyABundleIdentifierIdentityAnswersAndAccessNotStartedIsNotStopped) {
    grantsAccess_ = false;
    const ApplicationExclusionIdentityResolver live = resolver();
    EXPECT_EQ(live.bundleIdentifier(app("/Applications/Signed.app")), std::nullopt);
    EXPECT_EQ(live.bundleIdentifier(app("/Applications/Bare.app")), std::nullopt);
    EXPECT_EQ(live.bundleIdentifier(app("/Applications/Unknown.app")), std::nullopt);
    EXPECT_EQ(started_.size(), 3u);
    EXPECT_TRUE(stopped_.empty());
}

// Asking the resolver again would resolve the bookmark, log and probe once more. Two questions
// with one probe and one message show that the store keeps the answer.
TEST_F(StoreTest, ABookmarkThatNoLongerResolvesIsLoggedOnlyTheFirstTimeItsApplicationIsTested) {
    LogCapture capture;
    int probes = 0;
    BookmarkServices bookmarks;
    bookmarks.resolve = [](std::span<const std::uint8_t>) -> Expected<platform::BookmarkResolution, Error> {
        return unexpected(Error::posix(ENOENT, "Gone"));
    };
    SecurityScopedResourceAccess access{[](const Url&) { return false; }, [](const Url&) {}};
    ApplicationCustomizationIdentifierProbe probe{
        [&](const Url&) -> std::optional<ApplicationCustomizationIdentityEvidence> {
            ++probes;
            return ApplicationCustomizationIdentityEvidence{
                ApplicationCustomizationIdentifier::bundleIdentifier("com.example.mail")};
        }};
    ZelmarStore::Configuration configuration;
    configuration.backend = backend_;
    // The probe refers to the local counter, which is declared before the store and so outlives
    // it.
    configuration.applicationExclusionIdentityResolver =
        liveApplicationExclusionIdentityResolver(bookmarks, access, probe);
    const auto store = ZelmarStore::load(std::move(configuration));
    GlobalSettings global = store->global();
    global.excludedRunningApplicationBundleIdentifiers = {"com.example.mail"};
    store->setGlobal(global);
    // Drops whatever loading and the settings change have logged, so the count at the end covers
    // the two questions alone.
    capture.clear();
    PaletteItem mail = PaletteItem::makeBareItem(uuidNumber(11), PaletteItemKind::app);
    mail.path = "/Applications/Mail.app";
    // Gives the resolver a bookmark to fail on; without one there would be no failure to log.
    mail.bookmark = Bytes{9};

    EXPECT_TRUE(store->excludesApplicationItem(mail, makePalette(1)));
    EXPECT_TRUE(store->excludesApplicationItem(mail, makePalette(1)));

    EXPECT_EQ(probes, 1);
    EXPECT_EQ(capture.messages("storage").size(), 1u);
}

} // namespace
} // namespace zelmar::testing
