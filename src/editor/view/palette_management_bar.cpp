/*
 * Turns a State into picker choices and enabled or disabled buttons, and turns clicks back into
 * callbacks. The last State given to show is kept in shown_, which serves both to skip needless
 * rebuilding and to put the picker back after its special entry is chosen. Clicking a button
 * changes nothing here by itself: the owner reacts to the callback and calls show again. The
 * preset popover is separate from that state and is tracked by a guarded pointer, with at most one
 * presented at a time. Callbacks left unset are skipped.
 */
#include "editor/view/palette_management_bar.h"

#include "editor/view/palette_preset_popover.h"
#include "editor/widgets/help/help_button.h"
#include "editor/widgets/menu_picker.h"
#include "editor/widgets/symbol_icon.h"

#include "ui/views/disabled_reasons.h"

#include "foundation/async/executors/main_thread.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace zelmar::editor {
namespace {

// The object name is the title without its spaces, so "Next Palette" becomes "NextPalette". The
// title is copied first because remove edits the string in place. The button has no parent until a
// layout adds it.
QToolButton* makeIconButton(const QString& title, const QString& symbol, const QString& help) {
    auto* button = new QToolButton;
    button->setObjectName(QString(title).remove(' '));
    button->setAccessibleName(title);
    button->setIcon(symbolIcon(symbol, 12));
    button->setIconSize({12, 12});
    button->setAutoRaise(false);
    ui::setControlHelp(*button, help);
    return button;
}

} // namespace

PaletteManagementBar::PaletteManagementBar(std::function<void(std::string_view anchor)> openHelp, QWidget* parent)
    : QWidget(parent), openHelp_(std::move(openHelp)), picker_(new MenuPicker("Palette")), stepGroup_(new QWidget),
      previous_(makeIconButton("Previous Palette", "chevron.left", "Previous Palette")),
      next_(makeIconButton("Next Palette", "chevron.right", "Next Palette")),
      delete_(makeIconButton("Delete Palette", "minus", "Delete Palette")),
      new_(makeIconButton("New Palette", "plus", "Create a new palette")) {
    ZELMAR_ASSERT_MAIN();
    setObjectName("PaletteManagementBar");
    const auto helpFor = [this](std::string_view anchor) { return helpAction(openHelp_, anchor); };
    picker_->setObjectName("PalettePicker");
    installHelpContextMenu(*picker_, helpFor("palettes-management-bar"));
    installHelpContextMenu(*stepGroup_, helpFor("management-bar-buttons"));
    installHelpContextMenu(*delete_, helpFor("delete-palette"));
    installHelpContextMenu(*new_, helpFor("add-palette"));

    // The two step buttons share one container, so a single disabled reason and a single help menu
    // cover both.
    auto* steps = new QHBoxLayout(stepGroup_);
    steps->setContentsMargins(0, 0, 0, 0);
    steps->setSpacing(0);
    steps->addWidget(previous_);
    steps->addWidget(next_);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->addWidget(picker_);
    row->addWidget(stepGroup_);
    row->addStretch();
    row->addWidget(delete_);
    row->addWidget(new_);

    picker_->onChoice = [this](const QVariant& value) {
        // Tested before the value is read as an id, because this entry shares the picker with the
        // palettes but stands for an action.
        if (value.toString() == kFromOtherDisplays) {
            // The picker stays on the palette it showed; the sheet is the view's.
            picker_->setCurrentValue(shown_ && shown_->selected
                                         ? QVariant(QString::fromStdString(shown_->selected->uuidString()))
                                         : QVariant());
            if (onChooseFromOtherDisplays) {
                onChooseFromOtherDisplays();
            }
            return;
        }
        // A value that does not parse as an id is ignored.
        if (const std::optional<Uuid> id = Uuid::fromString(value.toString().toStdString()); id && onSelectPalette) {
            onSelectPalette(*id);
        }
    };
    QObject::connect(previous_, &QToolButton::clicked, this, [this] {
        if (onStep) {
            onStep(false);
        }
    });
    QObject::connect(next_, &QToolButton::clicked, this, [this] {
        if (onStep) {
            onStep(true);
        }
    });
    QObject::connect(delete_, &QToolButton::clicked, this, [this] {
        if (onDelete) {
            onDelete();
        }
    });
    QObject::connect(new_, &QToolButton::clicked, this, [this] {
        if (onNewPalette) {
            onNewPalette();
        }
    });
}

