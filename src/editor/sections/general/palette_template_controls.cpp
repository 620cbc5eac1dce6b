/*
 * Two push buttons that turn clicks into requests on the shared template flows. Each passes
 * `observe` a callable that reads one value from the flows and a refresh to run, then refreshes
 * once in its constructor so that it starts with a label. The first button caches whether
 * templates exist; the second caches the current action, which an application-wide event filter
 * keeps in step with the modifier keys between show and hide. Label, help anchor and click all
 * work from that cached state, so they agree with one another.
 */
#include "editor/sections/general/palette_template_controls.h"

#include "editor/templates/palettes_editor_templates.h"
#include "editor/widgets/help/help_button.h"

#include "palette_model/palette_model.h"
#include "ui/views/disabled_reasons.h"

#include "foundation/observation/observe.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>

namespace zelmar::editor {

PaletteTemplatesButton::PaletteTemplatesButton(std::shared_ptr<PaletteModel> palette, PalettesEditorTemplates& flows,
                                               const PalettesEditorServices& services, QWidget* parent)
    : QPushButton(parent), palette_(std::move(palette)), flows_(flows) {
    setObjectName("paletteTemplatesButton");
    // With no templates the second argument is true, which matches the import label the user
    // clicked.
    connect(this, &QPushButton::clicked, this,
            [this] { flows_.requestManagement(palette_->configuration(), !hasTemplates_); });
    // The lambda keeps its own copy of `openHelp`, since `services` is only a reference parameter.
    // The anchor is worked out inside it, so help follows the label shown at that moment; an unset
    // `openHelp` does nothing.
    installHelpContextMenu(*this, [this, openHelp = services.openHelp] {
        if (openHelp) {
            openHelp(helpAnchor());
        }
    });
    observation_ = observe(
        *services.mainExecutor, [this] { (void)flows_.hasTemplates(); }, [this] { refresh(); });
    refresh();
}

std::string_view PaletteTemplatesButton::helpAnchor() const {
    return hasTemplates_ ? "manage-templates" : "import-templates";
}

void PaletteTemplatesButton::refresh() {
    hasTemplates_ = flows_.hasTemplates();
    setText(hasTemplates_ ? tr("Manage Templates\u2026") : tr("Import Templates\u2026"));
}

PaletteTemplateActionButton::PaletteTemplateActionButton(std::shared_ptr<PaletteModel> palette,
                                                         PalettesEditorTemplates& flows,
                                                         const PalettesEditorServices& services, QWidget* parent)
    : QPushButton(parent), palette_(std::move(palette)), flows_(flows) {
    setObjectName("paletteTemplateActionButton");
    connect(this, &QPushButton::clicked, this, [this] { perform(); });
    installHelpContextMenu(*this, [this, openHelp = services.openHelp] {
        if (openHelp) {
            openHelp(helpAnchor());
        }
    });
    observation_ = observe(
        *services.mainExecutor, [this] { (void)flows_.isExportInProgress(); }, [this] { refresh(); });
    refresh();
}

// Once this destructor has run, the `hideEvent` override can no longer be reached, so a button
// destroyed while shown takes its filter off here.
PaletteTemplateActionButton::~PaletteTemplateActionButton() {
    if (watching_) {
        qApp->removeEventFilter(this);
    }
}

// Alt (Option on a Mac) is tested first, so Shift alone still saves. Alt alone exports the
// palette, Alt with Shift exports all, and other modifiers change nothing.
PaletteTemplateActionButton::Action PaletteTemplateActionButton::actionFor(Qt::KeyboardModifiers held) {
    if (!held.testFlag(Qt::AltModifier)) {
        return Action::save;
    }
    return held.testFlag(Qt::ShiftModifier) ? Action::exportAll : Action::exportPalette;
}

std::string_view PaletteTemplateActionButton::helpAnchor() const {
    switch (action_) {
    case Action::save:
        return "save-as-template";
    case Action::exportPalette:
        return "export-as-template";
    case Action::exportAll:
        return "export-all-as-templates";
    }
    return {};
}

void PaletteTemplateActionButton::setAction(Action action) {
    action_ = action;
    refresh();
}

void PaletteTemplateActionButton::refresh() {
    switch (action_) {
    case Action::save:
        setText(tr("Save As Template\u2026"));
        break;
    case Action::exportPalette:
        setText(tr("Export As Template\u2026"));
        break;
    case Action::exportAll:
        setText(tr("Export All As Templates\u2026"));
        break;
    }
    // The text is a string_view, which promises no terminating null, so its length is passed
    // along.
    ui::setDisabledReason(*this, flows_.isExportInProgress()
                                     ? std::optional(QString::fromUtf8(
                                           kExportInProgress.data(), static_cast<qsizetype>(kExportInProgress.size())))
                                     : std::nullopt);
}

void PaletteTemplateActionButton::perform() {
    switch (action_) {
    case Action::save:
        flows_.requestSave(palette_->configuration());
        return;
    case Action::exportPalette:
        flows_.requestExport(palette_->configuration());
        return;
    case Action::exportAll:
        // Exporting all names the display record; the other two actions hand over one palette's
        // configuration.
        flows_.requestExportAll(palette_->displayRecordID());
        return;
    }
}

void PaletteTemplateActionButton::showEvent(QShowEvent* event) {
    QPushButton::showEvent(event);
    // Show events also come from the window system, for instance when a minimized window returns,
    // so the flag keeps installing and removing the filter paired.
    if (!watching_) {
        watching_ = true;
        qApp->installEventFilter(this);
    }
    // Keys pressed before the filter was installed were not seen, so the keyboard's present state
    // is asked for.
    setAction(actionFor(QGuiApplication::queryKeyboardModifiers()));
}

void PaletteTemplateActionButton::hideEvent(QHideEvent* event) {
    QPushButton::hideEvent(event);
    if (watching_) {
        watching_ = false;
        qApp->removeEventFilter(this);
    }
    setAction(Action::save);
}

bool PaletteTemplateActionButton::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // An event for a modifier key may not count that key in its own modifiers the same way on
        // each platform, so the flag is set from the press or release itself. With Alt held,
        // pressing Shift gives Alt and Shift, which is `exportAll`; releasing Shift clears the
        // flag and gives `exportPalette`.
        Qt::KeyboardModifiers held = key->modifiers();
        const bool pressed = event->type() == QEvent::KeyPress;
        if (key->key() == Qt::Key_Alt) {
            held.setFlag(Qt::AltModifier, pressed);
        } else if (key->key() == Qt::Key_Shift) {
            held.setFlag(Qt::ShiftModifier, pressed);
        }
        // A filter on the application can see one key stroke several times as it passes from
        // receiver to receiver, so only a real change sets the action.
        if (const Action action = actionFor(held); action != action_) {
            setAction(action);
        }
    }
    // The base returns false, so the keys are only watched and still reach the widget they were
    // meant for.
    return QPushButton::eventFilter(watched, event);
}

} // namespace zelmar::editor
