/*
 * Checks the status menu of a launched application: its entries in each palette presentation mode,
 * the command that brings the palettes back, and the log line left when the help page cannot be
 * opened. The entries helper asks the menu to update itself before reading the titles, just as
 * opening it would. A mode change therefore reaches the items at the next call of that helper, and
 * the tests rely on this order.
 */
#include "support/app/app_core_fixture.h"

#include "foundation/observation/observation_tracking.h"

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

using ZelmarMenuTest = AppCoreTest;

// The menu as it reads when it opens: titles, with "—" for a divider.
std::vector<std::string> entries(ZelmarMenu& menu) {
    // This call is what rebuilds the items, so some tests call entries() for its effect alone and
    // drop the returned titles.
    menu.menuNeedsUpdate(*menu.menu());
    std::vector<std::string> shown;
    for (const auto& item : menu.menu()->items()) {
        shown.push_back(item->isSeparator() ? "—" : item->title);
    }
    return shown;
}

TEST_F(ZelmarMenuTest, ItReadsItsEntriesInEachPresentationModeWithoutShortcuts) {
    launch();
    ZelmarMenu& menu = delegate->statusMenu();
    const std::vector<std::string> normal{
        "About Zelmar Vek Dev", "Check for Updates…", "—", "Settings…", "Palettes…", "Help", "—", "Quit"};
    const std::vector<std::string> restoring{"About Zelmar Vek Dev",
                                             "Check for Updates…",
                                             "—",
                                             "Restore Palette Visibility",
                                             "—",
                                             "Settings…",
                                             "Palettes…",
                                             "Help",
                                             "—",
                                             "Quit"};
    // The rows refer to the two vectors above instead of copying them. Hidden and auto-hidden
    // share one expectation: the eight normal entries plus the restore command and one more
    // divider, ten in all.
    const struct {
        PalettePresentationMode mode;
        const std::vector<std::string>& expected;
    } cases[] = {
        {PalettePresentationMode::normal, normal},
        {PalettePresentationMode::hidden, restoring},
        {PalettePresentationMode::autoHidden, restoring},
    };
    for (const auto& c : cases) {
        components().central.palettePresentation->setMode(c.mode);
        // Has to come before the loop over the items, which would otherwise inspect the menu as
        // built for the previous mode.
        EXPECT_EQ(entries(menu), c.expected) << static_cast<int>(c.mode);
        for (const auto& item : menu.menu()->items()) {
            // Both checks are implications written as "not this item, or the condition holds": the
            // update entry must be disabled, and whatever is neither that entry nor a divider must
            // be enabled.
            EXPECT_TRUE(item->title != "Check for Updates…" || !item->enabled) << "a development build never checks";
            EXPECT_TRUE(item->title == "Check for Updates…" || item->isSeparator() || item->enabled) << item->title;
        }
    }
    const std::shared_ptr<platform::MenuItem> update = menu.menu()->itemWithTitle("Check for Updates…");
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->toolTip, "Updates are disabled in development builds");
    EXPECT_NE(delegate->mainMenu().menu()->item(0)->submenu->itemWithTitle("Quit Zelmar Vek"), nullptr)
        << "the application menu keeps its own titles";
}

TEST_F(ZelmarMenuTest, RestoringBringsThePalettesBackOnceAndTheEntryIsGoneNextTime) {
    launch();
    ZelmarMenu& menu = delegate->statusMenu();
    PalettePresentation& presentation = *components().central.palettePresentation;
    presentation.setMode(PalettePresentationMode::hidden);
    entries(menu);
    // Holding the shared pointer allows the same item to be invoked twice and compared with the
    // one in the menu afterwards.
    const std::shared_ptr<platform::MenuItem> restore = menu.menu()->itemWithTitle("Restore Palette Visibility");
    ASSERT_NE(restore, nullptr);

    int changes = 0;
    ObservationHandle tracking;
    // Registers again from inside the change callback, so a second change would be counted as
    // well. The function captures itself by reference and must outlive the tracking it sets up.
    std::function<void()> observe = [&] {
        tracking = withObservationTracking([&] { (void)presentation.mode(); },
                                           [&] {
                                               ++changes;
                                               observe();
                                           });
    };
    observe();
    restore->action();
    EXPECT_EQ(presentation.mode(), PalettePresentationMode::normal);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(menu.menu()->itemWithTitle("Restore Palette Visibility"), restore) << "until the menu opens again";
    restore->action();
    EXPECT_EQ(changes, 1) << "the mode was already normal: nobody hears of it";
    // Eight is the length of the normal list: the restore command and its divider are both gone.
    EXPECT_EQ(entries(menu).size(), 8u);
    EXPECT_EQ(menu.menu()->itemWithTitle("Restore Palette Visibility"), nullptr);
}

TEST_F(ZelmarMenuTest, HelpThatCannotBeOpenedLogsOneLine) {
    launch();
    ZelmarMenu& menu = delegate->statusMenu();
    entries(menu);
    // The fault is bound to this exact address and has to be in place before the Help action runs.
    world->faults()
        .on("Workspace.open", "https://orvento.co/zelmar-vek/#help")
        .fail(Error::cocoa(CocoaError::featureUnsupported));
    menu.menu()->itemWithTitle("Help")->action();
    const std::vector<std::string> lines = log.messages("app");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Could not open help URL https://orvento.co/zelmar-vek/#help"), 1);
}

} // namespace
} // namespace zelmar::app
