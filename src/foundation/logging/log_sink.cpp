/*
 * Keeps the process-wide destination for log lines and implements the stderr and capturing sinks.
 * A logger first asks logSinkAccepts, which reads a mirrored level, and only then loads the shared
 * pointer and calls write on it. setLogSink and setMinimumLevel update that mirror under one lock,
 * which readers never take. The two sinks guard their own output or entries with a separate mutex.
 * LogCapture goes through setLogSink both to install its recording sink and to put the former one
 * back.
 */
#include "foundation/logging/log_sink.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <ostream>
#include <utility>

#include <fmt/format.h>

namespace zelmar {

namespace {

constexpr std::array<std::pair<LogLevel, std::string_view>, 5> levelNames{{
    {LogLevel::debug, "debug"},
    {LogLevel::info, "info"},
    {LogLevel::notice, "notice"},
    {LogLevel::error, "error"},
    {LogLevel::fault, "fault"},
}};

// The match is exact and case-sensitive: "error" yields error, while "ERROR" finds no entry and
// ends up as info.
LogLevel stderrMinimumFromEnvironment() {
    const char* configured = std::getenv("ZELMAR_LOG_LEVEL");
    return logLevelFromName(configured ? configured : "").value_or(LogLevel::info);
}

// Local wall-clock time with milliseconds and the UTC offset, like the system log's own listing.
std::string timestampNow() {
    // One clock reading supplies both the seconds and the milliseconds, so they can't disagree
    // across a second boundary; a count of 1700000000042 leaves 42, printed as "042".
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    std::array<char, 32> date{};
    std::array<char, 8> offset{};
    std::strftime(date.data(), date.size(), "%Y-%m-%d %H:%M:%S", &local);
    std::strftime(offset.data(), offset.size(), "%z", &local);
    return fmt::format("{}.{:03}{}", date.data(), millis, offset.data());
}

// The process-wide slot. It is created on first use and never destroyed, so lines logged while
// static objects are torn down still find a sink. Beside the sink it mirrors the sink's minimum
// level: a line the sink would drop is then told by one atomic load, where loading the shared
// pointer takes a lock and two reference count changes.
struct SinkSlot {
    // Members are initialised in declaration order, so current and minimumLevel read the sink
    // before the last member moves it out; declaring sink first would leave them a null pointer.
    explicit SinkSlot(std::shared_ptr<LogSink> initial)
        : current(initial.get()), minimumLevel(initial->minimumLevel()), sink(std::move(initial)) {}

    // Installing a sink and changing a level take turns, so the mirror follows the installed sink.
    std::mutex changes;
    // Compared for identity only, under changes; sink holds the ownership.
    const LogSink* current;
    std::atomic<LogLevel> minimumLevel;
    std::atomic<std::shared_ptr<LogSink>> sink;
};

SinkSlot& sinkSlot() {
    static auto* slot = new SinkSlot(std::make_shared<StderrLogSink>());
    return *slot;
}

} // namespace

std::string_view logLevelName(LogLevel level) {
    for (const auto& [candidate, name] : levelNames) {
        if (candidate == level) {
            return name;
        }
    }
    return "unknown";
}

std::optional<LogLevel> logLevelFromName(std::string_view name) {
    for (const auto& [level, candidate] : levelNames) {
        if (candidate == name) {
            return level;
        }
    }
    return std::nullopt;
}

std::string formatLogLine(const LogRecord& record) {
    return fmt::format("{} [{}:{}] {}", logLevelName(record.level), record.subsystem, record.category, record.message);
}

StderrLogSink::StderrLogSink() : LogSink(stderrMinimumFromEnvironment()) {}

void StderrLogSink::write(const LogRecord& record) {
    // The line is built before locking, so writers wait for each other only during the output
    // itself.
    const std::string line = fmt::format("{} {}\n", timestampNow(), formatLogLine(record));
    std::lock_guard lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

std::ostream& operator<<(std::ostream& stream, const LogEntry& entry) {
    return stream << formatLogLine({entry.level, entry.subsystem, entry.category, entry.message});
}

void CapturingLogSink::write(const LogRecord& record) {
    // The record's views end with this call, so the entry owns copies, made before the lock is
    // taken.
    LogEntry entry{record.level, std::string(record.subsystem), std::string(record.category),
                   std::string(record.message)};
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
}

std::vector<LogEntry> CapturingLogSink::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<std::string> CapturingLogSink::messages() const {
    return collect([](const LogEntry&) { return true; }, [](const LogEntry& entry) { return entry.message; });
}

std::vector<std::string> CapturingLogSink::messages(std::string_view category) const {
    return collect([category](const LogEntry& entry) { return entry.category == category; },
                   [](const LogEntry& entry) { return entry.message; });
}

std::vector<std::string> CapturingLogSink::lines() const {
    return collect([](const LogEntry&) { return true; },
                   [](const LogEntry& entry) {
                       return formatLogLine({entry.level, entry.subsystem, entry.category, entry.message});
                   });
}

// Both callbacks run while the non-recursive mutex_ is held, so they must not call back into this
// sink.
std::vector<std::string> CapturingLogSink::collect(const std::function<bool(const LogEntry&)>& include,
                                                   const std::function<std::string(const LogEntry&)>& text) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> result;
    for (const auto& entry : entries_) {
        if (include(entry)) {
            result.push_back(text(entry));
        }
    }
    return result;
}

void CapturingLogSink::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

// A sink that isn't installed changes only its own level; setLogSink copies that into the mirror
// on installation. The lock covers both stores, so an installation can't slip between them and
// leave the mirror with the old level.
void LogSink::setMinimumLevel(LogLevel level) {
    SinkSlot& slot = sinkSlot();
    std::lock_guard lock(slot.changes);
    minimumLevel_.store(level, std::memory_order_relaxed);
    if (slot.current == this) {
        slot.minimumLevel.store(level, std::memory_order_relaxed);
    }
}

bool logSinkAccepts(LogLevel level) {
    return level >= sinkSlot().minimumLevel.load(std::memory_order_relaxed);
}

std::shared_ptr<LogSink> logSink() {
    return sinkSlot().sink.load();
}

std::shared_ptr<LogSink> setLogSink(std::shared_ptr<LogSink> sink) {
    if (!sink) {
        sink = std::make_shared<StderrLogSink>();
    }
    SinkSlot& slot = sinkSlot();
    std::lock_guard lock(slot.changes);
    // Both lines read sink before the exchange below moves it away. A reader may briefly see the
    // new level with the old sink, which is why Logger::sinkFor checks again.
    slot.current = sink.get();
    slot.minimumLevel.store(sink->minimumLevel(), std::memory_order_relaxed);
    return slot.sink.exchange(std::move(sink));
}

LogCapture::LogCapture(LogLevel minimumLevel)
    : sink_(std::make_shared<CapturingLogSink>(minimumLevel)), previous_(setLogSink(sink_)) {}

LogCapture::~LogCapture() {
    // Nested captures must end in reverse order, since each reinstalls the sink it found.
    setLogSink(std::move(previous_));
}

} // namespace zelmar
