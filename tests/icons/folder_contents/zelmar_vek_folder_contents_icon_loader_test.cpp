/*
 * Runs a table of folder configurations through the loader and checks which source supplied the
 * icon. The empty-folder renderer, the native bitmap loader and the fallback each draw their own
 * solid colour, so one pixel of the answer names its source. Each row gets new executors, doubles
 * and loader, spawns one load and pumps until nothing is left to run. It then checks the answer,
 * the calls that each double recorded and the log.
 */
#include "icons/folder_contents/zelmar_vek_folder_contents_icon_loader.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

// The 8 by 8 size equals the pixel size that ask() requests, so the size check holds whichever
// source answers.
Image filled(PremultipliedPixel pixel) {
    return Image(Size{8, 8}, {*ImageRepresentation::filled(8, 8, pixel)});
}

// Answers every folder-aware load with a grey icon and remembers what it was told.
class RecordingFallback final : public NativeIconLoading {
public:
    using NativeIconLoading::loadIcon;
    // Answers none, so a load sent to this overload by mistake would fail the rows that expect
    // grey.
    Task<std::optional<NativeIconResult>> loadIcon(NativeIconRequest, std::int64_t, bool) override {
        co_return std::nullopt;
    }
    // The metadata is stored so that the test can tell whether the loader passed on bare hints or
    // a prepared appearance.
    Task<std::optional<NativeIconResult>> loadIcon(NativeIconRequest, std::int64_t,
                                                   FolderContentsIconMetadata metadata) override {
        asked.push_back(metadata);
        co_return NativeIconResult{filled({90, 90, 90, 255}),
                                   std::nullopt,
                                   std::nullopt,
                                   std::nullopt,
                                   std::nullopt,
                                   std::nullopt,
                                   "fallback"};
    }
    std::vector<FolderContentsIconMetadata> asked;
};

// The two failures differ in time: refuses returns a null request and never calls the completion,
// while drawsNothing accepts the request and later completes with none. The loader logs "Could not
// start" for the one and a different line for the other.
enum class Render { refuses, drawsNothing, draws };

class ScriptedRenderer final : public FolderIconRendering {
public:
    // Cancelling does nothing here, so a completion already posted would still run.
    struct Request final : FolderIconRenderingRequest {
        void cancel() override {}
    };
    ScriptedRenderer(Executor& main, Render render) : main_(main), render_(render) {}
    std::shared_ptr<FolderIconRenderingRequest> render(const FolderIconRequest& request, const FolderIconSnapshot&,
                                                       std::int64_t, Completion completion) override {
        // Recorded before the refusal is decided, so a refused render still counts as asked for.
        styles.push_back(request.style);
        if (render_ == Render::refuses) {
            return nullptr;
        }
        const bool draws = render_ == Render::draws;
        // Posted rather than called, so the completion runs after the request has been returned.
        // The lambda copies what it needs and does not touch the renderer.
        main_.post([completion, draws] {
            completion(draws ? std::optional(ProvidedFolderIcon{filled({0, 0, 200, 255})}) : std::nullopt);
        });
        return std::make_shared<Request>();
    }
    void retainFolders(const std::set<std::string>&) override {}
    std::vector<FolderIconStyle> styles;

private:
    Executor& main_;
    Render render_;
};

// The system's frameworks drawing a folder's contents artwork, or failing to.
class ScriptedBitmaps final : public ZelmarVekFolderBitmapLoading {
public:
    struct Request final : ZelmarVekFolderIconLoadingRequest {};
    ScriptedBitmaps(Executor& main, Render render) : main_(main), render_(render) {}
    std::shared_ptr<ZelmarVekFolderIconLoadingRequest> loadFolderBitmap(const Url&,
                                                                        std::optional<std::int64_t> finderLabelNumber,
                                                                        std::int64_t,
                                                                        BitmapCompletion completion) override {
        // Recorded before a refusal too. The optional is kept as it is, because label 0 and no
        // label are different cases.
        labels.push_back(finderLabelNumber);
        if (render_ == Render::refuses) {
            return nullptr;
        }
        const bool draws = render_ == Render::draws;
        // Like the renderer's completion, this arrives on a later turn of the main executor, after
        // the caller has its request.
        main_.post([completion, draws] { completion(draws ? std::optional(filled({0, 150, 0, 255})) : std::nullopt); });
        return std::make_shared<Request>();
    }
    std::vector<std::optional<std::int64_t>> labels;

private:
    Executor& main_;
    Render render_;
};

