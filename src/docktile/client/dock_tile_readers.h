#pragma once

// The two readers of a Dock-tile session's pipes, both fed by readability callbacks on background
// threads, one read of at most 64 KiB per callback.
//
// DockTileOutputReader reads the frame pipe without blocking, decodes it and publishes each update
// on its stream. A read error or a decoder failure ends the session through the lifecycle with
// `invalidOutput` and ends the stream with that failure; the updates of the failing chunk are not
// published. After the end of the stream, a failure or `close`, a late callback does nothing.
//
// DockTileDiagnosticReader reads the diagnostics pipe without blocking and keeps its last 16 KiB.
// Nothing it meets ends the session. `drain` makes the last read, closes the pipe and gives the
// text (with a marker line when earlier bytes were dropped, invalid UTF-8 replaced); later drains
// give the same text without reading.
//
// Both hold their readability watch; their callbacks hold them weakly.

#include "docktile/client/dock_tile_session_lifecycle.h"
#include "docktile/client/dock_tile_update_stream.h"
#include "docktile/client/readability_source.h"
#include "docktile/shared/dock_tile_frame.h"
#include "foundation/unique_fd.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/bytes.h"
#include "foundation/expected.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace zelmar {

class DockTileOutputReader : public std::enable_shared_from_this<DockTileOutputReader> {
public:
    DockTileOutputReader(UniqueFd handle, std::shared_ptr<DockTileSessionLifecycle> lifecycle,
                         ReadabilitySource& readability, const Clock& clock);

    Expected<void, DockTileFailure> start();
    void readAvailable();
    void close();

    const std::shared_ptr<DockTileUpdateStream>& stream() const { return stream_; }

private:
    void removeWatch();

    UniqueFd handle_;
    const std::shared_ptr<DockTileSessionLifecycle> lifecycle_;
    ReadabilitySource& readability_;
    const Clock& clock_;
    const std::shared_ptr<DockTileUpdateStream> stream_ = std::make_shared<DockTileUpdateStream>();
    std::mutex mutex_;
    std::optional<DockTileFrameDecoder> decoder_{DockTileFrameDecoder()};
    std::mutex watchMutex_;
    std::unique_ptr<ReadabilityWatch> watch_;
};

class DockTileDiagnosticReader : public std::enable_shared_from_this<DockTileDiagnosticReader> {
public:
    static constexpr std::size_t kTailLimit = 16384;

    struct State {
        Bytes tail;
        bool wasTruncated = false;
        bool didStart = false;
        bool isClosed = false;
    };

    DockTileDiagnosticReader(UniqueFd handle, ReadabilitySource& readability);

    Expected<void, DockTileFailure> start();
    // Take the lock first: both run under it.
    void readAvailable();
    std::string drain();
    std::mutex& lock() { return mutex_; }

    // Takes the lock.
    std::string lockedDrain();

private:
    void removeWatch();

    UniqueFd handle_;
    ReadabilitySource& readability_;
    std::mutex mutex_;
    State state_;
    std::unique_ptr<ReadabilityWatch> watch_;
};

// Sets `fd` nonblocking; the errno on failure.
int setNonblocking(int fd);

} // namespace zelmar
