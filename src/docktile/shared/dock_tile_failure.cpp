#include "docktile/shared/dock_tile_failure.h"

namespace zelmar {

namespace {
constexpr std::string_view kDomainSuffix = ".DockTileFailure";
}

Error DockTileFailure::asError(std::string_view program) const {
    Error error;
    error.domain = std::string(program) + std::string(kDomainSuffix);
    error.code = 1;
    error.description = description;
    return error;
}

bool isDockTileFailure(const Error& error) {
    return error.code == 1 && error.domain.size() > kDomainSuffix.size() && error.domain.ends_with(kDomainSuffix);
}

} // namespace zelmar
