#pragma once

// Stand-in for the palettes editor windows controller: it keeps the state the application
// controller reads and writes (open editor windows) and counts the requests it gets, without
// showing windows.
// Main thread only.

#include "app/core/stand_ins/lifecycle.h"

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
    }
    void toggleEditing(const PaletteInstanceID& instance) { toggled.push_back(instance); }
    void raiseEditors() { ++raises; }
    void editPalette(const PaletteInstanceID& instance) { edited.push_back(instance); }
};

} // namespace zelmar::app::stand_in
