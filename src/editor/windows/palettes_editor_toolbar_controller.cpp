/*
 * Fills a toolbar with one checkable action per entry of kPalettesEditorTabs and turns clicks into
 * changes of the shared tab selection. Each action carries its tab's raw value as object name, and
 * that string is the key by which item finds it and selectTab maps it back to a tab. A click runs
 * selectTab, which stores the tab before it calls onTabSelected, so the callback already reads the
 * new tab from the selection.
 */
#include "editor/windows/palettes_editor_toolbar_controller.h"

#include "editor/widgets/symbol_icon.h"

#include "foundation/async/executors/main_thread.h"

#include <QAction>
#include <QActionGroup>
#include <QToolBar>

namespace zelmar::editor {

PalettesEditorToolbarController::PalettesEditorToolbarController(std::shared_ptr<PalettesEditorTabSelection> selection)
    : selection_(std::move(selection)) {
    ZELMAR_ASSERT_MAIN();
}

PalettesEditorToolbarController::~PalettesEditorToolbarController() {
    // The toolbar may outlive the controller by a turn (a window closing itself): its items then
    // reach nobody.
    if (toolbar_) {
        for (QAction* action : toolbar_->actions()) {
            // The receiver is toolbar_ because attach gave it as context object of the click
            // lambdas; they hold a raw this and must not run after the destructor.
            QObject::disconnect(action, nullptr, toolbar_, nullptr);
        }
    }
}

QStringList PalettesEditorToolbarController::itemIdentifiers() {
    QStringList identifiers;
    for (const PalettesEditorTabInfo& info : kPalettesEditorTabs) {
        identifiers.append(QString::fromUtf8(info.rawValue.data(), static_cast<qsizetype>(info.rawValue.size())));
    }
    return identifiers;
}

QToolBar* PalettesEditorToolbarController::attach(QWidget& parent) {
    ZELMAR_ASSERT_MAIN();
    toolbar_ = new QToolBar(&parent);
    toolbar_->setObjectName(QString::fromUtf8(kIdentifier.data(), static_cast<qsizetype>(kIdentifier.size())));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setContextMenuPolicy(Qt::PreventContextMenu);
    toolbar_->setIconSize(QSize(24, 24));
    group_ = new QActionGroup(toolbar_);
    group_->setExclusive(true);
    for (const PalettesEditorTabInfo& info : kPalettesEditorTabs) {
        const QString identifier =
            QString::fromUtf8(info.rawValue.data(), static_cast<qsizetype>(info.rawValue.size()));
        const QString label = QString::fromUtf8(info.title.data(), static_cast<qsizetype>(info.title.size()));
        QAction* action = toolbar_->addAction(
            symbolIcon(QString::fromUtf8(info.symbol.data(), static_cast<qsizetype>(info.symbol.size())), 18,
                       toolbar_->palette().color(QPalette::ButtonText)),
            label);
        action->setObjectName(identifier);
        action->setCheckable(true);
        action->setChecked(info.tab == selection_->tab());
        group_->addAction(action);
        // triggered comes from a user's activation and not from setChecked, so marking the current
        // tab above does not run selectTab.
        QObject::connect(action, &QAction::triggered, toolbar_, [this, identifier] { selectTab(identifier); });
    }
    return toolbar_;
}

QAction* PalettesEditorToolbarController::item(const QString& identifier) const {
    if (!group_ || !tabFromRawValue(identifier.toStdString())) {
        return nullptr;
    }
    for (QAction* action : group_->actions()) {
        if (action->objectName() == identifier) {
            return action;
        }
    }
    return nullptr;
}

void PalettesEditorToolbarController::selectTab(const QString& identifier) {
    ZELMAR_ASSERT_MAIN();
    const std::optional<PalettesEditorTab> tab = tabFromRawValue(identifier.toStdString());
    // Qt emits triggered also for a click on the item already checked in an exclusive group; this
    // comparison keeps such a click from reaching the callback.
    if (!tab || *tab == selection_->tab()) {
        return;
    }
    selection_->setTab(*tab);
    if (onTabSelected) {
        onTabSelected(*tab);
    }
}

} // namespace zelmar::editor
