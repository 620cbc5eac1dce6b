/*
 * Narrows what the calling process may do, in layers that later code cannot take off again.
 * applyConfinement drives the sequence through the replaceable ConfinementCalls: privileges and
 * data limit first, then a Landlock ruleset shaped by the kernel's version and filled path by
 * path, and last a seccomp filter that FilterProgram assembles as classic BPF. Landlock denies
 * each handled right that no rule grants, so the rules only ever add permissions.
 * isolateNamespaces is a separate step that applyConfinement does not call. Failures come back as
 * values carrying the system's error.
 */
#include "docktile/shared/dock_tile_confinement.h"

#include "foundation/unique_fd.h"

#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <span>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

namespace zelmar {

namespace {

// The kernel's Landlock interface, spelled here because the system headers may predate the rights
// the running kernel offers.
constexpr std::uint32_t kCreateRulesetVersion = 1U << 0;
constexpr int kRulePathBeneath = 1;

// The bit positions are the kernel's own and must match its interface exactly.
constexpr std::uint64_t kExecute = 1ULL << 0;
constexpr std::uint64_t kWriteFile = 1ULL << 1;
constexpr std::uint64_t kReadFile = 1ULL << 2;
constexpr std::uint64_t kReadDir = 1ULL << 3;
constexpr std::uint64_t kRefer = 1ULL << 13;
constexpr std::uint64_t kTruncate = 1ULL << 14;
constexpr std::uint64_t kIoctlDev = 1ULL << 15;
// Execute to make-symlink: the rights of the first Landlock version.
constexpr std::uint64_t kFirstVersionRights = (1ULL << 13) - 1;
// The rights that make sense on a single file; allow cuts a rule down to these when its path is
// not a directory.
constexpr std::uint64_t kFileOnlyRights = kExecute | kWriteFile | kReadFile | kTruncate | kIoctlDev;

// Network and scope rights each count from bit 0 again, because each group goes into its own field
// of RulesetAttributes.
constexpr std::uint64_t kNetBindTcp = 1ULL << 0;
constexpr std::uint64_t kNetConnectTcp = 1ULL << 1;
constexpr std::uint64_t kScopeAbstractUnixSocket = 1ULL << 0;
constexpr std::uint64_t kScopeSignal = 1ULL << 1;

// Passed to the kernel as raw memory, so the order and width of the fields are fixed. A right set
// here is denied everywhere unless a rule grants it.
struct RulesetAttributes {
    std::uint64_t handledAccessFs = 0;
    std::uint64_t handledAccessNet = 0;
    std::uint64_t scoped = 0;
};

// Packed as the kernel declares it: 12 bytes, with no padding after the descriptor.
struct __attribute__((packed)) PathBeneathAttributes {
    std::uint64_t allowedAccess = 0;
    std::int32_t parentFd = -1;
};

// Reads errno as the failed call left it, so nothing that could change it may run between that
// call and this one. The error appears as a number.
DockTileFailure refusal(const std::string& what) {
    return DockTileFailure{"Could not confine the Dock tile process: " + what + ": " + std::to_string(errno)};
}

// Asks only for rights the running version knows, because the kernel rejects a ruleset that names
// an unknown one. Version 3, for example, gets bits 0 to 14: the first thirteen, refer and
// truncate, but not device ioctl.
std::uint64_t handledFileSystemRights(long version) {
    std::uint64_t rights = kFirstVersionRights;
    if (version >= 2) {
        rights |= kRefer;
    }
    if (version >= 3) {
        rights |= kTruncate;
    }
    if (version >= 5) {
        rights |= kIoctlDev;
    }
    return rights;
}

// Ends the structure after the last field the version defines: 8 bytes below version 4, 16 for
// versions 4 and 5, and 24 from version 6 on.
std::size_t attributesSize(long version) {
    if (version >= 6) {
        return sizeof(RulesetAttributes);
    }
    return version >= 4 ? offsetof(RulesetAttributes, scoped) : offsetof(RulesetAttributes, handledAccessNet);
}

// Adds one path; a path that does not exist needs no rule.
Expected<void, DockTileFailure> allow(const ConfinementCalls& calls, int ruleset, const std::string& path,
                                      std::uint64_t rights) {
    // O_PATH yields a handle that identifies the file without opening it for reading or writing,
    // which is enough for a rule. The rule outlives the descriptor, which closes on return.
    UniqueFd fd(::open(path.c_str(), O_PATH | O_CLOEXEC));
    if (!fd.isValid()) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return {};
        }
        return unexpected(refusal("cannot open " + path));
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) {
        return unexpected(refusal("cannot inspect " + path));
    }
    PathBeneathAttributes rule;
    // The kernel rejects directory rights on anything that is not a directory. For a regular file,
    // kReadFile | kReadDir therefore becomes kReadFile alone.
    rule.allowedAccess = S_ISDIR(status.st_mode) ? rights : rights & kFileOnlyRights;
    rule.parentFd = fd.get();
    if (calls.addRule(ruleset, kRulePathBeneath, &rule, 0) != 0) {
        return unexpected(refusal("cannot allow " + path));
    }
    return {};
}

