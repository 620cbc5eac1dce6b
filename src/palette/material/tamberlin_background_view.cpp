/*
 * Draws the palette's material with Qt. The corner mask and radius become one rounded path, and
 * the version decides how the material painter fills it. The colour scheme comes from the context
 * on every call and picks the rim's strength or the tint's colour.
 */
#include "palette/material/tamberlin_background_view.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace zelmar {

TamberlinVersion currentTamberlinVersion(const platform::OSVersion& system) {
    if (system.major >= 27) {
        return TamberlinVersion::macOS27;
    }
    return system.major == 26 ? TamberlinVersion::macOS26 : TamberlinVersion::macOS15;
}

ui::CornerRadii tamberlinCornerRadii(const TamberlinBackground& background) {
    // A negative radius counts as 0.
    const double r = std::max(background.cornerRadius, 0.0);
    // Each corner is tested by its own bit: mask 12 (4 + 8) rounds the two top corners, and the
    // default 0 leaves all four square.
    const auto radius = [&](std::uint8_t corner) { return (background.roundedCorners & corner) != 0 ? r : 0.0; };
    // The mask names corners with y up: the top of the screen is its max y.
    return {radius(minXMaxYCorner), radius(maxXMaxYCorner), radius(maxXMinYCorner), radius(minXMinYCorner)};
}

void TamberlinBackgroundView::paint(QPainter& painter, const QRectF& rect, const TamberlinBackground& background,
                                    const ui::MaterialContext& context) {
    if (rect.isEmpty()) {
        return;
    }
    const QPainterPath shape = ui::roundedRectanglePath(rect, tamberlinCornerRadii(background), background.cornerCurve);
    const bool dark = context.colorScheme == ui::ColorScheme::dark;
    switch (background.version) {
    case TamberlinVersion::macOS15: {
        materials_.drawMaterial(painter, shape, ui::VisualEffectMaterial::hudWindow, context);
        const QRectF inner = rect.adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath rim =
            ui::roundedRectanglePath(inner, tamberlinCornerRadii(background).insetBy(0.5), background.cornerCurve);
        // `restore` gives the caller back its own pen, brush and render hints.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, dark ? 0.16 : 0.40), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(rim);
        painter.restore();
        return;
    }
    case TamberlinVersion::macOS26:
        materials_.drawGlass(painter, shape, ui::GlassStyle::regular, std::nullopt, context);
        return;
    case TamberlinVersion::macOS27: {
        // The amount becomes the tint's alpha, which must lie in 0 to 1: 1.4 is drawn as 1.
        const double amount = std::clamp(background.liquidGlassTintAmount, 0.0, 1.0);
        const QColor tint = dark ? QColor::fromRgbF(0, 0, 0, amount) : QColor::fromRgbF(1, 1, 1, amount);
        materials_.drawGlass(painter, shape, ui::GlassStyle::clear, tint, context);
        return;
    }
    }
}

} // namespace zelmar
