#pragma once

// Logger: a log handle with a subsystem and a category, taking unified-log format strings verbatim.
//
//     Loggers::storage.error("Could not decode %{public}s at %{public}s: %{public}@", name, path, error);
//
// - Levels: debug, info, notice (the default level, also spelled `log`), error and fault.
// - The format string must be a literal and is checked against the argument types at compile time
//   (see log_format.h); RuntimeLogFormat takes a format known only at run time.
// - A line is formatted only when the process-wide sink accepts its level, and goes to that sink
//   in one piece. Logging is thread-safe.
// - A Logger is two string views onto literals: constant-constructed, trivially copyable, and never
//   dangling. The system's loggers are the named constants of foundation/loggers.h.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "foundation/logging/log_format.h"
#include "foundation/logging/log_sink.h"

namespace zelmar {

namespace detail {
// The count of the DivertedLogLines that is alive on this thread, or null.
std::size_t*& divertedLogLines();
} // namespace detail

// While it lives, the lines that this thread writes and the sink would take are not written but
// counted. For work split across threads that is done again on one thread when it would have
// logged, so that the lines come out in the order one thread doing all of it writes them. Nests.
class DivertedLogLines {
public:
    DivertedLogLines() : outer_(detail::divertedLogLines()) { detail::divertedLogLines() = &count_; }
    ~DivertedLogLines() { detail::divertedLogLines() = outer_; }
    DivertedLogLines(const DivertedLogLines&) = delete;
    DivertedLogLines& operator=(const DivertedLogLines&) = delete;

    std::size_t count() const { return count_; }

private:
    std::size_t count_ = 0;
    std::size_t* outer_;
};

class Logger {
public:
    template <std::size_t SubsystemSize, std::size_t CategorySize>
    consteval Logger(const char (&subsystem)[SubsystemSize], const char (&category)[CategorySize])
        : subsystem_(subsystem, SubsystemSize - 1), category_(category, CategorySize - 1) {}

    constexpr std::string_view subsystem() const { return subsystem_; }
    constexpr std::string_view category() const { return category_; }

    // Whether a line of `level` would reach the sink now.
    bool isEnabled(LogLevel level) const;

    template <typename... Args>
    void debug(LogFormatString<std::type_identity_t<Args>...> format, const Args&... args) const {
        write(LogLevel::debug, format.text(), args...);
    }
    template <typename... Args>
    void info(LogFormatString<std::type_identity_t<Args>...> format, const Args&... args) const {
        write(LogLevel::info, format.text(), args...);
    }
    template <typename... Args>
    void notice(LogFormatString<std::type_identity_t<Args>...> format, const Args&... args) const {
        write(LogLevel::notice, format.text(), args...);
    }
    template <typename... Args>
    void log(LogFormatString<std::type_identity_t<Args>...> format, const Args&... args) const {
        write(LogLevel::notice, format.text(), args...);
    }
    template <typename... Args>
    void error(LogFormatString<std::type_identity_t<Args>...> format, const Args&... args) const {
        write(LogLevel::error, format.text(), args...);
    }
    template <typename... Args>
    void fault(LogFormatString<std::type_identity_t<Args>...> format, const Args&... args) const {
        write(LogLevel::fault, format.text(), args...);
    }
    template <typename... Args>
    void log(LogLevel level, LogFormatString<std::type_identity_t<Args>...> format, const Args&... args) const {
        write(level, format.text(), args...);
    }
    template <typename... Args> void log(LogLevel level, RuntimeLogFormat format, const Args&... args) const {
        write(level, format.text, args...);
    }

    // Writes an already rendered message.
    void writeMessage(LogLevel level, std::string_view message) const;

    bool operator==(const Logger& other) const {
        return subsystem_ == other.subsystem_ && category_ == other.category_;
    }

private:
    template <typename... Args> void write(LogLevel level, std::string_view format, const Args&... args) const {
        if (const std::shared_ptr<LogSink> sink = sinkFor(level)) {
            sink->write(LogRecord{level, subsystem_, category_, detail::formatLogMessage(format, args...)});
        }
    }

    // The sink a line at `level` goes to; none when the sink drops that level or lines are being
    // diverted (the diverted line is counted), so that a dropped line is never formatted.
    std::shared_ptr<LogSink> sinkFor(LogLevel level) const;

    std::string_view subsystem_;
    std::string_view category_;
};

} // namespace zelmar
