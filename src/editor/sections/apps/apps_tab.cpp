/*
 * Builds a form of controls for how a palette treats running applications and keeps them in step
 * with its configuration. The constructor creates the controls and their callbacks, and refresh is
 * the one place that fills in their values. An edit changes the palette's configuration, which the
 * observation reads, and the observation's callback runs refresh again. The display scope takes
 * another path: it is requested from the model and may stay pending. One flag, whether running
 * apps are included, gates most of the controls, and the filter list is rebuilt when its mode
 * changes.
 */
#include "editor/sections/apps/apps_tab.h"

#include "editor/lists/application_bundle_identifier_list_editor.h"
#include "editor/sections/form_toggles.h"
#include "editor/sections/palette_edits.h"
#include "editor/sections/picker_rows.h"
#include "editor/widgets/choice_buttons.h"
#include "editor/widgets/grouped_form.h"
#include "editor/widgets/help/help_button.h"
#include "editor/widgets/menu_picker.h"
#include "editor/widgets/switch_toggle.h"

#include "central/zelmar_model.h"
#include "model/items/palette_item_list.h"
#include "palette_model/palette_model.h"

#include "ui/views/disabled_reasons.h"

#include "foundation/async/executors/main_thread.h"
#include "foundation/observation/observe.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <initializer_list>

