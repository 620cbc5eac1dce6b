/*
 * Carries one request from palettes to file: updateTask starts prepare, which puts the document in
 * state_ and opens the panel; the panel's answer reaches saved, which spawns writeFile, and
 * written closes the request. The request's id travels along, so finishRequest can tell whether a
 * late result still belongs to the current request. writeFile hops to the files executor for the
 * disk work and returns to the main one before state is touched. written and report end in
 * updateTask, so a request set in the meantime can begin.
 */
#include "editor/templates/palette_template_exporter.h"

#include "editor/templates/task_outcome.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/loggers.h"

namespace zelmar::editor {

namespace {

constexpr std::string_view kPreparing = "preparing template export";
constexpr std::string_view kExporting = "exporting templates";

} // namespace

// The constructor is private, so make_shared could not reach it. A shared owner is required:
// updateTask uses weak_from_this, and presentSavePanel uses shared_from_this, which throws without
// one.
std::shared_ptr<PaletteTemplateExporter> PaletteTemplateExporter::create(Services services,
                                                                         std::function<void()> onExport) {
    return std::shared_ptr<PaletteTemplateExporter>(
        new PaletteTemplateExporter(std::move(services), std::move(onExport)));
}

PaletteTemplateExporter::PaletteTemplateExporter(Services services, std::function<void()> onExport)
    : services_(std::move(services)), onExport_(std::move(onExport)) {}

void PaletteTemplateExporter::setRequest(std::optional<PaletteTemplateExportRequest> request) {
    isStopped_ = false;
    request_.set(std::move(request));
    updateTask();
}

void PaletteTemplateExporter::stop() {
    isStopped_ = true;
    preparation_.cancel();
    taskID_.reset();
    // Without a document nothing has reached the panel, so the request ends at once. With one it
    // stays open until saved, written or report closes it.
    if (!state_.document) {
        finishRequest(state_.requestID);
    }
}

void PaletteTemplateExporter::updateTask() {
    const std::optional<Uuid> identity = state_.taskIdentity(request());
    // Repeated calls for the same identity must not restart its preparation. Example: with A in
    // taskID_, another call for A returns here, while B cancels A's task before it tries to begin.
    if (identity == taskID_) {
        return;
    }
    taskID_ = identity;
    preparation_.cancel();
    if (!identity || !state_.begin(*identity)) {
        return;
    }
    std::vector<PaletteTemplate> templates;
    if (const auto* palette = std::get_if<PaletteConfiguration>(&request()->source)) {
        templates.push_back(services_.makeTemplate(*palette));
    } else {
        templates = std::get<std::vector<PaletteTemplate>>(request()->source);
    }
    preparation_.start(*services_.main,
                       prepare(weak_from_this(), *identity, services_.makeDocument(std::move(templates))),
                       TaskPriority::userInitiated);
}

// Holds the exporter only weakly while the document is being made, so a long preparation does not
// keep it alive. The id is fixed at the start, as the request may have changed by the end.
Task<void> PaletteTemplateExporter::prepare(Weak weak, Uuid id, Task<Expected<PaletteTemplateDocument, Error>> making) {
    Expected<PaletteTemplateDocument, Error> document = co_await outcomeOf(std::move(making));
    const std::shared_ptr<PaletteTemplateExporter> self = weak.lock();
    if (!self) {
        co_return;
    }
    // Checked before the result: a cancelled task may still deliver a document, which must not
    // open a panel. Cancellation is an end, not a failure, so nothing is logged.
    if (currentTaskIsCancelled() || (!document && isCancellation(document.error()))) {
        self->finishRequest(id);
        co_return;
    }
    if (!document) {
        self->report(kPreparing, document.error(), id);
        co_return;
    }
    const std::optional<PaletteTemplateExportRequest>& request = self->request();
    const std::optional<Uuid> currentID = request ? std::optional(request->id) : std::nullopt;
    // A document turned down here leaves the exporter free for another request. Resetting taskID_
    // makes updateTask see a difference, so it does not return early.
    if (!self->state_.present(std::move(*document), id, currentID)) {
        self->finishRequest(id);
        self->taskID_.reset();
        self->updateTask();
        co_return;
    }
    self->presentSavePanel();
}

void PaletteTemplateExporter::presentSavePanel() {
    platform::SavePanelOptions options;
    options.nameFieldStringValue = state_.suggestedFileName();
    options.allowedContentTypes = {std::string(platform::ContentType::palettes)};
    options.isExtensionHidden = true;
    options.identifier = "PaletteTemplateExport";
    const std::optional<Uuid> id = state_.requestID;
    // The completion keeps the exporter: a save still writes its file after the sheet has gone.
    auto shown =
        services_.panels->beginSavePanel(options, [self = shared_from_this(), id](platform::FilePanelResult result) {
            self->saved(id, std::move(result));
        });
    if (!shown) {
        report(kExporting, shown.error(), id);
        return;
    }
    panel_ = std::move(*shown);
}

void PaletteTemplateExporter::saved(const std::optional<Uuid>& id, platform::FilePanelResult result) {
    panel_.reset();
    if (result.response != platform::kModalResponseOK || result.urls.empty() || !state_.document) {
        finishRequest(id);
        updateTask();
        return;
    }
    // The write holds the exporter: the file is written whole even when the sheet has gone.
    spawn(*services_.main, writeFile(shared_from_this(), id, result.urls.front(), *state_.document),
          TaskPriority::userInitiated);
}

Task<void> PaletteTemplateExporter::writeFile(std::shared_ptr<PaletteTemplateExporter> self, std::optional<Uuid> id,
                                              Url url, PaletteTemplateDocument document) {
    Executor& main = *self->services_.main;
    co_await resumeOn(self->services_.files ? *self->services_.files : main);
    Expected<void, Error> outcome = self->services_.write(document, url);
    // Hiding is tried only after a successful write. After a failed one `hidden` is an empty
    // success, leaving written with a single error to report.
    Expected<void, Error> hidden = outcome ? self->services_.hideExtension(url) : Expected<void, Error>{};
    co_await resumeOn(main);
    self->written(id, url, outcome, hidden);
}

void PaletteTemplateExporter::written(const std::optional<Uuid>& id, const Url& url,
                                      const Expected<void, Error>& outcome, const Expected<void, Error>& hidden) {
    if (!outcome) {
        report(kExporting, outcome.error(), id);
        return;
    }
    if (!hidden) {
        Loggers::storage.error(
            "Could not hide the filename extension of exported palette templates at %{public}s: %{public}@", url.path(),
            hidden.error());
    }
    // The request is cleared before onExport_ runs. A stale id skips the callback even though the
    // file was written.
    if (finishRequest(id) && onExport_) {
        onExport_();
    }
    updateTask();
}

bool PaletteTemplateExporter::finishRequest(std::optional<Uuid> id) {
    std::optional<PaletteTemplateExportRequest> request = request_.get();
    const bool current = state_.finish(std::move(id), request);
    request_.set(std::move(request));
    return current;
}

void PaletteTemplateExporter::report(std::string_view phase, const Error& error, const std::optional<Uuid>& id) {
    Loggers::storage.error("Failed %{public}s: %{public}@", phase, error);
    // A stale id ends with the log line alone. For the current one isStopped_ picks the place:
    // failure_ while a sheet can observe it, else an alert. The random id keeps two failures with
    // the same message unequal.
    if (!finishRequest(id)) {
    } else if (!isStopped_) {
        failure_.set(Failure{Uuid::random(), error.localizedDescription()});
    } else if (services_.alerts) {
        platform::Alert alert;
        alert.messageText = "Unable to Transfer Palette Templates";
        alert.informativeText = error.localizedDescription();
        services_.alerts->beginSheet(alert, 0, [](platform::ModalResponse) {});
    }
    updateTask();
}

} // namespace zelmar::editor
