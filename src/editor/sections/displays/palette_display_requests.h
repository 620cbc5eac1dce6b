#pragma once

// The rules of the palette displays section that need no view: the order of the display list, and
// the two confirmations it raises with their texts.
//
// - Order: the editor's display first, then attached displays before the others, then by display
//   name in the Finder's order, then by the record id's text.
// - Removal: taking the editor's display from a palette; when that display is the palette's only
//   target, confirming deletes the palette.
// - Forget: deleting a stored, disconnected display's record; the counts are taken when asked, by
//   the rule by which forgetting deletes palettes (a palette whose only target is that display).

#include "model/palettes/display_record.h"

#include "foundation/uuid.h"

#include <set>
#include <string>
#include <vector>

namespace zelmar {
class ZelmarStore;
}

namespace zelmar::editor {

std::vector<DisplayRecord> sortedDisplayRecords(std::vector<DisplayRecord> records, const Uuid& editorDisplayRecordID,
                                                const std::set<Uuid>& attachedDisplayRecordIDs);

struct CurrentDisplayRemovalRequest {
    Uuid paletteID;
    Uuid displayRecordID;
    std::string paletteName;
    bool deletesPalette = false;

    std::string title() const;
    std::string actionTitle() const;
    std::string message() const;
    bool operator==(const CurrentDisplayRemovalRequest&) const = default;
};

struct DisplayForgetRequest {
    Uuid displayRecordID;
    std::string displayName;
    long long paletteCount = 0;
    long long exclusivePaletteCount = 0;

    static DisplayForgetRequest make(const Uuid& displayRecordID, const ZelmarStore& store);
    std::string title() const;
    std::string message() const;
    bool operator==(const DisplayForgetRequest&) const = default;
};

} // namespace zelmar::editor
