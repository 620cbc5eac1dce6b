#pragma once

// The four orders the running-application monitor sorts by, and the stable sort it sorts with.
//
// - Name order (descriptors): Finder order of the names (case ignored, digit runs by value), then
//   bundle identifiers in plain text order (missing = empty), then process identifiers.
// - Name-then-serial order (descriptors): names and bundle identifiers as above, then the serial
//   comparison.
// - Serial comparison (identities): equal or both-missing serial numbers by process identifier;
//   else by low half when the high halves match; else by high half, a missing serial number counting
//   as 0. Exactly one side with a serial number whose high half is 0 leaves the pair unordered.
// - Launch-date order (metadata): earlier launch first, a missing date last; then process identifier.
//
// The serial comparison is not a strict weak order (unordered pairs are not transitive), which the
// standard sorts do not allow. `stableSortBy` is a merge sort that is well defined for any
// comparator: elements not ordered either way keep their input order.

#include "model/applications/running_application_descriptor.h"
#include "running/monitor/monitor_records.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace zelmar {

bool precedesInNameOrder(const RunningApplicationDescriptor& a, const RunningApplicationDescriptor& b);
bool precedesInNameThenSerialOrder(const RunningApplicationDescriptor& a, const RunningApplicationDescriptor& b);
bool precedesInSerialComparison(const RunningApplicationIdentity& a, const RunningApplicationIdentity& b);
bool precedesInSerialOrder(const ReconciledApplication& a, const ReconciledApplication& b);
bool precedesInLaunchDateOrder(const ApplicationMetadata& a, const ApplicationMetadata& b);

// An element moves ahead of an earlier one only when `precedes(later, earlier)` holds.
template <typename T, typename Precedes> void stableSortBy(std::vector<T>& elements, Precedes precedes) {
    std::vector<T> merged;
    merged.reserve(elements.size());
    for (std::size_t width = 1; width < elements.size(); width *= 2) {
        merged.clear();
        for (std::size_t start = 0; start < elements.size(); start += 2 * width) {
            const std::size_t middle = std::min(start + width, elements.size());
            const std::size_t end = std::min(start + 2 * width, elements.size());
            std::size_t left = start;
            std::size_t right = middle;
            while (left < middle && right < end) {
                merged.push_back(
                    std::move(precedes(elements[right], elements[left]) ? elements[right++] : elements[left++]));
            }
            while (left < middle) {
                merged.push_back(std::move(elements[left++]));
            }
            while (right < end) {
                merged.push_back(std::move(elements[right++]));
            }
        }
        elements.swap(merged);
    }
}

} // namespace zelmar
