#pragma once

// Which thread is "main". Main-only types assert it in debug builds with ZELMAR_ASSERT_MAIN().
// The main executor claims the thread that runs it; until one does, the first thread that asks is
// taken as main, so single-threaded tests need no set-up.

#include <thread>

namespace zelmar {

void setMainThread(std::thread::id id = std::this_thread::get_id());
bool onMainThread();

// Reports a broken main-thread rule. Aborts in debug builds.
void mainThreadViolation(const char* where);

} // namespace zelmar

#ifdef NDEBUG
#define ZELMAR_ASSERT_MAIN() ((void)0)
#else
#define ZELMAR_ASSERT_MAIN() ((::zelmar::onMainThread()) ? (void)0 : ::zelmar::mainThreadViolation(__func__))
#endif
