/*
 * Checks when ZelmarVekObservedFolderIconRenderer draws a folder itself and when it hands the
 * request to its fallback. The fallback here is a recorder that never answers by itself, and the
 * native artwork is empty, so native drawing of the tinted folder fails. Work runs on two manual
 * executors that stand still until settle is called, which gives a test room to cancel between the
 * request and the drawing.
 */
#include "icons/sources/folders/rendering/folder_icon_rendering.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

// A fallback that writes down what it was asked and keeps the completions for the test.
class RecordingRenderer final : public FolderIconRendering {
public:
    struct Handle final : FolderIconRenderingRequest {
        void cancel() override { ++cancels; }
        int cancels = 0;
    };

    std::shared_ptr<FolderIconRenderingRequest> render(const FolderIconRequest& request, const FolderIconSnapshot&,
                                                       std::int64_t, Completion completion) override {
        paths.push_back(request.path);
        // Kept uncalled, so a request that was handed over stays open until the test answers it.
        completions.push_back(std::move(completion));
        handles.push_back(std::make_shared<Handle>());
        return handles.back();
    }
    void retainFolders(const std::set<std::string>& kept) override { retained.push_back(kept); }

    std::vector<std::string> paths;
    std::vector<Completion> completions;
    std::vector<std::shared_ptr<Handle>> handles;
    std::vector<std::set<std::string>> retained;
};

FolderIconMetadata folder(bool isApplication = false) {
    FolderIconMetadata metadata;
    metadata.isDirectory = true;
    metadata.isApplication = isApplication;
    return metadata;
}

class FolderIconRenderingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Artwork that draws nothing, so that a tinted folder cannot be drawn natively.
        renderer = ZelmarVekObservedFolderIconRenderer::create(
            [](FolderIconStyle) {
                return Image::empty({32, 32});
            },
            FolderIconTypeResolver(), nullptr, nullptr, nullptr, work, main, fallback);
    }

    std::shared_ptr<FolderIconRenderingRequest> render(FolderIconMetadata metadata) {
        return renderer->render(
            FolderIconRequest::forFolder("/Users/u/Projects", FolderLabelColor::red, FolderIconStyle::empty),
            FolderIconSnapshot{std::move(metadata), false, std::nullopt}, 32,
            [this](std::optional<ProvidedFolderIcon> icon) { completed.push_back(icon); });
    }
    void settle() {
        // The sum runs both executors on each pass, and the loop ends after a pass in which
        // neither had work. Tasks that one posts to the other are therefore picked up too.
        while (work.runUntilIdle() + main.runUntilIdle() > 0) {
        }
    }

    ManualExecutor main;
    ManualExecutor work{"icons"};
    std::shared_ptr<RecordingRenderer> fallback = std::make_shared<RecordingRenderer>();
    std::shared_ptr<ZelmarVekObservedFolderIconRenderer> renderer;
    std::vector<std::optional<ProvidedFolderIcon>> completed;
};

TEST_F(FolderIconRenderingTest, WhatIsNotAPlainFolderGoesStraightToTheFallbackWithoutALogLine) {
    const LogCapture log;
    std::shared_ptr<FolderIconRenderingRequest> handle = render(folder(true));
    ASSERT_EQ(fallback->paths, std::vector<std::string>{"/Users/u/Projects"});
    // The caller receives the fallback's own handle, so cancelling goes straight to it.
    EXPECT_EQ(handle, fallback->handles.front());
    settle();
    // Nothing has completed because the recorder holds the completion, so the renderer must not
    // answer as well.
    EXPECT_TRUE(completed.empty());
    EXPECT_TRUE(log.messages().empty());
    renderer->retainFolders({"/Users/u/Projects"});
    EXPECT_EQ(fallback->retained, std::vector<std::set<std::string>>{{"/Users/u/Projects"}});
}

TEST_F(FolderIconRenderingTest, ArtworkThatCannotBeDrawnIsHandedOverUnlessCancelled) {
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled first" : "not cancelled");
        // The recorder's handles and completions are not cleared between the two rounds, which is
        // why the code below reads the last ones.
        fallback->paths.clear();
        completed.clear();
        const LogCapture log;
        std::shared_ptr<FolderIconRenderingRequest> handle = render(folder());
        EXPECT_TRUE(fallback->paths.empty()) << "drawn natively first";
        if (cancelled) {
            handle->cancel();
        }
        settle();
        if (cancelled) {
            EXPECT_TRUE(fallback->paths.empty());
            // A cancelled request still completes, exactly once and with no icon, and the fallback
            // is never asked.
            ASSERT_EQ(completed.size(), 1u);
            EXPECT_FALSE(completed.front());
            EXPECT_TRUE(log.messages().empty());
            continue;
        }
        ASSERT_EQ(fallback->paths.size(), 1u);
        EXPECT_EQ(log.messages(), std::vector<std::string>{"Native folder artwork is unavailable for "
                                                           "/Users/u/Projects, requesting public artwork"});
        EXPECT_TRUE(completed.empty()) << "the fallback answers the caller";
        // After the handover the original handle must pass the cancellation on to the fallback's
        // request.
        handle->cancel();
        EXPECT_EQ(fallback->handles.back()->cancels, 1);
        // The fallback's answer reaches the caller even after the cancellation, so the completion
        // is still called exactly once.
        fallback->completions.back()(std::nullopt);
        EXPECT_EQ(completed.size(), 1u);
    }
}

} // namespace
} // namespace zelmar
