#pragma once

// Crash-report set-up: starts crash reporting once at launch, except in a test host or a
// development build, sends the launch event with the installation identifier, and forwards the
// application's error lines to the reporter.
//
// - The service address comes from the user's defaults ("CrashReportingDSN"); its default is the
//   product's address, so nothing changes for users, but a build or an administrator can point it
//   elsewhere or leave it out of the code.
// - The installation identifier lives in the user's defaults under "CrashReportingInstallationID";
//   an invalid stored value is logged and replaced, a missing one made silently.
// - Forwarded log lines never carry a path or the user's name: lines with either stay local.
// Main thread only.

#include "app/core/identity/product_identity.h"

#include "platform/system/crash_reporter.h"
#include "platform/system/preferences.h"

#include "foundation/logging/log_sink.h"

#include <memory>
#include <string>
#include <string_view>

namespace zelmar::app {

inline constexpr std::string_view kCrashReportingDSNKey = "CrashReportingDSN";
inline constexpr std::string_view kCrashReportingInstallationIDKey = "CrashReportingInstallationID";
inline constexpr std::string_view kDefaultCrashReportingDSN =
    "https://4f1c2a9e8b7d6c5e4f3a2b1c0d9e8f7a@o4507213.ingest.reports.orvento.co/4507213";

// The installation identifier in upper-case canonical form; makes and stores one when needed.
std::string installationIdentifier(platform::PreferenceDomain& standardDefaults);

// Whether a log line may leave the machine: false when it names a path (anything with a slash or
// starting from the home folder), the user's name as a word, or the home folder.
bool mayForwardLogLine(std::string_view message, std::string_view userName, std::string_view homeDirectory);

// Forwards error and fault lines to the crash reporter, after passing every line to `next`.
class CrashReportLogForwarder final : public LogSink {
public:
    CrashReportLogForwarder(std::shared_ptr<LogSink> next, std::shared_ptr<platform::CrashReporter> reporter,
                            std::string userName, std::string homeDirectory);
    void write(const LogRecord& record) override;

private:
    std::shared_ptr<LogSink> next_;
    std::shared_ptr<platform::CrashReporter> reporter_;
    std::string userName_;
    std::string homeDirectory_;
};

struct CrashReportStart {
    bool isTestHost = false;
    ProductIdentity product;
    std::string userName;
    std::string homeDirectory;
};

// Returns whether reporting was started. When it was, the log forwarder is installed as the
// process's log sink.
bool startCrashReporting(const CrashReportStart& start, platform::PreferenceDomain& standardDefaults,
                         const std::shared_ptr<platform::CrashReporter>& reporter);

} // namespace zelmar::app
