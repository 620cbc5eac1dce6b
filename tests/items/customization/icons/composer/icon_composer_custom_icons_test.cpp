/*
 * Renders custom icon assets with a fake exporter, real files in a temporary folder and a manual
 * clock. currentRendering both asks and triggers: it answers with the state known so far and
 * queues a look at the disk or a rendering, which moves on when drive() runs the pending tasks. A
 * set is a folder of variant pictures named after the system version, so "macOS26" is current here
 * and "macOS25" can only be a fallback. Requests follow start(), and stop() gives up unfinished
 * work.
 */
#include "items/customization/icons/composer/icon_composer_custom_icons.h"

#include "items/customization/templates/palette_template_document_error.h"
#include "platform/sim/system/world_appearance.h"
#include "platform/sim/world.h"
#include "support/items/custom_icon_asset_fixture.h"

#include "foundation/async/clocks/sleep.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace zelmar {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;
using Kind = IconComposerCustomIcons::AssetState::Kind;
using namespace std::chrono_literals;

const CustomIconAssetReference kFirst{*Uuid::fromString("11111111-1111-4111-8111-111111111111"),
                                      CustomIconAssetFormat::icon, false};
const CustomIconAssetReference kSecond{*Uuid::fromString("22222222-2222-4222-8222-222222222222"),
                                       CustomIconAssetFormat::icon, false};
// A PNG needs no rendering, so this asset checks that pictures are passed over.
const CustomIconAssetReference kPicture{*Uuid::fromString("33333333-3333-4333-8333-333333333333"),
                                        CustomIconAssetFormat::png, false};

