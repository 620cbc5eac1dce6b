/*
 * Builds the form for one palette's appearance and keeps it in step with the palette. Control
 * handlers write to the palette's configuration; an observation of the palette and the saved
 * presets then calls refresh(), which puts the state back into the controls. A chosen preset goes
 * through choosePreset(), which applies it at once or, when the current appearance matches no
 * preset, opens a sheet first. The controls must exist before the first refresh(), because it uses
 * them without null checks.
 */
#include "editor/sections/appearance/appearance_tab.h"

#include "editor/sections/appearance/accent_color_picker.h"
#include "editor/sections/appearance/appearance_percent.h"
#include "editor/sections/appearance/appearance_preset_actions.h"
#include "editor/sections/appearance/liquid_glass_override_row.h"
#include "editor/sections/appearance/name_style_controls.h"
#include "editor/sections/form_toggles.h"
#include "editor/sections/palette_edits.h"
#include "editor/view/palette_icon_sizing_section.h"
#include "editor/widgets/appearance/adjustable_appearance_row.h"
#include "editor/widgets/appearance/appearance_value_field.h"
#include "editor/widgets/appearance/color_well.h"
#include "editor/widgets/grouped_form.h"
#include "editor/widgets/help/help_button.h"
#include "editor/widgets/menu_picker.h"
#include "editor/widgets/switch_toggle.h"

#include "central/zelmar_model.h"
#include "palette_model/palette_model.h"
#include "store/zelmar_store.h"

#include "platform/qt/qt_color.h"

#include "ui/views/disabled_reasons.h"

#include "foundation/async/executors/main_thread.h"
#include "foundation/observation/observe.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zelmar::editor {
namespace {

// The Dock's tile size when the simulated Dock cannot say.
constexpr double kDockTileSizeFallback = 64;
// Beyond this margin the palette does not touch its screen edge.
constexpr double kScreenEdgeMargin = 2;

// Anchors of help pages that more than one control of a row opens.
constexpr std::string_view kMaterialHelp = "material";
constexpr std::string_view kCornerRadiusHelp = "corner-radius";
constexpr std::string_view kShowNamesHelp = "show-names";
constexpr std::string_view kNameStyleHelp = "name-style";

// The member pointer ties the row to the field it edits. refresh() shows that field by a separate
// line, so a change of field here needs the same change there.
constexpr ToggleRow<PaletteAppearance> kToolTipsRow{"Show tooltips", "showToolTipsToggle", "tooltips",
                                                    &PaletteAppearance::showToolTips};
constexpr ToggleRow<PaletteAppearance> kOverlapRow{"Allow names to overlap", "allowNamesToOverlapToggle",
                                                   "name-allow-overlap", &PaletteAppearance::allowNamesToOverlap};

// Picker values: the selection's kind, and for a saved preset its identifier.
QVariant tagOf(const AppearancePresetSelection& selection) {
    // The type of the tag tells the two cases apart: text for a saved preset's identifier, a
    // number for a kind. selectionOf() depends on this, so the two functions must change together.
    return selection.kind() == AppearancePresetSelection::Kind::savedAppearancePreset
               ? QVariant(QString::fromStdString(selection.presetID().uuidString()))
               : QVariant(static_cast<int>(selection.kind()));
}

// The reverse of tagOf(). Text that is not a valid identifier gives nothing, and so does the bare
// number of the saved kind, because it does not say which preset is meant.
std::optional<AppearancePresetSelection> selectionOf(const QVariant& tag) {
    if (tag.typeId() == QMetaType::QString) {
        const std::optional<Uuid> id = Uuid::fromString(tag.toString().toStdString());
        return id ? std::optional(AppearancePresetSelection::savedAppearancePreset(*id)) : std::nullopt;
    }
    switch (static_cast<AppearancePresetSelection::Kind>(tag.toInt())) {
    case AppearancePresetSelection::Kind::defaultAppearancePreset:
        return AppearancePresetSelection::defaultAppearancePreset();
    case AppearancePresetSelection::Kind::appSwitcherAppearancePreset:
        return AppearancePresetSelection::appSwitcherAppearancePreset();
    case AppearancePresetSelection::Kind::dockAppearancePreset:
        return AppearancePresetSelection::dockAppearancePreset();
    case AppearancePresetSelection::Kind::customAppearance:
        return AppearancePresetSelection::customAppearance();
    case AppearancePresetSelection::Kind::savedAppearancePreset:
        break;
    }
    return std::nullopt;
}

} // namespace

