#include "ui/drawing/layers/backdrop_rendering.h"

#include "platform/dock/core_animation_filters.h"
#include "ui/drawing/image_filters.h"
#include "ui/drawing/layers/layer_renderer.h"
#include "ui/drawing/pixel_lanes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace zelmar::ui {
namespace {

using platform::CAFilterObject;
using platform::CALayer;

constexpr double kGreyBackdrop = 0.5;
// How many blur deviations the sampled area reaches beyond the layer.
constexpr double kBlurReach = 3;
// The whole treated backdrops kept, and the largest one kept.
constexpr std::size_t kKeptTreatments = 3;
constexpr qint64 kLargestKeptTreatment = 4'000'000;

double number(const CAFilterObject& filter, std::string_view key, double fallback = 0) {
    const std::optional<platform::FilterValue> value = filter.value(key);
    const double* found = value ? std::get_if<double>(&*value) : nullptr;
    return found && std::isfinite(*found) ? *found : fallback;
}

double blurDeviation(const CAFilterObject& filter) {
    if (filter.type() == "gaussianBlur") {
        return std::max(0.0, number(filter, "inputRadius"));
    }
    if (filter.type() == "glassBackground") {
        return std::max(0.0, number(filter, "inputBlurRadius"));
    }
    return 0;
}

// `a` towards `b` by `weight` of 256, each byte; nothing carries between bytes.
std::uint32_t between(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
    const std::uint32_t rest = 256 - weight;
    const std::uint32_t low = ((a & 0xff00ff) * rest + (b & 0xff00ff) * weight + 0x800080) >> 8;
    const std::uint32_t high = ((a >> 8) & 0xff00ff) * rest + ((b >> 8) & 0xff00ff) * weight + 0x800080;
    return (low & 0xff00ff) | (high & 0xff00ff00);
}

// Of 256, how far `u` lies beyond `first` towards the next pixel.
std::uint32_t weightBeyond(double u, int first) {
    return static_cast<std::uint32_t>(std::lround((u - first) * 256));
}

// The premultiplied colour at (x, y) in pixel coordinates (pixel centres at .5), edges clamped.
QRgb sample(const QImage& image, double x, double y) {
    const double u = std::clamp(x - 0.5, 0.0, static_cast<double>(image.width() - 1));
    const double v = std::clamp(y - 0.5, 0.0, static_cast<double>(image.height() - 1));
    const int x0 = static_cast<int>(u);
    const int y0 = static_cast<int>(v);
    const int x1 = std::min(x0 + 1, image.width() - 1);
    const int y1 = std::min(y0 + 1, image.height() - 1);
    const std::uint32_t across = weightBeyond(u, x0);
    const auto* top = reinterpret_cast<const QRgb*>(image.constScanLine(y0));
    const auto* bottom = reinterpret_cast<const QRgb*>(image.constScanLine(y1));
    return between(between(top[x0], top[x1], across), between(bottom[x0], bottom[x1], across), weightBeyond(v, y0));
}

// Where each pixel of a cut is taken from along one axis of the source: between two lines, by
// `weight` (of 256) of the way to the second.
struct CutLine {
    int first = 0;
    int second = 0;
    std::uint32_t weight = 0;
};

// Pixels `start` + 0.5, `start` + 1.5 … of `count`, as `sample` finds them along an axis of `size`.
std::vector<CutLine> cutLines(double start, int count, int size) {
    std::vector<CutLine> lines(static_cast<std::size_t>(count));
    for (int at = 0; at < count; ++at) {
        const double u = std::clamp(start + at, 0.0, static_cast<double>(size - 1));
        const int first = static_cast<int>(u);
        lines[static_cast<std::size_t>(at)] = {first, std::min(first + 1, size - 1), weightBeyond(u, first)};
    }
    return lines;
}

using pixels::FourPixels;
using pixels::FourPixelWords;

// `from` towards `to` by `weight` of 256 for `count` pixels, four at a time, as `between` does.
void betweenSpan(std::uint32_t* out, const std::uint32_t* from, const std::uint32_t* to, std::uint32_t weight,
                 int count) {
    FourPixelWords toward = {};
    toward += static_cast<std::uint16_t>(weight);
    const FourPixelWords rest = 256 - toward;
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        const FourPixels a = pixels::load(from + x);
        const FourPixels b = pixels::load(to + x);
        // 255 × 256 + 128 fits the words; the sum is taken a byte at a time as `between` takes it.
        const FourPixelWords sum = __builtin_convertvector(a, FourPixelWords) * rest +
                                   __builtin_convertvector(b, FourPixelWords) * toward + 128;
        const FourPixels result = __builtin_convertvector(sum >> 8, FourPixels);
        std::memcpy(out + x, &result, sizeof result);
    }
    for (; x < count; ++x) {
        out[x] = between(from[x], to[x], weight);
    }
}

