#pragma once

// PaletteGeometryUpdateGate: holds geometry publication back while a whole palette is moved by a
// drag. Publications asked for meanwhile collapse into one, made when the drag ends. A value.

namespace zelmar {

struct PaletteGeometryUpdateGate {
    bool isDeferring = false;
    bool hasDeferredUpdate = false;

    void beginDeferring() { *this = {true, false}; }
    // True when a publication was asked for while deferring; the gate is open afterwards. A gate
    // that was not deferring stays as it is and answers false.
    bool endDeferring() {
        if (!isDeferring) {
            return false;
        }
        const bool deferred = hasDeferredUpdate;
        *this = {};
        return deferred;
    }

    bool operator==(const PaletteGeometryUpdateGate&) const = default;
};

} // namespace zelmar
