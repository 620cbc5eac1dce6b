#include "items/customization/icons/composer/icon_composer_document_rendering.h"

#include "items/customization/icons/icon_composer_render_set.h"
#include "platform/linux/images/linux_image_codec.h"
#include "platform/linux/linux_file_system.h"
#include "support/temporary_folder.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/log_sink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace zelmar {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A stand-in exporter in process: it writes a 1024-pixel PNG of one colour at the output path, or
// fails as told for the run whose output file has `failingFile` as its name.
struct FakeExporter {
    enum class Failure { none, exitStatus, noFile, wrongSize, notPNG, cancelTask };
    Failure failure = Failure::none;
    std::string failingFile;
    std::vector<std::vector<std::string>> runs;
    TaskHandle<void>* task = nullptr;
};

// Encoded once per size.
const Bytes& filledPNG(int side) {
    static const auto encode = [](int pixels) {
        const platform::linux_host::LinuxImageCodec codec;
        return *codec.encodePNG(*ImageRepresentation::filled(pixels, pixels, {0, 90, 200, 255}));
    };
    static const Bytes full = encode(1024);
    static const Bytes half = encode(512);
    return side == 1024 ? full : half;
}

void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Task<Expected<IconComposerProcessResult, Error>> fakeRun(std::shared_ptr<FakeExporter> exporter, Url,
                                                         std::vector<std::string> arguments) {
    exporter->runs.push_back(arguments);
    const std::string output = arguments.at(3);
    const bool failing = fs::path(output).filename() == exporter->failingFile;
    using Failure = FakeExporter::Failure;
    const Failure failure = failing ? exporter->failure : Failure::none;
    if (failure == Failure::exitStatus) {
        co_return IconComposerProcessResult{1, "bad rendition"};
    }
    if (failure == Failure::cancelTask) {
        exporter->task->cancel();
    }
    if (failure == Failure::notPNG) {
        writeBytes(output, Bytes{'n', 'o', 't'});
    } else if (failure != Failure::noFile) {
        writeBytes(output, filledPNG(failure == Failure::wrongSize ? 512 : 1024));
    }
    co_return IconComposerProcessResult{0, ""};
}

// Fails moving a finished ".render-" folder into place, as a full or read-only disk would.
class RefusingMoveIn final : public platform::linux_host::LinuxFileSystem {
public:
    Expected<void, Error> renameExclusive(const std::string& from, const std::string& to) override {
        if (fs::path(from).filename().string().starts_with(".render-")) {
            return unexpected(Error::posix(EIO));
        }
        return LinuxFileSystem::renameExclusive(from, to);
    }
};

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class IconComposerDocumentRenderingTest : public ::testing::Test {
protected:
    IconComposerDocumentRenderingTest() {
        fs::create_directories(folder_ / "Doc.icon");
        fs::create_directories(folder_ / "asset");
    }
    IconComposerRun run() {
        return [exporter = exporter_](Url executable, std::vector<std::string> arguments) {
            return fakeRun(exporter, std::move(executable), std::move(arguments));
        };
    }
    Url destination() const {
        return Url::fileURL((folder_ / "asset" / "macOS26").string(), DirectoryHint::isDirectory);
    }
    void placeOldSet() {
        fs::create_directories(destination().path());
        std::ofstream(destination().path() + "/Old Only.png") << "old";
    }
    Expected<void, Error> render(platform::FileSystem& fileSystem) {
        task_ = spawn(executor_, capture(renderIconComposerDocument({&fileSystem, &codec_},
                                                                    Url::fileURL((folder_ / "Doc.icon").string()),
                                                                    destination(), Url::fileURL("/opt/ictool"), run()),
                                         &outcome_, &cancelled_));
        exporter_->task = &task_;
        executor_.runUntilIdle();
        return outcome_;
    }
    Expected<void, Error> render() { return render(fileSystem_); }
    static Task<void> capture(Task<Expected<void, Error>> work, Expected<void, Error>* outcome, bool* cancelled) {
        try {
            *outcome = co_await std::move(work);
        } catch (const CancellationError&) {
            *cancelled = true;
        }
    }
    bool leftWorkFolder() const {
        for (const std::string& name : namesIn(folder_ / "asset")) {
            if (name.starts_with(".")) {
                return true;
            }
        }
        return false;
    }

    test_support::TemporaryFolder folder_;
    platform::linux_host::LinuxFileSystem fileSystem_;
    platform::linux_host::LinuxImageCodec codec_;
    ManualExecutor executor_;
    std::shared_ptr<FakeExporter> exporter_ = std::make_shared<FakeExporter>();
    TaskHandle<void> task_;
    Expected<void, Error> outcome_;
    bool cancelled_ = false;
};

TEST_F(IconComposerDocumentRenderingTest, RendersEveryVariantAndReplacesTheOldSetWhole) {
    placeOldSet();
    ASSERT_TRUE(render());

    std::set<std::string> expected{"manifest.txt"};
    for (const IconComposerVariant& variant : IconComposerVariant::allVariants()) {
        expected.insert(variant.renderingFileName());
    }
    EXPECT_EQ(namesIn(destination().path()), expected);
    EXPECT_FALSE(leftWorkFolder());
    EXPECT_EQ(IconComposerRenderSet::read(destination().path(), 26, fileSystem_, codec_).has_value(), true);

    ASSERT_EQ(exporter_->runs.size(), 18u);
    for (const auto& arguments : exporter_->runs) {
        EXPECT_TRUE(arguments.size() == 14 || arguments.size() == 18);
        EXPECT_NE(arguments.at(13), "0.6183457953350334") << "graphite is never exported";
    }
    EXPECT_EQ(exporter_->runs[1],
              (std::vector<std::string>{(folder_ / "Doc.icon").string(), "--export-image", "--output-file",
                                        exporter_->runs[1][3], "--platform", "macOS", "--width", "1024", "--height",
                                        "1024", "--scale", "1", "--rendition", "Dark"}));
    EXPECT_THAT(exporter_->runs[1][3], HasSubstr("/.render-"));
}