#if defined(__x86_64__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_AARCH64;
#else
#error "The system call filter knows no system call numbers for this architecture"
#endif

constexpr std::uint32_t kAllow = SECCOMP_RET_ALLOW;
// The low bits of a seccomp answer carry the errno value, so a refused call fails with EPERM and
// the process goes on.
constexpr std::uint32_t kRefuse = SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA);

// The calls a worker makes, and the C library, Qt's raster painter and the sanitizers under it.
// The names that one architecture lacks (the older forms of newer calls) are left out there.
constexpr int kWorkerCalls[] = {
    // Files and the descriptors it holds.
    __NR_read,
    __NR_write,
    __NR_readv,
    __NR_writev,
    __NR_pread64,
    __NR_pwrite64,
    __NR_lseek,
    __NR_close,
    __NR_openat,
    __NR_newfstatat,
    __NR_fstat,
    __NR_statx,
    __NR_faccessat,
    __NR_faccessat2,
    __NR_readlinkat,
    __NR_getdents64,
    __NR_getcwd,
    __NR_statfs,
    __NR_fstatfs,
    __NR_dup,
    __NR_dup3,
    __NR_pipe2,
    __NR_eventfd2,
#if defined(__NR_open)
    __NR_open,
    __NR_stat,
    __NR_lstat,
    __NR_access,
    __NR_readlink,
    __NR_dup2,
    __NR_pipe,
#endif
    // Memory.
    __NR_mmap,
    __NR_munmap,
    __NR_mremap,
    __NR_mprotect,
    __NR_madvise,
    __NR_brk,
    __NR_msync,
    __NR_mincore,
    __NR_membarrier,
    // Threads and waiting.
    __NR_futex,
    __NR_futex_waitv,
    __NR_set_robust_list,
    __NR_get_robust_list,
    __NR_rseq,
    __NR_set_tid_address,
    __NR_sched_yield,
    __NR_sched_getaffinity,
    __NR_clock_gettime,
    __NR_clock_getres,
    __NR_gettimeofday,
    __NR_nanosleep,
    __NR_clock_nanosleep,
    __NR_timerfd_create,
    __NR_timerfd_settime,
    __NR_timerfd_gettime,
    __NR_ppoll,
    __NR_pselect6,
    __NR_epoll_create1,
    __NR_epoll_ctl,
    __NR_epoll_pwait,
    __NR_epoll_pwait2,
#if defined(__NR_poll)
    __NR_poll,
    __NR_select,
    __NR_epoll_create,
    __NR_epoll_wait,
    __NR_time,
#endif
    // Its own signals.
    __NR_rt_sigaction,
    __NR_rt_sigprocmask,
    __NR_rt_sigreturn,
    __NR_rt_sigpending,
    __NR_rt_sigtimedwait,
    __NR_rt_sigsuspend,
    __NR_sigaltstack,
    __NR_restart_syscall,
    // Facts about itself and the system.
    __NR_getpid,
    __NR_gettid,
    __NR_getppid,
    __NR_getuid,
    __NR_geteuid,
    __NR_getgid,
    __NR_getegid,
    __NR_getresuid,
    __NR_getresgid,
    __NR_getgroups,
    __NR_getpgid,
    __NR_getsid,
    __NR_uname,
    __NR_sysinfo,
    __NR_getrandom,
    __NR_getrusage,
    __NR_getpriority,
#if defined(__NR_getpgrp)
    __NR_getpgrp,
    __NR_getrlimit,
    __NR_arch_prctl,
#endif
    __NR_exit,
    __NR_exit_group,
};

// Clone flags that make something other than a thread of this process.
constexpr std::uint32_t kNamespaceFlags = CLONE_NEWNS | CLONE_NEWCGROUP | CLONE_NEWUTS | CLONE_NEWIPC | CLONE_NEWUSER |
                                          CLONE_NEWPID | CLONE_NEWNET | CLONE_NEWTIME;

