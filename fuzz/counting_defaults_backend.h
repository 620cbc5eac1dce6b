#pragma once

// In-memory defaults that count the writes reaching them, for targets that check what a read writes back.

#include "foundation/plist/property_list.h"
#include "store/defaults/defaults_backend.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace zelmar::fuzz {

class CountingBackend final : public DefaultsBackend {
public:
    std::optional<PlistValue> object(std::string_view key) const override { return values_.object(key); }
    void set(std::string_view key, std::optional<PlistValue> value) override {
        ++writes;
        values_.set(key, std::move(value));
    }
    void removeObject(std::string_view key) override {
        ++writes;
        values_.removeObject(key);
    }
    bool synchronize() override { return true; }

    int writes = 0;

private:
    TransientDefaultsBackend values_;
};

// Defaults holding every entry of a fuzz input read as a property-list dictionary, or none when it
// reads as something else. The seeding writes are counted like any other.
inline std::shared_ptr<CountingBackend> countingBackendFrom(std::span<const std::uint8_t> data) {
    const auto value = readPlist(data);
    if (!value || !value->asDictionary()) {
        return nullptr;
    }
    auto backend = std::make_shared<CountingBackend>();
    for (const auto& [key, entry] : *value->asDictionary()) {
        backend->set(key, entry);
    }
    return backend;
}

} // namespace zelmar::fuzz
