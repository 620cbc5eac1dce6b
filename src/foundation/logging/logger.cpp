#include "foundation/logging/logger.h"

namespace zelmar {

bool Logger::isEnabled(LogLevel level) const {
    return logSink()->accepts(level);
}

void Logger::writeMessage(LogLevel level, std::string_view message) const {
    const std::shared_ptr<LogSink> sink = logSink();
    if (sink->accepts(level)) {
        sink->write(LogRecord{level, subsystem_, category_, message});
    }
}

} // namespace zelmar
