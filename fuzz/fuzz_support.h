#pragma once

// What every fuzz target shares: a failed property ends the run at once (libFuzzer keeps the
// input), log lines are built, checked for a message and dropped, and the first byte may pick
// the reader.

#include "foundation/logging/log_sink.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <span>
#include <string_view>

namespace zelmar::fuzz {

// Names the broken property's line, so a run's summary says which promise failed. (The fuzz
// build's clang has no std::source_location over this standard library.)
inline void require(bool condition, const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "==BROKEN PROPERTY: %s:%u\n", file, line);
        std::abort();
    }
}

inline std::string_view text(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// For targets of several readers: the first byte picks one (modulo their number), which reads the
// rest of the input.
using Reader = void (*)(std::span<const std::uint8_t>);
inline int dispatch(const std::uint8_t* bytes, std::size_t size, std::initializer_list<Reader> readers) {
    if (size > 0) {
        std::data(readers)[bytes[0] % readers.size()](std::span(bytes + 1, size - 1));
    }
    return 0;
}

// Accepts lines from `minimumLevel` up, so that the code under test builds its messages.
class DiscardingLogSink final : public LogSink {
public:
    explicit DiscardingLogSink(LogLevel minimumLevel) : LogSink(minimumLevel) {}
    void write(const LogRecord& record) override { require(!record.message.empty()); }
};

} // namespace zelmar::fuzz
