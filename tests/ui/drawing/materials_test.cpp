/*
 * Draws materials and glass into off-screen images and checks the pixels against worked tint
 * arithmetic, against other drawings that must match, and against one golden image. A drawing
 * takes a shape and a MaterialContext, whose backdrop pairs a wallpaper with the source rectangle
 * of it that is spread under the shape's bounds. Some tests call the free functions; others keep
 * one MaterialPainter across several drawings, so that anything it retains from one wallpaper has
 * the chance to spoil the next.
 */
#include "ui/drawing/materials.h"

#include "ui/drawing/rounded_rectangle.h"

#include "support/qt/golden_image.h"
#include "support/qt/qt_application.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace zelmar::ui {
namespace {

// A wallpaper made here, so the golden image depends on nothing outside the test: a diagonal
// gradient crossed by bright bands.
QImage wallpaper() {
    QImage image(320, 200, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 320, 200);
    gradient.setColorAt(0, QColor(20, 60, 140));
    gradient.setColorAt(0.5, QColor(160, 60, 120));
    gradient.setColorAt(1, QColor(240, 170, 40));
    painter.fillRect(image.rect(), gradient);
    // Bands start at x = 0, 40, ... 280 and are 12 wide, leaving 28 of bare gradient between them.
    // Their hard edges make the blur visible, and at alpha 150 of 255 the gradient still tints
    // them.
    for (int x = 0; x < 320; x += 40) {
        painter.fillRect(QRect(x, 0, 12, 200), QColor(255, 255, 255, 150));
    }
    return image;
}

class MaterialsTest : public ::testing::Test {
protected:
    MaterialsTest() { test_support::qtApplication(); }

