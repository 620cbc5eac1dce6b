// The editor's Apps tab as the program opens it: its rows show the palette's running-application
// settings, gate on "Include running apps", and write through the palette model into the store;
// the display scope waits for Accessibility; the filter list and the badge exclusions sheet edit
// the palette's lists.

#include "support/app/editor_tab_fixture.h"
#include "support/app/permission_windows.h"
#include "support/foundation/run_for.h"

#include "central/zelmar_model.h"
#include "editor/lists/application_bundle_identifier_list_editor.h"
#include "editor/sections/apps/apps_tab.h"
#include "editor/sheets/application_list_sheet.h"
#include "editor/widgets/choice_buttons.h"
#include "editor/widgets/menu_picker.h"
#include "editor/widgets/switch_toggle.h"
#include "platform/sim/system/permissions/world_permissions.h"
#include "platform/sim/ui/world_user_interface.h"
#include "ui/views/disabled_reasons.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

using namespace std::chrono_literals;

// Drives a live Apps tab through its own widgets and compares what the controls show with what the
// store holds. The tests seed a palette configuration, open the tab on it with openAppsTab, act on
// a control, let the edit arrive with settle(), and then read both sides: the widget for what is
// displayed and stored() for what was written. The two may differ on purpose, as when a gated
// toggle shows off over a stored true. The tab pointer is kept for a whole case, but the filter
// list editor has to be fetched again after the filter mode changes.
class AppsTabCompositionTest : public EditorTabTest {
protected:
    // The adjustment runs on the new palette before the tab opens, so the first display already
    // reflects it. An empty function is skipped because calling one would throw.
    editor::AppsTab* openAppsTab(const std::function<void(PaletteConfiguration&)>& adjust = {}) {
        PaletteConfiguration configuration = PaletteConfiguration::makeNew("Apps", record);
        if (adjust) {
            adjust(configuration);
        }
        return openTab<editor::AppsTab>(configuration, editor::PalettesEditorTab::apps);
    }
    // The result is empty for a control that has no reason. An empty optional compares unequal to
    // any text, so such a control fails the comparison instead of being dereferenced.
    static std::optional<QString> reasonOf(const QWidget* widget) { return ui::disabledControlReason(*widget); }
};

// Goes through three states: the switch off, where the gated rows show a reason but keep their
// stored values; the switch on, where those values reappear; and then Handoff being carried along
// with the switch.
TEST_F(AppsTabCompositionTest, IncludeRunningAppsGatesItsRowsAndCarriesHandoff) {
    // The stored values are the opposite of what a gated row displays, so a toggle that ignored
    // the gate would show as checked. They are assigned after setIncludesRunningApplications so
    // that they stand whatever that setter does.
    editor::AppsTab* tab = openAppsTab([](PaletteConfiguration& c) {
        c.setIncludesRunningApplications(false);
        c.showsHandoffActivities = true;
        c.showAppsRunningInBackground = true;
        // This flag is stored in the negative: false means the menu item is shown, so the matching
        // toggle reads as checked once the gate opens.
        c.hideKeepInPaletteContextMenuItem = false;
        c.items = {PaletteItem::makeDivider(Uuid::random()), PaletteItem::makeDivider(Uuid::random())};
    });
    ASSERT_NE(tab, nullptr);
    const QString gate = "Turn on \u201CInclude running apps\u201D to use this setting";
    const std::vector<QWidget*> gated{tab->displayScopePicker(),  tab->backgroundAppsToggle(),
                                      tab->keepInPaletteToggle(), tab->sectionPicker(),
                                      tab->startPositionPicker(), tab->sortOrderPicker(),
                                      tab->reverseSortPicker(),   tab->collapseGapsToggle(),
                                      tab->clickPicker(0),        tab->clickPicker(1),
                                      tab->clickPicker(2),        tab->optionModifierPicker(),
                                      tab->filterModePicker(),    tab->filterList()};
    for (QWidget* control : gated) {
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_EQ(reasonOf(control), gate);
    }
    // These controls must stay usable with the switch off: badges, their exclusions and Handoff do
    // not depend on running apps being included, and the switch itself has to remain reachable.
    for (QWidget* control : std::initializer_list<QWidget*>{tab->excludeBadgesButton(), tab->badgesToggle(),
                                                            tab->handoffToggle(), tab->includeToggle()}) {
        EXPECT_TRUE(ui::isControlEnabled(*control)) << control->objectName().toStdString();
    }
    EXPECT_FALSE(tab->backgroundAppsToggle()->isChecked()) << "a gated toggle shows off";
    EXPECT_FALSE(tab->keepInPaletteToggle()->isChecked());
    EXPECT_TRUE(stored().showAppsRunningInBackground) << "and keeps what is stored";
    // Two dividers cut the palette into 2 + 1 = 3 sections, and the picker lists them even while
    // it is gated.
    EXPECT_EQ(tab->sectionPicker()->listedTitles(), (QStringList{"Section 1", "Section 2", "Section 3"}));

    tab->includeToggle()->click();
    settle();
    EXPECT_TRUE(stored().includesRunningApplications);
    for (QWidget* control : gated) {
        EXPECT_TRUE(ui::isControlEnabled(*control)) << control->objectName().toStdString();
    }
    // Nothing wrote these two settings in the meantime; the toggles return to checked because the
    // stored values were only masked.
    EXPECT_TRUE(tab->backgroundAppsToggle()->isChecked());
    EXPECT_TRUE(tab->keepInPaletteToggle()->isChecked());

    // Handoff follows the switch whatever it was.
    tab->handoffToggle()->click();
    // Handoff starts as true here, so this click turns it off while running apps stay included.
    settle();
    EXPECT_FALSE(stored().showsHandoffActivities);
    // Switching off leaves Handoff at false, and switching on again sets it to true, although the
    // user had turned it off by hand just before.
    tab->includeToggle()->click();
    settle();
    EXPECT_FALSE(stored().includesRunningApplications);
    EXPECT_FALSE(stored().showsHandoffActivities);
    tab->includeToggle()->click();
    settle();
    EXPECT_TRUE(stored().showsHandoffActivities);
}

