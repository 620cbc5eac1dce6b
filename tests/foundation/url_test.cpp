/*
 * Pins how Url turns text and file paths into encoded absolute text, splits that text into parts,
 * and edits the path without disturbing what surrounds it. Tables of inputs go through Url::parse
 * or Url::fileURL, and the results are compared with exact text, since equality and hashing of
 * URLs follow the text too. In the two tables that check parts one by one, the expected text is
 * also parsed back and must equal the URL that gave it, which ties building and editing to
 * parsing. The percent coding functions, which work on plain strings, are tested on their own at
 * the end.
 */
#include "foundation/url.h"

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zelmar {
namespace {

using ::testing::ElementsAre;

// A refused text is recorded as a failure and replaced by the root file URL, so the calling test
// runs on with a usable value instead of reading a missing one.
Url parsed(std::string_view text) {
    auto url = Url::parse(text);
    EXPECT_TRUE(url.has_value()) << text;
    return url.value_or(Url::fileURL("/"));
}

// Dot segments count even when escaped, so "/a/%2E%2E/b" becomes "/b", while names that merely
// contain dots, such as "..b" and "c.", stay. A ".." at the root is dropped: "/../../a" gives
// "/a". A dot segment at the end leaves a trailing slash, so "/a/b/.." is the directory "/a/" and
// not "/a". Empty segments collapse, and a mailto path, which has no slashes, is left alone.
TEST(Url, StandardizingRemovesDotSegmentsWithoutLeavingTheRoot) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"file:///a/b/../c", "file:///a/c"},
        {"file:///a/./b", "file:///a/b"},
        {"file:///a//b///c", "file:///a/b/c"},
        {"file:///..", "file:///"},
        {"file:///../../a", "file:///a"},
        {"file:///a/b/..", "file:///a/"},
        {"file:///a/b/.", "file:///a/b/"},
        {"file:///a/%2E%2E/b", "file:///b"},
        {"file:///a/.hidden/../x", "file:///a/x"},
        {"file:///a/..b/c.", "file:///a/..b/c."},
        {"file:///Applications/Mail.app/", "file:///Applications/Mail.app/"},
        {"file:///", "file:///"},
        {"file:///Users/someone/Document%20One", "file:///Users/someone/Document%20One"},
        {"file:///a/%2e/b/", "file:///a/b/"},
        {"file:///a/b/%2E", "file:///a/b/"},
        {"https://example.com/a/../b?q=1#f", "https://example.com/b?q=1#f"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(parsed(input).standardized().absoluteString(), expected) << input;
    }
}

// One URL with the expected result of each accessor; the last two fields are the texts after
// deleting the last component and the extension.
struct ComponentCase {
    Url url;
    std::string absolute;
    std::string path;
    std::string last;
    std::string extension;
    bool directory;
    std::string withoutLast;
    std::string withoutExtension;
};

// The directory hint decides the trailing slash: "/Users/me/.hidden/" with notDirectory loses it,
// and "Mail.app" with isDirectory gains it. The root stays a directory whatever the hint. path()
// gives the decoded path without the trailing slash, while the absolute text keeps it. Only the
// last extension counts, so ".tar.gz" yields "gz" and leaves ".tar", and the leading dot of
// ".hidden" starts no extension.
TEST(Url, FileUrlsEncodeTheirPathsAndSplitIntoComponents) {
    const std::vector<ComponentCase> cases = {
        {Url::fileURL("/Applications/Mail.app", DirectoryHint::isDirectory), "file:///Applications/Mail.app/",
         "/Applications/Mail.app", "Mail.app", "app", true, "file:///Applications/", "file:///Applications/Mail/"},
        {Url::fileURL("/tmp/My File #1?.txt"), "file:///tmp/My%20File%20%231%3F.txt", "/tmp/My File #1?.txt",
         "My File #1?.txt", "txt", false, "file:///tmp/", "file:///tmp/My%20File%20%231%3F"},
        {Url::fileURL("/Users/zoë/Café 🎉.tar.gz"), "file:///Users/zo%C3%AB/Caf%C3%A9%20%F0%9F%8E%89.tar.gz",
         "/Users/zoë/Café 🎉.tar.gz", "Café 🎉.tar.gz", "gz", false, "file:///Users/zo%C3%AB/",
         "file:///Users/zo%C3%AB/Caf%C3%A9%20%F0%9F%8E%89.tar"},
        {Url::fileURL("/100%/x;y", DirectoryHint::notDirectory), "file:///100%25/x%3By", "/100%/x;y", "x;y", "", false,
         "file:///100%25/", "file:///100%25/x%3By"},
        {Url::fileURL("/Users/me/.hidden/", DirectoryHint::notDirectory), "file:///Users/me/.hidden",
         "/Users/me/.hidden", ".hidden", "", false, "file:///Users/me/", "file:///Users/me/.hidden"},
        {Url::fileURL("/Volumes/Data/"), "file:///Volumes/Data/", "/Volumes/Data", "Data", "", true, "file:///Volumes/",
         "file:///Volumes/Data/"},
        {Url::fileURL("/", DirectoryHint::notDirectory), "file:///", "/", "/", "", true, "file:///", "file:///"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.url.absoluteString(), c.absolute);
        EXPECT_EQ(c.url.path(), c.path) << c.absolute;
        EXPECT_EQ(c.url.lastPathComponent(), c.last) << c.absolute;
        EXPECT_EQ(c.url.pathExtension(), c.extension) << c.absolute;
        EXPECT_EQ(c.url.hasDirectoryPath(), c.directory) << c.absolute;
        EXPECT_EQ(c.url.deletingLastPathComponent().absoluteString(), c.withoutLast) << c.absolute;
        EXPECT_EQ(c.url.deletingPathExtension().absoluteString(), c.withoutExtension) << c.absolute;
        EXPECT_TRUE(c.url.isFileURL());
        // The encoded text alone must carry the whole value, including whether the URL is a
        // directory, or parsing it back would give an unequal URL.
        EXPECT_EQ(parsed(c.absolute), c.url) << "round trip of " << c.absolute;
    }
    // The leading slash is a component of its own, and the trailing one adds none.
    EXPECT_THAT(Url::fileURL("/Applications/Mail.app/").pathComponents(), ElementsAre("/", "Applications", "Mail.app"));
}

