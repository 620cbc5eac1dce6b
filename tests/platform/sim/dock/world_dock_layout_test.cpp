#include "platform/sim/dock/world_dock.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/windows/world_displays.h"

#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zelmar::platform::sim {
namespace {

class WorldDockLayoutTest : public SimWorldTest {
protected:
    WorldDock& dock() { return world->dock(); }

    // The layout made from scratch from what the Dock shows now.
    DockLayout freshLayout() {
        const DockPlacement placement = *dock().placement();
        DockLayoutInput input;
        input.displayFrame = world->displays().find(placement.display)->frame;
        input.edge = dock().edge();
        input.tileSize = dock().tileSize();
        input.magnification = dock().magnification();
        input.largeSize = 64;
        input.autoHide = dock().autoHide();
        for (const DockTile& tile : dock().tiles()) {
            input.items.push_back(tile.kind == DockTile::Kind::separator ? DockItemKind::separator
                                                                         : DockItemKind::tile);
        }
        return layoutDock(input);
    }

    Pid launch(const std::string& identifier) {
        const Expected<Pid, Error> pid = world->apps().launch(identifier);
        EXPECT_TRUE(pid.has_value()) << identifier;
        return pid.value_or(0);
    }
};

// Screens read the Dock's reservation on every paint, so the Dock keeps its layout between reads:
// every change of what the layout is made of must still show at the next read.
TEST_F(WorldDockLayoutTest, TheKeptLayoutFollowsEveryChangeOfWhatItIsMadeOf) {
    Pid music = 0;
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    // The default World keeps every application in the Dock and runs Browser, Mail and Terminal.
    const std::vector<Step> steps{
        {"fewer applications are kept", [&] { dock().setPersistentApps({"com.example.Notes"}); }},
        {"a regular application starts", [&] { music = launch("com.example.Music"); }},
        {"another one starts", [&] { launch("com.example.Photos"); }},
        {"one becomes an accessory", [&] { world->apps().setActivationPolicy(music, ActivationPolicy::accessory); }},
        {"one quits", [&] { world->apps().quit(world->apps().process("com.example.Mail")->processIdentifier); }},
        {"the Dock relaunches with none kept",
         [&] {
             dock().setPersistentApps({});
             dock().relaunch();
         }},
        {"the tiles grow", [&] { dock().setTileSize(96); }},
        {"the Dock moves to the left", [&] { dock().move(1, DockEdge::left); }},
        {"the Dock hides", [&] { dock().setAutoHide(true); }},
        {"the display changes its frame",
         [&] {
             SimDisplay display = world->displays().list().front();
             display.frame = Rect(0, 0, 1024, 768);
             world->displays().replaceAll({display});
         }},
    };
    // Read once before any change, so that every step changes a kept layout.
    ASSERT_TRUE(dock().placement());
    for (const Step& step : steps) {
        step.change();
        executor.runUntilIdle();
        const std::optional<DockPlacement> placement = dock().placement();
        ASSERT_TRUE(placement) << step.name;
        const DockLayout fresh = freshLayout();
        EXPECT_EQ(placement->layout.frame, fresh.frame) << step.name;
        EXPECT_EQ(placement->layout.itemFrames, fresh.itemFrames) << step.name;
        EXPECT_EQ(placement->layout.reservedDepth, fresh.reservedDepth) << step.name;
        const auto reservation = dock().reservation(placement->display);
        ASSERT_TRUE(reservation) << step.name;
        EXPECT_EQ(reservation->first, dock().edge()) << step.name;
        EXPECT_EQ(reservation->second, fresh.reservedDepth) << step.name;
    }
}

} // namespace
} // namespace zelmar::platform::sim
