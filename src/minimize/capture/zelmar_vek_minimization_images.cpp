#include "minimize/capture/zelmar_vek_minimization_images.h"

#include "foundation/logging/loggers.h"

#include <algorithm>
#include <cmath>

namespace zelmar {

namespace {

std::string contextText(const std::optional<std::string>& context) {
    return context.value_or("unspecified capture");
}

// Outside sizes may be NaN, infinite or negative; none of them may reach an integer conversion.
double usableSide(double side) {
    return std::isfinite(side) && side > 0 ? side : 0;
}

double wholeSide(double side) {
    const double whole = std::trunc(side);
    return whole < 2 ? 1 : whole;
}

// `captured` drawn at `size`; what the pixels are for names them in the failure's line.
std::optional<ImageRepresentation> drawnAt(const Image& captured, Size source, Size size, const char* purpose,
                                           const std::optional<std::string>& context) {
    const auto width = static_cast<long>(size.width);
    const auto height = static_cast<long>(size.height);
    auto pixels = rasterized(captured.withSize(source), static_cast<int>(width), static_cast<int>(height));
    if (!pixels) {
        Loggers::windows.error("Allocating %{public}ld × %{public}ld %{public}s pixels failed, %{public}s", width,
                               height, purpose, contextText(context));
    }
    return pixels;
}

} // namespace

Size ZelmarVekMinimizationImages::pixelSize(bool fullSize, double width, double height) {
    const double w = usableSide(width);
    const double h = usableSide(height);
    const double longest = w > h ? w : h;
    const double limit = fullSize ? kMaximumAnimationSide : kThumbnailSide;
    const double scale = longest <= 1 ? 1 : std::min(limit / longest, 1.0);
    return {wholeSide(w * scale), wholeSide(h * scale)};
}

Size ZelmarVekMinimizationImages::capturedPixelSize(const Image& image) {
    Size largest;
    bool drawn = false;
    for (const auto& representation : image.representations()) {
        drawn = drawn || !representation.isBitmap();
        if (representation.isBitmap() && representation.pixelsWide() * representation.pixelsHigh() >
                                             static_cast<long>(largest.width * largest.height)) {
            largest = {static_cast<double>(representation.pixelsWide()),
                       static_cast<double>(representation.pixelsHigh())};
        }
    }
    // A picture that is drawn rather than held as pixels has as many pixels as points: without
    // them its thumbnail would be a single pixel.
    if (largest.width == 0 && drawn) {
        return {usableSide(image.size().width), usableSide(image.size().height)};
    }
    return largest;
}

std::optional<ImageRepresentation>
ZelmarVekMinimizationImages::makeThumbnailPixels(const Image& captured, const std::optional<std::string>& context) {
    const Size source = capturedPixelSize(captured);
    return drawnAt(captured, source, pixelSize(false, source.width, source.height), "thumbnail", context);
}

ZelmarVekMinimizationImages::PreparedThumbnail
ZelmarVekMinimizationImages::prepareThumbnail(const Image& captured, const std::optional<ImageRepresentation>& previous,
                                              const std::optional<std::string>& context) {
    auto made = makeThumbnailPixels(captured, context);
    if (!made) {
        return {};
    }
    if (made->byteCount() != made->bytesPerRow() * static_cast<std::size_t>(made->pixelsHigh())) {
        Loggers::windows.error("Reading prepared thumbnail pixels failed, size=%{public}ld × %{public}ld, %{public}s",
                               static_cast<long>(made->pixelsWide()), static_cast<long>(made->pixelsHigh()),
                               contextText(context));
        return {};
    }
    if (!previous || previous->pixelsWide() != made->pixelsWide() || previous->pixelsHigh() != made->pixelsHigh()) {
        return {made, std::nullopt};
    }
    if (!previous->isBitmap() ||
        previous->byteCount() != previous->bytesPerRow() * static_cast<std::size_t>(previous->pixelsHigh())) {
        Loggers::windows.error("Reading previous thumbnail pixels failed, publishing new pixels without comparison, "
                               "size=%{public}ld × %{public}ld, %{public}s",
                               static_cast<long>(made->pixelsWide()), static_cast<long>(made->pixelsHigh()),
                               contextText(context));
        return {made, std::nullopt};
    }
    if (previous->pixels() == made->pixels()) {
        return {made, previous};
    }
    return {made, std::nullopt};
}

std::optional<Image> ZelmarVekMinimizationImages::boundedAnimationImage(const Image& captured,
                                                                        const std::optional<std::string>& context) {
    const Size source = capturedPixelSize(captured);
    const Size bounded = pixelSize(true, source.width, source.height);
    if (bounded.width >= source.width && bounded.height >= source.height) {
        return captured;
    }
    auto pixels = drawnAt(captured, source, bounded, "animation", context);
    if (!pixels) {
        return std::nullopt;
    }
    Loggers::windows.info("Animation image of %{public}ld × %{public}ld pixels reduced to %{public}ld × %{public}ld, "
                          "%{public}s",
                          static_cast<long>(source.width), static_cast<long>(source.height),
                          static_cast<long>(bounded.width), static_cast<long>(bounded.height), contextText(context));
    return Image(captured.size(), {pixels->withSize(captured.size())});
}

ZelmarVekMinimizationImages::Prepared
ZelmarVekMinimizationImages::prepare(const Image& captured, Purpose purpose,
                                     const std::optional<ImageRepresentation>& previous,
                                     const std::optional<std::string>& context) {
    Prepared prepared;
    prepared.sourceSize = capturedPixelSize(captured);
    auto [thumbnail, matching] = prepareThumbnail(captured, previous, context);
    prepared.thumbnail = std::move(thumbnail);
    prepared.matchingThumbnail = std::move(matching);
    if (purpose == Purpose::animation) {
        prepared.animationImage = boundedAnimationImage(captured, context);
    }
    return prepared;
}

bool ZelmarVekMinimizationImages::holdsPixels(const std::optional<ImageRepresentation>& pixels) const {
    return pixels && thumbnailPixels_ && pixels->identity() == thumbnailPixels_->identity();
}

void ZelmarVekMinimizationImages::storeThumbnail(const ImageRepresentation& pixels) {
    const Size size{static_cast<double>(pixels.pixelsWide()), static_cast<double>(pixels.pixelsHigh())};
    thumbnailPixels_ = pixels;
    artwork_ = Image(size, {pixels.withSize(size)});
}

std::optional<bool> ZelmarVekMinimizationImages::replaceThumbnail(const std::optional<ImageRepresentation>& pixels,
                                                                  const std::optional<ImageRepresentation>& matching) {
    if (!pixels) {
        return std::nullopt;
    }
    if (holdsPixels(matching)) {
        return false;
    }
    storeThumbnail(*pixels);
    return true;
}

} // namespace zelmar
