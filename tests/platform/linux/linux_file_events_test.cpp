/*
 * Checks how inotify events become file events and how streams share, follow and let go of their
 * watches. Most stream tests use real folders and a ManualExecutor: a flush has the reader post
 * what the kernel holds, and the callbacks run when the test runs the executor, so a test changes
 * a folder, flushes, runs and then looks. Recursive streams are checked through a recorder that
 * does these steps before each answer. The last tests use a FUSE folder that hangs, to show that
 * watching ends at the deadline and leaves no kernel watch behind.
 */
#include "platform/linux/linux_file_events.h"

#include "foundation/async/executors/manual_executor.h"

#include "support/platform/answered_again.h"
#include "support/platform/hanging_fuse_folder.h"
#include "support/process_threads.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <tuple>

namespace zelmar::platform::linux_host {
namespace {

namespace F = FileEventFlag;

// Each row gives a kernel mask and the link kind of the item, and the result is compared as a
// whole, so an extra flag fails as much as a missing one.
TEST(LinuxFileEventsTest, KernelEventsMapToEventFlags) {
    struct Case {
        std::uint32_t mask;
        LinkKind link;
        std::uint32_t flags;
    };
    // An item counts as a file unless IN_ISDIR is set; a symbolic link adds its flag to isFile.
    // IN_ATTRIB gives both the inode and the xattr flag, because inotify reports both changes with
    // that one bit. A queue overflow names no item and so carries no kind, and IN_IGNORED gives 0,
    // which is no event at all.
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

// The callback writes into locals by reference, so they are declared before the stream and outlive
// it. The executor runs nothing by itself, which lets the test decide whether a batch arrives
// before or after the stream is destroyed.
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
    // The comparison covers path and flags together: the new folder is reported by its full path,
    // with created and isDir and nothing else.
    EXPECT_EQ(seen.front(), (FileEvent{(folder / "sub").string(), F::created | F::isDir}));

    seen.clear();
    // The order matters here: the flush queues the batch, the reset destroys the stream, and the
    // executor runs last. The queued task must then notice that its stream is gone and not call
    // the callback.
    std::ofstream(folder / "note.txt") << "x";
    (*stream)->flush();
    stream->reset();
    executor.runUntilIdle();
    EXPECT_TRUE(seen.empty()) << "a batch queued before the stream went does nothing";

    // A path that cannot be watched makes the creation fail, so the caller gets no stream that
    // stays silent.
    EXPECT_FALSE(events.createStream({(folder / "missing").string()}, executor, [](std::size_t, auto) {}).has_value());
}

// Linux keeps one entry in this folder for each thread of the process, so counting entries counts
// the threads alive at this moment.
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
    // The name is captured by value because the callback lives on after this lambda returns, while
    // seen is captured by reference and must outlive the streams. Events are kept as file names in
    // a set, so several events for one write, such as created and modified, count once.
    const auto open = [&](const std::string& name, const std::filesystem::path& folder) {
        auto stream = events.createStream({folder.string()}, executor, [&seen, name](std::size_t, auto batch) {
            for (const FileEvent& event : batch) {
                seen[name].insert(std::filesystem::path(event.path).filename().string());
            }
        });
        EXPECT_TRUE(stream.has_value());
        return std::move(*stream);
    };
    // Both counts are taken before any stream is opened, since the test process may already run
    // other threads and readers of the same name.
    const std::size_t before = threadCount();
    const int readersBefore = test_support::threadsNamed(DescriptorPoller::kThreadName);
    std::unique_ptr<FileEventStream> a = open("a", root / "a");
    std::unique_ptr<FileEventStream> b = open("b", root / "b");
    std::unique_ptr<FileEventStream> alsoA = open("alsoA", root / "a");
    std::vector<std::unique_ptr<FileEventStream>> more;
    for (int index = 0; index < 16; ++index) {
        const std::filesystem::path folder = root / ("more" + std::to_string(index));
        std::filesystem::create_directory(folder);
        more.push_back(open("more", folder));
    }
    // One reader for them all; the watches are made as outside reads, on the process's shared
    // workers, of which a few may have been started for them, never one for each stream.
    EXPECT_LE(test_support::threadsNamed(DescriptorPoller::kThreadName), readersBefore + 1);
    // 3 named streams and 16 more make 19, so staying below 19 new threads rules out a thread for
    // each stream.
    EXPECT_LT(threadCount(), before + 19);

