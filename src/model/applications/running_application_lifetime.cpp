/*
 * Decides whether a running application is a recorded launch, and hashes such records for
 * unordered tables. Matching is a strict gate followed by alternatives, one of which is enough.
 */
#include "model/applications/running_application_lifetime.h"

#include "foundation/text/text.h"

namespace zelmar {

namespace {

bool sameBundleIdentifiers(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (!a || !b) {
        return !a && !b;
    }
    return equalsLowercased(*a, *b);
}

// Two absent values give false, unlike plain optional equality, because a value missing on both
// sides says nothing about sameness.
template <typename T> bool bothPresentAndEqual(const std::optional<T>& a, const std::optional<T>& b) {
    return a && b && *a == *b;
}

} // namespace

bool RunningApplicationLifetime::matches(const RunningApplicationDescriptor& application) const {
    if (launchOrdinal != application.launchOrdinal ||
        !sameBundleIdentifiers(identity.bundleIdentifier, application.id.bundleIdentifier)) {
        return false;
    }
    // The ordinals are equal by now, so a non-zero one suffices: ordinal 3 matches even under a
    // new process identifier. The other alternatives decide only when the ordinal is 0.
    return identity == application.id ||
           bothPresentAndEqual(identity.applicationSerialNumber, application.id.applicationSerialNumber) ||
           bothPresentAndEqual(identity.workspaceApplicationIdentifier,
                               application.id.workspaceApplicationIdentifier) ||
           bothPresentAndEqual(workspaceRecordIdentifier, application.workspaceRecordIdentifier) || launchOrdinal != 0;
}

} // namespace zelmar

std::size_t std::hash<zelmar::RunningApplicationLifetime>::operator()(
    const zelmar::RunningApplicationLifetime& lifetime) const noexcept {
    std::size_t seed = std::hash<zelmar::RunningApplicationIdentity>{}(lifetime.identity);
    seed ^= std::hash<std::uint64_t>{}(lifetime.launchOrdinal) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    // Adding 1 keeps a present identifier that hashes to 0 apart from an absent one.
    const std::size_t record =
        lifetime.workspaceRecordIdentifier ? std::hash<zelmar::Uuid>{}(*lifetime.workspaceRecordIdentifier) + 1 : 0;
    return seed ^ (record + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}
