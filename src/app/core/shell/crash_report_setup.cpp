/*
 * Decides whether crash reporting runs in this process and sets up its two feeds: one launch event
 * and a log sink chained in front of the current one. The service address and the installation
 * identifier are both read from the same preference domain. Start-up order matters: the reporter
 * is configured and started before the launch event, and the forwarder is installed last. From
 * then on each record goes through the forwarder, which passes it down the chain and then applies
 * a level test and a text filter before reporting it.
 */
#include "app/core/shell/crash_report_setup.h"

#include "foundation/logging/loggers.h"
#include "foundation/uuid.h"

#include <cctype>
#include <fmt/format.h>
#include <mutex>

namespace zelmar::app {

namespace {

bool isWordCharacter(char character) {
    // std::isalnum is undefined for negative values other than EOF, so the cast is needed for
    // bytes above 127 where char is signed.
    return std::isalnum(static_cast<unsigned char>(character)) != 0 || character == '_' || character == '.' ||
           character == '-';
}

bool containsWord(std::string_view text, std::string_view word) {
    // An empty word would be found at any position, so it is answered here as absent.
    if (word.empty()) {
        return false;
    }
    // The search resumes one character after a rejected hit. With "anna" in "joanna anna", the hit
    // at 2 fails because an "o" precedes it, and the hit at 7 succeeds.
    for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        const bool startsWord = at == 0 || !isWordCharacter(text[at - 1]);
        const std::size_t end = at + word.size();
        const bool endsWord = end == text.size() || !isWordCharacter(text[end]);
        if (startsWord && endsWord) {
            return true;
        }
    }
    return false;
}

std::string dsn(platform::PreferenceDomain& standardDefaults) {
    if (const auto stored = standardDefaults.copyValue(kCrashReportingDSNKey)) {
        // A stored value that is not a string falls through to the default, just as a missing one
        // does.
        if (const std::string* text = stored->asString()) {
            return *text;
        }
    }
    return std::string(kDefaultCrashReportingDSN);
}

} // namespace

std::string installationIdentifier(platform::PreferenceDomain& standardDefaults) {
    if (const auto stored = standardDefaults.copyValue(kCrashReportingInstallationIDKey)) {
        const std::string* text = stored->asString();
        if (text) {
            if (const auto uuid = Uuid::fromString(*text)) {
                // The parsed value is formatted again, so the caller gets the canonical form even
                // if the stored text is spelled differently; the stored text is left as it is.
                return uuid->uuidString();
            }
        }
        // Reached both for a value that is not a string and for text that does not parse as a
        // UUID.
        Loggers::app.error("Replacing invalid crash-reporting installation identifier %{public}s", stored->summary());
    }
    const std::string created = Uuid::random().uuidString();
    standardDefaults.setValue(kCrashReportingInstallationIDKey, PlistValue(created));
    return created;
}

bool mayForwardLogLine(std::string_view message, std::string_view userName, std::string_view homeDirectory) {
    // One such character is enough to hold a line back, whether or not it belongs to a path:
    // "read/write failed" stays local.
    if (message.find('/') != std::string_view::npos || message.find('\\') != std::string_view::npos ||
        message.find('~') != std::string_view::npos) {
        return false;
    }
    // An empty home directory would be found in any message and block all forwarding, hence the
    // guard.
    if (!homeDirectory.empty() && message.find(homeDirectory) != std::string_view::npos) {
        return false;
    }
    return !containsWord(message, userName);
}

// The base class is initialised before next_, so `next` can still be read there before it is moved
// from. Without a next sink the level is info.
CrashReportLogForwarder::CrashReportLogForwarder(std::shared_ptr<LogSink> next,
                                                 std::shared_ptr<platform::CrashReporter> reporter,
                                                 std::string userName, std::string homeDirectory)
    : LogSink(next ? next->minimumLevel() : LogLevel::info), next_(std::move(next)), reporter_(std::move(reporter)),
      userName_(std::move(userName)), homeDirectory_(std::move(homeDirectory)) {}

void CrashReportLogForwarder::write(const LogRecord& record) {
    // The next sink's own level is checked here, independently of the reporter's threshold below.
    if (next_ && next_->accepts(record.level)) {
        next_->write(record);
    }
    if (record.level < LogLevel::error || !mayForwardLogLine(record.message, userName_, homeDirectory_)) {
        return;
    }
    // Lines may come from any thread; the reporter is used from one at a time.
    static std::mutex reporterLock;
    // The mutex is static, so it also covers several forwarders sharing one reporter. It is taken
    // after the next sink has written, so local logging does not wait for it.
    std::lock_guard guard(reporterLock);
    reporter_->log(record.level == LogLevel::fault ? platform::CrashReportLogLevel::fatal
                                                   : platform::CrashReportLogLevel::error,
                   std::string(record.message),
                   {{"log.subsystem", std::string(record.subsystem)}, {"log.category", std::string(record.category)}});
}

bool startCrashReporting(const CrashReportStart& start, platform::PreferenceDomain& standardDefaults,
                         const std::shared_ptr<platform::CrashReporter>& reporter) {
    if (start.isTestHost || start.product.isDevelopmentBuild || !reporter) {
        return false;
    }
    platform::CrashReporterOptions options;
    options.dsn = dsn(standardDefaults);
    options.environment = "production";
    options.crashHandler = true;
    options.logs = true;
    options.appHangTracking = false;
    options.appHangTimeoutSeconds = 5;
    options.uncaughtExceptions = true;
    reporter->configure(std::move(options));
    reporter->start();
    // The forwarder is not installed yet, so an error logged about a bad stored identifier goes to
    // the existing sink alone.
    const std::string installation = installationIdentifier(standardDefaults);
    reporter->log(platform::CrashReportLogLevel::info, "Zelmar Vek launched",
                  {{"event.name", "app.launch"}, {"installation.id", installation}});
    // The current sink becomes the forwarder's next one, so local logging continues. A second call
    // would nest two forwarders and report an error line twice.
    setLogSink(std::make_shared<CrashReportLogForwarder>(logSink(), reporter, start.userName, start.homeDirectory));
    return true;
}

} // namespace zelmar::app
