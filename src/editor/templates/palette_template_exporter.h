#pragma once

// PaletteTemplateExporter: the one way templates leave the application as a file. A view sets a
// request; the exporter prepares the document (the renderings of icon documents included) in a
// task keyed by the request, shows the save panel with the suggested name, writes the file
// atomically, marks its extension hidden and clears the request; `onExport` runs after a save.
//
// - A new or cleared request cancels a preparation under way; none starts while the save panel
//   shows. Stale documents are dropped and stale failures only logged.
// - A failure (preparing, or writing) is logged "Failed %{public}s: %{public}@" and, for the
//   current request, shown as the error sheet's `failure`. Failing to hide the extension is only
//   logged. A cancelled save is silent.
// - `stop` (the presenting sheet closing) cancels a preparation, so no panel shows and no file is
//   written; a save panel already open stays, and its save still writes the whole file: the panel's
//   completion and the write keep the exporter until then. Writes are atomic, so no partial file is
//   ever left. The file is written on `files`; the request ends only when it is. A write that
//   fails after the sheet closed has no sheet to show it: it is shown as an alert of its own,
//   "Unable to Transfer Palette Templates" with the reason.
// Main thread only.

#include "editor/templates/palette_template_export_state.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/replaceable_task.h"
#include "foundation/async/task.h"
#include "foundation/observation/observed.h"
#include "platform/ui/alerts.h"
#include "platform/ui/file_panels.h"

#include <functional>
#include <memory>

namespace zelmar::editor {

class PaletteTemplateExporter : public std::enable_shared_from_this<PaletteTemplateExporter> {
public:
    struct Failure {
        Uuid id = Uuid::random();
        std::string message;
        bool operator==(const Failure&) const = default;
    };
    struct Services {
        Executor* main = nullptr;
        std::function<PaletteTemplate(const PaletteConfiguration&)> makeTemplate;
        std::function<Task<Expected<PaletteTemplateDocument, Error>>(std::vector<PaletteTemplate>)> makeDocument;
        std::shared_ptr<platform::FilePanels> panels;
        std::function<Expected<void, Error>(const PaletteTemplateDocument&, const Url&)> write;
        std::function<Expected<void, Error>(const Url&)> hideExtension;
        // Where the file is written and its extension hidden, off the main thread; none: `main`.
        Executor* files = nullptr;
        // Where a failure shows once no sheet is there to show it; none: only the log.
        std::shared_ptr<platform::Alerts> alerts;
    };

    static std::shared_ptr<PaletteTemplateExporter> create(Services services, std::function<void()> onExport = {});
    PaletteTemplateExporter(const PaletteTemplateExporter&) = delete;
    PaletteTemplateExporter& operator=(const PaletteTemplateExporter&) = delete;

    // Observed.
    const std::optional<PaletteTemplateExportRequest>& request() const { return request_.get(); }
    void setRequest(std::optional<PaletteTemplateExportRequest> request);
    const std::optional<Failure>& failure() const { return failure_.get(); }
    void clearFailure() { failure_.set(std::nullopt); }
    const PaletteTemplateExportState& state() const { return state_; }
    bool isSavePanelOpen() const { return panel_ && panel_->isOpen(); }
    void stop();

private:
    using Weak = std::weak_ptr<PaletteTemplateExporter>;

    PaletteTemplateExporter(Services services, std::function<void()> onExport);
    void updateTask();
    void presentSavePanel();
    void saved(const std::optional<Uuid>& id, platform::FilePanelResult result);
    void written(const std::optional<Uuid>& id, const Url& url, const Expected<void, Error>& outcome,
                 const Expected<void, Error>& hidden);
    static Task<void> writeFile(std::shared_ptr<PaletteTemplateExporter> self, std::optional<Uuid> id, Url url,
                                PaletteTemplateDocument document);
    // Ends the export of `id`; true when the request was still the current one and is cleared.
    bool finishRequest(std::optional<Uuid> id);
    void report(std::string_view phase, const Error& error, const std::optional<Uuid>& id);
    static Task<void> prepare(Weak weak, Uuid id, Task<Expected<PaletteTemplateDocument, Error>> making);

    Services services_;
    std::function<void()> onExport_;
    Observed<std::optional<PaletteTemplateExportRequest>> request_{std::nullopt};
    Observed<std::optional<Failure>> failure_{std::nullopt};
    PaletteTemplateExportState state_;
    std::optional<Uuid> taskID_;
    ReplaceableTask preparation_;
    std::shared_ptr<platform::FilePanel> panel_;
    // Between `stop` and the next request: nobody shows `failure`.
    bool isStopped_ = false;
};

} // namespace zelmar::editor