    // A new QImage holds undefined pixels, so the transparent fill is what lets two drawings be
    // compared as whole images: places the body never touches are then equal too.
    static QImage draw(const std::function<void(QPainter&)>& body) {
        QImage image(200, 120, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        body(painter);
        return image;
    }

    // Turns a level from 0 to 1 into an 8-bit channel, rounding to nearest rather than cutting
    // off: 0.2426 gives 61.86 and so 62.
    static int channelOf(double level) { return static_cast<int>(std::lround(level * 255)); }
};

TEST_F(MaterialsTest, WithoutABackdropAMaterialIsItsTintOverMidGrey) {
    QPainterPath shape;
    shape.addRect(QRectF(0, 0, 200, 120));
    const QImage image = draw([&](QPainter& painter) {
        drawMaterial(painter, shape, VisualEffectMaterial::popover, MaterialContext{ColorScheme::dark, false, {}, {}});
    });
    // Tint 0.17 at 0.78 over 0.5.
    const int expected = channelOf(0.17 * 0.78 + 0.5 * 0.22);
    const QRgb pixel = image.pixel(100, 60);
    // The expected level is 0.1326 + 0.11 = 0.2426, or 62. One step of tolerance absorbs the
    // rounding of 8-bit blending.
    EXPECT_NEAR(qRed(pixel), expected, 1);
    EXPECT_EQ(qRed(pixel), qBlue(pixel));
    // Full alpha shows that the grey stands in for the backdrop: a bare tint at 0.78 would leave
    // the image partly transparent.
    EXPECT_EQ(qAlpha(pixel), 255);
}

TEST_F(MaterialsTest, ReduceTransparencyDrawsTheTintOpaque) {
    QPainterPath shape;
    shape.addRect(QRectF(0, 0, 200, 120));
    // A backdrop is supplied along with the reduce transparency flag, so the test fails if the
    // flag does not win over the wallpaper.
    const MaterialContext context{ColorScheme::light, true, MaterialBackdrop{wallpaper(), QRectF(0, 0, 200, 120)}, {}};
    const QImage image =
        draw([&](QPainter& painter) { drawMaterial(painter, shape, VisualEffectMaterial::hudWindow, context); });
    // Nothing is blended here, so the comparison is exact: 0.93 * 255 = 237.15, which gives 237.
    // The second pixel, near the opposite corner, would differ if the gradient or a band came
    // through.
    EXPECT_EQ(image.pixel(10, 10), qRgb(channelOf(0.93), channelOf(0.93), channelOf(0.93)));
    EXPECT_EQ(image.pixel(190, 110), image.pixel(10, 10));
}

TEST_F(MaterialsTest, APainterTreatsEachWallpaperItIsGivenAndShowsGreyBeyondIt) {
    QImage white(100, 100, QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::white);
    QImage black(100, 100, QImage::Format_ARGB32_Premultiplied);
    black.fill(Qt::black);
    QPainterPath shape;
    shape.addRect(QRectF(0, 0, 100, 100));
    // One painter serves every drawing below. Were it to reuse the result for the white wallpaper
    // once it is given the black one, the black check would see about 93 instead of 22.
    MaterialPainter material;
    auto drawOver = [&](const QImage& wallpaper, QRectF source) {
        return draw([&](QPainter& painter) {
            material.drawMaterial(painter, shape, VisualEffectMaterial::dark,
                                  MaterialContext{ColorScheme::light, false, MaterialBackdrop{wallpaper, source}, {}});
        });
    };
    // Tint 0.12 at 0.72 over white, then over black.
    const QImage overWhite = drawOver(white, QRectF(0, 0, 100, 100));
    EXPECT_NEAR(qRed(overWhite.pixel(50, 50)), channelOf(0.12 * 0.72 + 0.28), 1);
    // Drawing the same wallpaper again must reproduce the first image bit for bit, whether or not
    // the painter reuses earlier work.
    EXPECT_EQ(drawOver(white, QRectF(0, 0, 100, 100)), overWhite);
    const QImage overBlack = drawOver(black, QRectF(0, 0, 100, 100));
    EXPECT_NEAR(qRed(overBlack.pixel(50, 50)), channelOf(0.12 * 0.72), 1);
    // Half the source lies beyond the wallpaper's right edge.
    const QImage half = drawOver(white, QRectF(50, 0, 100, 100));
    EXPECT_NEAR(qRed(half.pixel(10, 50)), channelOf(0.12 * 0.72 + 0.28), 1);
    EXPECT_NEAR(qRed(half.pixel(90, 50)), channelOf(0.12 * 0.72 + 0.5 * 0.28), 1);
}

// A painter keeps only the part of the treated wallpaper that it read; a part treated on its own
// must show exactly what the treatment of the whole wallpaper shows there, blur across its edges
// included, and wherever the drawing reads it (at an edge, partly off the wallpaper, at scale 2).
TEST_F(MaterialsTest, APartOfTheWallpaperTreatedAloneShowsWhatTheWholeTreatmentShows) {
    struct Case {
        const char* name;
        // Chooses which of the next two fields counts: style for glass, material otherwise. The
        // unused one is left as {} in the table.
        bool glass;
        GlassStyle style;
        VisualEffectMaterial material;
        QRectF source;
        // Size of the shape relative to its source: a source 120 wide at 1.4 is drawn 168 wide.
        double scale;
        double deviceScale;
    } const cases[] = {
        {"clear glass at the wallpaper's pixels", true, GlassStyle::clear, {}, QRectF(60.5, 40.25, 90, 50), 2, 1},
        {"regular glass, reduced first", true, GlassStyle::regular, {}, QRectF(100, 80, 120, 60), 1.4, 1},
        {"a material at scale 2", false, {}, VisualEffectMaterial::popover, QRectF(30, 120.5, 140, 60), 1, 2},
        {"at the wallpaper's left edge", true, GlassStyle::clear, {}, QRectF(0, 60, 80, 40), 2, 1},
        {"at the wallpaper's top right corner", true, GlassStyle::clear, {}, QRectF(250.25, 0, 69.75, 40), 2, 1},
        {"at the wallpaper's bottom edge", true, GlassStyle::regular, {}, QRectF(150, 150, 100, 50), 1.4, 2},
        {"partly off the wallpaper", true, GlassStyle::clear, {}, QRectF(280, 20, 80, 60), 2, 1},
    };
    // Pixels unlike their neighbours, so that any pixel of the blur taken from beyond a cut shows.
    QImage picture(320, 200, QImage::Format_ARGB32_Premultiplied);
    // A fixed seed gives the same picture on every run, and unsigned arithmetic wraps without
    // undefined behaviour. The channels come from the upper three bytes, since the low bits of
    // such a generator repeat after very short periods.
    std::uint32_t seed = 12345;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            picture.setPixel(x, y, qRgb(seed >> 24, (seed >> 16) & 0xff, (seed >> 8) & 0xff));
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new painter per case, so no treatment made for an earlier case can be reused here.
        MaterialPainter material;
        auto drawOver = [&](const QImage& wallpaper, const QRectF& source) {
            // The fractional origin puts the shape's edges between device pixels, so an error in
            // how the treated part is positioned is not hidden by whole-pixel alignment.
            const QRectF bounds(4.5, 3.25, source.width() * c.scale, source.height() * c.scale);
            // Leaves 4 points beyond the shape and converts to device pixels. The material case is
            // (4.5 + 140 + 4) * 2 = 297 pixels wide.
            QImage image((QSizeF(bounds.right() + 4, bounds.bottom() + 4) * c.deviceScale).toSize(),
                         QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(c.deviceScale);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            const QPainterPath shape = roundedRectanglePath(bounds, CornerRadii::uniform(12));
            const MaterialContext context{ColorScheme::light, false, MaterialBackdrop{wallpaper, source}, {}};
            if (c.glass) {
                material.drawGlass(painter, shape, c.style, std::nullopt, context);
            } else {
                material.drawMaterial(painter, shape, c.material, context);
            }
            return image;
        };
        // Equal pixels, told apart by the painter: one is treated whole first, the other only in part.
        const QImage treatedWhole = picture.copy();
        const QImage treatedInPart = picture.copy();
        // Drawn only for its effect on the painter, hence the dropped result. It has to come
        // before the comparison, so that the whole wallpaper is asked for before c.source is.
        drawOver(treatedWhole, QRectF(treatedWhole.rect()));
        EXPECT_EQ(drawOver(treatedInPart, c.source), drawOver(treatedWhole, c.source));
    }
}

// A material at the wallpaper's edge shows what lies at that edge, never what lies at the opposite
// one (as a repeating texture would) nor nothing: over an even wallpaper it is the same everywhere.
TEST_F(MaterialsTest, AtTheWallpapersEdgeTheBlurTakesWhatLiesAtThatEdge) {
    QImage black(100, 100, QImage::Format_ARGB32_Premultiplied);
    black.fill(Qt::black);
    // Only the last column and the last row are white. The sources drawn below start at the near
    // corner, so white can reach them only by wrapping round.
    QImage brightFarEdges = black.copy();
    for (int i = 0; i < 100; ++i) {
        brightFarEdges.setPixel(99, i, qRgb(255, 255, 255));
        brightFarEdges.setPixel(i, 99, qRgb(255, 255, 255));
    }
    QImage grey(100, 100, QImage::Format_ARGB32_Premultiplied);
    grey.fill(QColor(128, 128, 128));
    QPainterPath shape;
    shape.addRect(QRectF(0.5, 0.5, 80, 60));
    MaterialPainter material;
    auto drawOver = [&](const QImage& wallpaper, QRectF source) {
        return draw([&](QPainter& painter) {
            material.drawGlass(painter, shape, GlassStyle::clear, std::nullopt,
                               MaterialContext{ColorScheme::light, false, MaterialBackdrop{wallpaper, source}, {}});
        });
    };
    EXPECT_EQ(drawOver(brightFarEdges, {0, 0, 40, 30}), drawOver(black, {0, 0, 40, 30}));
    // The first source touches the wallpaper's corner and the second lies well inside it. Blur
    // that mixed in empty pixels at the corner would make the two differ.
    EXPECT_EQ(drawOver(grey, {0, 0, 40, 30}), drawOver(grey, {30, 30, 40, 30}));
}

TEST_F(MaterialsTest, TheRecipesAreTheDocumentedOnes) {
    const MaterialRecipe popover = materialRecipe(VisualEffectMaterial::popover, ColorScheme::light);
    EXPECT_EQ(popover.blurRadius, 30);
    EXPECT_EQ(popover.saturation, 1.8);
    // QColor stores alpha in limited precision, so it is compared with a tolerance, unlike the
    // plain numbers above.
    EXPECT_NEAR(popover.tint.alphaF(), 0.78, 1e-3);
    EXPECT_NEAR(glassRecipe(GlassStyle::clear, ColorScheme::dark).tint.alphaF(), 0.08, 1e-3);
    EXPECT_EQ(materialRecipe(VisualEffectMaterial::dark, ColorScheme::light).tint,
              materialRecipe(VisualEffectMaterial::dark, ColorScheme::dark).tint);
}

TEST_F(MaterialsTest, GoldenPopoverAndGlassOverAWallpaper) {
    const QImage backdrop = wallpaper();
    const QImage image = draw([&](QPainter& painter) {
        painter.drawImage(QPointF(0, 0), backdrop);
        const QRectF left(10, 10, 85, 100);
        const QRectF right(105, 10, 85, 100);
        drawMaterial(painter, roundedRectanglePath(left, CornerRadii::uniform(16)), VisualEffectMaterial::popover,
                     MaterialContext{ColorScheme::light, false, MaterialBackdrop{backdrop, left}, {}});
        drawGlass(painter, roundedRectanglePath(right, CornerRadii::uniform(16)), GlassStyle::regular, std::nullopt,
                  MaterialContext{ColorScheme::dark, false, MaterialBackdrop{backdrop, right}, {}});
    });
    EXPECT_TRUE(test_support::matchesGolden(image, QStringLiteral("material-popover-glass")));
}

} // namespace
} // namespace zelmar::ui
