/*
 * Builds one palette's settings form once, in the constructor, and from then on only updates the
 * controls it made. A control's callback calls edit(), which hands a small change to the palette
 * model; the observation set up at the end of the constructor then calls refresh(), which copies
 * the model's state back into the controls. Adding items does not go through edit(): it goes to
 * the application model through addPaletteItem(). Rows made by the services get their own access
 * to the palette through editedPalette(). The optional rows depend on which services are set, so
 * their pointers can stay null.
 */
#include "editor/sections/general/general_tab.h"

#include "editor/sections/displays/palette_displays_section.h"
#include "editor/sections/form_toggles.h"
#include "editor/sections/general/palette_auto_hide_timing_row.h"
#include "editor/sections/general/palette_template_controls.h"
#include "editor/sections/palette_edits.h"
#include "editor/view/palette_name_editor.h"
#include "editor/widgets/choice_buttons.h"
#include "editor/widgets/grouped_form.h"
#include "editor/widgets/help/help_button.h"
#include "editor/widgets/menu_picker.h"
#include "editor/widgets/switch_toggle.h"

#include "central/zelmar_model.h"
#include "palette_model/palette_model.h"

#include "ui/views/disabled_reasons.h"

#include "foundation/async/executors/main_thread.h"
#include "foundation/observation/observe.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmar::editor {
namespace {

// Start and end are relative to the palette's edge, so their titles depend on it: end reads
// "Right" on a horizontal edge and "Bottom" on a vertical one. Center reads the same on both.
QString anchorTitle(PaletteGrowthAnchor anchor, PaletteEdge edge) {
    switch (anchor) {
    case PaletteGrowthAnchor::start:
        return isHorizontal(edge) ? QObject::tr("Left") : QObject::tr("Top");
    case PaletteGrowthAnchor::end:
        return isHorizontal(edge) ? QObject::tr("Right") : QObject::tr("Bottom");
    case PaletteGrowthAnchor::center:
        return QObject::tr("Center");
    }
    // Reached only by a value that matches none of the cases, which then gets an empty title.
    return {};
}

} // namespace

// Each case returns by itself and there is no default, so a value outside the listed kinds changes
// nothing.
void addPaletteItem(ZelmarModel& model, const PaletteModel& palette, PaletteAddItem item) {
    const Uuid paletteID = palette.configuration().id;
    switch (item) {
    case PaletteAddItem::divider:
        model.addDivider(paletteID);
        return;
    case PaletteAddItem::trash:
        model.addTrash(paletteID);
        return;
    case PaletteAddItem::shortcut: {
        // The picker request names the palette together with its display record, while the other
        // kinds need only the palette's ID.
        const PaletteInstanceID instance{paletteID, palette.displayRecordID()};
        model.requestEditing(instance);
        // A fresh random ID makes each request distinct, so pressing "Add" twice for the same
        // palette gives two different requests and not two equal values.
        model.shortcuts().setShortcutPickerRequest(ShortcutPickerRequest{Uuid::random(), instance, std::nullopt});
        return;
    }
    // The three spacer kinds share one model call and differ only in the PaletteSpacerKind they
    // pass.
    case PaletteAddItem::spacer:
        model.addSpacer(PaletteSpacerKind::regular, paletteID);
        return;
    case PaletteAddItem::smallSpacer:
        model.addSpacer(PaletteSpacerKind::small, paletteID);
        return;
    case PaletteAddItem::flexibleSpacer:
        model.addSpacer(PaletteSpacerKind::flexible, paletteID);
        return;
    }
}

