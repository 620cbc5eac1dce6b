#include "icons/sources/folders/rendering/zelmar_vek_icon_services_folder_icon_loader.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"
#include "platform/sim/system/imaging/sim_icon_services.h"

#include <gtest/gtest.h>

#include <functional>

namespace zelmar {
namespace {

using platform::FolderArtworkDrawing;
using platform::sim::SimIconServices;

constexpr const char* kFolder = "/Users/user/Projects";
constexpr const char* kDownloads = "/Users/user/Downloads";

class IconServicesFolderIconLoaderTest : public ::testing::Test {
protected:
    IconServicesFolderIconLoaderTest() {
        frameworks->setArtworkPainter([](const FolderArtworkDrawing& drawing) -> std::optional<Image> {
            const int side = static_cast<int>(drawing.width);
            return Image({drawing.width, drawing.height}, {*ImageRepresentation::filled(side, side, {0, 0, 200, 255})});
        });
    }

    // Runs the frameworks' answers and their hops to the main executor until nothing is left.
    void settle() {
        while (frameworksQueue.runUntilIdle() + main.runUntilIdle() > 0) {
        }
    }

    ManualExecutor main{"main"};
    ManualExecutor frameworksQueue{"IconServices"};
    std::shared_ptr<SimIconServices> frameworks = std::make_shared<SimIconServices>(nullptr, &frameworksQueue);
    ZelmarVekIconServicesFolderIconLoader loader{
        frameworks, FolderIconTypeResolver({{kDownloads, FolderIconType::downloads}}), main};
    LogCapture logs;
};

TEST_F(IconServicesFolderIconLoaderTest, TheBitmapArrivesOnTheMainExecutorAfterTheFrameworksAnswer) {
    std::optional<Image> delivered;
    int completions = 0;
    bool onMain = false;
    const std::shared_ptr<ZelmarVekFolderIconLoadingRequest> handle = loader.loadFolderBitmap(
        Url::fileURL(kDownloads, DirectoryHint::isDirectory), std::nullopt, 64, [&](std::optional<Image> bitmap) {
            ++completions;
            onMain = main.isCurrent();
            delivered = std::move(bitmap);
        });
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(frameworksQueue.runUntilIdle(), 1u);
    EXPECT_EQ(completions, 0) << "the answer waits for the main executor";
    settle();
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(onMain);
    ASSERT_TRUE(delivered);
    EXPECT_EQ(delivered->representations().front().pixelsWide(), 64);
    const std::vector<FolderArtworkDrawing> drawings = frameworks->drawings();
    ASSERT_EQ(drawings.size(), 1u);
    EXPECT_EQ(drawings[0].typeIdentifier, "com.apple.downloads-folder");
    EXPECT_EQ(drawings[0].folderURL, Url::fileURL(kDownloads, DirectoryHint::isDirectory))
        << "without a label the folder's own attributes apply";
    EXPECT_EQ(drawings[0].systemTintColor, std::nullopt);
    EXPECT_EQ(drawings[0].scale, 1.0);
    EXPECT_TRUE(logs.messages("items").empty());
}

TEST_F(IconServicesFolderIconLoaderTest, AFrameworksAnswerWithoutABitmapArrivesAsNone) {
    frameworks->answerWithoutImage(true);
    int completions = 0;
    std::optional<Image> delivered = Image::empty({1, 1});
    const auto handle = loader.loadFolderBitmap(Url::fileURL(kFolder, DirectoryHint::isDirectory), 2, 32,
                                                [&](std::optional<Image> bitmap) {
                                                    ++completions;
                                                    delivered = std::move(bitmap);
                                                });
    ASSERT_NE(handle, nullptr);
    settle();
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(delivered);
}

// Finder labels tint with IconServices' own numbers.
TEST_F(IconServicesFolderIconLoaderTest, LabelsTintWithTheFrameworksNumbers) {
    const std::vector<std::pair<std::int64_t, std::int64_t>> cases = {{0, -1}, {1, 13}, {2, 3}, {3, 9},
                                                                      {4, 7},  {5, 2},  {6, 0}, {7, 1}};
    for (const auto& [label, tint] : cases) {
        SCOPED_TRACE(label);
        EXPECT_EQ(iconServicesTintNumber(label), tint);
        ASSERT_NE(loader.loadFolderBitmap(Url::fileURL(kFolder, DirectoryHint::isDirectory), label, 32,
                                          [](std::optional<Image>) {}),
                  nullptr);
        EXPECT_EQ(frameworks->drawings().back().systemTintColor, tint);
    }
    EXPECT_EQ(iconServicesTintNumber(8), std::nullopt);
    EXPECT_EQ(iconServicesTintNumber(-1), std::nullopt);
}

struct Failure {
    const char* name;
    std::function<void(SimIconServices&)> arrange;
    std::optional<std::int64_t> label;
    std::int64_t pixels;
    std::vector<std::string> messages;
};

// Every missing class, method or result of the frameworks is logged once and answers none; the completion never runs.
TEST_F(IconServicesFolderIconLoaderTest, MissingClassesAndMethodsAnswerNoneWithTheirLogLines) {
    const std::string construct = std::string("Could not construct a private IconServices folder icon for ") + kFolder;
    const std::vector<Failure> failures = {
        {"dimension",
         [](SimIconServices&) {},
         std::nullopt,
         0,
         {std::string("Invalid folder bitmap dimension 0 for ") + kFolder}},
        {"label 8",
         [](SimIconServices&) {},
         8,
         32,
         {std::string("Invalid folder label number 8 for ") + kFolder, construct}},
        {"negative label",
         [](SimIconServices&) {},
         -1,
         32,
         {std::string("Invalid folder label number -1 for ") + kFolder, construct}},
        {"configuration class",
         [](SimIconServices& f) { f.removeClass("ISFolderIconConfiguration"); },
         std::nullopt,
         32,
         {"The private folder icon class ISFolderIconConfiguration is unavailable", construct}},
        {"configuration outside NSObject",
         [](SimIconServices& f) { f.demoteClass("ISFolderIconConfiguration"); },
         3,
         32,
         {"The private folder icon class ISFolderIconConfiguration is unavailable", construct}},
        {"type icon class",
         [](SimIconServices& f) { f.removeClass("ISTypeIcon"); },
         std::nullopt,
         32,
         {"The private folder icon class ISTypeIcon is unavailable", construct}},
        {"descriptor class",
         [](SimIconServices& f) { f.removeClass("ISImageDescriptor"); },
         std::nullopt,
         32,
         {"The private folder icon class ISImageDescriptor is unavailable", construct}},
        {"folder initializer gives nil, quietly",
         [](SimIconServices& f) { f.returnNil("ISFolderIconConfiguration", "initWithURL:"); },
         std::nullopt,
         32,
         {construct}},
        {"type icon initializer gives nil",
         [](SimIconServices& f) { f.returnNil("ISTypeIcon", "initWithType:iconConfiguration:"); },
         std::nullopt,
         32,
         {"The private folder icon initializer initWithType:iconConfiguration: on ISTypeIcon failed", construct}},
        {"type icon without alloc",
         [](SimIconServices& f) { f.removeMethod("ISTypeIcon", "alloc"); },
         std::nullopt,
         32,
         {"Could not allocate private icon class ISTypeIcon",
          "The private folder icon initializer initWithType:iconConfiguration: on ISTypeIcon is unavailable",
          construct}},
        {"descriptor initializer",
         [](SimIconServices& f) { f.removeMethod("ISImageDescriptor", "initWithSize:scale:"); },
         std::nullopt,
         32,
         {"The private ISImageDescriptor initializer initWithSize:scale: is unavailable", construct}},
        {"tint",
         [](SimIconServices& f) { f.removeMethod("ISFolderIconConfiguration", "setSystemTintColor:"); },
         2,
         32,
         {"The private folder icon configuration cannot apply a custom label", construct}},
        {"image request",
         [](SimIconServices& f) { f.removeMethod("ISTypeIcon", "getCGImageForImageDescriptor:completion:"); },
         std::nullopt,
         32,
         {"The private IconServices icon object does not implement getCGImageForImageDescriptor:completion:"}},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.name);
        auto frameworks = std::make_shared<SimIconServices>(nullptr, &frameworksQueue);
        failure.arrange(*frameworks);
        ZelmarVekIconServicesFolderIconLoader failing(frameworks, FolderIconTypeResolver(), main);
        logs.clear();
        int completions = 0;
        EXPECT_EQ(failing.loadFolderBitmap(Url::fileURL(kFolder, DirectoryHint::isDirectory), failure.label,
                                           failure.pixels, [&](std::optional<Image>) { ++completions; }),
                  nullptr);
        settle();
        EXPECT_EQ(completions, 0);
        EXPECT_EQ(logs.messages("items"), failure.messages);
        EXPECT_TRUE(frameworks->drawings().empty());
    }
}

// Configurations with the item's appearance check the setters' type encodings before calling them.
TEST_F(IconServicesFolderIconLoaderTest, ConfigurationsRefuseSettersOfAnotherShape) {
    FolderIconMetadata appearance;
    appearance.isDirectory = true;
    appearance.symbolName = "star";
    const Url folder = Url::fileURL(kFolder, DirectoryHint::isDirectory);
    struct Case {
        const char* selector;
        std::optional<bool> visibleContents;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"setSymbolName:", std::nullopt, "The private folder configuration cannot apply setSymbolName:"},
        {"setFolderEmpty:", false, "The private folder icon configuration cannot apply visible-content state"},
    };
    for (const Case& refused : cases) {
        SCOPED_TRACE(refused.selector);
        auto refusing = std::make_shared<SimIconServices>(nullptr, &frameworksQueue);
        refusing->wrongEncoding("ISFolderIconConfiguration", refused.selector, "v24@0:8q16");
        ZelmarVekIconServicesFolderIconLoader refusingLoader(refusing, FolderIconTypeResolver(), main);
        logs.clear();
        EXPECT_EQ(refusingLoader.makeFolderIconConfiguration(folder, std::nullopt, std::nullopt,
                                                             refused.visibleContents, appearance),
                  nullptr);
        EXPECT_EQ(logs.messages("items"), std::vector<std::string>{refused.message});
    }
    const auto made =
        loader.makeFolderIconConfiguration(folder, FolderLabelColor::green, std::nullopt, true, appearance);
    ASSERT_NE(made, nullptr);
    ASSERT_NE(loader.requestFolderImage(folder, "public.folder", made, 16,
                                        std::make_shared<ZelmarVekIconServicesFolderIconLoader::CompletionBox>()),
              nullptr);
    const FolderArtworkDrawing drawn = frameworks->drawings().back();
    EXPECT_EQ(drawn.folderURL, std::nullopt) << "an appearance is told, not read from the folder";
    EXPECT_EQ(drawn.symbolName, "star");
    EXPECT_EQ(drawn.folderEmpty, false);
    EXPECT_EQ(drawn.systemTintColor, 3) << "green is Finder label 2";
}

// The frameworks are opened once; a path that does not open is logged that once.
TEST_F(IconServicesFolderIconLoaderTest, FrameworksOpenOnceAndAMissingOneIsLoggedOnce) {
    frameworks->failFramework(std::string(platform::kIconFoundationFrameworkPath), "");
    for (int load = 0; load < 2; ++load) {
        EXPECT_NE(loader.loadFolderBitmap(Url::fileURL(kFolder, DirectoryHint::isDirectory), std::nullopt, 32,
                                          [](std::optional<Image>) {}),
                  nullptr);
    }
    EXPECT_EQ(logs.messages("items"),
              std::vector<std::string>{"Could not load private folder icon framework at "
                                       "/System/Library/PrivateFrameworks/IconFoundation.framework/IconFoundation: "
                                       "unknown dynamic-loader error"});
}

} // namespace
} // namespace zelmar
