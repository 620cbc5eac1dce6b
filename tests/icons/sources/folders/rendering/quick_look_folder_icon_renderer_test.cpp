/*
 * Tests how QuickLookFolderIconRenderer gets folder icons from Quick Look, either from the folder
 * itself or from a temporary template folder made to look like it. The files and extended
 * attributes are real, inside a temporary folder, while Quick Look is a fake that holds each
 * request until the test answers or fails it. A typical test calls render, then settle to bring
 * the request as far as Quick Look, inspects the request or the template on disk, answers, and
 * settles again so that the completion and the template's removal run. Results collect in the
 * shared outcome list.
 */
#include "icons/sources/folders/rendering/quick_look_folder_icon_renderer.h"

#include "support/icons/held_quick_look.h"
#include "support/temporary_folder.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"
#include "platform/linux/linux_extended_attributes.h"
#include "platform/linux/linux_file_system.h"

#include <gtest/gtest.h>

#include <sys/xattr.h>

namespace zelmar {
namespace {

using test_support::HeldQuickLook;
using test_support::TemporaryFolder;
using Outcome = std::shared_ptr<std::vector<std::optional<ProvidedFolderIcon>>>;

FolderIconMetadata plainFolder() {
    FolderIconMetadata metadata;
    metadata.isDirectory = true;
    return metadata;
}

// The names come in the order of the file system, which is unspecified, so the tests compare lists
// of one name at most. A missing folder makes the iterator throw.
std::vector<std::string> entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

class QuickLookFolderIconRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(temporary);
        // Templates store their label and symbol in user attributes, which some file systems
        // refuse. The probe needs the folder to exist, hence the creation above, and a skip here
        // leaves the renderer null and the test body unrun.
        if (::setxattr(temporary.c_str(), "user.probe", "", 0, 0) != 0) {
            GTEST_SKIP() << "the temporary folder's file system keeps no user attributes";
        }
        ::removexattr(temporary.c_str(), "user.probe");
        QuickLookFolderIconRenderer::Services services;
        services.quickLook = quickLook;
        services.templates = {files, attributes, temporary, templateQueue};
        // A plain pointer to a fixture member. It is declared before the renderer and so destroyed
        // after it.
        services.main = &main;
        renderer = std::make_shared<QuickLookFolderIconRenderer>(std::move(services));
    }

    std::shared_ptr<FolderIconRenderingRequest> render(FolderIconStyle style, FolderIconMetadata metadata,
                                                       std::optional<FolderLabelColor> label = std::nullopt) {
        const FolderIconRequest request = FolderIconRequest::forFolder("/Users/u/Projects", label, style);
        std::shared_ptr<FolderIconRenderingRequest> handle =
            renderer->render(request, FolderIconSnapshot{std::move(metadata), true, std::nullopt}, 16,
                             [outcome = outcome](std::optional<ProvidedFolderIcon> icon) { outcome->push_back(icon); });
        return handle;
    }
    void settle() {
        // Each pass runs all three executors, because finishing a step on one can post work to
        // another. It stops when a whole pass found nothing to do.
        while (main.runUntilIdle() + templateQueue->runUntilIdle() + quickLookThread.runUntilIdle() > 0) {
        }
    }
    // Valid only after a request was issued, and a template path only if the last request used a
    // template. Otherwise it is the folder's own path.
    std::filesystem::path templateFolder() const {
        return std::filesystem::path(quickLook->requests.back().url.path());
    }
    // Reads a pixel near the centre of the 16-pixel image. The last outcome must hold an icon.
    PremultipliedPixel drawnPixel() const { return outcome->back()->image.representations().front().pixel(8, 8); }