TEST(Url, TheLastPathComponentIsTheLastOfTheComponents) {
    // Runs of slashes, a path of slashes only, a path without a leading slash, escapes and no path.
    for (const std::string_view text :
         {"file:///a//b//", "file:////", "file:///", "x-test:folder/name%20here", "x-test:single",
          "https://example.com/docs/%2Fslash", "https://example.com", "file:///Users/me/Caf%C3%A9/"}) {
        const Url url = parsed(text);
        const std::vector<std::string> components = url.pathComponents();
        // Without components there is no back() to read, and the last component must then be the
        // empty string.
        EXPECT_EQ(url.lastPathComponent(), components.empty() ? std::string() : components.back()) << text;
    }
}

TEST(Url, RelativeFilePathsStartAtTheCurrentDirectory) {
    // Built from the working directory at run time, so the test passes wherever it is started.
    const std::filesystem::path expected = std::filesystem::current_path() / "notes" / "a.txt";
    EXPECT_EQ(Url::fileURL("notes/a.txt").path(), expected.string());
}

TEST(Url, ParsesOtherSchemes) {
    // The path is checked decoded, but the query keeps its escapes: "a%20b" stays as written,
    // because decoding it early could turn an escaped "&" into a separator. User and port are
    // split off the host.
    const Url web = parsed("https://user@example.com:8443/docs/index.html?q=a%20b#top");
    EXPECT_EQ(web.scheme(), "https");
    EXPECT_EQ(web.host(), "example.com");
    EXPECT_EQ(web.port(), 8443);
    EXPECT_EQ(web.path(), "/docs/index.html");
    EXPECT_EQ(web.query(), "q=a%20b");
    EXPECT_EQ(web.fragment(), "top");
    EXPECT_FALSE(web.isFileURL());

    // What follows the two slashes is the host up to the "?", which leaves an empty path and so an
    // empty last component.
    const Url shortcut = parsed("shortcuts://run-shortcut?name=Morning%20Routine");
    EXPECT_EQ(shortcut.host(), "run-shortcut");
    EXPECT_EQ(shortcut.path(), "");
    EXPECT_EQ(shortcut.lastPathComponent(), "");
    EXPECT_EQ(shortcut.query(), "name=Morning%20Routine");

    // Without two slashes after the scheme there is no authority, so the host is absent rather
    // than empty, and the path has no leading slash.
    const Url settings = parsed("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");
    EXPECT_EQ(settings.scheme(), "x-apple.systempreferences");
    EXPECT_EQ(settings.host(), std::nullopt);
    EXPECT_EQ(settings.path(), "com.apple.preference.security");
    EXPECT_EQ(settings.query(), "Privacy_Accessibility");

    // The brackets stay part of the host; they keep the colons of the address apart from the one
    // before the port.
    const Url share = parsed("smb://[fe80::1]:445/Shared%20Files/");
    EXPECT_EQ(share.host(), "[fe80::1]");
    EXPECT_EQ(share.encodedHost(), "[fe80::1]");
    EXPECT_EQ(share.port(), 445);
    EXPECT_EQ(share.encodedPath(), "/Shared%20Files/");
    EXPECT_EQ(share.lastPathComponent(), "Shared Files");
    // The scheme is matched regardless of letter case.
    EXPECT_TRUE(parsed("FILE:///tmp").isFileURL());
}

