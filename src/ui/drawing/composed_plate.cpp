#include "ui/drawing/composed_plate.h"

#include <algorithm>

namespace zelmar::ui {
namespace {

// x × y / 255, rounded, for bytes.
std::uint32_t multiply(std::uint32_t x, std::uint32_t y) {
    const std::uint32_t product = x * y + 128;
    return (product + (product >> 8)) >> 8;
}

std::uint32_t channel(std::uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xff;
}

// `from` towards `to` by `weight` of 255, for each byte.
std::uint32_t blend(std::uint32_t from, std::uint32_t to, std::uint32_t weight) {
    std::uint32_t result = 0;
    for (const int shift : {0, 8, 16, 24}) {
        const std::uint32_t a = channel(from, shift);
        const std::uint32_t b = channel(to, shift);
        result |= (a + multiply(b, weight) - multiply(a, weight)) << shift;
    }
    return result;
}

// The face's pixel and what shows of the backdrop through it (`mix`: show, and the plate's cover
// in the next byte), laid over the backdrop's pixel. Nothing exceeds the cover: layers added onto
// the backdrop saturate before the plate's shape cuts them.
std::uint32_t composed(std::uint32_t face, std::uint32_t mix, std::uint32_t behind) {
    const std::uint32_t show = channel(mix, 0);
    const std::uint32_t cover = channel(mix, 8);
    std::uint32_t pixel = 0;
    for (const int shift : {0, 8, 16, 24}) {
        pixel |= std::min(channel(face, shift) + multiply(channel(behind, shift), show), cover) << shift;
    }
    return pixel;
}

const std::uint32_t* row(const QImage& image, int y) {
    return reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
}

} // namespace

PlateFace::Layer::Layer(const QImage& clear, const QImage& half, const QImage& opaque)
    : face(clear.convertToFormat(QImage::Format_ARGB32_Premultiplied)) {
    face.setDevicePixelRatio(1);
    const QImage over = half.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage covered = opaque.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = face.width();
    mix.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(face.height()));
    for (int y = 0; y < face.height(); ++y) {
        const std::uint32_t* plain = row(face, y);
        const std::uint32_t* added = row(over, y);
        const std::uint32_t* whole = row(covered, y);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t a = channel(plain[x], 24);
            const std::uint32_t b = channel(added[x], 24);
            const std::uint32_t shown = std::min<std::uint32_t>(b > a ? ((b - a) * 255 + kHalf / 2) / kHalf : 0, 255);
            mix[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                shown | channel(whole[x], 24) << 8;
        }
    }
}

PlateFace::PlateFace(const Drawings& drawings, PlateAxis axis, int endPixels, double length)
    : axis_(axis), length_(length) {
    layers_.emplace_back(drawings.clearAtStart, drawings.halfAtStart, drawings.opaque);
    Layer atEnd(drawings.clearAtEnd, drawings.halfAtEnd, drawings.opaque);
    if (!(atEnd == layers_.front())) {
        layers_.push_back(std::move(atEnd));
    }
    const QImage& face = layers_.front().face;
    head_ = std::min(endPixels, axis == PlateAxis::horizontal ? face.width() : face.height());
}

std::vector<PlateFace::Source> PlateFace::sources(int pixels, double length) const {
    const QImage& face = layers_.front().face;
    const int faceLength = axis_ == PlateAxis::horizontal ? face.width() : face.height();
    const int middle = faceLength >= baseLength(head_) ? kMiddle : 0;
    const int tail = faceLength - head_ - middle;
    std::vector<Source> sources(static_cast<std::size_t>(pixels));
    for (int at = 0; at < pixels; ++at) {
        Source& source = sources[static_cast<std::size_t>(at)];
        source.along = static_cast<std::uint32_t>(std::lround(std::clamp((at + 0.5) / length, 0.0, 1.0) * 255));
        if (at < head_) {
            source.line = source.next = at;
        } else if (at >= pixels - tail) {
            // The far end lies at a fraction of a pixel: between two lines of the face's end.
            const double line = at + length_ - length;
            const double whole = std::floor(line);
            source.line = std::clamp(static_cast<int>(whole), 0, faceLength - 1);
            source.next = static_cast<int>(whole) + 1;
            source.shift = static_cast<std::uint32_t>(std::lround((line - whole) * 255));
        } else {
            source.line = source.next = head_;
        }
    }
    return sources;
}

