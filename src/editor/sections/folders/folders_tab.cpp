/*
 * Shows one palette's folder settings in two form sections: a picker for the contents style, then
 * the click-action pickers with a reset button. Data runs in a circle: a choice or a reset writes
 * to the palette model, the observation notices the changed configuration, and refresh() sets the
 * pickers from it. The click actions are table driven, with FolderClickField's numeric value as
 * index into the rows, the defaults and the pickers. The enum, kFolderClickFields and both tables
 * must therefore keep one order.
 */
#include "editor/sections/folders/folders_tab.h"

#include "editor/sections/palette_edits.h"
#include "editor/sections/picker_rows.h"
#include "editor/widgets/grouped_form.h"
#include "editor/widgets/help/help_button.h"
#include "editor/widgets/menu_picker.h"

#include "palette_model/palette_model.h"

#include "foundation/async/executors/main_thread.h"
#include "foundation/observation/observe.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <string_view>

namespace zelmar::editor {
namespace {

// In the order of `FolderClickField`.
constexpr PickerRows<FolderClickAction, kFolderClickFields.size()> kFolderClickRows{{
    {"Folder click", "folder-click", "folder-click", &PaletteSettings::folderClickAction},
    {"Folder Option-click", "folder-option-click", "folder-option-click", &PaletteSettings::folderOptionClickAction},
    {"Folder Command-click", "folder-command-click", "folder-command-click",
     &PaletteSettings::folderCommandClickAction},
    {"Folder Command-Option-click", "folder-command-option-click", "folder-command-option-click",
     &PaletteSettings::folderCommandOptionClickAction},
    {"Folder Control-click (right-click)", "folder-control-click", "folder-control-click",
     &PaletteSettings::folderRightClickAction},
    {"Folder Shift-click", "folder-shift-click", "folder-shift-click", &PaletteSettings::folderShiftClickAction},
}};

// Indexed by FolderClickField: commandOptionClick has the value 3, so its default is the fourth
// entry, openInFinder. A list that is too long fails to compile, but one that is too short
// compiles and fills the rest with the enum's zero value.
constexpr std::array<FolderClickAction, kFolderClickFields.size()> kFolderClickDefaults{
    FolderClickAction::showContents, FolderClickAction::doNothing,   FolderClickAction::revealInFinder,
    FolderClickAction::openInFinder, FolderClickAction::contextMenu, FolderClickAction::doNothing};

QString clickActionTitle(FolderClickAction action) {
    switch (action) {
    case FolderClickAction::openInFinder:
        return QObject::tr("Open in Finder");
    case FolderClickAction::revealInFinder:
        return QObject::tr("Reveal in Finder");
    case FolderClickAction::showContents:
        return QObject::tr("View Contents");
    case FolderClickAction::contextMenu:
        return QObject::tr("Context Menu");
    case FolderClickAction::doNothing:
        return QObject::tr("Do Nothing");
    }
    // Reached only by a value outside the cases above, which gets a null title. With no default
    // label in the switch, compilers can warn when a new action has no case.
    return {};
}

} // namespace

// Follows the row's member pointer into the given configuration, so controlClick, value 4, yields
// folderRightClickAction. The reference lives only as long as that configuration, and writing
// through it to a copy changes nothing in the palette model until the copy is set.
FolderClickAction& folderClickAction(PaletteConfiguration& configuration, FolderClickField field) {
    return configuration.*kFolderClickRows[static_cast<std::size_t>(field)].field;
}

FolderClickAction defaultFolderClickAction(FolderClickField field) {
    return kFolderClickDefaults[static_cast<std::size_t>(field)];
}

// Starts from a full copy because setConfiguration takes a whole configuration; settings other
// than the click actions go back as they were read.
void resetFolderClickActions(PaletteModel& palette) {
    PaletteConfiguration configuration = palette.configuration();
    for (const FolderClickField field : kFolderClickFields) {
        folderClickAction(configuration, field) = defaultFolderClickAction(field);
    }
    // One assignment even when nothing changes: the reset is one edit, never a partial one.
    palette.setConfiguration(std::move(configuration));
}

// The parameters are moved into the members first, so the body must use palette_ and services_,
// never the emptied palette and services.
FoldersTab::FoldersTab(std::shared_ptr<PaletteModel> palette, PalettesEditorServices services, QWidget* parent)
    : QWidget(parent), palette_(std::move(palette)), services_(std::move(services)) {
    ZELMAR_ASSERT_MAIN();
    setObjectName("FoldersTab");
    auto* form = new GroupedForm;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);