// What a worker may ask of prctl: its threads' names and facts about itself. Not, among the rest,
// dropping its parent-death signal, which ends it with its service.
constexpr std::uint32_t kWorkerProcessControls[] = {
    PR_SET_NAME,     PR_GET_NAME,       PR_GET_PDEATHSIG,  PR_GET_DUMPABLE,    PR_GET_SECCOMP,    PR_GET_NO_NEW_PRIVS,
    PR_CAPBSET_READ, PR_GET_TIMERSLACK, PR_SET_TIMERSLACK, PR_GET_THP_DISABLE, PR_GET_TID_ADDRESS};

// Ways of naming another process as the receiver of a descriptor's SIGIO or SIGURG.
constexpr std::uint32_t kSignalOwnerCommands[] = {F_SETOWN, F_SETOWN_EX, F_SETSIG};
// TIOCSTI is listed for another reason: it pushes bytes into a terminal's input as though they had
// been typed there.
constexpr std::uint32_t kSignalOwnerRequests[] = {FIOSETOWN, SIOCSPGRP, TIOCSTI};

// Builds the filter as a list of instructions that runs from the top for each system call. The
// constructor leaves the call number loaded, and each rule either answers or skips past its own
// end with that number still loaded, so rules can follow one another freely. The first rule
// matching a call decides it. Jump distances count the instructions to skip, so adding one inside
// a rule means recounting them.
class FilterProgram {
public:
    FilterProgram() {
        // Another architecture's numbering (or x32 on x86-64) ends the process outright, so that no
        // call is reached under a different number.
        load(offsetof(seccomp_data, arch));
        // A match skips the kill that follows; anything else falls into it.
        jump(BPF_JEQ, kArchitecture, 1, 0);
        answer(SECCOMP_RET_KILL_PROCESS);
        load(offsetof(seccomp_data, nr));
#if defined(__x86_64__)
        jump(BPF_JGE, __X32_SYSCALL_BIT, 0, 1);
        answer(SECCOMP_RET_KILL_PROCESS);
#endif
    }

    // `call` answers `action`.
    void answerCall(int call, std::uint32_t action) {
        // On a match the next instruction answers; otherwise one is skipped and the next rule
        // begins.
        jump(BPF_JEQ, static_cast<std::uint32_t>(call), 0, 1);
        answer(action);
    }
    // `call` is allowed when the low word of its argument `index` is one of `values` (or, with
    // `allowListed` false, is none of them), and refused otherwise.
    void checkArgument(int call, unsigned index, std::span<const std::uint32_t> values, bool allowListed) {
        const auto count = static_cast<std::uint8_t>(values.size());
        // Another call skips the whole rule: one load, `count` comparisons and two answers, hence
        // count + 3. That distance must fit in eight bits, which limits a list to 252 values.
        jump(BPF_JEQ, static_cast<std::uint32_t>(call), 0, static_cast<std::uint8_t>(count + 3));
        load(argumentOffset(index));
        for (std::uint8_t position = 0; position < count; ++position) {
            // A match jumps over the remaining comparisons and the first answer to reach the
            // second. With two values, the first skips 2 instructions and the second skips 1; when
            // none matches, control falls into the first answer.
            jump(BPF_JEQ, values[position], static_cast<std::uint8_t>(count - position), 0);
        }
        answer(allowListed ? kRefuse : kAllow);
        answer(allowListed ? kAllow : kRefuse);
    }
    // A clone that makes a thread of this process and nothing else.
    void allowThreadsOnly(int call) {
        // Loading the argument overwrites the call number, which is harmless because each path
        // from there ends in an answer. Without CLONE_THREAD the jump of 2 lands on the refusal;
        // with it, a namespace flag skips the allowance and lands there too.
        jump(BPF_JEQ, static_cast<std::uint32_t>(call), 0, 5);
        load(argumentOffset(0));
        jump(BPF_JSET, CLONE_THREAD, 0, 2);
        jump(BPF_JSET, kNamespaceFlags, 1, 0);
        answer(kAllow);
        answer(kRefuse);
    }

    // Appends the default for calls no rule answered, so this must come last and only once. TSYNC
    // puts the filter on all threads of the process; a positive result names a thread that could
    // not be brought along, so only 0 is success.
    int install(std::uint32_t otherwise) {
        answer(otherwise);
        sock_fprog filter{static_cast<unsigned short>(program_.size()), program_.data()};
        return static_cast<int>(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &filter));
    }

