// The minimized-windows enable coordinator as the program composes it: new palettes pass its gate,
// an imported request is never enabled by itself, and consented requests kept in the user's
// defaults are carried out after a restart once both permissions are there.

#include "support/app/app_core_fixture.h"

#include "app/core/composition/minimize/minimized_windows_enable_composition.h"
#include "central/zelmar_model.h"
#include "store/defaults/user_defaults_backend.h"

#include "platform/sim/system/permissions/world_permissions.h"

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

using platform::sim::Permission;

class MinimizedWindowsEnableCompositionTest : public AppCoreTest {
protected:
    // Both switches are set on every call, so a case never inherits a permission left over from
    // the one before.
    void grant(bool screenRecording, bool accessibility) {
        world->permissions().setGranted(Permission::screenRecording, screenRecording);
        world->permissions().setGranted(Permission::accessibility, accessibility);
    }
    // Makes a new backend over the program's own preferences domain, so the tests look at the
    // stored requests and not at what a coordinator holds in memory.
    UserDefaultsBackend defaults() { return UserDefaultsBackend(host.preferences->domain(appDomain())); }
    PaletteConfiguration showingMinimizedWindows() {
        PaletteConfiguration palette = PaletteConfiguration::makeNew("Imported", Uuid::random());
        palette.showsMinimizedWindows = true;
        return palette;
    }
};

TEST_F(MinimizedWindowsEnableCompositionTest, NewPalettesPassTheGateAndAnImportedRequestWaitsForTheUser) {
    // The flag survives only when both permissions are there. The row {false, true, false} has
    // accessibility alone, so the gate must return the palette with showsMinimizedWindows off.
    const struct {
        bool screenRecording;
        bool accessibility;
        bool keeps;
    } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}, {false, false, false}};
    launch();
    for (const auto& c : cases) {
        grant(c.screenRecording, c.accessibility);
        const PaletteConfiguration made = showingMinimizedWindows();
        const PaletteConfiguration gated =
            components().central.zelmarModel->client()->prepareMinimizedWindowsForNewPalette(made);
        EXPECT_EQ(gated.showsMinimizedWindows, c.keeps);
        PaletteConfiguration expected = made;
        expected.showsMinimizedWindows = c.keeps;
        EXPECT_EQ(gated, expected) << "nothing else changes";
        // Losing the flag and having a pending request go together: a palette that passes
        // unchanged leaves nothing to wait for, while a refused one is remembered under its ID.
        EXPECT_EQ(components().minimization.minimizedWindowsEnableCoordinator->hasPendingRequest(made.id), !c.keeps);
    }

    grant(false, true);
    PaletteConfiguration imported =
        components().central.zelmarModel->client()->prepareMinimizedWindowsForNewPalette(showingMinimizedWindows());
    // The loop's palettes were never stored, so from here the store knows only the imported one.
    // Three requests are pending from the refused rows and must go, leaving the single entry
    // checked below.
    controller().store().setPalettes({imported});
    executor.runUntilIdle();
    const std::vector<MinimizedWindowsEnableRequest> kept = readPendingMinimizedWindowsEnableRequests(defaults());
    ASSERT_EQ(kept.size(), 1u) << "kept under the key, the others' palettes being gone";
    EXPECT_EQ(kept.front().paletteID, imported.id);
    EXPECT_TRUE(kept.front().isImported);

    // Both permissions are now there and the program is activated, so only the user's consent is
    // still missing.
    grant(true, true);
    application().activate(true);
    executor.runUntilIdle();
    EXPECT_FALSE(controller().store().palette(imported.id)->showsMinimizedWindows) << "never enabled by itself";
    EXPECT_TRUE(components().minimization.minimizedWindowsEnableCoordinator->needsConsent(imported.id));
}

TEST_F(MinimizedWindowsEnableCompositionTest, AConsentedRequestKeptInTheDefaultsIsCarriedOutAfterARestart) {
    grant(false, false);
    launch();
    const PaletteConfiguration palette = PaletteConfiguration::makeNew("Waiting", Uuid::random());
    controller().store().setPalettes({palette});
    executor.runUntilIdle();
    settings::ZelmarVekMinimizedWindowsEnableCoordinator& running =
        *components().minimization.minimizedWindowsEnableCoordinator;
    // With both permissions denied the wish can't be met at once, so a request comes back, and
    // consent is recorded against that same request.
    const std::optional<MinimizedWindowsEnableRequest> request = running.requestEnable(palette.id);
    ASSERT_TRUE(request.has_value());
    ASSERT_TRUE(running.recordConsent(*request));
    // The request has to be in the defaults by now, because the second coordinator is given
    // nothing from the running one.
    ASSERT_EQ(readPendingMinimizedWindowsEnableRequests(defaults()).size(), 1u);

    // The next run makes its coordinator from the defaults the way the program does.
    const auto restarted = makeMinimizedWindowsEnableCoordinator(
        {host, executor, clock, components().mainThreadTicks}, *components().queues->permissionStatusExecutor,
        components().store, *components().accessibilityPermission);
    // Checked before start(), so the request must already have been read when the coordinator was
    // made.
    EXPECT_TRUE(restarted->hasPendingRequest(palette.id));
    std::vector<Uuid> enabled;
    // The permissions come before start(). The executor isn't run afterwards, so the callback has
    // to be called within start() itself.
    grant(true, true);
    restarted->start(
        {palette.id}, [&enabled](const Uuid& id) { enabled.push_back(id); }, {}, nullptr);
    EXPECT_EQ(enabled, std::vector<Uuid>{palette.id});
    // A request that was carried out is removed, otherwise the next restart would enable the
    // palette again.
    EXPECT_TRUE(readPendingMinimizedWindowsEnableRequests(defaults()).empty());
}

} // namespace
} // namespace zelmar::app
