#include "dock/presentation/screenshots/screenshot_protection_demand.h"

#include <algorithm>

namespace zelmar {
namespace {

bool isShownOnAttachedDisplay(const PaletteConfiguration& palette, const std::set<Uuid>& attached) {
    switch (palette.displayMode) {
    case PaletteDisplayMode::thisDisplay:
        return attached.contains(palette.singleDisplayRecordID);
    case PaletteDisplayMode::multipleDisplays:
        if (palette.multipleDisplayRecordIDs.empty()) {
            return attached.contains(palette.singleDisplayRecordID);
        }
        return std::ranges::any_of(palette.multipleDisplayRecordIDs,
                                   [&](const Uuid& display) { return attached.contains(display); });
    case PaletteDisplayMode::everyDisplay:
        return !attached.empty();
    }
    return false;
}

} // namespace

bool screenshotProtectionDemand(const std::vector<PaletteConfiguration>& palettes, const std::set<Uuid>& attached) {
    return std::ranges::any_of(palettes, [&](const PaletteConfiguration& palette) {
        return palette.reserveSpaceInMacOS && isShownOnAttachedDisplay(palette, attached);
    });
}

} // namespace zelmar