    std::ofstream(root / "a" / "one") << "x";
    std::ofstream(root / "b" / "two") << "x";
    // One call flushes the reader for all streams of this object, so both writes are queued before
    // the executor runs.
    events.flushAll();
    executor.runUntilIdle();
    const std::set<std::string> one = {"one"};
    const std::set<std::string> two = {"two"};
    EXPECT_EQ(seen["a"], one);
    EXPECT_EQ(seen["alsoA"], one);
    EXPECT_EQ(seen["b"], two);
    EXPECT_TRUE(seen["more"].empty());

    seen.clear();
    // Streams a and alsoA watch the same folder, and inotify gives one watch for a folder within
    // one instance. Destroying a must therefore leave that watch in place as long as alsoA needs
    // it.
    a.reset();
    std::ofstream(root / "a" / "three") << "x";
    alsoA->flush();
    executor.runUntilIdle();
    EXPECT_TRUE(seen["a"].empty());
    EXPECT_EQ(seen["alsoA"], (std::set<std::string>{"three"}));
}

// The events one stream delivered, each read after the reader has posted what the kernel holds by
// then (and watched the folders it reported made).
class RecordedEvents {
public:
    // Just references are kept, so the event source and the executor must outlive the recorder.
    RecordedEvents(LinuxFileEvents& events, ManualExecutor& executor) : events_(events), executor_(executor) {}

