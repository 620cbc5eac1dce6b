/*
 * Drives the channel pop-up against an updater built on a fake framework and transient defaults.
 * Going from release to beta opens a sheet, and the channel changes once its switch button is
 * pressed; going back to release needs no answer. The pop-up shows the updater's channel and not
 * the last choice, so the tests compare the text shown, the stored value and the calls the
 * framework received.
 */
#include "settings/updates/update_channel_picker_view.h"

#include "editor/widgets/menu_picker.h"

#include "store/defaults/defaults_backend.h"

#include "platform/system/system_info.h"

#include "support/qt/qt_application.h"
#include "support/settings/fake_updater_controller.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace zelmar::settings {
namespace {

class UpdateChannelPickerTest : public ::testing::Test {
protected:
    UpdateChannelPickerTest() {
        // The release identifier enables the updater; a development one would leave the framework
        // unmade, and no reset could be counted.
        updater = ZelmarVekUpdater::create(std::string(platform::kReleaseBundleIdentifier), defaults, {},
                                           [this](platform::UpdaterDelegate&) {
                                               return std::make_unique<test_support::FakeUpdaterController>(framework);
                                           });
        // Started up front, because a channel change resets the update cycle only once the updater
        // has started.
        updater->start();
        picker = std::make_unique<UpdateChannelPicker>(*updater);
        picker->show();
    }
    QString shown() const { return picker->picker()->currentText(); }
    static void settle() { QCoreApplication::processEvents(); }
    int resets() const { return static_cast<int>(std::count(framework.calls.begin(), framework.calls.end(), "reset")); }

    QApplication& application = test_support::qtApplication();
    std::shared_ptr<TransientDefaultsBackend> defaults = std::make_shared<TransientDefaultsBackend>();
    test_support::FakeUpdaterController::Shared framework;
    std::shared_ptr<ZelmarVekUpdater> updater;
    // Declared after the updater, so it is destroyed first, while the updater it was given still
    // exists.
    std::unique_ptr<UpdateChannelPicker> picker;
};

TEST_F(UpdateChannelPickerTest, EnteringTheBetaAsksFirstAndOnlySwitchToBetaChangesTheChannel) {
    EXPECT_EQ(picker->picker()->listedTitles(), (QStringList{"Release", "Beta"}));
    EXPECT_EQ(shown(), "Release");

    // Pressing the sheet's buttons: "Cancel" (and Escape, which rejects alike), then "Switch to Beta".
    for (const bool confirms : {false, true}) {
        ASSERT_TRUE(picker->picker()->choose(QString("beta")));
        settle();
        ASSERT_NE(picker->confirmation(), nullptr);
        EXPECT_TRUE(picker->showsBetaConfirmation());
        EXPECT_EQ(updater->updateChannel(), ZelmarVekUpdateChannel::release) << "not before the answer";
        EXPECT_EQ(shown(), "Release") << "the pop-up shows the channel in force behind the sheet";
        // On the second pass this also shows that Cancel stored nothing in the first.
        EXPECT_FALSE(defaults->object(kUpdateChannelKey).has_value());
        EXPECT_TRUE(picker->confirmation()->explanation()->text().contains("mailto:support@orvento.co"));
        (confirms ? picker->confirmation()->switchButton() : picker->confirmation()->cancelButton())->click();
        settle();
        EXPECT_FALSE(picker->showsBetaConfirmation());
    }
    EXPECT_EQ(updater->updateChannel(), ZelmarVekUpdateChannel::beta);
    EXPECT_EQ(defaults->object(kUpdateChannelKey), PlistValue("beta"));
    // One reset for two passes: the cancelled one must not count.
    EXPECT_EQ(resets(), 1);
    EXPECT_EQ(shown(), "Beta");
}

TEST_F(UpdateChannelPickerTest, LeavingTheBetaAndChoosingItAgainTakeEffectAtOnce) {
    // Set on the updater directly, past the sheet; refresh then brings the pop-up up to date.
    updater->setUpdateChannel(ZelmarVekUpdateChannel::beta);
    picker->refresh();
    EXPECT_EQ(shown(), "Beta");
    picker->choose(ZelmarVekUpdateChannel::beta);
    EXPECT_EQ(picker->confirmation(), nullptr) << "already on the beta";
    ASSERT_TRUE(picker->picker()->choose(QString("release")));
    settle();
    EXPECT_EQ(picker->confirmation(), nullptr);
    EXPECT_EQ(updater->updateChannel(), ZelmarVekUpdateChannel::release);
    // Release is written as a value of its own; the key is not removed.
    EXPECT_EQ(defaults->object(kUpdateChannelKey), PlistValue("release"));
    EXPECT_EQ(shown(), "Release");
}

} // namespace
} // namespace zelmar::settings
