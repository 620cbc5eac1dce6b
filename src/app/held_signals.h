#pragma once

// The signals the program takes itself: the quit signals SIGTERM and SIGINT, and SIGUSR1, which
// asks for a report. Until its handler is in place they are held (blocked), never left to their
// default action, which would end the program before it could give anything back. Holding them
// needs no library at all: the launcher (main.cpp) does it before any of the program is loaded.

#include <array>
#include <csignal>
#include <cstdint>
#include <sys/syscall.h>
#include <unistd.h>

namespace zelmar::app {

inline constexpr std::array kHeldSignals = {SIGTERM, SIGINT, SIGUSR1};

// Blocks them on the calling thread, and so on every thread it starts later. Through the system
// call itself, which needs nothing initialised: it runs before any library's constructor, a
// sanitizer's runtime included.
inline void holdProgramSignals() {
    std::uint64_t mask = 0;
    for (const int signalNumber : kHeldSignals) {
        mask |= std::uint64_t{1} << (signalNumber - 1);
    }
    ::syscall(SYS_rt_sigprocmask, SIG_BLOCK, &mask, nullptr, sizeof mask);
}

} // namespace zelmar::app
