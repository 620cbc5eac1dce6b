#include "ui/drawing/image_filters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace zelmar::ui {
namespace {

// One horizontal or vertical box pass of radius `radius` over premultiplied pixels, edges clamped.
// Each output pixel is the rounded mean of the `2 * radius + 1` pixels around it; the means are
// looked up, and the vertical pass runs along the rows, so that it reads memory in order.
void boxPass(QImage& image, int radius, bool horizontal) {
    const int width = image.width();
    const int height = image.height();
    if (width <= 0 || height <= 0) {
        return;
    }
    const int span = 2 * radius + 1;
    std::vector<std::uint8_t> mean(static_cast<std::size_t>(255 * span + 1));
    for (std::size_t sum = 0; sum < mean.size(); ++sum) {
        mean[sum] = static_cast<std::uint8_t>((static_cast<int>(sum) + span / 2) / span);
    }
    const auto pack = [&mean](const int* sums) {
        return qRgba(mean[static_cast<std::size_t>(sums[0])], mean[static_cast<std::size_t>(sums[1])],
                     mean[static_cast<std::size_t>(sums[2])], mean[static_cast<std::size_t>(sums[3])]);
    };
    const auto add = [](int* sums, QRgb entering, QRgb leaving) {
        sums[0] += qRed(entering) - qRed(leaving);
        sums[1] += qGreen(entering) - qGreen(leaving);
        sums[2] += qBlue(entering) - qBlue(leaving);
        sums[3] += qAlpha(entering) - qAlpha(leaving);
    };
    auto* bits = reinterpret_cast<QRgb*>(image.bits());
    const qsizetype stride = image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    const auto clamped = [](int i, int length) { return std::clamp(i, 0, length - 1); };
    if (horizontal) {
        std::vector<QRgb> line(static_cast<std::size_t>(width));
        for (int y = 0; y < height; ++y) {
            QRgb* row = bits + y * stride;
            std::copy(row, row + width, line.begin());
            const auto at = [&](int i) { return line[static_cast<std::size_t>(clamped(i, width))]; };
            int sums[4] = {0, 0, 0, 0};
            for (int i = -radius; i <= radius; ++i) {
                add(sums, at(i), 0);
            }
            for (int x = 0; x < width; ++x) {
                row[x] = pack(sums);
                add(sums, at(x + radius + 1), at(x - radius));
            }
        }
        return;
    }
    // The rows as they were, and a running sum per column.
    std::vector<QRgb> before(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        std::copy(bits + y * stride, bits + y * stride + width,
                  before.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
    const auto rowAt = [&](int i) { return before.data() + static_cast<std::ptrdiff_t>(clamped(i, height)) * width; };
    std::vector<int> sums(static_cast<std::size_t>(width) * 4);
    for (int i = -radius; i <= radius; ++i) {
        const QRgb* entering = rowAt(i);
        for (int x = 0; x < width; ++x) {
            add(&sums[static_cast<std::size_t>(x) * 4], entering[x], 0);
        }
    }
    for (int y = 0; y < height; ++y) {
        QRgb* row = bits + y * stride;
        const QRgb* entering = rowAt(y + radius + 1);
        const QRgb* leaving = rowAt(y - radius);
        for (int x = 0; x < width; ++x) {
            int* column = &sums[static_cast<std::size_t>(x) * 4];
            row[x] = pack(column);
            add(column, entering[x], leaving[x]);
        }
    }
}

double luminance(QRgb value) {
    return 0.2126 * qRed(value) + 0.7152 * qGreen(value) + 0.0722 * qBlue(value);
}

// The channel rounded to the nearest integer, halves away from zero, within 0 and `alpha`: what
// std::lround of the clamped value gives, without the library call.
int roundedChannel(double channel, int alpha) {
    const double clamped = channel > 0 ? std::min(channel, static_cast<double>(alpha)) : 0.0;
    const int whole = static_cast<int>(clamped);
    // Exact: the integer part of a double below 256 subtracts without rounding.
    return whole + (clamped - whole >= 0.5 ? 1 : 0);
}

// Replaces every pixel by `treat(pixel)`'s channels, clamped to the pixel's alpha. A treatment is
// a function of the pixel alone, so a pixel equal to the one before it takes the same result
// (blurred backdrops repeat their neighbours often).
template <typename Treatment> void forEachPixel(QImage& image, Treatment treat) {
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        bool hasPrevious = false;
        QRgb previous = 0;
        QRgb previousResult = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb value = row[x];
            if (hasPrevious && value == previous) {
                row[x] = previousResult;
                continue;
            }
            const int alpha = qAlpha(value);
            double channels[3] = {static_cast<double>(qRed(value)), static_cast<double>(qGreen(value)),
                                  static_cast<double>(qBlue(value))};
            treat(channels, alpha, luminance(value));
            const QRgb result = qRgba(roundedChannel(channels[0], alpha), roundedChannel(channels[1], alpha),
                                      roundedChannel(channels[2], alpha), alpha);
            row[x] = result;
            hasPrevious = true;
            previous = value;
            previousResult = result;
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
