/*
 * Pairs a World, asked for faults, with a codec of its own that does the real work, so calls that
 * no rule stops give real results.
 */
#pragma once

// SimImageCodec: the Linux image codec with the simulated Mac's faults: rules on
// "ImageCodec.decode", "ImageCodec.decodeIcon", "ImageCodec.thumbnail", "ImageCodec.encodePNG" and
// "ImageCodec.encodeTIFF" make those calls fail.

#include "platform/linux/images/linux_image_codec.h"

namespace zelmar::platform::sim {

class World;

class SimImageCodec final : public ImageCodec {
public:
    // Keeps a reference, so the World must outlive the codec.
    explicit SimImageCodec(World& world) : world_(world) {}

    Expected<Image, Error> decode(std::span<const std::uint8_t> data) const override;
    Expected<Image, Error> decodeIcon(std::span<const std::uint8_t> data, int pixelDimension) const override;
    ImageSourceProperties imageSourceProperties(std::span<const std::uint8_t> data) const override;
    ImageSourceProperties iconSourceProperties(std::span<const std::uint8_t> data, int pixelDimension) const override;
    Expected<Image, Error> thumbnail(std::span<const std::uint8_t> data,
                                     std::optional<int> maxPixelSize) const override;
    Expected<Bytes, Error> encodePNG(const ImageRepresentation& bitmap) const override;
    Expected<Bytes, Error> encodeTIFF(const ImageRepresentation& bitmap) const override;

private:
    // Gives the error to fail with, or nothing when the call may go ahead.
    std::optional<Error> fault(std::string_view operation) const;

    // Const methods can still consult the faults, because constness does not pass through a
    // reference.
    World& world_;
    linux_host::LinuxImageCodec codec_;
};

} // namespace zelmar::platform::sim
