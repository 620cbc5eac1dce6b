/*
 * Turns a content type into a 32-point image with a bitmap for each pixel size. The type picks a
 * kind and its theme name, the theme is asked once for that name, and the icon is then painted at
 * one size after the other. Where the theme answers a null icon, the kind is drawn by hand on the
 * same canvas, so both ways yield the same sizes.
 */
#include "platform/qt/qt_content_type_icons.h"

#include "platform/qt/qt_image.h"
#include "platform/ui/file_panels.h"

#include "foundation/async/executors/main_thread.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <initializer_list>
#include <vector>

namespace zelmar::platform::qt {
namespace {

constexpr double kPointSize = 32;
constexpr std::array kPixelSizes{32, 64};

enum class Kind { application, folder, document };

struct KindEntry {
    Kind kind;
    const char* themeName;
};

// entryFor picks from this array by position, so the order of the entries matters.
constexpr std::array kKinds{KindEntry{Kind::application, "application-x-executable"}, KindEntry{Kind::folder, "folder"},
                            KindEntry{Kind::document, "text-x-generic"}};

const KindEntry& entryFor(std::string_view contentType) {
    if (contentType == ContentType::applicationBundle) {
        return kKinds[0];
    }
    return contentType == ContentType::folder ? kKinds[1] : kKinds[2];
}

QPainterPath polygon(std::initializer_list<QPointF> corners) {
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(corners)));
    path.closeSubpath();
    return path;
}

// Drawn in a 32-unit square, scaled to the pixels asked for.
void drawPlain(QPainter& painter, Kind kind) {
    painter.setRenderHint(QPainter::Antialiasing);
    // Outline corners sit on half units, so the 1-unit pen around x = 3.5 covers 3 to 4: whole
    // pixels at 32 and, doubled, at 64.
    painter.setPen(QPen(QColor(0, 0, 0, 90), 1));
    switch (kind) {
    case Kind::application:
        painter.setBrush(QColor(110, 123, 139));
        painter.drawRoundedRect(QRectF(3.5, 3.5, 25, 25), 6, 6);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 230));
        painter.drawPath(polygon({{16, 9}, {23, 16}, {16, 23}, {9, 16}}));
        break;
    case Kind::folder:
        painter.setBrush(QColor(96, 164, 230));
        painter.drawPath(polygon({{3.5, 9.5}, {12.5, 9.5}, {14.5, 7.5}, {28.5, 7.5}, {28.5, 25.5}, {3.5, 25.5}}));
        break;
    case Kind::document:
        painter.setBrush(Qt::white);
        painter.drawPath(polygon({{7.5, 3.5}, {19.5, 3.5}, {25.5, 9.5}, {25.5, 28.5}, {7.5, 28.5}}));
        // The page outline already cuts the corner diagonally; these two lines add the flap.
        // drawPolyline does not fill.
        painter.drawPolyline(QPolygonF({{19.5, 3.5}, {19.5, 9.5}, {25.5, 9.5}}));
        break;
    }
}

QImage rendered(const QIcon& themed, Kind kind, int pixels) {
    QImage image(pixels, pixels, QImage::Format_RGBA8888_Premultiplied);
    // A new QImage holds undefined pixels, and the icon need not cover the whole square.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (!themed.isNull()) {
        // The theme may hold only smaller or larger sizes: the icon is fitted to the pixels asked for.
        themed.paint(&painter, QRect(0, 0, pixels, pixels));
    } else {
        painter.scale(pixels / kPointSize, pixels / kPointSize);
        drawPlain(painter, kind);
    }
    return image;
}

} // namespace

Image contentTypeIcon(std::string_view contentType) {
    ZELMAR_ASSERT_MAIN();
    const KindEntry& entry = entryFor(contentType);
    const QIcon themed = QIcon::fromTheme(QString::fromLatin1(entry.themeName));
    std::vector<ImageRepresentation> representations;
    for (const int pixels : kPixelSizes) {
        if (std::optional<Image> image = imageFromQImage(rendered(themed, entry.kind, pixels))) {
            // The bitmap comes back with one point to a pixel, so the 64-pixel one would claim 64
            // points; at 32 points it is the 2x version.
            representations.push_back(image->representations().front().withSize({kPointSize, kPointSize}));
        }
    }
    return Image({kPointSize, kPointSize}, std::move(representations));
}

} // namespace zelmar::platform::qt
