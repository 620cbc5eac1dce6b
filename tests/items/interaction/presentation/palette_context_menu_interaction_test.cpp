// A palette's context menu on the simulated Mac: placed beside the palette, moved into the Dock's
// strip by the window layout before it is first painted, the callbacks in order, and everything of
// the presentation gone once it ends.

#include "items/interaction/presentation/palette_context_menu_interaction.h"

#include "platform/sim/ui/world_user_interface.h"

#include "foundation/logging/log_sink.h"
#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelmar {
namespace {

// A menu opens, is tracked and closes within the call to present, so a test tells the simulated
// interface how to answer before presenting. Afterwards the log holds the callbacks in the order
// they ran.
class PaletteContextMenuInteractionTest : public platform::sim::SimWorldTest {
protected:
    // The base fixture goes first: it provides the host whose menus and screens the interaction is
    // built on.
    void SetUp() override {
        SimWorldTest::SetUp();
        interaction = std::make_unique<PaletteContextMenuInteraction>(*host.menus, *host.screens);
        interaction->menuProvider = [this](const ItemPressEvent&) {
            log.push_back("provide");
            auto menu = std::make_shared<platform::Menu>("Item");
            menu->addItem(platform::MenuItem::make("Open", [this] { log.push_back("action Open"); }));
            menu->addItem(platform::MenuItem::make("Reveal in Finder"));
            return menu;
        };
        interaction->onMenuTracking = [this](bool tracking) { log.push_back(tracking ? "tracking" : "closed"); };
        interaction->willOpenMenu = [this](const ItemPressEvent&) { log.push_back("willOpenMenu"); };
        interaction->didCloseMenu = [this] { log.push_back("didCloseMenu"); };
    }

    // A bottom palette across the primary screen's bottom, as the window presents it.
    ContextMenuSource bottomPalette(std::optional<DockPosition> dock) const {
        ContextMenuSourceWindow window;
        // The dock position is captured by value, because the source is returned and the lambda
        // outlives this function's parameter.
        window.palette = ContextMenuSourceWindow::Palette{Rect{400, 0, 600, 40}, std::nullopt,
                                                          [dock](platform::DisplayID) { return dock; }};
        return {window, Point{700, 40}, Point{500, 40}};
    }

    void present(const ContextMenuSource& source) {
        interaction->presentContextMenu({platform::EventType::rightMouseDown, {}, {}, 0}, source);
    }

    std::unique_ptr<PaletteContextMenuInteraction> interaction;
    std::vector<std::string> log;
};

// With positioning the menu is centred on the pointer's x of 700, so a menu 200 points wide would
// start at 600. The strip is open to it only because the palette reports a Dock position.
TEST_F(PaletteContextMenuInteractionTest, ABottomMenuOpensIntoTheDockStripAtItsPreferredPlace) {
    interaction->contextMenuPositioning = PaletteContextMenuPositioning{PaletteEdge::bottom, 8, 0, false};
    world->ui().chooseMenuItem({"Open"});
    // Created before presenting, so that a message logged to "windows" while the menu is being
    // moved is caught and fails the test.
    const LogCapture windowsLog;
    const platform::ScreenInfo screen = host.screens->screens().at(0);
    // If the visible frame began at 36 or lower, the expected place would lie inside it and the
    // test would prove nothing about the strip.
    ASSERT_GT(screen.visibleFrame.minY(), 36) << "the default Dock reserves more than the menu needs";

    present(bottomPalette(DockPosition::bottom));

    // The chosen item's action runs after tracking has ended and before didCloseMenu.
    EXPECT_EQ(log, (std::vector<std::string>{"provide", "willOpenMenu", "tracking", "closed", "action Open",
                                             "didCloseMenu"}));
    ASSERT_EQ(world->ui().shownMenus().size(), 1u);
    const Rect shown = world->ui().shownMenus()[0].frame;
    // The content's top lies at 31: the menu's bottom 5 points above it, in the Dock's strip.
    EXPECT_EQ(shown.minY(), 36);
    EXPECT_EQ(shown.minX(), 700 - shown.width() / 2);
    EXPECT_EQ(windowsLog.messages("windows"), std::vector<std::string>{});
    EXPECT_FALSE(interaction->menuWindowLayout());
    EXPECT_FALSE(interaction->menuConfinement());
    EXPECT_FALSE(interaction->contextMenuSourceEvent());
}

// Same palette and positioning as above, but the Dock position is empty, so the menu may not go
// below the visible frame. Only that lower bound is checked, not an exact place.
TEST_F(PaletteContextMenuInteractionTest, WithoutAReservationTheMenuStaysInTheVisibleFrame) {
    interaction->contextMenuPositioning = PaletteContextMenuPositioning{PaletteEdge::bottom, 8, 0, false};
    world->ui().dismissNextMenu();
    present(bottomPalette(std::nullopt));
    ASSERT_EQ(world->ui().shownMenus().size(), 1u);
    EXPECT_GE(world->ui().shownMenus()[0].frame.minY(), host.screens->screens().at(0).visibleFrame.minY());
}

TEST_F(PaletteContextMenuInteractionTest, WithoutPositioningTheMenuOpensAtThePointer) {
    world->ui().dismissNextMenu();
    present(bottomPalette(DockPosition::bottom));
    EXPECT_EQ(log, (std::vector<std::string>{"provide", "willOpenMenu", "tracking", "closed", "didCloseMenu"}));
    ASSERT_EQ(world->ui().shownMenus().size(), 1u);
    // The menu's left edge sits at the pointer's x itself instead of being centred on it.
    EXPECT_EQ(world->ui().shownMenus()[0].frame.minX(), 700);
}

TEST_F(PaletteContextMenuInteractionTest, NoMenuMeansNothingOpens) {
    // This provider replaces the logging one, so an empty log means that willOpenMenu, tracking
    // and didCloseMenu were all left out for a null menu.
    interaction->menuProvider = [](const ItemPressEvent&) { return std::shared_ptr<platform::Menu>(); };
    present(bottomPalette(DockPosition::bottom));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(world->ui().shownMenus().empty());
}

} // namespace
} // namespace zelmar
