#pragma once

// The confinement the Dock-tile service and its worker put themselves in, because the worker runs
// code from other applications' bundles. Once applied it holds for the process and everything it
// starts; it cannot be lifted.
//
// - No new privileges (PR_SET_NO_NEW_PRIVS): set-user-id programs and file capabilities give nothing.
// - A seccomp filter makes socket(2) fail with EACCES: no network and no new local sockets.
//   Descriptors the process already holds keep working.
// - Landlock: every file-system right the kernel knows is handled, and only reading (and, where
//   given, executing) beneath the rules' paths is allowed, and writing only to the files named
//   writable: no file is created, renamed or removed anywhere. Where the kernel handles TCP (Landlock 4 and later),
//   binding and connecting are refused as well; where it scopes (6 and later), abstract sockets and signals to
//   processes outside the domain are refused.
//
// What it is not: descriptors opened before the call (standard input, output and error, the
// service's connection) stay usable; reading the allowed paths is allowed to any code in the process;
// CPU and memory are not limited.
//
// `applyConfinement` refuses with the reason when any step cannot be established: a process that
// is only partly confined is never reported as confined. `ConfinementCalls` are the system calls,
// replaceable so that the refusals can be tested.

#include "docktile/shared/dock_tile_failure.h"

#include "foundation/expected.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zelmar {

struct ConfinementCalls {
    int (*setNoNewPrivileges)();
    // landlock_create_ruleset(attr, size, flags).
    long (*createRuleset)(const void* attributes, std::size_t size, std::uint32_t flags);
    long (*addRule)(int ruleset, int type, const void* attribute, std::uint32_t flags);
    long (*restrictSelf)(int ruleset, std::uint32_t flags);
    // Installs the socket filter; 0 on success, -1 with errno.
    int (*installSocketFilter)();

    static ConfinementCalls system();
};

struct ConfinementRules {
    // Read-only, with directory listing.
    std::vector<std::string> readablePaths = {};
    // Readable and executable (the programs and libraries a process may still start or load).
    std::vector<std::string> executablePaths = {};
    // Files that may be opened for writing, such as the null device; nothing may be created.
    std::vector<std::string> writableFiles = {};
};

// The system's library and configuration folders that a dynamically linked program reads.
std::vector<std::string> systemLibraryPaths();

Expected<void, DockTileFailure> applyConfinement(const ConfinementRules& rules,
                                                 const ConfinementCalls& calls = ConfinementCalls::system());

} // namespace zelmar
