/*
 * Folds absent, too small and unreadable timings into 0, so a bad timing never fails the record
 * that holds it; exceptions other than DecodingError still reach the caller.
 */
#include "model/placement/auto_hide_timing.h"

#include "foundation/logging/loggers.h"

namespace zelmar {

std::int64_t decodeAutoHideTiming(std::string_view key, const KeyedDecoder& decoder) {
    try {
        const auto value = decoder.decodeIfPresent<std::int64_t>(key);
        return value && *value >= 1 ? *value : 0;
    } catch (const DecodingError& error) {
        Loggers::storage.error("Could not decode auto-hide timing at %{public}s: %{public}@",
                               joinedCodingPath(CodingLocation(decoder.codingPath(), key).path()), error);
        return 0;
    }
}

} // namespace zelmar
