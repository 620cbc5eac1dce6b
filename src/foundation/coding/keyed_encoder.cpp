#include "foundation/coding/keyed_encoder.h"

#include <fmt/format.h>

namespace zelmar {

const CodingPath& KeyedEncoder::codingPath() const {
    if (!codingPath_) {
        codingPath_ = origin_->path();
    }
    return *codingPath_;
}

namespace coding_detail {

void throwInvalidEnumValue(const CodingLocation& location, long long underlying) {
    throw EncodingError::invalidValue(location.path(),
                                      fmt::format("enumeration value {} has no raw value", underlying));
}

} // namespace coding_detail
} // namespace zelmar
