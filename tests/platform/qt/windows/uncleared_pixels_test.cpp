#include "platform/qt/windows/uncleared_pixels.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelmar::platform::qt {
namespace {

constexpr QRgb kStale = 0x80402010;

QImage staleImage() {
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(kStale);
    return image;
}

// Settling clears every pixel left uncleared but those written whole, and nothing beyond them.
TEST(UnclearedPixelsTest, SettlingClearsWhatIsLeftButWhatTheDrawingWritesWhole) {
    const QRect left(5, 4, 30, 20);
    struct Case {
        const char* name;
        std::vector<QRect> written;
    };
    const Case cases[] = {
        {"nothing written", {}},
        {"one rectangle inside", {QRect(10, 8, 12, 6)}},
        {"one along an edge", {QRect(5, 4, 30, 3)}},
        {"two side by side on the same rows", {QRect(20, 6, 6, 10), QRect(8, 10, 10, 10)}},
        {"all of them", {left}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = staleImage();
        UnclearedPixels uncleared(image, left);
        ASSERT_EQ(UnclearedPixels::in(image), &uncleared);
        uncleared.settle(c.written);
        EXPECT_TRUE(uncleared.settledByDrawing());
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QPoint at(x, y);
                bool kept = !left.contains(at);
                for (const QRect& rect : c.written) {
                    kept = kept || rect.contains(at);
                }
                ASSERT_EQ(image.pixel(at), kept ? kStale : 0u) << "at " << x << ", " << y;
            }
        }
    }
}

// Only the frame's first drawing settles them, only in its own image, and only while it is drawn;
// whoever draws the frame may clear them all before.
TEST(UnclearedPixelsTest, TheyAreFoundForTheirImageUntilSettled) {
    QImage image = staleImage();
    QImage other = staleImage();
    {
        UnclearedPixels uncleared(image, QRect(0, 0, 100, 10));
        EXPECT_EQ(uncleared.pixels(), QRect(0, 0, 40, 10));
        EXPECT_EQ(UnclearedPixels::in(other), nullptr);
        uncleared.clear();
        EXPECT_EQ(image.pixel(39, 9), 0u);
        EXPECT_EQ(image.pixel(39, 10), kStale);
        ASSERT_EQ(UnclearedPixels::in(image), &uncleared);
        EXPECT_FALSE(uncleared.settledByDrawing());
        image.setPixel(3, 3, kStale);
        // Cleared already: what the drawing wrote since stays.
        uncleared.settle();
        EXPECT_EQ(image.pixel(3, 3), kStale);
        EXPECT_TRUE(uncleared.settledByDrawing());
        EXPECT_EQ(UnclearedPixels::in(image), nullptr);
    }
    EXPECT_EQ(UnclearedPixels::in(image), nullptr);
    UnclearedPixels next(image, QRect(0, 0, 4, 4));
    EXPECT_EQ(UnclearedPixels::in(image), &next);
}

// A frame drawn into pixels known clear (a new segment) writes nothing of its own there, whether
// the last frame's first drawing settled or not and whether this one's settles, and draws once.
TEST(UnclearedPixelsTest, AFrameOverPixelsKnownClearWritesOnlyWhatItDrawsOnce) {
    for (const bool lastSettled : {false, true}) {
        for (const bool settles : {false, true}) {
            SCOPED_TRACE(std::string(lastSettled ? "the last frame settled" : "the last did not") +
                         (settles ? ", this one settles" : ", this one does not"));
            // Stale pixels stand for what the system would have zeroed: any clear would show.
            QImage image = staleImage();
            int paints = 0;
            const FrameDrawing drawing = drawFrame(
                image, image.rect(), lastSettled,
                [&] {
                    ++paints;
                    if (UnclearedPixels* uncleared = UnclearedPixels::in(image); uncleared && settles) {
                        uncleared->settle(std::vector{QRect(0, 0, 10, 10)});
                    }
                },
                true);
            EXPECT_EQ(paints, 1);
            EXPECT_EQ(image.pixel(20, 20), kStale) << "nothing cleared";
            EXPECT_FALSE(drawing.drawnAgain);
            EXPECT_EQ(drawing.settled, settles);
        }
    }
}

} // namespace
} // namespace zelmar::platform::qt