TEST(Url, RefusesMalformedTextWithTheReason) {
    using Kind = UrlParseError::Kind;
    const std::vector<std::tuple<std::string, Kind, std::size_t>> cases = {
        {"", Kind::empty, 0},
        {"no scheme here", Kind::missingScheme, 0},
        {"/just/a/path", Kind::missingScheme, 0},
        {"1http://host", Kind::missingScheme, 0},
        {"http://exa mple.com", Kind::invalidCharacter, 10},
        {"file:///café", Kind::invalidCharacter, 11},
        {"file:///a%2", Kind::invalidPercentEscape, 9},
        {"file:///a%zz", Kind::invalidPercentEscape, 9},
        {"http://host:99999/", Kind::invalidPort, 12},
        {"http://host:80a/", Kind::invalidPort, 12},
        {"http://[::1/", Kind::invalidAuthority, 7},
        {"http://a[b]@host/", Kind::invalidAuthority, 7},
        {"http://host/a#b#c", Kind::invalidCharacter, 15},
        {"http://host/[x]", Kind::invalidCharacter, 12},
    };
    for (const auto& [text, kind, offset] : cases) {
        const auto result = Url::parse(text);
        // This has to stop the test, because the next lines read an error that exists only when
        // parsing failed.
        ASSERT_FALSE(result.has_value()) << text;
        EXPECT_EQ(result.error().kind, kind) << text;
        EXPECT_EQ(result.error().offset, offset) << text;
    }
    EXPECT_EQ(Url::parse("http://exa mple.com").error().description(),
              "The URL “http://exa mple.com” has a character that is not allowed at offset 10");
}

// An appended text may span several components, as "sub/dir/" does, but its "#" is escaped so that
// it cannot start a fragment. A trailing slash in it marks a directory unless the hint says
// otherwise. An extension goes before the trailing slash, giving "Bundle.app/", and the root,
// having no name to extend, stays as it is.
TEST(Url, AppendingKeepsQueriesAndFollowsTheDirectoryHint) {
    const std::vector<std::pair<Url, std::string>> cases = {
        {Url::fileURL("/Applications", DirectoryHint::isDirectory)
             .appendingPathComponent("Mail.app", DirectoryHint::isDirectory),
         "file:///Applications/Mail.app/"},
        {Url::fileURL("/tmp").appendingPathComponent("a b#c"), "file:///tmp/a%20b%23c"},
        {Url::fileURL("/tmp/").appendingPathComponent("sub/dir/"), "file:///tmp/sub/dir/"},
        {Url::fileURL("/tmp/").appendingPathComponent("sub/", DirectoryHint::notDirectory), "file:///tmp/sub"},
        {Url::fileURL("/").appendingPathComponent("Volumes"), "file:///Volumes"},
        {parsed("https://h").appendingPathComponent("x"), "https://h/x"},
        {parsed("https://h/a?q=1#f").appendingPathComponent("b"), "https://h/a/b?q=1#f"},
        {Url::fileURL("/tmp/a").appendingPathExtension("plist"), "file:///tmp/a.plist"},
        {Url::fileURL("/tmp/Bundle", DirectoryHint::isDirectory).appendingPathExtension("app"),
         "file:///tmp/Bundle.app/"},
        {Url::fileURL("/").appendingPathExtension("app"), "file:///"},
    };
    for (const auto& [url, expected] : cases) {
        EXPECT_EQ(url.absoluteString(), expected);
    }
}

// The optional fields tell an absent part from an empty one: "?#" gives an empty query and
// fragment, no "?" gives none, and a file URL has an empty host where a mailto URL has none.
struct PartsCase {
    Url url;
    std::string absolute;
    std::optional<std::string> host;
    std::string encodedPath;
    std::optional<std::string> query;
    std::optional<std::string> fragment;
};

