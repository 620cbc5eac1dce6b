#pragma once

// ZelmarDockTileService: the service object of one client connection. It starts at most one worker
// for one application bundle: the worker's standard input is a pipe that first carries the access
// handshake and then stays open as the worker's lifetime, its standard output and error are the
// client's frame and diagnostics descriptors, and descriptor 3 is a pipe for the worker's log. The
// worker starts with the default broken-pipe action and no other descriptor of the service: none of
// the program's log. The service relays the worker's log into its own, each line marked as the
// worker's (with its process number) and shown as text, at most kWorkerLogLineCount lines of
// kWorkerLogLineLength bytes and kWorkerLogByteCount bytes in all; past that one line says the
// rest is dropped.
//
// While a worker runs, the service looks at its resident memory every 100 ms and ends it (SIGKILL
// through its process descriptor, as a hung worker is ended) once it reaches `memoryBound`; the
// exit is then reported as that signal, and logged as ended at the bound. The worker starts with
// `cpuBound` seconds as its soft CPU limit (SIGXCPU, at its default action, ends it) and one more
// as its hard one; an exit by SIGXCPU, or by a SIGKILL the service did not send once the worker's
// processor time reached the soft limit (a worker that caught or ignored SIGXCPU is killed by the
// kernel at the hard one), is logged as ended at the CPU bound (dock_tile_worker_end.h). The service
// looks at that time along with the memory, and more often as the limit nears, and once more in what
// the ended worker is told it used.
//
// A connection gets exactly one launch attempt: a second launch, or any launch after a terminate
// step, is refused, and a failed launch kills what it started. The worker's exit is recorded once
// and answers every later `waitForExit`; a wait before any launch or while another is pending is
// answered at once with (-1, NO). Termination closes the lifetime pipe and kills the worker through
// its process descriptor, so a recycled process number is never signalled. All state is behind one
// lock, which is never held while a reply runs.

#include "docktile/shared/dock_tile_confinement.h"
#include "docktile/shared/dock_tile_sandbox.h"
#include "docktile/shared/dock_tile_service_protocol.h"

#include "foundation/unique_fd.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>

namespace zelmar {

class ZelmarDockTileService final : public ZelmarDockTileServiceProtocol,
                                    public std::enable_shared_from_this<ZelmarDockTileService> {
public:
    struct Configuration {
        std::string workerExecutable = {};
        const SandboxLibrary* sandbox = SandboxLibrary::shared();
        std::uint64_t memoryBound = kDockTileWorkerMemoryBound;
        // Seconds of processor time; see `kDockTileWorkerCpuBound`.
        std::uint64_t cpuBound = kDockTileWorkerCpuBound;
        // The worker is the first process of a PID namespace of its own, so that every process
        // started in it ends with the worker, whichever session or process group it moved to. The
        // service needs the right to make one: a user namespace of its own (`isolateNamespaces`).
        bool workerHasOwnPidNamespace = false;
    };

    static constexpr std::size_t kWorkerLogLineCount = 100;
    static constexpr std::size_t kWorkerLogLineLength = 512;
    static constexpr std::size_t kWorkerLogByteCount = 16384;

    static std::shared_ptr<ZelmarDockTileService> create(Configuration configuration);
    explicit ZelmarDockTileService(Configuration configuration) : configuration_(std::move(configuration)) {}
    ~ZelmarDockTileService() override;

    void launch(const std::string& applicationPath, const std::string& accessToken, int output, int diagnostics,
                std::function<void(bool)> reply) override;
    void waitForExit(std::function<void(std::int32_t status, bool wasSignalled)> reply) override;
    void stop() override;

    // The terminate step alone, for the end of the connection.
    void terminate();

private:
    struct Exit {
        std::int32_t status = 0;
        bool wasSignalled = false;
    };
    struct State {
        std::optional<pid_t> process;
        std::shared_ptr<UniqueFd> processDescriptor;
        UniqueFd input;
        std::optional<Exit> exit;
        std::function<void(std::int32_t, bool)> exitReply;
        bool used = false;
        bool didRequestTermination = false;
    };

    bool launchWorker(const std::string& applicationPath, const std::string& accessToken, int output, int diagnostics);
    void terminateWorker();
    // Waits for the worker's end on a thread of its own, watching its memory, and then for the end
    // of `log`, its log's relay.
    void watchWorker(pid_t pid, std::shared_ptr<UniqueFd> processDescriptor, std::thread log);
    // Whether a termination killed the worker: its SIGKILL is then the service's own.
    bool didRequestTermination();
    void workerEnded(pid_t pid, Exit exit);

    Configuration configuration_;
    std::mutex mutex_;
    State state_;
};

} // namespace zelmar
