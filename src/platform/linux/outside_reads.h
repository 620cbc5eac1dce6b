#pragma once

// Outside reads: reads of a file that may lie on a file system that hangs (a FUSE or network
// folder), made so that they hold their caller no longer than a deadline. The Linux facilities make
// every read of a file outside the program's own through `readWithin`.
//
// - The read runs as an outside call (foundation/async/executors/outside_calls.h); one that has not
//   answered by the deadline is given up and `unanswered` answered in its place.
// - A read of a path a `ReadsInPlace` of this thread names (found on a disk) is made in place.
// - A read given up is remembered, for the whole process, until it returns: while it waits, a read
//   of its path or of anything below it answers `unanswered` at once, as it would only wait at the
//   same place. The first give-up of a path is logged.
// - On the main thread a read waits at most `kMainThreadReadWait`, whatever its deadline: the main
//   thread answers the user, and a file system that has not answered within it is taken as one
//   that hangs. The read goes on off the main thread; once it returned, its path is read again.
// - Writes (`writeWithin`) are made the same way and share that memory: while a read or a write of
//   a path waits given up, the others of it fail at once, so no newer write lands before an older
//   one that hangs. A write given up on before its rename replaces nothing (`givenUpReplacesNothing`):
//   its caller was told it failed, and the file in place stays as it was.
// Safe from any thread.

#include "foundation/async/executors/outside_calls.h"
#include "foundation/atomic_file.h"
#include "foundation/error.h"
#include "platform/files/reads_in_place.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace zelmar::platform::linux_host {

// How long a read made on the main thread waits for a file system: far past what a local disk takes
// even on a machine loaded by other work (the read waits for a worker thread to be scheduled too, and
// a read given up shows the user's item as missing), and short enough that a folder that hangs holds
// the main thread once, briefly, rather than for a whole deadline.
inline constexpr std::chrono::milliseconds kMainThreadReadWait{1000};

namespace detail {

// One read of a path, as the memory of given-up reads tracks it.
struct OutsideRead;

// Whether a given-up read of `path` or of a folder above it still waits.
bool isHungAt(const std::string& path);
std::shared_ptr<OutsideRead> beginOutsideRead(const std::string& path);
// Called once a read given up on returned.
void outsideReadReturned(OutsideRead& read);
// Called by the caller that stops waiting: the path is hung until the read returns.
void giveUpOutsideRead(OutsideRead& read, std::chrono::milliseconds waited);
// How long a read made on this thread with `deadline` waits.
std::chrono::milliseconds readWait(std::chrono::milliseconds deadline);

} // namespace detail

// The error of a read made on this thread with `deadline` that was given up: it names the wait the
// read had, the main thread's shorter one there.
Error unansweredRead(std::chrono::milliseconds deadline);
// The same of a write, saying that the file could not be written.
Error unansweredWrite(std::chrono::milliseconds deadline);

// `options` for an atomic write made within `writeWithin`: once its caller gave up, it leaves the
// file as it was and removes its own temporary file.
AtomicWriteOptions givenUpReplacesNothing(AtomicWriteOptions options = {});

// `call`, a read of `path`, answered within `deadline` (or less, see above), else `unanswered`.
// The call must hold what it uses by value: it may outlive its caller. What a read given up on
// answers once it returned goes to `late` (outside_calls.h), before its path is read again.
template <class Call, class Late = std::nullptr_t>
auto readWithin(const std::string& path, std::chrono::milliseconds deadline, Call call, decltype(call()) unanswered,
                Late late = nullptr) -> decltype(call()) {
    using Result = decltype(call());
    std::string hungPath = path;
    while (hungPath.size() > 1 && hungPath.back() == '/') {
        hungPath.pop_back();
    }
    if (detail::isHungAt(hungPath)) {
        return unanswered;
    }
    if (platform::ReadsInPlace::covers(hungPath)) {
        return call();
    }
    std::shared_ptr<detail::OutsideRead> read = detail::beginOutsideRead(hungPath);
    const std::chrono::milliseconds wait = detail::readWait(deadline);
    auto answer =
        callWithin(std::move(call), wait, [read, late = std::move(late)](std::optional<Result> value) mutable {
            if constexpr (!std::is_same_v<Late, std::nullptr_t>) {
                if (value) {
                    late(std::move(*value));
                }
            }
            detail::outsideReadReturned(*read);
        });
    if (!answer) {
        detail::giveUpOutsideRead(*read, wait);
        return unanswered;
    }
    return std::move(*answer);
}

// `call`, a write of `path` (a change of it or of what it holds), within `deadline` as `readWithin`
// makes a read, else `unanswered`.
template <class Call>
auto writeWithin(const std::string& path, std::chrono::milliseconds deadline, Call call, decltype(call()) unanswered)
    -> decltype(call()) {
    return readWithin(path, deadline, std::move(call), std::move(unanswered));
}

} // namespace zelmar::platform::linux_host