// `source` sampled at pixels (`x` + 0.5 + i, `y` + 0.5 + j) for the `pixels` of a cut, as `sample`
// would but for rounding once between rows: a cut moves by whole pixels across its source, so the
// weights between two pixels are the same for a whole column or row and are found once, and the
// columns within the source all lie the same way between two of its pixels.
QImage cut(const QImage& source, double x, double y, QSize pixels) {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    const std::vector<CutLine> columns = cutLines(x, pixels.width(), source.width());
    const std::vector<CutLine> rows = cutLines(y, pixels.height(), source.height());
    if (columns.empty()) {
        return image;
    }
    // The columns a row of the cut reads, and those that read two neighbours by one weight.
    const int firstRead = columns.front().first;
    const int lastRead = columns.back().second;
    // Column `i` reads the two pixels after those of column `i - 1`, by the same weight.
    const auto continues = [&](std::size_t i) {
        return columns[i].second == columns[i].first + 1 && columns[i].first == columns[i - 1].first + 1 &&
               columns[i].weight == columns[i - 1].weight;
    };
    std::size_t inner = 1;
    while (inner < columns.size() && !continues(inner)) {
        ++inner;
    }
    --inner;
    std::size_t innerEnd = inner + 1;
    while (innerEnd < columns.size() && continues(innerEnd)) {
        ++innerEnd;
    }
    if (columns[inner].second != columns[inner].first + 1) {
        ++inner;
    }
    std::vector<std::uint32_t> blended(static_cast<std::size_t>(lastRead - firstRead + 1));
    for (int j = 0; j < pixels.height(); ++j) {
        const CutLine& line = rows[static_cast<std::size_t>(j)];
        const auto* top = reinterpret_cast<const QRgb*>(source.constScanLine(line.first)) + firstRead;
        const auto* bottom = reinterpret_cast<const QRgb*>(source.constScanLine(line.second)) + firstRead;
        betweenSpan(blended.data(), top, bottom, line.weight, static_cast<int>(blended.size()));
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(j));
        const auto read = [&](int column) { return blended[static_cast<std::size_t>(column - firstRead)]; };
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i == inner && innerEnd > inner) {
                const std::uint32_t* from = blended.data() + (columns[inner].first - firstRead);
                betweenSpan(row + inner, from, from + 1, columns[inner].weight, static_cast<int>(innerEnd - inner));
                i = innerEnd - 1;
                continue;
            }
            const CutLine& column = columns[i];
            row[i] = between(read(column.first), read(column.second), column.weight);
        }
    }
    return image;
}

// The backdrop over `area` (root points, y down) at `density` pixels a point.
QImage sampleBackdrop(const std::optional<MaterialBackdrop>& backdrop, const QRectF& area, QSizeF rootSize,
                      double density, QSize pixels) {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (!backdrop || backdrop->wallpaper.isNull() || backdrop->source.isEmpty() || rootSize.isEmpty()) {
        image.fill(QColor::fromRgbF(kGreyBackdrop, kGreyBackdrop, kGreyBackdrop));
        return image;
    }
    QImage source = backdrop->wallpaper.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QRectF from = backdrop->source;
    // A much finer source is reduced first, so that sampling it does not alias.
    const double reduction = std::floor(from.width() / rootSize.width() / density / 2);
    if (reduction >= 2) {
        const QSize reduced(std::max(1, static_cast<int>(source.width() / reduction)),
                            std::max(1, static_cast<int>(source.height() / reduction)));
        const double sx = static_cast<double>(reduced.width()) / source.width();
        const double sy = static_cast<double>(reduced.height()) / source.height();
        source = source.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        from = QRectF(from.x() * sx, from.y() * sy, from.width() * sx, from.height() * sy);
    }
    const double sx = from.width() / rootSize.width();
    const double sy = from.height() / rootSize.height();
    for (int y = 0; y < pixels.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double pointY = area.y() + (y + 0.5) / density;
        for (int x = 0; x < pixels.width(); ++x) {
            const double pointX = area.x() + (x + 0.5) / density;
            row[x] = sample(source, from.x() + pointX * sx, from.y() + pointY * sy);
        }
    }
    return image;
}

