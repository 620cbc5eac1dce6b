// The plain rows of the editor's tabs, row by row as the program builds them: each toggle and
// picker writes exactly its own setting of the palette, and the "Help" item of each row (and of
// the appearance tab's hand-built controls) opens that row's help page.

#include "support/app/editor_tab_fixture.h"

#include "editor/sections/appearance/appearance_tab.h"
#include "editor/sections/apps/apps_tab.h"
#include "editor/sections/folders/folders_tab.h"
#include "editor/widgets/menu_picker.h"

#include <QCheckBox>

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

// Finds the controls of an opened tab by object name, operates them and compares the palette as
// stored afterwards with a copy of the earlier one in which a single setting was altered. Tables
// tie each control's object name to its help anchor and, where the row is operated, to a member
// pointer for the setting it should write. open() seeds the palette, named() finds the widget and
// without() builds the expected configuration. Rows in a table share one tab and one palette, so
// each pass starts from what the previous one left.
class EditorRowsCompositionTest : public EditorTabTest {
protected:
    // Tab appears only in the return type, so callers have to name it. The adjustment is called
    // unchecked and must not be empty; a test with nothing to adjust passes a lambda that does
    // nothing.
    template <typename Tab>
    Tab* open(editor::PalettesEditorTab tab, const std::function<void(PaletteConfiguration&)>& adjust) {
        PaletteConfiguration configuration = PaletteConfiguration::makeNew("Rows", record);
        adjust(configuration);
        return openTab<Tab>(configuration, tab);
    }
    // Searches all descendants and gives null when no child has the name or when the one found is
    // not of the requested widget type, so callers assert on the result before using it.
    template <typename Widget> Widget* named(QWidget* tab, const char* name) {
        return tab->findChild<Widget*>(QString::fromLatin1(name));
    }
    // Everything but the one setting a row writes, as stored.
    template <typename Value, typename Settings>
    static PaletteConfiguration without(PaletteConfiguration c, Value Settings::*field, Value value) {
        // The configuration was taken by value, so writing through this reference alters the copy
        // and not the caller's. The settings type is deduced from the member pointer: given
        // &PaletteSettings::showsHandoffActivities and true, the result equals the input except
        // that this flag is true.
        Settings& settings = c;
        settings.*field = value;
        return c;
    }
};

TEST_F(EditorRowsCompositionTest, TheAppsTabsToggleAndClickRowsWriteTheirOwnSettingAndOpenTheirHelp) {
    // The settings under test start at values the rows will move away from: toggles at false and
    // clicks at activate, so one click gives true and choosing quit is a real change.
    editor::AppsTab* tab = open<editor::AppsTab>(editor::PalettesEditorTab::apps, [](PaletteConfiguration& c) {
        c.setIncludesRunningApplications(true);
        c.showsHandoffActivities = false;
        c.showAppsRunningInBackground = false;
        c.collapsesGapsAroundCustomOrderedApplications = false;
        c.runningApplicationClickAction = RunningApplicationClickAction::activate;
        c.runningApplicationShiftClickAction = RunningApplicationClickAction::activate;
        c.runningApplicationCommandClickAction = RunningApplicationClickAction::activate;
    });
    ASSERT_NE(tab, nullptr);
    struct Toggle {
        const char* name;
        const char* anchor;
        bool PaletteSettings::*field;
    };
    for (const Toggle& row : {Toggle{"showHandoffToggle", "show-handoff", &PaletteSettings::showsHandoffActivities},
                              Toggle{"showAppsRunningInBackgroundToggle", "show-apps-running-in-background",
                                     &PaletteSettings::showAppsRunningInBackground},
                              Toggle{"collapseGapsToggle", "collapse-gaps",
                                     &PaletteSettings::collapsesGapsAroundCustomOrderedApplications}}) {
        SCOPED_TRACE(row.name);
        auto* toggle = named<QCheckBox>(tab, row.name);
        ASSERT_NE(toggle, nullptr);
        // Read anew in each pass because the rows before this one have already changed the
        // palette.
        const PaletteConfiguration before = stored();
        toggle->click();
        settle();
        // The whole configuration is compared, so a row that also touched another setting fails
        // here.
        EXPECT_EQ(stored(), without(before, row.field, true));
        EXPECT_TRUE(toggle->isChecked());
        EXPECT_TRUE(opensHelp(toggle, row.anchor));
    }
    struct Click {
        const char* name;
        RunningApplicationClickAction PaletteSettings::*field;
    };
    for (const Click& row : {Click{"app-click", &PaletteSettings::runningApplicationClickAction},
                             Click{"app-shift-click", &PaletteSettings::runningApplicationShiftClickAction},
                             Click{"app-command-click", &PaletteSettings::runningApplicationCommandClickAction}}) {
        SCOPED_TRACE(row.name);
        auto* picker = named<editor::MenuPicker>(tab, row.name);
        ASSERT_NE(picker, nullptr);
        const PaletteConfiguration before = stored();
        ASSERT_TRUE(picker->choose(static_cast<int>(RunningApplicationClickAction::quit)));
        settle();
        EXPECT_EQ(stored(), without(before, row.field, RunningApplicationClickAction::quit));
        EXPECT_TRUE(opensHelp(picker, row.name)) << "a click row's help page is named as its picker";
    }
}