void PaletteManagementBar::show(const State& state) {
    // Before the first call shown_ is empty and equals no state, so the first state is always
    // applied, even a default one.
    if (shown_ == state) {
        return;
    }
    // The choices are rebuilt only when the palettes or the extra entry change. A new selection or
    // a changed canDelete leaves the list alone and only updates what follows.
    if (!shown_ || shown_->palettes != state.palettes ||
        shown_->hasPalettesOnOtherDisplays != state.hasPalettesOnOtherDisplays) {
        picker_->clearChoices();
        for (const Palette& palette : state.palettes) {
            picker_->addChoice(QString::fromStdString(palette.name), QString::fromStdString(palette.id.uuidString()));
        }
        if (state.hasPalettesOnOtherDisplays) {
            // The divider separates palettes from the extra entry, so it is left out when there
            // are none above it.
            if (!state.palettes.empty()) {
                picker_->addDivider();
            }
            picker_->addChoice("From Other Displays\u2026", QString(kFromOtherDisplays));
        }
    }
    // Set after any rebuild, so that the entry to be selected is already in the list.
    picker_->setCurrentValue(state.selected ? QVariant(QString::fromStdString(state.selected->uuidString()))
                                            : QVariant());
    ui::setDisabledReason(*picker_, state.palettes.empty() && !state.hasPalettesOnOtherDisplays
                                        ? std::optional<QString>("There are no palettes to choose from")
                                        : std::nullopt);
    // With exactly one palette stepping is disabled while the picker stays usable, since the
    // picker is disabled only when it has no entries.
    ui::setDisabledReason(*stepGroup_,
                          state.palettes.size() < 2
                              ? std::optional<QString>("There must be at least two palettes on this display to switch "
                                                       "between them")
                              : std::nullopt);
    ui::setDisabledReason(*delete_,
                          state.canDelete ? std::nullopt : std::optional<QString>("Select a palette to delete"));
    // Stored last because the comparisons above need the previous state.
    shown_ = state;
}

void PaletteManagementBar::presentCreatePopover(std::vector<PalettePreset> presets,
                                                std::vector<PaletteTemplate> templates,
                                                std::function<void()> didClose) {
    closeCreatePopover();
    // The popover is a child of the bar and is destroyed with it, so the callbacks capturing the
    // bar do not outlive it.
    auto* popover = new PalettePresetPopover(
        std::move(presets),
        [this](const PalettePreset& preset) {
            if (onCreateFromPreset) {
                onCreateFromPreset(preset);
            }
        },
        std::move(templates),
        [this](const PaletteTemplate& paletteTemplate) {
            if (onCreateFromTemplate) {
                onCreateFromTemplate(paletteTemplate);
            }
        },
        helpAction(openHelp_, "add-palette"), this);
    // Set before presenting, so that no close is missed. deleteLater is needed because this
    // closure belongs to the popover: deleting it directly would destroy the closure while it
    // runs.
    popover->onClosed = [popover, didClose = std::move(didClose)] {
        popover->deleteLater();
        if (didClose) {
            didClose();
        }
    };
    createPopover_ = popover;
    popover->present(*new_);
}

// Leaves createPopover_ as it is; the guarded pointer becomes null by itself once the popover is
// deleted, which makes a later call do nothing.
void PaletteManagementBar::closeCreatePopover() {
    if (createPopover_) {
        createPopover_->close();
    }
}

} // namespace zelmar::editor
