#pragma once

// Stand-in for the palettes editor windows controller: it keeps the state the application
// controller reads and writes (open editor windows) and counts the requests it gets, without
// showing windows. Closing all editors finishes as the real controller does: no presentation,
// plain edit mode ended on the central model's palettes, `onEditorsClosed` told.
// Main thread only.

#include "app/core/stand_ins/lifecycle.h"

#include "central/requests/edit_modes.h"
#include "central/zelmar_model.h"

#include "items/interaction/item_customization_popover_session.h"
#include "model/palettes/cells/palette_presentation_item.h"
#include "model/placement/palette_instance_id.h"

#include "foundation/geometry.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelmar::app::stand_in {

enum class EditorPresentation { allDisplays, selectedDisplays };

class PalettesEditorWindowsController {
public:
    // Without a central model (a test host) closing ends no edit mode.
    explicit PalettesEditorWindowsController(std::weak_ptr<ZelmarModel> model) : model_(std::move(model)) {}

    std::function<void()> onEditorsClosed;
    std::function<std::vector<Rect>(platform::DisplayID)> paletteExclusionFramesForDisplay;
    std::function<std::string(const Uuid& displayRecordID)> makeEditorView;

    std::optional<EditorPresentation> presentation;
    std::set<Uuid> windowsByRecordID;
    int showRequests = 0;
    int refits = 0;
    int raises = 0;
    int closes = 0;
    std::vector<PaletteInstanceID> toggled;
    std::vector<PaletteInstanceID> edited;
    bool lastShowActivated = false;

    void showEditors(EditorPresentation shown, bool activating) {
        presentation = shown;
        lastShowActivated = activating;
        ++showRequests;
    }
    void refitWindows() { ++refits; }
    void closeAllEditors() {
        ++closes;
        windowsByRecordID.clear();
        presentation.reset();
        if (const std::shared_ptr<ZelmarModel> model = model_.lock()) {
            EditModes::endPlainEditing(*model);
        }
        if (onEditorsClosed) {
            onEditorsClosed();
        }
    }
    void toggleEditing(const PaletteInstanceID& instance) { toggled.push_back(instance); }
    void raiseEditors() { ++raises; }
    void editPalette(const PaletteInstanceID& instance) { edited.push_back(instance); }

private:
    std::weak_ptr<ZelmarModel> model_;
};

} // namespace zelmar::app::stand_in
