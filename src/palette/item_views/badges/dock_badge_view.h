#pragma once

// The badges that mirror the Dock on a palette item's icon, painted at a given centre:
// - the notification badge: the Dock tile's label in white on a red gradient capsule laid out by
//   DockBadgeLayout, with a soft shadow; text wider than the badge may be shrinks to 0.55 of its
//   size and is then cut at the capsule's edge;
// - the Handoff badge: the offering device's symbol on a white disc of max(12, 0.38 × icon side)
//   with a faint outline and the same shadow.
// Main thread only.

#include "model/palettes/cells/handoff_activity_descriptor.h"
#include "platform/qt/qt_text_measurement.h"
#include "ui/symbols/symbol_catalog.h"

#include <QPainter>
#include <QRectF>

#include <string_view>

namespace zelmar {

// The notification badge's frame around `centre`, for the label at the icon size and scale.
QRectF dockBadgeFrame(const platform::qt::QtTextMeasurement& measurement, QPointF centre, std::string_view label,
                      double iconSize, double displayScale);
void paintDockBadge(QPainter& painter, const platform::qt::QtTextMeasurement& measurement, QPointF centre,
                    std::string_view label, double iconSize, double displayScale);

QString handoffDeviceSymbol(HandoffSourceDevice device);
void paintHandoffDeviceBadge(QPainter& painter, const ui::SymbolCatalog& symbols, QPointF centre,
                             HandoffSourceDevice device, double iconSize);

} // namespace zelmar
