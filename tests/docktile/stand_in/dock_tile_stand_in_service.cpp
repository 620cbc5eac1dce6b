// A stand-in for the Dock-tile service, started by a test's connection: it takes its end of the
// connection as descriptor 3, accepts one launch, writes one tile and a line of diagnostics as a
// worker would, ends that pretend worker at once and reports a clean exit to the first exit wait.
// It ends when the client's end of the connection closes.

#include "docktile/shared/dock_tile_frame.h"
#include "docktile/shared/dock_tile_service_protocol.h"

#include <string>
#include <unistd.h>

namespace {

using zelmar::DockTileServiceMessage;

void writeAll(int fd, const zelmar::Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written <= 0) {
            return;
        }
        done += static_cast<std::size_t>(written);
    }
}

} // namespace

int main() {
    constexpr int connection = 3;
    bool launched = false;
    while (true) {
        auto received = zelmar::receiveServiceMessage(connection);
        if (!received || !*received || !(*received)->message) {
            return 0;
        }
        const DockTileServiceMessage& request = *(*received)->message;
        DockTileServiceMessage reply;
        reply.requestID = request.requestID;
        if (request.kind == DockTileServiceMessage::Kind::launch) {
            reply.kind = DockTileServiceMessage::Kind::launchReply;
            reply.accepted = !launched && (*received)->descriptors.size() == 2 && !request.accessToken.empty();
            if (reply.accepted) {
                launched = true;
                zelmar::Bytes pixels(zelmar::kDockTilePayloadSize, 0x40);
                const zelmar::DockTileIconUpdate tile = zelmar::DockTileIconUpdate::image(pixels);
                zelmar::Bytes frame = zelmar::DockTileFrame::header(tile);
                frame.insert(frame.end(), pixels.begin(), pixels.end());
                writeAll((*received)->descriptors[0].get(), frame);
                writeAll((*received)->descriptors[1].get(), zelmar::bytesFromString("stand-in worker done"));
                (*received)->descriptors.clear();
            }
        } else if (request.kind == DockTileServiceMessage::Kind::waitForExit) {
            reply.kind = DockTileServiceMessage::Kind::exitReply;
            reply.status = launched ? 0 : -1;
        } else {
            continue;
        }
        if (!zelmar::sendServiceMessage(connection, reply)) {
            return 1;
        }
    }
}
