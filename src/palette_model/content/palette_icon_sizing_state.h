#pragma once

// PaletteIconSizingState: the live values of an icon-size edit of one palette, shared by the
// palette's models on every display. Main thread only.
//
// - When the palette's size varies by display, each display record edits in a session of its own
//   (independent). Otherwise at most one shared session exists: the display that began it owns it,
//   every other display shows its values and none can begin another until it ends.
// - `sessions` is observed: each change notifies once; an unchanged value notifies nobody.
// - Session values are stored as given; `applyingIconSizingValues` brings them into range when
//   they are drawn or committed.

#include <map>
#include <optional>

#include "foundation/observation/observed.h"
#include "foundation/uuid.h"
#include "model/palettes/palette_appearance.h"
#include "model/palettes/palette_configuration.h"
#include "palette_model/icon_sizing_access.h"

namespace zelmar {

class PaletteIconSizingState final : public IconSizingAccess {
public:
    struct Values {
        double iconSize = 0;
        double iconPadding = 0;
        double iconSpacing = 0;
        double endPaddingPercent = 0;
        bool paddingAndSpacingTrackIconSize = false;

        static Values of(const PaletteAppearance& appearance);
        bool operator==(const Values&) const = default;
    };

    struct Session {
        Uuid id;
        Uuid displayRecordID;
        bool isIndependent = false;
        PaletteAppearance::IconSizeProportions proportions;
        Values values;

        bool operator==(const Session&) const = default;
    };

    using Sessions = std::map<Uuid, Session>;

    const Sessions& sessions() const { return sessions_.get(); }
    void setSessions(Sessions sessions) { sessions_.set(std::move(sessions)); }

    // The session that applies to a display: its own, else (unless independent) the shared one.
    std::optional<Session> applyingSession(const Uuid& displayRecordID, bool isIndependent) const;
    bool beginSession(const Uuid& displayRecordID, const PaletteConfiguration& configuration) override;
    void updateSessionValues(const PaletteAppearance& appearance, const Uuid& displayRecordID);
    void endSession(const Session& session);

    // IconSizingAccess, for the palette models.
    std::optional<IconSizingSessionRef> session(const Uuid& displayRecordID, bool isIndependent) const override;
    PaletteAppearance applyingSessionValues(const IconSizingSessionRef& session,
                                            const PaletteAppearance& appearance) const override;
    void endSession(const IconSizingSessionRef& session) override;

private:
    Observed<Sessions> sessions_;
};

// A copy of `appearance` with the five values set through the appearance's own rules.
PaletteAppearance applyingIconSizingValues(PaletteAppearance appearance, const PaletteIconSizingState::Values& values);

} // namespace zelmar