using Configuration = ZelmarVekFolderContentsIconLoader::Configuration;
using Read = Expected<Configuration, FolderIconMetadataError>;

Task<void> ask(std::shared_ptr<ZelmarVekFolderContentsIconLoader> loader,
               std::shared_ptr<std::optional<NativeIconResult>> answer) {
    *answer =
        co_await loader->loadFolderContentsIcon(NativeIconRequest::file(Url::fileURL("/F"), std::nullopt), true, {}, 8);
}

// What a folder row becomes for each configuration, setting and empty-folder render.
TEST(ZelmarVekFolderContentsIconLoaderTest, FolderRowsFollowTheirConfigurationAndTheSetting) {
    // hints means the fallback got metadata with hints and no appearance; prepared means the
    // reverse. nothing means that it was not called at all.
    enum class Asked { nothing, hints, prepared };
    const Read failure = unexpected(FolderIconMetadataError{Error::posix(5, "Input/output error"), true});
    // No custom icon, label 0 and no Finder label, so the setting alone decides what this folder
    // gets.
    const Read plain = Configuration{};
    const Read customIcon = Configuration{{0, true, std::nullopt, std::nullopt}, std::nullopt};
    const std::string readLine = "Could not read folder contents icon configuration for /F: ";
    struct Case {
        const char* what;
        Read read;
        bool neverShowFullFolder;
        Render render;
        Asked asked;
        std::optional<PremultipliedPixel> drawn;
        std::string log;
        // Last and with a default, so rows about other sources can leave it out; the two rows
        // where the frameworks fail set it.
        Render native = Render::draws;
    };
    const PremultipliedPixel grey{90, 90, 90, 255};
    const PremultipliedPixel empty{0, 0, 200, 255};
    const PremultipliedPixel native{0, 150, 0, 255};
    // Has label number 2 in its appearance but no Finder label number. Either of the two is enough
    // for native artwork.
    const Read labelled = Configuration{{2, false, std::nullopt, std::nullopt}, std::nullopt};
    // The reverse case: the appearance has label 0, but a Finder label number is present and
    // happens to be 0. Its presence counts, not its value.
    const Read taggedZero = Configuration{{0, false, std::nullopt, std::nullopt}, 0};
    // Failures end differently by path. With the setting on, an unreadable configuration or a
    // failed empty-folder render gives no icon and leaves the fallback alone, since that could
    // show a full folder. With the setting off, a failed native drawing or an unreadable
    // configuration goes to the fallback. A custom icon goes to the fallback even with the setting
    // on.
    const Case cases[] = {
        {"unreadable, setting off", failure, false, Render::draws, Asked::hints, grey, readLine},
        {"unreadable, setting on", failure, true, Render::draws, Asked::nothing, std::nullopt, readLine},
        {"custom icon, setting on", customIcon, true, Render::draws, Asked::prepared, grey, ""},
        {"plain, setting off", plain, false, Render::draws, Asked::prepared, grey, ""},
        {"plain, setting on", plain, true, Render::draws, Asked::nothing, empty, ""},
        {"plain, setting on, render refused", plain, true, Render::refuses, Asked::nothing, std::nullopt,
         "Could not start empty folder contents artwork for /F"},
        {"plain, setting on, nothing rendered", plain, true, Render::drawsNothing, Asked::nothing, std::nullopt,
         "Could not render empty folder contents artwork for /F"},
        {"labelled", labelled, false, Render::draws, Asked::nothing, native, ""},
        {"tagged with label 0", taggedZero, false, Render::draws, Asked::nothing, native, ""},
        {"labelled, frameworks refuse", labelled, false, Render::draws, Asked::prepared, grey,
         "Could not start native folder contents artwork for /F", Render::refuses},
        {"labelled, frameworks draw nothing", labelled, false, Render::draws, Asked::prepared, grey,
         "IconServices returned no native folder contents artwork for /F", Render::drawsNothing},
    };
    for (const Case& row : cases) {
        ManualExecutor main{"main"};
        ManualExecutor queue{"queue"};
        auto fallback = std::make_shared<RecordingFallback>();
        auto renderer = std::make_shared<ScriptedRenderer>(main, row.render);
        ZelmarVekFolderContentsIconLoader::Services services;
        // Copies the row's read into the closure and returns it for whatever it is asked, so no
        // disk is involved.
        services.readConfiguration = [read = row.read](const Url&, const std::optional<FinderTagColors>&,
                                                       const FolderContentsAppearanceHints&, bool) { return read; };
        services.forcedRenderer = renderer;
        auto bitmaps = std::make_shared<ScriptedBitmaps>(main, row.native);
        services.bitmapLoader = bitmaps;
        services.workQueue = &queue;
        services.main = &main;
        const std::shared_ptr<ZelmarVekFolderContentsIconLoader> loader =
            ZelmarVekFolderContentsIconLoader::create(fallback, services);
        // Set before the load is spawned, so the whole load runs under one setting.
        loader->setNeverShowFullFolder(row.neverShowFullFolder);
        const LogCapture log;
        auto answer = std::make_shared<std::optional<NativeIconResult>>();
        (void)spawn(main, ask(loader, answer));
        // Loading passes between the main executor and the work queue, so both are run in turn
        // until a round does nothing.
        while (main.runUntilIdle() + queue.runUntilIdle() > 0) {
        }

        ASSERT_EQ(answer->has_value(), row.drawn.has_value()) << row.what;
        if (row.drawn) {
            // A point in the middle of the 8 by 8 image; each source fills its image evenly, so
            // this one pixel is enough to name it.
            EXPECT_EQ((*answer)->image.representations().front().pixel(4, 4), *row.drawn) << row.what;
            EXPECT_EQ((*answer)->image.size(), (Size{8, 8})) << row.what;
        }
        ASSERT_EQ(fallback->asked.size(), row.asked == Asked::nothing ? 0u : 1u) << row.what;
        if (row.asked != Asked::nothing) {
            EXPECT_EQ(fallback->asked.front().hints() != nullptr, row.asked == Asked::hints) << row.what;
            EXPECT_EQ(fallback->asked.front().appearance() != nullptr, row.asked == Asked::prepared) << row.what;
        }
        // The read is tested before it is dereferenced, because an unreadable configuration holds
        // an error and no value. For the custom icon row the last term is false, so no render is
        // expected although the setting is on.
        const bool rendersEmpty = row.neverShowFullFolder && row.read && !row.read->appearance.hasCustomIcon;
        EXPECT_EQ(renderer->styles, rendersEmpty ? std::vector{FolderIconStyle::empty} : std::vector<FolderIconStyle>{})
            << row.what;
        // The last term asks whether a Finder label number is present. The row tagged with label 0
        // has 0 != 0, which is false, but a present 0, which is true, so native artwork is
        // expected.
        const bool drawsNative = !row.neverShowFullFolder && row.read &&
                                 (row.read->appearance.labelNumber != 0 || row.read->finderLabelNumber);
        ASSERT_EQ(bitmaps->labels.size(), drawsNative ? 1u : 0u) << row.what;
        if (drawsNative) {
            // The Finder label is passed on as read: none for the row whose appearance has label
            // 2, and 0 for the tagged row.
            EXPECT_EQ(bitmaps->labels.front(), row.read->finderLabelNumber) << row.what;
        }
        // An empty optional equals neither colour, so the answer is dereferenced just where an
        // icon was drawn. Grey rows are left out because their key is the fallback's own.
        if (row.drawn == empty || row.drawn == native) {
            EXPECT_EQ((*answer)->renderingKey.rfind("#nativeIcon:", 0), 0u) << row.what;
        }
        const std::vector<std::string> messages = log.messages();
        if (row.log.empty()) {
            EXPECT_TRUE(messages.empty()) << row.what;
        } else {
            ASSERT_EQ(messages.size(), 1u) << row.what;
            // Matches the start of the message; for the unreadable rows the error text that
            // follows is not compared.
            EXPECT_EQ(messages.front().rfind(row.log, 0), 0u) << row.what << ": " << messages.front();
        }
    }
}

} // namespace
} // namespace zelmar
