#pragma once

// ManualReadabilitySource: readability callbacks that a test runs itself, on its own thread, with
// `fire`; a dropped watch is never called again.

#include "docktile/client/readability_source.h"

#include <memory>
#include <vector>

namespace zelmar::test_support {

class ManualReadabilitySource final : public ReadabilitySource {
public:
    std::unique_ptr<ReadabilityWatch> watch(int fd, std::function<void()> onReadable) override {
        auto entry = std::make_shared<Entry>(Entry{fd, std::move(onReadable), true});
        entries_.push_back(entry);
        return std::make_unique<Watch>(entry);
    }

    // Runs the callbacks watching `fd`; false when none does.
    bool fire(int fd) {
        bool fired = false;
        const std::vector<std::shared_ptr<Entry>> entries = entries_;
        for (const std::shared_ptr<Entry>& entry : entries) {
            if (entry->isWatched && entry->fd == fd) {
                fired = true;
                entry->onReadable();
            }
        }
        return fired;
    }
    bool isWatching(int fd) const {
        for (const std::shared_ptr<Entry>& entry : entries_) {
            if (entry->isWatched && entry->fd == fd) {
                return true;
            }
        }
        return false;
    }
    // Fires every watch until none is left or `limit` rounds have run.
    void fireAll(int limit = 1000) {
        for (int round = 0; round < limit; ++round) {
            bool fired = false;
            const std::vector<std::shared_ptr<Entry>> entries = entries_;
            for (const std::shared_ptr<Entry>& entry : entries) {
                if (entry->isWatched) {
                    fired = true;
                    entry->onReadable();
                }
            }
            if (!fired) {
                return;
            }
        }
    }

private:
    struct Entry {
        int fd;
        std::function<void()> onReadable;
        bool isWatched;
    };
    struct Watch final : ReadabilityWatch {
        explicit Watch(std::shared_ptr<Entry> entry) : entry(std::move(entry)) {}
        ~Watch() override { entry->isWatched = false; }
        std::shared_ptr<Entry> entry;
    };

    std::vector<std::shared_ptr<Entry>> entries_;
};

} // namespace zelmar::test_support
