#include "editor/templates/import/palette_template_import_model.h"

#include "editor/templates/task_outcome.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"

namespace zelmar::editor {

std::shared_ptr<PaletteTemplateImportModel> PaletteTemplateImportModel::create(Executor& main, std::optional<Url> url,
                                                                               Read read, Import onImport,
                                                                               std::function<void()> onCancel) {
    return std::shared_ptr<PaletteTemplateImportModel>(new PaletteTemplateImportModel(
        main, std::move(url), std::move(read), std::move(onImport), std::move(onCancel)));
}

PaletteTemplateImportModel::PaletteTemplateImportModel(Executor& main, std::optional<Url> url, Read read,
                                                       Import onImport, std::function<void()> onCancel)
    : main_(main), url_(std::move(url)), read_(std::move(read)), onImport_(std::move(onImport)),
      onCancel_(std::move(onCancel)) {}

PaletteTemplateImportModel::State PaletteTemplateImportModel::state() const {
    if (errorMessage()) {
        return State::failed;
    }
    if (isLoading()) {
        return State::loading;
    }
    return isImporting() ? State::importing : State::ready;
}

std::optional<std::string_view> PaletteTemplateImportModel::importDisabledReason() const {
    if (isLoading()) {
        return kLoadingReason;
    }
    if (isImporting()) {
        return kImportingReason;
    }
    if (selection().selectedTemplates().empty()) {
        return kNothingSelectedReason;
    }
    return std::nullopt;
}

void PaletteTemplateImportModel::start() {
    if (!url_ || loading_.handle()) {
        return;
    }
    loading_.start(main_, load(weak_from_this(), read_(*url_)), TaskPriority::userInitiated);
}

void PaletteTemplateImportModel::stop() {
    loading_.cancel();
    importing_.cancel();
}

void PaletteTemplateImportModel::cancel() {
    if (onCancel_) {
        onCancel_();
    }
}

void PaletteTemplateImportModel::importSelected() {
    if (importDisabledReason() || errorMessage()) {
        return;
    }
    isImporting_.set(true);
    importing_.start(main_,
                     runImport(weak_from_this(), onImport_(PaletteTemplateArchive::withReferencedAssets(
                                                     selection().selectedTemplates(), iconAssets_))),
                     TaskPriority::userInitiated);
}

Task<void> PaletteTemplateImportModel::load(Weak weak, Task<Expected<PaletteTemplateArchive, Error>> reading) {
    Expected<PaletteTemplateArchive, Error> read = co_await outcomeOf(std::move(reading));
    const std::shared_ptr<PaletteTemplateImportModel> self = weak.lock();
    if (!self) {
        co_return;
    }
    if (currentTaskIsCancelled() || (!read && isCancellation(read.error()))) {
        self->isLoading_.set(false);
        co_return;
    }
    if (read) {
        self->selection_.set(PaletteTemplateSelection::fromTemplates(read->templates));
        self->iconAssets_ = std::move(read->iconAssets);
    } else {
        self->errorMessage_.set(read.error().localizedDescription());
    }
    self->isLoading_.set(false);
}

Task<void> PaletteTemplateImportModel::runImport(Weak weak, Task<Expected<void, Error>> importing) {
    Expected<void, Error> imported = co_await outcomeOf(std::move(importing));
    const std::shared_ptr<PaletteTemplateImportModel> self = weak.lock();
    if (!self) {
        co_return;
    }
    if (!imported && !isCancellation(imported.error()) && !currentTaskIsCancelled()) {
        Loggers::storage.error("Could not import selected palette templates: %{public}@", imported.error());
        self->errorMessage_.set(imported.error().localizedDescription());
    }
    self->isImporting_.set(false);
}

} // namespace zelmar::editor
