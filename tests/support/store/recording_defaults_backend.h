#pragma once

// An in-memory defaults backend that records every write and batch, so store tests can assert
// exactly which keys were written, in which order and inside which batch.

#include "store/defaults/defaults_backend.h"

#include <string>
#include <vector>

namespace zelmar::testing {

class RecordingDefaultsBackend final : public DefaultsBackend {
public:
    struct Write {
        std::string key;
        int batch = 0; // 0 outside any batch, else the number of the outermost batch
        bool operator==(const Write&) const = default;
    };

    std::optional<PlistValue> object(std::string_view key) const override { return values_.object(key); }
    void set(std::string_view key, std::optional<PlistValue> value) override {
        writes.push_back({std::string(key), depth_ > 0 ? batches : 0});
        values_.set(key, std::move(value));
    }
    void removeObject(std::string_view key) override {
        writes.push_back({std::string(key), depth_ > 0 ? batches : 0});
        values_.removeObject(key);
    }
    bool synchronize() override {
        ++synchronizations;
        if (whileSynchronizing) {
            whileSynchronizing();
        }
        return synchronizeSucceeds;
    }
    std::optional<platform::StoredSize> storedSize() const override { return size; }

    // Stores without recording, to prepare what a test loads.
    void preset(std::string_view key, PlistValue value) { values_.set(key, std::move(value)); }
    std::vector<std::string> writtenKeys() const {
        std::vector<std::string> keys;
        for (const Write& write : writes) {
            keys.push_back(write.key);
        }
        return keys;
    }

    std::vector<Write> writes;
    int batches = 0;
    int synchronizations = 0;
    // Runs inside each synchronization: the time a real one takes, on a test's clock.
    std::function<void()> whileSynchronizing;
    // Runs inside each outermost batch: the time its writes take, on a test's clock.
    std::function<void()> whileBatching;
    // False stands for a backend that cannot store what it was given (a full disk).
    bool synchronizeSucceeds = true;
    // A bounded storage's size, as a file-backed backend answers it.
    std::optional<platform::StoredSize> size;

protected:
    void runBatch(const std::function<void()>& block) override {
        if (depth_++ == 0) {
            ++batches;
            if (whileBatching) {
                whileBatching();
            }
        }
        block();
        --depth_;
    }

private:
    TransientDefaultsBackend values_;
    int depth_ = 0;
};

} // namespace zelmar::testing
