/*
 * Reads a PNG, changes its pixels in memory and writes it back to the same path. The two
 * file-level passes share one reader and one writer and differ only in the pixel function between
 * them. The shadow is made by copying the image's alpha into a plane, blurring that with repeated
 * box averages and laying the image over it. Whatever goes wrong on the way is reported as the
 * same error with the file's path.
 */
#include "items/customization/icons/composer/icon_composer_rendering_images.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zelmar {

namespace {

// The drawn square is centred: 98 + 828 + 98 = 1024.
constexpr int kInset = 98;
constexpr int kDrawnPixels = 828;
// The shadow falls 8 pixels down; blur 32 is a Gaussian of about 16 pixels, which three box
// passes of radius 16 come close to.
constexpr int kShadowDrop = 8;
constexpr int kBoxRadius = 16;
constexpr int kBoxPasses = 3;
constexpr double kShadowAlpha = 0.25;

Error rendering(std::int64_t code, std::string description) {
    Error error;
    error.domain = std::string(IconComposerRenderingError::domain);
    error.code = code;
    error.description = std::move(description);
    return error;
}

// A plane of shadow alpha over the square [origin, origin + side) of the canvas, wide enough that
// the blur never reaches its edges: outside it the shadow is clear.
struct ShadowPlane {
    int origin = 0;
    int side = 0;
    std::vector<float> values;

    // Does no range check; callers must keep both coordinates within 0 and `side` - 1.
    float& at(int x, int y) { return values[static_cast<std::size_t>(y) * side + x]; }
};

// One box pass over every row (or column) of the plane, which is clear at its edges.
void boxPass(ShadowPlane& plane, bool alongRows) {
    // Results are gathered here and copied back only after the whole line is done, because the
    // running sum still needs the old values behind the current position.
    std::vector<float> line(static_cast<std::size_t>(plane.side));
    const float scale = 1.0f / (2 * kBoxRadius + 1);
    for (int l = 0; l < plane.side; ++l) {
        auto value = [&](int i) -> float {
            if (i < 0 || i >= plane.side) {
                return 0.0f;
            }
            return alongRows ? plane.at(i, l) : plane.at(l, i);
        };
        float sum = 0;
        // Sums the window of 33 values around position 0; those before the edge count as zero.
        for (int i = -kBoxRadius; i <= kBoxRadius; ++i) {
            sum += value(i);
        }
        for (int i = 0; i < plane.side; ++i) {
            line[static_cast<std::size_t>(i)] = sum * scale;
            // Slides the window by one instead of summing it again, so the cost does not grow with
            // the radius. Going from position 0 to 1 adds the value at 17 and drops the one at
            // -16.
            sum += value(i + kBoxRadius + 1) - value(i - kBoxRadius);
        }
        for (int i = 0; i < plane.side; ++i) {
            (alongRows ? plane.at(i, l) : plane.at(l, i)) = line[static_cast<std::size_t>(i)];
        }
    }
}

// Folds every failure, from an unreadable file to an image with no bitmap, into an empty result,
// which the callers turn into their one error. Only the first representation is looked at, and its
// size is not checked here.
std::optional<ImageRepresentation> readFirstImage(IconComposerImageFiles files, const std::string& path) {
    Expected<Bytes, Error> bytes = files.fileSystem->readFile(path, 64 * 1024 * 1024);
    if (!bytes) {
        return std::nullopt;
    }
    Expected<Image, Error> image = files.codec->decode(*bytes);
    if (!image || image->representations().empty() || !image->representations().front().isBitmap()) {
        return std::nullopt;
    }
    return image->representations().front();
}

} // namespace

Error IconComposerRenderingError::exportFailedError(const std::string& message) {
    return rendering(exportFailed, "Icon Composer could not render this .icon file. " + message);
}

Error IconComposerRenderingError::invalidOutputError(const std::string& path) {
    return rendering(invalidOutput, "Icon Composer did not produce a valid 1024 × 1024 PNG at " + path + ".");
}

