/*
 * Forwards defaults operations to a shared preference domain, where setting a key to no value is
 * how removal is expressed, and reduces the result of synchronizing to whether it holds a value.
 */
#include "store/defaults/user_defaults_backend.h"

namespace zelmar {

UserDefaultsBackend::UserDefaultsBackend(std::shared_ptr<platform::PreferenceDomain> defaults)
    : defaults_(std::move(defaults)) {}

std::optional<PlistValue> UserDefaultsBackend::object(std::string_view key) const {
    return defaults_->copyValue(key);
}

void UserDefaultsBackend::set(std::string_view key, std::optional<PlistValue> value) {
    defaults_->setValue(key, std::move(value));
}

void UserDefaultsBackend::removeObject(std::string_view key) {
    defaults_->setValue(key, std::nullopt);
}

bool UserDefaultsBackend::synchronize() {
    return defaults_->synchronize().has_value();
}

} // namespace zelmar
