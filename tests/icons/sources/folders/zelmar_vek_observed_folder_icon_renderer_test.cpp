#include "icons/sources/folders/rendering/folder_icon_rendering.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"
#include "platform/sim/system/imaging/sim_icon_services.h"

#include <gtest/gtest.h>

#include <optional>

namespace zelmar {
namespace {

using platform::sim::SimIconServices;

constexpr const char* kFolder = "/Users/user/Projects";
const std::string kUnavailable =
    std::string("Native folder artwork is unavailable for ") + kFolder + ", requesting public artwork";

// The public renderer behind the native one: it records what reached it.
class RecordingFallback final : public FolderIconRendering {
public:
    class Request final : public FolderIconRenderingRequest {
    public:
        void cancel() override { canceled = true; }
        bool canceled = false;
    };

    std::shared_ptr<FolderIconRenderingRequest> render(const FolderIconRequest& request, const FolderIconSnapshot&,
                                                       std::int64_t, Completion completion) override {
        paths.push_back(request.path);
        completions.push_back(std::move(completion));
        requests.push_back(std::make_shared<Request>());
        return requests.back();
    }
    void retainFolders(const std::set<std::string>&) override {}

    std::vector<std::string> paths;
    std::vector<Completion> completions;
    std::vector<std::shared_ptr<Request>> requests;
};

FolderIconSnapshot plainFolder(std::optional<bool> hasVisibleContents) {
    FolderIconSnapshot snapshot;
    snapshot.metadata.isDirectory = true;
    snapshot.hasVisibleContents = hasVisibleContents;
    return snapshot;
}

class ObservedFolderIconRendererTest : public ::testing::Test {
protected:
    ObservedFolderIconRendererTest() {
        frameworks->setArtworkPainter([](const platform::FolderArtworkDrawing& drawing) -> std::optional<Image> {
            const int side = static_cast<int>(drawing.width);
            return Image({drawing.width, drawing.height}, {*ImageRepresentation::filled(side, side, {0, 0, 200, 255})});
        });
    }

    std::shared_ptr<FolderIconRenderingRequest> render(const FolderIconSnapshot& snapshot,
                                                       FolderIconStyle style = FolderIconStyle::automatic) {
        return renderer->render(
            FolderIconRequest::forFolder(kFolder, std::nullopt, style), snapshot, 64,
            [this](std::optional<ProvidedFolderIcon> icon) { delivered.push_back(std::move(icon)); });
    }

    void settle() {
        while (frameworksQueue.runUntilIdle() + main.runUntilIdle() > 0) {
        }
    }