AppearanceTab::AppearanceTab(std::shared_ptr<PaletteModel> palette, PalettesEditorServices services, QWidget* parent)
    : QWidget(parent), palette_(std::move(palette)), services_(std::move(services)) {
    ZELMAR_ASSERT_MAIN();
    setObjectName("AppearanceTab");
    auto* form = new GroupedForm;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    const auto helpFor = [this](std::string_view anchor) { return helpAction(services_.openHelp, anchor); };
    // Shared by the toggle rows and the name controls so that their edits take the same path as
    // the handlers written out below. It captures this, so it must not be called after the tab is
    // gone.
    const AppearanceEdit edit = [this](const std::function<void(PaletteAppearance&)>& change) {
        editAppearance(change);
    };

    preset_ = new MenuPicker(tr("Appearance Preset"));
    preset_->setObjectName("appearancePresetPicker");
    preset_->onChoice = [this](const QVariant& tag) {
        if (const std::optional<AppearancePresetSelection> selection = selectionOf(tag)) {
            choosePreset(*selection);
        }
        // Needed even when nothing was written. After a choice that led nowhere or only opened a
        // sheet, the palette still has its old appearance, and the picker must go back to showing
        // it.
        refresh();
    };
    LabeledRow* presetRow = form->addSection()->addLabeledRow(tr("Appearance Preset"), preset_);

    FormSection* material = form->addSection();
    material_ = new MenuPicker(tr("Material"));
    material_->setObjectName("materialPicker");
    for (std::size_t group = 0; group < kPaletteMaterialMenuGroups.size(); ++group) {
        // Dividers stand between groups, so the first group gets none: three groups would have two
        // dividers.
        if (group > 0) {
            material_->addDivider();
        }
        for (const PaletteMaterialTitle& entry : kPaletteMaterialMenuGroups[group]) {
            // The material travels through the picker as an int. The handler below casts it back,
            // and refresh() must select with the same cast to find the entry.
            material_->addChoice(tr(entry.title), static_cast<int>(entry.material));
        }
    }
    material_->onChoice = [this](const QVariant& tag) {
        editAppearance([&](PaletteAppearance& a) { a.material = static_cast<PaletteMaterial>(tag.toInt()); });
    };
    tint_ = new ColorWell(tr("Glass tint"));
    tint_->setObjectName("glassTintWell");
    tint_->onColorPicked = [this](const QColor& color) {
        CodableColor archived = CodableColor::archive(platform::qt::colorFromQColor(color));
        // An archive that could not be made would only lose the tint kept now.
        if (!archived.archivedData.empty()) {
            // The color is moved out of the capture, so the change gives the right value only the
            // first time it is called.
            editAppearance([&](PaletteAppearance& a) { a.glassTintColor = std::move(archived); });
        }
    };
    auto* materialControls = new QWidget;
    auto* materialLine = new QHBoxLayout(materialControls);
    materialLine->setContentsMargins(0, 0, 0, 0);
    materialLine->setSpacing(8);
    materialLine->addWidget(tint_);
    materialLine->addWidget(material_);
    LabeledRow* materialRow = material->addLabeledRow(tr("Material"), materialControls);

    liquidGlass_ = new LiquidGlassOverrideRow;
    liquidGlass_->onAmountChanged = [this](double amount) {
        editAppearance([&](PaletteAppearance& a) { a.liquidGlassOverrideAmount = amount; });
    };
    liquidGlass_->onSwitchChanged = [this](bool on) {
        editAppearance([&](PaletteAppearance& a) { a.liquidGlassOverrideEnabled = on; });
    };
    // The whole row is kept in a member, so that refresh() can hide the label together with the
    // controls.
    liquidGlassRow_ = material->addLabeledRow(tr("Liquid Glass override"), liquidGlass_);

    cornerStyle_ = new MenuPicker(tr("Corner Style"));
    cornerStyle_->setObjectName("cornerStylePicker");
    cornerStyle_->addChoice(tr("Square"), static_cast<int>(PaletteCornerStyle::square));
    cornerStyle_->addChoice(tr("Squircle"), static_cast<int>(PaletteCornerStyle::squircle));
    cornerStyle_->addChoice(tr("Circle"), static_cast<int>(PaletteCornerStyle::circle));
    cornerStyle_->onChoice = [this](const QVariant& tag) {
        editAppearance([&](PaletteAppearance& a) { a.cornerStyle = static_cast<PaletteCornerStyle>(tag.toInt()); });
    };
    LabeledRow* styleRow = material->addLabeledRow(tr("Corner Style"), cornerStyle_);

    AdjustableAppearanceRowOptions radius;
    radius.title = tr("Corner Radius");
    radius.accessibilityIdentifier = "cornerRadius";
    // This is only the starting range, for a radius in points. refresh() replaces it with 0...50
    // while the mode is percent.
    radius.range = {0, 64};
    radius.unit = tr("pt");
    radius.sliderWidth = 105;
    radius.openHelp = helpFor(kCornerRadiusHelp);
    radius_ = new AdjustableAppearanceRow(radius);
    radiusMode_ = new MenuPicker(tr("Corner radius mode"));
    radiusMode_->setObjectName("cornerRadiusModePicker");
    radiusMode_->addChoice(tr("Size"), static_cast<int>(PaletteCornerRadiusMode::size));
    radiusMode_->addChoice(tr("Percent"), static_cast<int>(PaletteCornerRadiusMode::percent));
    radiusMode_->onChoice = [this](const QVariant& tag) {
        editAppearance(
            [&](PaletteAppearance& a) { a.cornerRadiusMode = static_cast<PaletteCornerRadiusMode>(tag.toInt()); });
    };
    radius_->setAccessory(radiusMode_);
    radius_->onValueChanged = [this](double value) {
        editAppearance([&](PaletteAppearance& a) {
            // The mode comes from the appearance being edited, so the number goes to the field in
            // force at that moment. Points and percent are stored apart: setting 20 percent leaves
            // a radius of 12 points as it was, ready for when the mode changes back. The limits
            // here must agree with the ranges refresh() gives the row.
            if (a.cornerRadiusMode == PaletteCornerRadiusMode::percent) {
                a.cornerRadiusPercent = PaletteAppearance::cornerRadiusPercentRange(clampedWholeNumber(value, {0, 50}));
            } else {
                a.cornerRadius = PaletteAppearance::cornerRadiusRange(clampedWholeNumber(value, {0, 64}));
            }
        });
    };
    material->addRow(radius_);

    roundCornersRow_ = new QWidget;
    auto* roundColumn = new QVBoxLayout(roundCornersRow_);
    // In from the box's border as far as a labelled row's text.
    roundColumn->setContentsMargins(10, 0, 10, 0);
    roundCorners_ = makeToggle(tr("Round corners on screen edges"), [this](bool on) {
        // A margin above 2 refuses the edit; at exactly 2 it still goes through. The click has
        // already flipped the check box and no write follows to set off the observation, so
        // refresh() is called directly to put the box back.
        if (palette_->configuration().appearance.margin > kScreenEdgeMargin) {
            refresh();
            return;
        }
        editAppearance([&](PaletteAppearance& a) { a.roundCornersOnScreenEdges = on; });
    });
    roundCorners_->setObjectName("roundCornersOnScreenEdgesToggle");
    // The number comes from the constant that the checks use, so text and rule change together.
    // The cast drops any fraction: a limit of 2.5 would read as 2 here.
    roundCornersNote_ = new QLabel(
        tr("Corners are always rounded while the palette's margin is larger than %1 points, because the palette is "
           "not touching its screen edge.")
            .arg(locale().toString(static_cast<int>(kScreenEdgeMargin))));
    roundCornersNote_->setWordWrap(true);
    roundCornersNote_->setForegroundRole(QPalette::PlaceholderText);
    roundColumn->addWidget(roundCorners_);
    roundColumn->addWidget(roundCornersNote_);
    material->addRow(roundCornersRow_);

    // Calling an empty std::function throws, so a missing provider is replaced by default colors.
    accent_ = new AccentColorPicker(services_.systemColors ? services_.systemColors() : SystemColors{});
    accent_->onMatchSystemChanged = [this](bool on) {
        editAppearance([&](PaletteAppearance& a) { a.accentColorMatchSystem = on; });
    };
    accent_->onChoice = [this](AccentColorChoice choice) {
        editAppearance([&](PaletteAppearance& a) { a.accentColor = choice; });
    };
    material->addRow(accent_);

    FormSection* names = form->addSection();
    toolTips_ = makeToggle(kToolTipsRow, edit, services_.openHelp);
    names->addRow(toolTips_);
    names_ = new SwitchToggle(tr("Show names"));
    names_->setObjectName("showNamesToggle");
    connect(names_, &SwitchToggle::clicked, this,
            [this](bool on) { editAppearance([&](PaletteAppearance& a) { a.showNames = on; }); });
    lineLimit_ = new NameLineLimitControls(edit, tr("Turn on \u201CShow names\u201D to change this setting"));
    auto* namesControls = new QWidget;
    auto* namesLine = new QHBoxLayout(namesControls);
    namesLine->setContentsMargins(0, 0, 0, 0);
    namesLine->addWidget(lineLimit_);
    namesLine->addWidget(names_);
    LabeledRow* namesRow = names->addLabeledRow(tr("Show names"), namesControls);
    nameStyle_ = new NameStyleControls(edit);
    LabeledRow* nameStyleRow = names->addLabeledRow(tr("Name style"), nameStyle_);
    // Kept for the same reason as the Liquid Glass row: refresh() hides the label and the controls
    // as one.
    nameStyleRow_ = nameStyleRow;
    overlap_ = makeToggle(kOverlapRow, edit, services_.openHelp);
    names->addRow(overlap_);

    FormSection* indicators = form->addSection();
    indicators_ = new SwitchToggle(tr("Show indicators for open apps"));
    indicators_->setObjectName("showRunningIndicatorsToggle");
    // A setting of the palette, not of its appearance: presets neither keep nor apply it.
    connect(indicators_, &SwitchToggle::clicked, this, [this](bool on) {
        editPaletteConfiguration(*palette_, [&](PaletteConfiguration& c) { c.showsRunningApplicationIndicators = on; });
    });
    LabeledRow* indicatorsRow = indicators->addLabeledRow(tr("Show indicators for open apps"), indicators_);
    animate_ = new SwitchToggle(tr("Animate opening apps"));
    animate_->setObjectName("animateOpeningAppsToggle");
    connect(animate_, &SwitchToggle::clicked, this,
            [this](bool on) { editAppearance([&](PaletteAppearance& a) { a.animateOpeningApplications = on; }); });
    LabeledRow* animateRow = indicators->addLabeledRow(tr("Animate opening apps"), animate_);
    AdjustableAppearanceRowOptions magnification;
    magnification.title = tr("Magnification");
    magnification.accessibilityIdentifier = "magnification";
    magnification.range = {1, 100};
    magnification.unit = "%";
    magnification.sliderWidth = 113;
    magnification.help = tr("Enlarge icons near the pointer");
    magnification.hasSwitch = true;
    magnification.openHelp = helpFor("magnification");
    magnification_ = new AdjustableAppearanceRow(magnification);
    // The row counts in percent while the palette stores a fraction: 25 is written as 0.25, and
    // refresh() turns 0.25 back into 25. The amount and the switch are written separately, so
    // turning magnification off keeps the amount for the next time it is turned on.
    magnification_->onValueChanged = [this](double percent) {
        editAppearance([&](PaletteAppearance& a) { a.magnificationAmount = magnificationAmountForPercent(percent); });
    };
    magnification_->onSwitchChanged = [this](bool on) {
        editAppearance([&](PaletteAppearance& a) { a.magnificationEnabled = on; });
    };
    indicators->addRow(magnification_);

    FormSection* sizing = form->addSection();
    // refresh() does not touch this section. It gets the palette and the services themselves
    // instead of callbacks from the tab.
    sizing_ = new PaletteIconSizingSection(palette_, services_);
    sizing->addRow(sizing_);

    presetActions_ = new AppearancePresetActions;
    // The appearance is copied into the request at the press, so later edits of the palette do not
    // change what is saved. The empty destination makes the sheet open on the name page and leaves
    // the palette as it is after the save.
    presetActions_->onSaveAs = [this] {
        setAppearancePresetSheetRequest(
            AppearancePresetSheetRequest{Uuid::random(), palette_, palette_->configuration().appearance, std::nullopt});
    };
    presetActions_->onDelete = [this](const Uuid& presetID) {
        // Only the saved list is changed here; the palette is not written. The observation below
        // reads that list, so the picker and this row are brought up to date by the refresh that
        // follows the change.
        if (services_.store) {
            (void)services_.store->removeAppearancePreset(presetID);
        }
    };
    form->addSection()->addRow(presetActions_);

    // Help on the hand-built rows and their controls; the toggle rows carry their own.
    const std::pair<QWidget*, std::string_view> help[] = {
        {presetRow, "appearance-preset"},
        {material_, kMaterialHelp},
        {tint_, "material-glass-tinted"},
        {materialRow->label(), kMaterialHelp},
        {liquidGlassRow_, "liquid-glass-override"},
        {styleRow, "corner-style"},
        {radiusMode_, kCornerRadiusHelp},
        {roundCorners_, "round-corners-on-screen-edges"},
        {accent_, "accent-color"},
        {names_, kShowNamesHelp},
        {lineLimit_, "name-line-limit"},
        {namesRow->label(), kShowNamesHelp},
        {nameStyleRow->label(), kNameStyleHelp},
        {nameStyle_->customColorWell(), "name-style-custom"},
        {nameStyle_->colorModePicker(), kNameStyleHelp},
        {nameStyle_->textSizeField(), "name-size"},
        {nameStyle_->weightPicker(), "name-weight"},
        {indicatorsRow, "running-apps-indicators"},
        {animateRow, "animate-opening-apps"},
        {presetActions_->saveAsButton(), "save-appearance-preset"},
        {presetActions_->deleteButton(), "delete-appearance-preset"},
    };
    // Rows whose controls have help of their own, such as Material with its tint well, are listed
    // by their label, so that the row's page is not laid over those controls. The widgets are
    // dereferenced here, so each entry must have been created by this point.
    for (const auto& [widget, anchor] : help) {
        installHelpContextMenu(*widget, helpFor(anchor));
    }

    // The first function reads values only to name what is watched, and the second runs after one
    // of them changes. If refresh() comes to depend on further state of the palette or the store,
    // that state needs a read here too, or its changes will not show.
    observation_ = observe(
        *services_.mainExecutor,
        [this] {
            (void)palette_->configuration();
            (void)palette_->layoutMetrics();
            // Without a store only the palette is watched, and presetChoices() then works with an
            // empty list of saved presets.
            if (services_.store) {
                (void)services_.store->appearancePresets();
            }
        },
        [this] { refresh(); });
    // Fills the controls for the first time. It comes last because refresh() writes to the
    // controls created above.
    refresh();
}