// The palette and services are moved into the members first, so the body must use palette_ and
// services_; the parameters are already moved from. requestDeletion stays usable until the delete
// button's handler takes it over.
GeneralTab::GeneralTab(std::shared_ptr<PaletteModel> palette, PalettesEditorServices services,
                       std::function<void()> requestDeletion, QWidget* parent)
    : QWidget(parent), palette_(std::move(palette)), services_(std::move(services)) {
    ZELMAR_ASSERT_MAIN();
    setObjectName("GeneralTab");
    // Created without a parent; adding it to the layout below makes it a child of the tab, which
    // then owns it.
    auto* form = new GroupedForm;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);

    // The main executor and the clock are dereferenced here without a check, so the services must
    // hold both before a tab is built.
    name_ = new PaletteNameEditor(palette_, *services_.mainExecutor, *services_.clock);
    form->addSection()->addRow(name_);
    displays_ = new PaletteDisplaysSection(palette_, services_);
    form->addSection()->addRow(displays_);

    // Placement and visibility.
    FormSection* placement = form->addSection();
    // No choices are added here, because their titles depend on the palette's edge. refresh()
    // fills the list.
    anchor_ = new MenuPicker(tr("Anchor"));
    anchor_->setObjectName("anchorPicker");
    anchor_->onChoice = [this](const QVariant& tag) {
        // The inner lambda refers to the tag by reference, so it is valid only while this callback
        // runs and must not be kept for later. The same holds for the other choice callbacks.
        edit([&](PaletteConfiguration& c) { c.anchor = valueOf<PaletteGrowthAnchor>(tag); });
    };
    ui::setControlHelp(*anchor_, tr("Choose which part of the palette stays in place as its size changes"));
    installHelpContextMenu(*anchor_, helpFor("anchor"));
    placement->addLabeledRow(tr("Anchor"), anchor_);

    visibility_ = new RadioGroup(tr("Visibility"));
    visibility_->setObjectName("visibilityPicker");
    visibility_->addOption(tr("Show"), tagOf(PaletteVisibility::show));
    visibility_->addOption(tr("Auto-Hide"), tagOf(PaletteVisibility::autoHide));
    visibility_->onChoice = [this](const QVariant& tag) {
        // Returning before edit() keeps the stored visibility while auto-hide is forced. With
        // "Show" stored, the group displays "Auto-Hide"; a choice that still arrives here writes
        // nothing, and refresh() puts the selection back to "Auto-Hide".
        if (palette_->activeDockConflictBehavior() == PaletteDockConflictBehavior::autoHide) {
            refresh();
            return;
        }
        edit([&](PaletteConfiguration& c) { c.visibility = valueOf<PaletteVisibility>(tag); });
    };
    ui::setControlHelp(*visibility_, tr("Choose when the palette is visible"));
    installHelpContextMenu(*visibility_, helpFor("visibility"));
    placement->addLabeledRow(tr("Visibility"), visibility_);

    timing_ = new PaletteAutoHideTimingRow(services_.openHelp);
    timing_->onDelayChanged = [this](std::int64_t value) {
        // The value is clamped again before it is stored, so this write does not depend on the row
        // having done it: -5 would be stored as 0.
        edit([&](PaletteConfiguration& c) { c.autoHideDelayMilliseconds = nonNegativeMilliseconds(value); });
    };
    timing_->onAnimationChanged = [this](std::int64_t value) {
        edit([&](PaletteConfiguration& c) { c.autoHideAnimationMilliseconds = nonNegativeMilliseconds(value); });
    };
    placement->addRow(timing_);

    layer_ = new RadioGroup(tr("Layer"));
    layer_->setObjectName("layerPicker");
    layer_->addOption(tr("Floating"), tagOf(PaletteLayer::floating));
    layer_->addOption(tr("Normal"), tagOf(PaletteLayer::normal));
    layer_->addOption(tr("Auto-Raise"), tagOf(PaletteLayer::autoRaise));
    layer_->onChoice = [this](const QVariant& tag) {
        edit([&](PaletteConfiguration& c) { c.layer = valueOf<PaletteLayer>(tag); });
    };
    ui::setControlHelp(*layer_, tr("Floating keeps the palette above other windows. Auto-Raise brings it to the "
                                   "front when the pointer enters it. Normal works like a standard window."));
    LabeledRow* layerRow = placement->addLabeledRow(tr("Layer"), layer_);
    installHelpContextMenu(*layerRow, helpFor("layer"));

    // The row exists only when the services supply a maker for it. Otherwise spaceReservation_
    // stays null, and callers of spaceReservationRow() must allow for that.
    if (services_.makeSpaceReservationRow) {
        spaceReservation_ = services_.makeSpaceReservationRow(editedPalette());
        placement->addRow(spaceReservation_);
    }

    gameMode_ = new SwitchToggle(tr("Hide when Game Mode is active"));
    gameMode_->setObjectName("hideDuringGameModeToggle");
    connect(gameMode_, &SwitchToggle::clicked, this,
            [this](bool on) { edit([&](PaletteConfiguration& c) { c.hideDuringGameMode = on; }); });
    ui::setControlHelp(*gameMode_, tr("Hide this palette on every display when Game Mode is active"));
    LabeledRow* gameModeRow = placement->addLabeledRow(tr("Hide when Game Mode is active"), gameMode_);
    installHelpContextMenu(*gameModeRow, helpFor("hide-game-mode"));

    // Tests the maker before opening a section, so that no empty section is left in the form when
    // there is none.
    if (services_.makeMinimizedWindowsSection) {
        minimizedWindows_ = services_.makeMinimizedWindowsSection(editedPalette());
        form->addSection()->addRow(minimizedWindows_);
    }

    // Dock conflict and palette overlap.
    FormSection* conflicts = form->addSection();
    const QString conflictHelp = tr("Choose how this palette responds when it conflicts with the macOS Dock");
    dockConflict_ = new QWidget;
    dockConflict_->setObjectName("dockConflictRow");
    auto* conflictLine = new QHBoxLayout(dockConflict_);
    // In from the box's border as far as a labelled row's text.
    conflictLine->setContentsMargins(10, 0, 10, 0);
    conflictLine->setSpacing(0);
    conflictLine->addWidget(new QLabel(tr("Dock conflict:")));
    // The stretch takes up the free width, which keeps the label at the left and the pickers
    // together at the right.
    conflictLine->addStretch();
    behavior_ = new MenuPicker(tr("Behavior"));
    behavior_->setObjectName("dockConflictBehaviorPicker");
    behavior_->addChoice(tr("Ignore"), tagOf(PaletteDockConflictBehavior::none));
    behavior_->addChoice(tr("Hide"), tagOf(PaletteDockConflictBehavior::hide));
    behavior_->addChoice(tr("Auto-Hide"), tagOf(PaletteDockConflictBehavior::autoHide));
    behavior_->onChoice = [this](const QVariant& tag) {
        // While space is reserved the picker shows "Ignore" whatever is stored, so a choice must
        // not be written. With "Hide" stored, choosing "Auto-Hide" here leaves "Hide" in the
        // configuration, and refresh() brings "Ignore" back into view.
        if (palette_->configuration().reserveSpaceInMacOS) {
            refresh();
            return;
        }
        edit([&](PaletteConfiguration& c) { c.dockConflictBehavior = valueOf<PaletteDockConflictBehavior>(tag); });
    };
    ui::setControlHelp(*behavior_, conflictHelp);
    conflictLine->addWidget(behavior_);
    conflictLine->addSpacing(6);
    when_ = new QLabel(tr("when"));
    when_->setObjectName("dockConflictWhen");
    conflictLine->addWidget(when_);
    conflictLine->addSpacing(2);
    trigger_ = new MenuPicker(tr("Trigger"));
    trigger_->setObjectName("dockConflictTriggerPicker");
    trigger_->addChoice(tr("On Same Display"), tagOf(PaletteDockConflictTrigger::sameDisplay));
    trigger_->addChoice(tr("On Same Display Edge"), tagOf(PaletteDockConflictTrigger::sameDisplayEdge));
    trigger_->addChoice(tr("Intersects With"), tagOf(PaletteDockConflictTrigger::intersects));
    // Needs no check like the behaviour picker's: refresh() shows the stored trigger in every
    // state, so a choice here never replaces a hidden value.
    trigger_->onChoice = [this](const QVariant& tag) {
        edit([&](PaletteConfiguration& c) { c.dockConflictTrigger = valueOf<PaletteDockConflictTrigger>(tag); });
    };
    ui::setControlHelp(*trigger_, conflictHelp);
    conflictLine->addWidget(trigger_);
    installHelpContextMenu(*dockConflict_, helpFor("dock-conflict"));
    conflicts->addRow(dockConflict_);

    ignoreConflict_ = makeToggle(tr("Ignore conflict with other palettes"), [this](bool on) {
        edit([&](PaletteConfiguration& c) { c.ignorePaletteConflict = on; });
    });
    ignoreConflict_->setObjectName("ignorePaletteConflictToggle");
    ui::setControlHelp(*ignoreConflict_, tr("Allow this palette and other palettes to overlap without moving or "
                                            "shrinking them to avoid each other"));
    installHelpContextMenu(*ignoreConflict_, helpFor("palette-conflict"));
    conflicts->addRow(ignoreConflict_);

    // Item context menus.
    FormSection* menus = form->addSection();
    removeActions_ = makeToggle(tr("Include \u201CRemove\u201D actions in item context menus"), [this](bool on) {
        edit([&](PaletteConfiguration& c) { c.itemContextMenuIncludesRemoveOutsideEditMode = on; });
    });
    removeActions_->setObjectName("includeRemoveActionsToggle");
    installHelpContextMenu(*removeActions_, helpFor("include-remove-actions"));
    menus->addRow(removeActions_);
    paletteSettings_ = makeToggle(tr("Include palette settings in item context menus"), [this](bool on) {
        edit([&](PaletteConfiguration& c) { c.itemContextMenuIncludesPaletteSettings = on; });
    });
    paletteSettings_->setObjectName("includePaletteSettingsToggle");
    installHelpContextMenu(*paletteSettings_, helpFor("include-palette-settings"));
    menus->addRow(paletteSettings_);

    // Add items.
    addItems_ = new PaletteAddItemsRow(
        [this](PaletteAddItem item) {
            // The application model is held weakly. Locking it keeps it alive for the length of
            // the call, and if it is already gone, "Add" does nothing.
            if (const std::shared_ptr<ZelmarModel> model = services_.model.lock()) {
                addPaletteItem(*model, *palette_, item);
            }
        },
        services_.openHelp);
    form->addSection()->addRow(addItems_);

    // Templates.
    if (services_.templateFlows) {
        templates_ = new PaletteTemplatesButton(palette_, *services_.templateFlows, services_);
        LabeledRow* templatesRow = form->addSection()->addLabeledRow(tr("Palette Templates:"), templates_);
        installHelpContextMenu(*templatesRow->label(), helpFor("palette-templates"));
    }

    // Actions.
    auto* actions = new QWidget;
    auto* actionLine = new QHBoxLayout(actions);
    actionLine->setContentsMargins(0, 0, 0, 0);
    delete_ = new QPushButton(tr("Delete Palette\u2026"));
    delete_->setObjectName("deletePaletteButton");
    delete_->setStyleSheet("color: red;");
    installHelpContextMenu(*delete_, helpFor("delete-palette"));
    // The tab does not delete the palette itself; it only passes the request on. The callback is
    // moved into this handler, so requestDeletion must not be used after this statement. An empty
    // callback makes the click do nothing.
    connect(delete_, &QPushButton::clicked, this, [requestDeletion = std::move(requestDeletion)] {
        if (requestDeletion) {
            requestDeletion();
        }
    });
    actionLine->addWidget(delete_);
    // Keeps the delete button at the left and pushes the template button, when there is one, to
    // the right.
    actionLine->addStretch();
    if (services_.templateFlows) {
        templateAction_ = new PaletteTemplateActionButton(palette_, *services_.templateFlows, services_);
        actionLine->addWidget(templateAction_);
    }
    form->addSection()->addRow(actions);

    // The first function only reads, and its results are discarded because the reading is what
    // registers interest in the values. The list matches what refresh() takes from the model. If
    // refresh() starts to use another model value, it has to be read here too, or a change to it
    // alone would not update the tab.
    observation_ = observe(
        *services_.mainExecutor,
        [this] {
            (void)palette_->configuration();
            (void)palette_->activeDockConflictBehavior();
            (void)palette_->effectiveVisibility();
            (void)palette_->geometry().currentAnchor();
        },
        [this] { refresh(); });
    // Fills the controls for the first time. It must come after all of them are built, since
    // refresh() dereferences them without null checks.
    refresh();
}

