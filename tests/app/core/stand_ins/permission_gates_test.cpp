/*
 * Checks that a display scope needing the accessibility permission is held back until that
 * permission is there, while `all` is applied without it. Each test puts a selection over the
 * simulated permissions and the fixture's executor, then sends requests through a helper that
 * supplies two callbacks on a local palette record: one reads its scope, the other applies a new
 * one. A request gets settled by the executor's next run, or by `permissionsMayHaveChanged()`
 * after a grant. The callbacks refer to the record itself, so it has to outlive whatever the
 * selection may still call.
 */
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

    // An empty optional from the first callback tells the selection that the palette no longer
    // exists. The second counts its calls, because the scope alone would not show that the same
    // value was applied twice.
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
    // The queue is already drained, so a request still pending here is waiting for the permission
    // and not for its turn.
    EXPECT_EQ(palette.scope, Scope::all);
    EXPECT_TRUE(selection.hasPendingRequest(palette.id));

    // A newer request of the palette replaces the pending one.
    request(selection, palette, Scope::onThisDisplayAndVisible);
    world->permissions().setGranted(platform::sim::Permission::accessibility, true);
    selection.permissionsMayHaveChanged();
    EXPECT_EQ(palette.scope, Scope::onThisDisplayAndVisible);
    EXPECT_EQ(palette.applications, 1);
    EXPECT_FALSE(selection.hasPendingRequest(palette.id));
    // Draining the queue again shows that no leftover job of either request applies a scope a
    // second time.
    executor.runUntilIdle();
    EXPECT_EQ(palette.applications, 1);
}

TEST_F(PermissionGatesTest, TrustedRequestAppliesOnTheNextTurn) {
    // No permission is set here: the test relies on the simulated world starting with
    // accessibility granted.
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
    // The palette went away while its request waited, so the grant must drop the request instead
    // of applying it.
    world->permissions().setGranted(platform::sim::Permission::accessibility, true);
    selection.permissionsMayHaveChanged();
    EXPECT_EQ(deletedLater.applications, 0);
    EXPECT_FALSE(selection.hasPendingRequest(deletedLater.id));
}

TEST_F(PermissionGatesTest, SelectionGoneBeforeItsTurnAppliesNothing) {
    Palette palette;
    {
        // The inner block destroys the selection while its job may still be queued; the palette
        // outlives both, so the count can be read afterwards.
        AccessibilityDisplayScopeSelection selection(host.permissions, executor);
        request(selection, palette, Scope::onThisDisplay);
    }
    executor.runUntilIdle();
    EXPECT_EQ(palette.applications, 0);
}

} // namespace
} // namespace zelmar::app::stand_in
