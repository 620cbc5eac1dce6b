/*
 * Decodes the primary image of HEIF data into tightly packed premultiplied RGBA through function
 * pointers taken from a library loaded at run time. Both public functions begin with primaryImage,
 * which checks the input, confirms that the library is there and opens the image under a size
 * limit. readHEIF then decodes, compares the result with the declared size, premultiplies row by
 * row and reduces the bitmap if asked. The library's objects are held by unique_ptr, so each early
 * return releases them.
 */
#include "platform/linux/images/heif_reader.h"

#include "platform/linux/images/png_reader.h"

#include "foundation/libraries/library_loading.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace zelmar::platform::linux_host {

namespace {

// libheif and the codecs it loads (x265, aom, dav1d, de265, OpenMP) take milliseconds and some
// megabytes to map, and most runs never read a HEIF picture: they are loaded on the first read.
// clang-format off
#define ZELMAR_HEIF_FUNCTIONS(each) \
    each(heif_context_alloc) \
    each(heif_context_free) \
    each(heif_context_set_maximum_image_size_limit) \
    each(heif_context_read_from_memory_without_copy) \
    each(heif_context_get_primary_image_handle) \
    each(heif_image_handle_get_width) \
    each(heif_image_handle_get_height) \
    each(heif_image_handle_is_premultiplied_alpha) \
    each(heif_image_handle_release) \
    each(heif_decoding_options_alloc) \
    each(heif_decoding_options_free) \
    each(heif_decode_image) \
    each(heif_image_get_width) \
    each(heif_image_get_height) \
    each(heif_image_get_plane_readonly) \
    each(heif_image_release)
// clang-format on

struct Decoder {
    ZELMAR_HEIF_FUNCTIONS(ZELMAR_LIBRARY_FUNCTION_MEMBER)
};

#define ZELMAR_HEIF_ENTRY(name) ZELMAR_LIBRARY_FUNCTION_ENTRY(Decoder, name)

// The decoder's functions, loaded once and kept for the rest of the run; none where the library
// or one of its functions is missing.
const Decoder* decoder() {
    // Initialised once even when several threads arrive together. A failed load is kept as well,
    // so the library is not looked for again in this run.
    static const std::optional<Decoder> loaded =
        loadLibraryFunctions<Decoder>(kHEIFLibrary, {ZELMAR_HEIF_FUNCTIONS(ZELMAR_HEIF_ENTRY)});
    return loaded ? &*loaded : nullptr;
}
#undef ZELMAR_HEIF_ENTRY
#undef ZELMAR_HEIF_FUNCTIONS

// Only for use after decoder() has answered non-null, as it dereferences without a check.
// primaryImage makes that check before it creates the first object, so the deleters below run only
// with the library loaded.
const Decoder& heif() {
    return *decoder();
}

struct ContextDeleter {
    void operator()(heif_context* context) const { heif().heif_context_free(context); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* handle) const { heif().heif_image_handle_release(handle); }
};
struct ImageDeleter {
    void operator()(heif_image* image) const { heif().heif_image_release(image); }
};
struct OptionsDeleter {
    void operator()(heif_decoding_options* options) const { heif().heif_decoding_options_free(options); }
};

using Context = std::unique_ptr<heif_context, ContextDeleter>;
using Handle = std::unique_ptr<heif_image_handle, HandleDeleter>;

Error corrupt(const std::string& reason) {
    return corruptImageError("HEIF: " + reason);
}

// The primary image of `data`, its context kept alive beside it.
Expected<std::pair<Context, Handle>, Error> primaryImage(std::span<const std::uint8_t> data, int largestSide) {
    // Checked before decoder(), so that empty or oversized data does not cause the library to be
    // loaded.
    if (data.empty() || data.size() > kMaxHEIFBytes) {
        return unexpected(corrupt("the data is empty or too large"));
    }
    if (decoder() == nullptr) {
        return unexpected(corrupt("no decoder is installed"));
    }
    Context context(heif().heif_context_alloc());
    if (!context) {
        return unexpected(corrupt("no decoding context"));
    }
    heif().heif_context_set_maximum_image_size_limit(context.get(), largestSide);
    // The context reads from the caller's bytes in place, so `data` must stay valid until the
    // context is gone, decoding included.
    if (heif_error read =
            heif().heif_context_read_from_memory_without_copy(context.get(), data.data(), data.size(), nullptr);
        read.code != heif_error_Ok) {
        return unexpected(corrupt(read.message ? read.message : "unreadable"));
    }
    heif_image_handle* raw = nullptr;
    if (heif_error primary = heif().heif_context_get_primary_image_handle(context.get(), &raw);
        primary.code != heif_error_Ok || raw == nullptr) {
        return unexpected(corrupt(primary.message ? primary.message : "no primary image"));
    }
    Handle handle(raw);
    const int wide = heif().heif_image_handle_get_width(handle.get());
    const int high = heif().heif_image_handle_get_height(handle.get());
    // Checks the declared size before any pixel is decoded. A side equal to the limit passes; one
    // pixel more is refused.
    if (wide < 1 || high < 1 || wide > largestSide || high > largestSide) {
        return unexpected(corrupt("the image is " + std::to_string(wide) + " by " + std::to_string(high) +
                                  " pixels, beyond " + std::to_string(largestSide)));
    }
    // The order of the pair matters: members are destroyed last to first, so the handle is
    // released before its context.
    return std::pair<Context, Handle>(std::move(context), std::move(handle));
}

} // namespace

