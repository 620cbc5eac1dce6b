#include "minimize/animation/views/zelmar_vek_minimization_genie_columns.h"

#if defined(__x86_64__) || defined(__i386__)
#define ZELMAR_GENIE_GATHER 1
#include <immintrin.h>
#endif

#include <QPaintEngine>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelmar {

namespace {

// Rows put together at a time: a band stays in the processor's cache until it is drawn, where a
// whole frame's worth would go out to memory and back twice.
constexpr int kBandRows = 16;
constexpr double kFixed = 65536;

// The arrays of a frame's columns, as the row copies read them.
struct Table {
    const std::int32_t* tops;
    const std::int32_t* spans;
    const std::int32_t* sources;
    const std::int32_t* steps;
    std::int32_t* rows;
};

// A premultiplied pixel drawn over another, to the bit as the painter's own blend.
inline quint32 over(quint32 pixel, quint32 under) {
    const quint32 alpha = pixel >> 24;
    if (alpha == 255) {
        return pixel;
    }
    const quint32 keep = 255 - alpha;
    quint32 low = (under & 0xff00ff) * keep;
    low = ((low + ((low >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    quint32 high = ((under >> 8) & 0xff00ff) * keep;
    high = (high + ((high >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return pixel + (high | low);
}

// Where a row of columns goes: a band of its own, whose pixels outside every column are cleared
// for the blit, or the device's own pixels, where a column's are drawn over what lies there and
// the rest is left alone.
enum class Into { band, device };

// Copies device row `y` of the columns from `from` up to `to`.
template <Into into>
void copyRow(const Table& table, int y, const quint32* source, std::int32_t sourceStride, quint32* out, int from,
             int to) {
    for (int c = from; c < to; ++c) {
        if (static_cast<std::uint32_t>(y - table.tops[c]) < static_cast<std::uint32_t>(table.spans[c])) {
            const quint32 pixel = source[(table.rows[c] >> 16) * sourceStride + table.sources[c]];
            out[c] = into == Into::band ? pixel : over(pixel, out[c]);
            table.rows[c] += table.steps[c];
        } else if constexpr (into == Into::band) {
            out[c] = 0;
        }
    }
}

#if ZELMAR_GENIE_GATHER
// Eight pixels of a row where the columns are (`inside`), as `copyRow` puts them.
template <Into into> __attribute__((target("avx2"))) inline void put(quint32* out, __m256i pixels, __m256i inside) {
    if constexpr (into == Into::band) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), pixels);
    } else {
        const __m256i opaque = _mm256_cmpeq_epi32(_mm256_srli_epi32(pixels, 24), _mm256_set1_epi32(255));
        // Most of a window is opaque: its pixels replace what lies under them.
        if (_mm256_testc_si256(opaque, inside)) {
            _mm256_maskstore_epi32(reinterpret_cast<int*>(out), inside, pixels);
            return;
        }
        alignas(32) quint32 lanes[8];
        alignas(32) std::int32_t where[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), pixels);
        _mm256_store_si256(reinterpret_cast<__m256i*>(where), inside);
        for (int i = 0; i < 8; ++i) {
            if (where[i] != 0) {
                out[i] = over(lanes[i], out[i]);
            }
        }
    }
}

// The same eight columns at a time from the first with the processor's gather, where it has one;
// the column where it stopped.
template <Into into>
__attribute__((target("avx2"))) int copyRowVectors(const Table& table, int y, const quint32* source,
                                                   std::int32_t sourceStride, quint32* out, int width) {
    const __m256i row = _mm256_set1_epi32(y);
    // Unsigned comparison through the signed one.
    const __m256i bias = _mm256_set1_epi32(std::numeric_limits<std::int32_t>::min());
    const __m256i stride = _mm256_set1_epi32(sourceStride);
    const __m256i ascending = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const auto* const tops = reinterpret_cast<const __m256i*>(table.tops);
    const auto* const spans = reinterpret_cast<const __m256i*>(table.spans);
    const auto* const sources = reinterpret_cast<const __m256i*>(table.sources);
    const auto* const steps = reinterpret_cast<const __m256i*>(table.steps);
    auto* const rows = reinterpret_cast<__m256i*>(table.rows);
    auto* const pixels = reinterpret_cast<__m256i*>(out);
    const int groups = width / 8;
    for (int g = 0; g < groups; ++g) {
        const __m256i offset = _mm256_sub_epi32(row, _mm256_loadu_si256(tops + g));
        const __m256i inside =
            _mm256_cmpgt_epi32(_mm256_xor_si256(_mm256_loadu_si256(spans + g), bias), _mm256_xor_si256(offset, bias));
        if (_mm256_testz_si256(inside, inside)) {
            if constexpr (into == Into::band) {
                _mm256_storeu_si256(pixels + g, _mm256_setzero_si256());
            }
            continue;
        }
        const __m256i column = _mm256_loadu_si256(sources + g);
        const __m256i sampled = _mm256_loadu_si256(rows + g);
        const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(sampled, 16), stride), column);
        const __m256i next = _mm256_add_epi32(sampled, _mm256_and_si256(_mm256_loadu_si256(steps + g), inside));
        _mm256_storeu_si256(rows + g, next);
        // The next row's pixels are fetched while this row is copied: a bent frame reads a new line
        // of the image at nearly every pixel, in an order the processor cannot foresee.
        const __m256i ahead = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(next, 16), stride), column);
        // Eight neighbouring pixels of one image row, as most of a frame that has not bent far
        // reads: one load.
        const int first = _mm256_cvtsi256_si32(index);
        const __m256i along = _mm256_add_epi32(_mm256_set1_epi32(first), ascending);
        if (_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi32(index, along), inside)) == -1) {
            put<into>(out + g * 8, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + first)), inside);
            __builtin_prefetch(source + _mm256_cvtsi256_si32(ahead));
            __builtin_prefetch(source + _mm256_extract_epi32(ahead, 7));
            continue;
        }
        put<into>(
            out + g * 8,
            _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(source), index, inside, 4),
            inside);
        __builtin_prefetch(source + _mm256_extract_epi32(ahead, 0));
        __builtin_prefetch(source + _mm256_extract_epi32(ahead, 1));
        __builtin_prefetch(source + _mm256_extract_epi32(ahead, 2));
        __builtin_prefetch(source + _mm256_extract_epi32(ahead, 3));
        __builtin_prefetch(source + _mm256_extract_epi32(ahead, 4));
        __builtin_prefetch(source + _mm256_extract_epi32(ahead, 5));
        __builtin_prefetch(source + _mm256_extract_epi32(ahead, 6));
        __builtin_prefetch(source + _mm256_extract_epi32(ahead, 7));
    }
    return groups * 8;
}
#endif

