// Folders shown merged from several sources: validation of the rules, the lookup of a folder's
// sources and the merged read with duplicates, missing optional sources and hidden items.

#include "items/folder_contents/folder_contents_merge_configuration.h"
#include "items/folder_contents/folder_contents_visibility.h"

#include "foundation/logging/log_sink.h"
#include "foundation/plist/xml_plist.h"

#include <gtest/gtest.h>
#include <map>

namespace zelmar {
namespace {

using Configuration = FolderContentsMergeConfiguration;
using Kind = Configuration::ConfigurationError::Kind;
using Entries = std::vector<FolderContentsEntry>;

// The caller says whether the path is a folder, since these paths stand for items that need not
// exist. The shown name is the last component, so "/Applications/Tool.app" is named "Tool.app".
FolderContentsEntry entry(const std::string& path, bool isDirectory = false) {
    return {Url::fileURL(path, isDirectory ? DirectoryHint::isDirectory : DirectoryHint::notDirectory),
            Url::fileURL(path).lastPathComponent(), isDirectory};
}

// Gives whole paths rather than shown names, so that "/Applications/Tool.app" and
// "/System/Applications/Tool.app" stay distinguishable in a merged list.
std::vector<std::string> names(const Entries& entries) {
    std::vector<std::string> result;
    for (const FolderContentsEntry& each : entries) {
        result.push_back(each.url.path());
    }
    return result;
}

// What the fixture's loader answers for a folder it has no listing for.
// OnlyTheFirstSourceIsRequired expects the same domain and code to come back from a failed merged
// read.
Error missing() {
    return Error::cocoa(CocoaError::fileReadNoSuchFile, "The folder doesn’t exist.");
}

TEST(FolderContentsMergeConfigurationTest, BuildingChecksEveryPathFirstThenRulesThenPresentations) {
    struct Case {
        std::string label;
        std::vector<Configuration::Rule> rules;
        std::vector<std::string> candidates;
        Kind kind;
        std::size_t index;
        std::string path;
    };
    // In the first case the second rule has no sources, hence index 1 and no path. In the second
    // an empty rule and a relative candidate compete, and the candidate is reported. The NUL case
    // gives the length 4, because a string built from the bare literal would end after "/A". In
    // the last, "/A/." counts as "/A", so two rules present one folder.
    const std::vector<Case> cases{
        {"an empty rule", {{{"/A"}, {"/A"}}, {{"/B"}, {}}}, {}, Kind::emptyRule, 1, ""},
        {"a relative candidate before an empty rule", {{{"/A"}, {}}}, {"relative"}, Kind::invalidPath, 0, "relative"},
        {"a NUL in a path", {{{std::string("/A\0B", 4)}, {"/A"}}}, {}, Kind::invalidPath, 0, std::string("/A\0B", 4)},
        {"one folder presented twice",
         {{{"/A"}, {"/S"}}, {{"/A/."}, {"/T"}}},
         {},
         Kind::duplicatePresentation,
         0,
         "/A"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        const auto made = Configuration::make(each.rules, each.candidates);
        ASSERT_FALSE(made);
        // The whole error is compared, so a right kind with a wrong index or path still fails.
        EXPECT_EQ(made.error(), (Configuration::ConfigurationError{each.kind, each.index, each.path}));
    }
    // Paths are normalised before they are stored: "/Apps/" is looked up below as "/Apps", and
    // "/x/./y" as "/x/y". The sources "/S/../Apps" and "/Apps/." both become "/Apps", which leaves
    // two of the three, in the order of their first appearance.
    const auto made =
        Configuration::make({{{"/Apps/", "/Apps2"}, {"/S/../Apps", "/Apps/.", "/System/Apps"}}}, {"/x/./y"});
    ASSERT_TRUE(made);
    EXPECT_EQ(names(Entries{}), std::vector<std::string>{});
    const std::vector<Url>& sources = made->sourcesByPresentedPath().at("/Apps");
    ASSERT_EQ(sources.size(), 2u) << "repeats are dropped";
    EXPECT_EQ(sources[0].path(), "/Apps");
    EXPECT_EQ(sources[1].path(), "/System/Apps");
    EXPECT_TRUE(made->visibilityCandidatePaths().contains("/x/y"));
}

// Three loads that cannot succeed: a readable list whose rule breaks the rules, bytes that are no
// property list, and no path at all. The first two are checked to give an empty configuration
// instead of an error to the caller.
TEST(FolderContentsMergeConfigurationTest, ADamagedResourceGivesTheEmptyConfigurationWithItsErrorLogged) {
    PlistDictionary rule;
    rule.set("presentedPaths", PlistValue(PlistArray{PlistValue("/A")}));
    rule.set("sourcePaths", PlistValue(PlistArray{}));
    PlistDictionary top;
    top.set("rules", PlistValue(PlistArray{PlistValue(rule)}));
    // The dictionary is written out as XML so that the loader has to parse real bytes. Its one
    // rule has a presented path but no sources, which is what produces emptyRule at index 0 below.
    const std::string xml = plist::writeXmlPlist(PlistValue(top));
    LogCapture capture;
    const Configuration loaded = Configuration::loadFromResource(
        "/Bundle/FolderContentsMerges.plist", [&xml] { return Expected<Bytes, Error>(Bytes(xml.begin(), xml.end())); });
    EXPECT_TRUE(loaded.sourcesByPresentedPath().empty());
    ASSERT_EQ(capture.messages("items").size(), 1u);
    const std::string line = capture.messages("items").front();
    EXPECT_TRUE(line.starts_with("Could not load folder contents merge configuration at "
                                 "/Bundle/FolderContentsMerges.plist: "));
    EXPECT_NE(line.find("emptyRule(index: 0)"), std::string::npos) << line;

    // An opened brace and a letter do not make a complete property list, so this load fails while
    // parsing, before there are any rules to check.
    const Configuration garbage = Configuration::loadFromResource("/Bundle/FolderContentsMerges.plist", [] {
        return Expected<Bytes, Error>(Bytes{'{', 'x'});
    });
    EXPECT_TRUE(garbage.sourcesByPresentedPath().empty());
    // Without a path there is nothing to read, and the reader passed is an empty function. The
    // message is taken from the back because the earlier load has already logged into the same
    // capture.
    const Configuration none = Configuration::loadFromResource(std::nullopt, {});
    EXPECT_EQ(capture.messages("items").back(), "Could not locate the bundled folder contents merge configuration");
}

class MergedReadTest : public testing::Test {
protected:
    // The first rule presents two folders from the same three sources, the second does so for
    // their Utilities folders. Hidden.app is the one candidate for the visibility check. If
    // building fails, the assertion ends the set-up and the test body does not run, so the tests
    // may dereference the configuration.
    void SetUp() override {
        auto made = Configuration::make(
            {{{"/Applications", "/System/Applications"}, {"/Applications", "/System/Applications", "/Extra"}},
             {{"/Applications/Utilities", "/System/Applications/Utilities"},
              {"/Applications/Utilities", "/System/Applications/Utilities"}}},
            {"/Applications/Hidden.app"});
        ASSERT_TRUE(made);
        configuration = std::move(*made);
    }
    // Runs one merged read as a caller would: find the folder's sources, then read them with a
    // stubbed visibility check, loader and receiver of batches. The fields below steer each stub,
    // so a test sets them first and then reads.
    Expected<Entries, Error> read(const std::string& folder) {
        const Url url = Url::fileURL(folder, DirectoryHint::isDirectory);
        return configuration->readMergedFolder(
            url,
            configuration->sourceURLs(
                url, [this](const std::string& path) { return links.contains(path) ? links.at(path) : path; }),
            [this](const Url& url) -> Expected<bool, Error> {
                // The failure is decided before `hidden` is looked at, so for this path the check
                // gives an error whatever `hidden` says.
                if (url.path() == failingCandidate) {
                    return unexpected(Error::posix(EIO));
                }
                return hidden;
            },
            [this](const Url& source, const FolderContentsEntryBatches& batches) -> Expected<void, Error> {
                // A folder without a listing does not exist, while one listed with no entries is
                // read successfully and yields no batch.
                const auto found = listings.find(source.path());
                if (found == listings.end()) {
                    return unexpected(missing());
                }
                // One entry a batch, so that every rule applies across batches too.
                for (const FolderContentsEntry& each : found->second) {
                    batches({each});
                }
                return {};
            },
            [this](Entries batch) { passedOn.push_back(names(batch)); });
    }

    // Optional because it can be filled only once SetUp has built it successfully.
    std::optional<Configuration> configuration;
    // What each source folder holds, by its path. A path left out makes reading that source fail.
    std::map<std::string, Entries> listings;
    // Where a linked path leads. In `read`, a path not named here resolves to itself.
    std::map<std::string, std::string> links;
    // The paths of each batch passed on, one list a batch. It grows over all reads of a test and
    // is not cleared between them.
    std::vector<std::vector<std::string>> passedOn;
    // The answer for each checked item except failingCandidate.
    bool hidden = true;
    std::string failingCandidate;
};

// Seven items are listed and five remain. Hidden.app goes because the check hides it, and the
// second Utilities because the first source already gave a folder of the same rule. Tool.app stays
// twice: its two paths differ and no rule joins them, so an equal name alone does not make a
// duplicate.
TEST_F(MergedReadTest, SourcesAreReadInOrderWithTheFirstOfTwoSameItemsKept) {
    listings["/Applications"] = {entry("/Applications/Tool.app", true), entry("/Applications/Hidden.app"),
                                 entry("/Applications/Utilities", true)};
    // Utilities is present in both sources, and both of its paths present one rule.
    listings["/System/Applications"] = {entry("/System/Applications/Maps.app"),
                                        entry("/System/Applications/Utilities", true),
                                        entry("/System/Applications/Tool.app", true)};
    listings["/Extra"] = {entry("/Extra/Extra.app")};
    LogCapture capture;
    const auto read = this->read("/Applications");
    ASSERT_TRUE(read);
    EXPECT_EQ(names(*read), (std::vector<std::string>{"/Applications/Tool.app", "/Applications/Utilities",
                                                      "/System/Applications/Maps.app", "/System/Applications/Tool.app",
                                                      "/Extra/Extra.app"}))
        << "the hidden candidate is gone, and the two presented folders of one rule count as one";
    // Gathered before the second read, which would add its own batches to passedOn.
    std::vector<std::string> joined;
    for (const std::vector<std::string>& batch : passedOn) {
        joined.insert(joined.end(), batch.begin(), batch.end());
    }
    EXPECT_EQ(joined, names(*read)) << "the batches passed on are the merged result, in its order";
    // The counts agree because the loader hands over one entry a batch. An empty batch passed on
    // for an item left out would make passedOn longer.
    EXPECT_EQ(passedOn.size(), read->size()) << "nothing left out is passed on";

    hidden = false;
    failingCandidate = "/Applications/Hidden.app";
    const auto kept = this->read("/Applications");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->size(), 6u) << "a failing check keeps the item";
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the line begins with this text.
    EXPECT_EQ(
        capture.messages("items").back().rfind("Could not check Finder visibility for /Applications/Hidden.app: ", 0),
        0u);
}

TEST_F(MergedReadTest, OnlyTheFirstSourceIsRequired) {
    listings["/Applications"] = {entry("/Applications/Tool.app")};
    LogCapture capture;
    const auto read = this->read("/Applications");
    ASSERT_TRUE(read) << "missing optional sources are skipped";
    EXPECT_EQ(read->size(), 1u);
    // One message for each absent optional source, /System/Applications and then /Extra, in the
    // order of the sources.
    EXPECT_EQ(capture.messages("items").size(), 2u);
    EXPECT_TRUE(capture.messages("items").front().starts_with(
        "Skipping missing optional folder contents source /System/Applications for /Applications: "));

    // Now the first source is gone and an optional one is there. The read fails with the first
    // source's own error instead of showing Maps.app alone.
    listings.erase("/Applications");
    listings["/System/Applications"] = {entry("/System/Applications/Maps.app")};
    const auto failed = this->read("/Applications");
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().is(ErrorDomain::cocoa, CocoaError::fileReadNoSuchFile));
    EXPECT_TRUE(capture.messages("items").back().starts_with(
        "Could not read folder contents source /Applications for /Applications: "));
}

TEST_F(MergedReadTest, AFolderReachedThroughALinkFindsItsRuleAndAPlainFolderIsItsOwnSource) {
    links["/Users/me/Apps"] = "/Applications";
    // This resolver knows only the link and throws for any other path, so the lookup may resolve
    // nothing but the folder it was asked for. Three sources mean that the first rule was found.
    const auto linked = configuration->sourceURLs(Url::fileURL("/Users/me/Apps", DirectoryHint::isDirectory),
                                                  [this](const std::string& path) { return links.at(path); });
    ASSERT_EQ(linked.size(), 3u);
    const Url plain = Url::fileURL("/Users/me/Documents", DirectoryHint::isDirectory);
    // A folder no rule presents comes back as its own single source, with its URL unchanged, so
    // callers can read every folder in the same way.
    EXPECT_EQ(configuration->sourceURLs(plain, [](const std::string& path) { return path; }), std::vector<Url>{plain});
}

TEST(FolderContentsVisibilityTest, WithoutTheSystemsKeyNothingIsHiddenAndTheReasonIsLoggedOnce) {
    LogCapture capture;
    // Both checks go to this one object. The failure to get the key is answered with "not hidden",
    // not with an error, and leaves a single message although it is met twice.
    const ZelmarVekFolderContentsVisibility visibility(ZelmarVekFolderContentsVisibility::unavailableMarker(""));
    for (int repeat = 0; repeat < 2; ++repeat) {
        const Expected<bool, Error> hidden = visibility.isHiddenBySystem(Url::fileURL("/Applications/A.app"));
        ASSERT_TRUE(hidden);
        EXPECT_FALSE(*hidden);
    }
    EXPECT_EQ(capture.messages("items"),
              std::vector<std::string>{"Could not load folder visibility framework at "
                                       "/System/Library/Frameworks/CoreServices.framework/Frameworks/"
                                       "LaunchServices.framework/LaunchServices: unknown dynamic-loader error"});
}

// Only a true boolean hides an item. A missing value means not hidden, while the number 1 is an
// error and is not taken for true.
TEST(FolderContentsVisibilityTest, TheMarkersValueDecides) {
    struct Case {
        // What reading the marker gives; nullopt stands for an item that has no such value.
        std::optional<PlistValue> value;
        // The expected answer; nullopt means that the check is expected to fail.
        std::optional<bool> hidden;
    };
    for (const Case& each : std::vector<Case>{{PlistValue(true), true},
                                              {PlistValue(false), false},
                                              {std::nullopt, false},
                                              {PlistValue(std::int64_t{1}), std::nullopt}}) {
        std::vector<std::string> asked;
        // The first function supplies the key and the second reads that key's value for a URL. The
        // second refers to this round's `asked` and `each`, so the object must not outlive the
        // round.
        const ZelmarVekFolderContentsVisibility visibility(
            {[]() -> Expected<std::string, ZelmarVekFolderContentsVisibility::KeyFailure> { return "hiddenKey"; },
             [&](const Url& url, const std::string& key) -> Expected<std::optional<PlistValue>, Error> {
                 asked.push_back(key + " " + url.absoluteString());
                 return each.value;
             }});
        const Expected<bool, Error> hidden =
            visibility.isHiddenBySystem(Url::fileURL("/A/B.app", DirectoryHint::isDirectory));
        EXPECT_EQ(hidden ? std::optional(*hidden) : std::nullopt, each.hidden);
        // One question an item, asked with the key from the first function. The folder hint gives
        // the URL its trailing slash.
        EXPECT_EQ(asked, std::vector<std::string>{"hiddenKey file:///A/B.app/"});
    }
}

} // namespace
} // namespace zelmar