TEST_F(AppsTabCompositionTest, RowsStoreTheirFieldsAndTheSectionPickerNeedsTwoSections) {
    editor::AppsTab* tab = openAppsTab([](PaletteConfiguration& c) { c.setIncludesRunningApplications(true); });
    ASSERT_NE(tab, nullptr);
    // The whole row is hidden, so the check is on the picker's parent. A palette without dividers
    // has a single section and offers nothing to choose.
    EXPECT_TRUE(tab->sectionPicker()->parentWidget()->isHidden()) << "one section has no section picker";

    // Four edits are made before one settle(), so a later edit must not overwrite an earlier one
    // with an outdated copy of the palette.
    tab->keepInPaletteToggle()->click();
    tab->backgroundAppsToggle()->click();
    tab->badgesToggle()->click();
    tab->collapseGapsToggle()->click();
    settle();
    const PaletteConfiguration toggled = stored();
    // The expected values are the negated defaults, not literals, so a changed default needs no
    // change here. This relies on makeNew leaving these four settings at the defaults of a plain
    // PaletteConfiguration.
    EXPECT_EQ(toggled.hideKeepInPaletteContextMenuItem, !PaletteConfiguration{}.hideKeepInPaletteContextMenuItem);
    EXPECT_EQ(toggled.showAppsRunningInBackground, !PaletteConfiguration{}.showAppsRunningInBackground);
    EXPECT_EQ(toggled.showsRunningApplicationNotificationBadges,
              !PaletteConfiguration{}.showsRunningApplicationNotificationBadges);
    EXPECT_EQ(toggled.collapsesGapsAroundCustomOrderedApplications,
              !PaletteConfiguration{}.collapsesGapsAroundCustomOrderedApplications);

    // Enum pickers take the enumerator's integer value, while the reverse picker takes a bool.
    // choose() must return true, otherwise the stored values checked below would say nothing about
    // the rows.
    ASSERT_TRUE(tab->sortOrderPicker()->choose(static_cast<int>(RunningApplicationSortOrder::launchOrder)));
    ASSERT_TRUE(tab->reverseSortPicker()->choose(true));
    // Index 1 is the Shift-click row, as the stored field checked below shows.
    ASSERT_TRUE(tab->clickPicker(1)->choose(static_cast<int>(RunningApplicationClickAction::quit)));
    ASSERT_TRUE(tab->optionModifierPicker()->choose(static_cast<int>(RunningApplicationClickAction::hideOthers)));
    settle();
    EXPECT_EQ(stored().runningApplicationSortOrder, RunningApplicationSortOrder::launchOrder);
    EXPECT_TRUE(stored().reversesRunningApplicationSortOrder);
    EXPECT_EQ(stored().runningApplicationShiftClickAction, RunningApplicationClickAction::quit);
    EXPECT_EQ(stored().runningApplicationOptionModifierAction, RunningApplicationClickAction::hideOthers);

    EXPECT_EQ(tab->clickPicker(0)->listedTitles(),
              (QStringList{"Show All Windows", "Activate", "Reopen", "Reopen and Show All", "Hide", "Hide Previous",
                           "Hide Others", "Reveal in Finder", "Quit"}));
    // The Option modifier offers just two of the nine click actions. Both comparisons are on
    // ordered lists, so moving an entry fails as well as adding or dropping one.
    EXPECT_EQ(tab->optionModifierPicker()->listedTitles(), (QStringList{"Hide Previous", "Hide Others"}));
}

