#pragma once

// PaletteTemplateImportModel: the state of the panel in which the user picks which templates of a
// template document to import, and its two tasks.
//
// - Loading (`start`): reads the document off the main thread through `read`; success lists its
//   templates (all checked) with its icon assets, failure shows the reader's sentence. A cancelled
//   read only ends loading. Without a URL it stays loading.
// - `importSelected` (Return or "Import"): while loading, or with nothing checked, does nothing;
//   otherwise marks importing, which starts the import task: the checked templates with only the
//   icon assets they use go to `onImport`. Success or a cancellation ends importing; any other
//   failure is logged and shown, and the panel then offers only "Close".
// - `stop` (the host closing the panel) cancels both tasks; a task that ends afterwards changes
//   nothing. The tasks hold the model weakly.
// States: Loading → Ready | Failed; Ready → Importing → Ready | Failed. Main thread only.

#include "editor/templates/import/palette_template_selection.h"
#include "items/customization/templates/palette_template_archive.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/replaceable_task.h"
#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/observation/observed.h"
#include "foundation/url.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::editor {

class PaletteTemplateImportModel : public std::enable_shared_from_this<PaletteTemplateImportModel> {
public:
    using Read = std::function<Task<Expected<PaletteTemplateArchive, Error>>(Url)>;
    using Import = std::function<Task<Expected<void, Error>>(PaletteTemplateArchive)>;

    enum class State { loading, ready, importing, failed };

    static constexpr std::string_view kLoadingReason = "The templates are loading";
    static constexpr std::string_view kImportingReason = "The templates are being imported";
    static constexpr std::string_view kNothingSelectedReason = "Select at least one template to import";

    static std::shared_ptr<PaletteTemplateImportModel> create(Executor& main, std::optional<Url> url, Read read,
                                                              Import onImport, std::function<void()> onCancel);
    PaletteTemplateImportModel(const PaletteTemplateImportModel&) = delete;
    PaletteTemplateImportModel& operator=(const PaletteTemplateImportModel&) = delete;

    void start();
    void stop();
    void importSelected();
    void cancel();
    void setSelection(PaletteTemplateSelection selection) { selection_.set(std::move(selection)); }

    const std::optional<Url>& document() const { return url_; }
    // Observed.
    const PaletteTemplateSelection& selection() const { return selection_.get(); }
    bool isLoading() const { return isLoading_.get(); }
    bool isImporting() const { return isImporting_.get(); }
    const std::optional<std::string>& errorMessage() const { return errorMessage_.get(); }
    State state() const;
    // Why "Import" is disabled; none while it is enabled.
    std::optional<std::string_view> importDisabledReason() const;
    // While importing, closing the application waits for the panel.
    bool preventsTermination() const { return isImporting(); }
    const std::vector<CustomIconArchiveAsset>& iconAssets() const { return iconAssets_; }

private:
    using Weak = std::weak_ptr<PaletteTemplateImportModel>;

    PaletteTemplateImportModel(Executor& main, std::optional<Url> url, Read read, Import onImport,
                               std::function<void()> onCancel);

    static Task<void> load(Weak weak, Task<Expected<PaletteTemplateArchive, Error>> reading);
    static Task<void> runImport(Weak weak, Task<Expected<void, Error>> importing);

    Executor& main_;
    std::optional<Url> url_;
    Read read_;
    Import onImport_;
    std::function<void()> onCancel_;
    Observed<PaletteTemplateSelection> selection_{PaletteTemplateSelection::fromTemplates({})};
    Observed<bool> isLoading_{true};
    Observed<std::optional<std::string>> errorMessage_{std::nullopt};
    Observed<bool> isImporting_{false};
    std::vector<CustomIconArchiveAsset> iconAssets_;
    ReplaceableTask loading_;
    ReplaceableTask importing_;
};

} // namespace zelmar::editor
