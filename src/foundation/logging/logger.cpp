#include "foundation/logging/logger.h"

namespace zelmar {

bool Logger::isEnabled(LogLevel level) const {
    return logSink()->accepts(level);
}

std::size_t*& detail::divertedLogLines() {
    thread_local std::size_t* count = nullptr;
    return count;
}

void Logger::writeMessage(LogLevel level, std::string_view message) const {
    const std::shared_ptr<LogSink> sink = logSink();
    if (!sink->accepts(level)) {
        return;
    }
    if (std::size_t* diverted = detail::divertedLogLines()) {
        ++*diverted;
        return;
    }
    sink->write(LogRecord{level, subsystem_, category_, message});
}

} // namespace zelmar
