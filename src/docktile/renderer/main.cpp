// ZelmarDockTileIconRenderer: the worker the Dock-tile service starts for one application bundle.
// Standard input carries the access handshake and then stays open as the worker's lifetime;
// standard output carries only frames; standard error receives at most one failure line. The
// worker's log goes to descriptor 3 when the service provides one (a pipe the service reads and
// marks as the worker's), and nowhere otherwise. The worker ends with its service: by the
// parent-death signal, which its confinement keeps a plug-in from clearing, and by its lifetime
// pipe.

#include "docktile/renderer/dock_tile_icon_renderer.h"

#include "platform/linux/apps/manifest_code_signing.h"
#include "platform/linux/linux_system_info.h"

#include "foundation/logging/log_sink.h"
#include "foundation/logging/loggers.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

using namespace zelmar;

constexpr int kLogDescriptor = 3;

constexpr std::string_view kUsage = "Usage: ZelmarDockTileIconRenderer <application-path> | [--help]\n"
                                    "\n"
                                    "Application Path:\n"
                                    "\n"
                                    "<application-path>\n"
                                    "\n"
                                    "    Application bundle declaring a Dock tile plug-in. This worker must be\n"
                                    "    launched by the sandboxed Zelmar Dock tile service. Standard input begins\n"
                                    "    with an eight-byte big-endian token length and a read-only sandbox access\n"
                                    "    token. Standard output contains length-prefixed 512 by 512 RGBA pixels.\n"
                                    "    A zero-length frame reports that the plug-in has no custom image.\n"
                                    "    Closing standard input ends the worker.\n"
                                    "\n"
                                    "Help:\n"
                                    "\n"
                                    "--help | -h\n"
                                    "\n"
                                    "    Show this help screen.\n";

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

class DescriptorLogSink final : public LogSink {
public:
    explicit DescriptorLogSink(int fd) : LogSink(LogLevel::debug), fd_(fd) {
        if (const char* level = std::getenv("ZELMAR_LOG_LEVEL")) {
            setMinimumLevel(logLevelFromName(level).value_or(LogLevel::info));
        } else {
            setMinimumLevel(LogLevel::info);
        }
    }
    void write(const LogRecord& record) override {
        const std::string line = formatLogLine(record) + "\n";
        std::lock_guard lock(mutex_);
        writeAll(fd_, line);
    }

private:
    std::mutex mutex_;
    int fd_;
};

class DiscardingLogSink final : public LogSink {
public:
    DiscardingLogSink() : LogSink(LogLevel::fault) {}
    void write(const LogRecord&) override {}
};

void installLog() {
    if (::fcntl(kLogDescriptor, F_GETFD) >= 0) {
        ::fcntl(kLogDescriptor, F_SETFD, FD_CLOEXEC);
        setLogSink(std::make_shared<DescriptorLogSink>(kLogDescriptor));
    } else {
        setLogSink(std::make_shared<DiscardingLogSink>());
    }
}

void reportWorkerFailure(const Error& error) {
    const std::string line = "Dock tile worker failed: " + error.domain + " (" + std::to_string(error.code) +
                             "): " + error.localizedDescription();
    Loggers::dockTile.error("%{public}s", line);
    if (!writeAll(STDERR_FILENO, line + "\n")) {
        Loggers::dockTile.error("Could not report Dock tile worker failure: %{public}@",
                                Error::posix(errno).localizedDescription());
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        writeAll(STDOUT_FILENO, kUsage);
        return 0;
    }
    // Set before anything of the plug-in runs. Should the service have ended before this, the
    // lifetime pipe is closed already and the worker ends at its handshake.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    installLog();
    if (argc != 2) {
        Loggers::dockTile.error("Invalid Dock tile worker arguments");
        writeAll(STDERR_FILENO, kUsage);
        return 1;
    }
    const platform::linux_host::ManifestCodeSigning codeSigning;
    const platform::linux_host::LinuxSystemInfo systemInfo;
    DockTileIconRenderer::Services services;
    services.codeSigning = &codeSigning;
    services.systemInfo = &systemInfo;
    Expected<void, Error> result;
    {
        Expected<std::unique_ptr<DockTileIconRenderer>, Error> worker =
            DockTileIconRenderer::create(argv[1], std::move(services));
        if (!worker) {
            result = unexpected(worker.error());
        } else {
            result = (*worker)->runWorker();
        }
    }
    if (!result) {
        reportWorkerFailure(result.error());
        return 1;
    }
    return 0;
}