// Scales the image to the drawn size, blurs its alpha in a separate plane, then composes image and
// shadow pixel by pixel. Gives nothing only when the scaling fails or the bitmap cannot be made.
std::optional<ImageRepresentation> renderingWithShadow(const ImageRepresentation& image) {
    const std::optional<ImageRepresentation> drawn = resampled(image, kDrawnPixels, kDrawnPixels);
    if (!drawn) {
        return std::nullopt;
    }
    constexpr int side = kIconComposerRenderingPixels;
    // Three passes of radius 16 spread alpha by 48 pixels; one more keeps the plane's border
    // clear. That makes 49 on each side, so the plane starts at 98 - 49 = 49 and is 828 + 8 + 98 =
    // 934 wide. A change of radius or passes carries through from here.
    constexpr int reach = kBoxRadius * kBoxPasses + 1;
    ShadowPlane plane{kInset - reach, kDrawnPixels + kShadowDrop + 2 * reach, {}};
    plane.values.assign(static_cast<std::size_t>(plane.side) * plane.side, 0.0f);
    for (int y = 0; y < kDrawnPixels; ++y) {
        for (int x = 0; x < kDrawnPixels; ++x) {
            // Image pixel (0, 0) lands at (49, 57) in the plane, which is (98, 106) on the canvas:
            // the drawn corner moved down by the drop.
            plane.at(x + reach, y + reach + kShadowDrop) = drawn->pixel(x, y).alpha / 255.0f;
        }
    }
    // A pass along rows followed by one along columns averages over a square, at far less cost
    // than visiting the square for each pixel.
    for (int pass = 0; pass < kBoxPasses; ++pass) {
        boxPass(plane, true);
        boxPass(plane, false);
    }
    auto shadowAt = [&plane](int x, int y) {
        const int px = x - plane.origin;
        const int py = y - plane.origin;
        return px >= 0 && py >= 0 && px < plane.side && py < plane.side ? plane.at(px, py) : 0.0f;
    };
    Bytes pixels(static_cast<std::size_t>(side) * side * 4, 0);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const std::size_t index = static_cast<std::size_t>(y) * side + x;
            const double shadowAlpha = kShadowAlpha * shadowAt(x, y);
            PremultipliedPixel top;
            if (x >= kInset && x < kInset + kDrawnPixels && y >= kInset && y < kInset + kDrawnPixels) {
                top = drawn->pixel(x - kInset, y - kInset);
            }
            // The share of the shadow that shows through the image. Under a clear pixel with full
            // shadow the alpha is 0.25 × 255 = 63.75, stored as 64; under an opaque pixel nothing
            // of the shadow is left.
            const double below = 1.0 - top.alpha / 255.0;
            auto channel = [&](std::uint8_t value, double under) {
                return static_cast<std::uint8_t>(std::clamp(std::lround(value + under * below), 0L, 255L));
            };
            // The shadow is black, so it adds nothing to the premultiplied colours and only raises
            // the alpha.
            pixels[index * 4] = channel(top.red, 0);
            pixels[index * 4 + 1] = channel(top.green, 0);
            pixels[index * 4 + 2] = channel(top.blue, 0);
            pixels[index * 4 + 3] = channel(top.alpha, shadowAlpha * 255.0);
        }
    }
    return ImageRepresentation::make(side, side, Size{side, side}, std::move(pixels));
}

std::optional<ImageRepresentation> desaturated(const ImageRepresentation& image) {
    if (!image.isBitmap()) {
        return std::nullopt;
    }
    Bytes pixels = image.pixels();
    // Goes in steps of four bytes and stops before an incomplete last pixel, so an odd length is
    // never read past its end.
    for (std::size_t index = 0; index + 3 < pixels.size(); index += 4) {
        // Rec. 709 luminance, as the colour controls compute it; premultiplied values stay
        // premultiplied because the weights sum to one.
        const double luminance = 0.2125 * pixels[index] + 0.7154 * pixels[index + 1] + 0.0721 * pixels[index + 2];
        const auto grey = static_cast<std::uint8_t>(std::clamp(std::lround(luminance), 0L, 255L));
        // A premultiplied colour may not exceed its alpha, hence the minimum. For example, red
        // 200, green 100 and blue 50 at alpha 255 give 117.645, so all three become 118.
        pixels[index] = pixels[index + 1] = pixels[index + 2] = std::min(grey, pixels[index + 3]);
    }
    return ImageRepresentation::make(image.pixelsWide(), image.pixelsHigh(), image.size(), std::move(pixels));
}

// A failed encoding and a failed write give the same error. Encoding comes first, so the file is
// not touched unless there is a complete PNG to write.
Expected<void, Error> writeRenderingPNG(IconComposerImageFiles files, const std::string& path,
                                        const ImageRepresentation& bitmap) {
    Expected<Bytes, Error> encoded = files.codec->encodePNG(bitmap);
    if (!encoded || !files.fileSystem->writeAtomically(path, *encoded)) {
        return unexpected(IconComposerRenderingError::invalidOutputError(path));
    }
    return {};
}

// Must run once per file: a second call would shrink the already shrunk image and add another
// shadow. If reading or drawing fails, nothing is written.
Expected<void, Error> applyRenderingShadow(IconComposerImageFiles files, const std::string& path) {
    const std::optional<ImageRepresentation> image = readFirstImage(files, path);
    const std::optional<ImageRepresentation> result = image ? renderingWithShadow(*image) : std::nullopt;
    if (!result) {
        return unexpected(IconComposerRenderingError::invalidOutputError(path));
    }
    return writeRenderingPNG(files, path, *result);
}

Expected<void, Error> desaturateRendering(IconComposerImageFiles files, const std::string& path) {
    const std::optional<ImageRepresentation> image = readFirstImage(files, path);
    const std::optional<ImageRepresentation> result = image ? desaturated(*image) : std::nullopt;
    if (!result) {
        return unexpected(IconComposerRenderingError::invalidOutputError(path));
    }
    return writeRenderingPNG(files, path, *result);
}

} // namespace zelmar
