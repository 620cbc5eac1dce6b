// The icons a strip keeps per cell between paints: asked of the icon cache again exactly when
// anything the icon is resolved for changes.

#include "palette/item_views/strip/resolved_cell_icons.h"

#include "support/palette/palette_view_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace zelmar {
namespace {

// The kept icons are compared with the fixture's real icon cache, and lookupCount() tells whether
// an answer was kept or asked for again.
class ResolvedCellIconsTest : public test_support::PaletteViewTest {
protected:
    using Request = ResolvedCellIcons::Request;

    // The base fixture is set up first, since the model is made from it. The model is local and
    // ends here, while cells_ keeps its own copies: 0 is Mail, 1 is Notes and 2 is the trash.
    // Running the executor dry keeps work begun here from finishing in the middle of a test.
    void SetUp() override {
        PaletteViewTest::SetUp();
        auto model = makeViewModel(makePalette({applicationItem(1, "Mail"), applicationItem(2, "Notes"),
                                                test_support::pinnedItem(3, PaletteItemKind::trash)}));
        cells_ = model->presentationItems();
        main_.runUntilIdle();
    }

    // What the cache answers once whatever the answer started has loaded.
    Image settled(const PalettePresentationItem& item, const Request& request) {
        // Asking may start a load, and running the executor finishes it. The second round does the
        // same for whatever the first finished answer starts in turn, so the answer returned below
        // is a settled one.
        for (int round = 0; round < 2; ++round) {
            (void)icons_->resolveIcon(item, request.renderingSize, request.preparationSize, request.appearance,
                                      request.usesFastRendering, request.prefersCachedArtwork);
            main_.runUntilIdle();
        }
        return icons_->resolveIcon(item, request.renderingSize, request.preparationSize, request.appearance,
                                   request.usesFastRendering, request.prefersCachedArtwork);
    }

    // Passes the cache's current revision for the item, as a caller that is up to date would. The
    // test of revisions calls the kept icons directly when it needs another number.
    Image icon(ResolvedCellIcons& icons, std::size_t index, const PalettePresentationItem& item,
               const Request& request) {
        return icons.icon(*icons_, index, item, icons_->iconRevision(item), request);
    }

