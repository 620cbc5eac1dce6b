#pragma once

// What every fuzz target shares: a failed property ends the run at once (libFuzzer keeps the
// input), and log lines are built, checked for a message and dropped.

#include "foundation/logging/log_sink.h"

#include <cstdlib>

namespace zelmar::fuzz {

inline void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Accepts lines from `minimumLevel` up, so that the code under test builds its messages.
class DiscardingLogSink final : public LogSink {
public:
    explicit DiscardingLogSink(LogLevel minimumLevel) : LogSink(minimumLevel) {}
    void write(const LogRecord& record) override { require(!record.message.empty()); }
};

} // namespace zelmar::fuzz