    TemporaryFolder folder;
    std::filesystem::path temporary = folder / "T";
    ManualExecutor main;
    std::shared_ptr<ManualExecutor> templateQueue = std::make_shared<ManualExecutor>("folder icon templates");
    ManualExecutor quickLookThread{"quick look"};
    std::shared_ptr<HeldQuickLook> quickLook = std::make_shared<HeldQuickLook>(quickLookThread);
    std::shared_ptr<platform::FileSystem> files = std::make_shared<platform::linux_host::LinuxFileSystem>();
    std::shared_ptr<platform::ExtendedAttributes> attributes =
        std::make_shared<platform::linux_host::LinuxExtendedAttributes>();
    std::shared_ptr<QuickLookFolderIconRenderer> renderer;
    Outcome outcome = std::make_shared<std::vector<std::optional<ProvidedFolderIcon>>>();
};

TEST_F(QuickLookFolderIconRendererTest, OnlyForcedStylesOfPlainFoldersAreDrawnFromATemplate) {
    FolderIconMetadata application = plainFolder();
    application.isApplication = true;
    FolderIconMetadata volume = plainFolder();
    volume.isVolume = true;
    FolderIconMetadata pasted = plainFolder();
    pasted.hasCustomIcon = true;
    // Copied from the pasted case, so the custom icon flag is still set. The symbol name alone
    // turns the expected source from the folder itself into a template.
    FolderIconMetadata symbolled = pasted;
    symbolled.symbolName = "star";
    struct Case {
        const char* name;
        FolderIconStyle style;
        FolderIconMetadata metadata;
        bool fromTemplate;
    };
    const Case cases[] = {
        {"automatic", FolderIconStyle::automatic, plainFolder(), false},
        {"empty", FolderIconStyle::empty, plainFolder(), true},
        {"full", FolderIconStyle::full, plainFolder(), true},
        {"empty application", FolderIconStyle::empty, application, false},
        {"full volume", FolderIconStyle::full, volume, false},
        {"empty with a pasted image", FolderIconStyle::empty, pasted, false},
        {"empty with a symbol", FolderIconStyle::empty, symbolled, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        (void)render(row.style, row.metadata);
        // Stops with the request waiting in the fake, so its URL can be examined before anything
        // is answered.
        settle();
        ASSERT_FALSE(quickLook->requests.empty());
        const std::string path = quickLook->requests.back().url.path();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The rest of the template's name varies.
        EXPECT_EQ(path.rfind((temporary / "Zelmar-Folder-Icon-").string(), 0) == 0, row.fromTemplate) << path;
        // Together with the line above this leaves two possible paths, a template or the original
        // folder, never a third.
        EXPECT_EQ(path == "/Users/u/Projects", !row.fromTemplate) << path;
        EXPECT_TRUE(quickLook->requests.back().iconMode);
        EXPECT_EQ(quickLook->requests.back().size, (Size{16, 16}));
        quickLook->answer(16);
        settle();
        EXPECT_TRUE(outcome->back().has_value());
    }
    // Removal goes through the template queue, so the folder is empty only because settle ran
    // after each answer.
    EXPECT_TRUE(entries(temporary).empty()) << "every template is removed once drawn";
}

TEST_F(QuickLookFolderIconRendererTest, TemplatesHoldTheWantedContentsLabelAndSymbol) {
    struct Case {
        const char* name;
        FolderIconStyle style;
        std::int64_t label;
        std::optional<std::string> symbol;
        std::optional<std::string> emoji;
        std::vector<std::string> contents;
        // No value means that the attribute must be absent, not merely empty.
        std::optional<std::string> symbolAttribute;
    };
    const Case cases[] = {
        {"empty, labelled, with a symbol", FolderIconStyle::empty, 4, "star", std::nullopt, {}, R"({"sym":"star"})"},
        {"full, plain", FolderIconStyle::full, 0, std::nullopt, std::nullopt, {"Contents"}, std::nullopt},
        {"full, with an emoji", FolderIconStyle::full, 7, std::nullopt, "🎸", {"Contents"}, R"({"emoji":"🎸"})"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        FolderIconMetadata metadata = plainFolder();
        metadata.labelNumber = row.label;
        metadata.symbolName = row.symbol;
        metadata.emoji = row.emoji;
        (void)render(row.style, metadata);
        settle();
        // The template has to be inspected now, since it is gone once the answer has been settled.
        const std::filesystem::path made = templateFolder();
        EXPECT_EQ(entries(made), row.contents);
        for (const std::string& entry : row.contents) {
            // The full style needs an entry in the folder, and an empty file is enough.
            EXPECT_EQ(std::filesystem::file_size(made / entry), 0u);
        }
        // Masked to the permission bits, the mode must be 0700, open to the owner alone.
        EXPECT_EQ(std::filesystem::status(made).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_all);
        const std::optional<Bytes> info = attributes->read(made, kFinderInfoAttribute).value();
        // The custom icon flag goes with the symbol attribute: it is expected for the symbol and
        // the emoji, and not for the plain template.
        EXPECT_EQ(info, folderIconTemplateFinderInfo(row.label, row.symbolAttribute.has_value()));
        const std::optional<Bytes> symbol = attributes->read(made, kFolderSymbolAttribute).value();
        EXPECT_EQ(symbol.has_value(), row.symbolAttribute.has_value());
        if (symbol && row.symbolAttribute) {
            EXPECT_EQ(std::string(symbol->begin(), symbol->end()), *row.symbolAttribute);
        }
        quickLook->answer(16);
        settle();
        EXPECT_FALSE(std::filesystem::exists(made));
    }
}

// Byte 8 holds the flag as 0x04 and byte 9 the doubled label, so label 4 with a custom icon gives
// 0x04 and 8, and label 7 gives 14. Label 9 is out of range and is written as no label rather than
// as 18.
TEST_F(QuickLookFolderIconRendererTest, FinderInformationCarriesTheCustomIconFlagAndTwiceTheLabel) {
    const std::pair<std::pair<std::int64_t, bool>, std::pair<std::uint8_t, std::uint8_t>> cases[] = {
        {{0, false}, {0x00, 0}}, {{4, true}, {0x04, 8}}, {{7, false}, {0x00, 14}}, {{9, false}, {0x00, 0}}};
    for (const auto& [input, bytes] : cases) {
        const Bytes info = folderIconTemplateFinderInfo(input.first, input.second);
        ASSERT_EQ(info.size(), 32u);
        EXPECT_EQ(info[8], bytes.first);
        EXPECT_EQ(info[9], bytes.second);
        // Proves that the other bytes stay zero. The comparisons count as 0 or 1, so label 4 with
        // the flag expects 30 zeros and label 7 without it 31.
        EXPECT_EQ(std::count(info.begin(), info.end(), 0), 32 - (bytes.first != 0) - (bytes.second != 0));
    }
}

TEST_F(QuickLookFolderIconRendererTest, CancellingWhileTheTemplateIsPreparedIssuesNothingAndRemovesIt) {
    std::shared_ptr<FolderIconRenderingRequest> handle = render(FolderIconStyle::full, plainFolder());
    // No executor has run yet, so the cancellation arrives before a request can reach Quick Look.
    // The caller must still get one completion, without an icon.
    handle->cancel();
    settle();
    EXPECT_TRUE(quickLook->requests.empty());
    ASSERT_EQ(outcome->size(), 1u);
    EXPECT_FALSE(outcome->front().has_value());
    EXPECT_TRUE(entries(temporary).empty());
}

TEST_F(QuickLookFolderIconRendererTest, CancellingAnIssuedRequestCancelsItsThumbnail) {
    std::shared_ptr<FolderIconRenderingRequest> handle = render(FolderIconStyle::automatic, plainFolder());
    // The automatic style uses no template, and after this the request is with Quick Look, so
    // cancelling has a thumbnail to cancel.
    settle();
    handle->cancel();
    EXPECT_EQ(quickLook->cancelled, std::vector<platform::QuickLook::RequestID>{1});
    const LogCapture log;
    // Quick Look reports a cancellation as an error. It completes the request with no icon but,
    // unlike a real failure, leaves no log line.
    quickLook->fail(platform::quickLookError(platform::QuickLookError::cancelled, "cancelled"));
    settle();
    ASSERT_EQ(outcome->size(), 1u);
    EXPECT_FALSE(outcome->front().has_value());
    EXPECT_TRUE(log.messages().empty());
}

TEST_F(QuickLookFolderIconRendererTest, APaletteLabelIsPaintedOnlyOverPlainFolderArtwork) {
    FolderIconMetadata emoji = plainFolder();
    emoji.emoji = "🎸";
    FolderIconMetadata application = plainFolder();
    application.isApplication = true;
    FolderIconMetadata symbolled = plainFolder();
    symbolled.hasCustomIcon = true;
    symbolled.symbolName = "star";
    // A grey with equal channels, so that painting red over it has to change the pixel.
    const PremultipliedPixel drawn{200, 200, 200, 255};
    const std::pair<const char*, std::pair<FolderIconMetadata, bool>> cases[] = {
        {"plain", {plainFolder(), true}},
        {"symbolled", {symbolled, true}},
        {"with an emoji", {emoji, false}},
        {"application", {application, false}},
    };
    for (const auto& [name, row] : cases) {
        SCOPED_TRACE(name);
        (void)render(FolderIconStyle::automatic, row.first, FolderLabelColor::red);
        settle();
        quickLook->answer(16, drawn);
        settle();
        ASSERT_TRUE(outcome->back().has_value());
        // Checks whether the pixel changed, not its exact colour. The symbolled folder is painted
        // although its custom icon flag is set, while the emoji and the application keep the pixel
        // as drawn.
        EXPECT_EQ(drawnPixel() != drawn, row.second);
        EXPECT_FALSE(outcome->back()->requiresDirectRendering);
    }
}

TEST_F(QuickLookFolderIconRendererTest, FailuresCompleteWithNoneAndAreLogged) {
    LogCapture log;
    (void)render(FolderIconStyle::automatic, plainFolder());
    settle();
    quickLook->fail(platform::quickLookError(platform::QuickLookError::generationFailed, "no thumbnail"));
    settle();
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages().front().rfind("Could not generate folder icon for /Users/u/Projects: Error "
                                           "Domain=QLThumbnailErrorDomain Code=0",
                                           0),
              0u);
    EXPECT_FALSE(outcome->back().has_value());

    log.clear();
    // Without the parent folder no template can be created, which forces the failure in the
    // preparation step.
    std::filesystem::remove_all(temporary);
    (void)render(FolderIconStyle::empty, plainFolder());
    settle();
    // Still the one request from the first half: a failed template does not fall back to a
    // thumbnail of the folder itself.
    EXPECT_EQ(quickLook->requests.size(), 1u);
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages().front().rfind(
                  "Could not prepare folder icon template at " + temporary.string() + "/Zelmar-Folder-Icon-", 0),
              0u);
    EXPECT_FALSE(outcome->back().has_value());
}

