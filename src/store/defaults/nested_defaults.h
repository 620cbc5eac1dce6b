#pragma once

// NestedDefaults: values of a DefaultsBackend addressed by a key path, whose first component is a
// top-level key and whose further components descend through nested dictionaries.
//
// - `value` answers nothing for an empty path, a missing key, or a step through something that is
//   not a dictionary.
// - `setValue` with one component stores or removes the top-level key. With a longer path it
//   rebuilds the whole top-level dictionary (starting from an empty one when the stored value is
//   missing or not a dictionary; a missing or non-dictionary step becomes a new dictionary), sets
//   or removes the last entry, and stores the rebuilt dictionary with one `set`. Emptied
//   dictionaries stay. An empty path does nothing.
// Read-modify-write of whole top-level values is sound only because one thread (the main one)
// writes the store's keys.

#include "store/defaults/defaults_backend.h"

#include <optional>
#include <string>
#include <vector>

namespace zelmar {

using KeyPath = std::vector<std::string>;

// The components joined with ".", as log lines name a path.
std::string joinedKeyPath(const KeyPath& keyPath);

class NestedDefaults {
public:
    explicit NestedDefaults(DefaultsBackend& backend) : backend_(&backend) {}

    DefaultsBackend& backend() const { return *backend_; }

    std::optional<PlistValue> value(const KeyPath& keyPath) const;
    void setValue(std::optional<PlistValue> value, const KeyPath& keyPath) const;

private:
    DefaultsBackend* backend_;
};

} // namespace zelmar
