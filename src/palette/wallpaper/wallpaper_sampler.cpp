#include "palette/wallpaper/wallpaper_sampler.h"

#include <cmath>
#include <limits>

namespace zelmar {
namespace {

double distanceSquared(const Rect& display, Point point) {
    const double dx = point.x < display.minX()   ? display.minX() - point.x
                      : point.x > display.maxX() ? point.x - display.maxX()
                                                 : 0;
    const double dy = point.y < display.minY()   ? display.minY() - point.y
                      : point.y > display.maxY() ? point.y - display.maxY()
                                                 : 0;
    return dx * dx + dy * dy;
}

} // namespace

std::optional<Rect> WallpaperSampler::displayFrameFor(const Rect& frame) const {
    if (!source_.displayFrames) {
        return std::nullopt;
    }
    const Point centre{frame.midX(), frame.midY()};
    std::optional<Rect> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const Rect& display : source_.displayFrames()) {
        const double distance = distanceSquared(display, centre);
        if (distance < bestDistance) {
            best = display;
            bestDistance = distance;
        }
    }
    return best;
}

std::optional<WallpaperSample> WallpaperSampler::sample(const Rect& frame) {
    (void)revision_.get();
    const std::optional<Rect> display = displayFrameFor(frame);
    if (!display || !source_.capture) {
        return std::nullopt;
    }
    const std::string key = display->description();
    if (const auto found = captures_.find(key); found != captures_.end()) {
        return found->second.sample;
    }
    std::optional<Image> image = source_.capture(*display, kCapturePixels);
    if (!image) {
        return std::nullopt;
    }
    Capture capture{{std::make_shared<const Image>(std::move(*image)), *display},
                    source_.signature ? source_.signature(*display) : std::string()};
    const WallpaperSample sample = capture.sample;
    captures_.emplace(key, std::move(capture));
    return sample;
}

bool WallpaperSampler::invalidateChangedCaptureSources() {
    bool dropped = false;
    for (auto capture = captures_.begin(); capture != captures_.end();) {
        const std::string signature =
            source_.signature ? source_.signature(capture->second.sample.screenFrame) : std::string();
        if (signature != capture->second.signature) {
            capture = captures_.erase(capture);
            dropped = true;
        } else {
            ++capture;
        }
    }
    if (dropped) {
        revision_.set(revision_.get() + 1);
    }
    return dropped;
}

} // namespace zelmar