// The pixels of a row a shape may bend, and among them those it surely leaves alone, lying deeper
// inside it than the refraction reaches; both a pixel wider than they are.
struct PixelSpan {
    int start = 0;
    int end = 0;
    int deepStart = 0;
    int deepEnd = 0;
    // Those nearest the top or bottom side, away from the corners: they lie as deep as the row.
    int levelStart = 0;
    int levelEnd = 0;
};

// A rounded rectangle's signed distance (negative inside) and outward normal at a point.
struct RoundedShape {
    QRectF rect;
    CornerRadii radii;

    // Along the row at `y` (points), for a refraction `height` deep, on pixels whose centres lie at
    // (x + 0.5) / `density` - `margin`.
    PixelSpan spanAt(double y, double height, double margin, double density) const {
        const auto pixel = [&](double point) { return (point + margin) * density - 0.5; };
        if (y < rect.top() || y > rect.bottom()) {
            return {};
        }
        PixelSpan span{static_cast<int>(std::floor(pixel(rect.left()))) - 1,
                       static_cast<int>(std::ceil(pixel(rect.right()))) + 2, 0, 0};
        // At least `reach` from every side, a point is deeper than the height and beyond the corners.
        const double reach = std::max({height, radii.topLeft, radii.topRight, radii.bottomLeft, radii.bottomRight});
        if (y - rect.top() > reach && rect.bottom() - y > reach) {
            span.deepStart = static_cast<int>(std::ceil(pixel(rect.left() + reach))) + 1;
            span.deepEnd = std::max(span.deepStart, static_cast<int>(std::floor(pixel(rect.right() - reach))));
        }
        // Nearer the top or bottom than the sides, and not within a corner, whatever its radius.
        const double halfWidth = rect.width() / 2;
        const double halfHeight = rect.height() / 2;
        const double radius = std::clamp(std::max({radii.topLeft, radii.topRight, radii.bottomLeft, radii.bottomRight}),
                                         0.0, std::min(halfWidth, halfHeight));
        const double across = std::abs(y - rect.center().y()) - halfHeight + radius;
        const double level = halfWidth - radius + std::min(across, 0.0);
        if (level > 0) {
            span.levelStart = static_cast<int>(std::ceil(pixel(rect.center().x() - level))) + 1;
            span.levelEnd = std::max(span.levelStart, static_cast<int>(std::floor(pixel(rect.center().x() + level))));
        }
        return span;
    }

    // How deep a point of the row at `y` lies within the level span, and the normal of its side.
    double levelDepth(double y, double* normalY) const {
        const double dy = y - rect.center().y();
        *normalY = dy < 0 ? -1 : 1;
        return rect.height() / 2 - std::abs(dy);
    }

    double distance(QPointF point, QPointF* normal) const {
        const QPointF centre = rect.center();
        const double dx = point.x() - centre.x();
        const double dy = point.y() - centre.y();
        const double halfWidth = rect.width() / 2;
        const double halfHeight = rect.height() / 2;
        double radius =
            dx > 0 ? (dy > 0 ? radii.bottomRight : radii.topRight) : (dy > 0 ? radii.bottomLeft : radii.topLeft);
        radius = std::clamp(radius, 0.0, std::min(halfWidth, halfHeight));
        const double qx = std::abs(dx) - halfWidth + radius;
        const double qy = std::abs(dy) - halfHeight + radius;
        const double sx = dx < 0 ? -1 : 1;
        const double sy = dy < 0 ? -1 : 1;
        if (qx > 0 && qy > 0) {
            const double length = std::hypot(qx, qy);
            *normal = QPointF(sx * qx / length, sy * qy / length);
            return length - radius;
        }
        *normal = qx > qy ? QPointF(sx, 0) : QPointF(0, sy);
        return std::max(qx, qy) - radius;
    }
};