TEST_F(QuickLookFolderIconRendererTest, ATemplateAlreadyGoneIsRemovedSilently) {
    const LogCapture log;
    // The first argument decides whether the template gets its contents. It is false here, and
    // true in the next test, which finds the Contents entry.
    std::shared_ptr<FolderIconTemplate> made =
        FolderIconTemplate::prepare(false, plainFolder(), {files, attributes, temporary, templateQueue});
    ASSERT_TRUE(made);
    std::filesystem::remove_all(made->url().path());
    // Dropping the last reference queues the removal instead of doing it at once. The single task
    // run below is that removal, and finding nothing to delete is no reason to log.
    made.reset();
    EXPECT_EQ(templateQueue->runUntilIdle(), 1u);
    EXPECT_TRUE(log.messages().empty());
}

TEST_F(QuickLookFolderIconRendererTest, ATemplateOutlivingItsQueueIsRemovedAtOnce) {
    auto queue = std::make_shared<ManualExecutor>("gone");
    std::shared_ptr<FolderIconTemplate> made =
        FolderIconTemplate::prepare(true, plainFolder(), {files, attributes, temporary, queue});
    ASSERT_TRUE(made);
    const std::filesystem::path path = made->url().path();
    EXPECT_TRUE(std::filesystem::exists(path / "Contents"));
    // The queue goes first, so nothing is left to run a queued removal. The folder must be deleted
    // by the time the template's own reset returns.
    queue.reset();
    made.reset();
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
} // namespace zelmar
