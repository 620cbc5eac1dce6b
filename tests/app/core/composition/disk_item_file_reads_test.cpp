#include "app/core/composition/disk_item_file_reads.h"

#include "foundation/async/executors/outside_calls.h"
#include "platform/files/bundles.h"
#include "platform/linux/linux_file_system.h"
#include "support/platform/hanging_fuse_folder.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace zelmar::app {
namespace {

using namespace std::chrono_literals;

PaletteItem applicationAt(const std::filesystem::path& path) {
    PaletteItem item;
    item.kind = PaletteItemKind(std::string(PaletteItemKind::app));
    item.path = path.string();
    return item;
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// What the resolution's own reads answered: the bundle's information property list, read twice as
// the resolver's probes each read it, and the status of the bundle.
struct Reads {
    std::optional<Expected<Bytes, Error>> first;
    std::optional<Expected<Bytes, Error>> second;
    bool bundleFound = false;
    std::uint64_t handedOver = 0;
};

// A resolution of `item` through `reads` on a worker thread (as the resolution queue runs it), with
// `between` run between its two reads of the property list.
Reads resolveOnWorker(
    const DiskItemFileReads& reads, const platform::FileSystem& files, const PaletteItem& item,
    const std::function<void()>& between = [] {}) {
    Reads answered;
    std::thread worker([&] {
        const std::uint64_t before = outsideCallsHandedOver();
        (void)reads.resolving(item, [&] {
            const Url url = Url::fileURL(item.path, DirectoryHint::isDirectory);
            answered.bundleFound = isFolder(files, url.path());
            answered.first = platform::readInfoPlistData(files, url);
            between();
            answered.second = platform::readInfoPlistData(files, url);
            return ItemResolution{ResolvedItem{item, url}};
        });
        answered.handedOver = outsideCallsHandedOver() - before;
    });
    worker.join();
    return answered;
}

// An application on a disk is read on the resolution's worker: only the look at where its files lie
// is handed to another thread, and the property list read twice is read once.
TEST(DiskItemFileReads, AnApplicationOnADiskIsReadInPlaceAndEachFileOnce) {
    const test_support::TemporaryFolder folder;
    const Expected<platform::FileStatus, Error> status =
        platform::linux_host::LinuxFileSystem().stat(folder.path().string(), platform::StatLinks::noFollow);
    if (!status || !platform::deviceHasDisk(status->device)) {
        GTEST_SKIP() << "the temporary folder does not lie on a disk";
    }
    const std::filesystem::path bundle = folder / "Notes.app";
    writeFile(bundle / "Contents" / "Info.plist", "first");
    const auto files = std::make_shared<platform::linux_host::LinuxFileSystem>();
    const DiskItemFileReads reads(files);

    const Reads answered = resolveOnWorker(reads, *files, applicationAt(bundle),
                                           [&] { writeFile(bundle / "Contents" / "Info.plist", "second"); });

    EXPECT_TRUE(answered.bundleFound);
    ASSERT_TRUE(answered.first && *answered.first);
    ASSERT_TRUE(answered.second && *answered.second);
    EXPECT_EQ(std::string((*answered.second)->begin(), (*answered.second)->end()), "first")
        << "the property list was read again";
    EXPECT_EQ(answered.handedOver, 1U) << "only the look at the item's files is handed over";
    // Past the resolution, the file is read anew.
    const Expected<Bytes, Error> after = platform::readInfoPlistData(*files, Url::fileURL(bundle.string()));
    ASSERT_TRUE(after);
    EXPECT_EQ(std::string(after->begin(), after->end()), "second");
}

// An item in a folder that hangs is read within the deadline, whether its lookups answer (a file on
// a FUSE device, which has no disk) or not (the look at its files is given up): the resolution ends
// by it and frees its worker while the folder still hangs.
TEST(DiskItemFileReads, AnItemInAFolderThatHangsEndsByTheReadDeadline) {
    using Answers = test_support::HangingFuseFolder::Answers;
    for (const auto answers : {Answers::status, Answers::nothing}) {
        const test_support::HangingFuseFolder hanging(30s, answers);
        if (!hanging.mounted()) {
            GTEST_SKIP() << hanging.failure();
        }
        const auto files = std::make_shared<platform::linux_host::LinuxFileSystem>(200ms);
        const DiskItemFileReads reads(files);
        PaletteItem item = applicationAt(hanging.path() / "Hung.app");
        if (answers == Answers::status) {
            item.kind = PaletteItemKind(std::string(PaletteItemKind::file));
        }

        std::optional<Expected<Bytes, Error>> answer;
        std::thread worker([&] {
            (void)reads.resolving(item, [&] {
                answer = files->readFile(item.path, 1024);
                return ItemResolution{ResolvedItem{item, Url::fileURL(item.path)}};
            });
        });
        worker.join();

        EXPECT_TRUE(hanging.hangs()) << "the resolution waited until the folder gave up";
        ASSERT_TRUE(answer && !*answer);
        EXPECT_TRUE(answer->error().is(ErrorDomain::posix, ETIMEDOUT)) << answer->error().debugDescription();
    }
}

} // namespace
} // namespace zelmar::app