AppearanceTab::~AppearanceTab() = default;

AppearancePresetChoices AppearanceTab::presetChoices() const {
    // The model is held weakly, so it may be gone. The lock keeps it alive for this call, and
    // without it the Dock appearance is built for a tile size of 64. The choices are built anew on
    // each call, so a caller that compares them should keep one result, as choosePreset() and
    // refresh() do.
    const std::shared_ptr<ZelmarModel> model = services_.model.lock();
    return AppearancePresetChoices::of(
        services_.store ? services_.store->appearancePresets() : std::vector<AppearancePreset>{},
        model ? model->estimatedDockIconSize(kDockTileSizeFallback) : kDockTileSizeFallback);
}

void AppearanceTab::choosePreset(const AppearancePresetSelection& selection) {
    // Custom describes the appearance as it already is, so choosing it changes nothing.
    // destination() would give nothing for it as well; returning here spares building the choices.
    if (selection.kind() == AppearancePresetSelection::Kind::customAppearance) {
        return;
    }
    const AppearancePresetChoices choices = presetChoices();
    const std::optional<AppearancePresetDestination> destination = choices.destination(selection);
    // Covers a saved preset that was removed after the menu was filled.
    if (!destination) {
        return;
    }
    const PaletteAppearance& current = palette_->configuration().appearance;
    // An appearance that matches no preset would be lost by switching, so the sheet asks first and
    // carries the destination with it. One that matches a preset can be chosen again later, so the
    // switch from Default to Dock, for example, happens at once.
    if (choices.selection(current).kind() == AppearancePresetSelection::Kind::customAppearance) {
        setAppearancePresetSheetRequest(AppearancePresetSheetRequest{Uuid::random(), palette_, current, destination});
        return;
    }
    applyAppearancePresetDestination(*palette_, *destination);
}