namespace zelmar::editor {
namespace {

// Gives the click pickers and the Option-modifier picker the same wording for an action. The
// switch has no default, which lets the compiler warn when a new enumerator lacks a title.
QString clickActionTitle(RunningApplicationClickAction action) {
    using A = RunningApplicationClickAction;
    switch (action) {
    case A::showAllWindows:
        return QObject::tr("Show All Windows");
    case A::activate:
        return QObject::tr("Activate");
    case A::reopen:
        return QObject::tr("Reopen");
    case A::reopenAndShowAll:
        return QObject::tr("Reopen and Show All");
    case A::hide:
        return QObject::tr("Hide");
    case A::revealInFinder:
        return QObject::tr("Reveal in Finder");
    case A::quit:
        return QObject::tr("Quit");
    case A::hidePrevious:
        return QObject::tr("Hide Previous");
    case A::hideOthers:
        return QObject::tr("Hide Others");
    }
    // Reached just for a value outside the enumerators, which gets an empty title.
    return {};
}

// The click pickers' order, which is not the declaration order: the two hiding actions follow "Hide".
constexpr RunningApplicationClickAction kClickActionOrder[] = {RunningApplicationClickAction::showAllWindows,
                                                               RunningApplicationClickAction::activate,
                                                               RunningApplicationClickAction::reopen,
                                                               RunningApplicationClickAction::reopenAndShowAll,
                                                               RunningApplicationClickAction::hide,
                                                               RunningApplicationClickAction::hidePrevious,
                                                               RunningApplicationClickAction::hideOthers,
                                                               RunningApplicationClickAction::revealInFinder,
                                                               RunningApplicationClickAction::quit};

// The row names its field by a pointer into PaletteSettings, so the toggles made from these tables
// need settingsEdit() as their way to write.
constexpr ToggleRow<PaletteSettings> kHandoffRow{"Show Handoff", "showHandoffToggle", "show-handoff",
                                                 &PaletteSettings::showsHandoffActivities};
constexpr ToggleRow<PaletteSettings> kBackgroundRow{
    "Show apps running in background", "showAppsRunningInBackgroundToggle", "show-apps-running-in-background",
    &PaletteSettings::showAppsRunningInBackground};
constexpr ToggleRow<PaletteSettings> kCollapseGapsRow{"Collapse gaps around custom-ordered apps", "collapseGapsToggle",
                                                      "collapse-gaps",
                                                      &PaletteSettings::collapsesGapsAroundCustomOrderedApplications};

// The same table is used to create the pickers and later to refresh them, so clicks_ has to stay
// in this order. Adding a row means raising the 3 as well.
constexpr PickerRows<RunningApplicationClickAction, 3> kClickRows{{
    {"App click", "app-click", "app-click", &PaletteSettings::runningApplicationClickAction},
    {"App Shift-click", "app-shift-click", "app-shift-click", &PaletteSettings::runningApplicationShiftClickAction},
    {"App Command-click", "app-command-click", "app-command-click",
     &PaletteSettings::runningApplicationCommandClickAction},
}};

// A horizontal row: a leading label, a spacer, then the controls.
QWidget* makeRow(QLabel* label, std::initializer_list<QWidget*> controls) {
    // The row is returned without a parent, and the caller has to add it to a form or layout that
    // takes it over. The label and controls become children of the row through its layout.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 6, 10, 6);
    // A null label is allowed and leaves the controls pushed to the trailing side by the stretch.
    if (label) {
        layout->addWidget(label);
    }
    layout->addStretch(1);
    for (QWidget* control : controls) {
        layout->addWidget(control);
    }
    return row;
}

// The text may be empty at first: the filter caption is created blank and gets its sentence from
// refresh().
QLabel* makeCaption(const QString& text) {
    auto* caption = new QLabel(text);
    caption->setWordWrap(true);
    caption->setForegroundRole(QPalette::PlaceholderText);
    return caption;
}

} // namespace

// The text is looked up on each call, so it follows the translator installed at that moment.
QString includeRunningAppsReason() {
    return QObject::tr("Turn on \u201CInclude running apps\u201D to use this setting");
}

// Controls are created without their current values, and several pickers without choices, because
// those depend on the configuration. The order matters at the end: refresh() touches nearly every
// member, so it can run once all of them exist.
AppsTab::AppsTab(std::shared_ptr<PaletteModel> palette, PalettesEditorServices services, QWidget* parent)
    : QWidget(parent), palette_(std::move(palette)), services_(std::move(services)) {
    ZELMAR_ASSERT_MAIN();
    setObjectName("AppsTab");
    auto* form = new GroupedForm;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(form);

    // Running applications.
    FormSection* running = form->addSection();
    scope_ = new MenuPicker(tr("Show apps"));
    scope_->setObjectName("runningApplicationDisplayScopePicker");
    scope_->addChoice(tr("All"), tagOf(RunningApplicationDisplayScope::all));
    scope_->addChoice(tr("On This Display"), tagOf(RunningApplicationDisplayScope::onThisDisplay));
    scope_->addChoice(tr("On This Display and Visible"),
                      tagOf(RunningApplicationDisplayScope::onThisDisplayAndVisible));
    scope_->onChoice = [this](const QVariant& tag) {
        // The scope is not written here but requested from the model for this palette on this
        // display. If the model is already gone, the choice is dropped and the refresh below puts
        // the picker back to the stored scope.
        if (const std::shared_ptr<ZelmarModel> model = services_.model.lock()) {
            model->requestRunningApplicationDisplayScope(
                valueOf<RunningApplicationDisplayScope>(tag),
                PaletteInstanceID{palette_->configuration().id, palette_->displayRecordID()});
        }
        // The picker shows the stored scope until the request writes it.
        refresh();
    };
    include_ = new SwitchToggle(tr("Include running apps"));
    include_->setObjectName("includeRunningApplicationsToggle");
    connect(include_, &SwitchToggle::clicked, this,
            [this](bool on) { edit([&](PaletteConfiguration& c) { c.setIncludesRunningApplications(on); }); });
    QWidget* includeRow = makeRow(new QLabel(tr("Include running apps")), {scope_, include_});
    installHelpContextMenu(*includeRow, helpFor("include-running-apps"));
    running->addRow(includeRow);

    auto* badgesLabel = new QLabel(tr("Show notification badges"));
    installHelpContextMenu(*badgesLabel, helpFor("show-notification-badges"));
    excludeBadges_ = new QPushButton(tr("Exclude\u2026"));
    excludeBadges_->setObjectName("excludeNotificationBadgesButton");
    installHelpContextMenu(*excludeBadges_, helpFor("notification-badges-exclude"));
    connect(excludeBadges_, &QPushButton::clicked, this, [this] {
        // A new random id makes every click a distinct request, even though the palette is the
        // same each time.
        setNotificationBadgeExclusionsSheetRequest(NotificationBadgeExclusionsSheetRequest{Uuid::random(), palette_});
    });
    badges_ = new SwitchToggle(tr("Show notification badges"));
    badges_->setObjectName("showNotificationBadgesToggle");
    installHelpContextMenu(*badges_, helpFor("show-notification-badges"));
    connect(badges_, &SwitchToggle::clicked, this, [this](bool on) {
        edit([&](PaletteConfiguration& c) { c.showsRunningApplicationNotificationBadges = on; });
    });
    running->addRow(makeRow(badgesLabel, {excludeBadges_, badges_}));

    handoff_ = makeToggle(kHandoffRow, settingsEdit(), services_.openHelp);
    running->addRow(handoff_);

    background_ = makeToggle(kBackgroundRow, settingsEdit(), services_.openHelp);
    running->addRow(background_);

    // The configuration stores the opposite of what the toggle says: switching it on writes false
    // to the hide flag. refresh() inverts the flag again when it shows the value.
    keepInPalette_ = makeToggle(tr("Show the \u201CKeep in Palette\u201D context menu item"), [this](bool on) {
        edit([&](PaletteConfiguration& c) { c.hideKeepInPaletteContextMenuItem = !on; });
    });
    keepInPalette_->setObjectName("showKeepInPaletteToggle");
    installHelpContextMenu(*keepInPalette_, helpFor("show-keep-in-palette"));
    running->addRow(keepInPalette_);

    section_ = new MenuPicker(tr("Show running apps in"));
    section_->setObjectName("runningApplicationSectionPicker");
    // The tag is the section's number counted from 1, as refresh() adds it. The picker has no
    // choices until then, because their count follows from the palette's items.
    section_->onChoice = [this](const QVariant& tag) {
        edit([&](PaletteConfiguration& c) { c.setRunningApplicationSection(tag.toLongLong()); });
    };
    sectionRow_ = running->addLabeledRow(tr("Show running apps in"), section_);
    installHelpContextMenu(*sectionRow_, helpFor("running-apps-section"));

    // Order.
    FormSection* order = form->addSection();
    sortLabel_ = new QLabel(tr("Sort apps"));
    // The choices are left to refresh(), since their titles depend on the screen edge the palette
    // is on.
    startPosition_ = new MenuPicker(tr("Starting position"));
    startPosition_->setObjectName("startPositionPicker");
    startPosition_->onChoice = [this](const QVariant& tag) {
        edit([&](PaletteConfiguration& c) { c.setRunningApplicationLayoutStartPosition(tag.toLongLong()); });
    };
    sortOrder_ = new MenuPicker(tr("Sort apps"));
    sortOrder_->setObjectName("sortOrderPicker");
    sortOrder_->addChoice(tr("By Name"), tagOf(RunningApplicationSortOrder::name));
    sortOrder_->addChoice(tr("By Launch Order"), tagOf(RunningApplicationSortOrder::launchOrder));
    sortOrder_->onChoice = [this](const QVariant& tag) {
        edit([&](PaletteConfiguration& c) {
            c.runningApplicationSortOrder = valueOf<RunningApplicationSortOrder>(tag);
        });
    };
    reverse_ = new SegmentedControl(tr("Reverse sort order"));
    reverse_->setObjectName("reverseSortOrderPicker");
    reverse_->addSegment(QString::fromUtf8("\u2191"), false);
    reverse_->addSegment(QString::fromUtf8("\u2193"), true);
    reverse_->onChoice = [this](const QVariant& tag) {
        edit([&](PaletteConfiguration& c) { c.reversesRunningApplicationSortOrder = tag.toBool(); });
    };
    // The segments show bare arrows, so they get spoken names and help texts. Names are matched by
    // position, which relies on the buttons being found in the order they were added: the first
    // stands for false, ascending, and the second for true, descending. The limit of 2 keeps the
    // index inside segmentHelp.
    const QList<QAbstractButton*> segments = reverse_->findChildren<QAbstractButton*>();
    const QString segmentHelp[] = {tr("Ascending sort order"), tr("Descending sort order")};
    for (qsizetype index = 0; index < segments.size() && index < 2; ++index) {
        segments[index]->setAccessibleName(segmentHelp[index]);
        ui::setControlHelp(*segments[index], segmentHelp[index]);
    }
    QWidget* sortRow = makeRow(sortLabel_, {startPosition_, sortOrder_, reverse_});
    installHelpContextMenu(*sortRow, helpFor("sort-apps"));
    order->addRow(sortRow);
    collapseGaps_ = makeToggle(kCollapseGapsRow, settingsEdit(), services_.openHelp);
    order->addRow(collapseGaps_);

    // Click actions.
    FormSection* clicks = form->addSection();
    // The returned pickers are kept in clicks_, so that refresh() can set their values and disable
    // them together.
    clicks_ = addPickerRows(
        *clicks, kClickRows,
        [](MenuPicker& picker) {
            for (const RunningApplicationClickAction action : kClickActionOrder) {
                picker.addChoice(clickActionTitle(action), tagOf(action));
            }
        },
        palette_, services_.openHelp);

    // The Option modifier.
    FormSection* option = form->addSection();
    auto* optionColumn = new QWidget;
    auto* optionLayout = new QVBoxLayout(optionColumn);
    optionLayout->setContentsMargins(0, 0, 0, 0);
    optionModifier_ = new MenuPicker(tr("Option-modifier action"));
    optionModifier_->setObjectName("optionModifierActionPicker");
    // The choices are the two actions that hide other apps, yet the tags use the same enum as the
    // click pickers, so a stored value of any other action has no matching choice here.
    for (const RunningApplicationClickAction action :
         {RunningApplicationClickAction::hidePrevious, RunningApplicationClickAction::hideOthers}) {
        optionModifier_->addChoice(clickActionTitle(action), tagOf(action));
    }
    optionModifier_->onChoice = [this](const QVariant& tag) {
        edit([&](PaletteConfiguration& c) {
            c.runningApplicationOptionModifierAction = valueOf<RunningApplicationClickAction>(tag);
        });
    };
    optionLayout->addWidget(new LabeledRow(tr("Option-modifier action"), optionModifier_));
    optionCaption_ = makeCaption(tr("When the Option key is held down in addition to any other modifiers during an "
                                    "app click, perform this action before performing the configured app click "
                                    "action."));
    // In from the box's border as far as the row's label above it.
    optionCaption_->setContentsMargins(10, 0, 10, 0);
    optionLayout->addWidget(optionCaption_);
    installHelpContextMenu(*optionColumn, helpFor("option-modifier-action"));
    option->addRow(optionColumn);

    // The filter list, pulled up against the form.
    auto* group = new QGroupBox;
    group->setObjectName("applicationFilterGroup");
    auto* groupHolder = new QWidget;
    auto* groupLayout = new QVBoxLayout(groupHolder);
    groupLayout->setContentsMargins(20, 0, 20, 20);
    groupLayout->addWidget(group);
    form->addWidget(groupHolder);
    auto* filterLayout = new QVBoxLayout(group);
    filterLayout->setContentsMargins(6, 6, 6, 6);
    filterLayout->setSpacing(10);
    filterMode_ = new RadioGroup(tr("Filter apps"));
    filterMode_->setObjectName("filterModePicker");
    filterMode_->addOption(tr("Include"), tagOf(RunningApplicationFilterMode::include));
    filterMode_->addOption(tr("Exclude"), tagOf(RunningApplicationFilterMode::exclude));
    filterMode_->onChoice = [this](const QVariant& tag) {
        edit([&](PaletteConfiguration& c) {
            c.runningApplicationFilterMode = valueOf<RunningApplicationFilterMode>(tag);
        });
    };
    QWidget* modeRow = makeRow(new QLabel(tr("Filter apps")), {filterMode_});
    // The group's layout already insets its content by 6, and the margins from makeRow would add
    // to that, placing the label 16 from the group's edge instead of in line with the caption
    // below.
    modeRow->layout()->setContentsMargins(0, 0, 0, 0);
    installHelpContextMenu(*modeRow, helpFor("filter-apps"));
    filterLayout->addWidget(modeRow);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    filterLayout->addWidget(divider);
    filterCaption_ = makeCaption({});
    filterCaption_->setObjectName("filterCaption");
    installHelpContextMenu(*filterCaption_, helpFor("filter-apps"));
    filterLayout->addWidget(filterCaption_);
    // This holder keeps the list's place in the layout while showFilterList() swaps the editor
    // inside it.
    filterBox_ = new QWidget;
    auto* boxLayout = new QVBoxLayout(filterBox_);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    filterLayout->addWidget(filterBox_);

    // The first function reads what the tab depends on, and the second runs when that changes. A
    // value refresh() uses but this function does not read would go stale on screen, which is why
    // the pending scope request is read as well as the configuration.
    observation_ = observe(
        *services_.mainExecutor,
        [this] {
            (void)palette_->configuration();
            if (const std::shared_ptr<ZelmarModel> model = services_.model.lock()) {
                (void)model->hasPendingDisplayScopeRequest(palette_->configuration().id);
            }
        },
        [this] { refresh(); });
    // This first call fills in the values and creates the filter list, which the constructor
    // leaves out.
    refresh();
}

AppsTab::~AppsTab() = default;

// The anchor is passed on as a view, so its text must live as long as the returned action may use
// it; the calls here pass string literals.
std::function<void()> AppsTab::helpFor(std::string_view anchor) const {
    return helpAction(services_.openHelp, anchor);
}

// The callbacks in this tab pass changes that capture their arguments by reference, so a change
// has to run before this returns and must not be stored.
void AppsTab::edit(const std::function<void(PaletteConfiguration&)>& change) {
    editPaletteConfiguration(*palette_, change);
}

// Adapts edit() for the toggles that know just PaletteSettings: a PaletteConfiguration is also a
// PaletteSettings, so the change can be applied to it directly. The returned function captures
// this and must not be called after the tab is gone.
std::function<void(const std::function<void(PaletteSettings&)>&)> AppsTab::settingsEdit() {
    return [this](const std::function<void(PaletteSettings&)>& change) {
        edit([&](PaletteConfiguration& c) { change(c); });
    };
}

// Swaps the list editor when the filter mode changes. refresh() calls this on each run, and
// without the early return the editor would be rebuilt after every edit, losing state such as its
// scroll position. refresh() uses filterList_ right afterwards, so the first call has to build one
// whichever mode is set.
void AppsTab::showFilterList(bool excluding) {
    if (filterListExcludes_ == excluding) {
        return;
    }
    filterListExcludes_ = excluding;
    // Deleting the widget also takes it out of the holder's layout, so the two editors are not
    // stacked.
    delete filterList_;
    // The included and excluded apps are separate fields, so changing the mode leaves both lists
    // as they were. With excluding true, the editor reads and writes the excluded one.
    const auto field = excluding ? &PaletteSettings::excludedRunningApplicationBundleIdentifiers
                                 : &PaletteSettings::includedRunningApplicationBundleIdentifiers;
    // The functions capture the palette and the field, not the tab or the current mode, so an
    // editor stays tied to the list it was built for and keeps the palette alive itself.
    BundleIdentifierListBinding binding{
        [palette = palette_, field] { return palette->configuration().*field; },
        [palette = palette_, field](std::vector<std::string> identifiers) {
            editPaletteConfiguration(*palette, [&](PaletteConfiguration& c) { c.*field = std::move(identifiers); });
        }};
    filterList_ = new ApplicationBundleIdentifierListEditor(std::move(binding), {}, services_.applications);
    filterList_->setObjectName(excluding ? "excludedApplicationsList" : "includedApplicationsList");
    filterList_->setFixedHeight(150);
    installHelpContextMenu(*filterList_, helpFor("filter-apps"));
    filterBox_->layout()->addWidget(filterList_);
}

// Copies the whole configuration into the controls, whichever part of it changed. The reference
// taken here is used to the end, so the calls in between must not write the configuration; setting
// a control's value has to stay free of edits.
void AppsTab::refresh() {
    const PaletteConfiguration& configuration = palette_->configuration();
    const bool gate = configuration.includesRunningApplications;
    // Holds a reason while running apps are not included and is empty otherwise; passing the empty
    // value on enables a control again.
    const std::optional<QString> gated = gate ? std::nullopt : std::optional(includeRunningAppsReason());

    const std::shared_ptr<ZelmarModel> model = services_.model.lock();
    // Without a model nothing can be pending, so the scope picker does not wait.
    const bool waiting = model && model->hasPendingDisplayScopeRequest(configuration.id);
    scope_->setCurrentValue(tagOf(configuration.runningApplicationDisplayScope));
    // The gate comes before the pending request: with running apps off and a request waiting, the
    // picker tells the user to turn them on, and the wait shows once they are on.
    ui::setDisabledReason(*scope_, gated     ? gated
                                   : waiting ? std::optional(tr("Waiting for Accessibility permission"))
                                             : std::nullopt);
    include_->setCheckedQuietly(gate);
    badges_->setCheckedQuietly(configuration.showsRunningApplicationNotificationBadges);
    showChecked(*handoff_, configuration.showsHandoffActivities);
    // While the gate is closed the toggle shows off, whatever is stored. A stored true is not
    // overwritten and shows again when running apps are included. The context menu toggle below
    // works the same way, whereas Handoff does not depend on the gate.
    showChecked(*background_, gate && configuration.showAppsRunningInBackground);
    ui::setDisabledReason(*background_, gated);
    showChecked(*keepInPalette_, gate && !configuration.hideKeepInPaletteContextMenuItem);
    ui::setDisabledReason(*keepInPalette_, gated);

    // With a single section there is nothing to choose and the row is hidden. Three sections give
    // the choices 1, 2 and 3.
    const std::int64_t sections = paletteSectionCount(configuration.items);
    sectionRow_->setVisible(sections >= 2);
    // The number of sections can change between runs, so the choices are rebuilt, and the current
    // value is set after them because it has to match one of their tags.
    section_->clearChoices();
    for (std::int64_t number = 1; number <= sections; ++number) {
        section_->addChoice(tr("Section %1").arg(number), QVariant::fromValue<qlonglong>(number));
    }
    section_->setCurrentValue(QVariant::fromValue<qlonglong>(configuration.runningApplicationSection));
    ui::setDisabledReason(*section_, gated);

    // The tags 1 and -1 keep their meaning when the palette moves to another edge; just the titles
    // change. A stored 1 reads "Left to Right" on a horizontal edge and "Top to Bottom" on a
    // vertical one.
    const bool horizontal = isHorizontal(configuration.edge);
    startPosition_->clearChoices();
    startPosition_->addChoice(horizontal ? tr("Left to Right") : tr("Top to Bottom"),
                              QVariant::fromValue<qlonglong>(1));
    startPosition_->addChoice(horizontal ? tr("Right to Left") : tr("Bottom to Top"),
                              QVariant::fromValue<qlonglong>(-1));
    startPosition_->setCurrentValue(
        QVariant::fromValue<qlonglong>(configuration.runningApplicationLayoutStartPosition));
    sortOrder_->setCurrentValue(tagOf(configuration.runningApplicationSortOrder));
    reverse_->setCurrentValue(configuration.reversesRunningApplicationSortOrder);
    // The label and the caption are in this list too, so they dim along with the controls they
    // describe. The element type is spelled out because the pointers are of different classes.
    for (QWidget* control : std::initializer_list<QWidget*>{sortLabel_, startPosition_, sortOrder_, reverse_,
                                                            collapseGaps_, optionModifier_, optionCaption_}) {
        ui::setDisabledReason(*control, gated);
    }
    // Unlike the background toggle, this one keeps showing its stored value while it is disabled.
    showChecked(*collapseGaps_, configuration.collapsesGapsAroundCustomOrderedApplications);

    refreshPickerRows(clicks_, kClickRows, configuration);
    for (MenuPicker* click : clicks_) {
        ui::setDisabledReason(*click, gated);
    }
    optionModifier_->setCurrentValue(tagOf(configuration.runningApplicationOptionModifierAction));

    const bool excluding = configuration.runningApplicationFilterMode == RunningApplicationFilterMode::exclude;
    filterMode_->setCurrentValue(tagOf(configuration.runningApplicationFilterMode));
    ui::setDisabledReason(*filterMode_, gated);
    filterCaption_->setText(excluding ? tr("Running apps in this list are hidden in this palette.")
                                      : tr("Only running apps in this list will appear in this palette."));
    filterCaption_->setEnabled(gate);
    // This has to come before the two calls below: after a mode change they must reach the new
    // editor, which has neither a disabled reason nor refreshed content yet.
    showFilterList(excluding);
    filterList_->setDisabledReason(gated);
    filterList_->refresh();

    // An open exclusions sheet has a list of its own, which is brought up to date here together
    // with the tab; there is no sheet to refresh while none is open.
    if (NotificationBadgeExclusionsSheet* sheet = sheet_.sheet()) {
        sheet->listEditor()->refresh();
    }
}

void AppsTab::setNotificationBadgeExclusionsSheetRequest(
    std::optional<NotificationBadgeExclusionsSheetRequest> request) {
    // The function builds the sheet from the request it is handed rather than from the moved
    // argument, and gives it the tab's window as parent.
    sheet_.set(std::move(request), [this](const NotificationBadgeExclusionsSheetRequest& shown) {
        return new NotificationBadgeExclusionsSheet(shown, services_.applications,
                                                    helpFor("notification-badges-exclude"), window());
    });
}

} // namespace zelmar::editor
