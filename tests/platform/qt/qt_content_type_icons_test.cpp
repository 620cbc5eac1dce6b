// The icons of content types on a Linux desktop, as its workspace answers them: the icon theme's
// where it has one, a drawn icon of the same kind where it has none.

#include "platform/qt/qt_content_type_icons.h"

#include "platform/linux/linux_workspace.h"
#include "platform/qt/qt_image.h"
#include "platform/ui/file_panels.h"

#include "foundation/async/executors/manual_executor.h"

#include "support/qt/qt_application.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelmar::platform::qt {
namespace {

// An icon theme of its own for the test, holding only a red "application-x-executable".
class ContentTypeIconsTest : public ::testing::Test {
protected:
    void SetUp() override {
        (void)test_support::qtApplication();
        // The icon theme settings belong to the whole process, so they are kept here and put back
        // in TearDown for the tests that follow.
        previousPaths = QIcon::themeSearchPaths();
        previousTheme = QIcon::themeName();
        const QDir theme(themes.path() + "/Plain");
        ASSERT_TRUE(theme.mkpath("apps"));
        QFile index(theme.filePath("index.theme"));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        // The one directory is scalable from 8 to 512, so the single 32 pixel picture can also
        // answer a request for 64. It is one flat colour, so scaling leaves every pixel red.
        index.write("[Icon Theme]\nName=Plain\nDirectories=apps\n\n"
                    "[apps]\nSize=32\nMinSize=8\nMaxSize=512\nType=Scalable\n");
        index.close();
        QImage red(32, 32, QImage::Format_ARGB32);
        red.fill(QColor(255, 0, 0));
        ASSERT_TRUE(red.save(theme.filePath("apps/application-x-executable.png")));
        // Replaces the whole list, so themes installed in the machine's usual places are not
        // searched.
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setThemeName("Plain");
    }
    void TearDown() override {
        QIcon::setThemeSearchPaths(previousPaths);
        QIcon::setThemeName(previousTheme);
    }

    // Takes x and y as fractions of the image, so one point fits both sizes: 0.02 is pixel 0 of 32
    // and pixel 1 of 64. Both must stay below 1, which would fall just outside the image.
    static QColor at(const ImageRepresentation& representation, double x, double y) {
        const QImage image = toQImage(representation);
        return image.pixelColor(static_cast<int>(x * image.width()), static_cast<int>(y * image.height()));
    }

    // Deletes the theme's files when the fixture is destroyed, after TearDown has pointed Qt back
    // at the earlier paths.
    QTemporaryDir themes;
    QStringList previousPaths;
    QString previousTheme;
    ManualExecutor executor;
};

TEST_F(ContentTypeIconsTest, TheWorkspaceShowsTheThemesIconOrADrawnOne) {
    // The last argument is the function that brings in the theme's icons; the final test builds a
    // workspace without it.
    const linux_host::LinuxWorkspace workspace(executor, "xdg-open", "dbus-send", contentTypeIcon);
    const Image application = workspace.iconForContentType(ContentType::applicationBundle);
    const Image folder = workspace.iconForContentType(ContentType::folder);
    const Image document = workspace.iconForContentType(ContentType::png);
    for (const Image* icon : {&application, &folder, &document}) {
        EXPECT_EQ(icon->size(), (Size{32, 32}));
        // The same 32 by 32 icon at single and double resolution. This stops the test if one is
        // missing, as both are indexed next.
        ASSERT_EQ(icon->representations().size(), 2U);
        EXPECT_EQ(icon->representations()[0].pixelsWide(), 32);
        EXPECT_EQ(icon->representations()[1].pixelsWide(), 64);
    }
    for (const ImageRepresentation& representation : application.representations()) {
        SCOPED_TRACE(representation.pixelsWide());
        EXPECT_EQ(at(representation, 0.5, 0.5), QColor(255, 0, 0)) << "the theme's";
        // Red right into the corner tells the theme's picture from a drawn icon, whose corners are
        // clear.
        EXPECT_EQ(at(representation, 0.02, 0.02), QColor(255, 0, 0));
    }
    // The theme has no folder and no document: they are drawn, leaving their corners clear.
    for (const Image* drawn : {&folder, &document}) {
        for (const ImageRepresentation& representation : drawn->representations()) {
            EXPECT_EQ(at(representation, 0.02, 0.02).alpha(), 0);
            EXPECT_EQ(at(representation, 0.5, 0.6).alpha(), 255);
        }
    }
    // Both drawn icons pass the checks above, so this makes sure they are not one and the same
    // picture.
    EXPECT_NE(at(folder.representations()[0], 0.5, 0.6), at(document.representations()[0], 0.5, 0.6));
}

TEST_F(ContentTypeIconsTest, WithoutTheThemesIconTheGenericApplicationIconIsDrawn) {
    // No theme of this name exists in the search path, so even the red application icon is out of
    // reach. TeardDown sets the name back.
    QIcon::setThemeName("Missing");
    const Image application = contentTypeIcon(ContentType::applicationBundle);
    ASSERT_EQ(application.representations().size(), 2U);
    for (const ImageRepresentation& representation : application.representations()) {
        SCOPED_TRACE(representation.pixelsWide());
        EXPECT_EQ(at(representation, 0.02, 0.02).alpha(), 0) << "a tile with clear corners";
        // Left of the middle, at pixel (6, 16) of the small image and (12, 32) of the large one,
        // the tile's plain colour shows beside the diamond.
        EXPECT_EQ(at(representation, 0.2, 0.5), QColor(110, 123, 139)) << "the tile";
        // Lightness runs from 0 to 255, so this asks for a nearly white middle without fixing its
        // exact colour.
        EXPECT_GT(at(representation, 0.5, 0.5).lightness(), 200) << "the diamond";
    }
}

TEST_F(ContentTypeIconsTest, AWorkspaceWithoutThemeIconsAnswersItsFileIcon) {
    // Built without an icon function, so the answer has to come from the workspace itself.
    const linux_host::LinuxWorkspace workspace(executor);
    const Image icon = workspace.iconForContentType(ContentType::applicationBundle);
    ASSERT_TRUE(icon.isValid());
    // An empty path gives the icon to compare with: a content type gets the same first picture as
    // a file does.
    EXPECT_EQ(icon.representations().front(), workspace.iconForFile({}).representations().front());
}

} // namespace
} // namespace zelmar::platform::qt