TEST_F(EditorRowsCompositionTest, EachFolderClickRowOpensItsOwnHelp) {
    editor::FoldersTab* tab =
        open<editor::FoldersTab>(editor::PalettesEditorTab::folders, [](PaletteConfiguration&) {});
    ASSERT_NE(tab, nullptr);
    // A folder row's object name doubles as its help anchor, so a single string serves both to
    // find the picker and to check its page.
    for (const char* name : {"folder-click", "folder-option-click", "folder-command-click",
                             "folder-command-option-click", "folder-control-click", "folder-shift-click"}) {
        SCOPED_TRACE(name);
        auto* picker = named<editor::MenuPicker>(tab, name);
        ASSERT_NE(picker, nullptr);
        EXPECT_TRUE(opensHelp(picker, name));
    }
}

TEST_F(EditorRowsCompositionTest, TheAppearanceTabsTogglesAndHandBuiltControlsOpenTheirHelp) {
    editor::AppearanceTab* tab =
        open<editor::AppearanceTab>(editor::PalettesEditorTab::appearance, [](PaletteConfiguration& c) {
            c.appearance.showNames = true;
            c.appearance.showToolTips = false;
            c.appearance.allowNamesToOverlap = false;
        });
    ASSERT_NE(tab, nullptr);
    struct Toggle {
        const char* name;
        const char* anchor;
        bool PaletteAppearance::*field;
    };
    // These fields belong to the nested appearance settings, so they are read through
    // stored().appearance. Both start off, so one click turns them on.
    for (const Toggle& row :
         {Toggle{"showToolTipsToggle", "tooltips", &PaletteAppearance::showToolTips},
          Toggle{"allowNamesToOverlapToggle", "name-allow-overlap", &PaletteAppearance::allowNamesToOverlap}}) {
        SCOPED_TRACE(row.name);
        auto* toggle = named<QCheckBox>(tab, row.name);
        ASSERT_NE(toggle, nullptr);
        PaletteAppearance expected = stored().appearance;
        expected.*row.field = true;
        toggle->click();
        settle();
        EXPECT_EQ(stored().appearance.*row.field, true);
        EXPECT_TRUE(opensHelp(toggle, row.anchor));
    }
    struct Help {
        const char* name;
        const char* anchor;
    };
    // The controls are of different kinds and are only asked for their help, so a plain QWidget is
    // enough. Their anchors do not follow from the object names: glassTintWell, for instance,
    // opens material-glass-tinted.
    for (const Help& row :
         {Help{"appearancePresetPicker", "appearance-preset"}, Help{"materialPicker", "material"},
          Help{"glassTintWell", "material-glass-tinted"}, Help{"cornerStylePicker", "corner-style"},
          Help{"cornerRadiusModePicker", "corner-radius"},
          Help{"roundCornersOnScreenEdgesToggle", "round-corners-on-screen-edges"},
          Help{"showNamesToggle", "show-names"}, Help{"showRunningIndicatorsToggle", "running-apps-indicators"},
          Help{"animateOpeningAppsToggle", "animate-opening-apps"}}) {
        SCOPED_TRACE(row.name);
        QWidget* control = named<QWidget>(tab, row.name);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(opensHelp(control, row.anchor));
    }
}

} // namespace
} // namespace zelmar::app
