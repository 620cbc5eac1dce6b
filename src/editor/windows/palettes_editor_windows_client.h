#pragma once

// PalettesEditorWindowsClient: what the palettes editor's windows ask of the program: the content
// of a window, and the frames of a display's palettes that a window stays clear of. The windows'
// controller holds it weakly; until one is set, and once it is gone,
// `AbsentPalettesEditorWindowsClient` below answers: a window stays empty and clear of nothing.
// Main thread only.

#include "editor/windows/palettes_editor_selection.h"

#include "foundation/geometry.h"
#include "foundation/uuid.h"

#include <memory>
#include <vector>

class QWidget;

namespace zelmar::editor {

// What one editor window's content is made from.
struct PalettesEditorViewRequest {
    Uuid displayRecordID;
    std::shared_ptr<PalettesEditorPaletteSelection> paletteSelection;
    std::shared_ptr<PalettesEditorTabSelection> tabSelection;
    PalettesEditorScrollCorrectionPolicy policy = PalettesEditorScrollCorrectionPolicy::disabled;
    // None for content that is only measured.
    std::shared_ptr<PalettesEditorScrollMeasurementRequestState> requestState;
};

class PalettesEditorWindowsClient {
public:
    // The content of one editor window; none leaves the window empty.
    virtual std::unique_ptr<QWidget> makeEditorView(const PalettesEditorViewRequest& request) = 0;
    // The frames of the palettes shown on the display, in screen coordinates.
    virtual std::vector<Rect> paletteExclusionFrames(const Uuid& displayRecordID) const = 0;

protected:
    ~PalettesEditorWindowsClient() = default;
};

// No client: windows stay empty and keep clear of no palette.
class AbsentPalettesEditorWindowsClient final : public PalettesEditorWindowsClient {
public:
    std::unique_ptr<QWidget> makeEditorView(const PalettesEditorViewRequest&) override { return nullptr; }
    std::vector<Rect> paletteExclusionFrames(const Uuid&) const override { return {}; }
};

} // namespace zelmar::editor
