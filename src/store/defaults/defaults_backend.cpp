/*
 * Keeps values in an in-memory dictionary, with one mutex held for the whole of each operation
 * here; reads return a copy, so the result stays usable after the lock is released.
 */
#include "store/defaults/defaults_backend.h"

namespace zelmar {

std::optional<PlistValue> TransientDefaultsBackend::object(std::string_view key) const {
    std::lock_guard lock(mutex_);
    if (const PlistValue* value = values_.find(key)) {
        return *value;
    }
    return std::nullopt;
}

void TransientDefaultsBackend::set(std::string_view key, std::optional<PlistValue> value) {
    std::lock_guard lock(mutex_);
    if (value) {
        values_.set(std::string(key), std::move(*value));
    } else {
        values_.erase(key);
    }
}

void TransientDefaultsBackend::removeObject(std::string_view key) {
    std::lock_guard lock(mutex_);
    values_.erase(key);
}

} // namespace zelmar