// The element shapes of the field named by the glass filter, in the backdrop's y-down points.
std::vector<RoundedShape> fieldShapes(const CALayer& backdrop, const CAFilterObject& glass) {
    std::vector<RoundedShape> shapes;
    const std::optional<platform::FilterValue> name = glass.value("inputSourceSublayerName");
    const auto* fieldName = name ? std::get_if<std::string>(&*name) : nullptr;
    if (!fieldName) {
        return shapes;
    }
    const double height = backdrop.frame().height();
    for (const std::shared_ptr<CALayer>& field : backdrop.sublayers()) {
        if (field->className() != "CASDFLayer" || field->name() != *fieldName || field->isHidden()) {
            continue;
        }
        for (const std::shared_ptr<CALayer>& element : field->sublayers()) {
            if (element->className() != "CASDFElementLayer" || element->isHidden()) {
                continue;
            }
            const Rect& frame = element->frame();
            const double x = field->frame().minX() + frame.minX();
            const double y = height - (field->frame().minY() + frame.minY()) - frame.height();
            shapes.push_back({QRectF(x, y, frame.width(), frame.height()), drawnCornerRadii(*element)});
        }
    }
    return shapes;
}

// `image` covers the backdrop's bounds grown by `margin` points, at `density` pixels a point.
void refract(QImage& image, const CALayer& backdrop, const CAFilterObject& glass, double margin, double density) {
    const double amount = number(glass, "inputInnerRefractionAmount");
    const double height = number(glass, "inputInnerRefractionHeight");
    const std::vector<RoundedShape> shapes = fieldShapes(backdrop, glass);
    if (amount == 0 || !(height > 0) || shapes.empty()) {
        return;
    }
    // Bent pixels are set once all are found: each takes what lay there before.
    std::vector<std::pair<QRgb*, QRgb>> bent;
    // Level spans of one shape move along their column by the row's one amount: each takes its
    // pixels between two rows by one weight.
    struct LevelRun {
        QRgb* out;
        int x;
        int count;
        int from;
        int to;
        std::uint32_t weight;
    };
    std::vector<LevelRun> runs;
    std::vector<QRgb> levelled;
    std::vector<PixelSpan> spans;
    const auto profileAt = [&](double inside) {
        const double fromEdge = 1 - inside / height;
        return 1 - std::sqrt(std::max(0.0, 1 - fromEdge * fromEdge));
    };
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double pointY = (y + 0.5) / density - margin;
        spans.clear();
        int first = image.width();
        int last = 0;
        for (const RoundedShape& shape : shapes) {
            const PixelSpan span = shape.spanAt(pointY, height, margin, density);
            if (span.start < span.end) {
                spans.push_back(span);
                first = std::min(first, std::max(span.start, 0));
                last = std::max(last, std::min(span.end, image.width()));
            }
        }
        // One shape's level span, taken as one run (or left alone deeper than the height).
        if (spans.size() == 1 && spans.front().levelStart < spans.front().levelEnd) {
            PixelSpan& span = spans.front();
            span.levelStart = std::clamp(span.levelStart, 0, image.width());
            span.levelEnd = std::clamp(span.levelEnd, span.levelStart, image.width());
            double normalY = 0;
            const double inside = shapes.front().levelDepth(pointY, &normalY);
            if (inside > 0 && inside < height) {
                const double fromY = pointY - normalY * amount * profileAt(inside);
                const double v = std::clamp((fromY + margin) * density - 0.5, 0.0, image.height() - 1.0);
                const int from = static_cast<int>(v);
                runs.push_back({row, span.levelStart, span.levelEnd - span.levelStart, from,
                                std::min(from + 1, image.height() - 1), weightBeyond(v, from)});
            }
        }
        // Outside every shape nothing bends, and deeper than the height inside any either.
        for (int x = first; x < last; ++x) {
            const auto deep = std::find_if(spans.begin(), spans.end(), [x](const PixelSpan& span) {
                return x >= span.deepStart && x < span.deepEnd;
            });
            if (deep != spans.end()) {
                x = deep->deepEnd - 1;
                continue;
            }
            if (spans.size() == 1 && x >= spans.front().levelStart && x < spans.front().levelEnd) {
                x = spans.front().levelEnd - 1;
                continue;
            }
            const QPointF point((x + 0.5) / density - margin, pointY);
            double inside = 0;
            QPointF normal;
            for (const RoundedShape& shape : shapes) {
                QPointF shapeNormal;
                const double depth = -shape.distance(point, &shapeNormal);
                if (depth > inside) {
                    inside = depth;
                    normal = shapeNormal;
                }
            }
            if (inside <= 0 || inside >= height) {
                continue;
            }
            const QPointF from = point - normal * (amount * profileAt(inside));
            bent.emplace_back(row + x, sample(image, (from.x() + margin) * density, (from.y() + margin) * density));
        }
    }
    std::size_t total = 0;
    for (const LevelRun& run : runs) {
        total += static_cast<std::size_t>(run.count);
    }
    levelled.resize(total);
    std::size_t at = 0;
    for (const LevelRun& run : runs) {
        const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(run.from)) + run.x;
        const auto* to = reinterpret_cast<const QRgb*>(image.constScanLine(run.to)) + run.x;
        betweenSpan(levelled.data() + at, from, to, run.weight, run.count);
        at += static_cast<std::size_t>(run.count);
    }
    at = 0;
    for (const LevelRun& run : runs) {
        std::copy_n(levelled.data() + at, run.count, run.out + run.x);
        at += static_cast<std::size_t>(run.count);
    }
    for (const auto& [pixel, value] : bent) {
        *pixel = value;
    }
}

