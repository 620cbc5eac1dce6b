#pragma once

// Where log lines go. One process-wide sink receives every rendered line; the composition root or a
// test replaces it. Contracts:
// - Every sink has a minimum level; loggers ask `accepts` first and skip the formatting work for
//   lines the sink would drop, so a disabled debug line costs one atomic load and a compare.
// - `write` may be called from any thread at once; every sink here serialises its own output, and
//   a replaced sink stays alive until the last writer that loaded it is done.
// - StderrLogSink writes one human line per record: time, level, [subsystem:category], message. It
//   drops debug lines unless ZELMAR_LOG_LEVEL says otherwise ("debug", "info", "notice", "error",
//   "fault").
// - LogCapture (tests) installs a CapturingLogSink that keeps every level, restores the previous
//   sink when it goes out of scope, and offers the recorded lines in order for exact assertions.

#include <atomic>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar {

enum class LogLevel : std::uint8_t { debug, info, notice, error, fault };

// "debug", "info", "notice", "error", "fault".
std::string_view logLevelName(LogLevel level);
std::optional<LogLevel> logLevelFromName(std::string_view name);

// One line as a sink receives it; the views live until `write` returns.
struct LogRecord {
    LogLevel level = LogLevel::notice;
    std::string_view subsystem;
    std::string_view category;
    std::string_view message;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    LogSink(const LogSink&) = delete;
    LogSink& operator=(const LogSink&) = delete;

    bool accepts(LogLevel level) const { return level >= minimumLevel_.load(std::memory_order_relaxed); }
    LogLevel minimumLevel() const { return minimumLevel_.load(std::memory_order_relaxed); }
    void setMinimumLevel(LogLevel level);

    virtual void write(const LogRecord& record) = 0;

protected:
    explicit LogSink(LogLevel minimumLevel) : minimumLevel_(minimumLevel) {}

private:
    std::atomic<LogLevel> minimumLevel_;
};

// The human form shared by the stderr sink and test failure output: "<level> [<subsystem>:<category>] <message>".
std::string formatLogLine(const LogRecord& record);

class StderrLogSink final : public LogSink {
public:
    // The minimum level comes from ZELMAR_LOG_LEVEL when it names a level, else info.
    StderrLogSink();
    explicit StderrLogSink(LogLevel minimumLevel) : LogSink(minimumLevel) {}
    void write(const LogRecord& record) override;

private:
    std::mutex mutex_;
};

struct LogEntry {
    LogLevel level = LogLevel::notice;
    std::string subsystem;
    std::string category;
    std::string message;

    bool operator==(const LogEntry&) const = default;
};

// Lets test failures print entries readably.
std::ostream& operator<<(std::ostream& stream, const LogEntry& entry);

class CapturingLogSink final : public LogSink {
public:
    explicit CapturingLogSink(LogLevel minimumLevel = LogLevel::debug) : LogSink(minimumLevel) {}
    void write(const LogRecord& record) override;

    std::vector<LogEntry> entries() const;
    // The messages alone, in the order written.
    std::vector<std::string> messages() const;
    // Messages of one category only.
    std::vector<std::string> messages(std::string_view category) const;
    // Lines in the form of `formatLogLine`, for asserting level and category with the text.
    std::vector<std::string> lines() const;
    void clear();

private:
    std::vector<std::string> collect(const std::function<bool(const LogEntry&)>& include,
                                     const std::function<std::string(const LogEntry&)>& text) const;

    mutable std::mutex mutex_;
    std::vector<LogEntry> entries_;
};

// The current process-wide sink; a StderrLogSink until someone replaces it.
std::shared_ptr<LogSink> logSink();
// Whether the current sink accepts `level`, without holding on to the sink.
bool logSinkAccepts(LogLevel level);
// Installs `sink` (a null pointer restores a fresh stderr sink) and returns the previous one.
std::shared_ptr<LogSink> setLogSink(std::shared_ptr<LogSink> sink);

// Installs a capturing sink for its lifetime and puts the previous sink back afterwards.
class LogCapture {
public:
    explicit LogCapture(LogLevel minimumLevel = LogLevel::debug);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    CapturingLogSink& sink() { return *sink_; }
    std::vector<LogEntry> entries() const { return sink_->entries(); }
    std::vector<std::string> messages() const { return sink_->messages(); }
    std::vector<std::string> messages(std::string_view category) const { return sink_->messages(category); }
    std::vector<std::string> lines() const { return sink_->lines(); }
    void clear() { sink_->clear(); }

private:
    std::shared_ptr<CapturingLogSink> sink_;
    std::shared_ptr<LogSink> previous_;
};

} // namespace zelmar
