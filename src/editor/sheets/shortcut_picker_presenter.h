#pragma once

// ShortcutPickerPresenter: shows the Shortcut picker over one editor window while the central
// model's picker request is for that window's display, fed from the central model's Shortcuts
// library (its loading flag, error and artwork revision, observed). A new request replaces the
// sheet; a request withdrawn or moved to another display closes it; closing the sheet clears the
// request it showed (a newer one is left alone). Coming on screen refreshes the library once,
// joining a refresh that runs; closing stops waiting for it. A choice goes to the palette and item
// of the request the sheet was opened for. Main thread only; the executor outlives it.

#include "editor/sheets/shortcut_picker_view.h"

#include "central/shortcut_state.h"

#include "foundation/async/replaceable_task.h"
#include "foundation/observation/observation_handle.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class QWidget;

namespace zelmar {
class ZelmarModel;
}

namespace zelmar::editor {

class ShortcutPickerPresenter final : public QObject {
public:
    // `host` is the editor content; the sheet opens over its window.
    ShortcutPickerPresenter(std::weak_ptr<ZelmarModel> model, Uuid displayRecordID, Executor& mainExecutor,
                            QWidget* host);
    ~ShortcutPickerPresenter() override;

    ShortcutPickerView* sheet() const { return sheet_; }

private:
    void update();
    void present(const ShortcutPickerRequest& request, ZelmarModel& model);
    void dismiss();

    std::weak_ptr<ZelmarModel> model_;
    Uuid displayRecordID_;
    Executor& mainExecutor_;
    QWidget* host_;
    std::optional<ShortcutPickerRequest> presented_;
    QPointer<ShortcutPickerView> sheet_;
    ReplaceableTask appearanceRefresh_;
    ObservationHandle observation_;
};

} // namespace zelmar::editor
