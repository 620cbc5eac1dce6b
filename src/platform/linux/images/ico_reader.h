#pragma once

// Reading Windows icon files (ICO): each directory entry becomes one representation, its point
// size its pixel size; the image's size is that of its largest member. A member is PNG-coded (read
// as any PNG, at most 1024 pixels a side) or a device-independent bitmap of 1, 4, 8, 24 or 32 bits a
// pixel with its transparency mask (at most 256 pixels a side, the largest an icon entry names).
// Every read is bounds-checked; members that cannot be read are skipped, and a file with none that
// can fails as corrupt. Pure function of the bytes; safe from any thread.

#include "platform/linux/images/png_reader.h"

#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/image/image.h"

#include <cstdint>
#include <span>

namespace zelmar::platform::linux_host {

Expected<Image, Error> decodeICO(std::span<const std::uint8_t> data, DecodeMemoryMeter* meter);

} // namespace zelmar::platform::linux_host
