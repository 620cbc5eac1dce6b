#pragma once

// PaletteTemplateImportWindowController: the window "Import Palette Templates" (460 × 300 pt at
// first, then the size of its content; titled, closable, not resizable) around the import view of
// one template document. "Import" stores the chosen templates with their icons through the template
// transfer and closes the window; a failed import stays in the view. However the window closes, the
// completion runs once and the view's tasks are cancelled; a late cancel or a late success closes
// nothing. Creation builds the window hidden; the creator shows it. Do not destroy the controller
// from inside its own completion. Main thread only.

#include "editor/templates/import/palette_template_import_model.h"
#include "items/customization/palette_template_transfer.h"
#include "items/customization/templates/palette_template_document.h"
#include "platform/qt/windows/panel.h"

#include <functional>
#include <memory>

class QWidget;

namespace zelmar::editor {

class PaletteTemplateImportView;

class PaletteTemplateImportWindowController
    : public std::enable_shared_from_this<PaletteTemplateImportWindowController> {
public:
    struct Services {
        Executor* main = nullptr;
        std::shared_ptr<const PaletteTemplateFile::Loader> loader;
        std::weak_ptr<PaletteTemplateTransfer> transfer;
        // Where the window registers; none leaves it a plain Qt window.
        platform::qt::QtWindowStack* windows = nullptr;
    };

    static constexpr int kInitialWidth = 460;
    static constexpr int kInitialHeight = 300;

    static std::shared_ptr<PaletteTemplateImportWindowController> create(Url url, Services services,
                                                                         std::function<void()> completion);
    ~PaletteTemplateImportWindowController();
    PaletteTemplateImportWindowController(const PaletteTemplateImportWindowController&) = delete;
    PaletteTemplateImportWindowController& operator=(const PaletteTemplateImportWindowController&) = delete;

    // Makes the window key and orders it front.
    void showWindow();
    void close();
    bool isOpen() const { return static_cast<bool>(completion_); }

    QWidget& window() const;
    PaletteTemplateImportView& view() const { return *view_; }

private:
    class Window;

    explicit PaletteTemplateImportWindowController(std::function<void()> completion);
    void build(Url url, Services services);
    void windowWillClose();
    static Task<Expected<void, Error>> importArchive(std::weak_ptr<PaletteTemplateImportWindowController> weak,
                                                     std::weak_ptr<PaletteTemplateTransfer> transfer,
                                                     PaletteTemplateArchive archive);

    std::function<void()> completion_;
    std::shared_ptr<PaletteTemplateImportModel> model_;
    Window* window_ = nullptr;
    std::unique_ptr<QWidget> ownedWindow_;
    std::unique_ptr<platform::qt::Panel> panel_;
    PaletteTemplateImportView* view_ = nullptr;
};

} // namespace zelmar::editor
