/*
 * Drives the volume icon provider over a simulated disk with both of its queues run by hand.
 * Asking for an icon answers at once with what is known and, when needed, queues a load on the
 * worker; the outcome comes back through the main executor and is announced by iconDidChange. The
 * tests therefore ask, run the queues and ask again. A settled outcome, even a failed one, stands
 * until the volume is invalidated.
 */
#include "icons/sources/volumes/volume_icon_provider.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

#include "support/images/png_files.h"
#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace zelmar {
namespace {

// The default loader over the simulated disk, with its work queue in the test's hands.
class VolumeIconProviderTest : public platform::sim::SimWorldTest {
protected:
    void SetUp() override {
        SimWorldTest::SetUp();
        std::filesystem::create_directories(volume());
        volumes = std::make_unique<VolumeIconProvider>(
            VolumeIconProvider::loadCustomVolumeIcon(host.fileSystem, host.imageCodec, worker, executor));
        volumes->iconDidChange = [this](const std::string& path) { changes.push_back(path); };
    }

    std::filesystem::path volume() const { return world->hostPath("/Volumes/Stick"); }
    Url url() const { return Url::fileURL(volume().string(), DirectoryHint::isDirectory); }
    // The temporary stream closes at the end of the statement, so the bytes are on disk before a
    // load can start. An existing file is truncated first.
    void writeIcon(const Bytes& bytes) {
        std::ofstream(volume() / ".VolumeIcon.icns", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Work on one queue can post to the other, so both run in each round until a round finds
    // nothing to do.
    void settle() {
        while (worker.runUntilIdle() + executor.runUntilIdle() > 0) {
        }
    }
    int loadLines(const LogCapture& logs) const {
        int lines = 0;
        for (const std::string& message : logs.messages()) {
            lines += message.starts_with("Could not load custom volume icon for " + volume().string() + ": ") ? 1 : 0;
        }
        return lines;
    }

    // Declared before the provider, whose loader was given this queue, so it is destroyed after
    // it.
    ManualExecutor worker{"volume icons"};
    std::unique_ptr<VolumeIconProvider> volumes;
    std::vector<std::string> changes;
};

TEST_F(VolumeIconProviderTest, AVolumeWithoutItsIconFileHasNoneAndSaysSoOnce) {
    LogCapture logs;
    EXPECT_FALSE(volumes->iconForVolume(url(), nullptr));
    EXPECT_FALSE(volumes->isIconSettledForVolume(url()));
    EXPECT_EQ(executor.runUntilIdle(), 0u) << "nothing is read on the main thread";
    settle();
    EXPECT_TRUE(volumes->isIconSettledForVolume(url()));
    EXPECT_FALSE(volumes->iconForVolume(url(), nullptr));
    // A missing file is a settled outcome: it is announced once but not logged as a failure.
    EXPECT_EQ(changes, std::vector<std::string>{volume().string()});
    EXPECT_EQ(loadLines(logs), 0);
    settle();
    EXPECT_EQ(changes.size(), 1u) << "not loaded again until invalidated";
}

TEST_F(VolumeIconProviderTest, TheIconIsDecodedOffTheMainThreadAndKeptThroughABadReplacement) {
    LogCapture logs;
    writeIcon(test_support::icnsFamily({{"ic07", test_support::oneBitPNGOfZeros(128, 128)}}));
    (void)volumes->iconForVolume(url(), nullptr);
    // The worker runs alone first, which shows that the load waits there. The executor then
    // delivers the result.
    ASSERT_GT(worker.runUntilIdle(), 0u) << "read and decoded on the work queue";
    executor.runUntilIdle();
    const std::optional<Image> icon = volumes->iconForVolume(url(), nullptr);
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->isValid());

    writeIcon(Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'c', 'o', 'n'});
    // The trailing slash must still match the volume, otherwise the bad file would not be loaded
    // and no failure would be logged.
    volumes->invalidateVolume(volume().string() + "/");
    EXPECT_TRUE(volumes->iconForVolume(url(), nullptr)->isSameImage(*icon)) << "the old image meanwhile";
    settle();
    EXPECT_EQ(loadLines(logs), 1);
    EXPECT_TRUE(volumes->iconForVolume(url(), nullptr)->isSameImage(*icon));
    // One change comes from the first load and one from the failed reload, although the image
    // stayed the same.
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(VolumeIconProviderTest, HugeFilesFifosAndLinksToDevicesAreRefusedUnread) {
    struct Case {
        const char* what;
        int refusal;
        std::function<void(const std::filesystem::path&)> make;
    };
    // Size and file type have to be checked before reading: opening a FIFO that has no writer
    // blocks, and /dev/zero never ends. The huge file is one byte over the limit and is stretched
    // to that size, so only one byte is written.
    const Case cases[] = {
        {"a huge file", EFBIG,
         [](const std::filesystem::path& file) {
             std::ofstream(file, std::ios::binary).put('i');
             std::filesystem::resize_file(file, kLargestVolumeIconFile + 1);
         }},
        {"a FIFO", EINVAL, [](const std::filesystem::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"a link to a device", EINVAL,
         [](const std::filesystem::path& file) { std::filesystem::create_symlink("/dev/zero", file); }},
    };
    for (const Case& c : cases) {
        LogCapture logs;
        // The previous case's file has to go first, because mkfifo and create_symlink fail on an
        // existing path. The invalidation below is needed as well, since the last refusal is
        // already settled.
        std::filesystem::remove(volume() / ".VolumeIcon.icns");
        c.make(volume() / ".VolumeIcon.icns");
        volumes->invalidateVolume(volume().string());
        (void)volumes->iconForVolume(url(), nullptr);
        settle();
        EXPECT_EQ(loadLines(logs), 1) << c.what;
        // The space after the number keeps a longer code that starts with the same digits from
        // matching.
        EXPECT_NE(logs.messages().back().find("NSPOSIXErrorDomain Code=" + std::to_string(c.refusal) + " "),
                  std::string::npos)
            << c.what << ": refused before it is read, " << logs.messages().back();
        EXPECT_FALSE(volumes->iconForVolume(url(), nullptr)) << c.what;
    }
}

TEST_F(VolumeIconProviderTest, CancelledLoadsReportNothing) {
    writeIcon(test_support::icnsFamily({{"ic07", test_support::oneBitPNGOfZeros(128, 128)}}));
    (void)volumes->iconForVolume(url(), nullptr);
    // The load is still queued, so invalidating cancels it. A volume that was never asked for is
    // simply ignored.
    volumes->invalidateVolume(volume().string());
    volumes->invalidateVolume("/Volumes/Never");
    settle();
    EXPECT_TRUE(changes.empty());
    // Settled means that no load is running, not that an icon was found.
    EXPECT_TRUE(volumes->isIconSettledForVolume(url())) << "no load runs";
    (void)volumes->iconForVolume(url(), nullptr);
    volumes->retainVolumes({});
    settle();
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(volumes->isIconSettledForVolume(url())) << "no state is left";
}

} // namespace
} // namespace zelmar