// Members are destroyed in reverse order of declaration, so observation_ goes first, before
// palette_ and before the base class deletes the child widgets that refresh() writes to. Keep it
// the last member.
GeneralTab::~GeneralTab() = default;

// Returns an action to run later and opens nothing itself. The anchors passed in this class are
// string literals, so the view stays valid however long the action lives.
std::function<void()> GeneralTab::helpFor(std::string_view anchor) const {
    return helpAction(services_.openHelp, anchor);
}

// The common write path for this tab's own controls. Each change sets just the one field its
// control stands for and leaves the rest of the configuration as it finds it.
void GeneralTab::edit(const std::function<void(PaletteConfiguration&)>& change) {
    editPaletteConfiguration(*palette_, change);
}

// Gives rows built elsewhere a way to read and change this palette. The two functions hold the
// shared pointer and not the tab, so they keep the palette model alive and do not depend on the
// tab's lifetime. The display record ID is read once, when this is called.
EditedPalette GeneralTab::editedPalette() const {
    // The return type is spelled out because a deduced one would drop the reference and return a
    // copy of the configuration.
    return {[palette = palette_]() -> const PaletteConfiguration& { return palette->configuration(); },
            palette_->displayRecordID(),
            [palette = palette_](const std::function<void(PaletteConfiguration&)>& change) {
                editPaletteConfiguration(*palette, change);
            }};
}

