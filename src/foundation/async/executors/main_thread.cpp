/*
 * Holds one process-wide thread id under a mutex; a later setMainThread replaces it, and
 * onMainThread compares the caller with it.
 */
#include "foundation/async/executors/main_thread.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace zelmar {
namespace {

std::mutex gMutex;
std::thread::id gMainThread;
bool gMainThreadSet = false;

} // namespace

void setMainThread(std::thread::id id) {
    std::lock_guard lock(gMutex);
    gMainThread = id;
    gMainThreadSet = true;
}

bool onMainThread() {
    // Check and claim share one lock, so of two threads asking first at once, exactly one becomes
    // main.
    std::lock_guard lock(gMutex);
    if (!gMainThreadSet) {
        gMainThread = std::this_thread::get_id();
        gMainThreadSet = true;
    }
    return gMainThread == std::this_thread::get_id();
}

void mainThreadViolation(const char* where) {
    std::fprintf(stderr, "main-thread rule broken in %s\n", where);
    std::abort();
}

} // namespace zelmar
