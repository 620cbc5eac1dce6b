/*
 * Turns one palette's list of hidden badges into the getter and setter pair that the general list
 * sheet edits through, and passes no built-in entries.
 */
#include "editor/sheets/notification_badge_exclusions_sheet.h"

#include "editor/sections/palette_edits.h"

#include "palette_model/palette_model.h"

#include <utility>

namespace zelmar::editor {
namespace {

// Both lambdas share ownership of the palette, so it lives at least as long as the binding. The
// getter reads the configuration anew on each call.
BundleIdentifierListBinding exclusionsOf(std::shared_ptr<PaletteModel> palette) {
    return {[palette] { return palette->configuration().hideNotificationBadgesForBundleIdentifiers; },
            [palette](std::vector<std::string> identifiers) {
                // The edit runs before this call returns, so capturing by reference holds, and it
                // runs once, so the list can be moved. Writing back an equal list assigns nothing.
                editPaletteConfiguration(*palette, [&](PaletteConfiguration& c) {
                    c.hideNotificationBadgesForBundleIdentifiers = std::move(identifiers);
                });
            }};
}

} // namespace

NotificationBadgeExclusionsSheet::NotificationBadgeExclusionsSheet(
    const NotificationBadgeExclusionsSheetRequest& request, ApplicationListServices services,
    std::function<void()> openHelp, QWidget* parent)
    : ApplicationListSheet({QObject::tr("Hide Notification Badges"),
                            QObject::tr("Notification badges for apps in this list are hidden in this palette.")},
                           exclusionsOf(request.palette), {}, std::move(services), std::move(openHelp), parent) {}

} // namespace zelmar::editor
