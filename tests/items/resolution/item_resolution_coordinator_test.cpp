/*
 * Drives the resolution of palette items through the item store. A request begins a pass or joins
 * the running one, operations resolve items on the background executor, and their results return
 * on the main executor, where they are published as progress, saved to the palette store and
 * finally delivered. The tests step both executors by hand: one background step ends an operation,
 * and running the main executor takes its result and starts the next. That makes each interleaving
 * exact. The last test uses a real concurrent queue instead.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/async/executors/concurrent_queue.h"
#include "support/items/item_store_fixture.h"

#include <algorithm>
#include <chrono>
#include <latch>
#include <thread>

namespace zelmar::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using D = ItemResolutionDiagnostics;

// Adds to the store fixture the ways to read the disk's recorded events and to make items in bulk.
// The disk's events are read under its mutex.
class ItemResolutionPassTest : public ItemStoreTest {
protected:
    // Lists how each request for an item was admitted, in the order recorded: as new work, shared
    // with a running operation, or as a follow-up to one.
    std::vector<D::Admission> admissions() const {
        std::vector<D::Admission> found;
        std::lock_guard lock(disk_.mutex);
        for (const auto& event : disk_.events) {
            if (const auto* associated = std::get_if<D::Associated>(&event.value)) {
                found.push_back(associated->admission);
            }
        }
        return found;
    }
    // Counts the recorded events whose variant holds exactly this type.
    template <typename Event> std::size_t count() const {
        std::lock_guard lock(disk_.mutex);
        return static_cast<std::size_t>(std::count_if(disk_.events.begin(), disk_.events.end(), [](const auto& event) {
            return std::holds_alternative<Event>(event.value);
        }));
    }
    // Fetched anew on each call, because several tests replace itemStore_ and a kept reference
    // would dangle.
    ItemResolutionCoordinator& coordinator() { return itemStore_->resolution(); }
    // Items `first` … `first + count - 1` at "/Users/alex/<number>", bookmarked on a local volume.
    std::vector<PaletteItem> localItems(int first, int count) {
        // The number gives both the item's identifier and its file name, so localItems(10, 2)
        // makes items 10 and 11. Palettes used in one test need ranges that do not overlap.
        std::vector<PaletteItem> items;
        for (int number = first; number < first + count; ++number) {
            PaletteItem item = fileItem(number, "/Users/alex/" + std::to_string(number));
            item.bookmark = test_support::bookmarkOf(item.path);
            items.push_back(item);
        }
        return items;
    }
    // Items `first` … `first + count - 1` at "/Users/alex/<number>", each moved into
    // "/Users/alex/Archive": its resolution saves the new path.
    std::vector<PaletteItem> movedItems(int first, int count) {
        std::vector<PaletteItem> items;
        for (int number = first; number < first + count; ++number) {
            const std::string moved = "/Users/alex/Archive/" + std::to_string(number);
            disk_.paths.insert(moved);
            // The bookmark's content is the number as text, and this entry maps it to the new
            // place. Item 10 is stored at "/Users/alex/10", and its bookmark "10" resolves to
            // "/Users/alex/Archive/10".
            disk_.resolving.insert_or_assign(std::to_string(number),
                                             platform::BookmarkResolution{Url::fileURL(moved), false});
            PaletteItem item = fileItem(number, "/Users/alex/" + std::to_string(number));
            item.bookmark = test_support::bookmarkOf(std::to_string(number));
            items.push_back(item);
        }
        return items;
    }
};

TEST_F(ItemResolutionPassTest, AnUnknownPaletteGivesAnEmptyListAndAPaletteOfDividersCompletesAtOnce) {
    // An empty list is a result. A request whose pass was replaced, cancelled or stopped gets no
    // list at all, which the other tests check as nullopt.
    EXPECT_EQ(request(uuidNumber(77))->results, ItemStore::Results{});
    const auto palette =
        addPalette(1, {PaletteItem::makeDivider(uuidNumber(10)), PaletteItem::makeTrash(uuidNumber(11))});
    const auto outcome = request(palette.id);
    // Delivered without running either executor, because neither a divider nor the trash has
    // anything to resolve.
    EXPECT_TRUE(outcome->delivered);
    EXPECT_EQ(outcome->results, ItemStore::Results{});
    EXPECT_EQ(outcome->completions.size(), 1u);
}

TEST_F(ItemResolutionPassTest, ResultsComeBackInPaletteOrderWithProgressOnTheWay) {
    const auto palette = addPalette(1, {fileItem(10, "/Users/alex/A.txt"), PaletteItem::makeDivider(uuidNumber(11)),
                                        fileItem(12, "/Users/alex/B.txt")});
    const auto outcome = request(palette.id);
    EXPECT_FALSE(outcome->delivered);
    EXPECT_EQ(coordinator().generation(palette.id), 1u);
    // Ends exactly one of the two operations, and the main executor then takes and publishes its
    // result.
    background_.runOne();
    main_.runUntilIdle();
    ASSERT_EQ(outcome->progress.size(), 2u) << "what the pass began with, then its first result";
    EXPECT_EQ(outcome->progress[1].size(), 1u);
    settle();
    ASSERT_TRUE(outcome->results.has_value());
    EXPECT_THAT(paths(*outcome->results), ElementsAre("/Users/alex/A.txt", "/Users/alex/B.txt"));
    // The last result adds no progress: it arrives with the completion, which carries the whole
    // list.
    EXPECT_EQ(outcome->progress.size(), 2u);
    EXPECT_EQ(outcome->completions.size(), 1u);
}

// Each running resolution reads its item's files through the file reads, on the background
// executor, and its answer is the item's result.
TEST_F(ItemResolutionPassTest, EachResolutionReadsItsItemsFilesThroughTheFileReads) {
    // Notes the path and then calls through, so the resolution itself is unchanged. The method is
    // const in the interface, hence the mutable list.
    struct RecordedReads final : ItemFileReads {
        ItemResolution resolving(const PaletteItem& item,
                                 const std::function<ItemResolution()>& resolve) const override {
            paths.push_back(item.path);
            return resolve();
        }
        mutable std::vector<std::string> paths;
    };
    const auto reads = std::make_shared<RecordedReads>();
    fileReads_ = reads;
    // The store is made again after fileReads_ is set, so that the new one gets these reads.
    itemStore_ = makeItemStore();
    const auto palette = addPalette(1, {fileItem(10, "/Users/alex/A.txt"), fileItem(12, "/Users/alex/B.txt")});
    const auto outcome = request(palette.id);
    EXPECT_TRUE(reads->paths.empty()) << "nothing was read on the main executor";
    settle();
    ASSERT_TRUE(outcome->results.has_value());
    EXPECT_THAT(paths(*outcome->results), ElementsAre("/Users/alex/A.txt", "/Users/alex/B.txt"));
    // The order of the reads is left open; only the results have to follow the palette.
    EXPECT_THAT(reads->paths, UnorderedElementsAre("/Users/alex/A.txt", "/Users/alex/B.txt"));
}

// Each publication hands the palette its whole list, which it lays out and draws again.
TEST_F(ItemResolutionPassTest, ResultsThatArriveInOneTurnArePublishedOnceAndTheLastOneAtOnce) {
    const auto palette = addPalette(1, localItems(10, 4));
    const auto outcome = request(palette.id);
    // The one publication so far is what the pass began with, before any result.
    ASSERT_EQ(outcome->progress.size(), 1u);
    // Both running operations end before the main thread takes their results.
    background_.runUntilIdle();
    main_.runUntilIdle();
    ASSERT_EQ(outcome->progress.size(), 2u);
    EXPECT_EQ(outcome->progress[1].size(), 2u);
    // The last two: the first waits for a publication, which the last one makes at once, alone.
    background_.runUntilIdle();
    main_.runUntilIdle();
    EXPECT_EQ(outcome->progress.size(), 2u);
    ASSERT_EQ(outcome->completions.size(), 1u);
    EXPECT_EQ(outcome->completions[0].size(), 4u);
    EXPECT_TRUE(outcome->results.has_value());
    // The publication that the third result was waiting for leaves no work behind once the
    // completion has overtaken it.
    EXPECT_TRUE(main_.isIdle() && background_.isIdle());
}

// Results come one a turn: on the clock, a publication gathers what came since the last one, and a
// longer palette, which takes longer to lay out and draw, gathers for longer.
TEST_F(ItemResolutionPassTest, ResultsArePublishedAtMostOnceAnIntervalThatGrowsWithThePalette) {
    // With a clock, publications are spaced by time and not only by turn. The interval for six
    // items serves as the yardstick for both palettes.
    itemStore_ = makeItemStore(&clock_);
    const Duration shortInterval = ItemResolutionCoordinator::progressInterval(6);
    int number = 0;
    for (const int count : {6, 150}) {
        SCOPED_TRACE(count);
        ++number;
        // Items start at 10000 for the first palette and at 20000 for the second, so the 150 of
        // the latter meet none of the former.
        const auto palette = addPalette(number, localItems(10000 * number, count));
        const auto outcome = request(palette.id);
        const auto resolveOne = [this] {
            background_.runOne();
            main_.runUntilIdle();
        };
        resolveOne();
        ASSERT_EQ(outcome->progress.size(), 2u) << "the first result since none is published in its turn";
        // These two results fall within the interval after the first publication, so they wait for
        // the next one.
        resolveOne();
        resolveOne();
        // Stops one millisecond short of the short interval, where neither palette may publish.
        // The next millisecond completes it, and only the palette of six publishes.
        clock_.advance(shortInterval - std::chrono::milliseconds(1), main_);
        EXPECT_EQ(outcome->progress.size(), 2u);
        clock_.advance(std::chrono::milliseconds(1), main_);
        EXPECT_EQ(outcome->progress.size(), count == 6 ? 3u : 2u) << "the longer palette gathers for longer";
        // Adds what the longer interval has beyond the short one. For six items that is zero and
        // the third publication is already there; for 150 it brings that publication, with the
        // same three results.
        clock_.advance(ItemResolutionCoordinator::progressInterval(count) - shortInterval, main_);
        ASSERT_EQ(outcome->progress.size(), 3u);
        EXPECT_EQ(outcome->progress[2].size(), 3u);
        settle();
        EXPECT_EQ(outcome->progress.size(), 3u) << "the last result is published at once, alone";
        ASSERT_EQ(outcome->completions.size(), 1u);
        EXPECT_EQ(outcome->completions[0].size(), static_cast<std::size_t>(count));
        // The next palette's first result comes long after this one's last publication.
        clock_.advance(std::chrono::seconds(1), main_);
    }
}

TEST_F(ItemResolutionPassTest, AnUnforcedSecondRequestJoinsAndBothReceiveTheSameResults) {
    const auto palette = addPalette(1, {fileItem(10, "/Users/alex/A.txt")});
    const auto first = request(palette.id);
    // The second request asks for nothing beyond the running pass, so it joins: the generation
    // stays 1 and the item is resolved once for both.
    const auto second = request(palette.id);
    EXPECT_EQ(coordinator().generation(palette.id), 1u);
    settle();
    ASSERT_TRUE(first->results && second->results);
    EXPECT_EQ(*first->results, *second->results);
    EXPECT_THAT(admissions(), ElementsAre(D::Admission::new_, D::Admission::shared));
    EXPECT_EQ(disk_.completed().size(), 1u);
}

TEST_F(ItemResolutionPassTest, AForcedRequestSupersedesTheRunningPassAndFollowsUpItsItem) {
    const auto palette = addPalette(1, {fileItem(10, "/Users/alex/A.txt")});
    const auto first = request(palette.id);
    const auto forced = request(palette.id, true);
    // The first request is answered with nothing as soon as it is superseded, before either
    // executor runs.
    EXPECT_TRUE(first->delivered);
    EXPECT_EQ(first->results, std::nullopt);
    EXPECT_EQ(count<D::Discarded>(), 1u);
    // The running resolution is not interrupted. The forced request queues a follow-up behind it,
    // which becomes attempt 2 once the first run ends and its result is dropped.
    EXPECT_THAT(admissions(), ElementsAre(D::Admission::new_, D::Admission::followUp));
    settle();
    ASSERT_TRUE(forced->results.has_value());
    // The running resolution was dropped and the item resolved a second time.
    EXPECT_EQ(disk_.completed().size(), 2u);
    EXPECT_EQ(disk_.completed().back().context.attempt, 2);
}

TEST_F(ItemResolutionPassTest, AnOperationsTaskIsLetGoWhenItEndsButAFollowUpKeepsItsOwn) {
    const auto palette = addPalette(1, localItems(10, 2));
    request(palette.id);
    EXPECT_EQ(coordinator().operationTaskCount(), 2u) << "one per running operation";
    // Forces item 10 only. Item 11 keeps its running operation, so three resolutions complete in
    // the end: item 10 twice and item 11 once.
    const auto forced = request(palette.id, true, std::set<Uuid>{uuidNumber(10)});
    background_.runOne();
    main_.runUntilIdle();
    ASSERT_EQ(disk_.completed().size(), 1u);
    ASSERT_EQ(disk_.completed()[0].path, "/Users/alex/10");
    // The first run of item 10 started its follow-up under the same operation as it ended.
    EXPECT_EQ(coordinator().runningOperationCount(), 2u);
    EXPECT_EQ(coordinator().operationTaskCount(), 2u) << "the follow-up's task is held while it runs";
    settle();
    ASSERT_TRUE(forced->results.has_value());
    EXPECT_EQ(disk_.completed().size(), 3u);
    EXPECT_EQ(coordinator().operationTaskCount(), 0u);
}

// A pass that replaces another refreshes what both asked for: a later request joins it exactly
// when the merged refresh set covers what that request asks.
TEST_F(ItemResolutionPassTest, AReplacingPassRefreshesWhatBothRequestsAskedFor) {
    using Offsets = std::optional<std::set<int>>;
    // An absent set means every item, while an empty set would mean none.
    const struct {
        const char* name;
        Offsets first;
        Offsets second;
        Offsets joining;
        bool joins;
    } cases[] = {
        {"two sets: their union", std::set{0}, std::set{1}, std::set{0, 1}, true},
        {"two sets: nothing beyond their union", std::set{0}, std::set{1}, std::set{0, 2}, false},
        {"every item, then a set: every item", std::nullopt, std::set{1}, std::nullopt, true},
        {"a set, then every item: every item", std::set{0}, std::nullopt, std::nullopt, true},
    };
    int number = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ++number;
        // Items 10n, 10n + 1 and 10n + 2 of palette n, each with a result to reuse.
        const auto items = [number](const Offsets& offsets) -> std::optional<std::set<Uuid>> {
            if (!offsets) {
                return std::nullopt;
            }
            std::set<Uuid> ids;
            for (const int offset : *offsets) {
                ids.insert(uuidNumber(10 * number + offset));
            }
            return ids;
        };
        std::vector<PaletteItem> stored;
        for (int offset = 0; offset < 3; ++offset) {
            stored.push_back(fileItem(10 * number + offset, "/Users/alex/" + std::to_string(10 * number + offset)));
        }
        const auto palette = addPalette(number, stored);
        ItemStore::Results reusable;
        for (const PaletteItem& item : palette.items) {
            reusable.push_back(ResolvedItem{item, Url::fileURL(item.path)});
        }
        // The first request starts a pass, the second replaces it, and the third is unforced, so
        // it alone shows what the second pass covers. With sets {0} and {1} the pass refreshes {0,
        // 1}: asking for {0, 1} joins it, but asking for {0, 2} needs item 2 as well and starts
        // another pass.
        request(palette.id, true, items(test.first), reusable);
        const auto second = request(palette.id, true, items(test.second), reusable);
        // Read after the second request and before the third, so a change in it can only come from
        // the third.
        const std::uint64_t generation = coordinator().generation(palette.id);
        const auto joining = request(palette.id, false, items(test.joining), reusable);
        EXPECT_EQ(coordinator().generation(palette.id) == generation, test.joins);
        EXPECT_EQ(second->delivered, !test.joins) << "a request that does not join replaces the pass";
        settle();
        EXPECT_TRUE(joining->results.has_value());
    }
}

TEST_F(ItemResolutionPassTest, AReplacedPassKeepsWhatItHadUnlessTheForcedRequestAsksForItAgain) {
    const struct {
        const char* name;
        bool forcesTheFinishedItem;
        std::ptrdiff_t resolutionsOfIt;
    } cases[] = {{"outside the forced set", false, 1}, {"in the forced set", true, 2}};
    int number = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ++number;
        const std::vector<PaletteItem> stored = localItems(10 * number, 2);
        const auto palette = addPalette(number, stored);
        const auto first = request(palette.id);
        // One step ends the first item's operation and leaves the second item's running, so the
        // replacement meets one finished and one running item.
        background_.runOne();
        main_.runUntilIdle();
        ASSERT_EQ(first->progress.back().size(), 1u) << "the first item was published into the first pass";
        // Left empty, the set still makes a forced request that replaces the pass, but it asks for
        // no item again.
        std::set<Uuid> forcedSet;
        if (test.forcesTheFinishedItem) {
            forcedSet.insert(stored[0].id);
        }
        const auto forced = request(palette.id, true, forcedSet);
        EXPECT_TRUE(first->delivered);
        settle();
        ASSERT_TRUE(forced->results.has_value());
        EXPECT_THAT(paths(*forced->results), ElementsAre(stored[0].path, stored[1].path));
        const auto done = disk_.completed();
        const auto resolutionsOf = [&done](const PaletteItem& item) {
            return std::count_if(done.begin(), done.end(),
                                 [&item](const auto& each) { return each.path == item.path; });
        };
        // Outside the forced set the finished result is carried over and counts one resolution; in
        // the set the item is resolved afresh, which makes two.
        EXPECT_EQ(resolutionsOf(stored[0]), test.resolutionsOfIt);
        EXPECT_EQ(resolutionsOf(stored[1]), 1) << "the running item is shared, not followed up";
    }
}

TEST_F(ItemResolutionPassTest, AnEditWhileAPassRunsGivesEveryWaiterNothingAndPublishesNothing) {
    const auto palette = addPalette(1, {fileItem(10, "/Users/alex/A.txt"), fileItem(11, "/Users/alex/B.txt")});
    const auto outcome = request(palette.id);
    // Taken before the edit, to show afterwards that the abandoned pass published nothing more.
    const std::size_t progressBefore = outcome->progress.size();
    // Removing an item makes the pass out of date: the waiter gets nothing, and the generation
    // goes from 1 to 2 although nobody made a new request.
    itemStore_->removeItem(uuidNumber(11), palette.id);
    main_.runUntilIdle();
    EXPECT_TRUE(outcome->delivered);
    EXPECT_EQ(outcome->results, std::nullopt);
    EXPECT_EQ(coordinator().generation(palette.id), 2u);
    settle();
    EXPECT_EQ(outcome->progress.size(), progressBefore);
    EXPECT_TRUE(outcome->completions.empty());
}

TEST_F(ItemResolutionPassTest, CancellingOneOfTwoWaitersLeavesTheOtherToComplete) {
    const auto palette = addPalette(1, {fileItem(10, "/Users/alex/A.txt")});
    const auto first = request(palette.id);
    const auto second = request(palette.id);
    // The handles are kept in the order of the requests, so this one belongs to the first. Its
    // waiter ends with nothing, and the shared pass goes on for the second.
    handles_[0].cancel();
    main_.runUntilIdle();
    EXPECT_TRUE(first->delivered);
    EXPECT_EQ(first->results, std::nullopt);
    EXPECT_EQ(count<D::Cancelled>(), 1u);
    settle();
    EXPECT_TRUE(second->results.has_value());
}

TEST_F(ItemResolutionPassTest, ReusedResultsDifferingOnlyInPresentationAreKeptWithTheCurrentItem) {
    PaletteItem a = fileItem(10, "/Users/alex/A.txt");
    PaletteItem b = fileItem(11, "/Users/alex/B.txt");
    const auto palette = addPalette(1, {a, b});
    // The old result for A differs from the palette's item in its icon style only, so it is
    // reused, but with the palette's current item in place of the old one.
    ResolvedItem oldA{palette.items[0], Url::fileURL(a.path)};
    oldA.item.edit().folderIconStyle = FolderIconStyle::empty;
    ResolvedItem oldB{palette.items[1], Url::fileURL(b.path)};
    // A different path means that the old result for B says nothing about the current item, so it
    // is thrown away.
    oldB.item.edit().path = "/Users/alex/Elsewhere.txt";
    // The empty set asks to refresh nothing, so the single resolution that follows is B's, for
    // want of a usable result.
    const auto outcome = request(palette.id, false, std::set<Uuid>{}, {oldA, oldB});
    ASSERT_EQ(outcome->progress.size(), 1u);
    EXPECT_EQ(outcome->progress[0].size(), 1u);
    EXPECT_EQ(outcome->progress[0][0].item, palette.items[0]);
    settle();
    EXPECT_EQ(disk_.completed().size(), 1u);
}

// Each store update of a palette copies and checks its every item and lays the palette out again:
// the results one publication carries are stored in one, before it.
TEST_F(ItemResolutionPassTest, TheSavesOfTheResultsPublishedTogetherAreStoredInOneUpdate) {
    itemStore_ = makeItemStore(&clock_);
    const std::vector<PaletteItem> items = movedItems(10, 6);
    const auto palette = addPalette(1, items);
    const auto outcome = request(palette.id);
    const auto resolveOne = [this] {
        background_.runOne();
        main_.runUntilIdle();
    };
    // Taken once the palette is added and the request is made, so only the saves of results are
    // counted from here.
    const std::uint64_t start = store_->palettesRevision();
    resolveOne();
    ASSERT_EQ(outcome->progress.size(), 2u);
    EXPECT_EQ(store_->palettesRevision() - start, 1u) << "the first result is published and stored at once";
    for (int result = 0; result < 3; ++result) {
        resolveOne();
    }
    EXPECT_EQ(store_->palettesRevision() - start, 1u) << "results waiting for their publication are not stored yet";
    clock_.advance(ItemResolutionCoordinator::progressInterval(items.size()), main_);
    ASSERT_EQ(outcome->progress.size(), 3u);
    // A publication carries the whole list so far: the first result and the three that waited.
    ASSERT_EQ(outcome->progress[2].size(), 4u);
    EXPECT_EQ(store_->palettesRevision() - start, 2u) << "three results published together, one update";
    const PaletteConfiguration stored = *store_->palette(palette.id);
    for (const auto& result : outcome->progress[2]) {
        const Uuid id = result.item->id;
        const auto item =
            std::find_if(stored.items.begin(), stored.items.end(), [&](const PaletteItem& x) { return x.id == id; });
        ASSERT_NE(item, stored.items.end());
        EXPECT_EQ(result.item, *item) << "a result is the item as stored";
        EXPECT_TRUE(result.item->path.starts_with("/Users/alex/Archive/"));
    }
    settle();
    ASSERT_EQ(outcome->completions.size(), 1u);
    EXPECT_EQ(store_->palettesRevision() - start, 3u) << "the last two, published together at the end";
    const PaletteConfiguration settled = *store_->palette(palette.id);
    for (const PaletteItem& item : settled.items) {
        EXPECT_TRUE(item.path.starts_with("/Users/alex/Archive/")) << item.path;
    }
}

// A start resolves and saves every item of every palette: finding each palette and item by its
// identifier, in the store, the saves and the passes, costs no walk of the palettes or the items.
TEST_F(ItemResolutionPassTest, AStartsLookupsOfPalettesAndItemsAreLinearInThem) {
    struct Case {
        int palettes;
        int itemsEach;
    };
    for (const Case test : {Case{1, 1000}, Case{300, 2}}) {
        SCOPED_TRACE(std::to_string(test.palettes) + " palettes of " + std::to_string(test.itemsEach));
        itemStore_ = makeItemStore(&clock_);
        std::vector<PaletteConfiguration> palettes;
        for (int number = 0; number < test.palettes; ++number) {
            // Palette numbers start at 100000, clear of the item numbers, which stay below 1000.
            PaletteConfiguration palette = makePalette(100000 + number);
            palette.items = movedItems(number * test.itemsEach, test.itemsEach);
            palettes.push_back(std::move(palette));
        }
        store_->setPalettes(palettes);
        main_.runUntilIdle();
        // Read after the palettes are stored and the main executor is idle, so that setting up
        // does not count as lookups.
        const std::uint64_t before = coordinator().lookupSteps();
        std::vector<std::shared_ptr<RequestOutcome>> outcomes;
        for (const PaletteConfiguration& palette : palettes) {
            outcomes.push_back(request(palette.id));
        }
        // Two resolutions run at a time: every turn ends two and starts the next two.
        while (!background_.isIdle() || !main_.isIdle()) {
            background_.runUntilIdle();
            main_.runUntilIdle();
        }
        const int items = test.palettes * test.itemsEach;
        // A walk for each would take about items * items / 2 steps.
        EXPECT_LT(coordinator().lookupSteps() - before, 40u * static_cast<std::uint64_t>(items));
        for (std::size_t index = 0; index < palettes.size(); ++index) {
            ASSERT_TRUE(outcomes[index]->results);
            EXPECT_EQ(outcomes[index]->results->size(), static_cast<std::size_t>(test.itemsEach));
            const PaletteConfiguration stored = *store_->palette(palettes[index].id);
            for (const PaletteItem& item : stored.items) {
                EXPECT_TRUE(item.path.starts_with("/Users/alex/Archive/")) << item.path;
            }
        }
    }
}

// A resolution saves what it found, not the item as it was when the pass began. The icon style set
// in between therefore survives beside the new path. Unlike removing an item, such a change does
// not end the pass.
TEST_F(ItemResolutionPassTest, AFinishedResolutionIsSavedAndKeepsSettingsChangedMeanwhile) {
    disk_.paths.insert("/Users/alex/Archive/A.txt");
    disk_.resolving.insert_or_assign("a",
                                     platform::BookmarkResolution{Url::fileURL("/Users/alex/Archive/A.txt"), false});
    PaletteItem a = fileItem(10, "/Users/alex/A.txt");
    a.bookmark = test_support::bookmarkOf("a");
    const auto palette = addPalette(1, {a});
    const auto outcome = request(palette.id);
    PaletteConfiguration changed = *store_->palette(palette.id);
    // Changes a copy of the stored palette, and updatePalette then puts it in the store while the
    // resolution is still to run.
    changed.items.edit()[0].folderIconStyle = FolderIconStyle::full;
    store_->updatePalette(changed);
    settle();
    ASSERT_TRUE(outcome->results.has_value());
    const PaletteItem saved = store_->palette(palette.id)->items[0];
    EXPECT_EQ(saved.path, "/Users/alex/Archive/A.txt");
    EXPECT_EQ(saved.folderIconStyle, FolderIconStyle::full);
    EXPECT_EQ((*outcome->results)[0].item, saved);
}

TEST_F(ItemResolutionPassTest, SavedResolutionsReachTheSettingsAtOnceWithoutAWriteOfTheWholeFileForEach) {
    // A write of the settings encodes the whole file: here it takes 5 ms.
    backend_->whileBatching = [this] { clock_.advance(std::chrono::milliseconds(5)); };
    itemStore_ = makeItemStore(&clock_);
    const std::vector<PaletteItem> items = movedItems(10, 20);
    const auto palette = addPalette(1, items);
    // Writes out the new palette first, so that it is not counted among the writes of the saved
    // resolutions.
    store_->flushPendingWrites();
    const int synchronized = backend_->synchronizations;
    // Counts how often the "palettes" key has been written so far.
    const auto paletteWrites = [this] { return std::ranges::count(backend_->writtenKeys(), "palettes"); };
    const auto before = paletteWrites();
    request(palette.id);
    settle();

    // The first save is written in the next turn; those that come while that write rests share one.
    EXPECT_EQ(paletteWrites() - before, 1);
    // Lets the rest after the first write pass. The saves that gathered meanwhile go out in a
    // second write: two in all for twenty items.
    clock_.advance(std::chrono::milliseconds(20), main_);
    EXPECT_EQ(paletteWrites() - before, 2);
    EXPECT_TRUE(store_->dirtyDomains().empty());
    EXPECT_EQ(backend_->synchronizations, synchronized) << "the main thread never waits for the file to be stored";
    // Reads back what was written and not what the store holds in memory, to show that sharing a
    // write lost none of the twenty paths.
    const PlistValue stored = storedEntry("palettes", palette.id);
    ASSERT_TRUE(stored.asDictionary());
    const PlistArray& storedItems = *stored.asDictionary()->find("items")->asArray();
    ASSERT_EQ(storedItems.size(), 20u);
    for (const PlistValue& item : storedItems) {
        EXPECT_TRUE(item.asDictionary()->find("path")->asString()->starts_with("/Users/alex/Archive/"));
    }
}

TEST_F(ItemResolutionPassTest, LocalOperationsRunTwoAtATimeInQueueOrder) {
    const auto palette = addPalette(1, localItems(10, 5));
    const auto outcome = request(palette.id);
    // Of five operations two run and three wait. When one ends, the next in the queue takes its
    // place, so two still run and two wait.
    EXPECT_EQ(coordinator().runningOperationCount(), 2u);
    EXPECT_EQ(coordinator().queuedOperationCount(), 3u);
    background_.runOne();
    main_.runUntilIdle();
    EXPECT_EQ(coordinator().runningOperationCount(), 2u);
    EXPECT_EQ(coordinator().queuedOperationCount(), 2u);
    settle();
    const auto done = disk_.completed();
    ASSERT_EQ(done.size(), 5u);
    // The third to complete is item 12, the first that had to wait behind items 10 and 11.
    EXPECT_EQ(done[2].path, "/Users/alex/12");
    EXPECT_TRUE(outcome->results.has_value());
}

TEST_F(ItemResolutionPassTest, AStopEndsEveryPassWithItsQueuedOperationsAndBeginsNoOther) {
    const auto first = addPalette(1, localItems(10, 5));
    const auto second = addPalette(2, localItems(20, 3));
    const auto firstOutcome = request(first.id);
    const auto secondOutcome = request(second.id);
    // Eight items in two palettes, of which two are running and six are queued.
    ASSERT_EQ(coordinator().queuedOperationCount(), 6u);

    itemStore_->stopResolution();
    main_.runUntilIdle();
    EXPECT_EQ(coordinator().queuedOperationCount(), 0u);
    EXPECT_EQ(coordinator().runningOperationCount(), 2u) << "running operations end as they are";
    // A request after the stop is accepted but starts nothing, and it ends without results like
    // the two that were stopped.
    const auto later = request(first.id);
    EXPECT_EQ(coordinator().queuedOperationCount(), 0u);
    EXPECT_EQ(coordinator().runningOperationCount(), 2u);
    settle();
    EXPECT_EQ(disk_.completed().size(), 2u) << "only the operations that ran when it stopped";
    for (const auto& outcome : {firstOutcome, secondOutcome, later}) {
        EXPECT_FALSE(outcome->results.has_value());
    }
}

TEST_F(ItemResolutionPassTest, ACancelledPassTakesItsQueuedOperationsAlongAndLeavesTheOthers) {
    const auto first = addPalette(1, localItems(10, 5));
    const auto second = addPalette(2, localItems(20, 3));
    (void)request(first.id);
    const auto other = request(second.id);
    ASSERT_EQ(coordinator().runningOperationCount(), 2u);
    // Three of the queued operations belong to the first palette, whose other two are running, and
    // three to the second.
    ASSERT_EQ(coordinator().queuedOperationCount(), 6u);

    handles_[0].cancel();
    main_.runUntilIdle();
    EXPECT_EQ(coordinator().runningOperationCount(), 2u) << "running operations end as they are";
    EXPECT_EQ(coordinator().queuedOperationCount(), 3u) << "the other palette's stay queued";
    settle();
    EXPECT_TRUE(other->results.has_value());
    EXPECT_EQ(other->results->size(), 3u);
    // The first palette's two running operations finish although their pass is gone, and the
    // second palette's three follow.
    EXPECT_EQ(disk_.completed().size(), 2u + 3u);
    EXPECT_EQ(coordinator().queuedOperationCount(), 0u);
}

TEST_F(ItemResolutionPassTest, OneServerRunsOneOperationWhileAnotherServerRunsBeside) {
    // Makes an item whose bookmark is recorded as lying on a volume that is not local, with its
    // share on the given server.
    const auto onServer = [this](int number, std::string server) {
        PaletteItem item = fileItem(number, "/Volumes/" + std::to_string(number));
        item.bookmark = test_support::bookmarkOf(item.path);
        disk_.recorded[item.path] = {false, Url::parse("smb://" + server + "/Share").value()};
        return item;
    };
    PaletteItem unknown = fileItem(13, "/Users/alex/NoBookmark");
    const auto palette = addPalette(1, {onServer(10, "NAS."), onServer(11, "nas"), onServer(12, "other"), unknown});
    request(palette.id);
    // The two spellings of one server share a group: 11 waits, 12 runs beside 10, and 13 (no
    // locality) waits for a network slot.
    EXPECT_EQ(coordinator().runningOperationCount(), 2u);
    background_.runOne();
    main_.runUntilIdle();
    settle();
    const auto done = disk_.completed();
    ASSERT_EQ(done.size(), 4u);
    EXPECT_EQ(done[0].path, "/Volumes/10");
    // Item 12 was queued behind item 11 but ran first, because the server of item 11 was still
    // busy with item 10.
    EXPECT_EQ(done[1].path, "/Volumes/12");
}

// Checks which network groups an item's operation must be admitted to. An empty set means local
// work. A server's name is compared in lower case and without a final dot, so "Server.Example."
// becomes "server.example". With nothing recorded the group is unknown, except for the startup
// disk. A remount address names its server even when the bookmark says the volume is local.
TEST(ResolutionAdmissionTest, FollowsRecordedVolumesAndRemountAddresses) {
    struct Case {
        const char* name;
        std::optional<platform::RecordedVolumeInfo> bookmark;
        std::optional<VolumeReference> volume;
        std::set<ResolutionNetworkGroup> groups;
    };
    const auto smb = [](std::string text) { return Url::parse(text).value(); };
    const Case cases[] = {
        {"LocalBookmark", platform::RecordedVolumeInfo{true, std::nullopt}, std::nullopt, {}},
        {"NetworkBookmark",
         platform::RecordedVolumeInfo{false, smb("smb://Server.Example./Share")},
         std::nullopt,
         {ResolutionNetworkGroup::named("server.example")}},
        {"NetworkWithoutServer",
         platform::RecordedVolumeInfo{false, std::nullopt},
         std::nullopt,
         {ResolutionNetworkGroup::unknown()}},
        {"NothingRecorded", std::nullopt, std::nullopt, {ResolutionNetworkGroup::unknown()}},
        {"StartupDisk",
         std::nullopt,
         VolumeReference{"Disk", std::nullopt, std::nullopt, std::nullopt, std::nullopt, true},
         {}},
        {"VolumeRemountNamesTheServer",
         platform::RecordedVolumeInfo{true, std::nullopt},
         VolumeReference{"Share", std::nullopt, "smb://NAS/Share"},
         {ResolutionNetworkGroup::named("nas")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaletteItem item = PaletteItem::makeBareItem(uuidNumber(1), PaletteItemKind::file);
        if (c.bookmark) {
            // The content does not matter, since the reader below ignores the bytes and returns
            // the case's information; the item only needs to have a bookmark.
            item.bookmark = test_support::bookmarkOf("b");
        }
        item.volume = c.volume;
        const auto info = c.bookmark.value_or(platform::RecordedVolumeInfo{});
        EXPECT_EQ(ResolutionAdmission::of(item, [&](std::span<const std::uint8_t>) { return info; }).networkGroups,
                  c.groups);
    }
}

TEST_F(ItemResolutionPassTest, DestroyingTheStoreMidPassEndsItsWaitersAndTasksSafely) {
    const auto palette = addPalette(1, {fileItem(10, "/Users/alex/A.txt"), fileItem(11, "/Users/alex/B.txt")});
    const auto outcome = request(palette.id);
    // Ends one operation but leaves its result waiting on the main executor, so the store goes
    // while one result is undelivered and the other operation has not run.
    background_.runOne();
    itemStore_.reset();
    // Runs the tasks left behind, which must cope with the store being gone.
    settle();
    EXPECT_TRUE(outcome->delivered);
    EXPECT_EQ(outcome->results, std::nullopt);
    // The palette itself belongs to store_, which outlives the item store, and it keeps both
    // items.
    EXPECT_EQ(store_->palette(palette.id)->items.size(), 2u);
}

TEST_F(ItemResolutionPassTest, ASlowVolumeNeverStopsTheMainExecutor) {
    // One latch tells the test that the worker is inside the file check, the other holds the
    // worker there. Both are declared before the queue, so they outlive its threads.
    std::latch entered(1);
    std::latch release(1);
    disk_.paths.insert("/Volumes/Slow/File");
    ConcurrentQueue queue("slow volume", 2);
    {
        // The dependencies are put together by hand here, so that the background is the real queue
        // while the main executor stays under the test's control.
        ItemStore::Dependencies slow;
        slow.resolution.store = store_.get();
        slow.resolution.resolver = disk_.resolver();
        slow.resolution.resolver.fileExistence.exists = [&](const Url&) {
            entered.count_down();
            release.wait();
            return true;
        };
        slow.resolution.main = &main_;
        slow.resolution.background = &queue;
        itemStore_ = std::make_unique<ItemStore>(std::move(slow));
    }
    PaletteItem item = PaletteItem::makeBareItem(uuidNumber(10), PaletteItemKind::file);
    item.path = "/Volumes/Slow/File";
    const auto palette = addPalette(1, {item});
    const auto outcome = request(palette.id);
    // Waits until a worker is blocked in the check; otherwise the turns below might run before the
    // slow work had begun.
    entered.wait();
    int turns = 0;
    for (int job = 0; job < 3; ++job) {
        main_.post([&turns] { ++turns; });
    }
    main_.runUntilIdle();
    EXPECT_EQ(turns, 3);
    EXPECT_FALSE(outcome->delivered);
    // From here the worker can finish. Without this the loop below could only run into its
    // deadline.
    release.count_down();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The result is posted from another thread at an unknown time, so the main executor is run
    // again and again until it arrives. The deadline of 30 seconds makes a lost result fail the
    // test instead of hanging it.
    while (!outcome->delivered && std::chrono::steady_clock::now() < deadline) {
        main_.runUntilIdle();
        std::this_thread::yield();
    }
    ASSERT_TRUE(outcome->results.has_value());
    // The item store is a member of the fixture and would outlive the local queue it points to, so
    // it is destroyed while the queue still exists.
    itemStore_.reset();
}

} // namespace
} // namespace zelmar::testing
