#include "display/screen_source.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace zelmar {

namespace {

constexpr std::uint32_t kUnknownNumber = 0xFFFFFFFF;
constexpr std::uint32_t kUnknownVendor = 0x756E6B6E; // "unkn"
constexpr std::uint32_t kGenericProduct = 1815;
constexpr double kDefaultPointsPerCentimeter = 28.35;

std::optional<std::string> knownNumber(std::uint32_t value, std::optional<std::uint32_t> alsoUnknown = std::nullopt) {
    if (value == 0 || value == kUnknownNumber || value == alsoUnknown) {
        return std::nullopt;
    }
    return std::to_string(value);
}

double pointsPerCentimeter(double widthInPoints, double widthInMillimetres) {
    if (widthInMillimetres <= 0 || widthInPoints <= 0) {
        return kDefaultPointsPerCentimeter;
    }
    return std::clamp(widthInPoints / (widthInMillimetres / 10), 20.0, 40.0);
}

} // namespace

ScreenSource ScreenSource::live(const platform::Screens& screens) {
    return ScreenSource{[&screens] { return liveSnapshots(screens); }};
}

std::vector<DisplaySnapshot> liveSnapshots(const platform::Screens& screens) {
    std::vector<DisplaySnapshot> snapshots;
    for (const platform::ScreenInfo& screen : screens.screens()) {
        if (auto snapshot = snapshotOf(screen)) {
            snapshots.push_back(std::move(*snapshot));
        }
    }
    return snapshots;
}

std::optional<DisplaySnapshot> snapshotOf(const platform::ScreenInfo& screen) {
    if (!screen.displayID) {
        return std::nullopt;
    }
    DisplaySnapshot snapshot;
    snapshot.directDisplayID = *screen.displayID;
    DisplayIdentity& identity = snapshot.identity;
    identity.name = screen.localizedName;
    identity.vendorID = knownNumber(screen.vendor, kUnknownVendor);
    identity.productID = knownNumber(screen.model, kGenericProduct);
    identity.serialNumber = knownNumber(screen.serial);
    identity.isBuiltIn = screen.isBuiltIn;
    if (screen.uuidText && !screen.uuidText->empty() && *screen.uuidText != "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF") {
        identity.id = "uuid:" + *screen.uuidText;
    } else if (identity.vendorID && identity.productID && identity.serialNumber) {
        identity.id = "sid:" + *identity.vendorID + ":" + *identity.productID + ":" + *identity.serialNumber;
    } else {
        identity.id = std::to_string(*screen.displayID);
    }
    snapshot.frame = screen.frame;
    snapshot.visibleFrame = screen.visibleFrame;
    snapshot.scale = screen.backingScale;
    snapshot.pointsPerCentimeter = pointsPerCentimeter(screen.frame.size.width, screen.physicalWidthMM);
    return snapshot;
}

} // namespace zelmar
