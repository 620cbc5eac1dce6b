#include "ui/drawing/composed_plate.h"

#include "platform/qt/windows/uncleared_pixels.h"

#include "support/qt/image_difference.h"
#include "support/qt/qt_application.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace zelmar::ui {
namespace {

// Different in every row and column, so that a plate composed over the wrong pixels shows it.
QImage pattern(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb((x * 7 + seed) % 256, (y * 23 + seed) % 256, ((x + y) * 3) % 256));
        }
    }
    return image;
}

// A translucent plate with a brighter bar at its start, so its ends differ from its middle.
void drawPlate(QPainter& painter, const QRectF& bounds, bool horizontal, const QColor& tint) {
    painter.fillRect(bounds, tint);
    painter.fillRect(horizontal ? QRectF(bounds.left(), bounds.top(), 2, bounds.height())
                                : QRectF(bounds.left(), bounds.top(), bounds.width(), 2),
                     QColor(255, 255, 255, 200));
}

// One frame: where the plate lies over the backdrop, how long it is, how it looks.
struct Frame {
    const char* name;
    int length;
    QPoint offset;
    int tint = 100;
    bool newBackdrop = false;
};

class ComposedPlateTest : public ::testing::TestWithParam<std::pair<PlateAxis, double>> {
protected:
    ComposedPlateTest() { test_support::offscreenQtApplication(); }

    bool horizontal() const { return GetParam().first == PlateAxis::horizontal; }
    double density() const { return GetParam().second; }
    // Frames give the offset along, then across.
    QPoint offset(const Frame& frame) const { return horizontal() ? frame.offset : frame.offset.transposed(); }

    QImage target(int length) const {
        const QSize points = horizontal() ? QSize(length, kThickness) : QSize(kThickness, length);
        QImage image(points * density(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(density());
        image.fill(Qt::transparent);
        return image;
    }

    QImage composed(const Frame& frame, const std::optional<QRect>& clip = std::nullopt) {
        return composed(plate_, frame, clip);
    }

    QImage composed(ComposedPlate<int>& plate, const Frame& frame, const std::optional<QRect>& clip) {
        QImage image = target(frame.length);
        const QColor tint(20, 40, 200, frame.tint);
        QPainter painter(&image);
        if (clip) {
            painter.setClipRect(*clip);
        }
        plate.draw(painter, QRectF(QPointF(0, 0), image.deviceIndependentSize()), GetParam().first, 4, frame.tint,
                   PlateBackdrop{&backdrop_, offset(frame), generation_},
                   [&](QPainter& drawing, const QRectF& bounds, const QColor& standIn, double) {
                       drawing.fillRect(bounds, standIn);
                       drawPlate(drawing, bounds, horizontal(), tint);
                   });
        return image;
    }

    // The plate drawn over its backdrop's pixels.
    QImage reference(const Frame& frame) const {
        QImage image = target(frame.length);
        QImage behind = backdrop_.copy(QRect(offset(frame), image.size()));
        behind.setDevicePixelRatio(density());
        QPainter painter(&image);
        painter.drawImage(QPointF(0, 0), behind);
        drawPlate(painter, QRectF(QPointF(0, 0), image.deviceIndependentSize()), horizontal(),
                  QColor(20, 40, 200, frame.tint));
        return image;
    }

    static constexpr int kThickness = 12;
    QImage backdrop_ = pattern(400, 400, 0);
    std::uint64_t generation_ = 1;
    ComposedPlate<int> plate_;
};

// Composing rounds what the plate adds and what shows through once each.
constexpr int kTolerance = 2;

TEST_P(ComposedPlateTest, EveryFrameLooksLikeThePlateDrawnOverItsBackdrop) {
    const Frame frames[] = {
        {"first", 120, {30, 40}},
        {"longer, further along", 150, {20, 40}},
        {"shorter", 90, {45, 40}},
        {"a pixel across", 90, {45, 41}},
        {"three pixels back across", 90, {45, 38}},
        {"across both ways", 130, {47, 39}},
        {"another look", 130, {47, 39}, 180},
        {"over a new backdrop", 130, {47, 39}, 180, true},
        {"shorter than its ends", 6, {60, 39}, 180},
        {"long again", 140, {10, 39}, 180},
    };
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.name);
        if (frame.newBackdrop) {
            backdrop_ = pattern(400, 400, 90);
            ++generation_;
        }
        EXPECT_LE(test_support::largestDifference(composed(frame), reference(frame)), kTolerance);
    }
}

TEST_P(ComposedPlateTest, APlateThatMovesAlongItsBackdropKeepsItsMiddle) {
    composed({"first", 120, {30, 40}});
    const std::uint64_t middles = plate_.middleRenderCount();
    for (const int length : {124, 160, 96, 131}) {
        composed({"swept", length, {30 + (120 - length) / 2, 40}});
    }
    EXPECT_EQ(plate_.middleRenderCount(), middles) << "the middle is copied, not composed again";
}

