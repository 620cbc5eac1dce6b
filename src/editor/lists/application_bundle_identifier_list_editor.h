#pragma once

// ApplicationBundleIdentifierListEditor: the settings' editor of a list of applications stored
// as bundle identifiers: a bordered box with the list (icon, name and identifier per row, several
// rows selectable), and a bar with the add button (the application chooser) and the remove button.
// Built-in entries are listed first and cannot be removed. Applications dropped on the list are
// added as the chosen ones are (application_bundle_identifier_drop_destination.h); the list takes
// drops exactly while it takes additions.
//
// It keeps no copy of the list: `refresh` reads the binding (the host calls it when the stored
// list may have changed) and every edit writes the binding at once, normalized; the rules are
// those of application_bundle_identifier_list.h. What it owns is view state: the selection (kept
// to entries still listed), whether the chooser is open, and its icon source.
// - With a disabled reason the whole editor is disabled and explains itself; nothing can be
//   selected, added or removed, and an empty list shows the reason instead of the prompt.
// - While inactive (no reason) rows can be selected and removed, but nothing is added.
// - Rows take their icons from the editor's own cache and are drawn again whenever it changes;
//   while the editor is on screen that cache follows the changes that may alter them.
// - Selecting a row, by a click or by an addition, gives the list the keyboard once the update
//   has finished (application_bundle_identifier_list_focus_bridge.h).
// - The remove button says why it is disabled: "Select an application to remove", or "Built-in
//   applications cannot be removed from this list".
// Main thread only.

#include "editor/lists/application_bundle_identifier_drop_destination.h"
#include "editor/lists/application_bundle_identifier_list.h"
#include "editor/lists/application_bundle_identifier_list_focus_bridge.h"
#include "editor/lists/application_list_services.h"

#include "foundation/observation/observation_tracking.h"

#include <QFrame>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QToolButton;

namespace zelmar::platform {
class FilePanel;
}

namespace zelmar::editor {

struct BundleIdentifierListBinding {
    std::function<std::vector<std::string>()> get;
    std::function<void(std::vector<std::string>)> set;
};

class ApplicationBundleIdentifierListEditor final : public QFrame {
public:
    // Every host takes applications dragged out of a palette too, unless it says otherwise.
    ApplicationBundleIdentifierListEditor(BundleIdentifierListBinding binding, BundleIdentifierSet builtIns,
                                          ApplicationListServices services, QWidget* parent = nullptr,
                                          bool acceptsPaletteAppDrops = true);
    ~ApplicationBundleIdentifierListEditor() override;

    void setDisabledReason(std::optional<QString> reason);
    void setActive(bool active);
    bool isActive() const { return isActive_; }
    // Shows the bound list as it is stored now.
    void refresh();

    // Adds applications as the chooser and drops do; false when nothing can be added now or no
    // identifier was given.
    bool addBundleIdentifiers(const std::vector<std::string>& identifiers);
    void removeSelectedApplications();
    // Opens the application chooser (the add button's action).
    void chooseApplications();
    bool isImporting() const { return isImporting_; }

    const BundleIdentifierSet& selection() const { return selection_; }
    void setSelection(BundleIdentifierSet selection);
    std::vector<std::string> displayedBundleIdentifiers() const;

    QListWidget* list() const { return list_; }
    QLabel* prompt() const { return prompt_; }
    QToolButton* addButton() const { return add_; }
    QToolButton* removeButton() const { return remove_; }
    // The rows' own icons; none when the host gives no maker.
    ApplicationRowIcons* rowIcons() const { return icons_.get(); }
    ApplicationBundleIdentifierDropDestination& dropDestination() const { return *drops_; }
    // The focus bridge of a displayed entry; none without a main executor.
    ApplicationBundleIdentifierListFocusBridge* focusBridge(const std::string& entry) const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Draws the rows again whenever their icons may have changed.
    void watchIcons();
    bool acceptsAdditions() const { return !disabledReason_ && isActive_; }
    void showRows(const std::vector<std::string>& displayed);
    void showSelection();
    // One bridge per displayed entry, kept while the entry stays listed.
    void keepFocusBridges(const std::vector<std::string>& displayed);
    void requestFocusForSelection();
    void selectionChangedInList();
    void updateRemoveReason();
    void write(const BundleIdentifierListEdit& edit);

    BundleIdentifierListBinding binding_;
    BundleIdentifierSet builtIns_;
    ApplicationListServices services_;
    std::unique_ptr<ApplicationRowIcons> icons_;
    ObservationHandle iconWatch_;
    std::optional<QString> disabledReason_;
    bool isActive_ = true;
    bool isImporting_ = false;
    bool isShowingSelection_ = false;
    BundleIdentifierSet selection_;
    std::vector<std::string> shownRows_;
    std::map<std::string, ApplicationBundleIdentifierListFocusBridge*> focusBridges_;
    std::shared_ptr<platform::FilePanel> chooser_;
    QListWidget* list_;
    QLabel* prompt_;
    QWidget* bar_;
    QToolButton* add_;
    QToolButton* remove_;
    std::unique_ptr<ApplicationBundleIdentifierDropDestination> drops_;
};

} // namespace zelmar::editor
