#include "docktile/client/dock_tile_readers.h"

#include "docktile/client/dock_tile_session_lifecycle.h"

#include "foundation/logging/loggers.h"
#include "foundation/text/lossy_utf8.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zelmar {

namespace {

constexpr const char* kTruncationMarker = "[Earlier Dock tile diagnostics truncated]\n";

} // namespace

int setNonblocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
        return errno;
    }
    return 0;
}

DockTileOutputReader::DockTileOutputReader(UniqueFd handle, std::shared_ptr<DockTileSessionLifecycle> lifecycle,
                                           ReadabilitySource& readability, const Clock& clock)
    : handle_(std::move(handle)), lifecycle_(std::move(lifecycle)), readability_(readability), clock_(clock) {}

Expected<void, DockTileFailure> DockTileOutputReader::start() {
    if (const int error = setNonblocking(handle_.get()); error != 0) {
        return unexpected(
            DockTileFailure{"Could not configure nonblocking Dock tile output: " + std::to_string(error)});
    }
    std::unique_ptr<ReadabilityWatch> watch = readability_.watch(handle_.get(), [weak = weak_from_this()] {
        if (const std::shared_ptr<DockTileOutputReader> self = weak.lock()) {
            self->readAvailable();
        }
    });
    std::lock_guard lock(watchMutex_);
    watch_ = std::move(watch);
    return {};
}

void DockTileOutputReader::readAvailable() {
    std::optional<DockTileFailure> failure;
    bool ended = false;
    {
        std::lock_guard lock(mutex_);
        if (!decoder_) {
            return;
        }
        Bytes buffer(kDockTileReadChunkLimit, 0);
        const ssize_t count = ::read(handle_.get(), buffer.data(), buffer.size());
        if (count < 0) {
            const int error = errno;
            if (error == EINTR || error == EAGAIN || error == EWOULDBLOCK) {
                return;
            }
            failure = DockTileFailure{"Could not read Dock tile artwork: " + std::to_string(error)};
        } else if (count > 0) {
            buffer.resize(static_cast<std::size_t>(count));
            auto updates = decoder_->decode(buffer, clock_.continuousNow());
            if (!updates) {
                failure = updates.error();
            } else {
                for (DockTileIconUpdate& update : *updates) {
                    stream_->yield(std::move(update));
                }
            }
        } else if (Expected<void, DockTileFailure> finished = decoder_->finish(); !finished) {
            failure = finished.error();
        } else {
            decoder_.reset();
            stream_->finish();
            ended = true;
        }
    }
    if (ended) {
        removeWatch();
    }
    if (!failure) {
        return;
    }
    lifecycle_->finish(DockTileSessionLifecycle::Reason::of(DockTileSessionLifecycle::Reason::Kind::invalidOutput),
                       dockTileErrorText(failure->asError()));
    {
        std::lock_guard lock(mutex_);
        decoder_.reset();
    }
    removeWatch();
    stream_->finish(failure);
}

void DockTileOutputReader::close() {
    {
        std::lock_guard lock(mutex_);
        decoder_.reset();
    }
    removeWatch();
    stream_->finish();
    std::lock_guard lock(mutex_);
    if (const int error = handle_.close(); error != 0) {
        Loggers::dockTile.error("Could not close Dock tile output: %{public}s", std::string(std::strerror(error)));
    }
}

void DockTileOutputReader::removeWatch() {
    std::unique_ptr<ReadabilityWatch> watch;
    {
        std::lock_guard lock(watchMutex_);
        watch = std::move(watch_);
    }
}

DockTileDiagnosticReader::DockTileDiagnosticReader(UniqueFd handle, ReadabilitySource& readability)
    : handle_(std::move(handle)), readability_(readability) {}

Expected<void, DockTileFailure> DockTileDiagnosticReader::start() {
    if (const int error = setNonblocking(handle_.get()); error != 0) {
        return unexpected(
            DockTileFailure{"Could not configure nonblocking Dock tile diagnostics: " + std::to_string(error)});
    }
    std::lock_guard lock(mutex_);
    state_.didStart = true;
    watch_ = readability_.watch(handle_.get(), [weak = weak_from_this()] {
        if (const std::shared_ptr<DockTileDiagnosticReader> self = weak.lock()) {
            std::lock_guard lock(self->mutex_);
            self->readAvailable();
        }
    });
    return {};
}

void DockTileDiagnosticReader::readAvailable() {
    if (!state_.didStart || state_.isClosed) {
        return;
    }
    Bytes buffer(kDockTileReadChunkLimit);
    const ssize_t count = ::read(handle_.get(), buffer.data(), buffer.size());
    if (count > 0) {
        state_.tail.insert(state_.tail.end(), buffer.begin(), buffer.begin() + count);
        if (state_.tail.size() > kTailLimit) {
            state_.tail = Bytes(state_.tail.end() - static_cast<std::ptrdiff_t>(kTailLimit), state_.tail.end());
            state_.wasTruncated = true;
        }
    } else if (count == 0) {
        removeWatch();
    } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
        Loggers::dockTile.error("Could not read Dock tile diagnostics: %{public}d", errno);
        removeWatch();
    }
}

std::string DockTileDiagnosticReader::drain() {
    if (!state_.isClosed) {
        readAvailable();
        state_.isClosed = true;
        removeWatch();
        if (const int error = handle_.close(); error != 0) {
            Loggers::dockTile.error("Could not close Dock tile diagnostics: %{public}@",
                                    Error::posix(error).debugDescription());
        }
    }
    return (state_.wasTruncated ? std::string(kTruncationMarker) : std::string()) + decodingUtf8Lossily(state_.tail);
}

std::string DockTileDiagnosticReader::lockedDrain() {
    std::lock_guard lock(mutex_);
    return drain();
}

void DockTileDiagnosticReader::removeWatch() {
    watch_.reset();
}

} // namespace zelmar