// Every filter of the chain in order; the glass filter blurs and then calls `refraction`.
template <typename Refraction>
void treat(QImage& image, const std::vector<std::shared_ptr<CAFilterObject>>& filters, double density,
           Refraction&& refraction) {
    for (const std::shared_ptr<CAFilterObject>& filter : filters) {
        const std::string& type = filter->type();
        if (type == "colorSaturate") {
            saturate(image, number(*filter, "inputAmount", 1));
        } else if (type == "colorBrightness") {
            brighten(image, number(*filter, "inputAmount"));
        } else if (type == "luminanceCurveMap") {
            const std::optional<platform::FilterValue> values = filter->value("inputValues");
            if (const auto* curve = values ? std::get_if<std::vector<double>>(&*values) : nullptr) {
                mapLuminance(image, *curve, number(*filter, "inputAmount"));
            }
        } else if (type == "gaussianBlur") {
            gaussianBlur(image, blurDeviation(*filter) * density);
        } else if (type == "glassBackground") {
            gaussianBlur(image, blurDeviation(*filter) * density);
            refraction(*filter);
        }
    }
}

void appendNumber(std::string& text, double value) {
    char buffer[32];
    const std::to_chars_result end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::hex);
    text.append(buffer, end.ptr);
    text.push_back(',');
}

// What a chain does to the pixels, as text: its types and the inputs `treat` reads. None when the
// glass filter is not last, so that refraction comes after every other treatment.
std::optional<std::string> chainSignature(const std::vector<std::shared_ptr<CAFilterObject>>& filters) {
    std::string signature;
    for (std::size_t i = 0; i < filters.size(); ++i) {
        const CAFilterObject& filter = *filters[i];
        if (filter.type() == "glassBackground" && i + 1 != filters.size()) {
            return std::nullopt;
        }
        signature += filter.type();
        signature.push_back(':');
        appendNumber(signature, number(filter, "inputAmount", 1));
        appendNumber(signature, blurDeviation(filter));
        const std::optional<platform::FilterValue> values = filter.value("inputValues");
        if (const auto* curve = values ? std::get_if<std::vector<double>>(&*values) : nullptr) {
            for (const double value : *curve) {
                appendNumber(signature, value);
            }
        }
        signature.push_back(';');
    }
    return signature;
}

// A whole backdrop image treated by one chain at one density: pixel (x, y) shows the backdrop's
// point (x + 0.5, y + 0.5) / density, its points being its pixels divided by `pixelsPerPoint`.
struct Treatment {
    qint64 image = 0;
    QSizeF pixelsPerPoint;
    double density = 0;
    std::string chain;
    QImage treated;
};

std::deque<Treatment>& keptTreatments() {
    static std::deque<Treatment> kept;
    return kept;
}

