/*
 * Moves a rendered tile from the view renderer to the frame descriptor. Each update is compared
 * with the last one sent, so an unchanged tile costs no write.
 */
#include "docktile/renderer/dock_tile_frame_output.h"

#include "docktile/renderer/dock_tile_content_view.h"

#include "docktile/shared/dock_tile_frame.h"

#include <cerrno>
#include <unistd.h>

namespace zelmar {

namespace {

// A pipe may take only part of the data, so the loop resumes at `done`: if 65,536 of 1,048,576
// bytes were taken, the next write asks for the remaining 983,040.
Expected<void, Error> writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = ::write(fd, data + done, size - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes sets no errno; it is reported as EIO, since retrying it could loop
        // forever.
        if (written <= 0) {
            return unexpected(Error::posix(written < 0 ? errno : EIO));
        }
        done += static_cast<std::size_t>(written);
    }
    return {};
}

} // namespace

Expected<void, Error> DockTileFrameOutput::send(const DockTileIconUpdate& update) {
    if (lastUpdate_ && *lastUpdate_ == update) {
        return {};
    }
    const Bytes header = DockTileFrame::header(update);
    if (auto written = writeAll(fd_, header.data(), header.size()); !written) {
        return written;
    }
    if (update.isImage()) {
        if (auto written = writeAll(fd_, update.pixels().data(), update.pixels().size()); !written) {
            return written;
        }
    }
    lastUpdate_ = update;
    return {};
}

Expected<void, Error> renderDockTile(const ObservedDockTile& tile, DockTileFrameOutput& output,
                                     std::string_view program) {
    Expected<std::optional<DockTileIconUpdate>, DockTileFailure> rendered = renderDockTileView(tile.contentView());
    if (!rendered) {
        return unexpected(rendered.error().asError(program));
    }
    // Success without an update: there is nothing to send, and later updates are still compared
    // with the last one sent.
    if (!*rendered) {
        return {};
    }
    return output.send(**rendered);
}

} // namespace zelmar