private:
    // The low word of a 64-bit argument (the kernel reads these arguments as 32-bit values).
    static std::uint32_t argumentOffset(unsigned index) {
        // The arguments start at byte 16 and take 8 bytes each, so argument 1 is at 24. On a
        // big-endian machine the low word is the second half, 4 bytes further on.
        return static_cast<std::uint32_t>(offsetof(seccomp_data, args) + index * sizeof(std::uint64_t)) +
               (std::endian::native == std::endian::little ? 0 : 4);
    }
    void load(std::uint32_t offset) {
        program_.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offset));
    }
    void jump(std::uint16_t test, std::uint32_t value, std::uint8_t ifTrue, std::uint8_t ifFalse) {
        program_.push_back(BPF_JUMP(static_cast<std::uint16_t>(BPF_JMP | test | BPF_K), value, ifTrue, ifFalse));
    }
    void answer(std::uint32_t action) {
        program_.push_back(BPF_STMT(BPF_RET | BPF_K, action));
    }

    std::vector<sock_filter> program_;
};

// Two opposite shapes: noNewSockets lists what is refused and allows the rest, while the worker's
// policy lists what is allowed and refuses the rest.
int installFilter(SystemCallPolicy policy) {
    FilterProgram filter;
    if (policy == SystemCallPolicy::noNewSockets) {
        // io_uring can create sockets without the socket call being made, so refusing socket alone
        // would not be enough.
        for (const int call :
             {__NR_socket, __NR_socketpair, __NR_io_uring_setup, __NR_io_uring_enter, __NR_io_uring_register}) {
            filter.answerCall(call, kRefuse);
        }
        return filter.install(kAllow);
    }
    // These are allowed whatever their arguments. A call checked further down must stay out of
    // this list, since the earlier rule would win and its check would never run.
    for (const int call : kWorkerCalls) {
        filter.answerCall(call, kAllow);
    }
    // clone3 takes its flags through a pointer, and a filter cannot read the memory behind it;
    // clone has them in a register, where they can be checked.
    filter.answerCall(__NR_clone3, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA));
    filter.allowThreadsOnly(__NR_clone);
    // The process number is fixed into the filter here, so this must run in the very process being
    // confined. Zero and negative targets of kill, which address groups of processes, do not match
    // and are refused.
    const std::uint32_t self[] = {static_cast<std::uint32_t>(::getpid())};
    // prlimit64 takes 0 to mean the caller itself.
    const std::uint32_t selfOrZero[] = {0, self[0]};
    filter.checkArgument(__NR_kill, 0, self, true);
    filter.checkArgument(__NR_tgkill, 0, self, true);
    filter.checkArgument(__NR_prlimit64, 0, selfOrZero, true);
    filter.checkArgument(__NR_prctl, 0, kWorkerProcessControls, true);
    // These two refuse only the listed commands and allow the others, the reverse of the checks
    // above.
    filter.checkArgument(__NR_fcntl, 1, kSignalOwnerCommands, false);
    filter.checkArgument(__NR_ioctl, 1, kSignalOwnerRequests, false);
    return filter.install(kRefuse);
}

} // namespace

// The members are plain function pointers, so these lambdas cannot capture anything. The
// initialisers must keep the order in which the members are declared.
ConfinementCalls ConfinementCalls::system() {
    return ConfinementCalls{
        .setNoNewPrivileges = [] { return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0); },
        .createRuleset = [](const void* attributes, std::size_t size, std::uint32_t flags) -> long {
            return ::syscall(SYS_landlock_create_ruleset, attributes, size, flags);
        },
        .addRule = [](int ruleset, int type, const void* attribute, std::uint32_t flags) -> long {
            return ::syscall(SYS_landlock_add_rule, ruleset, type, attribute, flags);
        },
        .restrictSelf = [](int ruleset, std::uint32_t flags) -> long {
            return ::syscall(SYS_landlock_restrict_self, ruleset, flags);
        },
        .installSystemCallFilter = &installFilter,
        .limitData =
            [](std::uint64_t bytes) {
                // With the hard limit lowered too, an unprivileged process cannot raise the soft
                // one again.
                const rlimit limit{bytes, bytes};
                return ::setrlimit(RLIMIT_DATA, &limit);
            },
    };
}

