#pragma once

// PalettePresentation: the presentation state all palettes share: whether palettes are shown
// normally, hidden or auto-hidden as a whole, and which displays show full-screen content. The
// system presentation monitors write it; palette models read it (observed reads). Main thread only.

#include <set>

#include "foundation/observation/observed.h"
#include "foundation/uuid.h"

namespace zelmar {

enum class PalettePresentationMode { normal, hidden, autoHidden };

class PalettePresentation {
public:
    PalettePresentationMode mode() const { return mode_.get(); }
    void setMode(PalettePresentationMode mode) { mode_.set(mode); }
    // The given mode, or back to normal when it is already in force.
    void toggleMode(PalettePresentationMode mode) {
        setMode(this->mode() == mode ? PalettePresentationMode::normal : mode);
    }
    const std::set<Uuid>& fullScreenDisplayRecordIDs() const { return fullScreenDisplayRecordIDs_.get(); }
    void setFullScreenDisplayRecordIDs(std::set<Uuid> displayRecordIDs) {
        fullScreenDisplayRecordIDs_.set(std::move(displayRecordIDs));
    }

private:
    Observed<PalettePresentationMode> mode_{PalettePresentationMode::normal};
    Observed<std::set<Uuid>> fullScreenDisplayRecordIDs_;
};

} // namespace zelmar
