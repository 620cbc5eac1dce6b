// Folder-contents sessions of pinned folder and volume items: which items may be browsed, the
// title, the sort settings per view style and where a sort change is stored, the folders-first
// preference and the access to the folder.

#include "support/central/central_model_fixture.h"

#include "items/folder_contents/finder_sorting_preference.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using test_support::uuidNumber;

// Builds a model over one stored palette and replaces two of its folder-contents hooks: the
// folders-first preference is read from the test host, and access to a folder is recorded instead
// of claimed. Tests create sessions through session(), change their sort state and compare the
// result with the store.
class FolderContentsSessionsTest : public test_support::CentralModelTest {
protected:
    void SetUp() override {
        CentralModelTest::SetUp();
        PaletteConfiguration configuration = palette(1, "Files", recordOf(2));
        configuration.items = {item(11, PaletteItemKind::folder, "/Users/alex/Projects"),
                               applicationItem(12, "Browser"), item(13, PaletteItemKind::volume, "/")};
        store->setPalettes({configuration});
        // Assigned before makeModel so that the model is created with these hooks.
        configureEnvironment = [this](ZelmarModelEnvironment& environment) {
            // Reads the preferences at call time rather than returning a fixed answer, so a test
            // can change the value between two sessions.
            environment.folderContents.finderSortsFoldersFirst = [this] {
                return finderSortsFoldersFirst(*host.preferences);
            };
            // The first callback grants access, the second ends it. They fill separate lists,
            // which lets a test tell a claim that is still held from one that was released.
            environment.folderContents.access = {[this](const Url& url) {
                                                     started.push_back(url.path());
                                                     return true;
                                                 },
                                                 [this](const Url& url) { stopped.push_back(url.path()); }};
        };
        makeModel();
    }

    static PaletteItem item(int number, std::string_view kind, std::string path) {
        PaletteItem made;
        made.id = uuidNumber(number);
        made.kind = PaletteItemKind(std::string(kind));
        made.path = std::move(path);
        return made;
    }

    // The item number and the path are independent arguments, and the default path is that of
    // folder 11, so a session for volume 13 has to pass its own. Callers use the result without a
    // null check, so call this only for items that can be browsed.
    std::shared_ptr<FolderContentsSession> session(int itemNumber, FolderContentsStyle style,
                                                   std::optional<std::string> title = std::nullopt,
                                                   const std::string& path = "/Users/alex/Projects") {
        return model->makeFolderContentsSession(uuidNumber(itemNumber), uuidNumber(1),
                                                Url::fileURL(path, DirectoryHint::isDirectory), style, title);
    }

    // Looks at the first stored item, which is folder 11 as long as a test has not removed it.
    FolderContentsViewSettings storedView(FolderContentsStyle style) const {
        return store->palette(uuidNumber(1))->items.front().folderContentsSettings.viewSettings(style);
    }

    std::vector<std::string> started;
    std::vector<std::string> stopped;
};

TEST_F(FolderContentsSessionsTest, OnlyFolderAndVolumeItemsOfAStoredPaletteCanBeBrowsed) {
    struct Case {
        int item;
        int palette;
    };
    // Three reasons to refuse: item 12 is stored but is an application, palette 9 does not exist,
    // and item 14 is in no palette. The caller gets a null session for each.
    for (const Case& each : {Case{12, 1}, Case{11, 9}, Case{14, 1}}) {
        // A new capture for each case, since the comparison below is with the complete list of
        // messages and would fail on one left by the case before.
        LogCapture capture;
        EXPECT_FALSE(model->makeFolderContentsSession(uuidNumber(each.item), uuidNumber(each.palette),
                                                      Url::fileURL("/Users/alex/Projects", DirectoryHint::isDirectory),
                                                      FolderContentsStyle::list, std::nullopt));
        EXPECT_EQ(capture.messages("items"),
                  std::vector<std::string>{"Could not browse missing folder item " +
                                           uuidNumber(each.item).uuidString() + " in palette " +
                                           uuidNumber(each.palette).uuidString()});
    }
    EXPECT_TRUE(started.empty()) << "no access is claimed for an item that cannot be browsed";
}