// Copies device row `y` of every column of `table`, eight at a time where the processor can.
template <Into into>
void copyWholeRow(const Table& table, int y, const quint32* source, std::int32_t sourceStride, quint32* out,
                  int width) {
#if ZELMAR_GENIE_GATHER
    static const bool vectors = __builtin_cpu_supports("avx2");
    const int done = vectors ? copyRowVectors<into>(table, y, source, sourceStride, out, width) : 0;
#else
    const int done = 0;
#endif
    copyRow<into>(table, y, source, sourceStride, out, done, width);
}

} // namespace

bool ZelmarVekMinimizationGenieColumns::canDraw(const QImage& image) {
    return image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_ARGB32 ||
           image.format() == QImage::Format_RGB32;
}

bool ZelmarVekMinimizationGenieColumns::add(const QImage& image, const QRectF& slice, const QTransform& toDevice,
                                            const Cuts& cuts) {
    if (cuts.nearBottom.y() < cuts.nearTop.y() || cuts.farBottom.y() < cuts.farTop.y()) {
        return false;
    }
    bool invertible = false;
    const QTransform fromDevice = toDevice.inverted(&invertible);
    if (!invertible) {
        return false;
    }
    const double a = cuts.nearTop.x();
    const double b = cuts.farTop.x();
    // The image's pixels that the slice touches.
    const int sourceLow = std::max(0, static_cast<int>(std::floor(slice.left())));
    const int sourceHigh = std::min(image.width() - 1, static_cast<int>(std::ceil(slice.right())) - 1);
    // The last row in fixed point, so that rounding never reads past the image.
    const double lastRow = (image.height() - 1) * kFixed + (kFixed - 1);
    // Every pixel whose centre lies in the strip, so that neighbouring strips neither overlap nor
    // leave a gap.
    for (double line = std::ceil(std::min(a, b) - 0.5); line + 0.5 < std::max(a, b); ++line) {
        const double centre = line + 0.5;
        const double share = (centre - a) / (b - a);
        const double first = cuts.nearTop.y() + share * (cuts.farTop.y() - cuts.nearTop.y());
        const double last = cuts.nearBottom.y() + share * (cuts.farBottom.y() - cuts.nearBottom.y());
        const int top = static_cast<int>(std::ceil(first - 0.5));
        const int bottom = static_cast<int>(std::ceil(last - 0.5));
        if (bottom <= top) {
            continue;
        }
        const QPointF from = fromDevice.map(QPointF(centre, first));
        const QPointF to = fromDevice.map(QPointF(centre, last));
        const double perPixel = std::max(0.0, (to.y() - from.y()) / (last - first)) * kFixed;
        const double start = std::clamp((from.y() + (top + 0.5 - first) * (perPixel / kFixed)) * kFixed, 0.0, lastRow);
        const int count = bottom - top;
        const double step = count > 1 ? std::min(perPixel, (lastRow - start) / (count - 1)) : 0.0;
        const int source = std::clamp(static_cast<int>(std::floor((from.x() + to.x()) / 2)), sourceLow, sourceHigh);
        columns_.push_back({static_cast<int>(line), top, bottom, source, static_cast<std::int32_t>(start),
                            static_cast<std::int32_t>(step)});
    }
    return true;
}

