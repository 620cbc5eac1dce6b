/*
 * Checks how lookups of an application's bundle identifier remember what failed, so that repeated
 * updates neither ask again nor fill the log. An item's bookmark, if it has one, is resolved
 * first, and the bundle reader is then asked at the resulting path; where paths may be used, a
 * bookmark that fails leaves the item's own path to try. A lookup without an answer is kept as a
 * failure until `forgetFailures()` or a change of the noted exclusions clears it. What has been
 * logged is remembered apart from that and survives the clearing. The fixture replaces both
 * services with fakes that count or list their calls.
 */
#include "app/exclusion_identity_failures.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace zelmar::app {
namespace {

// Made from the same `Error` that the fake bookmark service returns, so the path and the reason
// here have to match the ones the tests use.
const std::string kMissingBookmarkLine =
    "Could not resolve application /Volumes/Away/Mail.app while applying exclusions: " +
    Error::posix(ENOENT, "No such volume").debugDescription();

PaletteItem applicationItem(std::string path, std::optional<Bytes> bookmark = std::nullopt) {
    PaletteItem item = PaletteItem::makeBareItem(Uuid::random(), PaletteItemKind::app);
    item.path = std::move(path);
    item.bookmark = std::move(bookmark);
    return item;
}

// Bookmark data is the text of the path it leads to; "away:<reason>" fails with that reason.
// The bundle reader knows the identifiers of some paths and counts what it is asked.
class ExclusionIdentityFailuresTest : public ::testing::Test {
protected:
    // The fakes capture `this` and write to the fixture's members, which lets a test count calls
    // after the services were moved into `failures`.
    ExclusionIdentityFailuresTest() {
        BookmarkServices bookmarks;
        bookmarks.resolve =
            [this](std::span<const std::uint8_t> data) -> Expected<platform::BookmarkResolution, Error> {
            ++bookmarkResolutions;
            const std::string text(data.begin(), data.end());
            if (text.starts_with("away:")) {
                // Drops the five characters of "away:", so "away:No such volume" fails with "No
                // such volume".
                return unexpected(Error::posix(ENOENT, text.substr(5)));
            }
            // The directory hint ends the path with a slash: "/Volumes/Back/Mail.app" reaches the
            // reader as "/Volumes/Back/Mail.app/".
            return platform::BookmarkResolution{Url::fileURL(text, DirectoryHint::isDirectory)};
        };
        bookmarks.canAccessPathsWithoutBookmarks = true;
        ApplicationExclusionIdentityResolver reader{[this](const PaletteItem& item) -> std::optional<std::string> {
            askedPaths.push_back(item.path);
            EXPECT_FALSE(item.bookmark.has_value()) << "the reader reads paths";
            const auto found = installed.find(item.path);
            return found == installed.end() ? std::nullopt : std::optional(found->second);
        }};
        failures = std::make_shared<ExclusionIdentityFailures>(std::move(bookmarks), std::move(reader));
        resolver = ExclusionIdentityFailures::resolver(failures);
    }

    std::optional<std::string> resolve(const PaletteItem& item) { return resolver.bundleIdentifier(item); }

