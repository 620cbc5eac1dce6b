#pragma once

// The confinement the Dock-tile service and its worker put themselves in, because the worker runs
// code from other applications' bundles. Once applied it holds for the process and everything it
// starts; it cannot be lifted.
//
// - No new privileges (PR_SET_NO_NEW_PRIVS): set-user-id programs and file capabilities give nothing.
// - A seccomp filter (`SystemCallPolicy`) for every thread of the process. A system call of another
//   architecture's numbering (or x32's) ends the process. Descriptors the process already holds
//   keep working.
// - Landlock: every file-system right the kernel knows is handled, and only reading (and, where
//   given, executing) beneath the rules' paths is allowed, and writing only to the files named
//   writable: no file is created, renamed or removed anywhere. Where the kernel handles TCP (Landlock 4 and later),
//   binding and connecting are refused as well; where it scopes (6 and later), abstract sockets and signals to
//   processes outside the domain are refused.
// - Optionally a data limit (RLIMIT_DATA, soft and hard): private writable mappings past it fail.
//
// What it is not: descriptors opened before the call (standard input, output and error, the
// service's connection) stay usable; reading the allowed paths is allowed to any code in the process;
// CPU time is bounded by the service that starts the worker (`kDockTileWorkerCpuBound`), not here.
//
// `applyConfinement` refuses with the reason when any step cannot be established: a process that
// is only partly confined is never reported as confined. `ConfinementCalls` are the system calls,
// replaceable so that the refusals can be tested.
//
// `isolateNamespaces` moves the calling process, which must have one thread, into a user namespace
// and a network namespace of its own (the user namespace maps only the process's own user and
// group, as themselves), where no interface but a loopback that is down exists and no abstract
// socket of the system can be reached; what it starts shares them. Owning that user namespace, the
// process may then start a process as the first of a PID namespace of its own (clone with
// CLONE_NEWPID): when that one ends, for whatever reason, the kernel ends every process in its
// namespace. It answers the reason when the kernel refuses unprivileged user namespaces, and the
// process then stays where it was.

#include "docktile/shared/dock_tile_failure.h"

#include "foundation/expected.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ZELMAR_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELMAR_ADDRESS_SANITIZER 1
#endif
#endif

namespace zelmar {

// What a worker may use of memory. Its service watches its resident set and ends it past this
// bound, as a hung worker is ended. Outside sanitizer builds the kernel also refuses it data
// mappings past twice the bound, so that no burst between two of the service's looks takes more;
// the sanitizers' shadow memory counts as terabytes of data, so their builds have the watch alone.
inline constexpr std::uint64_t kDockTileWorkerMemoryBound = 512ULL << 20;
// What a worker may use of processor time over its life, in seconds: a tile is drawn now and then,
// so only a plug-in that spins comes near it. Its service starts it with this as its soft CPU limit,
// whose SIGXCPU ends it, and one second more as the hard limit, at which the kernel kills a worker
// that caught or ignored the signal.
inline constexpr std::uint64_t kDockTileWorkerCpuBound = 60;
#if defined(ZELMAR_ADDRESS_SANITIZER)
inline constexpr std::optional<std::uint64_t> kDockTileWorkerDataLimit = std::nullopt;
#else
inline constexpr std::optional<std::uint64_t> kDockTileWorkerDataLimit = 2 * kDockTileWorkerMemoryBound;
#endif

enum class SystemCallPolicy {
    // Everything but making sockets, by socket(2), socketpair(2) or io_uring: the service, which
    // still starts its worker.
    noNewSockets,
    // Only what a worker needs to draw a plug-in's tile (memory, threads, reading files and using
    // the descriptors it holds, time, polling, its own resource limits, signals to itself); every
    // other call fails with EPERM. So: no socket by any route, no io_uring, no new process (clone
    // only with CLONE_THREAD and no namespace; clone3 fails with ENOSYS, so that the C library
    // falls back to clone), no program started (execve, execveat), no memfd, no namespace, no
    // tracing, no signal to another process (kill and tgkill only to itself, no SIGIO owner), and
    // of prctl only thread names and facts about itself (its parent-death signal stays).
    worker,
};

struct ConfinementCalls {
    int (*setNoNewPrivileges)();
    // landlock_create_ruleset(attr, size, flags).
    long (*createRuleset)(const void* attributes, std::size_t size, std::uint32_t flags);
    long (*addRule)(int ruleset, int type, const void* attribute, std::uint32_t flags);
    long (*restrictSelf)(int ruleset, std::uint32_t flags);
    // Installs the filter of `policy`; 0 on success, -1 with errno.
    int (*installSystemCallFilter)(SystemCallPolicy policy);
    // Sets RLIMIT_DATA, soft and hard, to `bytes`; 0 on success, -1 with errno.
    int (*limitData)(std::uint64_t bytes);

    static ConfinementCalls system();
};

struct ConfinementRules {
    // Read-only, with directory listing.
    std::vector<std::string> readablePaths = {};
    // Readable and executable (the programs and libraries a process may still start or load).
    std::vector<std::string> executablePaths = {};
    // Files that may be opened for writing, such as the null device; nothing may be created.
    std::vector<std::string> writableFiles = {};
    SystemCallPolicy systemCalls = SystemCallPolicy::noNewSockets;
    std::optional<std::uint64_t> dataLimit = std::nullopt;
};

// The system's library and configuration folders that a dynamically linked program reads.
std::vector<std::string> systemLibraryPaths();

Expected<void, DockTileFailure> applyConfinement(const ConfinementRules& rules,
                                                 const ConfinementCalls& calls = ConfinementCalls::system());

Expected<void, std::string> isolateNamespaces();

} // namespace zelmar