void ZelmarVekMinimizationGenieColumns::fillTable(const QRect& part) {
    const auto size = static_cast<std::size_t>(part.width());
    for (std::vector<std::int32_t>* values : {&tops_, &spans_, &sources_, &rows_, &steps_}) {
        values->assign(size, 0);
    }
    for (const Column& column : columns_) {
        if (column.x < part.left() || column.x > part.right()) {
            continue;
        }
        const int top = std::max(column.top, part.top());
        const int bottom = std::min(column.bottom, part.bottom() + 1);
        if (bottom <= top) {
            continue;
        }
        const auto c = static_cast<std::size_t>(column.x - part.left());
        tops_[c] = top;
        spans_[c] = bottom - top;
        sources_[c] = column.source;
        rows_[c] = column.row + (top - column.top) * column.step;
        steps_[c] = column.step;
    }
}

namespace {

// The device pixels that `painter` may change, within `frame`: its own clip and the one its
// device was given for this paint (a widget's update region), each taken as the region of pixels
// it covers. The painter's transform must be the identity.
QRegion clipOf(QPainter& painter, const QRect& frame) {
    QRegion region(frame);
    if (painter.hasClipping()) {
        region &= painter.clipRegion();
    }
    if (const QPaintEngine* engine = painter.paintEngine()) {
        if (const QRegion system = engine->systemClip(); !system.isEmpty()) {
            region &= system;
        }
    }
    return region;
}

// The image that `painter` draws into, where the columns may be drawn straight into its pixels
// with the blend the painter would use (its plain one, over premultiplied pixels, at full opacity);
// null where only the painter may draw.
QImage* directTarget(QPainter& painter, const QImage& image) {
    QPaintEngine* const engine = painter.paintEngine();
    if (engine == nullptr || engine->type() != QPaintEngine::Raster || engine->paintDevice() == nullptr ||
        engine->paintDevice()->devType() != QInternal::Image || painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
        (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32)) {
        return nullptr;
    }
    auto* const target = static_cast<QImage*>(engine->paintDevice());
    return target->format() == QImage::Format_ARGB32_Premultiplied ? target : nullptr;
}

} // namespace

// The painter's scaling blit pays for every pixel of a column as a row of its own, and a walk down a
// column at an image's stride lands on a few cache sets only and misses at nearly every pixel; row
// by row, each cache line is written once and neighbouring columns read rows close together. Where
// the painter allows, rows go straight into its image; otherwise a band of them at a time is put
// together and blitted.
void ZelmarVekMinimizationGenieColumns::draw(QPainter& painter, const QImage& image) {
    if (columns_.empty()) {
        return;
    }
    int left = columns_.front().x;
    int right = left;
    int top = columns_.front().top;
    int bottom = columns_.front().bottom;
    for (const Column& column : columns_) {
        left = std::min(left, column.x);
        right = std::max(right, column.x + 1);
        top = std::min(top, column.top);
        bottom = std::max(bottom, column.bottom);
    }
    QImage* const target = directTarget(painter, image);
    QRegion region = clipOf(painter, QRect(left, top, right - left, bottom - top));
    if (target != nullptr) {
        region &= target->rect();
    }
    const auto* const source = reinterpret_cast<const quint32*>(image.constBits());
    const auto sourceStride = static_cast<std::int32_t>(image.bytesPerLine() / 4);
    for (const QRect& part : region) {
        fillTable(part);
        const Table table{tops_.data(), spans_.data(), sources_.data(), steps_.data(), rows_.data()};
        const int width = part.width();
        if (target != nullptr) {
            for (int y = part.top(); y <= part.bottom(); ++y) {
                auto* const out = reinterpret_cast<quint32*>(target->scanLine(y)) + part.left();
                copyWholeRow<Into::device>(table, y, source, sourceStride, out, width);
            }
            continue;
        }
        const QImage::Format format =
            image.format() == QImage::Format_ARGB32 ? QImage::Format_ARGB32 : QImage::Format_ARGB32_Premultiplied;
        if (band_.format() != format || band_.width() < width) {
            band_ = QImage(std::max(width, band_.width()), kBandRows, format);
        }
        for (int band = part.top(); band <= part.bottom(); band += kBandRows) {
            const int rows = std::min(kBandRows, part.bottom() + 1 - band);
            for (int y = band; y < band + rows; ++y) {
                auto* const out = reinterpret_cast<quint32*>(band_.scanLine(y - band));
                copyWholeRow<Into::band>(table, y, source, sourceStride, out, width);
            }
            painter.drawImage(QPoint(part.left(), band), band_, QRect(0, 0, width, rows));
        }
    }
    columns_.clear();
}

} // namespace zelmar
