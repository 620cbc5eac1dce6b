/*
 * Decides whether a log line gets a sink: the mirrored level is checked first, then a diversion on
 * this thread, then the loaded sink's own level.
 */
#include "foundation/logging/logger.h"

namespace zelmar {

bool Logger::isEnabled(LogLevel level) const {
    return logSinkAccepts(level);
}

// Returned by reference so that DivertedLogLines can swap the pointer and later restore it; other
// threads keep their own.
std::size_t*& detail::divertedLogLines() {
    thread_local std::size_t* count = nullptr;
    return count;
}

std::shared_ptr<LogSink> Logger::sinkFor(LogLevel level) const {
    if (!logSinkAccepts(level)) {
        return nullptr;
    }
    if (std::size_t* diverted = detail::divertedLogLines()) {
        ++*diverted;
        return nullptr;
    }
    // The sink may have been replaced meanwhile: the one that writes the line decides.
    std::shared_ptr<LogSink> sink = logSink();
    return sink->accepts(level) ? sink : nullptr;
}

void Logger::writeMessage(LogLevel level, std::string_view message) const {
    if (const std::shared_ptr<LogSink> sink = sinkFor(level)) {
        sink->write(LogRecord{level, subsystem_, category_, message});
    }
}

} // namespace zelmar
