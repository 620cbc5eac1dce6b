#pragma once

// IconSizingAccess: what a palette model asks of its palette's shared live icon-size editing.
// One session applies to a display: its own, or, when the palette's size does not vary by display,
// the shared session that one display's model owns. Main thread only; reading a session is an
// observed read, so views that show live sizes follow the sessions.

#include <optional>

#include "foundation/uuid.h"
#include "model/palettes/palette_appearance.h"
#include "model/palettes/palette_configuration.h"

namespace zelmar {

struct IconSizingSessionRef {
    Uuid id;
    // The display whose model owns the session.
    Uuid displayRecordID;

    bool operator==(const IconSizingSessionRef&) const = default;
};

class IconSizingAccess {
public:
    virtual ~IconSizingAccess() = default;

    // The session that applies to the display; `isIndependent` when the size varies by display.
    virtual std::optional<IconSizingSessionRef> session(const Uuid& displayRecordID, bool isIndependent) const = 0;
    // The appearance with the session's live values applied (within their ranges).
    virtual PaletteAppearance applyingSessionValues(const IconSizingSessionRef& session,
                                                    const PaletteAppearance& appearance) const = 0;
    // Starts a session for the display, or finds the one that applies; true when the display owns it.
    virtual bool beginSession(const Uuid& displayRecordID, const PaletteConfiguration& configuration) = 0;
    // Ends the session when it is still the current one of its display.
    virtual void endSession(const IconSizingSessionRef& session) = 0;
};

} // namespace zelmar
