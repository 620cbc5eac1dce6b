/*
 * Answers the model's pending item file selection request with an open panel. `update` checks that
 * a panel may be shown, builds its options and begins it; the completion hands the result to
 * `finish`, which clears the request, then delivers a URL or records a failure. `panel_` ties
 * these together: the completion goes on only if its own panel is still the one held there, so
 * `cancel` disarms it by emptying the field first.
 */
#include "palette/window/controller/item_file_selection.h"

#include "foundation/logging/loggers.h"

#include <algorithm>

namespace zelmar {

namespace {

using Purpose = ItemFileSelectionRequest::Purpose;

} // namespace

std::shared_ptr<ItemFileSelection> ItemFileSelection::create(std::shared_ptr<PaletteModel> model,
                                                             platform::FilePanels* filePanels,
                                                             Environment environment) {
    // The constructor is private, so `std::make_shared` cannot call it. Shared ownership is
    // required: without it `weak_from_this` in `update` would be empty and the completion would
    // drop its result.
    return std::shared_ptr<ItemFileSelection>(
        new ItemFileSelection(std::move(model), filePanels, std::move(environment)));
}

platform::OpenPanelOptions ItemFileSelection::panelOptions(const ItemFileSelectionRequest& request) {
    platform::OpenPanelOptions options;
    const bool replaces = request.purpose == Purpose::replaceItem;
    options.title = replaces ? "Replace Item" : "Restore Access";
    options.prompt = options.title;
    options.message = replaces
                          ? "Select a file, folder, app, or volume to replace \u201C" + request.displayName + "\u201D."
                          : "Select \u201C" + request.displayName + "\u201D again to restore Zelmar\u2019s access.";
    options.allowsMultipleSelection = false;
    // Matters for restoring only: a volume is chosen like a folder (directories only), an app as a
    // file of the bundle type, anything else as a plain file.
    const bool folderLike = request.itemKind == PaletteItemKind::folder || request.itemKind == PaletteItemKind::volume;
    if (replaces) {
        options.canChooseFiles = true;
        options.canChooseDirectories = true;
        options.allowedContentTypes = {std::string(platform::ContentType::item),
                                       std::string(platform::ContentType::folder)};
    } else {
        options.canChooseFiles = !folderLike;
        options.canChooseDirectories = folderLike;
        options.allowedContentTypes = {std::string(request.itemKind == PaletteItemKind::app
                                                       ? platform::ContentType::applicationBundle
                                                   : folderLike ? platform::ContentType::folder
                                                                : platform::ContentType::item)};
    }
    if (!request.path.empty()) {
        options.directoryURL = Url::fileURL(request.path).deletingLastPathComponent();
    }
    return options;
}

void ItemFileSelection::update() {
    if (!environment_.mayPresent()) {
        return;
    }
    const auto& request = model_->requests().itemFileSelectionRequest();
    if (!request || panel_ || !environment_.canDeliver() || filePanels_ == nullptr) {
        return;
    }
    platform::OpenPanelOptions options = panelOptions(*request);
    // A palette at level 3 gets a panel at 8, one at level 20 a panel at 20.
    options.level = std::max(kModalPanelLevel, environment_.paletteWindowLevel());
    options.centeredOn = environment_.visibleFrame();
    // The completion never runs inside `beginOpenPanel`; the slot learns the panel right after.
    auto slot = std::make_shared<std::weak_ptr<platform::FilePanel>>();
    // The request is copied because the model's own may be gone by the time the panel ends.
    auto begun = filePanels_->beginOpenPanel(
        std::move(options), [weakSelf = weak_from_this(), slot, copy = *request](platform::FilePanelResult result) {
            const auto self = weakSelf.lock();
            const auto panel = slot->lock();
            if (!self || !panel || self->panel_ != panel) {
                return;
            }
            self->finish(result, copy);
        });
    // `panel_` stays empty and the request stays pending, so a later `update` tries again.
    if (!begun) {
        Loggers::windows.error("Unable to show the item file selection panel for palette %{public}s: %{public}s",
                               model_->id().uuidString(), begun.error().description);
        return;
    }
    *slot = *begun;
    panel_ = *begun;
    environment_.refreshPointerPresence();
    environment_.activateApplication();
}

void ItemFileSelection::finish(const platform::FilePanelResult& result, const ItemFileSelectionRequest& request) {
    // The completion's local pointer still holds the panel, so this does not destroy it inside its
    // own callback.
    panel_.reset();
    model_->requests().clearItemFileSelectionRequest(request.id);
    environment_.refreshPointerPresence();
    if (result.response != platform::kModalResponseOK) {
        return;
    }
    // Only the first URL counts. If the callback was uninstalled meanwhile, the choice is dropped
    // without a failure.
    if (!result.urls.empty()) {
        if (environment_.canDeliver()) {
            environment_.deliver(request, result.urls.front());
        }
        return;
    }
    Loggers::items.error("Item selection completed without a URL for item %{public}s in palette %{public}s",
                         request.itemID.uuidString(), model_->id().uuidString());
    model_->requests().setItemFileSelectionFailure(request.purpose);
}

void ItemFileSelection::cancel() {
    if (!panel_) {
        return;
    }
    // Emptied before the panel is cancelled, so that a completion run by that call finds no match
    // and returns; the local pointer keeps the panel alive until then.
    const std::shared_ptr<platform::FilePanel> panel = std::move(panel_);
    panel_.reset();
    if (const auto& request = model_->requests().itemFileSelectionRequest()) {
        model_->requests().clearItemFileSelectionRequest(request->id);
    }
    panel->cancel();
}

} // namespace zelmar