// Changing the path's length moves the query and fragment within the text: deleting "b.txt" shifts
// "?q=1#f" five characters to the left. Comparing the whole text would not show an accessor
// reading from the old place, so the parts are read one by one.
TEST(Url, PathOperationsLeaveTheOtherPartsReadable) {
    const std::vector<PartsCase> cases = {
        {parsed("https://h:8/a/b.txt?q=1#f").deletingLastPathComponent(), "https://h:8/a/?q=1#f", "h", "/a/", "q=1",
         "f"},
        {parsed("https://h/a/b.txt?#").deletingPathExtension(), "https://h/a/b?#", "h", "/a/b", "", ""},
        {parsed("https://h/a/./c/../b?x=%20#").standardized(), "https://h/a/b?x=%20#", "h", "/a/b", "x=%20", ""},
        {parsed("https://h#top").appendingPathComponent("Long Name", DirectoryHint::isDirectory),
         "https://h/Long%20Name/#top", "h", "/Long%20Name/", std::nullopt, "top"},
        {parsed("mailto:a@b.c?subject=x").appendingPathExtension("y"), "mailto:a@b.c.y?subject=x", std::nullopt,
         "a@b.c.y", "subject=x", std::nullopt},
        {parsed("file:///Applications/Mail.app/").deletingLastPathComponent(), "file:///Applications/", "",
         "/Applications/", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.url.absoluteString(), c.absolute);
        EXPECT_EQ(c.url.host(), c.host) << c.absolute;
        EXPECT_EQ(c.url.encodedPath(), c.encodedPath) << c.absolute;
        EXPECT_EQ(c.url.query(), c.query) << c.absolute;
        EXPECT_EQ(c.url.fragment(), c.fragment) << c.absolute;
        EXPECT_EQ(c.url, parsed(c.absolute));
    }
}

// No normalizing takes place: the same path with and without its trailing slash differs, and so
// does a path in another letter case.
TEST(Url, EqualityAndHashingFollowTheText) {
    EXPECT_EQ(Url::fileURL("/a b"), parsed("file:///a%20b"));
    EXPECT_NE(Url::fileURL("/a", DirectoryHint::isDirectory), Url::fileURL("/a", DirectoryHint::notDirectory));
    EXPECT_NE(parsed("file:///a%20b"), parsed("file:///a%20B"));
    // Two of the three are the same text reached by different routes, so they must also hash alike
    // to leave two entries.
    const std::unordered_set<Url> set{Url::fileURL("/a"), parsed("file:///a"), Url::fileURL("/b")};
    EXPECT_EQ(set.size(), 2u);
}

TEST(Url, CopiesAndMovesKeepTheirText) {
    Url original = parsed("https://h/a/b?q#f");
    const Url copy = original;
    Url moved = std::move(original);
    EXPECT_EQ(copy, moved);
    // A moved-from URL still holds its text.
    EXPECT_EQ(original.absoluteString(), "https://h/a/b?q#f");
    // Assigning over one URL must not reach another that came from the same original.
    moved = Url::fileURL("/tmp");
    EXPECT_EQ(copy.absoluteString(), "https://h/a/b?q#f");
    EXPECT_EQ(copy.query(), "q");
}

// The character set decides what is escaped: "&", "=" and "+" pass in a whole query but are
// escaped in a single item, where they would split or alter it, and "/" passes in a path but not
// in one component. Escaping works on UTF-8 bytes, so "€" becomes three escapes.
TEST(PercentEncoding, EncodesPerComponentAndDecodesStrictly) {
    EXPECT_EQ(percentEncode("a b&c=d+e/f", UrlCharacterSet::query), "a%20b&c=d+e/f");
    EXPECT_EQ(percentEncode("a b&c=d+e/f", UrlCharacterSet::queryItem), "a%20b%26c%3Dd%2Be/f");
    EXPECT_EQ(percentEncode("x/y", UrlCharacterSet::pathComponent), "x%2Fy");
    EXPECT_EQ(percentEncode("€", UrlCharacterSet::path), "%E2%82%AC");
    EXPECT_EQ(percentEncode(" a  b ", UrlCharacterSet::path), "%20a%20%20b%20");
    EXPECT_EQ(percentEncode("plain/path", UrlCharacterSet::path), "plain/path");
    EXPECT_EQ(percentDecode("%E2%82%AC and %41"), "€ and A");
    EXPECT_EQ(percentDecode("%41%42c%44"), "ABcD");
    EXPECT_EQ(percentDecode("no escapes"), "no escapes");
    EXPECT_EQ(percentDecode(""), "");
    // Decoding fails as a whole, rather than returning part of the text, when the bytes are not
    // valid UTF-8 or an escape is cut short.
    EXPECT_EQ(percentDecode("%FF"), std::nullopt);
    EXPECT_EQ(percentDecode("%4"), std::nullopt);
    EXPECT_EQ(percentDecode("100%"), std::nullopt);
}

} // namespace
} // namespace zelmar