    LogCapture log;
    int bookmarkResolutions = 0;
    std::vector<std::string> askedPaths;
    // Maps a path to its identifier. Paths are compared as exact text, so one reached through a
    // bookmark needs its trailing slash here.
    std::map<std::string, std::string> installed;
    std::shared_ptr<ExclusionIdentityFailures> failures;
    ApplicationExclusionIdentityResolver resolver;
};

TEST_F(ExclusionIdentityFailuresTest, AnApplicationThatIsNotFoundIsLookedForAgainOnlyAfterTheFailuresAreForgotten) {
    const PaletteItem missing = applicationItem("/Applications/Gone.app");
    for (int update = 0; update < 5; ++update) {
        EXPECT_EQ(resolve(missing), std::nullopt);
    }
    EXPECT_EQ(askedPaths.size(), 1u);
    EXPECT_EQ(failures->failureCount(), 1u);

    installed["/Applications/Gone.app"] = "com.example.Gone";
    // The application is installed by now, but the remembered failure still answers and the reader
    // is not asked.
    EXPECT_EQ(resolve(missing), std::nullopt) << "nothing said the answer could have changed";
    failures->forgetFailures();
    EXPECT_EQ(resolve(missing), "com.example.Gone");
    // Seven lookups made two reads: one for the first six, one after the failures were forgotten.
    EXPECT_EQ(askedPaths.size(), 2u);
    EXPECT_EQ(failures->failureCount(), 0u);
}

TEST_F(ExclusionIdentityFailuresTest, OnlyAChangeOfTheNotedExclusionsForgetsTheFailures) {
    const Uuid palette = Uuid::random();
    resolve(applicationItem("/Applications/Gone.app"));
    failures->noteExclusions({{palette, {"com.example.a"}}});
    failures->noteExclusions({{palette, {"com.example.a"}}});
    EXPECT_EQ(failures->failureCount(), 1u) << "the first note records, an equal one changes nothing";

    // The same palette with one more identifier counts as a change and clears what was remembered.
    failures->noteExclusions({{palette, {"com.example.a", "com.example.b"}}});
    EXPECT_EQ(failures->failureCount(), 0u);
    // Records a new failure, since the change above left none for the next note to clear.
    resolve(applicationItem("/Applications/Gone.app"));
    failures->noteExclusions({{palette, {"com.example.a", "com.example.b"}}, {Uuid::random(), {"com.example.c"}}});
    EXPECT_EQ(failures->failureCount(), 0u) << "another palette's exclusions count as well";
}

TEST_F(ExclusionIdentityFailuresTest, AFoundIdentityIsLeftToTheStoreToKeep) {
    installed["/Applications/Mail.app"] = "com.apple.mail";
    const PaletteItem mail = applicationItem("/Applications/Mail.app");
    EXPECT_EQ(resolve(mail), "com.apple.mail");
    EXPECT_EQ(resolve(mail), "com.apple.mail");
    // Two lookups, two reads: only failures are remembered here, so a found identifier is read
    // anew each time.
    EXPECT_EQ(askedPaths.size(), 2u);
    EXPECT_EQ(failures->failureCount(), 0u);
}

TEST_F(ExclusionIdentityFailuresTest, TheSamePathWithAnotherBookmarkIsAnotherReference) {
    const PaletteItem plain = applicationItem("/Volumes/Away/Mail.app");
    const PaletteItem bookmarked = applicationItem("/Volumes/Away/Mail.app", bytesFromString("away:No such volume"));
    EXPECT_EQ(resolve(plain), std::nullopt);
    EXPECT_EQ(resolve(bookmarked), std::nullopt);
    // Both items name the same path, yet each has a failure of its own, so the bookmark's bytes
    // are part of what identifies a remembered failure.
    EXPECT_EQ(failures->failureCount(), 2u);
}

TEST_F(ExclusionIdentityFailuresTest, TheReaderIsAskedAtTheBookmarksLocation) {
    installed["/Volumes/Back/Mail.app/"] = "com.apple.mail";
    const PaletteItem moved = applicationItem("/Applications/Mail.app", bytesFromString("/Volumes/Back/Mail.app"));
    EXPECT_EQ(resolve(moved), "com.apple.mail");
    // The item's own path, "/Applications/Mail.app", is not asked for once its bookmark leads
    // elsewhere.
    EXPECT_EQ(askedPaths, std::vector<std::string>{"/Volumes/Back/Mail.app/"});
    EXPECT_TRUE(log.messages("storage").empty());
}

TEST_F(ExclusionIdentityFailuresTest, ABookmarkThatCannotBeResolvedFallsBackToThePathWherePathsMayBeUsed) {
    installed["/Volumes/Away/Mail.app"] = "com.apple.mail";
    const PaletteItem away = applicationItem("/Volumes/Away/Mail.app", bytesFromString("away:No such volume"));
    EXPECT_EQ(resolve(away), "com.apple.mail");
    EXPECT_EQ(askedPaths, std::vector<std::string>{"/Volumes/Away/Mail.app"});
    // The lookup succeeds through the path, but the bookmark's failure is logged all the same.
    EXPECT_EQ(log.messages("storage"), std::vector<std::string>{kMissingBookmarkLine});
}

TEST_F(ExclusionIdentityFailuresTest, WithoutPathsAFailedBookmarkAsksNoReader) {
    // A separate instance with its own services, because the fixture's allows paths without
    // bookmarks.
    BookmarkServices bookmarks;
    bookmarks.resolve = [](std::span<const std::uint8_t>) -> Expected<platform::BookmarkResolution, Error> {
        return unexpected(Error::posix(ENOENT, "No such volume"));
    };
    bookmarks.canAccessPathsWithoutBookmarks = false;
    int asked = 0;
    ExclusionIdentityFailures sandboxed(bookmarks, {[&](const PaletteItem&) -> std::optional<std::string> {
                                            ++asked;
                                            return "com.apple.mail";
                                        }});
    EXPECT_EQ(sandboxed.bundleIdentifier(applicationItem("/Volumes/Away/Mail.app", bytesFromString("data"))),
              std::nullopt);
    EXPECT_EQ(asked, 0);
    // The failed bookmark alone is remembered as a failure, without the reader having been called.
    EXPECT_EQ(sandboxed.failureCount(), 1u);
}

TEST_F(ExclusionIdentityFailuresTest, ABookmarkFailureIsLoggedOncePerApplicationAndCause) {
    const PaletteItem mail = applicationItem("/Volumes/Away/Mail.app", bytesFromString("away:No such volume"));
    for (int retry = 0; retry < 3; ++retry) {
        EXPECT_EQ(resolve(mail), std::nullopt);
        // Without this the second and third rounds would be answered from memory. With it the
        // bookmark is resolved three times, and the single line shows that forgetting failures
        // does not forget what was logged.
        failures->forgetFailures();
    }
    EXPECT_EQ(bookmarkResolutions, 3);
    EXPECT_EQ(log.messages("storage"), std::vector<std::string>{kMissingBookmarkLine});

    // Another cause, and another application, each get their line.
    resolve(applicationItem("/Volumes/Away/Mail.app", bytesFromString("away:Permission denied")));
    resolve(applicationItem("/Volumes/Away/Notes.app", bytesFromString("away:No such volume")));
    // One line from the retries, one for the new cause and one for the other application.
    EXPECT_EQ(log.messages("storage").size(), 3u);
}

TEST_F(ExclusionIdentityFailuresTest, AnApplicationFoundAgainHasItsNextFailureLogged) {
    const PaletteItem mail = applicationItem("/Volumes/Away/Mail.app", bytesFromString("away:No such volume"));
    resolve(mail);
    // This bookmark resolves, although `installed` is empty and the reader finds nothing there.
    // Resolving is enough for the next failure at that path to be logged again, even though the
    // bookmark's bytes differ.
    resolve(applicationItem("/Volumes/Away/Mail.app", bytesFromString("/Volumes/Away/Mail.app")));
    // Otherwise the failure remembered from the first lookup would answer the last one, and
    // nothing would be resolved or logged.
    failures->forgetFailures();
    resolve(mail);
    EXPECT_EQ(log.messages("storage"), (std::vector<std::string>{kMissingBookmarkLine, kMissingBookmarkLine}));
}

} // namespace
} // namespace zelmar::app