TEST_F(AppsTabCompositionTest, StartPositionTitlesFollowTheEdgeWithoutChangingTheStoredValue) {
    struct Case {
        PaletteEdge edge;
        QStringList titles;
    };
    // The bottom edge runs horizontally and the left edge vertically, so the pair of titles
    // changes while the numbers behind them stay -1 and 1.
    for (const Case& test : {Case{PaletteEdge::bottom, {"Left to Right", "Right to Left"}},
                             Case{PaletteEdge::left, {"Top to Bottom", "Bottom to Top"}}}) {
        editor::AppsTab* tab = openAppsTab([&](PaletteConfiguration& c) {
            c.edge = test.edge;
            c.setIncludesRunningApplications(true);
        });
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->startPositionPicker()->listedTitles(), test.titles);
        ASSERT_TRUE(tab->startPositionPicker()->choose(QVariant::fromValue<qlonglong>(-1)));
        settle();
        EXPECT_EQ(stored().runningApplicationLayoutStartPosition, -1);
        // Choosing -1 and then 1 guarantees that at least one of the choices is a real change,
        // whatever position the palette started with.
        ASSERT_TRUE(tab->startPositionPicker()->choose(QVariant::fromValue<qlonglong>(1)));
        settle();
        EXPECT_EQ(stored().runningApplicationLayoutStartPosition, 1);
        // The next pass opens a new palette on the other edge and takes a new tab, so this case's
        // editor is closed first.
        closeEditors();
    }
}

TEST_F(AppsTabCompositionTest, AWindowScopeWaitsForAccessibilityShowingTheStoredScope) {
    // The permission is withdrawn before the tab opens, so that the choice below finds it missing
    // and has to wait.
    world->permissions().setGranted(platform::sim::Permission::accessibility, false);
    editor::AppsTab* tab = openAppsTab([](PaletteConfiguration& c) { c.setIncludesRunningApplications(true); });
    ASSERT_NE(tab, nullptr);
    // choose() succeeds although the scope is not applied yet: the choice is taken as a request,
    // and the picker goes back to the stored scope while it waits.
    ASSERT_TRUE(tab->displayScopePicker()->choose(static_cast<int>(RunningApplicationDisplayScope::onThisDisplay)));
    settle();
    EXPECT_EQ(tab->displayScopePicker()->currentValue(), static_cast<int>(RunningApplicationDisplayScope::all));
    EXPECT_EQ(reasonOf(tab->displayScopePicker()), "Waiting for Accessibility permission");
    EXPECT_EQ(stored().runningApplicationDisplayScope, RunningApplicationDisplayScope::all);

    // The permission window titled for the scope asks; the grant in System Settings turns its button
    // into Continue, which applies the scope.
    ZelmarVekAccessibilityPermissionWindowController* window = test_support::frontPermissionWindow();
    ASSERT_NE(window, nullptr);
    // The saved palette's badges asked at start; its window comes first, the scope's after it.
    EXPECT_EQ(window->model().purpose().title(), "Palette Features");
    // Cancelling the first window brings the scope's window to the front. The titles tell the two
    // apart, and the controller has to be fetched again because the earlier pointer still refers
    // to the cancelled one.
    test_support::pressCancel(*window);
    settle();
    window = test_support::frontPermissionWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->model().purpose().title(), "Show Apps on This Display");
    EXPECT_TRUE(window->window().isVisible());
    test_support::pressPrimaryButton(*window);
    // The grant arrives one simulated second later, and the five seconds run below cover that
    // delay with time left for the window to notice it.
    world->permissions().userChanges(platform::sim::Permission::accessibility, platform::sim::PermissionState::granted,
                                     1s);
    test_support::runFor(executor, clock, 5s);
    EXPECT_EQ(test_support::primaryButtonTitle(*window), "Continue");
    // The grant alone changes nothing in the palette; the scope is written only by the second
    // press of the button.
    EXPECT_EQ(stored().runningApplicationDisplayScope, RunningApplicationDisplayScope::all);
    test_support::pressPrimaryButton(*window);
    settle();
    EXPECT_EQ(stored().runningApplicationDisplayScope, RunningApplicationDisplayScope::onThisDisplay);
    EXPECT_EQ(tab->displayScopePicker()->currentValue(),
              static_cast<int>(RunningApplicationDisplayScope::onThisDisplay));
    EXPECT_TRUE(ui::isControlEnabled(*tab->displayScopePicker()));
}