TEST_P(ComposedPlateTest, APlateComposedThroughAClipShowsThereWhatTheWholePlateShows) {
    // Spans of each length from each column round alike: every start and width of a few, over a
    // backdrop and through plates whose pairs of byte and share are among those that two ways of
    // rounding take apart.
    backdrop_ = QImage(400, 400, QImage::Format_ARGB32_Premultiplied);
    backdrop_.fill(qRgb(212, 241, 244));
    ++generation_;
    for (const int tint : {57, 81, 85}) {
        const Frame frame{"clipped", 120, {30, 40}, tint};
        const QImage whole = composed(frame);
        for (int start = 0; start < 4; ++start) {
            for (int width = 1; width <= 9; ++width) {
                SCOPED_TRACE(testing::Message() << "tint " << tint << ", from " << start << ", " << width << " wide");
                const QRect along(start, 0, width, kThickness);
                const QRect clip = horizontal() ? along : QRect(0, start, kThickness, width);
                // After another length: a plate that changes on every frame is composed where it shows.
                ComposedPlate<int> plate;
                composed(plate, {"before", 110, {35, 40}, tint}, clip);
                const QImage part = composed(plate, frame, clip);
                const QRect pixels(clip.topLeft() * density(), clip.size() * density());
                EXPECT_EQ(test_support::largestDifference(part.copy(pixels), whole.copy(pixels)), 0);
            }
        }
    }
}

// A frame that leaves the pixels it repaints uncleared (holding what an earlier frame drew) for
// the plate to settle ends as one cleared before the plate would: the plate written whole where it
// lies within them, the rest of them cleared, what lies beyond them kept; and where the plate
// reaches beyond them, or Qt lays it, laid over them cleared.
TEST_P(ComposedPlateTest, APlateSettlesThePixelsAFrameLeftUnclearedForIt) {
    struct Case {
        const char* name;
        int length;
        // Along, then across, in points of a device 170 long and 24 across, the plate at 8, 6.
        QRect uncleared;
        std::optional<QRect> clip = std::nullopt;
        double opacity = 1;
    };
    const QRect whole(0, 0, 170, 24);
    const Case cases[] = {
        {"the whole device", 120, whole},
        {"longer", 150, whole},
        {"as long again, from what was kept", 150, whole},
        {"a band around the plate", 90, QRect(4, 3, 140, 18)},
        {"a clip within them", 96, QRect(20, 0, 60, 24), QRect(20, 0, 60, 24)},
        {"the plate reaching beyond them", 130, QRect(30, 0, 50, 24)},
        {"shorter than its ends", 6, whole},
        {"laid by Qt, at half opacity", 120, whole, std::nullopt, 0.5},
    };
    const auto inPoints = [&](const QRect& rect) {
        return horizontal() ? rect : QRect(rect.y(), rect.x(), rect.height(), rect.width());
    };
    const QSize device = inPoints(whole).size() * density();
    // Translucent behind, so that the plate laid over what the device held shows it.
    for (int y = 0; y < backdrop_.height(); ++y) {
        for (int x = 0; x < backdrop_.width(); ++x) {
            backdrop_.setPixel(x, y, qPremultiply(qRgba(x % 256, y % 256, 90, (x * 5 + y * 3) % 256)));
        }
    }
    ComposedPlate<int> clearedFirst;
    ComposedPlate<int> settling;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect uncleared(inPoints(c.uncleared).topLeft() * density(), inPoints(c.uncleared).size() * density());
        const auto draw = [&](ComposedPlate<int>& plate, QImage& image) {
            image.setDevicePixelRatio(density());
            QPainter painter(&image);
            if (c.clip) {
                painter.setClipRect(inPoints(*c.clip));
            }
            painter.setOpacity(c.opacity);
            const QPointF at = horizontal() ? QPointF(8, 6) : QPointF(6, 8);
            const QSizeF size = horizontal() ? QSizeF(c.length, kThickness) : QSizeF(kThickness, c.length);
            plate.draw(painter, QRectF(at, size), GetParam().first, 4, 100, PlateBackdrop{&backdrop_, {30, 40}, 1},
                       [&](QPainter& drawing, const QRectF& bounds, const QColor& standIn, double) {
                           drawing.fillRect(bounds, standIn);
                           drawPlate(drawing, bounds, horizontal(), QColor(20, 40, 200, 100));
                       });
        };
        QImage expected = pattern(device.width(), device.height(), 50);
        QImage drawn = expected.copy();
        for (int y = uncleared.top(); y <= uncleared.bottom(); ++y) {
            for (int x = uncleared.left(); x <= uncleared.right(); ++x) {
                expected.setPixel(x, y, 0);
            }
        }
        draw(clearedFirst, expected);
        {
            platform::qt::UnclearedPixels left(drawn, uncleared);
            draw(settling, drawn);
            EXPECT_TRUE(left.settledByDrawing());
        }
        EXPECT_EQ(test_support::largestDifference(drawn, expected), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(AxesAndDensities, ComposedPlateTest,
                         ::testing::Values(std::pair(PlateAxis::horizontal, 1.0), std::pair(PlateAxis::vertical, 1.0),
                                           std::pair(PlateAxis::horizontal, 2.0), std::pair(PlateAxis::vertical, 2.0)),
                         [](const ::testing::TestParamInfo<std::pair<PlateAxis, double>>& info) {
                             return std::string(info.param.first == PlateAxis::horizontal ? "Horizontal" : "Vertical") +
                                    "AtDensity" + std::to_string(static_cast<int>(info.param.second));
                         });

} // namespace
} // namespace zelmar::ui
