/*
 * Stores a failure on the model's requests, lets PaletteAlerts::update turn it into a
 * Presentation, checks the texts, then answers with close. The model holds the pending failure
 * while PaletteAlerts holds what is on screen, so the tests change one and watch the other. A
 * scenario closes its alert before it expects update to return the next one.
 */
#include "palette/root_view/alerts/palette_alerts.h"

#include "support/palette/palette_model_fixture.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

class PaletteAlertsTest : public test_support::PaletteModelTest {};

TEST_F(PaletteAlertsTest, TheKeepAlertKeepsItsTextUntilClosed) {
    const auto model = makeModel(makePalette());
    PaletteAlerts alerts;
    EXPECT_FALSE(alerts.update(*model));
    const KeepRunningApplicationFailure first{Uuid::random(), "Mail"};
    model->requests().setKeepRunningApplicationFailure(first);
    // The texts are read through this optional, so the ASSERT below ends the test before an empty
    // one is dereferenced.
    const std::optional<PaletteAlerts::Presentation> shown = alerts.update(*model);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->alert.messageText, "Application Could Not Be Kept");
    EXPECT_EQ(shown->alert.informativeText, "Zelmar could not save persistent access to Mail, so the application was "
                                            "not kept in this palette. Please try again.");
    const KeepRunningApplicationFailure second{Uuid::random(), "Notes"};
    // The first alert is still open here. update returns nothing new to show, yet it takes over
    // the newer failure, so the presented name goes from Mail to Notes.
    model->requests().setKeepRunningApplicationFailure(second);
    EXPECT_FALSE(alerts.update(*model)) << "one alert at a time";
    EXPECT_EQ(alerts.presentedKeepRunningApplicationFailure()->displayName, "Notes") << "the newer name replaces it";
    // The keep alert is closed with default actions, as its outcome shows only in the model. The
    // failure presented by now is the second one, which is also the one the model holds.
    alerts.close(*model, {}, PaletteAlerts::Kind::keepRunningApplication, 0);
    EXPECT_FALSE(model->requests().keepRunningApplicationFailure()) << "the same failure is cleared";

    model->requests().setKeepRunningApplicationFailure(first);
    ASSERT_TRUE(alerts.update(*model));
    // No update runs between this reset and the next check, so the presented failure has to
    // outlive the model's own value until close.
    model->requests().setKeepRunningApplicationFailure(std::nullopt);
    EXPECT_TRUE(alerts.presentedKeepRunningApplicationFailure()) << "the open alert keeps its text";
    alerts.close(*model, {}, PaletteAlerts::Kind::keepRunningApplication, 0);
    EXPECT_FALSE(alerts.presentedKeepRunningApplicationFailure());
}

TEST_F(PaletteAlertsTest, ShortcutAndFileSelectionAlerts) {
    const auto model = makeModel(makePalette());
    PaletteAlerts alerts;
    int editors = 0;
    // Stays empty unless the picker callback runs, so the later comparison proves both the call
    // and the item it was given.
    std::optional<Uuid> replacing;
    PaletteRootActions actions;
    actions.editPalette = [&](const PaletteInstanceID&) { ++editors; };
    actions.requestShortcutPicker = [&](const PaletteInstanceID&, const Uuid& item) { replacing = item; };
    // The percent sign and %@ would come out changed if the message were ever used as a format
    // string.
    const ShortcutActionFailure failure{Uuid::random(), Uuid::random(), "Failed at 100% of %@"};
    model->requests().setShortcutFailure(failure);
    const std::optional<PaletteAlerts::Presentation> shortcut = alerts.update(*model);
    ASSERT_TRUE(shortcut);
    EXPECT_EQ(shortcut->alert.informativeText, "Failed at 100% of %@") << "shown exactly as stored";
    EXPECT_EQ(shortcut->alert.buttons, (std::vector<std::string>{"Choose Another Shortcut…", "OK"}));
    // Index 0 is the first button, Choose Another Shortcut…, and it runs both callbacks: the
    // palette's editor is opened once and the picker is asked for the failed item.
    alerts.close(*model, actions, PaletteAlerts::Kind::shortcut, 0);
    EXPECT_EQ(editors, 1);
    EXPECT_EQ(replacing, failure.itemID);
    EXPECT_FALSE(model->requests().shortcutFailure());

    // Both rounds share one PaletteAlerts, so the second alert can appear only because the first
    // round closed its own. std::pair decays the two literals to const char*, which gives both
    // entries the same type in spite of their different lengths.
    for (const auto& [purpose, title] :
         {std::pair{ItemFileSelectionRequest::Purpose::restoreAccess, "Access Could Not Be Restored"},
          std::pair{ItemFileSelectionRequest::Purpose::replaceItem, "Item Could Not Be Replaced"}}) {
        model->requests().setItemFileSelectionFailure(purpose);
        const std::optional<PaletteAlerts::Presentation> shown = alerts.update(*model);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->alert.messageText, title);
        alerts.close(*model, actions, PaletteAlerts::Kind::fileSelection, 0);
        EXPECT_FALSE(model->requests().itemFileSelectionFailure());
    }
}

} // namespace
} // namespace zelmar
