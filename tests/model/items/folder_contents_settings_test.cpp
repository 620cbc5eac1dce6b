/*
 * Checks how the view settings of a folder are read from and written to property list values, and
 * how the sort settings inside them order folder entries. The decoding tests build stored values,
 * start a log capture, decode, and then look at both the resulting views and the logged lines. A
 * view equal to the default is left out of views(), whether it was decoded or set. The sorting
 * tests build entries with small helpers, run them through sortedEntries, and compare the
 * resulting paths with a written list or with the result of a plain comparison sort.
 */
#include <chrono>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/logging/log_sink.h"
#include "foundation/text/text.h"
#include "model/items/folder_contents_settings.h"

namespace zelmar {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using namespace std::chrono_literals;

// Wraps one sort setting in the nesting a stored view has: viewValue("size", true) gives {sort:
// {field: "size", isReversed: true}}. The tests use it for input and for expected output alike, so
// both keys are present in each.
PlistValue viewValue(std::string_view field, bool reversed) {
    return PlistValue::dictionary(
        {{"sort", PlistValue::dictionary({{"field", std::string(field)}, {"isReversed", reversed}})}});
}

TEST(FolderContentsSettings, RoundTripsNonDefaultViewsIncludingUnknownStyleKeys) {
    // Three styles go in and two come out. The list entry holds name and not reversed, which is
    // the default, so it is dropped, while icons and columns survive and are written back
    // unchanged.
    const PlistValue stored = PlistValue::dictionary({{"icons", viewValue("size", true)},
                                                      {"columns", viewValue("kind", false)},
                                                      {"list", viewValue("name", false)}});
    // The capture has to exist before the decoding, or the check at the end could not see a line
    // logged during it.
    LogCapture capture;

    const auto settings = decodePlist<FolderContentsSettings>(stored);

    EXPECT_EQ(settings.viewSettings(FolderContentsStyle::icons).sort,
              (FolderContentsSortSettings{FolderContentsSortField::size, true}));
    // A style without an entry reads as the default settings, so a caller can ask for its view
    // without looking in views() first.
    EXPECT_EQ(settings.viewSettings(FolderContentsStyle::list), FolderContentsViewSettings{});
    EXPECT_THAT(settings.views(), ::testing::SizeIs(2));
    EXPECT_EQ(encodePlist(settings),
              PlistValue::dictionary({{"columns", viewValue("kind", false)}, {"icons", viewValue("size", true)}}));
    EXPECT_THAT(capture.messages(), IsEmpty());
}

TEST(FolderContentsSettings, EntriesThatReadAsTheDefaultAreDroppedSilently) {
    // An empty dictionary has no sort key at all, while icons spells the default out. Both read as
    // name and not reversed: a missing key counts as the default, not as an unreadable value that
    // would be logged.
    const PlistValue stored =
        PlistValue::dictionary({{"list", PlistValue::dictionary()}, {"icons", viewValue("name", false)}});
    LogCapture capture;

    EXPECT_THAT(decodePlist<FolderContentsSettings>(stored).views(), IsEmpty());
    EXPECT_THAT(capture.messages(), IsEmpty());
}

TEST(FolderContentsSettings, UnreadableValuesFallBackWithOneLineEach) {
    // Three values cannot be read: a field name that matches no case, a string in place of a
    // boolean, and a number in place of a dictionary. Each falls back by itself and the decoding
    // goes on.
    const PlistValue stored = PlistValue::dictionary(
        {{"list",
          PlistValue::dictionary({{"sort", PlistValue::dictionary({{"field", "colour"}, {"isReversed", "yes"}})}})},
         {"icons", 5}});
    LogCapture capture;

    const auto settings = decodePlist<FolderContentsSettings>(stored);

    // With both of its sort values fallen back, list equals the default and is dropped like a
    // default that was stored as such. The icons entry is lost as a whole.
    EXPECT_THAT(settings.views(), IsEmpty());
    const auto messages = capture.messages("storage");
    // The lines below index the messages, so a wrong count has to end the test here.
    ASSERT_EQ(messages.size(), 3u);
    // The path runs from the outermost key inwards, list, then sort, then field, while the type
    // named is the record that directly holds the value.
    EXPECT_THAT(messages[0],
                StartsWith("Could not decode optional FolderContentsSortSettings.field at list.sort.field: "));
    EXPECT_THAT(
        messages[1],
        StartsWith("Could not decode optional FolderContentsSortSettings.isReversed at list.sort.isReversed: "));
    EXPECT_THAT(messages[2], StartsWith("Could not decode optional FolderContentsSettings.icons at icons: "));
}

TEST(FolderContentsSettings, AStoredValueThatIsNoRecordFails) {
    // The fallback covers values inside the record only. When the outermost value is an array
    // there is no record to fall back within, so the decoding throws.
    EXPECT_THROW(decodePlist<FolderContentsSettings>(PlistValue::array({})), DecodingError);
}

TEST(FolderContentsSettings, SettingTheDefaultRemovesTheEntry) {
    FolderContentsSettings settings;
    settings.setViewSettings({{FolderContentsSortField::dateAdded, false}}, FolderContentsStyle::icons);
    EXPECT_THAT(settings.views(), ::testing::SizeIs(1));

    // Name and not reversed is the default, so this erases the icons entry set above instead of
    // storing a second form of the same state.
    settings.setViewSettings({{FolderContentsSortField::name, false}}, FolderContentsStyle::icons);
    EXPECT_THAT(settings.views(), IsEmpty());
    EXPECT_EQ(settings, FolderContentsSettings{}) << "settings without views are equal however they came to be";
    // Setting the default for a style that has no entry adds none either, which keeps equality
    // free of how the settings were reached.
    settings.setViewSettings({{FolderContentsSortField::name, false}}, FolderContentsStyle::list);
    EXPECT_EQ(settings, FolderContentsSettings{});
}

TEST(FolderContentsSortSettings, AlwaysWritesBothKeys) {
    // Defaults are left out at the level of a whole view, not inside the sort record: a default
    // sort setting still writes its field and its direction.
    EXPECT_EQ(encodePlist(FolderContentsSortSettings{}),
              PlistValue::dictionary({{"field", "name"}, {"isReversed", false}}));
}

TEST(FolderContentsSortField, TitlesAreTheStringTableKeys) {
    std::vector<std::string_view> titles;
    // ElementsAre compares in order, so this fixes the order in which rawValueCases lists the
    // fields as well as their titles.
    for (const auto& entry : rawValueCases<FolderContentsSortField>()) {
        titles.push_back(title(entry.value));
    }
    EXPECT_THAT(titles, ElementsAre("Name", "Size", "Date Added", "Date Modified", "Date Created", "Kind"));
}

// Sorting ------------------------------------------------------------------------------------

const auto kEpoch = std::chrono::system_clock::time_point{} + 24h * 365 * 50;

// Builds an entry whose path is the folder joined with the name. What a case leaves out stays
// unset, which is how the cases get entries without a size, a date or a kind.
FolderContentsEntry file(std::string name, std::optional<std::int64_t> size = std::nullopt,
                         std::optional<std::chrono::hours> added = std::nullopt,
                         std::optional<std::string> kind = std::nullopt, std::string folder = "/f") {
    // Braced initializers are evaluated from left to right, so the URL is built from the name
    // before the name is moved away. The two must keep this order.
    FolderContentsEntry entry{Url::fileURL(folder + "/" + name), std::move(name)};
    entry.size = size;
    if (added) {
        // The argument is an offset in hours, so 5h is newer than 1h. Only the order of the dates
        // matters to the cases.
        entry.dateAdded = kEpoch + *added;
    }
    entry.kind = std::move(kind);
    return entry;
}

// A file whose modification and creation dates lie `modified` and `created` hours after the epoch.
FolderContentsEntry dated(std::string name, std::chrono::hours modified, std::chrono::hours created) {
    FolderContentsEntry entry = file(std::move(name));
    entry.dateModified = kEpoch + modified;
    entry.dateCreated = kEpoch + created;
    return entry;
}

FolderContentsEntry folder(std::string name) {
    // The URL is made with a trailing slash and the last value marks the entry as a folder. The
    // expected paths carry no slash, as path() returns them without it. The name is again read
    // before it is moved.
    FolderContentsEntry entry{Url::fileURL("/f/" + name + "/"), std::move(name), true};
    return entry;
}

// Reduces entries to their paths, which tell apart even entries with equal names and keep failure
// output short.
std::vector<std::string> paths(const std::vector<FolderContentsEntry>& entries) {
    std::vector<std::string> result;
    for (const auto& entry : entries) {
        result.push_back(entry.url.path());
    }
    return result;
}

struct SortCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char* name;
    FolderContentsSortSettings settings;
    // Takes effect when sorting by name, in either direction. With size as the field it changes
    // nothing, as foldersMixWhenSortingBySize shows.
    bool foldersFirst;
    std::vector<FolderContentsEntry> entries;
    std::vector<std::string> expected;
};

