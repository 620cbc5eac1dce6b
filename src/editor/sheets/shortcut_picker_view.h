#pragma once

// ShortcutPickerView: the 480×460 sheet in which the user picks a shortcut: a search field, the
// folder pop-up, the list of matching shortcuts with their artwork and a state overlay, the
// library's error, "Refresh", "Cancel" and the confirm button ("Add Shortcut", or "Choose
// Shortcut" when it replaces an item's shortcut).
//
// - The view is fed its inputs (`setInputs`) and knows nothing of palettes: it calls `refresh`,
//   awaits `select` with the chosen shortcut (closing when it answers true, showing "This palette
//   item is no longer available…" when false) and awaits `loadIcon` for the rows on screen, again
//   whenever the artwork revision changes.
// - Choosing (confirm, Return, or a double click on a row, which takes that row) does nothing while
//   the library loads or a choice is being saved; "Refresh" and the confirm button say why they are
//   disabled ("The shortcut library is loading", "The selected shortcut is being saved", "Select a
//   shortcut first").
// - Closing cancels the save and the artwork loading; nothing more shows of them.
// Its list is a ShortcutPickerModel made for this sheet only. Main thread only; the executor
// outlives the view.

#include "editor/sheets/shortcut_picker_model.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/replaceable_task.h"
#include "foundation/async/task.h"
#include "foundation/bytes.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;

namespace zelmar::editor {

class MenuPicker;

struct ShortcutPickerInputs {
    std::vector<ShortcutReference> shortcuts;
    bool isLoading = false;
    std::optional<std::string> errorMessage;
    std::int64_t artworkRevision = 0;
    bool operator==(const ShortcutPickerInputs&) const = default;
};

struct ShortcutPickerActions {
    std::function<void()> refresh;
    std::function<Task<bool>(ShortcutReference)> select;
    std::function<Task<std::optional<Bytes>>(std::string shortcutID)> loadIcon;
};

class ShortcutPickerView final : public QDialog {
public:
    ShortcutPickerView(bool isReplacing, ShortcutPickerActions actions, Executor& mainExecutor,
                       QWidget* parent = nullptr);
    ~ShortcutPickerView() override;

    void setInputs(ShortcutPickerInputs inputs);
    // Chooses a shortcut as confirming or double-clicking does.
    void choose(const ShortcutReference& shortcut);
    void confirm();

    const ShortcutPickerModel& picker() const { return *picker_; }
    bool isSelecting() const { return pendingSelection_.has_value(); }
    bool saveFailed() const { return saveFailed_; }

    QLabel* title() const { return title_; }
    QLineEdit* searchField() const { return search_; }
    MenuPicker* folderPicker() const { return folder_; }
    QListWidget* list() const { return list_; }
    QLabel* overlay() const { return overlay_; }
    QLabel* errorLine() const { return error_; }
    QLabel* saveFailureLine() const { return saveFailure_; }
    QPushButton* refreshButton() const { return refresh_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* confirmButton() const { return confirm_; }

    // The result of one save, as its task reports it.
    void didSave(bool saved);
    void showArtwork(const std::string& shortcutID, const Bytes& data);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refreshRows();
    void refreshState();
    void loadVisibleArtwork();

    ShortcutPickerActions actions_;
    Executor& mainExecutor_;
    std::unique_ptr<ShortcutPickerModel> picker_;
    ShortcutPickerInputs inputs_;
    std::optional<ShortcutReference> pendingSelection_;
    bool saveFailed_ = false;
    bool isShowingRows_ = false;
    std::vector<std::string> shownRows_;
    ReplaceableTask saveTask_;
    ReplaceableTask artworkTask_;
    // Lets the tasks know whether the view is still there after each suspension.
    std::shared_ptr<ShortcutPickerView*> alive_;
    QLabel* title_;
    QLineEdit* search_;
    MenuPicker* folder_;
    QListWidget* list_;
    QLabel* overlay_;
    QLabel* error_;
    QLabel* saveFailure_;
    QPushButton* refresh_;
    QProgressBar* reloading_;
    QPushButton* cancel_;
    QPushButton* confirm_;
};

} // namespace zelmar::editor