    ManualExecutor main{"main"};
    ManualExecutor frameworksQueue{"IconServices"};
    std::shared_ptr<SimIconServices> frameworks = std::make_shared<SimIconServices>(nullptr, &frameworksQueue);
    std::shared_ptr<RecordingFallback> fallback = std::make_shared<RecordingFallback>();
    std::shared_ptr<ZelmarVekObservedFolderIconRenderer> renderer = ZelmarVekObservedFolderIconRenderer::create(
        std::make_shared<ZelmarVekIconServicesFolderIconLoader>(frameworks, FolderIconTypeResolver(), main), nullptr,
        fallback, main);
    std::vector<std::optional<ProvidedFolderIcon>> delivered;
    LogCapture logs;
};

// What the frameworks do not draw goes to the fallback at once, without a word.
TEST_F(ObservedFolderIconRendererTest, ItemsOutsideTheNativeCasesGoStraightToTheFallback) {
    struct Case {
        const char* name;
        FolderIconSnapshot snapshot;
        FolderIconStyle style;
    };
    FolderIconSnapshot file;
    FolderIconSnapshot application = plainFolder(true);
    application.metadata.isApplication = true;
    FolderIconSnapshot volume = plainFolder(true);
    volume.metadata.isVolume = true;
    FolderIconSnapshot pasted = plainFolder(true);
    pasted.metadata.hasCustomIcon = true;
    const std::vector<Case> cases = {
        {"file", file, FolderIconStyle::empty},
        {"application", application, FolderIconStyle::full},
        {"volume", volume, FolderIconStyle::automatic},
        {"custom image", pasted, FolderIconStyle::full},
        {"contents never probed", plainFolder(std::nullopt), FolderIconStyle::automatic},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const std::size_t before = fallback->paths.size();
        EXPECT_NE(render(item.snapshot, item.style), nullptr);
        EXPECT_EQ(fallback->paths.size(), before + 1);
    }
    settle();
    EXPECT_TRUE(frameworks->drawings().empty());
    EXPECT_TRUE(logs.messages("items").empty());
}

TEST_F(ObservedFolderIconRendererTest, APlainFolderIsDrawnByTheFrameworksInItsContentsState) {
    FolderIconSnapshot decorated = plainFolder(std::nullopt);
    decorated.metadata.hasCustomIcon = true;
    decorated.metadata.symbolName = "star";
    (void)render(decorated, FolderIconStyle::full);
    (void)render(plainFolder(false));
    settle();
    ASSERT_EQ(delivered.size(), 2u);
    ASSERT_TRUE(delivered[0]);
    EXPECT_EQ(delivered[0]->image.size(), (Size{64, 64}));
    EXPECT_FALSE(delivered[0]->requiresDirectRendering);
    const std::vector<platform::FolderArtworkDrawing> drawings = frameworks->drawings();
    ASSERT_EQ(drawings.size(), 2u);
    EXPECT_EQ(drawings[0].folderEmpty, false);
    EXPECT_EQ(drawings[0].symbolName, "star") << "a forced style draws the folder's symbol as read";
    EXPECT_EQ(drawings[0].folderURL, std::nullopt);
    EXPECT_EQ(drawings[1].folderEmpty, true);
    ASSERT_TRUE(drawings[1].folderURL) << "the automatic style lets the folder's own attributes speak";
    EXPECT_EQ(drawings[1].folderURL->path(), kFolder);
    EXPECT_TRUE(fallback->paths.empty());
}

// A failure of the frameworks, when asked or when answering, hands the render to the fallback.
TEST_F(ObservedFolderIconRendererTest, FrameworkFailuresHandTheRenderToTheFallback) {
    struct Case {
        const char* name;
        std::function<void(SimIconServices&)> arrange;
        std::size_t handedOverAtOnce;
    };
    const std::vector<Case> cases = {
        {"no type icon", [](SimIconServices& f) { f.removeClass("ISTypeIcon"); }, 1},
        {"no bitmap", [](SimIconServices& f) { f.answerWithoutImage(true); }, 0},
    };
    for (const Case& failure : cases) {
        SCOPED_TRACE(failure.name);
        auto failing = std::make_shared<SimIconServices>(nullptr, &frameworksQueue);
        failure.arrange(*failing);
        auto renderer = ZelmarVekObservedFolderIconRenderer::create(
            std::make_shared<ZelmarVekIconServicesFolderIconLoader>(failing, FolderIconTypeResolver(), main), nullptr,
            fallback, main);
        fallback->paths.clear();
        logs.clear();
        const auto handle =
            renderer->render(FolderIconRequest::forFolder(kFolder, std::nullopt, FolderIconStyle::empty),
                             plainFolder(std::nullopt), 64, [](std::optional<ProvidedFolderIcon>) {});
        EXPECT_EQ(fallback->paths.size(), failure.handedOverAtOnce);
        settle();
        EXPECT_EQ(fallback->paths, std::vector<std::string>{kFolder});
        const std::vector<std::string> messages = logs.messages("items");
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(), kUnavailable);
        handle->cancel();
        EXPECT_TRUE(fallback->requests.back()->canceled) << "cancelling after the hand-over cancels the fallback";
    }
}

TEST_F(ObservedFolderIconRendererTest, CancellingBeforeTheAnswerCompletesOnceWithNoneAndStartsNoFallback) {
    frameworks->answerWithoutImage(true);
    const auto handle = render(plainFolder(true));
    handle->cancel();
    settle();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_FALSE(delivered[0]);
    EXPECT_TRUE(fallback->paths.empty());
    EXPECT_TRUE(logs.messages("items").empty());
}

// The frameworks' answer outlives the renderer: the completion still runs once, and a failed
// answer no longer reaches a fallback.
TEST_F(ObservedFolderIconRendererTest, AnAnswerAfterTheRendererIsGoneStillCompletesOnce) {
    const auto drawn = render(plainFolder(true));
    frameworks->answerWithoutImage(true);
    const auto failed = render(plainFolder(true));
    renderer.reset();
    settle();
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_TRUE(delivered[0]);
    EXPECT_FALSE(delivered[1]);
    EXPECT_TRUE(fallback->paths.empty());
}

// An answer that never comes, its job dropped where the frameworks answer or where the answer
// reaches the main thread (both end at a quit), still lets go of the render's request.
TEST_F(ObservedFolderIconRendererTest, ARequestWhoseAnswerIsDroppedIsLetGo) {
    for (const bool dropOnMain : {false, true}) {
        SCOPED_TRACE(dropOnMain ? "dropped on the main thread" : "dropped where the frameworks answer");
        std::optional<ManualExecutor> answers(std::in_place, "answers");
        std::optional<ManualExecutor> queue(std::in_place, "IconServices");
        auto services = std::make_shared<SimIconServices>(nullptr, &*queue);
        auto alone = ZelmarVekObservedFolderIconRenderer::create(
            std::make_shared<ZelmarVekIconServicesFolderIconLoader>(services, FolderIconTypeResolver(), *answers),
            nullptr, nullptr, *answers);
        std::weak_ptr<FolderIconRenderingRequest> request =
            alone->render(FolderIconRequest::forFolder(kFolder, std::nullopt, FolderIconStyle::automatic),
                          plainFolder(true), 64, [](std::optional<ProvidedFolderIcon>) {});
        if (dropOnMain) {
            queue->runUntilIdle();
            ASSERT_GT(answers->pendingCount(), 0u);
        }
        queue.reset();
        answers.reset();
        EXPECT_TRUE(request.expired());
    }
}

// Without a fallback, what would go to it completes with none, later, on the main executor.
TEST_F(ObservedFolderIconRendererTest, WithoutAFallbackTheRenderCompletesWithNone) {
    auto alone = ZelmarVekObservedFolderIconRenderer::create(nullptr, nullptr, nullptr, main);
    int completions = 0;
    EXPECT_NE(alone->render(FolderIconRequest::forFolder(kFolder, std::nullopt, FolderIconStyle::full),
                            plainFolder(true), 64,
                            [&](std::optional<ProvidedFolderIcon> icon) { completions += icon ? 10 : 1; }),
              nullptr);
    EXPECT_EQ(completions, 0);
    settle();
    EXPECT_EQ(completions, 1);
}

} // namespace
} // namespace zelmar
