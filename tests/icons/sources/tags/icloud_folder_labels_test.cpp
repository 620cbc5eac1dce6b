/*
 * Follows a folder's tags from raw strings to the label it finally shows: a string is parsed into
 * a name and a colour number, a list of tags is resolved to one number with the registry's
 * colours, and that number goes into the folder's metadata. The label tests hand in a registry
 * factory, so they can count creations and push colour changes synchronously, while the attribute
 * test uses real extended attributes in a temporary folder. Labels are remembered between calls,
 * so the steps in those tests depend on their order.
 */
#include "icons/sources/tags/icloud_folder_labels.h"

#include "foundation/plist/property_list.h"
#include "platform/linux/linux_extended_attributes.h"

#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <sys/xattr.h>

namespace zelmar {
namespace {

using Labels = ZelmarVekICloudFolderLabels;
using Tag = Labels::Tag;

// The test and the labels share one instance, so the test can still read stopped after the labels
// have let the registry go.
class FakeRegistry final : public ZelmarVekFinderTagRegistryReading {
public:
    const std::optional<FinderTagColors>& colorsByName() const override { return colors; }
    void stopObserving() override { stopped = true; }
    // The new colours are stored before the callback runs, so a listener that reads colorsByName()
    // from inside it already sees them.
    void change(FinderTagColors now) {
        colors = std::move(now);
        if (didChange) {
            didChange();
        }
    }
    std::optional<FinderTagColors> colors;
    bool stopped = false;
};

TEST(ICloudFolderLabelsTest, TagStringsParseOrAreMalformed) {
    struct Case {
        std::string raw;
        std::optional<Tag> tag;
    };
    // The colour is the text after the last newline, so "a\nb\n2" gives the name "a\nb" and colour
    // 2. Without a newline the colour is 0. A colour of 8 is out of range, "06" is refused
    // although "6" is accepted, and an empty name is malformed even with a good colour.
    const Case cases[] = {
        {"Work", Tag{"Work", 0}},   {"Work\n6", Tag{"Work", 6}}, {"a\nb\n2", Tag{"a\nb", 2}}, {"Work\n8", std::nullopt},
        {"Work\n06", std::nullopt}, {"Work\n", std::nullopt},    {"\n3", std::nullopt},       {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const Expected<Tag, Error> tag = Labels::parseTag(c.raw);
        EXPECT_EQ(tag.has_value(), c.tag.has_value()) << c.raw;
        // A failed EXPECT_EQ does not leave the loop, so both sides are checked before they are
        // dereferenced.
        if (tag && c.tag) {
            EXPECT_EQ(*tag, *c.tag) << c.raw;
        }
    }
}

TEST(ICloudFolderLabelsTest, TheLastNonZeroColourDecides) {
    const std::string decomposedWork = "Cafe\xCC\x81"; // "Café" with a combining accent
    struct Case {
        const char* name;
        std::vector<Tag> tags;
        std::optional<FinderTagColors> colors;
        std::optional<std::int64_t> label;
    };
    // Missing registry colours give no answer at all, even though the tag stores 2, while an empty
    // tag list resolves to 0. A registry entry outranks the stored number, and a tag the registry
    // lacks keeps its own: A stays 2 and B is 0, so the last non-zero number is 2. The two
    // spellings of the accented name differ byte for byte, so finding 5 needs a comparison by
    // canonical equivalence.
    const Case cases[] = {
        {"no colours", {Tag{"A", 2}}, std::nullopt, std::nullopt},
        {"the registry's 0 stands, the stored number of another",
         {Tag{"A", 2}, Tag{"B", 0}},
         FinderTagColors{{"B", 0}},
         2},
        {"the last wins", {Tag{"A", 0}, Tag{"B", 0}}, FinderTagColors{{"A", 4}, {"B", 6}}, 6},
        {"no tags", {}, FinderTagColors{}, 0},
        {"canonically equal names", {Tag{decomposedWork, 0}}, FinderTagColors{{"Caf\xC3\xA9", 5}}, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Labels::resolveLabelNumber(c.tags, c.colors), c.label) << c.name;
    }
}

TEST(ICloudFolderLabelsTest, TheTagsAttributeIsReadWholeOrNotAtAll) {
    test_support::TemporaryFolder folder;
    const std::string path = folder.path().string();
    // Some file systems refuse user attributes, so a probe decides whether the test can run here
    // at all.
    if (::setxattr(path.c_str(), "user.probe", "1", 1, 0) != 0) {
        GTEST_SKIP() << "no extended attributes here";
    }
    // ASSERT_EQ returns only from this lambda, so a failed write is recorded but the test goes on.
    const auto write = [&](const Bytes& bytes) {
        ASSERT_EQ(::setxattr(path.c_str(), "user.com.apple.metadata:_kMDItemUserTags", bytes.data(), bytes.size(), 0),
                  0);
    };
    const auto plist = [](PlistValue value) { return *writePlist(value, PlistFormat::binary); };
    platform::linux_host::LinuxExtendedAttributes attributes;
    FolderIconMetadataErrorLog errorLog([](const Url&) { return FolderIconMetadataErrorLog::ModificationDates{}; });
    const Url url = Url::fileURL(path, DirectoryHint::isDirectory);

    // Keeps two outcomes apart: nullopt means the read failed, an empty list means there are no
    // tags.
    const auto tags = [&]() -> std::optional<Labels::Tags> {
        Expected<Labels::Tags, FolderIconMetadataError> read = Labels::readTags(url, attributes, errorLog);
        return read ? std::optional(*read) : std::nullopt;
    };
    EXPECT_EQ(tags(), Labels::Tags{}) << "no attribute, no tags";
    write(plist(PlistValue::array({PlistValue("Work\n6"), PlistValue("Home")})));
    EXPECT_EQ(tags(), (Labels::Tags{Tag{"Work", 6}, Tag{"Home", 0}}));
    // In order: an attribute that is present but empty, bytes that are no property list, a colour
    // out of range, an array item that is no string, and a string where an array belongs. One bad
    // item makes the whole read fail.
    for (const Bytes& bad : {Bytes{}, Bytes{'n', 'o', 't'}, plist(PlistValue::array({PlistValue("Work\n9")})),
                             plist(PlistValue::array({PlistValue(std::int64_t{3})})), plist(PlistValue("Work"))}) {
        write(bad);
        EXPECT_FALSE(tags().has_value()) << bad.size() << " bytes";
    }
}

TEST(ICloudFolderLabelsTest, ApplyingLabelsRemembersPlainFoldersAndReportsColourChanges) {
    auto registry = std::make_shared<FakeRegistry>();
    registry->colors = FinderTagColors{{"Work", 3}};
    int made = 0;
    const std::shared_ptr<Labels> labels = Labels::create([&]() -> std::shared_ptr<ZelmarVekFinderTagRegistryReading> {
        ++made;
        return registry;
    });
    std::vector<std::set<std::string>> reported;
    labels->didChange = [&](const std::set<std::string>& paths) { reported.push_back(paths); };
    FolderIconMetadata folder;
    folder.isDirectory = true;
    folder.labelNumber = 2;
    const Url tagged = Url::fileURL("/Users/me/Library/Mobile Documents/Tagged", DirectoryHint::isDirectory);

    // Three numbers compete here: the folder's own 2, the tag's stored 0 and the registry's 3. The
    // registry's wins.
    const FolderIconMetadata applied = labels->applyLabel(folder, tagged, Labels::Tags{Tag{"Work", 0}});
    EXPECT_EQ(applied.labelNumber, 3);
    EXPECT_TRUE(applied.labelColor.has_value());
    EXPECT_EQ(labels->labelNumberForFolder(tagged), 3);

    FolderIconMetadata pasted = folder;
    pasted.hasCustomIcon = true;
    EXPECT_EQ(labels->applyLabel(pasted, tagged, Labels::Tags{Tag{"Work", 0}}), pasted)
        << "a pasted custom image is never labelled";
    EXPECT_EQ(labels->labelNumberForFolder(tagged), std::nullopt) << "and is forgotten";

    (void)labels->applyLabel(folder, tagged, Labels::Tags{Tag{"Work", 0}});
    // The pasted image made the labels forget this folder, so it is applied again just before this
    // change. Work then goes from 3 to 0, which is a change of colour for the folder.
    registry->change(FinderTagColors{{"Work", 0}});
    EXPECT_EQ(reported, (std::vector<std::set<std::string>>{{tagged.path()}}));
    EXPECT_EQ(labels->labelNumberForFolder(tagged), 0);
    const FolderIconMetadata cleared = labels->applyLabel(folder, tagged, Labels::Tags{Tag{"Work", 0}});
    EXPECT_EQ(cleared.labelNumber, 0) << "a resolved 0 replaces the folder's own label";
    EXPECT_FALSE(cleared.labelColor.has_value());
    registry->change(FinderTagColors{{"Work", 0}, {"Other", 1}});
    EXPECT_EQ(reported.size(), 1u) << "no folder changed colour";

    // With no folder left to keep, the labels stop the registry and drop it, so the next
    // applyLabel has to call the factory a second time.
    labels->retainFolders({});
    EXPECT_TRUE(registry->stopped);
    EXPECT_FALSE(labels->hasRegistry());
    (void)labels->applyLabel(folder, tagged, Labels::Tags{Tag{"Work", 0}});
    EXPECT_EQ(made, 2) << "the next label makes a registry again";
}

TEST(ICloudFolderLabelsTest, WithoutARegistryFoldersKeepTheirOwnLabels) {
    int made = 0;
    const std::shared_ptr<Labels> labels = Labels::create([&]() -> std::shared_ptr<ZelmarVekFinderTagRegistryReading> {
        ++made;
        return nullptr;
    });
    FolderIconMetadata folder;
    folder.isDirectory = true;
    folder.labelNumber = 2;
    const Url url = Url::fileURL("/Users/me/Library/Mobile Documents/A", DirectoryHint::isDirectory);
    // Without a registry not even the tag's stored 5 is used, and the folder keeps its own 2.
    EXPECT_EQ(labels->applyLabel(folder, url, Labels::Tags{Tag{"Work", 5}}), folder);
    EXPECT_EQ(labels->folderCount(), 1u) << "remembered, without a label";
    EXPECT_EQ(labels->labelNumberForFolder(url), std::nullopt);
    (void)labels->applyLabel(folder, url, Labels::Tags{Tag{"Work", 5}});
    EXPECT_EQ(made, 1) << "a failed creation is not retried";
}

TEST(ICloudFolderLabelsTest, OnlyItemsInTheICloudDriveFolderAreICloudItems) {
    const std::string home = "/Users/me";
    // An item has to lie below the folder, so the folder itself does not count. "Mobile
    // DocumentsX" begins with the same text, which a plain prefix test would accept.
    EXPECT_TRUE(Labels::isICloudItem(Url::fileURL("/Users/me/Library/Mobile Documents/com~apple~CloudDocs/A"), home));
    EXPECT_FALSE(Labels::isICloudItem(Url::fileURL("/Users/me/Library/Mobile Documents"), home));
    EXPECT_FALSE(Labels::isICloudItem(Url::fileURL("/Users/me/Library/Mobile DocumentsX/A"), home));
    EXPECT_FALSE(Labels::isICloudItem(Url::fileURL("/Users/me/Documents/A"), home));
}

} // namespace
} // namespace zelmar
