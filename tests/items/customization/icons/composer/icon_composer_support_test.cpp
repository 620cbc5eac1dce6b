#include "items/customization/icons/composer/icon_composer_support.h"

#include "items/customization/icons/composer/icon_composer_document_rendering.h"
#include "platform/linux/images/linux_image_codec.h"
#include "platform/linux/linux_file_events.h"
#include "platform/linux/linux_file_system.h"
#include "platform/linux/processes/linux_child_processes.h"
#include "support/temporary_folder.h"
#include "support/waiting_executor.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace zelmar {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;

const std::string kAllOptions = "usage: ictool <document> [--export-image] [--output-file <path>] (--platform), "
                                "--rendition --width --height --scale --tint-color --tint-strength";

// The exporter as the probe sees it, in process: the help text and the export check each
// candidate gives, by path.
struct FakeTool {
    std::map<std::string, Expected<IconComposerProcessResult, Error>> help;
    std::map<std::string, Expected<void, Error>> verification;
    std::vector<std::string> runs;
};

Task<Expected<IconComposerProcessResult, Error>> fakeHelp(std::shared_ptr<FakeTool> tool, Url executable,
                                                          std::vector<std::string>) {
    tool->runs.push_back(executable.path());
    const auto found = tool->help.find(executable.path());
    co_return found == tool->help.end() ? IconComposerProcessResult{0, kAllOptions} : found->second;
}

Task<Expected<void, Error>> fakeVerify(std::shared_ptr<FakeTool> tool, Url executable) {
    const auto found = tool->verification.find(executable.path());
    co_return found == tool->verification.end() ? Expected<void, Error>{} : found->second;
}

class IconComposerSupportTest : public ::testing::Test {
protected:
    IconComposerSupportTest() { fs::create_directories(applications()); }

    fs::path applications() const { return folder_ / "Applications"; }
    // An executable ictool inside an application of that name.
    Url install(const std::string& application, fs::perms extra = fs::perms::none) {
        const fs::path tool = applications() / application / "Contents/Executables/ictool";
        fs::create_directories(tool.parent_path());
        std::ofstream(tool) << "#!/bin/sh\n";
        fs::permissions(tool, fs::perms::owner_all | extra);
        return Url::fileURL(tool.string());
    }
    std::shared_ptr<IconComposerSupport> make(std::vector<Url> candidates, Executor* background = nullptr) {
        IconComposerSupport::Environment environment;
        environment.main = &main_;
        environment.background = background != nullptr ? background : &main_;
        environment.fileSystem = fileSystem_;
        environment.findCandidates = [candidates] { return candidates; };
        environment.run = [tool = tool_](Url executable, std::vector<std::string> arguments) {
            return fakeHelp(tool, std::move(executable), std::move(arguments));
        };
        environment.verify = [tool = tool_](Url executable) { return fakeVerify(tool, std::move(executable)); };
        environment.trustedFolder = applications().string();
        environment.userID = ::getuid();
        auto support = IconComposerSupport::create(std::move(environment));
        support->didChange = [this] { ++changes_; };
        return support;
    }

    test_support::TemporaryFolder folder_;
    std::shared_ptr<platform::FileSystem> fileSystem_ = std::make_shared<platform::linux_host::LinuxFileSystem>();
    ManualExecutor main_;
    std::shared_ptr<FakeTool> tool_ = std::make_shared<FakeTool>();
    int changes_ = 0;
    LogCapture logs_;
};

TEST_F(IconComposerSupportTest, NothingInstalledSaysSo) {
    auto support = make({Url::fileURL((applications() / "Icon Composer.app/Contents/Executables/ictool").string())});
    EXPECT_EQ(support->unavailableReason.get(), IconComposerSupport::kChecking);
    support->start();
    main_.runUntilIdle();
    EXPECT_FALSE(support->isAvailable());
    EXPECT_EQ(support->unavailableReason.get(), IconComposerSupport::kNotInstalled);
    EXPECT_TRUE(tool_->runs.empty());
}