void writeBytes(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The document rendering as the custom icons see it: it writes a complete set into the destination
// or fails, and, when told to, waits on the manual clock first (a long export).
struct FakeRenderer {
    bool fails = false;
    bool waits = false;
    // A name that is in started but not in finished belongs to a rendering that is still waiting
    // or was cancelled during its wait.
    std::vector<std::string> started;
    std::vector<std::string> finished;
};

// The parameters are taken by value because a coroutine copies them into its frame, where they
// outlast the wait; references could dangle by then. The clock is a plain pointer and has to
// outlive the task.
Task<Expected<void, Error>> fakeRender(std::shared_ptr<FakeRenderer> renderer, Clock* clock, Url document,
                                       Url destination) {
    renderer->started.push_back(document.lastPathComponent());
    if (renderer->waits) {
        // The deadline is counted from the moment the rendering starts, so advancing the clock by
        // 1h reaches it exactly.
        co_await sleepUntil(*clock, clock->continuousNow() + 1h);
    }
    renderer->finished.push_back(document.lastPathComponent());
    // A failing rendering is already listed in finished at this point and leaves no file behind.
    if (renderer->fails) {
        co_return unexpected(Error{"Test", 1, "The export broke.", {}, {}, {}, {}});
    }
    // Encoded once and shared by all variants and tests. The pictures are identical, so variants
    // can be told apart by file name only.
    static const Bytes png =
        *platform::linux_host::LinuxImageCodec().encodePNG(*ImageRepresentation::filled(1024, 1024, {0, 128, 0, 255}));
    for (const IconComposerVariant& variant : IconComposerVariant::allVariants()) {
        writeBytes(fs::path(destination.path()) / variant.renderingFileName(), png);
    }
    // The manifest is written last, so a folder that holds it already has a picture for each
    // variant.
    writeBytes(fs::path(destination.path()) / "manifest.txt", IconComposerRenderSet::manifestMarker());
    co_return Expected<void, Error>{};
}

// Takes the place of running the tool: exit code 0 and a help text that names the export options.
Task<Expected<IconComposerProcessResult, Error>> helpText(Url, std::vector<std::string>) {
    co_return IconComposerProcessResult{0, "--export-image --output-file --platform --rendition --width --height "
                                           "--scale --tint-color --tint-strength"};
}

// Reports a working export without making one, so a test only has to put the tool file in place.
Task<Expected<void, Error>> exportsFine(Url) {
    co_return Expected<void, Error>{};
}

class IconComposerCustomIconsTest : public testing::CustomIconAssetTest {
protected:
    // The base class goes first because the store, the host and the executor used below come from
    // it. The Applications folder is created empty, so the exporter counts as missing until a test
    // calls installTool().
    void SetUp() override {
        CustomIconAssetTest::SetUp();
        fs::create_directories(applications());
        IconComposerSupport::Environment support;
        support.main = &main;
        // Background work shares the main executor, so drive() moves everything along in a
        // repeatable order.
        support.background = &main;
        support.fileSystem = std::make_shared<platform::linux_host::LinuxFileSystem>();
        // The path is offered whether or not a file is there, so installing the tool later needs
        // no new setup.
        support.findCandidates = [tool = tool()] { return std::vector<Url>{tool}; };
        support.run = helpText;
        support.verify = exportsFine;
        // The tool is written by the test itself, so the folder and the user ID given here are the
        // ones it really has.
        support.trustedFolder = applications().string();
        support.userID = ::getuid();
        IconComposerCustomIcons::Environment environment;
        environment.main = &main;
        // A plain pointer: the store belongs to the base class and is therefore destroyed after
        // the icons.
        environment.store = store.get();
        environment.support = IconComposerSupport::create(std::move(support));
        environment.appearance = IconComposerSystemAppearance::create(
            host.systemAppearance, host.preferences->domain(platform::PreferenceDomains::global), main);
        // This number names the folder for new renderings, "macOS26", and makes "macOS25" an older
        // set.
        environment.majorVersion = 26;
        // The renderer is shared with the test, which can change its flags between renderings and
        // read its lists. The third Url is ignored.
        environment.render = [renderer = renderer_, clock = &clock](Url document, Url destination, Url) {
            return fakeRender(renderer, clock, std::move(document), std::move(destination));
        };
        environment.fileSystem = std::make_shared<platform::linux_host::LinuxFileSystem>();
        icons = IconComposerCustomIcons::create(std::move(environment));
        changeConnection = icons->didChange().connect([this] { ++changes; });
    }

    fs::path applications() const { return root.path() / "Applications"; }
    Url tool() const {
        return Url::fileURL((applications() / "Icon Composer.app/Contents/Executables/ictool").string());
    }
    // The permissions are replaced, not added to, so the owner can execute the file and nobody
    // else has access.
    void installTool() const {
        writeFile(tool().path(), toBytes("#!/bin/sh\n"));
        fs::permissions(tool().path(), fs::perms::owner_all);
    }
    // Lays out a finished set as fakeRender would, but under a folder name the test picks, so it
    // can pass for the current version or an older one.
    void writeSet(const CustomIconAssetReference& asset, const std::string& folder) const {
        const fs::path path = rootPath() / customIconAssetFileStem(asset.id) / folder;
        static const Bytes png = *platform::linux_host::LinuxImageCodec().encodePNG(
            *ImageRepresentation::filled(1024, 1024, {0, 0, 128, 255}));
        for (const IconComposerVariant& variant : IconComposerVariant::allVariants()) {
            writeFile(path / variant.renderingFileName(), png);
        }
        writeFile(path / "manifest.txt", IconComposerRenderSet::manifestMarker());
    }
    std::string renderingFolder(const CustomIconAssetReference& asset, const std::string& name = "macOS26") const {
        return (rootPath() / customIconAssetFileStem(asset.id) / name).string();
    }
    // at() throws for an asset without a state, so the tests check states().contains() where one
    // may be missing.
    Kind kind(const CustomIconAssetReference& asset) const { return icons->states().at(asset).kind; }

    std::shared_ptr<FakeRenderer> renderer_ = std::make_shared<FakeRenderer>();
    std::shared_ptr<IconComposerCustomIcons> icons;
    int changes = 0;
    Connection changeConnection;
};

TEST_F(IconComposerCustomIconsTest, ANewAssetRendersOnceAndShowsTheCurrentVariant) {
    installTool();
    icons->start(std::nullopt);
    drive();
    world->appearance().setDark(true);
    drive();
    EXPECT_EQ(changes, 0) << "no rendering to show, so no other file to show";
    world->appearance().setDark(false);
    drive();
    EXPECT_EQ(icons->currentRendering(kFirst).kind, IconComposerCustomIcons::State::Kind::rendering);
    // The second request comes before any task has run and must join the first, which is why only
    // one rendering starts.
    EXPECT_EQ(icons->currentRendering(kFirst).kind, IconComposerCustomIcons::State::Kind::rendering);
    drive();
    EXPECT_EQ(renderer_->started.size(), 1u);
    EXPECT_EQ(kind(kFirst), Kind::complete);
    const IconComposerCustomIcons::State ready = icons->currentRendering(kFirst);
    EXPECT_EQ(ready.kind, IconComposerCustomIcons::State::Kind::ready);
    EXPECT_EQ(ready.file->path(), renderingFolder(kFirst) + "/Default.png");
    EXPECT_GE(changes, 1);

    // The appearance decides the file: a change is announced and the same folder answers its file.
    const int before = changes;
    host.preferences->domain(platform::PreferenceDomains::global)
        ->setValue(IconComposerSystemAppearance::kThemeKey, PlistValue(std::int64_t{8}));
    world->appearance().setIconAppearanceConfiguration(platform::IconAppearanceConfiguration{
        "SLSIconAppearanceConfiguration", {{"iconTintColorName", {"I16@0:8", std::uint32_t{9}}}}});
    drive();
    // Two settings changed and each may be announced on its own, so the exact number of changes is
    // left open.
    EXPECT_GT(changes, before);
    EXPECT_EQ(icons->currentRendering(kFirst).file->path(), renderingFolder(kFirst) + "/Tinted Graphite Dark.png");
}

TEST_F(IconComposerCustomIconsTest, ACurrentSetOnDiskNeedsNoExporterAndAnOlderOneIsAFallback) {
    installTool();
    writeSet(kFirst, "macOS26");
    writeSet(kSecond, "macOS25");
    icons->start(std::nullopt);
    (void)icons->currentRendering(kFirst);
    drive();
    EXPECT_EQ(kind(kFirst), Kind::complete);
    EXPECT_TRUE(renderer_->started.empty());

    // Holding the rendering open makes the time in between visible, while the older set is still
    // the one shown.
    renderer_->waits = true;
    (void)icons->currentRendering(kSecond);
    drive();
    EXPECT_EQ(kind(kSecond), Kind::fallback);
    EXPECT_EQ(icons->currentRendering(kSecond).file->path(), renderingFolder(kSecond, "macOS25") + "/Default.png");
    EXPECT_EQ(renderer_->started.size(), 1u) << "rendered again into this version's folder";
    // Reaching the deadline lets the rendering finish, and the shown file moves from the macOS25
    // folder to the macOS26 one.
    clock.advance(1h);
    drive();
    EXPECT_EQ(kind(kSecond), Kind::complete);
    EXPECT_EQ(icons->currentRendering(kSecond).file->path(), renderingFolder(kSecond) + "/Default.png");
}

TEST_F(IconComposerCustomIconsTest, WithoutTheExporterTheAssetFailsUntilItIsInstalled) {
    icons->start(std::nullopt);
    (void)icons->currentRendering(kFirst);
    drive();
    const std::string message =
        std::string(IconComposerCustomIcons::kNotRendered) + std::string(IconComposerSupport::kNotInstalled);
    EXPECT_EQ(icons->currentRendering(kFirst),
              (IconComposerCustomIcons::State{IconComposerCustomIcons::State::Kind::failed, {}, message}));
    // The log adds the asset's id to the message, while the state carries the message alone.
    EXPECT_THAT(logs.messages("storage"), Contains(message + " Asset " + kFirst.id.uuidString()));

    installTool();
    // A failure is remembered, so asking again would not notice the new tool. Starting anew drops
    // the failed state and announces that once, and only the next request renders.
    icons->stop();
    const int before = changes;
    icons->start(std::nullopt);
    drive();
    EXPECT_FALSE(icons->states().contains(kFirst));
    EXPECT_EQ(changes, before + 1);
    (void)icons->currentRendering(kFirst);
    drive();
    EXPECT_EQ(kind(kFirst), Kind::complete);
}

TEST_F(IconComposerCustomIconsTest, AFailedRenderingKeepsTheFallbackOrFails) {
    installTool();
    renderer_->fails = true;
    writeSet(kSecond, "macOS25");
    icons->start(std::nullopt);
    (void)icons->currentRendering(kFirst);
    (void)icons->currentRendering(kSecond);
    drive();
    // The exporter's own message is passed on for the asset that has nothing to show. The second
    // asset has an older set, so the same failure leaves it as a fallback.
    EXPECT_EQ(icons->currentRendering(kFirst).message, "The export broke.");
    EXPECT_EQ(kind(kSecond), Kind::fallback);
    EXPECT_TRUE(icons->support().isAvailable()) << "the exporter is still there and still exports";
}

TEST_F(IconComposerCustomIconsTest, RenderingsRunOneAfterAnotherEvenWhenTheFirstIsCancelled) {
    installTool();
    renderer_->waits = true;
    icons->start(std::nullopt);
    (void)icons->currentRendering(kFirst);
    (void)icons->currentRendering(kSecond);
    drive();
    EXPECT_EQ(renderer_->started, (std::vector<std::string>{customIconAssetFileStem(kFirst.id) + ".icon"}));

    // The first asset is let go while it renders: its task is cancelled, then the second runs.
    const TaskHandle<void> done = spawn(main, icons->prepareForAssetCleanup(kFirst, {kSecond}));
    // The clock has not moved, so the cleanup can finish only because cancelling ends the first
    // rendering's wait.
    drive();
    ASSERT_TRUE(done.isFinished());
    EXPECT_EQ(renderer_->started.size(), 2u);
    EXPECT_EQ(renderer_->started[1], customIconAssetFileStem(kSecond.id) + ".icon");
    // The first rendering was cancelled during its wait and the second is still in its own.
    EXPECT_TRUE(renderer_->finished.empty());
    // A cleared asset answers with this message and is not rendered again.
    EXPECT_EQ(icons->currentRendering(kFirst).message, IconComposerCustomIcons::kCleared);
    clock.advance(1h);
    drive();
    EXPECT_EQ(kind(kSecond), Kind::complete);
    EXPECT_FALSE(fs::exists(renderingFolder(kFirst)));
}

TEST_F(IconComposerCustomIconsTest, StopDuringARenderingKeepsNothingOfItAndStartRendersFallbacksAgain) {
    installTool();
    renderer_->waits = true;
    writeSet(kSecond, "macOS25");
    icons->start(std::nullopt);
    // The second asset falls back to its older set and renders; the first waits for it.
    (void)icons->currentRendering(kSecond);
    (void)icons->currentRendering(kFirst);
    drive();
    icons->stop();
    // The hour passes after the stop, so a rendering that was still alive would finish now and
    // leave its files behind.
    clock.advance(1h);
    drive();
    // The first asset was only queued and loses its state. The second keeps the fallback, whose
    // older set is still on disk.
    EXPECT_FALSE(icons->states().contains(kFirst));
    EXPECT_EQ(kind(kSecond), Kind::fallback);
    EXPECT_FALSE(fs::exists(renderingFolder(kFirst)));

    renderer_->waits = false;
    renderer_->started.clear();
    // Nothing is requested after this start: it takes up the fallback by itself, while the first
    // asset, now without a state, is not rendered.
    icons->start(std::nullopt);
    drive();
    EXPECT_EQ(renderer_->started, (std::vector<std::string>{customIconAssetFileStem(kSecond.id) + ".icon"}));
    EXPECT_EQ(kind(kSecond), Kind::complete);
}

TEST_F(IconComposerCustomIconsTest, CleanupDiscardsOnlyWhatIsNoLongerUsed) {
    installTool();
    icons->start(std::nullopt);
    (void)icons->currentRendering(kSecond);
    drive();
    // The removed asset had no state and no task; the second is still used elsewhere.
    spawn(main, icons->prepareForAssetCleanup(kFirst, {kSecond, kPicture}));
    drive();
    // The asset is marked as cleared even though nothing was known about it, so a late request
    // cannot bring its rendering back.
    EXPECT_EQ(icons->currentRendering(kFirst).message, IconComposerCustomIcons::kCleared);
    EXPECT_EQ(kind(kSecond), Kind::complete);
}

TEST_F(IconComposerCustomIconsTest, TemplateExportNeedsACompleteSetForEveryDocument) {
    installTool();
    icons->start(std::nullopt);
    // With no document to render, the export may go ahead without starting the exporter.
    EXPECT_TRUE(run(icons->prepareForTemplateExport({kPicture})));
    EXPECT_TRUE(renderer_->started.empty());

    // The second asset is listed first but the first one renders first, so the order does not
    // follow the list given here. The export succeeds only after both sets are complete.
    EXPECT_TRUE(run(icons->prepareForTemplateExport({kSecond, kFirst, kPicture})));
    EXPECT_EQ(renderer_->started, (std::vector<std::string>{customIconAssetFileStem(kFirst.id) + ".icon",
                                                            customIconAssetFileStem(kSecond.id) + ".icon"}));

    const CustomIconAssetReference third{*Uuid::fromString("44444444-4444-4444-8444-444444444444"),
                                         CustomIconAssetFormat::icon, false};
    renderer_->fails = true;
    const Expected<void, Error> failed = run(icons->prepareForTemplateExport({third}));
    ASSERT_FALSE(failed);
    // The caller gets the general template error instead of the exporter's message, and the log
    // names the asset that has no complete set.
    EXPECT_EQ(failed.error(), PaletteTemplateDocumentError::invalidRenderings().toError());
    EXPECT_THAT(logs.messages("storage"),
                Contains("Cannot export Icon Composer asset without complete renderings: " + third.id.uuidString()));
}

} // namespace
} // namespace zelmar
