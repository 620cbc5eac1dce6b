/*
 * Requests thumbnails and collects the answers, with an executor that is run by hand and an icon
 * lookup supplied by the test. A request queues work; running the executor then either renders the
 * picture file or falls back to the icon lookup, and the callback receives a bitmap or an error.
 * The icons are solid blue and the picture is red, so a pixel's colour tells which path produced
 * it. The last test uses a mounted folder that hangs, to reach the fallback through a read
 * deadline.
 */
#include "platform/qt/qt_quick_look.h"

#include "platform/linux/linux_file_system.h"

#include "support/platform/hanging_fuse_folder.h"
#include "support/temporary_folder.h"

#include "foundation/async/executors/manual_executor.h"

#include <QImage>

#include <gtest/gtest.h>

#include <fstream>

namespace zelmar::platform::qt {
namespace {

using test_support::TemporaryFolder;

struct Delivered {
    std::optional<ImageRepresentation> bitmap;
    std::optional<Error> error;
};

class QtQuickLookTest : public ::testing::Test {
protected:
    // Returns the id that cancel takes; the answer itself is appended to the delivered list when
    // the executor runs.
    QuickLook::RequestID ask(const std::filesystem::path& path, double points = 16) {
        return quickLook.generateBestRepresentation(
            ThumbnailRequest{.url = Url::fileURL(path.string()), .size = {points, points}},
            [this](std::optional<ImageRepresentation> bitmap, std::optional<Error> error) {
                delivered.push_back({std::move(bitmap), std::move(error)});
            });
    }

    TemporaryFolder folder;
    // Declared before the thumbnailer, which is constructed with it.
    ManualExecutor work{"quick look"};
    std::vector<std::string> iconsAsked;
    QtQuickLook quickLook{work, std::make_shared<linux_host::LinuxFileSystem>(),
                          [this](const std::string& path, int pixels) -> std::optional<Image> {
                              // Recorded before the outcome is decided, so failed lookups are
                              // counted too.
                              iconsAsked.push_back(path);
                              if (path.ends_with("missing")) {
                                  return std::nullopt;
                              }
                              return Image({double(pixels), double(pixels)},
                                           {*ImageRepresentation::filled(pixels, pixels, {0, 0, 255, 255})});
                          }};
    std::vector<Delivered> delivered;
};

TEST_F(QtQuickLookTest, PicturesAreFramedThumbnailsAndOtherItemsShowTheirIcons) {
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(QColor(255, 0, 0));
    ASSERT_TRUE(picture.save(QString::fromStdString((folder / "wide.png").string())));
    std::ofstream(folder / "notes.txt") << "not a picture";

    ask(folder / "wide.png");
    ask(folder / "notes.txt");
    ask(folder / "missing");
    EXPECT_TRUE(delivered.empty()) << "the work runs on the executor";
    work.runUntilIdle();
    ASSERT_EQ(delivered.size(), 3u);

    const ImageRepresentation& framed = *delivered[0].bitmap;
    EXPECT_EQ(framed.pixelsWide(), 16);
    EXPECT_EQ(framed.pixelsHigh(), 16);
    // Fitting 40 by 20 into 16 by 16 scales by 0.4 to at most 16 by 8. The middle row is therefore
    // red, while row 1 lies outside the picture and stays transparent.
    EXPECT_EQ(framed.pixel(8, 8), (PremultipliedPixel{255, 0, 0, 255}));
    EXPECT_EQ(framed.pixel(8, 1).alpha, 0) << "the picture keeps its proportions";

    EXPECT_EQ(delivered[1].bitmap->pixel(8, 8), (PremultipliedPixel{0, 0, 255, 255}));
    EXPECT_FALSE(delivered[2].bitmap);
    // No picture and no icon leaves nothing to show, so the caller gets an error instead of an
    // empty answer.
    EXPECT_TRUE(delivered[2].error->is(kQuickLookErrorDomain, QuickLookError::generationFailed));
    // The two lookups are for the text file and the missing path.
    EXPECT_EQ(iconsAsked.size(), 2u) << "a picture is not asked for its icon";
}

TEST_F(QtQuickLookTest, ARequestCancelledBeforeItsTurnAnswersTheCancelledError) {
    std::ofstream(folder / "notes.txt") << "notes";
    const QuickLook::RequestID first = ask(folder / "notes.txt");
    ask(folder / "notes.txt");
    quickLook.cancel(first);
    // Cancelling an id that matches no request must leave the second request untouched.
    quickLook.cancel(first + 100);
    work.runUntilIdle();
    ASSERT_EQ(delivered.size(), 2u);
    // Cancelling still calls the callback, so a caller waiting for its answer is not left hanging.
    EXPECT_TRUE(isQuickLookCancellation(*delivered[0].error));
    EXPECT_TRUE(delivered[1].bitmap);
    // The one lookup belongs to the second request; the cancelled one never got that far.
    EXPECT_EQ(iconsAsked.size(), 1u);
}

// A picture on a file system that hangs is given up at the read deadline and shows its item's icon.
TEST(QtQuickLookOfAFolderThatHangs, APictureThatDoesNotAnswerShowsItsIcon) {
    test_support::HangingFuseFolder hanging;
    if (!hanging.mounted()) {
        GTEST_SKIP() << hanging.failure();
    }
    ManualExecutor work{"quick look"};
    // The short deadline bounds how long the read of the hanging picture can hold up the test.
    QtQuickLook quickLook(work, std::make_shared<linux_host::LinuxFileSystem>(std::chrono::milliseconds(50)),
                          [](const std::string&, int pixels) -> std::optional<Image> {
                              return Image({double(pixels), double(pixels)},
                                           {*ImageRepresentation::filled(pixels, pixels, {0, 0, 255, 255})});
                          });
    std::optional<ImageRepresentation> thumbnail;
    quickLook.generateBestRepresentation(
        ThumbnailRequest{.url = Url::fileURL((hanging.path() / "photo.png").string()), .size = {16, 16}},
        [&](std::optional<ImageRepresentation> bitmap, std::optional<Error>) { thumbnail = std::move(bitmap); });
    work.runUntilIdle();
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->pixel(8, 8), (PremultipliedPixel{0, 0, 255, 255}));
    // Shows that the icon came from giving up on a read that hung, not from a file that simply
    // failed at once.
    EXPECT_TRUE(hanging.hangs()) << "the thumbnail waited for the folder until it gave up";
}

} // namespace
} // namespace zelmar::platform::qt
