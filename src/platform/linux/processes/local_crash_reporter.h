#pragma once

// LocalCrashReporter: the crash reporter of this host. It sends nothing anywhere: log records are
// appended to "reports.log" in its folder, and with crash handling on, a fatal signal writes
// "crash-<pid>.txt" there (the signal and a backtrace) before the process ends as it would have.
// The folder is made on `start`; failures to write are ignored, as a crash reporter's are.

#include "platform/system/crash_reporter.h"

#include <filesystem>
#include <optional>

namespace zelmar::platform::linux_host {

class LocalCrashReporter final : public CrashReporter {
public:
    explicit LocalCrashReporter(std::filesystem::path folder) : folder_(std::move(folder)) {}

    void configure(CrashReporterOptions options) override { options_ = std::move(options); }
    void start() override;
    void log(CrashReportLogLevel level, const std::string& message,
             const std::map<std::string, std::string>& attributes) override;

    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::optional<CrashReporterOptions> options_;
    bool started_ = false;
};

} // namespace zelmar::platform::linux_host