    // The callback holds the recorder's address. The recorder must stay where it is and outlive
    // the stream, which the tests ensure by declaring it first.
    FileEvents::Callback callback() {
        return [this](std::size_t, std::vector<FileEvent> batch) {
            seen_.insert(seen_.end(), batch.begin(), batch.end());
        };
    }
    // The flush has to come first, because it puts the batches on the executor that the next call
    // empties.
    void deliver() {
        events_.flushAll();
        executor_.runUntilIdle();
    }
    // The flags of every event for `path` (0 when none).
    std::uint32_t flagsOf(const std::filesystem::path& path) {
        deliver();
        // Flags are joined over all events since the last clear: a file made and then written
        // gives created and modified together. Callers therefore test single bits with a mask, and
        // 0 means that no event named this exact path.
        std::uint32_t flags = 0;
        for (const FileEvent& event : seen_) {
            flags |= event.path == path.string() ? event.flags : 0;
        }
        return flags;
    }
    bool saw(const std::filesystem::path& path) { return flagsOf(path) != 0; }
    // The names of the folders directly in `root` that reported a change inside them.
    std::set<std::string> foldersReporting(const std::filesystem::path& root) {
        deliver();
        std::set<std::string> folders;
        for (const FileEvent& event : seen_) {
            // An event for root/7/Contents has the parent root/7, whose parent is root, so it
            // gives 7. An event for root/7 itself has root as its parent and is passed over, as
            // are events further down.
            const std::filesystem::path folder = std::filesystem::path(event.path).parent_path();
            if (folder.parent_path() == root) {
                folders.insert(folder.filename().string());
            }
        }
        return folders;
    }
    void clear() {
        // Delivering before emptying drops the events still waiting in the kernel, which would
        // otherwise show up in the next check. It also lets the reader take in folders made or
        // moved so far before the test writes into them.
        deliver();
        seen_.clear();
    }

private:
    LinuxFileEvents& events_;
    ManualExecutor& executor_;
    std::vector<FileEvent> seen_;
};

// Calls the walk directly, without a stream or a watch, so that levels and limit can be checked on
// a fixed tree.
TEST(LinuxFileEventsTest, TheFoldersBelowAStreamAreFoldersNearestFirstWithinTheLevels) {
    test_support::TemporaryFolder folder;
    const std::string root = folder.path().string();
    // The folder e lies at level 5, one below the deepest level the walk returns, so it is in no
    // expected list. The link to a and the plain file are there to be left out as well.
    std::filesystem::create_directories(folder / "a/b/c/d/e");
    std::filesystem::create_directories(folder / "x/y");
    std::filesystem::create_directory_symlink(folder / "a", folder / "Link");
    std::ofstream(folder / "file") << "x";
    struct Case {
        std::vector<WatchedFolder> from;
        std::size_t limit;
        std::vector<WatchedFolder> below;
    };
    // The level goes on from the starting folder: a/b given as level 2 yields c at 3 and d at 4,
    // and a start at level 4 yields nothing. The limit counts the folders found, not those given.
    // With a limit of 2 the root yields a and x and not a/b, which shows that nearer folders come
    // first. Starts that are missing or are files add nothing and do not fail.
    const Case cases[] = {
        {{{root, 0}},
         100,
         {{root + "/a", 1},
          {root + "/x", 1},
          {root + "/a/b", 2},
          {root + "/x/y", 2},
          {root + "/a/b/c", 3},
          {root + "/a/b/c/d", 4}}},
        {{{root, 0}}, 2, {{root + "/a", 1}, {root + "/x", 1}}},
        {{{root, 0}}, 0, {}},
        {{{root + "/a/b", 2}}, 100, {{root + "/a/b/c", 3}, {root + "/a/b/c/d", 4}}},
        {{{root + "/a/b/c/d", 4}}, 100, {}},
        {{{root + "/x", 1}, {root + "/a", 1}}, 2, {{root + "/x/y", 2}, {root + "/a/b", 2}}},
        {{{root + "/missing", 0}, {root + "/file", 0}}, 100, {}},
    };
    for (const Case& c : cases) {
        std::vector<WatchedFolder> below = foldersBelow(c.from, c.limit);
        // Within a level the order is the folder listing's.
        std::ranges::stable_sort(below, [](const WatchedFolder& left, const WatchedFolder& right) {
            return std::tie(left.level, left.path) < std::tie(right.level, right.path);
        });
        // The expected rows are sorted in the same way, since one of them lists x/y before a/b.
        std::vector<WatchedFolder> expected = c.below;
        std::ranges::stable_sort(expected, [](const WatchedFolder& left, const WatchedFolder& right) {
            return std::tie(left.level, left.path) < std::tie(right.level, right.path);
        });
        EXPECT_EQ(below, expected) << c.from.front().path << " limit " << c.limit;
    }
}

// A recursive stream sees into the folders below its path as far as the levels go, never through a
// link, follows folders made or moved in later and forgets those moved away; only its own path
// reports a changed root. A stream of its paths alone sees none of that. A new folder is watched as
// its creation is read, so the test has it read before writing inside.
TEST(LinuxFileEventsTest, ARecursiveStreamFollowsTheFoldersBelowItsPath) {
    test_support::TemporaryFolder folder;
    // Event paths are compared as plain strings, so the stream and the checks start from one
    // spelling of the root with its links resolved.
    const std::filesystem::path root = std::filesystem::canonical(folder.path());
    std::filesystem::create_directories(root / "a/b/c/d/e");
    std::filesystem::create_directory_symlink(root / "a", root / "Link");
    // The second folder is made under the same parent as the root, because rename moves a folder
    // just within one file system.
    test_support::TemporaryFolder outsideFolder(root.parent_path(), "-outside");
    const std::filesystem::path outside = std::filesystem::canonical(outsideFolder.path());
    ManualExecutor executor;
    LinuxFileEvents events;
    // The recorders come before the streams, so they are destroyed after them and the callbacks do
    // not outlive what they write to.
    RecordedEvents recursive(events, executor);
    RecordedEvents flat(events, executor);
    auto deep = events.createStream({root.string()}, FileEventStreamDepth::recursive, executor, recursive.callback());
    auto shallow = events.createStream({root.string()}, executor, flat.callback());
    ASSERT_TRUE(deep.has_value());
    ASSERT_TRUE(shallow.has_value());

    // Counted from the root, a is level 1 and d is level 4, so a file in d is seen while one in e,
    // at level 5, is not.
    std::ofstream(root / "a/b/c/d/Info.plist") << "x";
    std::ofstream(root / "a/b/c/d/e/Info.plist") << "x";
    EXPECT_NE(recursive.flagsOf(root / "a/b/c/d/Info.plist") & F::created, 0U);
    EXPECT_FALSE(recursive.saw(root / "a/b/c/d/e/Info.plist")) << "folders end four levels down";
    EXPECT_FALSE(recursive.saw(root / "Link/b/c/d/Info.plist")) << "links are not followed";
    EXPECT_FALSE(flat.saw(root / "a/b/c/d/Info.plist"));

    // Contents may already exist before New.app has a watch, so its own creation event can be
    // missed. The later write is seen only if watching New.app also takes in the folders already
    // inside it.
    std::filesystem::create_directories(root / "New.app/Contents");
    recursive.deliver();
    std::ofstream(root / "New.app/Contents/Info.plist") << "x";
    EXPECT_TRUE(recursive.saw(root / "New.app/Contents/Info.plist")) << "a folder made later is watched";
    std::filesystem::create_directories(outside / "Moved.app/Contents");
    // A rename brings in the whole tree with one event for Moved.app and none for Contents, so the
    // folders inside must be found by looking.
    std::filesystem::rename(outside / "Moved.app", root / "Moved.app");
    recursive.deliver();
    std::ofstream(root / "Moved.app/Contents/Info.plist") << "x";
    EXPECT_TRUE(recursive.saw(root / "Moved.app/Contents/Info.plist")) << "a folder moved in is watched";

    // An inotify watch stays with the folder and not with its path. After these renames the old
    // watches would still report, under the old paths, unless the stream renews or drops them.
    std::filesystem::rename(root / "New.app", root / "Renamed.app");
    std::filesystem::rename(root / "Moved.app", outside / "Away.app");
    // The renames must be read before the next writes. Those writes use a file name not used so
    // far, so that no earlier event can be taken for them.
    recursive.clear();
    std::ofstream(root / "Renamed.app/Contents/Info-macos.plist") << "x";
    std::ofstream(outside / "Away.app/Contents/Info-macos.plist") << "x";
    EXPECT_TRUE(recursive.saw(root / "Renamed.app/Contents/Info-macos.plist")) << "a renamed folder, at its new path";
    EXPECT_FALSE(recursive.saw(root / "New.app/Contents/Info-macos.plist"));
    EXPECT_FALSE(recursive.saw(root / "Moved.app/Contents/Info-macos.plist")) << "a folder moved away is let go";

    std::filesystem::remove_all(root / "a");
    // The mask keeps other flags reported for the same path from mattering.
    EXPECT_EQ(recursive.flagsOf(root / "a") & (F::removed | F::isDir), F::removed | F::isDir);
    // Removing a watched folder makes the kernel send IN_DELETE_SELF, which the mapping turns into
    // rootChanged. For a folder below the stream's own path this must not reach the callback.
    EXPECT_EQ(recursive.flagsOf(root / "a/b") & F::rootChanged, 0U) << "a folder below reports no changed root";
    // The new folder has the old path but is another inode, so the watch of the removed one cannot
    // serve it. The stream must forget the path first and then watch it afresh.
    std::filesystem::create_directories(root / "a/b");
    recursive.deliver();
    std::ofstream(root / "a/b/Info.plist") << "x";
    EXPECT_TRUE(recursive.saw(root / "a/b/Info.plist")) << "a folder made again is watched again";
}

// One event per folder, so that the kernel's queue holds them all.
TEST(LinuxFileEventsTest, ARecursiveStreamWatchesNoMoreFoldersThanItsLimit) {
    test_support::TemporaryFolder folder(test_support::TemporaryFolder::memoryBackedBase());
    const std::filesystem::path root = std::filesystem::canonical(folder.path());
    // The root takes one place, so limit - 1 of these limit + 4 folders are watched and 5 are left
    // out.
    const std::size_t folders = kRecursiveStreamFolderLimit + 4;
    for (std::size_t index = 0; index < folders; ++index) {
        std::filesystem::create_directory(root / std::to_string(index));
    }
    ManualExecutor executor;
    LinuxFileEvents events;
    RecordedEvents recorded(events, executor);
    auto stream = events.createStream({root.string()}, FileEventStreamDepth::recursive, executor, recorded.callback());
    ASSERT_TRUE(stream.has_value());
    // Making Contents gives an event in the parent's watch, so the folders that report are exactly
    // those that are watched.
    for (std::size_t index = 0; index < folders; ++index) {
        std::filesystem::create_directory(root / std::to_string(index) / "Contents");
    }
    const std::set<std::string> watched = recorded.foldersReporting(root);
    EXPECT_EQ(watched.size(), kRecursiveStreamFolderLimit - 1) << "the stream's path is one of its folders";

    // The folder to remove is taken from the watched ones, since removing one without a watch
    // would free no place. The clear then has the removal and the new folder read before anything
    // is made inside it.
    std::filesystem::remove_all(root / *watched.begin());
    std::filesystem::create_directory(root / "later");
    recorded.clear();
    std::filesystem::create_directory(root / "later" / "Contents");
    EXPECT_EQ(recorded.foldersReporting(root), (std::set<std::string>{"later"})) << "a folder gone frees its place";
}

// Watching a folder on a file system that hangs ends at the read deadline: a stream of it fails, as
// one that could not be watched, and the walk of a recursive stream passes over it.
TEST(LinuxFileEventsTest, AFolderOnAFileSystemThatHangsIsNotWatchedPastTheReadDeadline) {
    test_support::HangingFuseFolder hanging;
    if (!hanging.mounted()) {
        GTEST_SKIP() << hanging.failure();
    }
    // The deadline is given to the stream's watch and to the walk alike, and is short so that the
    // test waits little for either.
    const std::chrono::milliseconds deadline(50);
    LinuxFileEvents events(nullptr, deadline);
    ManualExecutor executor;
    const auto stream = events.createStream({(hanging.path() / "Inbox").string()}, executor,
                                            [](std::size_t, std::vector<FileEvent>) {});
    ASSERT_FALSE(stream);
    EXPECT_TRUE(stream.error().is(ErrorDomain::posix, ETIMEDOUT)) << stream.error().debugDescription();
    // The walk has no error to return, so a folder that does not answer in time looks like one
    // with no folders in it.
    EXPECT_TRUE(foldersBelow({WatchedFolder{hanging.path().string(), 0}}, 10, deadline).empty());
    EXPECT_TRUE(hanging.hangs()) << "a watch waited for the folder until it gave up";
}

// The kernel watches this process holds on items of the device `device`, as /proc tells them.
std::size_t kernelWatchesOn(dev_t device) {
    std::ostringstream wanted;
    // The kernel prints the device in hexadecimal as major shifted left by 20 bits, or minor,
    // which is not how dev_t packs them in user space. Major 8 and minor 1 give 800001. The
    // closing space keeps 2d from also matching 2d1.
    wanted << "sdev:" << std::hex << ((static_cast<unsigned long>(major(device)) << 20) | minor(device)) << " ";
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fdinfo")) {
        std::ifstream info(entry.path());
        for (std::string line; std::getline(info, line);) {
            // A descriptor's info holds one such line for each watch, so the matches over all
            // descriptors are the watches on that device. Descriptors of other kinds have no such
            // line and add 0.
            count += line.starts_with("inotify wd:") && line.find(wanted.str()) != std::string::npos ? 1 : 0;
        }
    }
    return count;
}

