#include "platform/linux/linux_file_events.h"

#include "foundation/async/executors/manual_executor.h"

#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sys/inotify.h>

namespace zelmar::platform::linux_host {
namespace {

namespace F = FileEventFlag;

TEST(LinuxFileEventsTest, KernelEventsMapToEventFlags) {
    struct Case {
        std::uint32_t mask;
        LinkKind link;
        std::uint32_t flags;
    };
    const Case cases[] = {
        {IN_CREATE, LinkKind::notLink, F::created | F::isFile},
        {IN_CREATE | IN_ISDIR, LinkKind::notLink, F::created | F::isDir},
        {IN_CREATE, LinkKind::symbolicLink, F::created | F::isFile | F::isSymlink},
        {IN_DELETE, LinkKind::notLink, F::removed | F::isFile},
        {IN_MOVED_FROM, LinkKind::notLink, F::renamed | F::isFile},
        {IN_MOVED_TO | IN_ISDIR, LinkKind::notLink, F::renamed | F::isDir},
        {IN_MODIFY, LinkKind::notLink, F::modified | F::isFile},
        {IN_CLOSE_WRITE, LinkKind::notLink, F::modified | F::isFile},
        {IN_ATTRIB | IN_ISDIR, LinkKind::notLink, F::inodeMetaMod | F::xattrMod | F::isDir},
        {IN_DELETE_SELF, LinkKind::notLink, F::rootChanged | F::isFile},
        {IN_MOVE_SELF | IN_ISDIR, LinkKind::notLink, F::rootChanged | F::isDir},
        {IN_UNMOUNT, LinkKind::notLink, F::rootChanged | F::unmount | F::isFile},
        {IN_Q_OVERFLOW, LinkKind::notLink, F::mustScanSubDirs | F::kernelDropped},
        {IN_IGNORED, LinkKind::notLink, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fileEventFlags(c.mask, c.link), c.flags) << std::hex << c.mask;
    }
}

TEST(LinuxFileEventsTest, AStreamReportsTheChangesOfItsFolderAndStopsWhenDestroyed) {
    test_support::TemporaryFolder folder;
    ManualExecutor executor;
    LinuxFileEvents events;
    std::vector<FileEvent> seen;
    Expected<std::unique_ptr<FileEventStream>, Error> stream =
        events.createStream({folder.path().string()}, executor, [&](std::size_t count, std::vector<FileEvent> batch) {
            EXPECT_EQ(count, batch.size());
            seen.insert(seen.end(), batch.begin(), batch.end());
        });
    ASSERT_TRUE(stream.has_value());
    std::filesystem::create_directory(folder / "sub");
    (*stream)->flush();
    executor.runUntilIdle();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), (FileEvent{(folder / "sub").string(), F::created | F::isDir}));

    seen.clear();
    std::ofstream(folder / "note.txt") << "x";
    (*stream)->flush();
    stream->reset();
    executor.runUntilIdle();
    EXPECT_TRUE(seen.empty()) << "a batch queued before the stream went does nothing";

    EXPECT_FALSE(events.createStream({(folder / "missing").string()}, executor, [](std::size_t, auto) {}).has_value());
}

std::size_t threadCount() {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator()));
}

// Events reach the streams that watch their folder, also when two streams share one folder and one
// of them goes; many streams share one reader thread.
TEST(LinuxFileEventsTest, StreamsShareOneReaderAndEachSeesOnlyItsFolders) {
    test_support::TemporaryFolder root;
    std::filesystem::create_directory(root / "a");
    std::filesystem::create_directory(root / "b");
    ManualExecutor executor;
    LinuxFileEvents events;
    std::map<std::string, std::set<std::string>> seen;
    const auto open = [&](const std::string& name, const std::filesystem::path& folder) {
        auto stream = events.createStream({folder.string()}, executor, [&seen, name](std::size_t, auto batch) {
            for (const FileEvent& event : batch) {
                seen[name].insert(std::filesystem::path(event.path).filename().string());
            }
        });
        EXPECT_TRUE(stream.has_value());
        return std::move(*stream);
    };
    const std::size_t before = threadCount();
    std::unique_ptr<FileEventStream> a = open("a", root / "a");
    std::unique_ptr<FileEventStream> b = open("b", root / "b");
    std::unique_ptr<FileEventStream> alsoA = open("alsoA", root / "a");
    std::vector<std::unique_ptr<FileEventStream>> more;
    for (int index = 0; index < 16; ++index) {
        const std::filesystem::path folder = root / ("more" + std::to_string(index));
        std::filesystem::create_directory(folder);
        more.push_back(open("more", folder));
    }
    EXPECT_LE(threadCount(), before + 1);

    std::ofstream(root / "a" / "one") << "x";
    std::ofstream(root / "b" / "two") << "x";
    events.flushAll();
    executor.runUntilIdle();
    const std::set<std::string> one = {"one"};
    const std::set<std::string> two = {"two"};
    EXPECT_EQ(seen["a"], one);
    EXPECT_EQ(seen["alsoA"], one);
    EXPECT_EQ(seen["b"], two);
    EXPECT_TRUE(seen["more"].empty());

    seen.clear();
    a.reset();
    std::ofstream(root / "a" / "three") << "x";
    alsoA->flush();
    executor.runUntilIdle();
    EXPECT_TRUE(seen["a"].empty());
    EXPECT_EQ(seen["alsoA"], (std::set<std::string>{"three"}));
}

} // namespace
} // namespace zelmar::platform::linux_host
