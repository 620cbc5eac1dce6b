#pragma once

// Loose threads: threads that no owner joins. One waits on something outside the program (a child
// process, a socket) and ends when that ends; another's last owner was the thread itself, which
// lets go of it from its own run. Neither is detached: each is joined once it has ended, so that
// none is still ending when the process exits (a leak check that stops the world while a thread
// ends fails, and the quit goes unchecked).
//
// - `startLooseThread` runs a body on a thread of its own; the threads of bodies that returned are
//   joined by the next start and by `joinLooseThreads`.
// - `leaveToBeJoined`, called on a thread in place of detaching it, keeps the thread to be joined
//   by `joinLooseThreads` (its end is near: it lets go of itself on its way out).
// - `joinLooseThreads` (the program calls it once its queues have stopped, before it returns from
//   main) joins every thread handed over and waits up to `bound` for the started ones still
//   running to end, joining them as they do. It answers how many were still running; those run on.

#include <chrono>
#include <cstddef>
#include <functional>
#include <thread>

namespace zelmar {

void startLooseThread(std::function<void()> body);

namespace detail {

// On the thread itself, in place of `thread.detach()`.
void leaveToBeJoined(std::thread thread);

std::size_t joinLooseThreads(std::chrono::milliseconds bound);

} // namespace detail

} // namespace zelmar