TEST_F(FolderContentsSessionsTest, TheTitleIsTheGivenOneElseTheLastPathComponentElseASlash) {
    EXPECT_EQ(session(11, FolderContentsStyle::list, "Work")->title(), "Work");
    EXPECT_EQ(session(11, FolderContentsStyle::list)->title(), "Projects");
    // The path is the root, so it offers no folder name and the title falls back to a slash.
    const std::shared_ptr<FolderContentsSession> root = session(13, FolderContentsStyle::icons, std::nullopt, "/");
    EXPECT_EQ(root->title(), "/");
    EXPECT_EQ(root->url(), root->resourceAccessURL());
}

TEST_F(FolderContentsSessionsTest, EachViewStyleStartsWithItsOwnSortAndStoresChangesForItselfOnly) {
    PaletteConfiguration configuration = *store->palette(uuidNumber(1));
    // A sort is stored for icons alone, and before either session exists. The list session
    // therefore starts from the default, name with the flag false, while the icons session starts
    // from size with the flag true.
    configuration.items.edit().front().folderContentsSettings.setViewSettings({{FolderContentsSortField::size, true}},
                                                                              FolderContentsStyle::icons);
    store->updatePalette(configuration);

    const std::shared_ptr<FolderContentsSession> list = session(11, FolderContentsStyle::list);
    const std::shared_ptr<FolderContentsSession> icons = session(11, FolderContentsStyle::icons);
    EXPECT_EQ(list->sortState().settings(), (FolderContentsSortSettings{FolderContentsSortField::name, false}));
    EXPECT_EQ(icons->sortState().settings(), (FolderContentsSortSettings{FolderContentsSortField::size, true}));

    // A change to the session's sort state is in the store when the call returns; no executor run
    // is needed. The icons entry has to keep its size sort, as it would not if both styles shared
    // one setting.
    list->sortState().setSettings({FolderContentsSortField::dateModified, false});
    EXPECT_EQ(storedView(FolderContentsStyle::list).sort,
              (FolderContentsSortSettings{FolderContentsSortField::dateModified, false}));
    EXPECT_EQ(storedView(FolderContentsStyle::icons).sort,
              (FolderContentsSortSettings{FolderContentsSortField::size, true}));
}

TEST_F(FolderContentsSessionsTest, ASortChangeAfterTheItemWasRemovedStoresNothing) {
    const std::shared_ptr<FolderContentsSession> list = session(11, FolderContentsStyle::list);
    PaletteConfiguration configuration = *store->palette(uuidNumber(1));
    // Removes folder 11 while its session is still alive, which leaves items 12 and 13.
    configuration.items.erase(configuration.items.begin());
    store->updatePalette(configuration);

    // Storing has to look the item up again and give up when it is missing. Writing back a
    // remembered item would bring folder 11 back and make the lists differ.
    list->sortState().setSettings({FolderContentsSortField::kind, true});
    EXPECT_EQ(store->palette(uuidNumber(1))->items, configuration.items);
}

TEST_F(FolderContentsSessionsTest, FoldersComeFirstOnlyWhenTheFinderSaysSoWithABoolean) {
    const std::shared_ptr<platform::PreferenceDomain> finder = host.preferences->domain("com.apple.finder");
    // The cases are a true boolean, no value at all and the text "YES". The last must give false:
    // the type is checked, and text that reads like a yes is not converted.
    for (const auto& [stored, expected] : {std::pair{std::optional(PlistValue(true)), true},
                                           {std::optional<PlistValue>(), false},
                                           {std::optional(PlistValue(std::string("YES"))), false}}) {
        finder->setValue("_FXSortFoldersFirst", stored);
        // The session is made after the value is set, so the check does not depend on an existing
        // session following a change of the preference.
        EXPECT_EQ(session(11, FolderContentsStyle::list)->sortState().foldersFirst(), expected);
    }
}

TEST_F(FolderContentsSessionsTest, TheSessionHoldsAccessToTheFolderUntilItIsReleased) {
    std::shared_ptr<FolderContentsSession> list = session(11, FolderContentsStyle::list);
    ASSERT_TRUE(list->accessLease());
    EXPECT_TRUE(list->accessLease()->isActive());
    EXPECT_EQ(started, std::vector<std::string>{"/Users/alex/Projects"});
    EXPECT_TRUE(stopped.empty());
    // This drops the test's reference, and access ends at once. The expectation therefore also
    // shows that nothing else, the model included, keeps the session alive.
    list.reset();
    EXPECT_EQ(stopped, std::vector<std::string>{"/Users/alex/Projects"});
}

} // namespace
} // namespace zelmar
