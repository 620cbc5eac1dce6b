#pragma once

// PalettesEditorToolbarController: the preference-style toolbar of one editor window: the four tab
// items in tab order (identifier the tab's raw value, symbol above label, every item selectable,
// none movable or customizable). `attach` marks the selection's current tab; a click on another
// item stores that tab in the selection first and then calls `onTabSelected`; a click on the
// selected item, or on an identifier that names no tab, changes nothing and calls nothing.
// Main thread only.

#include "editor/windows/palettes_editor_selection.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QToolBar>

#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QWidget;

namespace zelmar::editor {

class PalettesEditorToolbarController {
public:
    static constexpr std::string_view kIdentifier = "PalettesEditorTabs";

    explicit PalettesEditorToolbarController(std::shared_ptr<PalettesEditorTabSelection> selection);
    ~PalettesEditorToolbarController();
    PalettesEditorToolbarController(const PalettesEditorToolbarController&) = delete;
    PalettesEditorToolbarController& operator=(const PalettesEditorToolbarController&) = delete;

    std::function<void(PalettesEditorTab tab)> onTabSelected;

    const std::shared_ptr<PalettesEditorTabSelection>& selection() const { return selection_; }
    // The default, allowed and selectable items alike.
    static QStringList itemIdentifiers();

    // Builds the toolbar into `parent` (the window's toolbar row) and marks the current tab.
    QToolBar* attach(QWidget& parent);
    QToolBar* toolbar() const { return toolbar_; }
    // The item for an identifier; none for one that names no tab or before `attach`.
    QAction* item(const QString& identifier) const;
    // What a click on the item with this identifier does.
    void selectTab(const QString& identifier);

private:
    std::shared_ptr<PalettesEditorTabSelection> selection_;
    QPointer<QToolBar> toolbar_;
    QActionGroup* group_ = nullptr;
};

} // namespace zelmar::editor