const Treatment* treatment(const MaterialBackdrop& backdrop, QSizeF pixelsPerPoint, double density,
                           const std::string& chain, const std::vector<std::shared_ptr<CAFilterObject>>& filters) {
    std::deque<Treatment>& kept = keptTreatments();
    const qint64 image = backdrop.wallpaper.cacheKey();
    for (auto found = kept.begin(); found != kept.end(); ++found) {
        if (found->image == image && found->pixelsPerPoint == pixelsPerPoint && found->density == density &&
            found->chain == chain) {
            std::rotate(kept.begin(), found, found + 1);
            return &kept.front();
        }
    }
    const double width = std::ceil(backdrop.wallpaper.width() / pixelsPerPoint.width() * density);
    const double height = std::ceil(backdrop.wallpaper.height() / pixelsPerPoint.height() * density);
    if (!(width >= 1 && height >= 1) || width * height > static_cast<double>(kLargestKeptTreatment)) {
        return nullptr;
    }
    QImage treated =
        backdrop.wallpaper.convertToFormat(QImage::Format_ARGB32_Premultiplied)
            .scaled(static_cast<int>(width), static_cast<int>(height), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The glass filter is last: its refraction comes with each cut.
    treat(treated, filters, density, [](const CAFilterObject&) {});
    kept.push_front({image, pixelsPerPoint, density, chain, std::move(treated)});
    if (kept.size() > kKeptTreatments) {
        kept.pop_back();
    }
    return &kept.front();
}

// The treated backdrop over `area` (root points, y down), cut from the kept whole treatment; none
// when the backdrop or the chain cannot be kept.
std::optional<QImage> cutFromTreatment(const CALayer& layer, const QRectF& area, const BackdropPlacement& placement,
                                       const std::optional<MaterialBackdrop>& backdrop, QSize pixels) {
    if (!backdrop || backdrop->wallpaper.isNull() || backdrop->source.isEmpty() || placement.rootSize.isEmpty()) {
        return std::nullopt;
    }
    const std::optional<std::string> chain = chainSignature(layer.filters());
    if (!chain) {
        return std::nullopt;
    }
    const QSizeF pixelsPerPoint(backdrop->source.width() / placement.rootSize.width(),
                                backdrop->source.height() / placement.rootSize.height());
    const double density = placement.density;
    const Treatment* kept = treatment(*backdrop, pixelsPerPoint, density, *chain, layer.filters());
    if (!kept) {
        return std::nullopt;
    }
    // Where the root's origin lies in the treatment's pixels.
    const double originX = backdrop->source.x() / pixelsPerPoint.width() * density;
    const double originY = backdrop->source.y() / pixelsPerPoint.height() * density;
    return cut(kept->treated, originX + area.x() * density, originY + area.y() * density, pixels);
}

} // namespace

QImage renderBackdrop(const CALayer& layer, const BackdropPlacement& placement,
                      const std::optional<MaterialBackdrop>& backdrop) {
    const double density = placement.density;
    double reach = 0;
    for (const std::shared_ptr<CAFilterObject>& filter : layer.filters()) {
        reach += kBlurReach * blurDeviation(*filter);
    }
    // The margin on whole pixels, so that the layer's bounds start on a pixel.
    const double marginPixels = std::ceil(reach * density);
    const double margin = marginPixels / density;
    const QRectF area = placement.rectInRoot.adjusted(-margin, -margin, margin, margin);
    const QSize inner(std::max(1, static_cast<int>(std::ceil(placement.rectInRoot.width() * density))),
                      std::max(1, static_cast<int>(std::ceil(placement.rectInRoot.height() * density))));
    const auto marginWhole = static_cast<int>(marginPixels);
    const QSize pixels = inner + QSize(2 * marginWhole, 2 * marginWhole);
    QImage image;
    if (std::optional<QImage> cut = cutFromTreatment(layer, area, placement, backdrop, pixels)) {
        image = *std::move(cut);
        if (!layer.filters().empty() && layer.filters().back()->type() == "glassBackground") {
            refract(image, layer, *layer.filters().back(), margin, density);
        }
    } else {
        image = sampleBackdrop(backdrop, area, placement.rootSize, density, pixels);
        treat(image, layer.filters(), density,
              [&](const CAFilterObject& glass) { refract(image, layer, glass, margin, density); });
    }
    return image.copy(QRect(QPoint(marginWhole, marginWhole), inner));
}

} // namespace zelmar::ui
