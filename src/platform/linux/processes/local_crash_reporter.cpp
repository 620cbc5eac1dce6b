#include "platform/linux/processes/local_crash_reporter.h"

#include <array>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace zelmar::platform::linux_host {

namespace {

// The handler may use only what needs no allocation, so the report's path is made in advance.
std::array<char, 4096> crashReportPath{};

constexpr std::array kFatalSignals{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

void writeText(int descriptor, const char* text) {
    const ssize_t ignored = ::write(descriptor, text, std::strlen(text));
    static_cast<void>(ignored);
}

void handleFatalSignal(int signal) {
    const int descriptor = ::open(crashReportPath.data(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor >= 0) {
        writeText(descriptor, "Fatal signal ");
        char number[12];
        int length = 0;
        for (int value = signal; value > 0 && length < 11; value /= 10) {
            number[length++] = static_cast<char>('0' + value % 10);
        }
        for (int index = length - 1; index >= 0; --index) {
            const ssize_t ignored = ::write(descriptor, &number[index], 1);
            static_cast<void>(ignored);
        }
        writeText(descriptor, "\n");
        std::array<void*, 64> frames{};
        const int count = ::backtrace(frames.data(), static_cast<int>(frames.size()));
        ::backtrace_symbols_fd(frames.data(), count, descriptor);
        ::close(descriptor);
    }
    // The handler was installed to run once; the signal now ends the process as it would have.
    ::raise(signal);
}

const char* levelName(CrashReportLogLevel level) {
    switch (level) {
    case CrashReportLogLevel::debug:
        return "debug";
    case CrashReportLogLevel::info:
        return "info";
    case CrashReportLogLevel::warning:
        return "warning";
    case CrashReportLogLevel::error:
        return "error";
    case CrashReportLogLevel::fatal:
        return "fatal";
    }
    return "info";
}

} // namespace

void LocalCrashReporter::start() {
    if (!options_ || started_) {
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    started_ = true;
    if (!options_->crashHandler) {
        return;
    }
    const std::string path = (folder_ / ("crash-" + std::to_string(::getpid()) + ".txt")).string();
    if (path.size() >= crashReportPath.size()) {
        return;
    }
    std::memcpy(crashReportPath.data(), path.c_str(), path.size() + 1);
    // Loads the unwinder now, so that the handler does not have to.
    std::array<void*, 1> frame{};
    ::backtrace(frame.data(), 1);
    struct sigaction action {};
    action.sa_handler = handleFatalSignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : kFatalSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}

void LocalCrashReporter::log(CrashReportLogLevel level, const std::string& message,
                             const std::map<std::string, std::string>& attributes) {
    if (!started_ || !options_ || !options_->logs) {
        return;
    }
    std::ofstream stream(folder_ / "reports.log", std::ios::app);
    stream << levelName(level) << ' ' << message;
    for (const auto& [key, value] : attributes) {
        stream << ' ' << key << '=' << value;
    }
    stream << '\n';
}

} // namespace zelmar::platform::linux_host
