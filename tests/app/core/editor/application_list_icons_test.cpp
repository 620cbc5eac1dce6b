// The icons of the editor's application lists as the program composes them: each list draws from an
// icon cache of its own with its own 64 MiB budget, and while it is on screen forgets its icons when
// the icon appearance theme changes, the application becomes active or a volume comes, goes or is
// renamed, so an application installed meanwhile shows its name; one not installed shows the
// workspace's generic application icon.

#include "support/app/application_list_fixture.h"

#include "app/core/application_lists/application_list_icons.h"
#include "platform/sim/apps/sim_application.h"
#include "platform/sim/apps/sim_workspace.h"
#include "platform/sim/apps/world_apps.h"
#include "platform/sim/files/world_volumes.h"
#include "platform/sim/system/preferences/world_prefs.h"

#include <QListWidget>

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

class ApplicationListIconsTest : public ApplicationListTest {
protected:
    static ApplicationListIcons* iconsOf(const editor::ApplicationBundleIdentifierListEditor& list) {
        return dynamic_cast<ApplicationListIcons*>(list.rowIcons());
    }
    // Rises when all icons are forgotten, not when one is read (which the generation follows too).
    static std::uint64_t forgotten(const ApplicationListIcons& icons) { return icons.cache()->appearanceGeneration(); }
    // The colour in the middle of a row's icon as the list draws it.
    static QColor centreOf(const QListWidgetItem& row) {
        return row.icon().pixmap(QSize(28, 28)).toImage().pixelColor(14, 14);
    }
    static QColor genericApplicationIcon() {
        const PremultipliedPixel pixel = platform::sim::kGenericApplicationIconColor;
        return {pixel.red, pixel.green, pixel.blue, pixel.alpha};
    }
    std::shared_ptr<platform::sim::SimApplication> simApplication() {
        return std::dynamic_pointer_cast<platform::sim::SimApplication>(host.application);
    }
};

TEST_F(ApplicationListIconsTest, EachListHasItsOwnCacheWithItsOwnBudget) {
    editor::ApplicationBundleIdentifierListEditor* list = openExclusionList({"com.example.Mail"});
    ASSERT_NE(list, nullptr);
    ApplicationListIcons* icons = iconsOf(*list);
    ASSERT_NE(icons, nullptr);
    EXPECT_NE(icons->cache(), components().icons.iconCache);
    EXPECT_NE(icons->cache()->state().imageMemoryBudget, components().icons.iconCache->state().imageMemoryBudget);
    EXPECT_EQ(icons->cache()->state().imageMemoryBudget->byteLimit(), 67'108'864);
    EXPECT_FALSE(icons->cache()->state().applicationIconProvider) << "no special application icons";
    EXPECT_FALSE(icons->cache()->state().folderIconProvider) << "no special folder icons";
}

TEST_F(ApplicationListIconsTest, IconsAreForgottenOnTheChangesThatMayAlterThemWhileOnScreen) {
    editor::ApplicationBundleIdentifierListEditor* list = openExclusionList({"com.example.Mail"});
    ASSERT_NE(list, nullptr);
    ApplicationListIcons* icons = iconsOf(*list);
    ASSERT_NE(icons, nullptr);
    struct Trigger {
        const char* name;
        std::function<void()> fire;
    };
    int themes = 0;
    const std::vector<Trigger> triggers{
        {"the icon appearance theme",
         [&] {
             world->prefs().setExternal(platform::PreferenceDomains::global, "AppleIconAppearanceTheme",
                                        PlistValue(std::string(themes++ % 2 == 0 ? "RegularDark" : "ClearLight")));
         }},
        {"the application becoming active",
         [&] {
             simApplication()->resignActive();
             simApplication()->becomeActive();
         }},
        {"a volume mounted", [&] { ASSERT_TRUE(world->volumes().mount({.name = "Backup"}).has_value()); }},
        {"a volume renamed", [&] { ASSERT_TRUE(world->volumes().rename("Backup", "Archive").has_value()); }},
        {"a volume unmounted", [&] { ASSERT_TRUE(world->volumes().unmount("Archive").has_value()); }},
    };
    for (const Trigger& trigger : triggers) {
        SCOPED_TRACE(trigger.name);
        const std::uint64_t before = forgotten(*icons);
        trigger.fire();
        settle();
        EXPECT_GT(forgotten(*icons), before);
    }

    // Off screen nothing is followed.
    editorWindow()->content()->hide();
    settle();
    ASSERT_TRUE(world->volumes().mount({.name = "Spare"}).has_value());
    const std::uint64_t hidden = forgotten(*icons);
    simApplication()->resignActive();
    simApplication()->becomeActive();
    world->prefs().setExternal(platform::PreferenceDomains::global, "AppleIconAppearanceTheme",
                               PlistValue(std::string("Other")));
    ASSERT_TRUE(world->volumes().unmount("Spare").has_value());
    settle();
    EXPECT_EQ(forgotten(*icons), hidden);
}

TEST_F(ApplicationListIconsTest, AnApplicationInstalledWhileListedShowsItsNameOnceTheProgramIsActiveAgain) {
    editor::ApplicationBundleIdentifierListEditor* list = openExclusionList({"co.orvento.Paravel"});
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->list()->count(), 1);
    EXPECT_EQ(list->list()->item(0)->text(), "co.orvento.Paravel\nco.orvento.Paravel") << "not installed";
    EXPECT_EQ(centreOf(*list->list()->item(0)), genericApplicationIcon());

    ASSERT_TRUE(world->apps().install("Paravel.app", "/Applications/Paravel.app").has_value());
    simApplication()->resignActive();
    simApplication()->becomeActive();
    settle();
    ASSERT_EQ(list->list()->count(), 1);
    EXPECT_EQ(list->list()->item(0)->text(), "Paravel\nco.orvento.Paravel");
    EXPECT_NE(centreOf(*list->list()->item(0)), genericApplicationIcon()) << "its own icon";
}

} // namespace
} // namespace zelmar::app