TEST_F(AppsTabCompositionTest, FilterListEditsTheListOfTheModeAndDropsItsSelectionOnSwitching) {
    // The two lists hold different identifiers, so showing or editing the list of the wrong mode
    // would be visible at once.
    editor::AppsTab* tab = openAppsTab([](PaletteConfiguration& c) {
        c.setIncludesRunningApplications(true);
        c.runningApplicationFilterMode = RunningApplicationFilterMode::exclude;
        c.excludedRunningApplicationBundleIdentifiers = {"com.example.Mail", "com.example.Notes"};
        c.includedRunningApplicationBundleIdentifiers = {"com.example.Browser"};
    });
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->filterCaption()->text(), "Running apps in this list are hidden in this palette.");
    editor::ApplicationBundleIdentifierListEditor* list = tab->filterList();
    EXPECT_EQ(list->displayedBundleIdentifiers(), (std::vector<std::string>{"com.example.Mail", "com.example.Notes"}));
    EXPECT_EQ(reasonOf(list->removeButton()), "Select an application to remove");
    list->list()->item(0)->setSelected(true);
    EXPECT_EQ(list->selection(), (editor::BundleIdentifierSet{"com.example.Mail"}));
    EXPECT_TRUE(ui::isControlEnabled(*list->removeButton()));
    list->removeButton()->click();
    settle();
    EXPECT_EQ(stored().excludedRunningApplicationBundleIdentifiers, (std::vector<std::string>{"com.example.Notes"}));
    // Removing the first row moves the selection to the one that remains: Mail goes and Notes
    // becomes selected, so the remove button could be pressed again.
    EXPECT_EQ(tab->filterList()->selection(), (editor::BundleIdentifierSet{"com.example.Notes"}));

    ASSERT_TRUE(tab->filterModePicker()->choose(static_cast<int>(RunningApplicationFilterMode::include)));
    settle();
    EXPECT_EQ(tab->filterCaption()->text(), "Only running apps in this list will appear in this palette.");
    // The editor is read through the tab again because switching the mode replaces it; the list
    // pointer taken above belongs to the earlier one.
    EXPECT_EQ(tab->filterList()->displayedBundleIdentifiers(), (std::vector<std::string>{"com.example.Browser"}));
    ASSERT_TRUE(tab->filterModePicker()->choose(static_cast<int>(RunningApplicationFilterMode::exclude)));
    settle();
    // Notes was selected before the mode changed, so an empty selection here shows that it did not
    // survive the trip to the other list and back. The stored lists do survive it.
    EXPECT_TRUE(tab->filterList()->selection().empty()) << "a new list editor has no selection";
    EXPECT_EQ(stored().excludedRunningApplicationBundleIdentifiers, (std::vector<std::string>{"com.example.Notes"}));
    EXPECT_EQ(stored().includedRunningApplicationBundleIdentifiers, (std::vector<std::string>{"com.example.Browser"}));
}