void PlateFace::compose(QImage& out, const PlateBackdrop& backdrop, double length) const {
    const QImage& behind = *backdrop.image;
    const int width = out.width();
    const int height = out.height();
    const bool horizontal = axis_ == PlateAxis::horizontal;
    const std::vector<Source> along = sources(horizontal ? width : height, length);
    const bool blends = layers_.size() > 1;
    const int faceLength = horizontal ? layers_.front().face.width() : layers_.front().face.height();
    const int behindX = backdrop.offset.x();
    const bool behindFits = behindX >= 0 && behindX + width <= behind.width();
    std::vector<std::uint32_t> behindLine(static_cast<std::size_t>(width));
    // A layer's face and mix at a line and a place across it; nothing beyond the face's end.
    const auto at = [&](const Layer& layer, int line, int across, std::uint32_t& face, std::uint32_t& show) {
        if (line >= faceLength) {
            face = 0;
            show = 0;
            return;
        }
        const int x = horizontal ? line : across;
        const int y = horizontal ? across : line;
        face = row(layer.face, y)[x];
        show = layer.mix[static_cast<std::size_t>(y) * static_cast<std::size_t>(layer.face.width()) +
                         static_cast<std::size_t>(x)];
    };
    // The face at `source`, `across` it: its ends shifted by the fraction, its gradients blended.
    const auto faceAt = [&](const Source& source, int across, std::uint32_t& face, std::uint32_t& show) {
        std::uint32_t values[2][2] = {};
        for (std::size_t layer = 0; layer < (blends ? 2u : 1u); ++layer) {
            const Layer& drawn = layers_[layer];
            at(drawn, source.line, across, values[layer][0], values[layer][1]);
            if (source.shift != 0) {
                std::uint32_t nextFace = 0;
                std::uint32_t nextShow = 0;
                at(drawn, source.next, across, nextFace, nextShow);
                values[layer][0] = blend(values[layer][0], nextFace, source.shift);
                values[layer][1] = blend(values[layer][1], nextShow, source.shift);
            }
        }
        face = values[0][0];
        show = values[0][1];
        if (blends) {
            face = blend(face, values[1][0], source.along);
            show = blend(show, values[1][1], source.along);
        }
    };
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* behindRow = row(behind, std::clamp(y + backdrop.offset.y(), 0, behind.height() - 1));
        if (behindFits) {
            behindRow += behindX;
        } else {
            for (int x = 0; x < width; ++x) {
                behindLine[static_cast<std::size_t>(x)] = behindRow[std::clamp(x + behindX, 0, behind.width() - 1)];
            }
            behindRow = behindLine.data();
        }
        auto* target = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
        const Layer& start = layers_.front();
        const auto faceWidth = static_cast<std::size_t>(start.face.width());
        if (horizontal) {
            const std::uint32_t* faceRow = row(start.face, y);
            const std::uint32_t* showRow = start.mix.data() + static_cast<std::size_t>(y) * faceWidth;
            for (int x = 0; x < width; ++x) {
                const Source& source = along[static_cast<std::size_t>(x)];
                std::uint32_t face = faceRow[source.line];
                std::uint32_t show = showRow[source.line];
                if (blends || source.shift != 0) {
                    faceAt(source, y, face, show);
                }
                target[x] = composed(face, show, behindRow[x]);
            }
            continue;
        }
        const Source& source = along[static_cast<std::size_t>(y)];
        if (!blends && source.shift == 0) {
            const std::uint32_t* faceRow = row(start.face, source.line);
            const std::uint32_t* showRow = start.mix.data() + static_cast<std::size_t>(source.line) * faceWidth;
            for (int x = 0; x < width; ++x) {
                target[x] = composed(faceRow[x], showRow[x], behindRow[x]);
            }
            continue;
        }
        for (int x = 0; x < width; ++x) {
            std::uint32_t face = 0;
            std::uint32_t show = 0;
            faceAt(source, x, face, show);
            target[x] = composed(face, show, behindRow[x]);
        }
    }
}

} // namespace zelmar::ui
