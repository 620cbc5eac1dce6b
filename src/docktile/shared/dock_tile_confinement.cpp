#include "docktile/shared/dock_tile_confinement.h"

#include "foundation/unique_fd.h"

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zelmar {

namespace {

// The kernel's Landlock interface, spelled here because the system headers may predate the rights
// the running kernel offers.
constexpr std::uint32_t kCreateRulesetVersion = 1U << 0;
constexpr int kRulePathBeneath = 1;

constexpr std::uint64_t kExecute = 1ULL << 0;
constexpr std::uint64_t kWriteFile = 1ULL << 1;
constexpr std::uint64_t kReadFile = 1ULL << 2;
constexpr std::uint64_t kReadDir = 1ULL << 3;
constexpr std::uint64_t kRefer = 1ULL << 13;
constexpr std::uint64_t kTruncate = 1ULL << 14;
constexpr std::uint64_t kIoctlDev = 1ULL << 15;
// Execute to make-symlink: the rights of the first Landlock version.
constexpr std::uint64_t kFirstVersionRights = (1ULL << 13) - 1;
constexpr std::uint64_t kFileOnlyRights = kExecute | kWriteFile | kReadFile | kTruncate | kIoctlDev;

constexpr std::uint64_t kNetBindTcp = 1ULL << 0;
constexpr std::uint64_t kNetConnectTcp = 1ULL << 1;
constexpr std::uint64_t kScopeAbstractUnixSocket = 1ULL << 0;
constexpr std::uint64_t kScopeSignal = 1ULL << 1;

struct RulesetAttributes {
    std::uint64_t handledAccessFs = 0;
    std::uint64_t handledAccessNet = 0;
    std::uint64_t scoped = 0;
};

struct __attribute__((packed)) PathBeneathAttributes {
    std::uint64_t allowedAccess = 0;
    std::int32_t parentFd = -1;
};

DockTileFailure refusal(const std::string& what) {
    return DockTileFailure{"Could not confine the Dock tile process: " + what + ": " + std::to_string(errno)};
}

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

std::size_t attributesSize(long version) {
    if (version >= 6) {
        return sizeof(RulesetAttributes);
    }
    return version >= 4 ? offsetof(RulesetAttributes, scoped) : offsetof(RulesetAttributes, handledAccessNet);
}

// Adds one path; a path that does not exist needs no rule.
Expected<void, DockTileFailure> allow(const ConfinementCalls& calls, int ruleset, const std::string& path,
                                      std::uint64_t rights) {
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
    rule.allowedAccess = S_ISDIR(status.st_mode) ? rights : rights & kFileOnlyRights;
    rule.parentFd = fd.get();
    if (calls.addRule(ruleset, kRulePathBeneath, &rule, 0) != 0) {
        return unexpected(refusal("cannot allow " + path));
    }
    return {};
}

int installSeccompSocketFilter() {
#if defined(__x86_64__)
    constexpr std::uint32_t architecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr std::uint32_t architecture = AUDIT_ARCH_AARCH64;
#else
#error "The socket filter knows no system call numbers for this architecture"
#endif
    // Another architecture's numbering (or x32 on x86-64) is refused outright, so that socket(2)
    // cannot be reached under a different number.
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, architecture, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
#if defined(__x86_64__)
        BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0x40000000U, 2, 0),
#else
        BPF_JUMP(BPF_JMP | BPF_JA, 0, 0, 0),
#endif
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_socket, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EACCES & SECCOMP_RET_DATA)),
    };
    sock_fprog filter{static_cast<unsigned short>(sizeof(program) / sizeof(program[0])), program};
    return static_cast<int>(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter));
}

} // namespace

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
        .installSocketFilter = &installSeccompSocketFilter,
    };
}

std::vector<std::string> systemLibraryPaths() {
    return {"/lib", "/lib64", "/usr/lib", "/usr/lib64", "/usr/local/lib", "/etc/ld.so.cache"};
}

Expected<void, DockTileFailure> applyConfinement(const ConfinementRules& rules, const ConfinementCalls& calls) {
    if (calls.setNoNewPrivileges() != 0) {
        return unexpected(refusal("no new privileges"));
    }
    if (calls.installSocketFilter() != 0) {
        return unexpected(refusal("the socket filter is unavailable"));
    }
    const long version = calls.createRuleset(nullptr, 0, kCreateRulesetVersion);
    if (version < 1) {
        return unexpected(refusal("Landlock is unavailable"));
    }
    RulesetAttributes attributes;
    attributes.handledAccessFs = handledFileSystemRights(version);
    if (version >= 4) {
        attributes.handledAccessNet = kNetBindTcp | kNetConnectTcp;
    }
    if (version >= 6) {
        attributes.scoped = kScopeAbstractUnixSocket | kScopeSignal;
    }
    UniqueFd ruleset(static_cast<int>(calls.createRuleset(&attributes, attributesSize(version), 0)));
    if (!ruleset.isValid()) {
        return unexpected(refusal("cannot create the Landlock rules"));
    }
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
    return {};
}

} // namespace zelmar
