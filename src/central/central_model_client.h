#pragma once

// CentralModelClient: what the central model asks of the program around it: whether the palettes
// editor shows a display's palettes, and the minimized-window settings a new palette starts with.
// The model holds its client weakly (`CentralModelClientHold`); until the program sets one, and
// once it is gone, `AbsentCentralModelClient` below answers: no editor is open, and a new palette
// keeps the settings it was made with.
// Main thread only.

#include "model/palettes/cells/minimized_window_animation.h"
#include "model/palettes/palette_configuration.h"

#include "foundation/uuid.h"
#include "foundation/weak_port.h"

#include <memory>
#include <optional>

namespace zelmar {

class CentralModelClient {
public:
    // Whether the palettes editor of the display record is open.
    virtual bool isPalettesEditorOpen(const Uuid& displayRecordID) const = 0;
    // The minimized-window animation a new Dock palette takes; none keeps the configuration's own.
    virtual std::optional<MinimizedWindowAnimation> minimizedWindowAnimationForNewPalette() = 0;
    // A new palette's configuration as its minimized-window permissions allow it.
    virtual PaletteConfiguration prepareMinimizedWindowsForNewPalette(PaletteConfiguration configuration) = 0;

protected:
    ~CentralModelClient() = default;
};

// No client: no editor is open, and new palettes keep the settings they were made with.
class AbsentCentralModelClient final : public CentralModelClient {
public:
    bool isPalettesEditorOpen(const Uuid&) const override { return false; }
    std::optional<MinimizedWindowAnimation> minimizedWindowAnimationForNewPalette() override { return std::nullopt; }
    PaletteConfiguration prepareMinimizedWindowsForNewPalette(PaletteConfiguration configuration) override {
        return configuration;
    }
};

// The model's weak hold of its client: the client while it lives, otherwise the absent one.
using CentralModelClientHold = WeakPort<CentralModelClient, AbsentCentralModelClient>;

} // namespace zelmar