void AppearanceTab::setAppearancePresetSheetRequest(std::optional<AppearancePresetSheetRequest> request) {
    // The sheet needs a store to save to, so without one the function returns null and there is no
    // sheet to show. The sheet's parent is the window, not this tab.
    sheet_.set(std::move(request), [this](const AppearancePresetSheetRequest& shown) -> AppearancePresetSheet* {
        return services_.store ? new AppearancePresetSheet(shown, *services_.store, window()) : nullptr;
    });
}

// Narrows a configuration edit to its appearance, so the handlers that use it cannot touch the
// palette's other settings. The reference passed to the change belongs to that call and must not
// be kept.
void AppearanceTab::editAppearance(const std::function<void(PaletteAppearance&)>& change) {
    editPaletteConfiguration(*palette_, [&](PaletteConfiguration& c) { change(c.appearance); });
}

void AppearanceTab::refresh() {
    // This reference is read to the end of the method, so nothing below should edit the palette. A
    // control that reported a value being shown as a user's edit would change the state halfway
    // through.
    const PaletteAppearance& appearance = palette_->configuration().appearance;
    const AppearancePresetChoices choices = presetChoices();
    const AppearancePresetSelection selection = choices.selection(appearance);
    // The menu is rebuilt each time because presets may have been added, removed or renamed. The
    // current value can be set only after the entries are back.
    preset_->clearChoices();
    preset_->addChoice(tr("Default"), tagOf(AppearancePresetSelection::defaultAppearancePreset()));
    preset_->addChoice(tr("App Switcher"), tagOf(AppearancePresetSelection::appSwitcherAppearancePreset()));
    preset_->addChoice(tr("Dock"), tagOf(AppearancePresetSelection::dockAppearancePreset()));
    // The divider belongs to the saved presets, so with none the menu ends after the three
    // built-ins.
    if (!choices.presets.empty()) {
        preset_->addDivider();
        for (const AppearancePreset& preset : choices.presets) {
            preset_->addChoice(QString::fromStdString(preset.name),
                               tagOf(AppearancePresetSelection::savedAppearancePreset(preset.id)));
        }
    }
    // Custom is offered only while it is true, which gives the picker an entry to show for an
    // appearance that matches nothing. It goes away once a preset is applied.
    if (selection.kind() == AppearancePresetSelection::Kind::customAppearance) {
        preset_->addDivider();
        preset_->addChoice(tr("Custom"), tagOf(selection));
    }
    preset_->setCurrentValue(tagOf(selection));
    std::optional<AppearancePreset> matched;
    if (selection.kind() == AppearancePresetSelection::Kind::savedAppearancePreset) {
        // The selection knows only the identifier, while the row below needs the whole preset for
        // its name. For the built-ins and Custom, matched stays empty, which makes the row show
        // the save button.
        const auto found = std::ranges::find(choices.presets, selection.presetID(), &AppearancePreset::id);
        if (found != choices.presets.end()) {
            matched = *found;
        }
    }
    presetActions_->show(matched, selection);

    material_->setCurrentValue(static_cast<int>(appearance.material));
    cornerStyle_->setCurrentValue(static_cast<int>(appearance.cornerStyle));
    // Square corners have no radius, so both the radius row and the screen edge row disappear.
    // Their stored values stay and come back with another style.
    const bool rounded = appearance.cornerStyle != PaletteCornerStyle::square;
    radius_->setVisible(rounded);
    roundCornersRow_->setVisible(rounded);
    const bool percent = appearance.cornerRadiusMode == PaletteCornerRadiusMode::percent;
    radiusMode_->setCurrentValue(static_cast<int>(appearance.cornerRadiusMode));
    // The range is set before the value. Going from percent to a stored radius of 60 points, the
    // old limit of 50 could otherwise cut the value short.
    radius_->setRange(percent ? ClosedRange{0, 50} : ClosedRange{0, 64});
    radius_->valueField()->setTitleAndUnit(percent ? tr("Corner Radius Percent") : tr("Corner Radius"),
                                           percent ? QStringLiteral("%") : tr("pt"));
    radius_->setValue(percent ? appearance.cornerRadiusPercent : appearance.cornerRadius);
    // Uses the same limit as the check box's handler, so the box is disabled exactly when a click
    // would be refused.
    const bool awayFromEdge = appearance.margin > kScreenEdgeMargin;
    // Shown as off while the palette is away from the edge, whatever is stored. With the setting
    // on and a margin of 10 the box is clear; at a margin of 2 it is checked again, because the
    // stored value was not touched.
    showChecked(*roundCorners_, awayFromEdge ? false : appearance.roundCornersOnScreenEdges);
    ui::setDisabledReason(*roundCorners_, awayFromEdge ? std::optional(tr("Corners are always rounded when the palette "
                                                                          "is too far away from the edge of the "
                                                                          "display"))
                                                       : std::nullopt);
    roundCornersNote_->setVisible(awayFromEdge);

    showChecked(*toolTips_, appearance.showToolTips);
    names_->setCheckedQuietly(appearance.showNames);
    // With names off, this toggle and the name style row are hidden. The line limit beside the
    // switch is not hidden here, and it was given a reason to show in that case.
    overlap_->setVisible(appearance.showNames);
    showChecked(*overlap_, appearance.allowNamesToOverlap);
    lineLimit_->show(appearance);
    nameStyleRow_->setVisible(appearance.showNames);
    nameStyle_->show(appearance);

    // Asked for again on each refresh, so that the tint is resolved with the present colors.
    const SystemColors colors = services_.systemColors ? services_.systemColors() : SystemColors{};
    tint_->setVisible(appearance.material == PaletteMaterial::glassTinted);
    // The color is set even while the well is hidden, so it is already right when the tinted
    // material is chosen.
    tint_->setColor(platform::qt::toQColor(appearance.resolvedGlassTintColor(colors)));
    // The answer depends on the material as well as on the version held by the services, so it is
    // worked out again after each change. The hidden row still gets its values below.
    liquidGlassRow_->setVisible(usesLiquidGlassTint(appearance.material, services_.tamberlinVersion));
    liquidGlass_->show(appearance.liquidGlassOverrideEnabled, appearance.liquidGlassOverrideAmount);
    accent_->show(appearance.accentColorMatchSystem, appearance.accentColor);

    indicators_->setCheckedQuietly(palette_->configuration().showsRunningApplicationIndicators);
    animate_->setCheckedQuietly(appearance.animateOpeningApplications);
    magnification_->setSwitchOn(appearance.magnificationEnabled);
    // The stored amount may be finer than what is shown: 0.333 reads as 33, and choosing 33 would
    // write 0.33.
    magnification_->setValue(magnificationPercent(appearance.magnificationAmount));
}

} // namespace zelmar::editor
