/*
 * Keeps one sheet in step with the central model's picker request. Observed changes lead to
 * `update`, which compares the request with `presented_` and then dismisses, presents or only
 * passes new inputs to the open sheet. The sheet's actions hold the model weakly, so an open sheet
 * does not keep it alive. When the sheet finishes by itself, the handler set in `present` clears
 * the request; `dismiss` disconnects that handler first and leaves the request alone.
 */
#include "editor/sheets/shortcut_picker_presenter.h"

#include "central/zelmar_model.h"

#include "foundation/async/executors/main_thread.h"
#include "foundation/observation/observe.h"

#include <QWidget>

namespace zelmar::editor {
namespace {

// The picker's icons are asked for at this size; the item's own icon is fetched when it is chosen.
constexpr std::int64_t kPickerArtworkPixels = 64;

Task<void> refreshLibrary(std::weak_ptr<ZelmarModel> weak) {
    std::optional<Task<void>> refresh;
    // The strong pointer ends with this block, so the model is not kept alive by this frame while
    // the refresh is awaited. If the model is gone, the task just ends.
    if (const std::shared_ptr<ZelmarModel> model = weak.lock()) {
        refresh.emplace(model->refreshShortcuts());
    }
    if (refresh) {
        co_await std::move(*refresh);
    }
}

Task<bool> chooseFor(std::weak_ptr<ZelmarModel> weak, ShortcutReference shortcut, ShortcutPickerRequest request) {
    std::optional<TaskHandle<bool>> choosing;
    if (const std::shared_ptr<ZelmarModel> model = weak.lock()) {
        choosing = model->chooseShortcut(std::move(shortcut), std::move(request));
    }
    // No handle means the model was gone before the choice could start, which counts as not
    // chosen.
    if (!choosing) {
        co_return false;
    }
    co_return co_await *choosing;
}

Task<std::optional<Bytes>> loadArtwork(std::weak_ptr<ZelmarModel> weak, std::string shortcutID) {
    ZelmarModel::ShortcutArtworkFetch fetch;
    if (const std::shared_ptr<ZelmarModel> model = weak.lock()) {
        // The function is copied out so that the model can be released before the load. It stays
        // empty when the model is gone or has none set, and both end without artwork.
        fetch = model->fetchShortcutArtwork;
    }
    if (!fetch) {
        co_return std::nullopt;
    }
    Task<std::optional<Bytes>> loading = fetch(std::move(shortcutID), kPickerArtworkPixels);
    co_return co_await std::move(loading);
}

// A library with no value yet is shown as an empty list.
ShortcutPickerInputs inputsOf(const ShortcutState& state) {
    return {state.shortcutLibrary().value_or(std::vector<ShortcutReference>{}), state.isRefreshingShortcuts(),
            state.shortcutLibraryError(), state.shortcutArtworkRevision()};
}

} // namespace

ShortcutPickerPresenter::ShortcutPickerPresenter(std::weak_ptr<ZelmarModel> model, Uuid displayRecordID,
                                                 Executor& mainExecutor, QWidget* host)
    : QObject(host), model_(std::move(model)), displayRecordID_(displayRecordID), mainExecutor_(mainExecutor),
      host_(host) {
    ZELMAR_ASSERT_MAIN();
    observation_ = observe(
        mainExecutor_,
        [this] {
            // These reads mirror those of `update`. Sharing `inputsOf` means that whatever the
            // sheet is fed is also tracked.
            if (const std::shared_ptr<ZelmarModel> model = model_.lock()) {
                (void)model->shortcuts().shortcutPickerRequest();
                (void)inputsOf(model->shortcuts());
            }
        },
        [this] { update(); });
    // The editor may be made after the request: it shows at the next turn, once it has a window.
    mainExecutor_.post([guard = QPointer<ShortcutPickerPresenter>(this)] {
        // The presenter may be destroyed before this turn comes; the guard is null then.
        if (guard) {
            guard->update();
        }
    });
}

// The sheet's parent is the window, not this object, so it must be deleted here. It is
// disconnected first so that its closing cannot call back into a presenter being destroyed. If the
// window has already deleted it, `sheet_` is null.
ShortcutPickerPresenter::~ShortcutPickerPresenter() {
    appearanceRefresh_.cancel();
    if (sheet_) {
        sheet_->disconnect(this);
        delete sheet_;
    }
}

void ShortcutPickerPresenter::update() {
    const std::shared_ptr<ZelmarModel> model = model_.lock();
    const std::optional<ShortcutPickerRequest> request =
        model ? model->shortcuts().shortcutPickerRequest() : std::nullopt;
    if (!request || request->instanceID.displayRecordID != displayRecordID_) {
        dismiss();
        return;
    }
    // An unchanged request keeps the open sheet, so a change in the library alone only refreshes
    // its inputs.
    if (presented_ != request) {
        present(*request, *model);
    }
    if (sheet_) {
        sheet_->setInputs(inputsOf(model->shortcuts()));
    }
}

void ShortcutPickerPresenter::present(const ShortcutPickerRequest& request, ZelmarModel& model) {
    dismiss();
    presented_ = request;
    ShortcutPickerActions actions;
    // This refresh is not held in `appearanceRefresh_`, so dismissing the sheet does not cancel
    // it.
    actions.refresh = [weak = model_, &executor = mainExecutor_] { spawn(executor, refreshLibrary(weak)); };
    actions.select = [weak = model_, request](ShortcutReference shortcut) {
        return chooseFor(weak, std::move(shortcut), request);
    };
    actions.loadIcon = [weak = model_](std::string shortcutID) { return loadArtwork(weak, std::move(shortcutID)); };
    sheet_ =
        new ShortcutPickerView(request.replacingItemID.has_value(), std::move(actions), mainExecutor_, host_->window());
    // Set before `open`, so the sheet appears with its list already filled.
    sheet_->setInputs(inputsOf(model.shortcuts()));
    connect(sheet_, &QDialog::finished, this, [this, id = request.id] {
        appearanceRefresh_.cancel();
        if (sheet_) {
            // The handler runs inside the sheet's own signal, so deletion waits for the event
            // loop.
            sheet_->deleteLater();
            sheet_ = nullptr;
        }
        // `presented_` and `sheet_` are cleared before the model's request, so an update caused by
        // that change finds nothing left to close.
        presented_.reset();
        if (const std::shared_ptr<ZelmarModel> alive = model_.lock()) {
            const std::optional<ShortcutPickerRequest>& current = alive->shortcuts().shortcutPickerRequest();
            // If request B has replaced A by the time A's sheet finishes, the identifiers differ
            // and B stays set.
            if (current && current->id == id) {
                alive->shortcuts().setShortcutPickerRequest(std::nullopt);
            }
        }
    });
    sheet_->open();
    appearanceRefresh_.start(mainExecutor_, refreshLibrary(model_), TaskPriority::userInitiated);
}

void ShortcutPickerPresenter::dismiss() {
    appearanceRefresh_.cancel();
    presented_.reset();
    if (!sheet_) {
        return;
    }
    // Disconnecting must come before `close`, which emits `finished`. The handler would null
    // `sheet_` under the lines below, and it would clear a request that had only moved to another
    // display, since its identifier still matches.
    sheet_->disconnect(this);
    sheet_->close();
    sheet_->deleteLater();
    sheet_ = nullptr;
}

} // namespace zelmar::editor
