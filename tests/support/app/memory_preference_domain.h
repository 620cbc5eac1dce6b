/*
 * Reads and writes go to one map, so a value that was set is there for the next read without a
 * call to synchronize. Neither synchronize nor readError ever reports an error.
 */
#pragma once

// MemoryPreferenceDomain: a preference domain held in memory, for tests of code that reads and
// writes a few keys. Observation is not supported (it answers an empty connection).

#include "platform/system/preferences.h"

#include <map>
#include <string>

namespace zelmar::test_support {

class MemoryPreferenceDomain final : public platform::PreferenceDomain {
public:
    explicit MemoryPreferenceDomain(std::string name = "co.orvento.ZelmarVek") : name_(std::move(name)) {}

    const std::string& name() const override { return name_; }
    std::optional<PlistValue> copyValue(std::string_view key) const override {
        // The map compares plain std::string keys, so a string_view has to be copied into one
        // before the lookup.
        const auto found = values_.find(std::string(key));
        return found == values_.end() ? std::nullopt : std::optional(found->second);
    }
    Expected<PlistDictionary, Error> copyAll() const override {
        PlistDictionary all;
        for (const auto& [key, value] : values_) {
            all.set(key, value);
        }
        return all;
    }
    void setValue(std::string_view key, std::optional<PlistValue> value) override {
        // Counts calls, not changes: setting a key twice to the same value and then removing it
        // makes 3.
        ++writes;
        if (value) {
            values_[std::string(key)] = std::move(*value);
        } else {
            // No value means removal, and copyValue then answers nullopt; removing an absent key
            // does nothing.
            values_.erase(std::string(key));
        }
    }
    Expected<void, Error> synchronize() override { return {}; }
    std::optional<Error> readError() const override { return std::nullopt; }
    Connection observe(std::vector<std::string>, platform::PreferenceObserveOptions, Executor&,
                       ChangeCallback) override {
        // The callback is dropped, so later writes notify nobody.
        return {};
    }

    int writes = 0;

private:
    std::string name_;
    std::map<std::string, PlistValue> values_;
};

} // namespace zelmar::test_support
