#pragma once

// ItemFileSelection: the open panel through which a palette window answers its model's item file
// selection request: a pinned item whose file went missing is replaced, one whose access was lost
// is chosen again. The chosen URL goes out through the controller's callback; the central model
// does the rest.
//
// - At most one panel at a time; `update` while one is up, or without a callback installed, does
//   nothing and leaves the request pending.
// - The panel stands on the palette's display, never below the palette (at least the modal-panel
//   level), and the application comes forward for it.
// - A panel that ends clears the request by its identifier; OK without a URL logs and sets the
//   model's selection failure. A panel that ended after another one replaced it, or after `cancel`,
//   changes nothing.
// Main thread only; the panel's completion holds this part weakly.

#include "palette_model/palette_model.h"

#include "platform/ui/file_panels.h"

#include "foundation/geometry.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace zelmar {

class ItemFileSelection : public std::enable_shared_from_this<ItemFileSelection> {
public:
    struct Environment {
        // Not destroyed, not ordered out, not hidden, not suppressed.
        std::function<bool()> mayPresent;
        std::function<std::int32_t()> paletteWindowLevel;
        // The visible frame of the palette's display.
        std::function<Rect()> visibleFrame;
        // The quick-edit exit waits while a panel is up.
        std::function<void()> refreshPointerPresence;
        std::function<void()> activateApplication;
        // The controller's outgoing callback; nothing is shown while it is not installed.
        std::function<bool()> canDeliver;
        std::function<void(const ItemFileSelectionRequest&, const Url&)> deliver;
    };

    static constexpr std::int32_t kModalPanelLevel = 8;

    static std::shared_ptr<ItemFileSelection> create(std::shared_ptr<PaletteModel> model,
                                                     platform::FilePanels* filePanels, Environment environment);

    void update();
    // Teardown with a panel up: the request is done and the panel cancelled.
    void cancel();
    bool isPanelShown() const { return panel_ != nullptr; }

    static platform::OpenPanelOptions panelOptions(const ItemFileSelectionRequest& request);

private:
    ItemFileSelection(std::shared_ptr<PaletteModel> model, platform::FilePanels* filePanels, Environment environment)
        : model_(std::move(model)), filePanels_(filePanels), environment_(std::move(environment)) {}

    void finish(const platform::FilePanelResult& result, const ItemFileSelectionRequest& request);

    std::shared_ptr<PaletteModel> model_;
    platform::FilePanels* filePanels_;
    Environment environment_;
    std::shared_ptr<platform::FilePanel> panel_;
};

} // namespace zelmar
