#pragma once

// OtherDisplayPaletteRow: one row of the list from which the palettes editor adds to a display a
// palette configured on other displays. The list (`rows`) holds each other display, then the
// palettes shown on it; a palette shown on several other displays is listed under each of them.
// Palettes shown on every display, or already on the current one, are left out. Pure: it reads
// only its arguments.

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "foundation/uuid.h"
#include "model/palettes/display_record.h"
#include "model/palettes/palette_configuration.h"
#include "model/placement/palette_instance_id.h"

namespace zelmar {

struct OtherDisplayPaletteRow {
    // What a row stands for: a display record, or a palette listed under a display record.
    using ID = std::variant<Uuid, PaletteInstanceID>;

    ID id;
    std::string name;
    // For a display row whether the display is attached now; palette rows always carry true.
    bool isConnected = true;

    static std::vector<OtherDisplayPaletteRow> rows(const std::vector<PaletteConfiguration>& palettes,
                                                    const std::vector<DisplayRecord>& displays,
                                                    const Uuid& currentDisplayRecordID,
                                                    const std::set<Uuid>& attachedDisplayRecordIDs);

    bool operator==(const OtherDisplayPaletteRow&) const = default;
};

} // namespace zelmar

template <> struct std::hash<zelmar::OtherDisplayPaletteRow::ID> {
    std::size_t operator()(const zelmar::OtherDisplayPaletteRow::ID& id) const noexcept;
};