// Runs at the end of the constructor, after an observed change, and when a choice is refused. It
// sets the controls from the model each time and does not track what changed.
void GeneralTab::refresh() {
    const PaletteConfiguration& configuration = palette_->configuration();
    // This asks for the behaviour in force now, not the one stored in the configuration, which the
    // behaviour picker below shows. A palette can have "Auto-Hide" stored while nothing is being
    // forced.
    const bool forcedAutoHide = palette_->activeDockConflictBehavior() == PaletteDockConflictBehavior::autoHide;

    // The choices are rebuilt because a change of edge changes their titles: moving from a
    // horizontal to a vertical edge turns "Left" and "Right" into "Top" and "Bottom", while the
    // tags stay the same. Without clearing, each refresh would add three more entries.
    anchor_->clearChoices();
    for (const PaletteGrowthAnchor anchor :
         {PaletteGrowthAnchor::start, PaletteGrowthAnchor::end, PaletteGrowthAnchor::center}) {
        anchor_->addChoice(anchorTitle(anchor, configuration.edge), tagOf(anchor));
    }
    // Must follow the rebuild, so that the entry to select is in the list.
    anchor_->setCurrentValue(tagOf(configuration.anchor));
    // Two different anchors meet here: the picker edits the configuration's growth anchor, but
    // whether it can be used depends on the anchor in the palette's geometry, which has to be
    // free.
    ui::setDisabledReason(*anchor_, palette_->geometry().currentAnchor() != PaletteAnchor::free
                                        ? std::optional(tr("Drag the palette away from the center or corner of the "
                                                           "display to change its anchor"))
                                        : std::nullopt);

    visibility_->setCurrentValue(tagOf(forcedAutoHide ? PaletteVisibility::autoHide : configuration.visibility));
    ui::setDisabledReason(*visibility_, forcedAutoHide
                                            ? std::optional(tr("A Dock conflict is forcing this palette to auto-hide"))
                                            : std::nullopt);
    // A forced auto-hide shows the timings even when "Show" is stored. The values are set below
    // whether or not the row is visible, so they are current when it appears.
    timing_->setVisible(forcedAutoHide || palette_->effectiveVisibility() == PaletteVisibility::autoHide);
    timing_->show(configuration.autoHideDelayMilliseconds, configuration.autoHideAnimationMilliseconds);

    layer_->setCurrentValue(tagOf(configuration.layer));
    gameMode_->setCheckedQuietly(configuration.hideDuringGameMode);

    const bool reserving = configuration.reserveSpaceInMacOS;
    // Looks at the stored behaviour, not the displayed one. With space reserved and "Hide" stored,
    // the picker shows "Ignore" but this is false, so the trigger gets no reason of its own and
    // the row's reason explains the state.
    const bool ignoring = configuration.dockConflictBehavior == PaletteDockConflictBehavior::none;
    behavior_->setCurrentValue(
        tagOf(reserving ? PaletteDockConflictBehavior::none : configuration.dockConflictBehavior));
    // The word between the pickers is dimmed when either condition holds. With "Hide" stored and
    // no space reserved, both are false and it has the normal text colour.
    when_->setForegroundRole(reserving || ignoring ? QPalette::PlaceholderText : QPalette::WindowText);
    trigger_->setCurrentValue(tagOf(configuration.dockConflictTrigger));
    ui::setDisabledReason(*trigger_, ignoring ? std::optional(tr("Choose a Dock conflict behavior to set its trigger"))
                                              : std::nullopt);
    ui::setDisabledReason(*dockConflict_, reserving
                                              ? std::optional(tr("Dock conflict behaviors are disabled when space "
                                                                 "reservation is enabled because the Dock is "
                                                                 "used as part of the space reservation "
                                                                 "implementation"))
                                              : std::nullopt);
    showChecked(*ignoreConflict_, configuration.ignorePaletteConflict);
    showChecked(*removeActions_, configuration.itemContextMenuIncludesRemoveOutsideEditMode);
    showChecked(*paletteSettings_, configuration.itemContextMenuIncludesPaletteSettings);
}

} // namespace zelmar::editor
