#pragma once

// In-memory defaults that count the writes reaching them, for targets that check what a read writes back.

#include "foundation/plist/property_list.h"
#include "store/defaults/defaults_backend.h"

#include <optional>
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

} // namespace zelmar::fuzz