class FolderEntrySorting : public ::testing::TestWithParam<SortCase> {};

TEST_P(FolderEntrySorting, OrdersAsTheFileBrowserDoes) {
    // The order of names depends on the locale, so it is fixed here to keep the expected lists the
    // same on each machine.
    const ScopedLocale locale("en_US");
    const SortCase& c = GetParam();
    EXPECT_EQ(paths(c.settings.sortedEntries(c.entries, c.foldersFirst)), c.expected);
}

using F = FolderContentsSortField;

// Not reversed means ascending for names and kinds, but largest or newest first for sizes and
// dates. A missing value comes last and moves to the front when reversed: dates 1h, none and 5h
// give new, old, none, and reversed none, old, new. Ties fall back to the name, so b and a of size
// 10 follow c of size 99 as a, b. Names equal but for case fall back to the path. Folders kept
// first are still reversed among themselves: z, b, then m, a.
INSTANTIATE_TEST_SUITE_P(Cases, FolderEntrySorting,
                         ::testing::Values(SortCase{"namesAscendWithNumericDigitRuns",
                                                    {F::name, false},
                                                    false,
                                                    {file("File 10"), file("file 2"), file("Apple")},
                                                    {"/f/Apple", "/f/file 2", "/f/File 10"}},
                                           SortCase{"foldersFirstByNameAlsoWhenReversed",
                                                    {F::name, true},
                                                    true,
                                                    {file("a"), folder("z"), file("m"), folder("b")},
                                                    {"/f/z", "/f/b", "/f/m", "/f/a"}},
                                           SortCase{"foldersFirstByName",
                                                    {F::name, false},
                                                    true,
                                                    {file("a"), folder("z"), folder("b")},
                                                    {"/f/b", "/f/z", "/f/a"}},
                                           SortCase{"foldersMixWhenSortingBySize",
                                                    {F::size, false},
                                                    true,
                                                    {folder("Small"), file("large", 5000), file("tiny", 1)},
                                                    {"/f/large", "/f/tiny", "/f/Small"}},
                                           SortCase{"equalSizesFallBackToNames",
                                                    {F::size, false},
                                                    false,
                                                    {file("b", 10), file("a", 10), file("c", 99)},
                                                    {"/f/c", "/f/a", "/f/b"}},
                                           SortCase{"newestFirstAndUndatedLast",
                                                    {F::dateAdded, false},
                                                    false,
                                                    {file("old", {}, 1h), file("none"), file("new", {}, 5h)},
                                                    {"/f/new", "/f/old", "/f/none"}},
                                           SortCase{"reversedPutsUndatedFirst",
                                                    {F::dateAdded, true},
                                                    false,
                                                    {file("old", {}, 1h), file("none"), file("new", {}, 5h)},
                                                    {"/f/none", "/f/old", "/f/new"}},
                                           SortCase{"lastModifiedFirst",
                                                    {F::dateModified, false},
                                                    false,
                                                    {dated("a", 1h, 9h), dated("b", 5h, 2h), file("none")},
                                                    {"/f/b", "/f/a", "/f/none"}},
                                           SortCase{"lastCreatedFirst",
                                                    {F::dateCreated, false},
                                                    false,
                                                    {dated("a", 1h, 9h), dated("b", 5h, 2h), file("none")},
                                                    {"/f/a", "/f/b", "/f/none"}},
                                           SortCase{"kindsAscendAndKindlessLast",
                                                    {F::kind, false},
                                                    false,
                                                    {file("x"), file("b", {}, {}, "PDF document"),
                                                     file("a", {}, {}, "Folder"), file("c", {}, {}, "pdf Document")},
                                                    {"/f/a", "/f/b", "/f/c", "/f/x"}},
                                           SortCase{"namesDifferingOnlyInCaseFollowTheirPaths",
                                                    {F::name, false},
                                                    false,
                                                    {file("readme", {}, {}, {}, "/z"), file("README", {}, {}, {}, "/a"),
                                                     file("Readme", {}, {}, {}, "/m")},
                                                    {"/a/README", "/m/Readme", "/z/readme"}}),
                         [](const ::testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

// The sort collates each name once; the order must still be the file browser's comparison itself,
// for the texts where collation is subtle.
TEST(FolderEntrySortingByCollationKeys, OrdersAsTheComparisonOfTheFoldedNames) {
    // Some literals are split because a hex escape takes in each hex digit that follows it:
    // unsplit, the escape before "clair" would swallow the c. The list also holds an empty name
    // and a byte that is never valid in UTF-8, so both have to sort without failing.
    const std::vector<std::string> names{"\xC3\xA9"
                                         "clair",
                                         "Eclair 2",
                                         "eclair 10",
                                         "ecole",
                                         "E\xCC\x81"
                                         "cole",
                                         "file-1",
                                         "file_1",
                                         "file.1",
                                         "File 1.5",
                                         "file 01",
                                         "\xF0\x9F\x8D\x8E apple",
                                         "bad\xFF"
                                         "name",
                                         "z",
                                         "\xC3\x85"
                                         "ngstr\xC3\xB6"
                                         "m",
                                         "Angstrom",
                                         "10",
                                         "9",
                                         ""};
    std::vector<FolderContentsEntry> entries;
    for (std::size_t index = 0; index < names.size(); ++index) {
        // Each entry gets its own folder, /f0, /f1 and so on, so no two paths are equal and each
        // tie between names has one definite order.
        entries.push_back(file(names[index], {}, {}, {}, "/f" + std::to_string(index)));
    }
    std::vector<FolderContentsEntry> expected = entries;
    // This is the reference order: the folded names are compared directly for each pair, and the
    // path decides when they are equivalent. It has to match the tie rule of sortedEntries, or the
    // lists would differ for reasons other than collation.
    std::stable_sort(expected.begin(), expected.end(), [](const FolderContentsEntry& a, const FolderContentsEntry& b) {
        const std::weak_ordering byName = localizedStandardCompare(lowercased(a.name), lowercased(b.name));
        return byName != 0 ? byName < 0 : a.url.path() < b.url.path();
    });
    EXPECT_EQ(paths(FolderContentsSortSettings{}.sortedEntries(entries, false)), paths(expected));
}

} // namespace
} // namespace zelmar
