/*
 * Exercises the simulated thumbnail generator: requests go in through ask(), and their completions
 * land in delivered once the quickLookThread executor is run. The fixture gives the generator an
 * executor of its own, so a test can tell its deliveries from work on the main executor. The tests
 * cover drawing by kind of item, answers set by path, injected faults, and requests that are held,
 * cancelled or released.
 */
#include "platform/sim/system/imaging/sim_quick_look.h"

#include "support/sim/sim_world_fixture.h"

#include <fstream>

namespace zelmar::platform::sim {
namespace {

// The two arguments of one completion call, kept as they came so that tests can check which of
// them was set.
struct Delivered {
    std::optional<ImageRepresentation> bitmap;
    std::optional<Error> error;
};

class SimQuickLookTest : public SimWorldTest {
protected:
    // The base SetUp has to run first, since the cast below reads host.quickLook. A failed ASSERT
    // in SetUp also keeps the test body from running with a null pointer.
    void SetUp() override {
        SimWorldTest::SetUp();
        quickLook = std::dynamic_pointer_cast<SimQuickLook>(host.quickLook);
        ASSERT_TRUE(quickLook);
        quickLook->setDeliveryExecutor(quickLookThread);
    }

    // With the defaults, 8 points at scale 2 ask for a bitmap 16 pixels wide.
    QuickLook::RequestID ask(const std::filesystem::path& path, double points = 8, double scale = 2) {
        ThumbnailRequest request{.url = Url::fileURL(path.string()), .size = {points, points}, .scale = scale};
        return quickLook->generateBestRepresentation(
            request, [this](std::optional<ImageRepresentation> bitmap, std::optional<Error> error) {
                // Runs when the executor is drained, so the order of delivered is the order of
                // completion.
                delivered.push_back({std::move(bitmap), std::move(error)});
            });
    }
    std::filesystem::path home() const { return world->homeDirectory(); }

    ManualExecutor quickLookThread{"quick look"};
    std::shared_ptr<SimQuickLook> quickLook;
    std::vector<Delivered> delivered;
};

TEST_F(SimQuickLookTest, ItemsAreDrawnByKindAtThePixelSizeOnTheDeliveryExecutor) {
    std::filesystem::create_directories(home() / "Empty");
    std::filesystem::create_directories(home() / "Full");
    std::ofstream(home() / "Full" / "a.txt") << "a";
    std::ofstream(home() / "notes.txt") << "notes";
    // An empty folder, a folder with something in it and a document are told apart by the colour
    // of one pixel.
    const std::pair<std::filesystem::path, PremultipliedPixel> cases[] = {
        {home() / "Empty", {64, 156, 255, 255}},
        {home() / "Full", {20, 110, 230, 255}},
        {home() / "notes.txt", {255, 255, 255, 255}},
    };
    for (const auto& [path, color] : cases) {
        SCOPED_TRACE(path.string());
        // Makes the expected size of 1 hold for every pass of the loop.
        delivered.clear();
        ask(path);
        EXPECT_TRUE(delivered.empty()) << "never inside the call";
        // Zero tasks ran on the main executor, so the delivery is not waiting there.
        EXPECT_EQ(executor.runUntilIdle(), 0u);
        quickLookThread.runUntilIdle();
        ASSERT_EQ(delivered.size(), 1u);
        ASSERT_TRUE(delivered[0].bitmap);
        EXPECT_FALSE(delivered[0].error);
        EXPECT_EQ(delivered[0].bitmap->pixelsWide(), 16);
        EXPECT_EQ(delivered[0].bitmap->pixel(3, 3), color);
    }
    // The request log is not cleared between passes, unlike delivered, so it holds all three.
    EXPECT_EQ(quickLook->requests().size(), 3u);
}

TEST_F(SimQuickLookTest, TableRowsAndFaultsAnswerInPlaceOfTheDrawing) {
    const std::filesystem::path folder = home() / "Projects";
    std::filesystem::create_directories(folder);
    // All three requests are made before the executor runs, yet each gets a different result: the
    // outcome is settled when asking, not when delivering. A later setAnswer does not alter the
    // first bitmap.
    quickLook->setAnswer(folder.string(), *ImageRepresentation::filled(4, 4, {1, 2, 3, 255}));
    ask(folder);
    // The fault wins over the bitmap still set for this path and is used up by one request, so the
    // third one sees the new table entry.
    world->faults()
        .on("QuickLook.generate", folder.string())
        .fail(quickLookError(QuickLookError::generationFailed, "x"));
    ask(folder);
    quickLook->setAnswer(folder.string(), quickLookError(QuickLookError::requestInvalid, "invalid"));
    ask(folder);
    quickLookThread.runUntilIdle();
    ASSERT_EQ(delivered.size(), 3u);
    EXPECT_EQ(delivered[0].bitmap->pixel(0, 0), (PremultipliedPixel{1, 2, 3, 255}));
    EXPECT_TRUE(delivered[1].error->is(kQuickLookErrorDomain, QuickLookError::generationFailed));
    EXPECT_TRUE(delivered[2].error->is(kQuickLookErrorDomain, QuickLookError::requestInvalid));
}

TEST_F(SimQuickLookTest, HeldRequestsWaitAndCancellingThemAnswersTheCancelledErrorOrTheFinishedBitmap) {
    quickLook->hold(true);
    const QuickLook::RequestID first = ask(home());
    const QuickLook::RequestID second = ask(home());
    quickLookThread.runUntilIdle();
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(quickLook->heldCount(), 2u);
    quickLook->cancel(first);
    // Changes what cancelling yields: the first request, cancelled before this line, ends with the
    // cancellation error, the second with its bitmap.
    quickLook->finishBeforeCancel(true);
    quickLook->cancel(second);
    // Cancelling a finished request again adds no delivery, hence the size of 2 below.
    quickLook->cancel(second);
    quickLookThread.runUntilIdle();
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_TRUE(isQuickLookCancellation(*delivered[0].error));
    EXPECT_TRUE(delivered[1].bitmap);
    ask(home());
    // Holding is still switched on when the third request is made, so releaseHeld has to come
    // before the executor is run.
    quickLook->releaseHeld();
    quickLookThread.runUntilIdle();
    EXPECT_EQ(delivered.size(), 3u);
    EXPECT_EQ(quickLook->heldCount(), 0u);
}

} // namespace
} // namespace zelmar::platform::sim