TEST_F(IconComposerSupportTest, ProbeOutcomesGiveTheirReasons) {
    const Error failed{"Test", 7, "It broke.", {}, {}, {}, {}};
    struct Case {
        std::string name;
        std::optional<Expected<IconComposerProcessResult, Error>> help;
        std::optional<Expected<void, Error>> verification;
        std::string reason;
        std::string logged;
    };
    const Case cases[] = {
        {"all options", std::nullopt, std::nullopt, "", ""},
        {"no tint strength",
         IconComposerProcessResult{0, "--export-image --output-file --platform --rendition --width --height --scale "
                                      "--tint-color --tint-strength=1"},
         std::nullopt, std::string(IconComposerSupport::kIncompatible), "Incompatible Icon Composer executable "},
        {"non-zero help", IconComposerProcessResult{2, kAllOptions}, std::nullopt,
         std::string(IconComposerSupport::kIncompatible), "status 2"},
        {"help times out",
         Expected<IconComposerProcessResult, Error>(unexpected(IconComposerProcessError::timedOutError())),
         std::nullopt,
         std::string(IconComposerSupport::kExportChecksFailed) +
             "Icon Composer did not finish within the allowed time.",
         "Could not check Icon Composer executable "},
        {"export check fails", std::nullopt, Expected<void, Error>(unexpected(failed)),
         std::string(IconComposerSupport::kExportChecksFailed) + "It broke.",
         "Could not check Icon Composer executable "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Url tool = install(c.name + ".app");
        tool_->help.clear();
        tool_->verification.clear();
        if (c.help) {
            tool_->help.emplace(tool.path(), *c.help);
        }
        if (c.verification) {
            tool_->verification.emplace(tool.path(), *c.verification);
        }
        logs_.clear();
        auto support = make({tool});
        support->start();
        main_.runUntilIdle();
        EXPECT_EQ(support->unavailableReason.get(), c.reason);
        EXPECT_EQ(support->isAvailable(), c.reason.empty());
        if (!c.logged.empty()) {
            EXPECT_THAT(logs_.messages("storage"), Contains(HasSubstr(c.logged)));
        }
    }
}

TEST_F(IconComposerSupportTest, CandidatesAreProbedInOrderAndTheFirstThatPassesWins) {
    const Url broken = install("Icon Composer.app");
    const Url good = install("Xcode.app/Contents/Applications/Icon Composer.app");
    tool_->help.emplace(broken.path(), IconComposerProcessResult{1, "crashed"});
    auto support = make(IconComposerSupport::candidateExecutables(
        {Url::fileURL((applications() / "Icon Composer.app").string(), DirectoryHint::isDirectory)}, {good, broken}));
    support->start();
    main_.runUntilIdle();
    EXPECT_EQ(tool_->runs, (std::vector<std::string>{broken.path(), good.path()}));
    EXPECT_EQ(support->executable.get(), good);
    // The first check's checking sentence was already shown: only the result is published.
    EXPECT_EQ(changes_, 1);
}

// Any bundle may claim the application's identifier: only an exporter in the trusted folder that
// nobody else can write is ever run.
TEST_F(IconComposerSupportTest, UntrustedExportersAreNeverRun) {
    const fs::path outside = folder_ / "Downloads/Icon Composer.app/Contents/Executables/ictool";
    fs::create_directories(outside.parent_path());
    std::ofstream(outside) << "#!/bin/sh\n";
    fs::permissions(outside, fs::perms::owner_all);
    const Url writable = install("Shared.app", fs::perms::others_write);
    auto support = make({Url::fileURL(outside.string()), writable});
    support->start();
    main_.runUntilIdle();
    EXPECT_TRUE(tool_->runs.empty());
    EXPECT_FALSE(support->isAvailable());
    EXPECT_EQ(support->unavailableReason.get(), IconComposerSupport::kNotInstalled);
    const std::vector<std::string> logged = logs_.messages("storage");
    EXPECT_THAT(logged, Contains(HasSubstr("outside the trusted folder")));
    EXPECT_THAT(logged, Contains(HasSubstr("can be written by others")));
}

TEST_F(IconComposerSupportTest, ResolvedExecutableWaitsForTheCheckAndNoticesAVanishedTool) {
    const Url tool = install("Icon Composer.app");
    auto support = make({tool});
    support->start();
    std::optional<std::optional<Url>> resolved;
    spawn(main_, [](std::shared_ptr<IconComposerSupport> s, std::optional<std::optional<Url>>* out) -> Task<void> {
        *out = co_await s->resolvedExecutable();
    }(support, &resolved));
    main_.runUntilIdle();
    ASSERT_TRUE(resolved);
    EXPECT_EQ(*resolved, tool);

    fs::remove(tool.path());
    resolved.reset();
    spawn(main_, [](std::shared_ptr<IconComposerSupport> s, std::optional<std::optional<Url>>* out) -> Task<void> {
        *out = co_await s->resolvedExecutable();
    }(support, &resolved));
    main_.runUntilIdle();
    ASSERT_TRUE(resolved);
    EXPECT_EQ(*resolved, std::nullopt);
    EXPECT_EQ(support->unavailableReason.get(), IconComposerSupport::kNoLongerInstalled);
    EXPECT_THAT(logs_.messages("storage"), Contains(HasSubstr("Disabling Icon Composer imports: ")));
}

TEST_F(IconComposerSupportTest, ReverificationWithdrawsAToolThatNoLongerExports) {
    const Url tool = install("Icon Composer.app");
    auto support = make({tool});
    support->start();
    main_.runUntilIdle();
    ASSERT_TRUE(support->isAvailable());
    const int before = changes_;
    spawn(main_, support->reverify(Url::fileURL("/elsewhere/ictool")));
    main_.runUntilIdle();
    EXPECT_TRUE(support->isAvailable());
    EXPECT_EQ(changes_, before);

    tool_->verification.emplace(tool.path(), unexpected(Error{"Test", 1, "No image.", {}, {}, {}, {}}));
    spawn(main_, support->reverify(tool));
    main_.runUntilIdle();
    EXPECT_FALSE(support->isAvailable());
    EXPECT_EQ(support->unavailableReason.get(), std::string(IconComposerSupport::kExportsFailed) + "No image.");
}

TEST_F(IconComposerSupportTest, AfterStopNothingIsPublished) {
    const Url tool = install("Icon Composer.app");
    auto support = make({tool});
    support->start();
    support->stop();
    main_.runUntilIdle();
    EXPECT_FALSE(support->isAvailable());
    EXPECT_EQ(changes_, 0);
}

// The scans run on a queue of their own that goes with the support: an answer that comes back
// after both must not post to it again.
TEST_F(IconComposerSupportTest, AProbeAnsweringAfterTheSupportIsGoneTouchesNoQueue) {
    const Url tool = install("Icon Composer.app");
    ManualExecutor background("background");
    auto support = make({tool}, &background);
    support->start();
    // Step both executors until the probe has run on the background queue and its answer waits on
    // the main one.
    while (tool_->runs.empty()) {
        ASSERT_TRUE(main_.runOne() || background.runOne());
    }
    background.runUntilIdle();
    ASSERT_FALSE(main_.isIdle());
    support.reset();
    main_.runUntilIdle();
    EXPECT_TRUE(background.isIdle()) << "the released support's check went back to the queue";
}

TEST(IconComposerSupportOptionsTest, OptionsCountOnlyAsWholeWords) {
    EXPECT_TRUE(IconComposerSupport::supportsRequiredOptions(kAllOptions));
    EXPECT_FALSE(
        IconComposerSupport::supportsRequiredOptions("--export-image --output-file --platform --rendition "
                                                     "--width --height --scale --tint-color --tint-strengths"));
    EXPECT_TRUE(
        IconComposerSupport::supportsRequiredOptions("(--export-image,--output-file,[--platform] --rendition\n"
                                                     "--width\t--height --scale --tint-color --tint-strength)"));
}

// The real thing: an installation that appears while the support watches, checked with a stand-in
// exporter script through the process runner and the compatibility export.
TEST(IconComposerSupportInstallationTest, AnExporterInstalledLaterIsCheckedAndVerified) {
    test_support::TemporaryFolder folder;
    const fs::path applications = folder / "Applications";
    fs::create_directories(applications);
    const fs::path png = folder / "rendering.png";
    {
        const platform::linux_host::LinuxImageCodec codec;
        const Bytes bytes = *codec.encodePNG(*ImageRepresentation::filled(1024, 1024, {10, 20, 30, 255}));
        std::ofstream(png, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    test_support::WaitingExecutor main;
    ManualClock clock;
    platform::LinuxChildProcesses processes;
    auto fileSystem = std::make_shared<platform::linux_host::LinuxFileSystem>();
    const platform::linux_host::LinuxImageCodec codec;
    const fs::path tool = applications / "Icon Composer.app/Contents/Executables/ictool";
    IconComposerSupport::Environment environment;
    environment.main = &main;
    environment.background = &main;
    environment.fileSystem = fileSystem;
    environment.fileEvents = std::make_shared<platform::linux_host::LinuxFileEvents>();
    environment.findCandidates = [tool] { return std::vector<Url>{Url::fileURL(tool.string())}; };
    const IconComposerProcessEnvironment runner{&processes, &main, &clock};
    environment.run = [runner](Url executable, std::vector<std::string> arguments) {
        return runWithDefaultTimeout(runner, std::move(executable), std::move(arguments));
    };
    environment.verify = [runner, fileSystem, &codec, temporary = folder.path()](Url executable) {
        return runIconComposerCompatibilityExport({fileSystem.get(), &codec}, Url::fileURL(temporary.string()),
                                                  std::move(executable), [runner](Url e, std::vector<std::string> a) {
                                                      return runWithDefaultTimeout(runner, std::move(e), std::move(a));
                                                  });
    };
    environment.trustedFolder = applications.string();
    environment.userID = ::getuid();
    auto support = IconComposerSupport::create(environment);
    support->start();
    ASSERT_TRUE(main.runUntil([&] { return support->unavailableReason.get() == IconComposerSupport::kNotInstalled; }));

    // The stand-in exporter: the help text, or the PNG copied to the path after --output-file.
    const fs::path staging = folder / "Icon Composer.app";
    fs::create_directories(staging / "Contents/Executables");
    std::ofstream(staging / "Contents/Executables/ictool")
        << "#!/bin/sh\n"
        << "if [ \"$1\" = --help ]; then echo '" << kAllOptions << "'; exit 0; fi\n"
        << "while [ $# -gt 0 ]; do if [ \"$1\" = --output-file ]; then cp '" << png.string()
        << "' \"$2\"; fi; shift; done\n";
    fs::permissions(staging / "Contents/Executables/ictool", fs::perms::owner_all);
    fs::rename(staging, applications / "Icon Composer.app");

    // Seven real exports with their image checks: ample time on a loaded machine.
    ASSERT_TRUE(main.runUntil([&] { return support->isAvailable(); }, std::chrono::seconds(120)));
    EXPECT_EQ(support->executable.get(), Url::fileURL(tool.string()));
    EXPECT_EQ(support->unavailableReason.get(), "");
    // The compatibility export cleaned up after itself.
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        EXPECT_FALSE(entry.path().filename().string().starts_with("Zelmar-IconComposer-Compatibility-"));
    }
    support->stop();
}

} // namespace
} // namespace zelmar
