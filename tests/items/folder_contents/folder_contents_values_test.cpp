// The plain values of the folder-contents popup: its presentation state, its rows and their
// identities and the sort menu's options.

#include "items/folder_contents/folder_contents_presentation.h"
#include "items/folder_contents/folder_contents_row.h"

#include "foundation/observation/observation_tracking.h"

#include <cmath>
#include <gtest/gtest.h>
#include <unordered_set>

namespace zelmar {
namespace {

using Layout = FolderContentsFooterActionsLayout;

// How many times a change of what `read` reads is announced while `write` runs.
template <class Read, class Write> int notifications(Read read, Write write) {
    // The callback captures count by reference, so count is declared before the handle: locals are
    // destroyed in reverse order, and the handle goes first. Keeping the handle in a named local
    // also holds it alive while write runs.
    int count = 0;
    ObservationHandle handle = withObservationTracking(read, [&count] { ++count; });
    write();
    return count;
}

// Both styles run through the same steps on a fresh presentation. The first expectation comes
// before any setter, so it also pins that footer actions are shown by default.
TEST(FolderContentsPresentationTest, FooterActionsFollowTheStyleOnlyWhileShown) {
    for (const auto& [style, expected] : std::vector<std::pair<FolderContentsStyle, Layout>>{
             {FolderContentsStyle::list, Layout::list}, {FolderContentsStyle::icons, Layout::icons}}) {
        FolderContentsPresentation presentation(style);
        EXPECT_EQ(presentation.footerActionsLayout(), expected);
        presentation.setShowsFooterActions(false);
        EXPECT_EQ(presentation.footerActionsLayout(), Layout::none);
        // The list round is the telling one: there the style really changes from list to icons,
        // and the count must still be 0. In the icons round the setter assigns the value already
        // held.
        EXPECT_EQ(notifications([&] { (void)presentation.footerActionsLayout(); },
                                [&] { presentation.setStyle(FolderContentsStyle::icons); }),
                  0)
            << "without footer actions the style is not read";
    }
    // These counts match the footer rows that the row tests expect: a list ends with a sort row
    // and an open-in-Finder row, a grid has the latter alone, and no layout means no rows.
    EXPECT_EQ(footerRowCount(Layout::none), 0);
    EXPECT_EQ(footerRowCount(Layout::icons), 1);
    EXPECT_EQ(footerRowCount(Layout::list), 2);
}

// The steps share one presentation and build on each other, so their order matters: each setter is
// judged against the value left by the step before it. The first size, 300 by 208, must equal the
// initial one for the count to be 0.
TEST(FolderContentsPresentationTest, OnlyChangedValuesNotify) {
    FolderContentsPresentation presentation(FolderContentsStyle::list);
    const auto size = [&] { (void)presentation.contentSize(); };
    EXPECT_EQ(notifications(size, [&] { presentation.setContentSize({300, 208}); }), 0);
    EXPECT_EQ(notifications(size, [&] { presentation.setContentSize({300, 209}); }), 1);
    EXPECT_EQ(notifications(size, [&] { presentation.setContentSize({NAN, 209}); }), 1);
    // NaN compares unequal even to itself, so writing the same size a second time still counts as
    // a change and notifies again.
    EXPECT_EQ(notifications(size, [&] { presentation.setContentSize({NAN, 209}); }), 1) << "a NaN always changes";

    const auto selection = [&] { (void)presentation.selectedURL(); };
    EXPECT_EQ(notifications(selection, [&] { presentation.setSelectedURL(std::nullopt); }), 0);
    EXPECT_EQ(notifications(selection, [&] { presentation.setSelectedURL(Url::fileURL("/A")); }), 1);
    // The second URL is a separate object built from the same path, so a count of 0 needs the
    // setter to compare by value.
    EXPECT_EQ(notifications(selection, [&] { presentation.setSelectedURL(Url::fileURL("/A")); }), 0);
    EXPECT_EQ(presentation.arrowEdge(), BubbleArrowEdge::bottom);
    EXPECT_EQ(presentation.columnCount(), 4);
}

// A row's identity must survive a reload that changes an entry's name or size, yet differ between
// folders and between kinds of row. The entry and its reloaded copy share one URL and differ in
// the other two fields.
TEST(FolderContentsRowTest, IdentitiesDependOnTheFolderAndTheItemURLOnly) {
    const Url folder = Url::fileURL("/Work", DirectoryHint::isDirectory);
    const Url other = Url::fileURL("/Other", DirectoryHint::isDirectory);
    // This has the same path as folder but is marked as not being a directory. The table below
    // expects a different identity for it, so the folder's URL takes part with its directory form
    // and not just its path.
    const Url spelled = Url::fileURL("/Work", DirectoryHint::notDirectory);
    FolderContentsEntry report{Url::fileURL("/Work/report.pdf"), "report.pdf"};
    FolderContentsEntry reloaded = report;
    reloaded.name = "Report (renamed)";
    reloaded.size = 42;

    const FolderContentsRowID id = FolderContentsRow::entryRows({report}, folder).at(0).id();
    EXPECT_EQ(FolderContentsRow::entryRows({reloaded}, folder).at(0).id(), id) << "a reloaded entry keeps its row";
    struct Case {
        FolderContentsRowID other;
        bool equal;
    };
    for (const Case& each : std::vector<Case>{
             {FolderContentsRowID::entry(other, report.url), false},
             {FolderContentsRowID::entry(spelled, report.url), false},
             {FolderContentsRowID::sortBy(folder), false},
             {FolderContentsRowID::openInFinder(folder), false},
         }) {
        // The comparison is written out with == because the table holds the expected outcome, and
        // id stays on the left for each case.
        EXPECT_EQ(id == each.other, each.equal);
    }
    EXPECT_NE(FolderContentsRowID::sortBy(folder), FolderContentsRowID::openInFinder(folder));
    EXPECT_NE(FolderContentsRowID::sortBy(folder), FolderContentsRowID::sortBy(other));
    EXPECT_EQ(FolderContentsRowID::sortBy(folder), FolderContentsRowID::sortBy(folder));

    // Four identities go in and three stay: the one taken from a built row equals the one made
    // directly from the folder and the reloaded URL. This needs the hash to agree with equality,
    // since equal identities with different hashes could both be kept.
    const std::unordered_set<FolderContentsRowID> set{id, FolderContentsRowID::entry(folder, reloaded.url),
                                                      FolderContentsRowID::sortBy(folder),
                                                      FolderContentsRowID::openInFinder(folder)};
    EXPECT_EQ(set.size(), 3u);
}

TEST(FolderContentsRowTest, TheListEndsWithTheFooterRowsOfItsLayout) {
    const Url folder = Url::fileURL("/Work", DirectoryHint::isDirectory);
    const FolderContentsEntry a{Url::fileURL("/Work/a"), "a"};
    // Rows are reduced to their kinds, in order, so the expectations below check the sequence and
    // number of rows without comparing their contents.
    const auto kinds = [&](const std::vector<FolderContentsEntry>& entries, Layout layout) {
        std::vector<FolderContentsRowID::Kind> result;
        for (const FolderContentsRow& row : FolderContentsRow::rows(entries, folder, layout)) {
            result.push_back(row.id().kind);
        }
        return result;
    };
    using Kind = FolderContentsRowID::Kind;
    // The same entry twice gives two rows with equal identities, because both come from the same
    // folder and URL. Code that keys rows by identity has to allow for that.
    EXPECT_EQ(kinds({a, a}, Layout::list),
              (std::vector<Kind>{Kind::entry, Kind::entry, Kind::sortBy, Kind::openInFinder}))
        << "entries are neither filtered nor de-duplicated";
    // An empty folder still gets its footer: with no entries, the icons layout yields the single
    // open-in-Finder row.
    EXPECT_EQ(kinds({}, Layout::icons), (std::vector<Kind>{Kind::openInFinder}));
    EXPECT_EQ(kinds({a}, Layout::none), (std::vector<Kind>{Kind::entry}));
}

// Two functions are checked side by side: one names the row that the selection stands for, the
// other the row to scroll to. Selecting the folder's own URL stands for the open-in-Finder row,
// provided the footer is shown.
TEST(FolderContentsRowTest, TheSelectionDesignatesARowAndTheListScrollsOnlyToEntries) {
    const Url folder = Url::fileURL("/Work", DirectoryHint::isDirectory);
    const Url file = Url::fileURL("/Work/a.txt");
    using ID = FolderContentsRowID;
    struct Case {
        const char* name;
        FolderContentsStyle style;
        bool showsFooter;
        bool sortMenuSelected;
        std::optional<Url> selected;
        std::optional<ID> selectedRow;
        // This differs from selectedRow where a list's footer row is selected: the row is
        // designated but nothing is scrolled to. In a grid the open-in-Finder row is a scroll
        // target as well.
        std::optional<ID> scrollTarget;
    };
    const auto list = FolderContentsStyle::list;
    const auto icons = FolderContentsStyle::icons;
    // A selected sort menu outranks the selected URL. With both set, a list designates the sort
    // row, and a grid, whose footer has no such row, designates nothing instead of falling back to
    // the file. The last case shows that a URL is not checked against the listed entries.
    for (const Case& each : std::vector<Case>{
             {"nothing selected", list, true, false, std::nullopt, std::nullopt, std::nullopt},
             {"an entry", list, true, false, file, ID::entry(folder, file), ID::entry(folder, file)},
             {"sort row in a list", list, true, true, file, ID::sortBy(folder), std::nullopt},
             {"sort row in a grid", icons, true, true, file, std::nullopt, std::nullopt},
             {"own row in a list", list, true, false, folder, ID::openInFinder(folder), std::nullopt},
             {"own row in a grid", icons, true, false, folder, ID::openInFinder(folder), ID::openInFinder(folder)},
             {"own row without footer", list, false, false, folder, std::nullopt, std::nullopt},
             {"an entry the filter hides", icons, true, false, Url::fileURL("/Work/gone"),
              ID::entry(folder, Url::fileURL("/Work/gone")), ID::entry(folder, Url::fileURL("/Work/gone"))},
         }) {
        // Each case gets its own presentation, so no selection or footer setting carries over from
        // the case before.
        FolderContentsPresentation presentation(each.style);
        presentation.setShowsFooterActions(each.showsFooter);
        presentation.setIsSortMenuSelected(each.sortMenuSelected);
        presentation.setSelectedURL(each.selected);
        EXPECT_EQ(selectedRowID(presentation, folder), each.selectedRow) << each.name;
        EXPECT_EQ(scrollTargetRowID(presentation, folder), each.scrollTarget) << each.name;
    }
}

TEST(FolderContentsSortOptionTest, TheMenuListsTheFieldsInOrderThenReverse) {
    const auto& options = FolderContentsSortOption::allCases();
    // The count is asserted before indexing because options[5] is unchecked. Six fields fill
    // positions 0 to 5, from name to kind, and the reverse option sits at 6.
    ASSERT_EQ(options.size(), 7u);
    EXPECT_EQ(options.front().field, FolderContentsSortField::name);
    EXPECT_EQ(options[5].field, FolderContentsSortField::kind);
    EXPECT_TRUE(options.back().isReverse());
    // Seven distinct values in the set show that no option is repeated and that equality tells the
    // reverse option from the fields.
    const std::unordered_set<FolderContentsSortOption> distinct(options.begin(), options.end());
    EXPECT_EQ(distinct.size(), 7u);
}

} // namespace
} // namespace zelmar
