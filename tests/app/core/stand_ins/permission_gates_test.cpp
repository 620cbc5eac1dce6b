#include "app/core/stand_ins/display_scope_selection.h"
#include "app/core/stand_ins/system_services.h"

#include "platform/sim/system/permissions/world_permissions.h"
#include "platform/sim/windows/world_windows.h"

#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

namespace zelmar::app::stand_in {
namespace {

using Scope = RunningApplicationDisplayScope;

class PermissionGatesTest : public platform::sim::SimWorldTest {
protected:
    // A palette whose scope the selection reads and writes; gone once `exists` is false.
    struct Palette {
        Uuid id = Uuid::random();
        Scope scope = Scope::all;
        bool exists = true;
        int applications = 0;
    };

    void request(AccessibilityDisplayScopeSelection& selection, Palette& palette, Scope scope) {
        selection.request(
            scope, palette.id,
            [&palette]() -> std::optional<Scope> {
                return palette.exists ? std::optional(palette.scope) : std::nullopt;
            },
            [&palette](Scope applied) {
                palette.scope = applied;
                ++palette.applications;
            });
    }
};

TEST_F(PermissionGatesTest, WindowScopesWaitForAccessibility) {
    world->permissions().setGranted(platform::sim::Permission::accessibility, false);
    AccessibilityDisplayScopeSelection selection(host.permissions, executor);
    Palette palette;
    request(selection, palette, Scope::onThisDisplay);
    executor.runUntilIdle();
    EXPECT_EQ(palette.scope, Scope::all);
    EXPECT_TRUE(selection.hasPendingRequest(palette.id));

    // A newer request of the palette replaces the pending one.
    request(selection, palette, Scope::onThisDisplayAndVisible);
    world->permissions().setGranted(platform::sim::Permission::accessibility, true);
    selection.permissionsMayHaveChanged();
    EXPECT_EQ(palette.scope, Scope::onThisDisplayAndVisible);
    EXPECT_EQ(palette.applications, 1);
    EXPECT_FALSE(selection.hasPendingRequest(palette.id));
    executor.runUntilIdle();
    EXPECT_EQ(palette.applications, 1);
}

TEST_F(PermissionGatesTest, TrustedRequestAppliesOnTheNextTurn) {
    AccessibilityDisplayScopeSelection selection(host.permissions, executor);
    Palette palette;
    request(selection, palette, Scope::onThisDisplay);
    EXPECT_EQ(palette.scope, Scope::all);
    executor.runUntilIdle();
    EXPECT_EQ(palette.scope, Scope::onThisDisplay);
}

TEST_F(PermissionGatesTest, AllAppliesAtOnceAndCancelsThePendingRequest) {
    world->permissions().setGranted(platform::sim::Permission::accessibility, false);
    AccessibilityDisplayScopeSelection selection(host.permissions, executor);
    Palette palette;
    palette.scope = Scope::onThisDisplay;
    request(selection, palette, Scope::onThisDisplayAndVisible);
    request(selection, palette, Scope::all);
    EXPECT_EQ(palette.scope, Scope::all);
    EXPECT_FALSE(selection.hasPendingRequest(palette.id));
    // `all` over `all` changes nothing.
    request(selection, palette, Scope::all);
    EXPECT_EQ(palette.applications, 1);
}

TEST_F(PermissionGatesTest, RequestOfAPaletteThatIsGoneIsDropped) {
    world->permissions().setGranted(platform::sim::Permission::accessibility, false);
    AccessibilityDisplayScopeSelection selection(host.permissions, executor);
    Palette gone;
    gone.exists = false;
    request(selection, gone, Scope::onThisDisplay);
    EXPECT_FALSE(selection.hasPendingRequest(gone.id));

    Palette deletedLater;
    request(selection, deletedLater, Scope::onThisDisplay);
    deletedLater.exists = false;
    world->permissions().setGranted(platform::sim::Permission::accessibility, true);
    selection.permissionsMayHaveChanged();
    EXPECT_EQ(deletedLater.applications, 0);
    EXPECT_FALSE(selection.hasPendingRequest(deletedLater.id));
}

TEST_F(PermissionGatesTest, SelectionGoneBeforeItsTurnAppliesNothing) {
    Palette palette;
    {
        AccessibilityDisplayScopeSelection selection(host.permissions, executor);
        request(selection, palette, Scope::onThisDisplay);
    }
    executor.runUntilIdle();
    EXPECT_EQ(palette.applications, 0);
}

TEST_F(PermissionGatesTest, ImportedMinimizedWindowsWaitForBothPermissions) {
    struct Case {
        bool screenRecording;
        bool accessibility;
        bool keepsMinimizedWindows;
    };
    const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}, {false, false, false}};
    for (const Case& each : cases) {
        world->permissions().setGranted(platform::sim::Permission::screenRecording, each.screenRecording);
        world->permissions().setGranted(platform::sim::Permission::accessibility, each.accessibility);
        MinimizedWindowsEnableCoordinator gate(host.permissions);
        PaletteConfiguration imported = PaletteConfiguration::makeNew("Imported", Uuid::random());
        imported.showsMinimizedWindows = true;
        const PaletteConfiguration gated = gate.gateImportedConfiguration(imported);
        EXPECT_EQ(gated.showsMinimizedWindows, each.keepsMinimizedWindows);
        EXPECT_EQ(gate.queuedEnableRequests().empty(), each.keepsMinimizedWindows);
        PaletteConfiguration expected = imported;
        expected.showsMinimizedWindows = each.keepsMinimizedWindows;
        EXPECT_EQ(gated, expected);
    }
}

TEST_F(PermissionGatesTest, QueuedEnableRequestsRunOnceThePermissionsArrive) {
    world->permissions().setGranted(platform::sim::Permission::screenRecording, false);
    MinimizedWindowsEnableCoordinator gate(host.permissions);
    std::vector<Uuid> enabled;
    gate.enableMinimizedWindows = [&enabled](const Uuid& id) { enabled.push_back(id); };
    PaletteConfiguration imported = PaletteConfiguration::makeNew("Imported", Uuid::random());
    imported.showsMinimizedWindows = true;
    (void)gate.gateImportedConfiguration(imported);
    // A configuration without minimized windows is not queued.
    PaletteConfiguration plain = PaletteConfiguration::makeNew("Plain", Uuid::random());
    plain.showsMinimizedWindows = false;
    EXPECT_EQ(gate.gateImportedConfiguration(plain), plain);

    gate.refreshPermissions();
    EXPECT_TRUE(enabled.empty());
    world->permissions().setGranted(platform::sim::Permission::screenRecording, true);
    gate.refreshPermissions();
    EXPECT_EQ(enabled, std::vector<Uuid>{imported.id});
    gate.refreshPermissions();
    EXPECT_EQ(enabled.size(), 1U);
}

} // namespace
} // namespace zelmar::app::stand_in
