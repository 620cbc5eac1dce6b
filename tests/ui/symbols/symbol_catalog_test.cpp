/*
 * Checks that the catalog holds the symbols named here and that its images follow the
 * configuration's point size, scale, rendering mode and colours. An image request goes by name and
 * configuration, and the results are judged by size and by single pixels. An unknown name yields a
 * blank image of the requested size, so size alone never proves that a symbol was found.
 */
#include "ui/symbols/symbol_catalog.h"

#include "support/qt/qt_application.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace zelmar::ui {
namespace {

class SymbolCatalogTest : public ::testing::Test {
protected:
    SymbolCatalogTest() { test_support::qtApplication(); }

    // Members are constructed before the fixture's constructor body runs, so the catalog's own
    // constructor cannot rely on the qtApplication() call made there.
    SymbolCatalog catalog;
};

TEST_F(SymbolCatalogTest, EverySymbolTheViewsNameIsBundled) {
    const char* names[] = {
        "lock.circle.fill",
        "questionmark.circle.fill",
        "xmark.circle.fill",
        "checkmark.circle.fill",
        "trash",
        "trash.fill",
        "square.stack.3d.up",
        "square.stack.3d.up.fill",
        "externaldrive",
        "checkmark",
        "chevron.left",
        "chevron.right",
        "chevron.up",
        "chevron.down",
        "magnifyingglass",
        "folder",
        "exclamationmark.triangle",
        "exclamationmark.triangle.fill",
        "arrowshape.turn.up.right.circle",
        "info.circle",
        "plus",
        "minus",
        "questionmark",
        "iphone",
        "ipad",
        "applewatch",
        "macbook",
        "macwindow",
        "app.badge",
        "app.launch",
        "dock.rectangle",
        "eye.slash",
        "eye.trianglebadge.exclamationmark",
        "gearshape.2",
        "plus.square.on.square",
        "arrow.up.and.down.and.arrow.left.and.right",
        "arrow.up.left.and.arrow.down.right",
    };
    for (const char* name : names) {
        EXPECT_TRUE(catalog.contains(QString::fromLatin1(name))) << name;
        const QImage image = catalog.image(QString::fromLatin1(name), SymbolConfiguration{});
        bool drawn = false;
        // Stops at the first pixel that is not fully transparent. A null image has no rows, so
        // drawn stays false and the check fails.
        for (int y = 0; y < image.height() && !drawn; ++y) {
            for (int x = 0; x < image.width() && !drawn; ++x) {
                drawn = qAlpha(image.pixel(x, y)) > 0;
            }
        }
        EXPECT_TRUE(drawn) << name << " draws something";
    }
    // A lower bound, since the catalog may hold more than this list. The names must stay distinct,
    // as a duplicate would raise the count demanded.
    EXPECT_GE(catalog.names().size(), static_cast<qsizetype>(std::size(names)));
}

TEST_F(SymbolCatalogTest, SizesFollowThePointSizeAndScale) {
    SymbolConfiguration configuration;
    configuration.pointSize = 16;
    const QImage image = catalog.image(QStringLiteral("plus"), configuration, 2);
    // 16 points at scale 2 make 32 pixels a side, and the ratio of 2 keeps the image 16 points
    // large when drawn.
    EXPECT_EQ(image.size(), QSize(32, 32));
    EXPECT_EQ(image.devicePixelRatio(), 2);
    configuration.pointSize = 0;
    EXPECT_TRUE(catalog.image(QStringLiteral("plus"), configuration).isNull());
    configuration.pointSize = 12;
    const QImage unknown = catalog.image(QStringLiteral("no.such.symbol"), configuration);
    EXPECT_FALSE(catalog.contains(QStringLiteral("no.such.symbol")));
    // Asserted rather than expected, because reading pixel (6, 6) is valid only if the image has
    // that size.
    ASSERT_EQ(unknown.size(), QSize(12, 12));
    EXPECT_EQ(qAlpha(unknown.pixel(6, 6)), 0);
}

TEST_F(SymbolCatalogTest, RenderingModesColourTheTwoGroups) {
    SymbolConfiguration configuration;
    configuration.pointSize = 48;
    configuration.primary = QColor(0, 0, 255);
    // Monochrome: the cross is cut out of the disc.
    QImage image = catalog.image(QStringLiteral("xmark.circle.fill"), configuration);
    // At 48 points and the default scale, (24, 24) is the middle, where the strokes of the cross
    // meet, and (24, 8) lies on the disc above the cross. The same two points are read in every
    // mode.
    EXPECT_EQ(qAlpha(image.pixel(24, 24)), 0);
    EXPECT_EQ(image.pixel(24, 8), qRgb(0, 0, 255));
    // Hierarchical: the cross in the colour on the disc at half opacity.
    configuration.rendering = SymbolRendering::hierarchical;
    image = catalog.image(QStringLiteral("xmark.circle.fill"), configuration);
    EXPECT_EQ(image.pixel(24, 24), qRgb(0, 0, 255));
    // Half of 255 is 127.5; the tolerance allows for rounding in the blend.
    EXPECT_NEAR(qAlpha(image.pixel(24, 8)), 128, 2);
    // Palette: each group its own colour.
    configuration.rendering = SymbolRendering::palette;
    // Set only now, so the two modes above are checked with the default secondary colour.
    configuration.secondary = QColor(255, 0, 0);
    image = catalog.image(QStringLiteral("xmark.circle.fill"), configuration);
    EXPECT_EQ(image.pixel(24, 24), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(24, 8), qRgb(255, 0, 0));
}

} // namespace
} // namespace zelmar::ui
