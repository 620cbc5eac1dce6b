/*
 * Checks that a VisualEffectBackground paints what drawMaterial paints for the same material, and
 * that changing its material takes full effect on the next paint. The fixture's draw() gives every
 * callback an equal wallpaper, shape and context, so differences between two images can come only
 * from the background being tested.
 */
#include "ui/drawing/visual_effect_background.h"

#include "ui/drawing/rounded_rectangle.h"

#include "support/qt/qt_application.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace zelmar::ui {
namespace {

class VisualEffectBackgroundTest : public ::testing::Test {
protected:
    VisualEffectBackgroundTest() { test_support::qtApplication(); }

    static QImage draw(const std::function<void(QPainter&, const QPainterPath&, const MaterialContext&)>& body) {
        QImage wallpaper(64, 40, QImage::Format_ARGB32_Premultiplied);
        wallpaper.fill(QColor(30, 90, 200));
        // The unnamed painter is destroyed at the end of this statement, so painting on the
        // wallpaper is finished before the context takes it.
        QPainter(&wallpaper).fillRect(QRect(0, 0, 20, 40), QColor(250, 200, 40));
        const MaterialContext context{ColorScheme::dark, false, MaterialBackdrop{wallpaper, QRectF(0, 0, 64, 40)}, {}};
        QImage image(160, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        body(painter, roundedRectanglePath(QRectF(10, 10, 140, 80), CornerRadii::uniform(16)), context);
        return image;
    }
};

TEST_F(VisualEffectBackgroundTest, ItDrawsItsMaterialBlendedWithTheBackdrop) {
    VisualEffectBackground background(VisualEffectMaterial::popover);
    const QImage drawn = draw([&](QPainter& painter, const QPainterPath& shape, const MaterialContext& context) {
        background.paint(painter, shape, context);
    });
    EXPECT_EQ(drawn, draw([](QPainter& painter, const QPainterPath& shape, const MaterialContext& context) {
                  drawMaterial(painter, shape, VisualEffectMaterial::popover, context);
              }));
    // Equality alone would also hold if both sides drew a flat tint. With the 64 wide source
    // spread over the 140 wide shape, x = 20 reads about 4.6, in the yellow strip, and x = 140
    // about 59.4, in the blue.
    EXPECT_NE(drawn.pixel(20, 50), drawn.pixel(140, 50)) << "the backdrop shows through";
}

TEST_F(VisualEffectBackgroundTest, AnUpdateChangesTheMaterialOfTheSameBackground) {
    VisualEffectBackground background(VisualEffectMaterial::popover);
    const auto paint = [&](QPainter& painter, const QPainterPath& shape, const MaterialContext& context) {
        background.paint(painter, shape, context);
    };
    const QImage before = draw(paint);
    background.setMaterial(VisualEffectMaterial::ultraDark);
    EXPECT_EQ(background.material(), VisualEffectMaterial::ultraDark);
    const QImage after = draw(paint);
    EXPECT_NE(after, before);
    // A background that never had another material is the reference: any trace of popover left
    // behind by setMaterial() would make the images differ.
    VisualEffectBackground fresh(VisualEffectMaterial::ultraDark);
    EXPECT_EQ(after, draw([&](QPainter& painter, const QPainterPath& shape, const MaterialContext& context) {
                  fresh.paint(painter, shape, context);
              }));
}

} // namespace
} // namespace zelmar::ui
