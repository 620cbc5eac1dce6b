#pragma once

// NotificationBadgeExclusionsSheet: the sheet in which the user lists the applications whose
// notification badges one palette does not show. It edits the palette's stored list directly.
// NotificationBadgeExclusionsSheetRequest is one opening of it: a new identifier per request, so
// that asking again presents the sheet again. Main thread only; the palette outlives the sheet.

#include "editor/sheets/application_list_sheet.h"

#include "foundation/uuid.h"

#include <memory>

namespace zelmar {
class PaletteModel;
}

namespace zelmar::editor {

struct NotificationBadgeExclusionsSheetRequest {
    Uuid id;
    std::shared_ptr<PaletteModel> palette;
    bool operator==(const NotificationBadgeExclusionsSheetRequest&) const = default;
};

class NotificationBadgeExclusionsSheet final : public ApplicationListSheet {
public:
    NotificationBadgeExclusionsSheet(const NotificationBadgeExclusionsSheetRequest& request,
                                     ApplicationListServices services, std::function<void()> openHelp, QWidget* parent);
};

} // namespace zelmar::editor
