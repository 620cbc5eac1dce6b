#include "foundation/coding/keyed_encoder.h"

#include <fmt/format.h>

namespace zelmar::coding_detail {

void throwInvalidEnumValue(const CodingLocation& location, long long underlying) {
    throw EncodingError::invalidValue(location.path(),
                                      fmt::format("enumeration value {} has no raw value", underlying));
}

} // namespace zelmar::coding_detail
