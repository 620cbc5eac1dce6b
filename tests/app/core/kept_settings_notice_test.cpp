// A start on settings it cannot read, or cannot read whole, keeps the settings file as it was and
// tells the user once, in an alert, where it is.

#include "support/app/app_core_fixture.h"

#include "platform/linux/preferences/preference_file.h"
#include "platform/sim/system/preferences/world_prefs.h"
#include "platform/sim/ui/world_user_interface.h"

#include "foundation/atomic_file.h"
#include "foundation/plist/property_list.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zelmar::app {
namespace {

class KeptSettingsNoticeTest : public AppCoreTest {
protected:
    std::filesystem::path file() const {
        return world->prefs().folder() / platform::linux_host::PreferenceFile::fileName(appDomain());
    }
    std::filesystem::path copy() const { return file().string() + ".damaged-1"; }

    // The settings file as a start finds it.
    void storeFile(const Bytes& bytes) {
        ASSERT_TRUE(writeFileAtomically(file(), bytes));
        world->prefs().store().refreshFromStorage();
    }

    // The alerts shown so far with the given message.
    std::vector<platform::Alert> alertsTitled(std::string_view message) const {
        std::vector<platform::Alert> found;
        for (const platform::sim::ShownAlert& shown : world->ui().shownAlerts()) {
            if (shown.alert.messageText == message) {
                found.push_back(shown.alert);
            }
        }
        return found;
    }

    void startAgain() {
        application().setDelegate(nullptr);
        delegate.reset();
        executor.runUntilIdle();
        launch();
    }
};

TEST_F(KeptSettingsNoticeTest, SettingsThatCannotBeReadAreKeptAndTheUserIsToldOnceWhere) {
    storeFile(bytesFromString("damaged: not a property list"));

    launch();

    const std::vector<platform::Alert> shown = alertsTitled("Your Settings Could Not Be Read");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].style, platform::AlertStyle::warning);
    EXPECT_EQ(shown[0].informativeText, "Zelmar Vek started with new settings. The settings file it could not read "
                                        "is kept as “" +
                                            copy().string() + "”.");
    EXPECT_EQ(readFile(copy()).value(), bytesFromString("damaged: not a property list"));
    EXPECT_TRUE(controller().store().isFirstLaunch());

    startAgain();
    EXPECT_EQ(alertsTitled("Your Settings Could Not Be Read").size(), 1u) << "told once";
}

TEST_F(KeptSettingsNoticeTest, SettingsReadInPartAreKeptAsTheyWereAndTheUserIsToldOnceWhere) {
    // Top-level values of the wrong kinds, beside a legacy key the load removes as well.
    const Bytes original = writePlist(PlistValue::dictionary({{"formatVersion", 3},
                                                              {"firstLaunch", false},
                                                              {"global", PlistValue::array({1})},
                                                              {"palettes", "not palettes"}}),
                                      PlistFormat::binary)
                               .value();
    storeFile(original);

    launch();

    const std::vector<platform::Alert> shown = alertsTitled("Some Settings Could Not Be Read");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].informativeText, "Zelmar Vek replaced what it could not read with its defaults. A copy of the "
                                        "settings file as it was is kept as “" +
                                            copy().string() + "”.");
    EXPECT_EQ(readFile(copy()).value(), original) << "the start's writes come after the copy";
    EXPECT_FALSE(controller().store().isFirstLaunch());

    startAgain();
    EXPECT_EQ(alertsTitled("Some Settings Could Not Be Read").size(), 1u) << "told once";
    EXPECT_FALSE(std::filesystem::exists(file().string() + ".damaged-2"));
}

TEST_F(KeptSettingsNoticeTest, SettingsReadWhollyTellNothing) {
    storeFile(writePlist(PlistValue::dictionary({{"firstLaunch", false}}), PlistFormat::binary).value());

    launch();

    EXPECT_TRUE(alertsTitled("Some Settings Could Not Be Read").empty());
    EXPECT_TRUE(alertsTitled("Your Settings Could Not Be Read").empty());
    EXPECT_FALSE(std::filesystem::exists(copy()));
}

} // namespace
} // namespace zelmar::app