// Not every system has all of these; allow passes over the missing ones. The last entry is a file,
// so its rule loses the directory rights.
std::vector<std::string> systemLibraryPaths() {
    return {"/lib", "/lib64", "/usr/lib", "/usr/lib64", "/usr/local/lib", "/etc/ld.so.cache"};
}

// Stops at the first failure and leaves the steps already taken in force, since they cannot be
// undone. Landlock binds the calling thread and what it starts later, so call this while the
// process has a single thread.
Expected<void, DockTileFailure> applyConfinement(const ConfinementRules& rules, const ConfinementCalls& calls) {
    // Comes first because, without administrative privilege, the kernel accepts neither a Landlock
    // domain nor a seccomp filter until this is set.
    if (calls.setNoNewPrivileges() != 0) {
        return unexpected(refusal("no new privileges"));
    }
    if (rules.dataLimit && calls.limitData(*rules.dataLimit) != 0) {
        return unexpected(refusal("cannot limit its data"));
    }
    // With no attributes and this flag the call creates nothing and returns the interface version,
    // or -1 where Landlock is missing or disabled.
    const long version = calls.createRuleset(nullptr, 0, kCreateRulesetVersion);
    if (version < 1) {
        return unexpected(refusal("Landlock is unavailable"));
    }
    RulesetAttributes attributes;
    attributes.handledAccessFs = handledFileSystemRights(version);
    if (version >= 4) {
        // No network rule is added later, so handling these two rights refuses every TCP bind and
        // connect.
        attributes.handledAccessNet = kNetBindTcp | kNetConnectTcp;
    }
    if (version >= 6) {
        attributes.scoped = kScopeAbstractUnixSocket | kScopeSignal;
    }
    UniqueFd ruleset(static_cast<int>(calls.createRuleset(&attributes, attributesSize(version), 0)));
    if (!ruleset.isValid()) {
        return unexpected(refusal("cannot create the Landlock rules"));
    }
    // The paths are opened while the process can still reach them; nothing is enforced until
    // restrictSelf. A path named in several lists gets the union of their rights.
    for (const std::string& path : rules.readablePaths) {
        if (auto allowed = allow(calls, ruleset.get(), path, kReadFile | kReadDir); !allowed) {
            return allowed;
        }
    }
    for (const std::string& path : rules.executablePaths) {
        if (auto allowed = allow(calls, ruleset.get(), path, kReadFile | kReadDir | kExecute); !allowed) {
            return allowed;
        }
    }
    for (const std::string& path : rules.writableFiles) {
        if (auto allowed = allow(calls, ruleset.get(), path, kReadFile | kWriteFile); !allowed) {
            return allowed;
        }
    }
    if (calls.restrictSelf(ruleset.get(), 0) != 0) {
        return unexpected(refusal("cannot enforce the Landlock rules"));
    }
    // Last, since the worker's filter refuses the calls that set up the rest.
    if (calls.installSystemCallFilter(rules.systemCalls) != 0) {
        return unexpected(refusal("the system call filter is unavailable"));
    }
    return {};
}

// Returns an error either before anything has changed, when unshare is refused, or after the move,
// when a mapping cannot be written.
Expected<void, std::string> isolateNamespaces() {
    // Read before unshare: inside the new namespace, until a mapping exists, these calls would
    // report the overflow identity instead.
    const uid_t user = ::geteuid();
    const gid_t group = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
        return unexpected("the kernel refuses a user namespace of its own: " + std::string(std::strerror(errno)));
    }
    // The namespace's only user and group are this process's own, so that it keeps its identity
    // and its files their owner.
    const auto write = [](const char* file, const std::string& text) {
        // The kernel takes a mapping in a single write, so a short count is a failure and is not
        // continued.
        UniqueFd fd(::open(file, O_WRONLY | O_CLOEXEC));
        return fd.isValid() && ::write(fd.get(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
    };
    // Each map line is inside id, outside id and count: user 1000 gives "1000 1000 1". setgroups
    // must be denied before gid_map, or the kernel refuses the group mapping to an unprivileged
    // process.
    if (!write("/proc/self/uid_map", std::to_string(user) + " " + std::to_string(user) + " 1\n") ||
        !write("/proc/self/setgroups", "deny") ||
        !write("/proc/self/gid_map", std::to_string(group) + " " + std::to_string(group) + " 1\n")) {
        // The process is already in its new namespaces at this point, unlike after the refusal
        // above.
        return unexpected("its user namespace could not map its user: " + std::string(std::strerror(errno)));
    }
    return {};
}

} // namespace zelmar
