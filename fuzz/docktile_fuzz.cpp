// What the main application reads from other programs on the Dock-tile path: the worker's frame
// stream and the service's messages. Besides "never crash", it checks that:
// - the frame decoder keeps its credits between 0 and 8, gives images of exactly one tile's size,
//   and is not fed after a failure (as its reader does);
// - a service message that decodes encodes to a packet that decodes to the same message.
//
// The first byte picks the reader. For frames, each chunk is preceded by two bytes: its size
// (modulo 65,537, so that the chunk limit is reached) and how many quarter seconds passed.

#include "fuzz_support.h"

#include "docktile/shared/dock_tile_frame.h"
#include "docktile/shared/dock_tile_service_protocol.h"

#include <chrono>
#include <cstdint>
#include <span>

namespace {

using namespace zelmar;
using fuzz::require;

void readFrames(std::span<const std::uint8_t> input) {
    DockTileFrameDecoder decoder;
    ContinuousInstant now{std::chrono::seconds(1)};
    std::size_t offset = 0;
    while (offset + 2 <= input.size()) {
        const std::size_t wanted = (static_cast<std::size_t>(input[offset]) << 9) % (kDockTileReadChunkLimit + 2);
        now += std::chrono::milliseconds(250) * input[offset + 1];
        offset += 2;
        const std::size_t size = std::min(wanted == 0 ? input.size() - offset : wanted, input.size() - offset);
        auto updates = decoder.decode(input.subspan(offset, size), now);
        offset += size;
        require(decoder.credits() >= 0.0 && decoder.credits() <= DockTileFrameDecoder::maximumCredits);
        if (!updates) {
            return;
        }
        for (const DockTileIconUpdate& update : *updates) {
            require(!update.isImage() || update.pixels().size() == kDockTilePayloadSize);
        }
    }
    (void)decoder.finish();
}

void readServiceMessage(std::span<const std::uint8_t> input) {
    const std::optional<DockTileServiceMessage> message = DockTileServiceMessage::decode(input);
    if (!message) {
        return;
    }
    const Bytes encoded = message->encode();
    require(DockTileServiceMessage::decode(encoded) == message);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::dispatch(data, size, {readFrames, readServiceMessage});
}
