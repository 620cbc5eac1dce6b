#pragma once

// The badges that mirror the Dock on a palette item's icon, painted at a given centre:
// - the notification badge: the Dock tile's label in white on a red gradient capsule laid out by
//   DockBadgeLayout, with a soft shadow; text wider than the badge may be shrinks to 0.55 of its
//   size and is then cut at the capsule's edge;
// - the Handoff badge: the offering device's symbol on a white disc of max(12, 0.38 × icon side)
//   with a faint outline and the same shadow.
// - The digits centred by their outline ("8", "0") are set in the rounded badge font: the system
//   font of the size at regular weight in a rounded design. Where the font database has no rounded
//   family, the plain system font stands in, with one error line per point size (badges are built
//   on every frame; the line would flood the log).
// - To assistive technologies the notification badge is one element, named by
//   `notificationBadgeAccessibilityName`; the Handoff badge is not one.
// Main thread only.

#include "model/palettes/cells/handoff_activity_descriptor.h"
#include "platform/qt/qt_text_measurement.h"
#include "ui/symbols/symbol_catalog.h"

#include <QPainter>
#include <QRectF>
#include <QStringList>

#include <string_view>

namespace zelmar {

// A font as this program sets text: the system font's size and weight, in the family of the
// measurement that measures and sets it.
struct BadgeFont {
    const platform::qt::QtTextMeasurement* measurement = nullptr;
    platform::SystemFont font;
};

// What the name of a family in a rounded design holds (any case).
inline constexpr char kRoundedFamilyWord[] = "rounded";

// The rounded badge font of `size` points, from the installed `families`: the first whose name
// holds kRoundedFamilyWord; else the plain system font of `system`.
BadgeFont roundedBadgeFont(const platform::qt::QtTextMeasurement& system, double size, const QStringList& families);
// The same from the font database's families.
BadgeFont roundedBadgeFont(const platform::qt::QtTextMeasurement& system, double size);

// The notification badge's frame around `centre`, for the label at the icon size and scale.
QRectF dockBadgeFrame(const platform::qt::QtTextMeasurement& measurement, QPointF centre, std::string_view label,
                      double iconSize, double displayScale);
void paintDockBadge(QPainter& painter, const platform::qt::QtTextMeasurement& measurement, QPointF centre,
                    std::string_view label, double iconSize, double displayScale);

// "Notification badge" for the bullet, else "Notification badge, " and the label.
QString notificationBadgeAccessibilityName(std::string_view label);

QString handoffDeviceSymbol(HandoffSourceDevice device);
void paintHandoffDeviceBadge(QPainter& painter, const ui::SymbolCatalog& symbols, QPointF centre,
                             HandoffSourceDevice device, double iconSize);

} // namespace zelmar
