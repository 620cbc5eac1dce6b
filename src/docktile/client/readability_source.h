#pragma once

// ReadabilitySource: calls a handler on a background thread whenever a descriptor is readable (or
// at its end), one call at a time, until the watch it gave is dropped. Dropping a watch never waits
// for a call in progress, so it may be dropped from inside its own handler or under a lock the
// handler takes; a handler may therefore run once more after the drop, and the reader behind it
// must check its own state first. The descriptor is borrowed and must stay open while watched.
//
// `PollingReadabilitySource` serves each watch with a thread of its own that polls the descriptor.

#include <functional>
#include <memory>

namespace zelmar {

class ReadabilityWatch {
public:
    virtual ~ReadabilityWatch() = default;
};

class ReadabilitySource {
public:
    virtual ~ReadabilitySource() = default;
    virtual std::unique_ptr<ReadabilityWatch> watch(int fd, std::function<void()> onReadable) = 0;
};

class PollingReadabilitySource final : public ReadabilitySource {
public:
    std::unique_ptr<ReadabilityWatch> watch(int fd, std::function<void()> onReadable) override;
};

} // namespace zelmar