    FormSection* contents = form->addSection();
    auto* styleColumn = new QWidget;
    auto* styleLayout = new QVBoxLayout(styleColumn);
    styleLayout->setContentsMargins(0, 0, 0, 0);
    styleLayout->setSpacing(8);
    style_ = new MenuPicker(tr("Show folder contents as"));
    style_->setObjectName("folderContentsStylePicker");
    style_->addChoice(tr("List"), tagOf(FolderContentsStyle::list));
    style_->addChoice(tr("Icon"), tagOf(FolderContentsStyle::icons));
    // The tag is the one given to addChoice, so tagOf there and valueOf here must name the same
    // enum type.
    style_->onChoice = [this](const QVariant& tag) {
        editPaletteConfiguration(
            *palette_, [&](PaletteConfiguration& c) { c.folderContentsStyle = valueOf<FolderContentsStyle>(tag); });
    };
    styleLayout->addWidget(new LabeledRow(tr("Show folder contents as"), style_));
    auto* caption = new QLabel(tr("This is the default view style. Customize in a folder's context menu."));
    caption->setObjectName("folderContentsStyleCaption");
    caption->setWordWrap(true);
    caption->setForegroundRole(QPalette::PlaceholderText);
    // In from the box's border as far as the row's label above it.
    caption->setContentsMargins(10, 0, 10, 0);
    styleLayout->addWidget(caption);
    installHelpContextMenu(*contents, helpAction(services_.openHelp, "show-folder-contents-as"));
    contents->addRow(styleColumn);

    FormSection* clicks = form->addSection();
    // The pickers must come back in row order, since clickPicker() indexes this array by field.
    clicks_ = addPickerRows(
        *clicks, kFolderClickRows,
        [](MenuPicker& picker) {
            // A new action has to be added here by hand, or the user cannot choose it.
            for (const FolderClickAction action : {FolderClickAction::openInFinder, FolderClickAction::revealInFinder,
                                                   FolderClickAction::showContents, FolderClickAction::contextMenu}) {
                picker.addChoice(clickActionTitle(action), tagOf(action));
            }
            picker.addDivider();
            picker.addChoice(clickActionTitle(FolderClickAction::doNothing), tagOf(FolderClickAction::doNothing));
        },
        palette_, services_.openHelp);
    reset_ = new QPushButton(tr("Reset to Defaults"));
    reset_->setObjectName("resetFolderClickActionsButton");
    // Nothing is refreshed here; the pickers follow through the observation.
    connect(reset_, &QPushButton::clicked, this, [this] { resetFolderClickActions(*palette_); });
    installHelpContextMenu(*reset_, helpAction(services_.openHelp, "folder-click-actions"));
    clicks->addLabeledRow({}, reset_);

    // The first function reads the configuration just so that the read is observed, and drops the
    // value. The handle is the last member, so it is destroyed before the palette_ that both
    // functions use.
    observation_ = observe(
        *services_.mainExecutor, [this] { (void)palette_->configuration(); }, [this] { refresh(); });
    // Must come after the pickers exist, because refresh() dereferences them.
    refresh();
}

FoldersTab::~FoldersTab() = default;

void FoldersTab::refresh() {
    // One copy serves every picker, so they all show the same state.
    PaletteConfiguration configuration = palette_->configuration();
    style_->setCurrentValue(tagOf(configuration.folderContentsStyle));
    refreshPickerRows(clicks_, kFolderClickRows, configuration);
}

} // namespace zelmar::editor
