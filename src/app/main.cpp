// ZelmarVek as started: a launcher that needs nothing but the C library. Loading the program
// itself (Qt and everything above it) takes tens of milliseconds, and a quit signal in that time
// would end it by the signal's default action, before any handler could exist. So the launcher
// holds the program's signals first, before anything else of the process runs, and only then
// loads the program from the bundle (Contents/Frameworks/ZelmarVek.so) and runs its entry. A
// signal from the first moment on waits for the program's handler and ends in its ordinary quit.
//
// The process stays this executable: the bundle and its signature are found from it as before.

#include "app/held_signals.h"

#include <climits>
#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

void holdSignalsFirst(int, char**, char**) {
    zelmar::app::holdProgramSignals();
}

// The executable's pre-initialisers run before the constructors of every library it loaded.
[[gnu::section(".preinit_array"), gnu::used]] void (*const kHoldSignalsFirst)(int, char**, char**) = holdSignalsFirst;

// The folder this executable is in, with its final slash; empty when it cannot be told.
std::string executableFolder() {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return {};
    }
    const std::string executable(path, static_cast<std::size_t>(length));
    return executable.substr(0, executable.rfind('/') + 1);
}

} // namespace

int main(int argc, char** argv) {
    const std::string program = executableFolder() + "../Frameworks/ZelmarVek.so";
    void* loaded = ::dlopen(program.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (loaded == nullptr) {
        std::fprintf(stderr, "ZelmarVek: could not load the program: %s\n", ::dlerror());
        return 1;
    }
    using Entry = int (*)(int, char**);
    const auto entry = reinterpret_cast<Entry>(::dlsym(loaded, "zelmarVekMain"));
    if (entry == nullptr) {
        std::fprintf(stderr, "ZelmarVek: %s has no entry: %s\n", program.c_str(), ::dlerror());
        return 1;
    }
    return entry(argc, argv);
}
