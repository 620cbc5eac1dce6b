// ZelmarVek as started: a launcher that needs nothing but the C library. Loading the program
// itself (Qt and everything above it) takes tens of milliseconds, and a quit signal in that time
// would end it by the signal's default action, before any handler could exist. So the launcher
// holds the program's signals first, before anything else of the process runs, and only then
// loads the program from the bundle (Contents/Frameworks/ZelmarVek.so) and runs its entry. A
// signal from the first moment on waits for the program's handler and ends in its ordinary quit.
//
// The process stays this executable: the bundle and its signature are found from it as before. It
// uses the C library alone, so that nothing but that is loaded before the signals are held.

#include "app/held_signals.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {

void holdSignalsFirst(int, char**, char**) {
    zelmar::app::holdProgramSignals();
}

// The executable's pre-initialisers run before the constructors of every library it loaded.
[[gnu::section(".preinit_array"), gnu::used]] void (*const kHoldSignalsFirst)(int, char**, char**) = holdSignalsFirst;

constexpr char kProgram[] = "../Frameworks/ZelmarVek.so";

// The program beside this executable in the bundle; false when its path cannot be told.
bool programPath(char (&path)[PATH_MAX]) {
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) {
        return false;
    }
    char* folderEnd = static_cast<char*>(::memrchr(path, '/', static_cast<std::size_t>(length))) + 1;
    const auto room = static_cast<std::size_t>(path + sizeof path - folderEnd);
    return std::snprintf(folderEnd, room, "%s", kProgram) < static_cast<int>(room);
}

} // namespace

int main(int argc, char** argv) {
    char program[PATH_MAX];
    if (!programPath(program)) {
        std::fprintf(stderr, "ZelmarVek: could not find the program beside /proc/self/exe\n");
        return 1;
    }
    void* loaded = ::dlopen(program, RTLD_NOW | RTLD_LOCAL);
    if (loaded == nullptr) {
        std::fprintf(stderr, "ZelmarVek: could not load the program: %s\n", ::dlerror());
        return 1;
    }
    using Entry = int (*)(int, char**);
    const auto entry = reinterpret_cast<Entry>(::dlsym(loaded, "zelmarVekMain"));
    if (entry == nullptr) {
        std::fprintf(stderr, "ZelmarVek: %s has no entry: %s\n", program, ::dlerror());
        return 1;
    }
    return entry(argc, argv);
}
