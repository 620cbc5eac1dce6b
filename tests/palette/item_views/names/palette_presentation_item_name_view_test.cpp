/*
 * Compares name labels drawn through a store of kept images with the same labels painted directly,
 * pixel for pixel. Both routes paint into transparent or patterned offscreen images of 120 by 40
 * points, using one text measurement object. A render counter shows whether a kept image was
 * reused or made again. The cases cover reuse at several positions, each input that must cause a
 * new rendering, and laying a label over a backdrop under various clips.
 */
#include "palette/item_views/names/palette_presentation_item_name_view.h"

#include "support/qt/qt_application.h"

#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace zelmar {
namespace {

constexpr QSizeF kFrame{72, 16};

// The last value, a pixel length of 0.5, is one device pixel at scale 2, the scale the helper
// below uses by default.
NameLabelLook stencilled() {
    return {"Browser", 1, 12, NameTextWeight::bold, NameTextColorMode::stencilLight, QColor(Qt::white), 0.5};
}

class NameLabelImagesTest : public ::testing::Test {
protected:
    NameLabelImagesTest() { test_support::qtApplication(); }

    // `draw` into a transparent image `scale` pixels a point, the label's frame at `corner`.
    static QImage drawn(double scale, QPointF corner, const std::function<void(QPainter&, const QRectF&)>& draw) {
        // The buffer is sized in device pixels, 240 by 80 at scale 2, while the painter works in
        // points because the device pixel ratio is set before it opens.
        QImage image(static_cast<int>(120 * scale), static_cast<int>(40 * scale), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        draw(painter, QRectF(corner, kFrame));
        painter.end();
        return image;
    }

    // Takes the route through the kept images. The frame's size can differ from the usual one
    // while its corner stays put, so a change of size can be tested by itself.
    QImage copied(NameLabelImages& images, const NameLabelLook& look, double scale = 2, QPointF corner = {10, 5},
                  QSizeF size = kFrame) {
        return drawn(scale, corner, [&](QPainter& painter, const QRectF& frame) {
            images.draw(painter, measurement_, look, QRectF(frame.topLeft(), size));
        });
    }

    platform::qt::QtTextMeasurement measurement_;
};

TEST_F(NameLabelImagesTest, ALabelOnWholeDevicePixelsIsCopiedAsItIsDrawnAndDrawnOnce) {
    NameLabelImages images;
    for (const NameLabelLook& look :
         {stencilled(), NameLabelLook{"Mail", 1, 12, NameTextWeight::regular, NameTextColorMode::automatic,
                                      QColor(Qt::black), 0.5}}) {
        const QImage direct = drawn(2, {10, 5}, [&](QPainter& painter, const QRectF& frame) {
            paintNameLabel(painter, measurement_, look, frame);
        });
        EXPECT_TRUE(copied(images, look) == direct) << look.title;
        // At scale 2 the corner 30.5 is device pixel 61, a whole one, so the image kept from the
        // first position can be copied here without any resampling.
        EXPECT_TRUE(copied(images, look, 2, {30.5, 5}) ==
                    drawn(2, {30.5, 5},
                          [&](QPainter& painter, const QRectF& f) { paintNameLabel(painter, measurement_, look, f); }))
            << look.title;
    }
    // Two labels were each drawn at two positions, so a count of 2 shows that the position is not
    // part of what a kept image depends on.
    EXPECT_EQ(images.renderCount(), 2u) << "once a label";
    // Both labels were drawn before this call and survive it. Only the stencilled one is drawn
    // before the next call, which therefore drops the other and leaves one.
    images.retainOnly();
    copied(images, stencilled());
    images.retainOnly();
    EXPECT_EQ(images.count(), 1u) << "a label not drawn in a frame is forgotten";
}

TEST_F(NameLabelImagesTest, AKeptLabelIsDrawnAfreshWhenAnythingItsPixelsDependOnChanges) {
    struct Case {
        const char* name;
        std::function<void(NameLabelLook&)> change;
        double scale = 2;
        QSizeF size = kFrame;
    };
    // The line count case also enlarges the frame to 32 points, giving the second line room. The
    // last two cases leave the look alone and vary only the frame or the scale, which a store
    // keyed by the look alone would miss.
    const std::vector<Case> cases{
        {"text", [](NameLabelLook& look) { look.title = "Browsers"; }},
        {"line count", [](NameLabelLook& look) { look.lineCount = 2; }, 2, {72, 32}},
        {"font size", [](NameLabelLook& look) { look.size = 13; }},
        {"font weight", [](NameLabelLook& look) { look.weight = NameTextWeight::regular; }},
        {"mode", [](NameLabelLook& look) { look.colorMode = NameTextColorMode::stencilDark; }},
        {"contrast fill",
         [](NameLabelLook& look) {
             look.colorMode = NameTextColorMode::automatic;
             look.color = QColor(Qt::black);
         }},
        {"pixel length", [](NameLabelLook& look) { look.pixelLength = 1; }},
        {"frame width", [](NameLabelLook&) {}, 2, {60, 16}},
        {"device scale", [](NameLabelLook&) {}, 1},
    };
    for (const Case& entry : cases) {
        NameLabelLook look = stencilled();
        NameLabelImages kept;
        // Fills the store with the unchanged label first, so there is an old image that could
        // wrongly be reused.
        copied(kept, look);
        entry.change(look);
        NameLabelImages fresh;
        EXPECT_TRUE(copied(kept, look, entry.scale, {10, 5}, entry.size) ==
                    copied(fresh, look, entry.scale, {10, 5}, entry.size))
            << entry.name;
        // One rendering came from the unchanged label and one from the changed one. Equal pixels
        // alone would not show this if a change happened to make no visible difference.
        EXPECT_EQ(kept.renderCount(), 2u) << entry.name;
    }
}

// Kept labels are cut to their inked pixels; laid over a backdrop, under any clip, they must still
// give the pixels of the whole label's image laid there.
TEST_F(NameLabelImagesTest, ALabelLaidOverABackdropGivesTheWholeLabelsPixelsUnderEveryClip) {
    struct Case {
        const char* name;
        double scale;
        std::function<void(QPainter&)> clip;
    };
    // The label at (10, 5) reaches to (82, 21), so the rectangular clip cuts it on the right and
    // below, and the rounded one cuts it on all four sides.
    const std::vector<Case> cases{
        {"no clip, 2x", 2, [](QPainter&) {}},
        {"no clip, 1x", 1, [](QPainter&) {}},
        {"a clip across the label", 2, [](QPainter& painter) { painter.setClipRect(QRectF(0, 0, 40, 13)); }},
        {"a rounded clip", 1,
         [](QPainter& painter) {
             QPainterPath path;
             path.addRoundedRect(QRectF(12, 6, 50, 12), 5, 5);
             painter.setClipPath(path);
         }},
    };
    // Translucent, opaque and clear parts.
    const auto backdrop = [](double scale) {
        QImage image(static_cast<int>(120 * scale), static_cast<int>(40 * scale), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(QColor(30, 120, 200, 150));
        QPainter painter(&image);
        painter.fillRect(QRectF(0, 0, 120, 10), QColor(240, 220, 40));
        // Source mode replaces what is there. In the default mode, filling with a transparent
        // colour would change nothing and the backdrop would have no clear strip.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRectF(20, 0, 10, 40), Qt::transparent);
        return image;
    };
    for (const NameLabelLook& look :
         {stencilled(),
          NameLabelLook{"Mail", 1, 12, NameTextWeight::regular, NameTextColorMode::automatic, QColor(Qt::white), 1}}) {
        for (const Case& entry : cases) {
            for (const QPointF corner : {QPointF(10, 5), QPointF(30.3, 4.6)}) {
                const QImage label = drawn(entry.scale, corner, [&](QPainter& painter, const QRectF&) {
                    // The expected position is the corner rounded to whole device pixels. At scale
                    // 2, (30.3, 4.6) is (60.6, 9.2) in pixels, which rounds to (61, 9), or (30.5,
                    // 4.5) in points; at scale 1 it becomes (30, 5). The corner (10, 5) is
                    // unchanged at both scales.
                    const QPointF onPixels(std::round(corner.x() * entry.scale) / entry.scale,
                                           std::round(corner.y() * entry.scale) / entry.scale);
                    paintNameLabel(painter, measurement_, look, QRectF(onPixels, kFrame));
                });
                QImage expected = backdrop(entry.scale);
                QPainter qt(&expected);
                entry.clip(qt);
                // The label image has the backdrop's size and pixel ratio, so drawing it at the
                // origin lays it down pixel on pixel, clear surroundings included.
                qt.drawImage(QPointF(0, 0), label);
                qt.end();
                QImage laid = backdrop(entry.scale);
                QPainter painter(&laid);
                entry.clip(painter);
                NameLabelImages images;
                // The unrounded corner is passed on purpose: the store has to bring it onto whole
                // pixels itself to match the position worked out above.
                images.draw(painter, measurement_, look, QRectF(corner, kFrame));
                painter.end();
                EXPECT_TRUE(laid == expected) << look.title << ", " << entry.name << " at " << corner.x();
            }
        }
    }
}

} // namespace
} // namespace zelmar
