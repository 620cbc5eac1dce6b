#include <string>

#include "foundation/coding/keyed_decoder.h"
#include "foundation/logging/loggers.h"

namespace zelmar::coding_detail {
namespace {

std::string fieldLocation(const CodingPath& containerPath, std::string_view key) {
    std::string location = joinedCodingPath(containerPath);
    if (!containerPath.empty()) {
        location += '.';
    }
    location += key;
    return location;
}

} // namespace

void logIgnoredOptionalField(std::string_view label, const CodingPath& containerPath, std::string_view key,
                             const DecodingError& error) {
    if (!Loggers::storage.isEnabled(LogLevel::error)) {
        return;
    }
    Loggers::storage.error("Could not decode optional %{public}s at %{public}s: %{public}@. Ignoring that field.",
                           label, fieldLocation(containerPath, key), error);
}

void logIgnoredOptionalElement(std::string_view label, const CodingPath& containerPath, std::string_view key,
                               std::size_t index, const DecodingError& error) {
    if (!Loggers::storage.isEnabled(LogLevel::error)) {
        return;
    }
    Loggers::storage.error(
        "Could not decode element of optional %{public}s at %{public}s: %{public}@. Ignoring that element.", label,
        fieldLocation(containerPath, key) + "." + std::to_string(index), error);
}

} // namespace zelmar::coding_detail
