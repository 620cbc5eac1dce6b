/*
 * Decides which of two running applications comes first. Descriptors go by name, then bundle
 * identifier, then either process identifier or serial number; the other orders go by serial
 * number or launch date, with the process identifier breaking ties. A full tie gives false both
 * ways, so it takes a stable sort to keep tied elements in their earlier order.
 */
#include "running/monitor/running_application_orderings.h"

#include "foundation/text/text.h"
#include "model/applications/application_grouping_identifier.h"

#include <compare>

namespace zelmar {

namespace {

// Steps shared by the two descriptor orders: by name, then by bundle identifier. Nothing when the
// two tie on both.
std::optional<bool> precedesByNameAndBundle(const RunningApplicationDescriptor& a,
                                            const RunningApplicationDescriptor& b) {
    const std::weak_ordering names = localizedStandardCompare(a.localizedName, b.localizedName);
    if (names != std::weak_ordering::equivalent) {
        return names == std::weak_ordering::less;
    }
    // The conditional yields a temporary string, whose life the reference extends to the end of
    // the function.
    const std::string& bundleA = a.id.bundleIdentifier ? *a.id.bundleIdentifier : std::string();
    const std::string& bundleB = b.id.bundleIdentifier ? *b.id.bundleIdentifier : std::string();
    if (bundleA != bundleB) {
        return plainStringLess(bundleA, bundleB);
    }
    return std::nullopt;
}

} // namespace

bool precedesInNameOrder(const RunningApplicationDescriptor& a, const RunningApplicationDescriptor& b) {
    return precedesByNameAndBundle(a, b).value_or(a.id.processIdentifier < b.id.processIdentifier);
}

bool precedesInNameThenSerialOrder(const RunningApplicationDescriptor& a, const RunningApplicationDescriptor& b) {
    if (auto decided = precedesByNameAndBundle(a, b)) {
        return *decided;
    }
    return precedesInSerialComparison(a.id, b.id);
}

bool precedesInSerialComparison(const RunningApplicationIdentity& a, const RunningApplicationIdentity& b) {
    const auto& serialA = a.applicationSerialNumber;
    const auto& serialB = b.applicationSerialNumber;
    if (serialA == serialB) {
        return a.processIdentifier < b.processIdentifier;
    }
    // Low parts count only under equal high parts: (0, 5) precedes (0, 9), while (1, 2) follows
    // both.
    if (serialA && serialB && serialA->highPart == serialB->highPart) {
        return serialA->lowPart < serialB->lowPart;
    }
    const std::uint32_t highA = serialA ? serialA->highPart : 0;
    const std::uint32_t highB = serialB ? serialB->highPart : 0;
    return highA < highB;
}

bool precedesInSerialOrder(const ReconciledApplication& a, const ReconciledApplication& b) {
    return precedesInSerialComparison(a.identity, b.identity);
}

bool precedesInLaunchDateOrder(const ApplicationMetadata& a, const ApplicationMetadata& b) {
    if (a.launchDate != b.launchDate) {
        // An application without a launch date comes after those with one; when both lack it or
        // the dates match, the process identifier decides.
        return !b.launchDate || (a.launchDate && *a.launchDate < *b.launchDate);
    }
    return a.processIdentifier < b.processIdentifier;
}

} // namespace zelmar