std::optional<std::pair<int, int>> heifDimensions(std::span<const std::uint8_t> data) {
    // Uses the widest limit and stops after the handle is open, so no pixel buffer is made. Every
    // kind of failure, a missing library included, becomes nullopt.
    Expected<std::pair<Context, Handle>, Error> image = primaryImage(data, kMaxHEIFSourcePixels);
    if (!image) {
        return std::nullopt;
    }
    return std::pair(heif().heif_image_handle_get_width(image->second.get()),
                     heif().heif_image_handle_get_height(image->second.get()));
}

Expected<ImageRepresentation, Error> readHEIF(std::span<const std::uint8_t> data, const HEIFReadOptions& options) {
    // A limit of zero or less becomes 1, and one above the constant is lowered to it, so callers
    // cannot raise the bound.
    const int largestSide = std::clamp(options.largestSourceSide, 1, kMaxHEIFSourcePixels);
    Expected<std::pair<Context, Handle>, Error> primary = primaryImage(data, largestSide);
    if (!primary) {
        return unexpected(std::move(primary).error());
    }
    // The default options leave the file's rotations and mirrorings applied, and the handle's
    // width and height are those after them too, so the two sizes can be compared below.
    const std::unique_ptr<heif_decoding_options, OptionsDeleter> decoding(heif().heif_decoding_options_alloc());
    heif_image* raw = nullptr;
    if (heif_error decoded = heif().heif_decode_image(primary->second.get(), &raw, heif_colorspace_RGB,
                                                      heif_chroma_interleaved_RGBA, decoding.get());
        decoded.code != heif_error_Ok || raw == nullptr) {
        return unexpected(corrupt(decoded.message ? decoded.message : "undecodable"));
    }
    const std::unique_ptr<heif_image, ImageDeleter> image(raw);
    const int wide = heif().heif_image_get_width(image.get(), heif_channel_interleaved);
    const int high = heif().heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const std::uint8_t* plane = heif().heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    // The stride may exceed wide * 4, because the decoder may pad its rows, but a smaller one
    // would make the copy below read past a row. With sides of at most 8192, wide * 4 is at most
    // 32768 and fits an int.
    if (plane == nullptr || wide < 1 || high < 1 || wide > largestSide || high > largestSide || stride < wide * 4) {
        return unexpected(corrupt("the decoded image has no usable pixels"));
    }
    const int declaredWide = heif().heif_image_handle_get_width(primary->second.get());
    const int declaredHigh = heif().heif_image_handle_get_height(primary->second.get());
    if (wide != declaredWide || high != declaredHigh) {
        // A damaged grid or stream: the decoder hands back pixels it never wrote, different on each decode.
        return unexpected(corrupt("the decoded image is " + std::to_string(wide) + " by " + std::to_string(high) +
                                  " pixels, where the file declares " + std::to_string(declaredWide) + " by " +
                                  std::to_string(declaredHigh)));
    }
    const bool premultiplied = heif().heif_image_handle_is_premultiplied_alpha(primary->second.get()) != 0;
    Bytes pixels(static_cast<std::size_t>(wide) * static_cast<std::size_t>(high) * 4);
    for (int y = 0; y < high; ++y) {
        // Input rows step by the stride and output rows by the exact width, which drops the
        // padding.
        const std::uint8_t* in = plane + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        std::uint8_t* out = pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(wide) * 4;
        for (int x = 0; x < wide; ++x, in += 4, out += 4) {
            const std::uint8_t alpha = in[3];
            for (int c = 0; c < 3; ++c) {
                // Straight colours are multiplied by alpha with rounding: 200 at alpha 128 gives
                // (25600 + 127) / 255 = 100. Colours already multiplied are only capped, so that
                // no channel exceeds its alpha in either case.
                out[c] =
                    premultiplied ? std::min(in[c], alpha) : static_cast<std::uint8_t>((in[c] * alpha + 127) / 255);
            }
            out[3] = alpha;
        }
    }
    std::optional<ImageRepresentation> bitmap = ImageRepresentation::make(
        wide, high, Size{static_cast<double>(wide), static_cast<double>(high)}, std::move(pixels));
    if (!bitmap) {
        return unexpected(corrupt("the decoded image has no usable pixels"));
    }
    const int longer = std::max(wide, high);
    // Images are only ever made smaller; an absent dimension, or one below 1, leaves the full
    // size.
    if (options.pixelDimension && *options.pixelDimension >= 1 && longer > *options.pixelDimension) {
        // Both sides share one ratio: 6000 by 4000 reduced to 512 gives 512 by 341. A very thin
        // image could round to nothing, as 8000 by 5 at 256 gives 0.16, so each side is at least
        // 1.
        const double ratio = static_cast<double>(*options.pixelDimension) / longer;
        const int reducedWide = std::max(1, static_cast<int>(std::lround(wide * ratio)));
        const int reducedHigh = std::max(1, static_cast<int>(std::lround(high * ratio)));
        std::optional<ImageRepresentation> reduced = resampled(*bitmap, reducedWide, reducedHigh);
        if (!reduced) {
            return unexpected(corrupt("the image could not be reduced"));
        }
        return *reduced;
    }
    return *bitmap;
}

} // namespace zelmar::platform::linux_host