TEST_F(AppsTabCompositionTest, ChosenApplicationsAreAddedByTheirBundleIdentifiersOnly) {
    editor::AppsTab* tab = openAppsTab([](PaletteConfiguration& c) {
        c.setIncludesRunningApplications(true);
        c.runningApplicationFilterMode = RunningApplicationFilterMode::exclude;
    });
    ASSERT_NE(tab, nullptr);
    editor::ApplicationBundleIdentifierListEditor* list = tab->filterList();
    EXPECT_FALSE(list->prompt()->isHidden());
    EXPECT_EQ(list->prompt()->text(), "Click the + button and select an app or drop an app here");
    // The location is looked up by identifier, and the test stops if there is none because the
    // value is dereferenced below.
    const std::optional<Url> mail = host.workspace->urlForApplication("com.example.Mail");
    ASSERT_TRUE(mail);
    list->addButton()->click();
    EXPECT_TRUE(list->isImporting());
    // Three locations are chosen, but only one yields an identifier: the text file and the missing
    // application are dropped without stopping the import, so exactly one entry is stored.
    world->ui().choose({*mail, Url::fileURL("/Users/alex/notes.txt", DirectoryHint::notDirectory),
                        Url::fileURL("/Applications/Missing.app", DirectoryHint::isDirectory)});
    settle();
    EXPECT_FALSE(list->isImporting());
    EXPECT_EQ(stored().excludedRunningApplicationBundleIdentifiers, (std::vector<std::string>{"com.example.Mail"}));
    EXPECT_EQ(list->selection(), (editor::BundleIdentifierSet{"com.example.Mail"}));
    EXPECT_TRUE(list->prompt()->isHidden());
    ASSERT_EQ(list->list()->count(), 1);
    EXPECT_EQ(list->list()->item(0)->text(), "Mail\ncom.example.Mail");
}

TEST_F(AppsTabCompositionTest, ExcludeOpensTheBadgeSheetOnThePalettesOwnList) {
    // Running apps are left out on purpose: the exclusions sheet has to open and write even then.
    editor::AppsTab* tab = openAppsTab([](PaletteConfiguration& c) { c.setIncludesRunningApplications(false); });
    ASSERT_NE(tab, nullptr);
    tab->excludeBadgesButton()->click();
    settle();
    ASSERT_TRUE(tab->notificationBadgeExclusionsSheetRequest());
    // The identity of this request is kept to be compared with that of the second opening at the
    // end.
    const Uuid first = tab->notificationBadgeExclusionsSheetRequest()->id;
    editor::ApplicationListSheet* sheet = tab->notificationBadgeExclusionsSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->width(), 420);
    EXPECT_TRUE(sheet->listEditor()->displayedBundleIdentifiers().empty());
    // Adds the identifier directly, without going through the file chooser.
    EXPECT_TRUE(sheet->listEditor()->addBundleIdentifiers({"com.example.Music"}));
    settle();
    EXPECT_EQ(stored().hideNotificationBadgesForBundleIdentifiers, (std::vector<std::string>{"com.example.Music"}));

    // A change reaching the palette from elsewhere shows in the open sheet.
    PaletteConfiguration elsewhere = model()->configuration();
    elsewhere.hideNotificationBadgesForBundleIdentifiers.push_back("com.example.Photos");
    // This replaces the whole configuration, so the edit starts from the model's current one,
    // which already holds Music. An older copy would drop that entry.
    model()->setConfiguration(elsewhere);
    settle();
    EXPECT_EQ(sheet->listEditor()->displayedBundleIdentifiers(),
              (std::vector<std::string>{"com.example.Music", "com.example.Photos"}));

    sheet->doneButton()->click();
    settle();
    // Done only ends the request. The list was already written while the sheet was open, so the
    // stored value is the same before and after.
    EXPECT_FALSE(tab->notificationBadgeExclusionsSheetRequest());
    EXPECT_EQ(stored().hideNotificationBadgesForBundleIdentifiers,
              (std::vector<std::string>{"com.example.Music", "com.example.Photos"}));
    tab->excludeBadgesButton()->click();
    settle();
    ASSERT_TRUE(tab->notificationBadgeExclusionsSheetRequest());
    // Opening the sheet again makes a new request with a new identity instead of reviving the
    // finished one.
    EXPECT_NE(tab->notificationBadgeExclusionsSheetRequest()->id, first);
}

} // namespace
} // namespace zelmar::app
