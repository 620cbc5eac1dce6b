// The pieces of the folder-contents popup as a level shows them: the body and its states, the
// rows' labels and their icons from the popup's icon cache, the sort menu, the footers, header and
// filter field, and what the body reports to the popup's controller.

#include "palette/coordination/views/folder_contents/folder_contents_filter_field.h"
#include "palette/coordination/views/folder_contents/folder_contents_footer_views.h"
#include "palette/coordination/views/folder_contents/folder_contents_header_view.h"
#include "palette/coordination/views/folder_contents/folder_contents_rows_view.h"
#include "palette/coordination/views/folder_contents/folder_contents_sort_view.h"
#include "palette/coordination/views/folder_contents/folder_contents_view.h"
#include "palette/coordination/views/folder_contents_level_widget.h"

#include "support/heap_allocations.h"
#include "support/palette/coordination/folder_contents_views_fixture.h"

#include "foundation/logging/log_sink.h"
#include "foundation/observation/observe.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zelmar::test_support {
namespace {

using views::FolderContentsLevelWidget;
using Kind = FolderContentsLevelWidget::Row::Kind;

class FolderContentsViewsTest : public FolderContentsViewsFixture {
protected:
    // More files than fit in a level, in "/Many": "<name> <index>.txt".
    std::vector<FolderContentsEntry> listManyFiles(std::size_t count = 300, const std::string& name = "file") {
        // Names carry the bare index, so "file 10.txt" follows "file 9.txt" in the returned list.
        // The order on screen is the session's, and tests that need it have to ask the session.
        std::vector<FolderContentsEntry> many;
        for (std::size_t index = 0; index < count; ++index) {
            many.push_back(FolderSessions::entry("/Many/" + name + " " + std::to_string(index) + ".txt", false));
        }
        // Sets what the next session of "/Many" reads, so it has to come before the level is
        // shown.
        folders.list("/Many", many);
        return many;
    }
    // The level of `path` shown in `style`, settled: its rows, if any.
    views::FolderContentsRowsView* showRows(const std::string& path, FolderContentsStyle style) {
        // The returned pointer belongs to the level and is good until the next show(). It is null
        // when the level shows a status in place of rows.
        show(path, style);
        widget->show();
        settle();
        return view().rowsView();
    }
};

TEST_F(FolderContentsViewsTest, RowsShowTheirIconsFromTheCacheAndLoadAgainForANewGeneration) {
    show("/Work");
    widget->show();
    settle();
    const auto& file = label("/Work/b.txt");
    ASSERT_TRUE(file.loadedIcon());
    // An icon of 20 points is asked for in device pixels, rounded up: at a ratio of 1.25 that is
    // 25, at 1.33 it is 26.6 and so 27.
    EXPECT_EQ(file.loadedIcon()->request.pixelDimension,
              static_cast<std::int64_t>(std::ceil(20 * widget->devicePixelRatioF())));
    EXPECT_TRUE(showsCachedIcon(file)) << "the loaded icon, not the placeholder";

    // Copied before the cache is invalidated, because the check after it reads `loaders.back()`
    // anew. Three loads match the three entries of "/Work".
    const int loadsBefore = loaders.back()->calls;
    iconCache->invalidate();
    settle();
    EXPECT_GT(loaders.back()->calls, 0) << "a new generation loads every shown row again";
    EXPECT_EQ(loadsBefore, 3);
    EXPECT_TRUE(showsCachedIcon(label("/Work/b.txt")));
}

TEST_F(FolderContentsViewsTest, AFolderLoadedUnderOneFullFolderSettingShowsThePlaceholderUnderTheOther) {
    show("/Work");
    widget->show();
    settle();
    // The icon remembers the setting it was loaded under, here false; that record is what the
    // change below no longer matches.
    const auto& folder = label("/Work/Apps");
    ASSERT_TRUE(folder.loadedIcon());
    EXPECT_FALSE(folder.loadedIcon()->neverShowFullFolder);
    // Held: the reload the new setting starts has not finished.
    iconCache->setNeverShowFullFolder(true);
    // Drains the executor without settle(), which would let the reload finish as well, and so
    // holds the moment between the change and the new icon.
    while (executor.runUntilIdle() > 0) {
    }
    // The label is looked up again after the change. Only folders depend on the setting, so the
    // file beside it serves as the counterpart that must not flicker.
    EXPECT_TRUE(showsPlaceholder(label("/Work/Apps"))) << "the placeholder until the reload";
    EXPECT_FALSE(showsPlaceholder(label("/Work/b.txt"))) << "a file keeps its loaded icon";
    settle();
    EXPECT_TRUE(showsCachedIcon(label("/Work/Apps")));
}

TEST_F(FolderContentsViewsTest, WithoutIconLoadingRowsShowTheirKindsPlaceholderAndLoadNothing) {
    show("/Work");
    // Set before the widget becomes visible. A count of zero at the end also shows that nothing
    // had been loaded before the switch.
    presentation->setLoadsIcons(false);
    widget->show();
    settle();
    EXPECT_EQ(loaders.back()->calls, 0);
    EXPECT_FALSE(label("/Work/b.txt").iconLoadRequest());
    EXPECT_TRUE(showsPlaceholder(label("/Work/b.txt")));
}

TEST_F(FolderContentsViewsTest, AMatchRangeOutsideTheNameIsLoggedAndSkipped) {
    show("/Work");
    views::FolderContentsItemLabel label(executor, nullptr, {});
    views::FolderContentsItemLabel::Inputs inputs;
    inputs.name = "b.txt";
    // "b.txt" has five characters. The first range lies inside the name, the second starts at 3
    // and runs past the end, so exactly one message is expected.
    inputs.highlightRanges = {{0, 1}, {3, 40}};
    label.update(inputs, 1);
    // Capturing starts after update(), so the message has to come from painting, where the ranges
    // are applied.
    const LogCapture capture;
    QImage image(100, 28, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    const QWidget view;
    label.paint(painter, QRectF(0, 0, 100, 28), view);
    EXPECT_EQ(capture.messages("items"),
              std::vector<std::string>{"Could not highlight a folder contents match in b.txt"});
}

TEST_F(FolderContentsViewsTest, TheContentStateFollowsLoadingThenRowsThenEmpty) {
    // Held before the load is spawned; otherwise the first runUntilIdle() could finish the listing
    // and the loading state would never be seen.
    folders.hold("/Work");
    session = folders.session("/Work");
    spawn(executor, FolderContentsSession::load(session));
    // Runs the load as far as the held listing, where it stays suspended until release().
    executor.runUntilIdle();
    ASSERT_TRUE(session->isLoading());
    presentation = std::make_shared<FolderContentsPresentation>(FolderContentsStyle::list);
    widget = std::make_unique<FolderContentsLevelWidget>(executor, iconCache);
    widget->resize(308, 328);
    widget->setContent(session, presentation, false, actions());
    settle();
    ASSERT_NE(view().statusView(), nullptr);
    EXPECT_EQ(view().statusView()->kind(), views::FolderContentsStatusView::Kind::loading);
    EXPECT_EQ(view().rowsView(), nullptr) << "no rows while loading";
    folders.release();
    settle();
    ASSERT_NE(view().rowsView(), nullptr);
    EXPECT_EQ(view().statusView(), nullptr);
    // Loading ends and the entries arrive together. Two reports here would mean that a state
    // between them, neither loading nor filled, had been shown.
    EXPECT_EQ(reports, std::vector<std::string>{"contents"}) << "loading and the entries, in one change";

    // Cleared before each step, so every comparison shows what that one step caused. Showing the
    // search field reports "contents"; a query that removes the last row reports "contents" and
    // "filter"; a change of case sensitivity with no matches before or after reports just
    // "filter".
    reports.clear();
    session->setIsSearchVisible(true);
    settle();
    EXPECT_EQ(reports, std::vector<std::string>{"contents"});
    reports.clear();
    session->setSearchQuery("zzz");
    settle();
    EXPECT_EQ(reports, (std::vector<std::string>{"contents", "filter"}));
    ASSERT_NE(view().statusView(), nullptr);
    EXPECT_EQ(view().statusView()->text(), QStringLiteral("No matching items"));
    EXPECT_EQ(view().statusView()->symbolName(), QStringLiteral("magnifyingglass"));
    reports.clear();
    session->setIsSearchCaseSensitive(true);
    settle();
    EXPECT_EQ(reports, std::vector<std::string>{"filter"});
}

TEST_F(FolderContentsViewsTest, TheFirstRowsOfAFolderStillReadingShowInPlaceOfTheLoadingState) {
    // With `true` the folder hands over its first entry before it is held, so the session has rows
    // while it is still loading.
    folders.hold("/Work", true);
    session = folders.session("/Work");
    spawn(executor, FolderContentsSession::load(session));
    presentation = std::make_shared<FolderContentsPresentation>(FolderContentsStyle::list);
    widget = std::make_unique<FolderContentsLevelWidget>(executor, iconCache);
    widget->resize(308, 328);
    widget->setContent(session, presentation, false, actions());
    settle();
    ASSERT_TRUE(session->isLoading());
    ASSERT_NE(view().rowsView(), nullptr) << "the rows read so far show";
    EXPECT_EQ(view().statusView(), nullptr);
    // Rows without an entry, such as "Sort By", are passed over. The rows are read anew at each
    // call, so the same lambda serves before and after the release.
    const auto entryRows = [&] {
        std::vector<std::string> paths;
        for (const FolderContentsLevelWidget::Row& row : widget->rows()) {
            if (row.entry) {
                paths.push_back(row.entry->url.path());
            }
        }
        return paths;
    };
    EXPECT_EQ(entryRows(), std::vector<std::string>{"/Work/Apps"});
    folders.release();
    settle();
    // The full list replaces the partial one and does not add to it: Apps appears once among the
    // three.
    EXPECT_FALSE(session->isLoading());
    EXPECT_EQ(entryRows(), (std::vector<std::string>{"/Work/Apps", "/Work/b.txt", "/Work/notes.txt"}));
}

TEST_F(FolderContentsViewsTest, EmptyFoldersSayWhyAndShowTheFooterOfTheirLayout) {
    // One empty level: how it is shown, what is typed in its filter, and the text, symbol and
    // footer expected of it.
    struct Case {
        const char* name;
        FolderContentsStyle style;
        bool showsFooter;
        std::string query;
        QString text;
        QString symbol;
        bool listFooter;
        bool iconsFooter;
    };
    const auto list = FolderContentsStyle::list;
    const auto icons = FolderContentsStyle::icons;
    // The query tells the two reasons apart: with none the folder is empty, with any text, even
    // one space, nothing matches. The type of footer follows the style, and without footer actions
    // neither style has one.
    for (const Case& each : std::vector<Case>{
             {"list", list, true, "", "This folder is empty", "folder", true, false},
             {"icons", icons, true, "", "This folder is empty", "folder", false, true},
             {"a space is filter text", list, true, " ", "No matching items", "magnifyingglass", true, false},
             {"no footer", list, false, "", "This folder is empty", "folder", false, false},
             {"no footer in a grid", icons, false, "", "This folder is empty", "folder", false, false},
         }) {
        SCOPED_TRACE(each.name);
        show("/Empty", each.style);
        presentation->setShowsFooterActions(each.showsFooter);
        session->setSearchQuery(each.query);
        settle();
        ASSERT_NE(view().statusView(), nullptr);
        EXPECT_EQ(view().statusView()->text(), each.text);
        EXPECT_EQ(view().statusView()->symbolName(), each.symbol);
        QWidget* footer = view().statusView()->footer();
        // A dynamic_cast of null gives null, so the rows without a footer pass through the same
        // two comparisons.
        EXPECT_EQ(dynamic_cast<views::FolderContentsListFooter*>(footer) != nullptr, each.listFooter);
        auto* iconsFooter = dynamic_cast<views::FolderContentsIconsFooter*>(footer);
        EXPECT_EQ(iconsFooter != nullptr, each.iconsFooter);
        if (iconsFooter) {
            // Asked straight after the selection changes, with no settle() between: the footer has
            // to read the presentation's current state and not a stored copy.
            EXPECT_FALSE(iconsFooter->isSelected());
            presentation->setSelectedURL(session->url());
            EXPECT_TRUE(iconsFooter->isSelected());
        }
    }
}

// More entries than fit: the rows stay inside their scrolling area, above the list's footer and
// within the bubble, and scroll no further than the last row.
TEST_F(FolderContentsViewsTest, ManyRowsScrollInsideTheirAreaAboveTheFooter) {
    const std::vector<FolderContentsEntry> many = listManyFiles();
    for (const FolderContentsStyle style : {FolderContentsStyle::list, FolderContentsStyle::icons}) {
        SCOPED_TRACE(static_cast<int>(style));
        views::FolderContentsRowsView* rows = showRows("/Many", style);
        ASSERT_NE(rows, nullptr);
        // Mapped into the body's coordinates, the ones bodyRect() uses; the rows view's own
        // rectangle would start at 0, 0 and prove nothing about its place.
        const QRect area(rows->mapTo(&view(), QPoint(0, 0)), rows->size());
        // One unit of slack on each side allows for the rounding of a fractional body to whole
        // pixels.
        EXPECT_TRUE(view().bodyRect().toAlignedRect().adjusted(-1, -1, 1, 1).contains(area)) << "inside the bubble";
        if (style == FolderContentsStyle::list) {
            ASSERT_NE(view().listFooter(), nullptr);
            EXPECT_LE(area.bottom(), view().listFooter()->mapTo(&view(), QPoint(0, 0)).y()) << "above the footer";
        }
        // The second offset is far beyond any content, so scrollTo() has to stop at the end by
        // itself.
        for (const double offset : {0.0, 1e9}) {
            rows->scrollTo(offset);
            const auto shown = rows->visibleRows();
            ASSERT_FALSE(shown.empty());
            // The grid has 301 rows for 300 files, as its folder cell counts too, hence the 1
            // added to the limit.
            EXPECT_LT(shown.size(), many.size() + 1) << "only the rows in view are made";
            for (const auto& row : shown) {
                EXPECT_TRUE(row.frame.intersects(QRectF(0, 0, rows->width(), rows->height())));
            }
            // At the end the last row's bottom lies between 20 above the area's bottom edge and
            // the edge itself, which leaves room for padding under it and no more.
            if (offset > 0) {
                const auto& last = shown.back();
                EXPECT_LE(last.frame.bottom(), rows->height()) << "the last row comes fully into view";
                EXPECT_GE(last.frame.bottom(), rows->height() - 20) << "and no further";
            }
        }
    }
}

// The selection moved by the keyboard comes just into view, from wherever it was, in both
// styles; the grid's folder cell too.
TEST_F(FolderContentsViewsTest, TheSelectionScrollsJustIntoViewWhereverItMoves) {
    (void)listManyFiles();
    for (const FolderContentsStyle style : {FolderContentsStyle::list, FolderContentsStyle::icons}) {
        SCOPED_TRACE(static_cast<int>(style));
        views::FolderContentsRowsView* rows = showRows("/Many", style);
        ASSERT_NE(rows, nullptr);
        // Taken from the session, in the order shown, so that an index names a place on screen. It
        // is a reference into the session's result, so the query and the sort stay untouched while
        // it is used.
        const std::vector<FolderContentsEntry>& shown = session->refreshSearchResult().entries();
        // Searches just the rows made for the visible part; no value means that the row is out of
        // view.
        const auto frameOf = [&](const FolderContentsRowID& id) -> std::optional<QRectF> {
            for (const auto& row : rows->visibleRows()) {
                if (row.row.id() == id) {
                    return row.frame;
                }
            }
            return std::nullopt;
        };
        // Settles after each selection, because the scrolling that follows from it happens on the
        // executor and not within the setter.
        const auto select = [&](const std::optional<Url>& url) {
            presentation->setSelectedURL(url);
            settle();
        };
        struct Step {
            std::string name;
            std::optional<std::size_t> index;
            // Where the row comes: at the bottom edge, the top edge, or left where it was.
            enum class Edge { bottom, top, unmoved } edge;
        };
        // With 300 files the steps go to 299, 298, 0 and 150. Coming from above, a row stops at
        // the bottom edge; coming from below, at the top edge; 298 is already in view beside 299
        // and moves nothing. The order matters, as each step starts from the offset the one before
        // it left.
        const std::vector<Step> steps = {
            {"the last entry", shown.size() - 1, Step::Edge::bottom},
            {"the one before it", shown.size() - 2, Step::Edge::unmoved},
            {"the first entry", 0, Step::Edge::top},
            {"one in the middle", shown.size() / 2, Step::Edge::bottom},
            {"none", std::nullopt, Step::Edge::unmoved},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            const double before = rows->scrollOffset();
            select(step.index ? std::optional(shown[*step.index].url) : std::nullopt);
            // Clearing the selection has no row to find, so the offset alone is compared and the
            // frame checks are skipped.
            if (!step.index) {
                EXPECT_EQ(rows->scrollOffset(), before);
                continue;
            }
            const std::optional<QRectF> frame =
                frameOf(FolderContentsRowID::entry(session->url(), shown[*step.index].url));
            ASSERT_TRUE(frame) << "the selected row is in view";
            EXPECT_GE(frame->top(), 0);
            EXPECT_LE(frame->bottom(), rows->height());
            if (step.edge == Step::Edge::bottom) {
                EXPECT_NEAR(frame->bottom(), rows->height(), 0.5) << "just into view, from above";
            } else if (step.edge == Step::Edge::top) {
                EXPECT_NEAR(frame->top(), 0, 0.5) << "just into view, from below";
            } else {
                EXPECT_EQ(rows->scrollOffset(), before) << "a row in view scrolls nothing";
            }
        }
        if (style == FolderContentsStyle::icons) {
            // The folder's own cell comes after the last entry, and the steps above left the view
            // near the middle, so it is reached from above and stops at the bottom edge.
            select(session->url());
            const std::optional<QRectF> cell = frameOf(FolderContentsRowID::openInFinder(session->url()));
            ASSERT_TRUE(cell) << "the grid's folder cell comes into view";
            EXPECT_NEAR(cell->bottom(), rows->height(), 0.5);
        }
    }
}

// Moving the selection a row costs the views no more in a huge folder than in a small one: they
// find the row from where the selection was and neither copy nor walk the folder's list. Counted
// as the main thread's allocations, from the first row to the one just below those in view; the
// names are too long to be kept inside a string, so that every copy of an entry counts.
TEST_F(FolderContentsViewsTest, MovingTheSelectionCostsNoMoreInAHugeFolder) {
    for (const FolderContentsStyle style : {FolderContentsStyle::list, FolderContentsStyle::icons}) {
        SCOPED_TRACE(static_cast<int>(style));
        std::vector<std::size_t> costs;
        // The small folder goes first, so `costs.front()` is the measure that `costs.back()`, for
        // a hundred times the files, is held against.
        for (const std::size_t count : {300, 30'000}) {
            SCOPED_TRACE(count);
            (void)listManyFiles(count, "a file with a long name");
            views::FolderContentsRowsView* rows = showRows("/Many", style);
            ASSERT_NE(rows, nullptr);
            const std::vector<FolderContentsEntry>& shown = session->refreshSearchResult().entries();
            ASSERT_EQ(shown.size(), count);
            // The first row is selected and settled before counting starts, so what showing the
            // folder and making its first rows cost is not counted.
            presentation->setSelectedURL(shown.front().url);
            settle();
            // The view is at the top, so the number of visible rows is also the index of the first
            // one below them: with rows 0 to 11 in view, 12 is the next.
            const std::size_t below = rows->visibleRows().size();
            const double before = rows->scrollOffset();
            {
                // Counts from its construction, so the block keeps the scope to the selection and
                // its settling; the count is read before the vector grows to hold it.
                const HeapAllocations counted;
                presentation->setSelectedURL(shown[below].url);
                settle();
                costs.push_back(counted.count());
            }
            // Confirms that the measured step did scroll; a move within the visible rows would be
            // cheaper and would not test the search for the row.
            EXPECT_GT(rows->scrollOffset(), before) << "the row scrolled into view";
        }
        EXPECT_GT(costs.front(), 0u) << "the step is counted";
        // The 32 is a fixed allowance that does not grow with the folder. One copy of the large
        // list would cost at least 30,000 allocations for the names alone.
        EXPECT_LE(costs.back(), costs.front() + 32) << "a hundred times the entries, the same work";
    }
}

TEST_F(FolderContentsViewsTest, TheListPublishesItsSortRowAndTheGridHasAHeaderInstead) {
    show("/Work");
    EXPECT_EQ(view().header(), nullptr);
    ASSERT_FALSE(sortMenuFrames.empty());
    // The latest frame published is the one that counts, as earlier layouts may have published
    // others.
    const Rect frame = sortMenuFrames.back();
    const auto rows = widget->rows();
    const auto sortBy =
        std::find_if(rows.begin(), rows.end(), [](const auto& row) { return row.kind == Kind::sortBy; });
    ASSERT_NE(sortBy, rows.end());
    // Built from the row's position and size, which are in the level widget's coordinates, so the
    // published frame has to be in those as well and not in the rows view's.
    EXPECT_EQ(frame, Rect(sortBy->frame.x(), sortBy->frame.y(), sortBy->frame.width(), sortBy->frame.height()))
        << "in the popup's own coordinates";
    EXPECT_GE(frame.minY(), view().bodyRect().top());

    // Emptied first, so that any frame found afterwards could only have come from the grid.
    sortMenuFrames.clear();
    show("/Work", FolderContentsStyle::icons);
    EXPECT_TRUE(sortMenuFrames.empty()) << "no Sort By row in the grid";
    ASSERT_NE(view().header(), nullptr);
    // Without a parent folder's title there is nowhere to go back to; setting the title adds the
    // button and names the folder in its tooltip.
    EXPECT_EQ(view().header()->backButton(), nullptr);
    presentation->setParentFolderTitle("Home");
    settle();
    ASSERT_NE(view().header()->backButton(), nullptr);
    EXPECT_EQ(view().header()->backButton()->toolTip(), QStringLiteral("Back to Home"));
    const auto cells = widget->rows();
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells.back().kind, Kind::openFolder) << "the grid ends with the folder's own cell";
}

TEST_F(FolderContentsViewsTest, TheHeadersSortChoicesKeepOrFlipTheDirection) {
    show("/Work", FolderContentsStyle::icons);
    views::FolderContentsHeaderView& header = *view().header();
    int notified = 0;
    // Whatever the first lambda reads is watched, and the second runs when that changes. The
    // handle has to stay in scope, since the watching ends with it.
    const ObservationHandle watching = observe(
        executor, [this] { (void)session->sortState().settings(); }, [&notified] { ++notified; });
    header.choose(FolderContentsSortOption{FolderContentsSortField::name});
    settle();
    // Checked after settle(), because notifications are delivered through the executor; before it,
    // zero would prove nothing.
    EXPECT_EQ(notified, 0) << "the current field again changes nothing";
    // A new field keeps the direction and the reverse entry flips it: size, then reverse, gives
    // size reversed, and a second reverse gives size in the forward direction again.
    header.choose(FolderContentsSortOption{FolderContentsSortField::size});
    header.choose(FolderContentsSortOption::reverse());
    EXPECT_EQ(session->sortState().settings(), (FolderContentsSortSettings{FolderContentsSortField::size, true}));
    header.choose(FolderContentsSortOption::reverse());
    EXPECT_EQ(session->sortState().settings(), (FolderContentsSortSettings{FolderContentsSortField::size, false}));
}

TEST_F(FolderContentsViewsTest, TheSortMenuMarksTheFieldAndTheDirectionAndHighlightsTheSelection) {
    session = folders.session("/Work");
    presentation = std::make_shared<FolderContentsPresentation>(FolderContentsStyle::list);
    presentation->setArrowEdge(std::nullopt);
    widget = std::make_unique<FolderContentsLevelWidget>(executor, iconCache);
    // A height of 90 is too little for the menu's seven entries, so the last one, the reverse
    // entry, starts out of view and selecting it has to scroll.
    widget->resize(208, 90);
    widget->setContent(session, presentation, true, actions());
    session->sortState().setSettings({FolderContentsSortField::size, true});
    presentation->setSelectedSortOption(FolderContentsSortOption::reverse());
    settle();
    views::FolderContentsSortView& menu = *widget->sortView();
    std::vector<std::string> marked;
    std::vector<std::string> highlighted;
    for (const auto& row : menu.rows()) {
        // The reverse entry has no field, so the optional is read just for the others.
        const std::string name = row.option.isReverse() ? "reverse" : std::string(rawValue(*row.option.field));
        if (row.isMarked) {
            marked.push_back(name);
        }
        if (row.isHighlighted) {
            highlighted.push_back(name);
        }
    }
    // Marks follow the session's settings, here two at once, and the highlight follows the
    // presentation's selection.
    EXPECT_EQ(marked, (std::vector<std::string>{"size", "reverse"}));
    EXPECT_EQ(highlighted, std::vector<std::string>{"reverse"});
    EXPECT_GT(menu.scrollOffset(), 0) << "the selection below the visible part came into view";
    // Kept so that clearing the selection can be compared with it: the menu stays where it is and
    // does not jump back to the top.
    const double scrolled = menu.scrollOffset();
    presentation->setSelectedSortOption(std::nullopt);
    settle();
    EXPECT_EQ(menu.scrollOffset(), scrolled) << "no selection scrolls nothing";

    const auto rows = widget->rows();
    // The row's frame is in the level's coordinates while the event needs those of the view that
    // draws the row, hence the mapping. The last row is the reverse entry.
    const QPointF at = rows.back().view->mapFrom(widget.get(), rows.back().frame.center().toPoint());
    QMouseEvent press(QEvent::MouseButtonPress, at, rows.back().view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(rows.back().view, &press);
    // The press alone makes the choice; no release is sent.
    EXPECT_EQ(chosen, std::vector<FolderContentsSortOption>{FolderContentsSortOption::reverse()});
    EXPECT_EQ(session->sortState().settings(), (FolderContentsSortSettings{FolderContentsSortField::size, true}))
        << "the menu changes nothing itself";
}

TEST_F(FolderContentsViewsTest, WithReducedTransparencyTheBubbleIsOpaque) {
    show("/Empty");
    for (const bool reduced : {false, true}) {
        // A level of its own for each setting, as the value is given at construction. Both share
        // the session and presentation of the "/Empty" level shown before.
        FolderContentsLevelWidget level(executor, iconCache, reduced);
        level.resize(308, 328);
        level.setContent(session, presentation, false, actions());
        QImage image(level.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels. Starting from transparent, the alpha read below is
        // what the level itself painted.
        image.fill(Qt::transparent);
        level.render(&image);
        const QPoint inside = level.bodyRect().center().toPoint() + QPoint(0, 60);
        // The two have to be equal, so the bubble must be opaque with reduced transparency and
        // must let something through without it.
        EXPECT_EQ(image.pixelColor(inside).alpha() == 255, reduced) << reduced;
        EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0) << "the outer inset stays clear";
    }
}

TEST_F(FolderContentsViewsTest, AFilterFieldTornDownReportsNothingAndItsLateFocusUpdateDoesNothing) {
    std::vector<std::string> queries;
    QWidget window;
    window.resize(200, 40);
    window.show();
    // The window is the field's parent and would delete it, but the test deletes it earlier
    // itself; Qt then takes it off the parent, so it is not deleted twice.
    auto* field = new views::FolderContentsNativeFilterField(executor, &window);
    views::FolderContentsNativeFilterField::Callbacks callbacks;
    // Holds `queries` by reference. That vector is declared before the window and so outlives the
    // field and its callbacks.
    callbacks.onQueryChanged = [&queries](const std::string& query) { queries.push_back(query); };
    field->apply("", false, callbacks);
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(field, &typed);
    EXPECT_EQ(queries, std::vector<std::string>{"a"});
    // After this the field still exists and still gets key events, but its callbacks must stay
    // silent: "b" is typed and the list keeps just "a".
    field->dismantle();
    QKeyEvent late(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    QCoreApplication::sendEvent(field, &late);
    EXPECT_EQ(queries, std::vector<std::string>{"a"}) << "nobody hears a field torn down";

    field->apply("", true, {});
    ASSERT_TRUE(field->hasScheduledFocusUpdate());
    // A second request while the first focus update is still waiting, so the deletion below also
    // covers repeated calls.
    field->apply("", true, {});
    // Deleted with the focus update still queued; runUntilIdle() then gives that update its turn.
    // The test passes when the update finds the field gone and leaves it alone.
    delete field;
    executor.runUntilIdle();
}

// Without an arrow 8 is added each way: 300 by 208 becomes 308 by 216. The arrow adds 7 more along
// its own axis, so a leading one gives 315 by 216 and a bottom one 308 by 223.
TEST(FolderContentsBubbleTest, TheViewMeasuresTheContentWithTheArrowAndTheInset) {
    EXPECT_EQ(views::FolderContentsView::size({300, 208}, BubbleArrowEdge::leading), (Size{315, 216}));
    EXPECT_EQ(views::FolderContentsView::size({300, 208}, BubbleArrowEdge::bottom), (Size{308, 223}));
    EXPECT_EQ(views::FolderContentsView::size({300, 208}, std::nullopt), (Size{308, 216}));
}

// The grid's radius is 8. The list's values fit half the height less 1, kept between 0 and 15:
// height 20 gives 9, heights 40 and 208 reach the limit of 15, and height 1 would give -0.5 and
// ends at 0.
TEST(FolderContentsFilterFieldTest, TheCornersFollowTheStyleAndTheContentHeight) {
    using views::FolderContentsFilterField;
    EXPECT_EQ(FolderContentsFilterField::cornerRadius(FolderContentsStyle::icons, {300, 40}), 8);
    EXPECT_EQ(FolderContentsFilterField::cornerRadius(FolderContentsStyle::list, {300, 40}), 15);
    EXPECT_EQ(FolderContentsFilterField::cornerRadius(FolderContentsStyle::list, {300, 208}), 15);
    EXPECT_EQ(FolderContentsFilterField::cornerRadius(FolderContentsStyle::list, {300, 20}), 9);
    EXPECT_EQ(FolderContentsFilterField::cornerRadius(FolderContentsStyle::list, {300, 1}), 0);
}

} // namespace
} // namespace zelmar::test_support
