#include "ui/drawing/image_filters.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zelmar::ui {
namespace {

// One horizontal or vertical box pass of radius `radius` over premultiplied pixels, edges clamped.
void boxPass(QImage& image, int radius, bool horizontal) {
    const int width = image.width();
    const int height = image.height();
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    std::vector<QRgb> line(static_cast<std::size_t>(length));
    const int span = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        auto pixel = [&](int i) -> QRgb& {
            const int x = horizontal ? i : l;
            const int y = horizontal ? l : i;
            return reinterpret_cast<QRgb*>(image.scanLine(y))[x];
        };
        for (int i = 0; i < length; ++i) {
            line[static_cast<std::size_t>(i)] = pixel(i);
        }
        auto at = [&](int i) { return line[static_cast<std::size_t>(std::clamp(i, 0, length - 1))]; };
        int sums[4] = {0, 0, 0, 0};
        for (int i = -radius; i <= radius; ++i) {
            const QRgb value = at(i);
            sums[0] += qRed(value);
            sums[1] += qGreen(value);
            sums[2] += qBlue(value);
            sums[3] += qAlpha(value);
        }
        for (int i = 0; i < length; ++i) {
            pixel(i) = qRgba((sums[0] + span / 2) / span, (sums[1] + span / 2) / span, (sums[2] + span / 2) / span,
                             (sums[3] + span / 2) / span);
            const QRgb leaving = at(i - radius);
            const QRgb entering = at(i + radius + 1);
            sums[0] += qRed(entering) - qRed(leaving);
            sums[1] += qGreen(entering) - qGreen(leaving);
            sums[2] += qBlue(entering) - qBlue(leaving);
            sums[3] += qAlpha(entering) - qAlpha(leaving);
        }
    }
}

double luminance(QRgb value) {
    return 0.2126 * qRed(value) + 0.7152 * qGreen(value) + 0.0722 * qBlue(value);
}

// Replaces every pixel by `treat(pixel)`'s channels, clamped to the pixel's alpha.
template <typename Treatment> void forEachPixel(QImage& image, Treatment treat) {
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb value = row[x];
            const int alpha = qAlpha(value);
            const auto clamp = [alpha](double channel) {
                return static_cast<int>(std::lround(std::clamp(channel, 0.0, static_cast<double>(alpha))));
            };
            double channels[3] = {static_cast<double>(qRed(value)), static_cast<double>(qGreen(value)),
                                  static_cast<double>(qBlue(value))};
            treat(channels, alpha, luminance(value));
            row[x] = qRgba(clamp(channels[0]), clamp(channels[1]), clamp(channels[2]), alpha);
        }
    }
}

} // namespace

void boxBlur(QImage& image, int radius, int passes) {
    for (int pass = 0; radius > 0 && pass < passes; ++pass) {
        boxPass(image, radius, true);
        boxPass(image, radius, false);
    }
}

void gaussianBlur(QImage& image, double deviation) {
    if (!(deviation >= 0.5)) {
        return;
    }
    // Three boxes of width w have the variance 3 (w² − 1) / 12.
    const double width = std::sqrt(4 * deviation * deviation + 1);
    boxBlur(image, std::max(1, static_cast<int>(std::lround((width - 1) / 2))), 3);
}

void saturate(QImage& image, double amount) {
    forEachPixel(image, [amount](double* channels, int, double level) {
        for (int c = 0; c < 3; ++c) {
            channels[c] = level + (channels[c] - level) * amount;
        }
    });
}

void brighten(QImage& image, double amount) {
    forEachPixel(image, [amount](double* channels, int alpha, double) {
        for (int c = 0; c < 3; ++c) {
            channels[c] += amount * alpha;
        }
    });
}

void mapLuminance(QImage& image, std::span<const double> curve, double amount) {
    if (curve.size() < 2) {
        return;
    }
    const double last = static_cast<double>(curve.size() - 1);
    forEachPixel(image, [&](double* channels, int alpha, double level) {
        if (alpha == 0) {
            return;
        }
        const double position = std::clamp(level / alpha, 0.0, 1.0) * last;
        const auto index = static_cast<std::size_t>(std::min(std::floor(position), last - 1));
        const double mapped =
            curve[index] + (curve[index + 1] - curve[index]) * (position - static_cast<double>(index));
        // Scaling keeps the colour's hue and saturation; black has none to scale.
        const double target = mapped * alpha;
        for (int c = 0; c < 3; ++c) {
            const double remapped = level > 0 ? channels[c] * target / level : target;
            channels[c] += (remapped - channels[c]) * amount;
        }
    });
}

} // namespace zelmar::ui
