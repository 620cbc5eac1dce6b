/*
 * Checks the stack of folders behind one popup level: entering a subfolder puts the current
 * session and presentation into the history, and going back restores them. The tests also follow
 * the access leases, which a session loses once it is left by going back or cancelled. Sessions
 * come from an in-memory folder tree, and their loading advances only when the manual executor
 * runs.
 */
#include "palette/coordination/panels/folder_contents_navigation_state.h"

#include "support/palette/coordination/folder_session_fixture.h"

#include <gtest/gtest.h>

namespace zelmar::test_support {
namespace {

class FolderContentsNavigationStateTest : public ::testing::Test {
protected:
    // The listings must exist before the root session loads. Each test then starts with a loaded
    // root and no history.
    void SetUp() override {
        folders.list("/Work",
                     {FolderSessions::entry("/Work/A", true), FolderSessions::entry("/Work/notes.txt", false)});
        folders.list("/Work/A", {FolderSessions::entry("/Work/A/B", true)});
        root = folders.session("/Work");
        folders.load(root);
    }

    // Declared before folders, which is constructed with it, and so also destroyed after it.
    ManualExecutor executor;
    FolderSessions folders{executor};
    std::shared_ptr<FolderContentsSession> root;
    const FolderContentsEntry a = FolderSessions::entry("/Work/A", true);
    const FolderContentsEntry b = FolderSessions::entry("/Work/A/B", true);
};

TEST_F(FolderContentsNavigationStateTest, OnlyAnIconLevelEntersAFolderItHoldsAccessTo) {
    FolderContentsNavigationState list(root, FolderContentsStyle::list);
    // A list level refuses even a real folder and must leave its session and history untouched.
    EXPECT_FALSE(list.enter(a));
    EXPECT_EQ(list.session(), root);
    EXPECT_TRUE(list.history().empty());

    FolderContentsNavigationState icons(root, FolderContentsStyle::icons);
    EXPECT_FALSE(icons.enter(FolderSessions::entry("/Work/notes.txt", false)));
    FolderContentsNavigationState withoutAccess(folders.session("/Work", false), FolderContentsStyle::icons);
    EXPECT_FALSE(withoutAccess.enter(a));
    EXPECT_TRUE(withoutAccess.history().empty());
}

TEST_F(FolderContentsNavigationStateTest, EnteringCarriesTheLevelsSizeAndArrowAndNamesTheParent) {
    FolderContentsNavigationState state(root, FolderContentsStyle::icons);
    state.presentation()->setContentSize({412, 366});
    state.presentation()->setArrowEdge(BubbleArrowEdge::leading);
    state.presentation()->setArrowOffset(12);
    state.presentation()->setLoadsIcons(false);
    // Taken before entering, because presentation() answers for the child afterwards and the
    // parent's selection is checked below.
    const auto parent = state.presentation();
    ASSERT_TRUE(state.enter(a));
    EXPECT_EQ(state.session()->url(), a.url);
    EXPECT_EQ(state.rootSession(), root);
    ASSERT_EQ(state.history().size(), 1U);
    EXPECT_EQ(parent->selectedURL(), a.url);
    const auto& entered = *state.presentation();
    EXPECT_EQ(entered.style(), FolderContentsStyle::icons);
    // The title is the last component of the parent's path, /Work.
    EXPECT_EQ(entered.parentFolderTitle(), std::optional<std::string>("Work"));
    EXPECT_EQ(entered.contentSize(), (Size{412, 366}));
    EXPECT_EQ(entered.arrowEdge(), BubbleArrowEdge::leading);
    EXPECT_EQ(entered.arrowOffset(), 12);
    EXPECT_FALSE(entered.loadsIcons());
}

TEST_F(FolderContentsNavigationStateTest, GoingBackReturnsToTheParentAsItWasAndReleasesTheChild) {
    FolderContentsNavigationState state(root, FolderContentsStyle::icons);
    ASSERT_TRUE(state.enter(a));
    const std::shared_ptr<FolderContentsSession> child = state.session();
    // Loads the /Work/A listing, which holds b, before going one level deeper.
    folders.load(child);
    ASSERT_TRUE(state.enter(b));
    // The flag decides the selection on return: true keeps the folder that was opened selected,
    // false leaves nothing selected.
    EXPECT_TRUE(state.goBack(true));
    EXPECT_EQ(state.session(), child);
    EXPECT_EQ(state.presentation()->selectedURL(), b.url) << "the keyboard keeps the opened folder selected";
    EXPECT_TRUE(state.goBack(false));
    EXPECT_EQ(state.session(), root);
    EXPECT_FALSE(state.presentation()->selectedURL().has_value());
    EXPECT_TRUE(state.history().empty());
    EXPECT_FALSE(child->isLoading());
    // Only the child that was left loses its lease. The root is on show again and still needs its
    // own.
    EXPECT_EQ(child->accessLease(), nullptr);
    EXPECT_NE(root->accessLease(), nullptr);
    // With an empty history there is nothing to return to, so the call reports false.
    EXPECT_FALSE(state.goBack(false));
}

TEST_F(FolderContentsNavigationStateTest, CancellingAllStopsEverySessionAndDropsEveryLease) {
    FolderContentsNavigationState state(root, FolderContentsStyle::icons);
    ASSERT_TRUE(state.enter(a));
    const std::shared_ptr<FolderContentsSession> child = state.session();
    // The executor is not run between starting this load and cancelling, so cancelAll() meets a
    // load that has not been run to its end.
    spawn(executor, FolderContentsSession::load(child));
    state.cancelAll();
    // Lets leftover work finish first, so the checks would notice a load that carried on after
    // being cancelled.
    executor.runUntilIdle();
    EXPECT_TRUE(state.history().empty());
    EXPECT_FALSE(child->isLoading());
    EXPECT_EQ(child->accessLease(), nullptr);
    // Unlike goBack(), cancelling everything takes the root's lease as well.
    EXPECT_EQ(root->accessLease(), nullptr);
}

} // namespace
} // namespace zelmar::test_support
