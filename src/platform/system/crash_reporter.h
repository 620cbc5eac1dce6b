#pragma once

// CrashReporter: the crash-reporting service the application starts once at launch: it is
// configured, started, and then takes log records with text attributes.
//
// - `configure` before `start`; records logged before `start` are dropped.
// - The service's own failures are not reported back: starting it never stops the caller.
// - On this host the reporter keeps its reports on the local disk and sends nothing anywhere.
// Main thread only.

#include <map>
#include <string>

namespace zelmar::platform {

struct CrashReporterOptions {
    // The service address with its project key.
    std::string dsn;
    std::string environment;
    bool crashHandler = true;
    bool logs = true;
    bool appHangTracking = false;
    double appHangTimeoutSeconds = 5;
    bool uncaughtExceptions = true;

    bool operator==(const CrashReporterOptions&) const = default;
};

enum class CrashReportLogLevel { debug, info, warning, error, fatal };

class CrashReporter {
public:
    virtual ~CrashReporter() = default;

    virtual void configure(CrashReporterOptions options) = 0;
    virtual void start() = 0;
    virtual void log(CrashReportLogLevel level, const std::string& message,
                     const std::map<std::string, std::string>& attributes) = 0;
};

} // namespace zelmar::platform
