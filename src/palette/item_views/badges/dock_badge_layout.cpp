/*
 * Turns a label, an icon size and a display scale into plain numbers that place a badge and its
 * content. `make` fixes what depends on the label; the caller then measures its text at
 * `textSize`, passes the measured width to `width`, and gives the frame built from it to
 * `contentOrigin`.
 */
#include "palette/item_views/badges/dock_badge_layout.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace zelmar {
namespace {

constexpr std::string_view kBullet = "\u2022";

// The conversion must not follow the user's locale, whose decimal separator may be a comma.
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return locale;
}

} // namespace

double roundedToPixels(double value, double scale) {
    // At scale 2, 24.32 points are 48.64 pixels, which round to 49 and come back as 24.5. A scale
    // of 0 would divide by zero; `make` replaces it by 1 beforehand.
    return std::round(value * scale) / scale;
}

bool isBadgeCountAboveOne(std::string_view label) {
    if (label.ends_with('+')) {
        label.remove_suffix(1);
    }
    // `strtod_l` would skip leading white space, so it is refused here; a lone "+" is empty by
    // now.
    if (label.empty() || std::isspace(static_cast<unsigned char>(label.front()))) {
        return false;
    }
    const std::string text(label);
    char* end = nullptr;
    const double number = strtod_l(text.c_str(), &end, cLocale());
    // The conversion must consume the whole text: "12+" passes as 12, "3 new" fails.
    return end == text.c_str() + text.size() && number > 1;
}

DockBadgeLayout DockBadgeLayout::make(std::string_view label, double iconSize, double displayScale) {
    DockBadgeLayout layout;
    const double k = displayScale > 0 && std::isfinite(displayScale) ? displayScale : 1;
    const double H = std::max(8.0, 0.38 * iconSize);
    const bool small = iconSize <= kSmallIconSize;
    layout.displayScale = k;
    layout.nominalHeight = H;
    layout.height = roundedToPixels(H, k);
    layout.textSize = 0.49 * H;
    layout.dotDiameter = roundedToPixels(0.13 * H, k);
    layout.maximumWidth = std::max(layout.height, iconSize);
    const double lift = -0.0125 * H;
    if (label == kBullet) {
        // Returns before padding and offset are set, so the dot stays in the middle.
        layout.content = Content::dot;
        return layout;
    }
    if (label == "8" || label == "0") {
        layout.content = Content::centredDigit;
        layout.renderer = Renderer::centredDigit;
        layout.contentOffset = {0, lift};
        return layout;
    }
    layout.horizontalPadding = 0.24 * H;
    if (label == "7") {
        layout.contentOffset = {(small ? 0.02 : 0.04) * H, lift};
        if (small) {
            layout.renderer = Renderer::small;
            layout.rendererOffset = 0.04 * H;
        }
        return layout;
    }
    layout.contentOffset = {label.starts_with('1') ? 0.0 : 0.02 * H, lift};
    if (small && isBadgeCountAboveOne(label)) {
        layout.renderer = Renderer::small;
        layout.rendererOffset = 0.02 * H;
    }
    return layout;
}

double DockBadgeLayout::contentProposalWidth(double badgeWidth) const {
    return std::max(0.0, badgeWidth - 2 * horizontalPadding);
}

double DockBadgeLayout::width(double contentWidth) const {
    const double padded = std::ceil((2 * horizontalPadding + contentWidth) * displayScale) / displayScale;
    // The cap is raised to the height too, so the badge is never narrower than it is high.
    return std::min(std::max(height, padded), std::max(height, maximumWidth));
}

Point DockBadgeLayout::contentOrigin(const Rect& bounds, Size content) const {
    // The offset from the corner is what gets rounded, so the result meets device pixels only if
    // the bounds start on one.
    return {bounds.minX() +
                roundedToPixels((bounds.size.width - content.width) * 0.5 + contentOffset.width, displayScale),
            bounds.minY() +
                roundedToPixels((bounds.size.height - content.height) * 0.5 + contentOffset.height, displayScale)};
}

} // namespace zelmar