    std::vector<PalettePresentationItem> cells_;
    // The starting point that the cases depart from: each changes one value to something
    // different, such as 48 to 64, 96 to 128 or light to dark.
    Request request_{48, 96, ItemCustomizationAppearance::light, false, false};
};

TEST_F(ResolvedCellIconsTest, AKeptIconIsAskedForAgainExactlyWhenWhatItIsResolvedForChanges) {
    struct Case {
        const char* name;
        std::function<void(Request&, PalettePresentationItem&)> change;
    };
    // Each case changes either the request or the item and leaves the other alone, so a second
    // lookup can be put down to that one change.
    const std::vector<Case> cases{
        {"rendering size", [](Request& request, PalettePresentationItem&) { request.renderingSize = 64; }},
        {"preparation size", [](Request& request, PalettePresentationItem&) { request.preparationSize = 128; }},
        {"appearance",
         [](Request& request, PalettePresentationItem&) { request.appearance = ItemCustomizationAppearance::dark; }},
        {"fast rendering", [](Request& request, PalettePresentationItem&) { request.usesFastRendering = true; }},
        {"readiness", [](Request& request, PalettePresentationItem&) { request.prefersCachedArtwork = true; }},
        {"another item in the cell", [this](Request&, PalettePresentationItem& item) { item = cells_[1]; }},
        {"the item changed in place",
         [](Request&, PalettePresentationItem& item) {
             item.hideAllFileNameExtensions = !item.hideAllFileNameExtensions;
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Copies, so that a change doesn't reach the next case.
        Request request = request_;
        PalettePresentationItem item = cells_[0];
        test.change(request, item);
        (void)settled(cells_[0], request_);
        (void)settled(item, request);
        // Made after both icons have settled, so no load ends between the lookups and adds one of
        // its own. Being new for each case, its count starts at 0.
        ResolvedCellIcons icons;
        const Image first = icon(icons, 0, cells_[0], request_);
        // The second request is identical, so it must return the same image without a lookup,
        // leaving the count at 1.
        EXPECT_TRUE(icon(icons, 0, cells_[0], request_).isSameImage(first));
        EXPECT_EQ(icons.lookupCount(), 1u) << "kept";
        const Image changed = icon(icons, 0, item, request);
        EXPECT_EQ(icons.lookupCount(), 2u);
        // Compared with what the cache says directly, so that a lookup whose result was dropped in
        // favour of the old icon would fail.
        EXPECT_TRUE(changed.isSameImage(icons_->resolveIcon(item, request.renderingSize, request.preparationSize,
                                                            request.appearance, request.usesFastRendering,
                                                            request.prefersCachedArtwork)))
            << "the cache's answer";
    }
}

TEST_F(ResolvedCellIconsTest, ARevisedIconOrAChangedCacheIsAskedForAgain) {
    (void)settled(cells_[0], request_);
    ResolvedCellIcons icons;
    (void)icon(icons, 0, cells_[0], request_);
    icons_->invalidateAllIcons();
    // Settled again after the invalidation, so the expected image is the reloaded one and not a
    // passing fallback.
    const Image expected = settled(cells_[0], request_);
    EXPECT_TRUE(icon(icons, 0, cells_[0], request_).isSameImage(expected));
    EXPECT_EQ(icons.lookupCount(), 2u) << "a new revision";
    // One more than the cache's own number, with the cache untouched, so nothing but the revision
    // handed in differs from the lookup before.
    const std::uint64_t current = icons_->iconRevision(cells_[0]);
    (void)icons.icon(*icons_, 0, cells_[0], current + 1, request_);
    EXPECT_EQ(icons.lookupCount(), 3u) << "a revision alone";

    // A source change elsewhere moves the cache's generation but not this cell's revision: a cell
    // still waiting for its icon may get another fallback.
    const std::uint64_t revision = icons_->iconRevision(cells_[0]);
    icons_->itemIconSourcesChanged({"/Elsewhere"});
    ASSERT_EQ(icons_->iconRevision(cells_[0]), revision);
    (void)icon(icons, 0, cells_[0], request_);
    EXPECT_EQ(icons.lookupCount(), 4u);
}

// A cell's revision read through the record it keeps is what a fresh read says: after a revised
// icon, after the cache let the record go and made it anew (and revised the new one), and for
// another item in the cell.
TEST_F(ResolvedCellIconsTest, ARevisionReadThroughTheKeptRecordIsTheCachesAnswer) {
    // The trash serves here because a change of its state revises its icon on demand.
    const PalettePresentationItem& trash = cells_[2];
    ResolvedCellIcons icons;
    (void)settled(trash, request_);
    const std::uint64_t first = icons.revision(*icons_, 0, trash);
    EXPECT_EQ(first, icons_->iconRevision(trash));
    icons_->trashStateDidChange(TrashState::full);
    // Read through the same kept record as the first time, which must show the new number rather
    // than a remembered one.
    const std::uint64_t revised = icons.revision(*icons_, 0, trash);
    EXPECT_NE(revised, first);
    EXPECT_EQ(revised, icons_->iconRevision(trash));

    (void)icons_->iconRevision(cells_[0]);
    const std::size_t records = icons_->presentationRecordCount();
    // Only Mail is retained. Its revision was read just before, so it has a record as well, and
    // the drop in the count comes from letting others go.
    icons_->retainPresentedItems({cells_[0]});
    ASSERT_LT(icons_->presentationRecordCount(), records) << "the Trash's record is let go";
    (void)settled(trash, request_);
    // Revised until it differs from what the record let go said.
    for (TrashState state : {TrashState::empty, TrashState::full}) {
        icons_->trashStateDidChange(state);
    }
    // A record made anew counts for itself and might reach the old number by chance. If the two
    // were equal, the next check would pass even with the old record still being read.
    ASSERT_NE(icons_->iconRevision(trash), revised);
    EXPECT_EQ(icons.revision(*icons_, 0, trash), icons_->iconRevision(trash)) << "the record made anew";

    // The same precaution for the last check: the numbers must differ, or a record kept for the
    // trash in cell 0 would pass for Mail's.
    ASSERT_NE(icons_->iconRevision(cells_[0]), icons_->iconRevision(trash));
    EXPECT_EQ(icons.revision(*icons_, 0, cells_[0]), icons_->iconRevision(cells_[0])) << "another item";
}

} // namespace
} // namespace zelmar