// A watch whose caller gave up on it and that the file system answers afterwards is let go: the
// kernel holds no watch nobody asked for, before the path is watched again.
TEST(LinuxFileEventsTest, AWatchMadeAfterItsCallerGaveUpIsLetGo) {
    // The folder first leaves status requests waiting and answers them when told to, so the test
    // can place the answer after the caller's deadline.
    test_support::HangingFuseFolder hanging(std::chrono::seconds(10),
                                            test_support::HangingFuseFolder::Answers::statusLater);
    if (!hanging.mounted()) {
        GTEST_SKIP() << hanging.failure();
    }
    LinuxFileEvents events(nullptr, std::chrono::milliseconds(50));
    ManualExecutor executor;
    const std::string inbox = (hanging.path() / "Inbox").string();
    const auto stream = events.createStream({inbox}, executor, [](std::size_t, std::vector<FileEvent>) {});
    ASSERT_FALSE(stream);
    EXPECT_TRUE(stream.error().is(ErrorDomain::posix, ETIMEDOUT)) << stream.error().debugDescription();

    // The answer is released after the stream has failed, so a watch can come into being that no
    // caller holds. The count is taken once the path answers again, when that late watch has been
    // dealt with; earlier, 0 could just mean that it was not made yet.
    hanging.answerStatus();
    ASSERT_TRUE(test_support::answeredAgain(inbox)) << "the watch never answered";
    struct stat mounted {};
    // The mount's device number picks out its watches from others this process may hold.
    ASSERT_EQ(::stat(hanging.path().c_str(), &mounted), 0);
    EXPECT_EQ(kernelWatchesOn(mounted.st_dev), 0U);
    EXPECT_TRUE(hanging.hangs()) << "the watch answered by the folder's giving up";
}

} // namespace
} // namespace zelmar::platform::linux_host
