/*
 * Keeps the options and log messages in memory for inspection; messages count only after
 * configure() and then start().
 */
#pragma once

// SimCrashReporter: a crash reporter that records what it is told, for tests.

#include "platform/system/crash_reporter.h"

#include <optional>
#include <vector>

namespace zelmar::platform::sim {

class SimCrashReporter final : public CrashReporter {
public:
    struct Record {
        CrashReportLogLevel level;
        std::string message;
        std::map<std::string, std::string> attributes;

        // Lets a test compare a whole record, attributes included, in one step.
        bool operator==(const Record&) const = default;
    };

    void configure(CrashReporterOptions options) override { options_ = std::move(options); }
    // Without options this leaves the reporter stopped, and configuring it later does not start
    // it; start() has to be called again.
    void start() override { started_ = options_.has_value(); }
    void log(CrashReportLogLevel level, const std::string& message,
             const std::map<std::string, std::string>& attributes) override {
        // Messages from before the start are dropped, not kept for later.
        if (started_) {
            records_.push_back(Record{level, message, attributes});
        }
    }

    const std::optional<CrashReporterOptions>& options() const { return options_; }
    bool isStarted() const { return started_; }
    const std::vector<Record>& records() const { return records_; }

private:
    std::optional<CrashReporterOptions> options_;
    bool started_ = false;
    std::vector<Record> records_;
};

} // namespace zelmar::platform::sim
