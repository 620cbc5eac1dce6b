#include "minimize/tracking/zelmar_vek_minimization_records.h"

#include "foundation/text/logged_text.h"

#include <algorithm>
#include <tuple>

namespace zelmar {

namespace {

bool sameFrame(const std::optional<Rect>& lhs, const std::optional<Rect>& rhs) {
    if (lhs.has_value() != rhs.has_value()) {
        return false;
    }
    return !lhs || lhs->equalTo(*rhs);
}

} // namespace

std::string ZelmarVekMinimizationApplication::nameOf(const std::optional<std::string>& localizedName,
                                                     const std::optional<std::string>& bundleIdentifier) {
    if (localizedName && !localizedName->empty()) {
        return *localizedName;
    }
    return bundleIdentifier && !bundleIdentifier->empty() ? *bundleIdentifier : "Application";
}

std::string ZelmarVekMinimizationApplication::logDescription() const {
    return loggedForeignText(name) + " (bundle " + loggedForeignText(bundleIdentifier.value_or("unavailable")) +
           ", PID " + std::to_string(pid) + ")";
}

bool ZelmarVekMinimizationWindowSnapshot::changedWhileMinimized(
    const ZelmarVekMinimizationWindowSnapshot& previous) const {
    if (!(id == previous.id) || !isMinimized || !previous.isMinimized) {
        return false;
    }
    return title != previous.title || !sameFrame(frame, previous.frame);
}

bool ZelmarVekMinimizationWindowSnapshot::operator==(const ZelmarVekMinimizationWindowSnapshot& other) const {
    return id == other.id && application == other.application && title == other.title &&
           sameFrame(frame, other.frame) && isMinimized == other.isMinimized && canMinimize == other.canMinimize &&
           sameFrame(buttonFrame, other.buttonFrame);
}

void sortInPublicationOrder(std::vector<ZelmarVekMinimizationWindowSnapshot>& snapshots) {
    std::stable_sort(snapshots.begin(), snapshots.end(), [](const auto& lhs, const auto& rhs) {
        return std::tuple(lhs.application.pid, lhs.id.windowID) < std::tuple(rhs.application.pid, rhs.id.windowID);
    });
}

bool windowIdentityPrecedes(const ZelmarVekMinimizedWindowID& lhs, const ZelmarVekMinimizedWindowID& rhs) {
    if (lhs.windowID != rhs.windowID) {
        return lhs.windowID < rhs.windowID;
    }
    return lhs.generation.uuidString() < rhs.generation.uuidString();
}

} // namespace zelmar