TEST_F(IconComposerDocumentRenderingTest, PostProcessingShadowsAndMakesGraphiteFromBlue) {
    ASSERT_TRUE(render());
    auto read = [this](const std::string& name) {
        Bytes bytes = *fileSystem_.readFile(destination().path() + "/" + name, 1 << 26);
        return codec_.decode(bytes)->representations().front();
    };
    const ImageRepresentation blue = read("Tinted Blue Light.png");
    const ImageRepresentation graphite = read("Tinted Graphite Light.png");
    // The exported picture fills only the inner square, with a faint shadow below it.
    EXPECT_EQ(blue.pixel(10, 10).alpha, 0);
    EXPECT_EQ(blue.pixel(512, 512), (PremultipliedPixel{0, 90, 200, 255}));
    EXPECT_GT(blue.pixel(512, 1024 - 98 + 4).alpha, 0);
    EXPECT_LT(blue.pixel(512, 1024 - 98 + 4).alpha, 64);
    const PremultipliedPixel grey = graphite.pixel(512, 512);
    EXPECT_EQ(grey.red, grey.green);
    EXPECT_EQ(grey.green, grey.blue);
    EXPECT_EQ(grey.alpha, 255);
}

TEST_F(IconComposerDocumentRenderingTest, ExporterFailuresKeepTheOldSetAndLeaveNoWorkFolder) {
    using Failure = FakeExporter::Failure;
    struct Case {
        Failure failure;
        std::string description;
    };
    const std::string clearDark = "Clear Dark.png";
    const Case cases[] = {
        {Failure::exitStatus,
         "Icon Composer could not render this .icon file. Clear Dark.png exited with status 1. bad rendition"},
        {Failure::wrongSize, "Icon Composer did not produce a valid 1024 × 1024 PNG at "},
        {Failure::noFile, "Icon Composer did not produce a valid 1024 × 1024 PNG at "},
        {Failure::notPNG, "Icon Composer did not produce a valid 1024 × 1024 PNG at "},
    };
    for (const Case& c : cases) {
        placeOldSet();
        exporter_->failure = c.failure;
        exporter_->failingFile = clearDark;
        LogCapture logs;
        const Expected<void, Error> outcome = render();
        ASSERT_FALSE(outcome);
        EXPECT_THAT(outcome.error().description, HasSubstr(c.description));
        EXPECT_EQ(namesIn(destination().path()), std::set<std::string>{"Old Only.png"});
        EXPECT_FALSE(leftWorkFolder());
        EXPECT_THAT(logs.messages("storage"),
                    ::testing::Contains(HasSubstr("Could not render Icon Composer document ")));
    }
}

TEST_F(IconComposerDocumentRenderingTest, AFailedMoveIntoPlacePutsTheOldSetBack) {
    placeOldSet();
    RefusingMoveIn refusing;
    ASSERT_FALSE(render(refusing));
    EXPECT_EQ(namesIn(destination().path()), std::set<std::string>{"Old Only.png"});
    EXPECT_FALSE(leftWorkFolder());
}

TEST_F(IconComposerDocumentRenderingTest, CancellationStopsTheRenderingAndCleansUp) {
    placeOldSet();
    exporter_->failure = FakeExporter::Failure::cancelTask;
    exporter_->failingFile =
        IconComposerVariant{IconComposerAppearance::tintedLight, IconComposerTint::pink}.renderingFileName();
    LogCapture logs;
    (void)render();
    EXPECT_TRUE(cancelled_);
    EXPECT_EQ(exporter_->runs.size(), 7u);
    EXPECT_EQ(namesIn(destination().path()), std::set<std::string>{"Old Only.png"});
    EXPECT_FALSE(leftWorkFolder());
    EXPECT_THAT(logs.messages("storage"), ::testing::Contains(HasSubstr("Could not render Icon Composer document ")));
}

TEST_F(IconComposerDocumentRenderingTest, CompatibilityExportRunsEachAppearanceOnceAndRemovesItsFolder) {
    const fs::path temporary = folder_ / "tmp";
    fs::create_directories(temporary);
    for (const bool fails : {false, true}) {
        exporter_->runs.clear();
        exporter_->failure = fails ? FakeExporter::Failure::wrongSize : FakeExporter::Failure::none;
        exporter_->failingFile = "Tinted Blue Dark.png";
        std::optional<Expected<void, Error>> outcome;
        spawn(executor_,
              [](Task<Expected<void, Error>> work,
                 std::optional<Expected<void, Error>>* out) -> Task<void> {
                  *out = co_await std::move(work);
              }(runIconComposerCompatibilityExport({&fileSystem_, &codec_}, Url::fileURL(temporary.string()),
                                                            Url::fileURL("/opt/ictool"), run()),
                                                            &outcome));
        executor_.runUntilIdle();
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->has_value(), !fails);
        ASSERT_EQ(exporter_->runs.size(), 6u);
        EXPECT_EQ(exporter_->runs[4].back(), "1");
        EXPECT_EQ(exporter_->runs[4][13], "TintedLight");
        EXPECT_EQ(exporter_->runs[4][15], "0.6183457953350334");
        EXPECT_THAT(exporter_->runs[0][0], HasSubstr("Zelmar-IconComposer-Compatibility-"));
        EXPECT_THAT(exporter_->runs[0][0], ::testing::EndsWith("/Compatibility.icon"));
        EXPECT_TRUE(namesIn(temporary).empty());
    }
}

} // namespace
} // namespace zelmar
