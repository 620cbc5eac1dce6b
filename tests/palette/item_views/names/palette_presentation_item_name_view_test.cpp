#include "palette/item_views/names/palette_presentation_item_name_view.h"

#include "support/qt/qt_application.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace zelmar {
namespace {

constexpr QSizeF kFrame{72, 16};

NameLabelLook stencilled() {
    return {"Browser", 1, 12, NameTextWeight::bold, NameTextColorMode::stencilLight, QColor(Qt::white), 0.5};
}

class NameLabelImagesTest : public ::testing::Test {
protected:
    NameLabelImagesTest() { test_support::qtApplication(); }

    // `draw` into a transparent image `scale` pixels a point, the label's frame at `corner`.
    static QImage drawn(double scale, QPointF corner, const std::function<void(QPainter&, const QRectF&)>& draw) {
        QImage image(static_cast<int>(120 * scale), static_cast<int>(40 * scale), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        draw(painter, QRectF(corner, kFrame));
        painter.end();
        return image;
    }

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
        EXPECT_TRUE(copied(images, look, 2, {30.5, 5}) ==
                    drawn(2, {30.5, 5},
                          [&](QPainter& painter, const QRectF& f) { paintNameLabel(painter, measurement_, look, f); }))
            << look.title;
    }
    EXPECT_EQ(images.renderCount(), 2u) << "once a label";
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
        copied(kept, look);
        entry.change(look);
        NameLabelImages fresh;
        EXPECT_TRUE(copied(kept, look, entry.scale, {10, 5}, entry.size) ==
                    copied(fresh, look, entry.scale, {10, 5}, entry.size))
            << entry.name;
        EXPECT_EQ(kept.renderCount(), 2u) << entry.name;
    }
}

} // namespace
} // namespace zelmar
