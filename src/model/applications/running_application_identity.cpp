/*
 * Hashes an identity by folding one field after another into a running seed.
 */
#include "model/applications/running_application_identity.h"

namespace {

// The shifted copies of the seed make the result depend on order, so equal values in two fields do
// not cancel out as in a plain xor.
std::size_t combined(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// Absent and present optionals hash apart, whatever the present value hashes to.
template <typename T> std::size_t combinedOptional(std::size_t seed, const std::optional<T>& value) {
    seed = combined(seed, value.has_value() ? 1 : 0);
    return value ? combined(seed, std::hash<T>{}(*value)) : seed;
}

} // namespace

std::size_t std::hash<zelmar::RunningApplicationIdentity>::operator()(
    const zelmar::RunningApplicationIdentity& identity) const noexcept {
    // Only fields that equality compares may enter here, or equal identities could get different
    // hashes.
    std::size_t seed = combinedOptional(0, identity.bundleIdentifier);
    seed = combined(seed, std::hash<std::int32_t>{}(identity.processIdentifier));
    seed = combinedOptional(seed, identity.applicationSerialNumber);
    return combinedOptional(seed, identity.workspaceApplicationIdentifier);
}
