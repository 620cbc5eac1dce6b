// The Dock's bundle identifier resolver in batches on its own queue, its metadata byte cache and
// the identifier cache the snapshot source keeps, on the simulated Mac's disk with the manual
// executor; the clock is a plain number of seconds.

#include "dock/mirror/zelmar_vek_dock_bundle_identifier_resolver.h"

#include "platform/sim/files/sim_file_system.h"

#include "support/sim/sim_world_fixture.h"

#include "foundation/async/executors/outside_calls.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace zelmar {
namespace {

namespace fs = std::filesystem;
using Resolver = ZelmarVekDockBundleIdentifierResolver;
using Result = ZelmarVekDockBundleIdentifierReadResult;
using Cache = ZelmarVekDockBundleIdentifierCache;

std::string infoPlist(const std::string& identifier, const std::string& padding = {}) {
    return R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>CFBundleIdentifier</key><string>)" +
           identifier + "</string></dict></plist>" + padding;
}

void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::trunc) << text;
}

Task<void> resolving(std::shared_ptr<Resolver> resolver, std::vector<Url> urls,
                     std::optional<ZelmarVekDockBundleIdentifierResolution>* into) {
    *into = co_await Resolver::resolve(std::move(resolver), std::move(urls), 0, 0, {}, std::nullopt);
}

class DockBundleIdentifierResolverTest : public platform::sim::SimWorldTest {
protected:
    void SetUp() override {
        SimWorldTest::SetUp();
        Resolver::Configuration configuration;
        faultyFiles = std::make_shared<platform::sim::SimFileSystem>(*host.fileSystem);
        configuration.fileSystem = faultyFiles;
        configuration.bundles = host.bundles;
        configuration.executor = &resolverQueue;
        configuration.now = [this] { return now; };
        configuration.willReadInfoDictionary = [this](const Url&) {
            ++parses;
            if (duringParse) {
                std::exchange(duringParse, nullptr)();
            }
        };
        configuration.diagnosticSink = [this](const ZelmarVekDockBundleIdentifierDiagnostic& diagnostic) {
            diagnostics.push_back(diagnostic);
        };
        configuration.fileClock = [this] { return fileNow; };
        configuration.deviceHasDisk = [this](std::uint64_t device) { return deviceHasDisk && deviceHasDisk(device); };
        resolver = std::make_shared<Resolver>(std::move(configuration));
    }

    fs::path bundlePath(const std::string& name) { return world->hostPath("/Applications/" + name); }
    Url bundle(const std::string& name, const std::string& identifier) {
        write(bundlePath(name) / "Contents" / "Info.plist", infoPlist(identifier));
        return Url::fileURL(bundlePath(name).string(), DirectoryHint::isDirectory);
    }
    // One due read of `url`: its availability revision rises each time.
    Result readAgain(const Url& url) {
        revisions[url] += 1;
        const ZelmarVekDockBundleIdentifierResolution resolution = resolver->resolveBatch({url}, 0, 0, revisions, {});
        const Resolver::Entry* entry = resolver->entry(url);
        EXPECT_TRUE(entry);
        return entry ? entry->result : Result{};
    }
    // The calls on the disk since the `from`th.
    std::vector<std::string> callsSince(std::size_t from) const {
        const std::vector<std::string> calls = faultyFiles->calls();
        return {calls.begin() + static_cast<std::ptrdiff_t>(std::min(from, calls.size())), calls.end()};
    }
    struct DiskCalls {
        std::size_t all = 0;
        // Those made on the calling thread.
        std::size_t here = 0;
    };
    // Where the disk's calls of `batch` run: each makes an outside call there, which runs elsewhere
    // unless the calling thread makes its outside calls itself.
    DiskCalls diskCallsOf(const std::function<void()>& batch) {
        std::mutex mutex;
        DiskCalls calls;
        const std::thread::id here = std::this_thread::get_id();
        faultyFiles->setBeforeOperation([&](const std::string&, const std::string&) {
            const std::optional<std::thread::id> caller =
                callWithin([] { return std::this_thread::get_id(); }, std::chrono::seconds(10));
            const std::lock_guard lock(mutex);
            ++calls.all;
            calls.here += caller == here ? 1 : 0;
        });
        batch();
        faultyFiles->setBeforeOperation(nullptr);
        return calls;
    }
    // The latest change time of the bundle and the files `bundle` wrote.
    platform::FileTime latestChange(const std::string& name) {
        platform::FileTime latest;
        for (const fs::path& path :
             {bundlePath(name), bundlePath(name) / "Contents", bundlePath(name) / "Contents" / "Info.plist"}) {
            latest = std::max(latest, host.fileSystem->stat(path.string(), platform::StatLinks::noFollow)->change);
        }
        return latest;
    }

    // What the file system's clock says; before any file was written unless a test sets it, so that
    // no stamps are kept.
    platform::FileTime fileNow;
    double now = 0;
    // None: no file system counts as having a disk behind it.
    std::function<bool(std::uint64_t)> deviceHasDisk;
    int parses = 0;
    std::function<void()> duringParse;
    std::vector<ZelmarVekDockBundleIdentifierDiagnostic> diagnostics;
    Resolver::Revisions revisions;
    // The disk as the resolver sees it, with the faults a test injects.
    std::shared_ptr<platform::sim::SimFileSystem> faultyFiles;
    ManualExecutor resolverQueue;
    std::shared_ptr<Resolver> resolver;
};

TEST_F(DockBundleIdentifierResolverTest, UnchangedMetadataBytesAreNotParsedAgain) {
    const Url plain = bundle("Plain.app", "com.example.Plain");
    EXPECT_EQ(readAgain(plain), Result::found("com.example.Plain"));
    EXPECT_EQ(parses, 1);
    EXPECT_EQ(readAgain(plain), Result::found("com.example.Plain"));
    EXPECT_EQ(parses, 1) << "the bundle changed on disk, its metadata bytes did not";
    EXPECT_TRUE(diagnostics.empty());

    write(bundlePath("Plain.app") / "Contents" / "Info.plist", infoPlist("com.example.Replaced"));
    EXPECT_EQ(readAgain(plain), Result::found("com.example.Replaced"));
    EXPECT_EQ(parses, 2);
    ASSERT_EQ(diagnostics.size(), 1U);
    EXPECT_EQ(diagnostics[0].previous, Result::found("com.example.Plain"));

    write(bundlePath("Plain.app") / "Contents" / "Info-macos.plist", infoPlist("com.example.Replaced"));
    EXPECT_EQ(readAgain(plain), Result::found("com.example.Replaced"));
    EXPECT_EQ(parses, 3) << "a platform information file that appears is part of the bytes";
    EXPECT_EQ(readAgain(plain), Result::found("com.example.Replaced"));
    EXPECT_EQ(parses, 3);
}

// Once its files have been still for a while, a due read of a bundle only looks at them: while
// lstat says of the bundle, its Contents folder and both metadata files what it said when their
// bytes were read, the bytes are not read again. Any change there is read in full. (Each change
// here differs in size, identity, presence or an explicit time: the disk's clock may not tick
// between the writes of a test.)
TEST_F(DockBundleIdentifierResolverTest, ASettledUnchangedBundleIsOnlyLookedAt) {
    fileNow = {std::int64_t{1} << 40, 0};
    struct Change {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::string identifier;
        bool keepsSnapshot;
    };
    const Change changes[] = {
        {"Info.plist rewritten",
         [](const fs::path& root) { write(root / "Contents" / "Info.plist", infoPlist("com.example.Rewritten")); },
         "com.example.Rewritten", true},
        {"Info.plist replaced by another of its size",
         [](const fs::path& root) {
             write(root / "Contents" / "Info.new", infoPlist("com.example.Stilx"));
             fs::rename(root / "Contents" / "Info.new", root / "Contents" / "Info.plist");
         },
         "com.example.Stilx", true},
        {"a platform information file appears",
         [](const fs::path& root) { write(root / "Contents" / "Info-macos.plist", infoPlist("com.example.Still")); },
         "com.example.Still", true},
        {"the bundle is wrapped",
         [](const fs::path& root) {
             fs::create_directories(root / "Wrapper");
             fs::last_write_time(root, fs::last_write_time(root) - std::chrono::hours(1));
         },
         "com.example.Still", false},
    };
    int number = 0;
    for (const Change& change : changes) {
        const std::string name = "Still" + std::to_string(++number) + ".app";
        const Url url = bundle(name, "com.example.Still");
        EXPECT_EQ(readAgain(url), Result::found("com.example.Still")) << change.what;
        const int parsed = parses;
        const std::size_t looked = faultyFiles->calls().size();
        EXPECT_EQ(readAgain(url), Result::found("com.example.Still")) << change.what;
        const std::vector<std::string> calls = callsSince(looked);
        EXPECT_EQ(calls.size(), 4U) << change.what;
        for (const std::string& call : calls) {
            EXPECT_TRUE(call.starts_with("stat ")) << change.what << ": " << call;
        }
        EXPECT_EQ(parses, parsed);

        change.make(bundlePath(name));
        const std::size_t changed = faultyFiles->calls().size();
        EXPECT_EQ(readAgain(url), Result::found(change.identifier)) << change.what;
        const std::vector<std::string> reread = callsSince(changed);
        EXPECT_NE(std::find_if(reread.begin(), reread.end(),
                               [](const std::string& call) { return call.starts_with("listDirectory "); }),
                  reread.end())
            << change.what;
        EXPECT_EQ(resolver->entry(url)->metadataSnapshot.has_value(), change.keepsSnapshot) << change.what;
    }
}

// Stamps taken within the settling time of the items' last change are not kept: a write in the
// same tick of the disk's clock could leave them as they were. Such a bundle's bytes are read at
// each due read until its stamps have settled.
TEST_F(DockBundleIdentifierResolverTest, StampsOfARecentChangeAreNotKept) {
    const Url url = bundle("Recent.app", "com.example.Recent");
    const platform::FileTime changed = latestChange("Recent.app");
    struct Case {
        std::int64_t secondsAfter;
        bool kept;
    };
    const Case cases[] = {
        {0, false}, {Resolver::kMetadataStampSettling - 1, false}, {Resolver::kMetadataStampSettling + 1, true}};
    for (const Case& test : cases) {
        fileNow = {changed.seconds + test.secondsAfter, changed.nanoseconds};
        EXPECT_EQ(readAgain(url), Result::found("com.example.Recent"));
        ASSERT_TRUE(resolver->entry(url));
        EXPECT_EQ(resolver->entry(url)->metadataStamps.has_value(), test.kept) << test.secondsAfter;
        EXPECT_TRUE(resolver->entry(url)->metadataSnapshot) << test.secondsAfter;
    }
    const std::size_t looked = faultyFiles->calls().size();
    EXPECT_EQ(readAgain(url), Result::found("com.example.Recent"));
    EXPECT_EQ(callsSince(looked).size(), 4U);
    EXPECT_EQ(parses, 1) << "the bytes said the same throughout";
}

// Names that differ only in letter case, links and wrapped bundles could keep an answer the system
// would not give: such bundles are parsed at every due read.
TEST_F(DockBundleIdentifierResolverTest, BundlesNotPlainlyLaidOutAreParsedAtEveryRead) {
    struct Layout {
        const char* name;
        std::function<void(const fs::path&)> arrange;
    };
    const Layout layouts[] = {
        {"Wrapper.app", [](const fs::path& root) { fs::create_directories(root / "Wrapper"); }},
        {"Wrapped.app", [](const fs::path& root) { fs::create_directories(root / "wrappedBUNDLE"); }},
        {"TwoContents.app", [](const fs::path& root) { fs::create_directories(root / "CONTENTS"); }},
        {"LinkedContents.app",
         [](const fs::path& root) {
             fs::rename(root / "Contents", root / "Real");
             fs::create_directory_symlink("Real", root / "Contents");
         }},
        {"OtherSpelling.app", [](const fs::path& root) { write(root / "Contents" / "info.PLIST", "x"); }},
        {"NotAnApplication.bundle", [](const fs::path&) {}},
    };
    for (const Layout& layout : layouts) {
        const Url url = bundle(layout.name, "com.example.Odd");
        layout.arrange(bundlePath(layout.name));
        parses = 0;
        EXPECT_EQ(readAgain(url), Result::found("com.example.Odd")) << layout.name;
        EXPECT_EQ(readAgain(url), Result::found("com.example.Odd")) << layout.name;
        EXPECT_EQ(parses, 2) << layout.name;
        ASSERT_TRUE(resolver->entry(url));
        EXPECT_FALSE(resolver->entry(url)->metadataSnapshot) << layout.name;
    }
}

TEST_F(DockBundleIdentifierResolverTest, BytesThatChangeDuringTheParseAreNotKept) {
    const Url url = bundle("Busy.app", "com.example.Busy");
    duringParse = [this] {
        write(bundlePath("Busy.app") / "Contents" / "Info.plist", infoPlist("com.example.Busy", "\n"));
    };
    EXPECT_EQ(readAgain(url), Result::found("com.example.Busy"));
    EXPECT_FALSE(resolver->entry(url)->metadataSnapshot);
    EXPECT_EQ(readAgain(url), Result::found("com.example.Busy"));
    EXPECT_EQ(parses, 2) << "read again in full";
    EXPECT_TRUE(resolver->entry(url)->metadataSnapshot);
    EXPECT_EQ(readAgain(url), Result::found("com.example.Busy"));
    EXPECT_EQ(parses, 2);
}

// Metadata the byte cache cannot hold (here too large) is only a debug line; the answer is read.
TEST_F(DockBundleIdentifierResolverTest, MetadataTheByteCacheCannotReadIsADebugLine) {
    LogCapture log;
    const Url url = bundle("Large.app", "com.example.Large");
    write(bundlePath("Large.app") / "Contents" / "Info-macos.plist",
          std::string(kDockBundleMetadataSizeLimit + 1, ' '));
    EXPECT_EQ(readAgain(url), Result::found("com.example.Large"));
    const std::vector<LogEntry> entries = log.entries();
    const auto skipped = std::find_if(entries.begin(), entries.end(), [&](const LogEntry& entry) {
        return entry.message.starts_with("Skipping bundle metadata byte cache for " + url.path() + ": ");
    });
    ASSERT_NE(skipped, entries.end());
    EXPECT_EQ(skipped->level, LogLevel::debug);

    // A bundle that is gone is no reason to say anything about the byte cache.
    log.clear();
    fs::remove_all(bundlePath("Large.app"));
    EXPECT_EQ(readAgain(url), Result::missing());
    for (const std::string& message : log.messages()) {
        EXPECT_FALSE(message.starts_with("Skipping bundle metadata byte cache")) << message;
    }
}

// A Dock item that is a link names the application where the link points; once that application
// is deleted the link is still there, so every read is a failure, reported each time, not a missing
// item reported once.
TEST_F(DockBundleIdentifierResolverTest, ALinkToADeletedApplicationFailsAtEveryRead) {
    bundle("Target.app", "com.example.Target");
    fs::create_directory_symlink(bundlePath("Target.app"), bundlePath("Linked.app"));
    const Url url = Url::fileURL(bundlePath("Linked.app").string(), DirectoryHint::isDirectory);
    EXPECT_EQ(readAgain(url), Result::found("com.example.Target"));

    fs::remove_all(bundlePath("Target.app"));
    diagnostics.clear();
    const Result failed = Result::failed(ZelmarVekDockBundleIdentifierFailure::Kind::malformedMetadata,
                                         "No readable bundle metadata under " + url.path());
    EXPECT_EQ(readAgain(url), failed);
    EXPECT_EQ(readAgain(url), failed);
    ASSERT_EQ(diagnostics.size(), 2U);
    EXPECT_EQ(diagnostics[0].previous, Result::found("com.example.Target"));
    EXPECT_EQ(diagnostics[1].previous, failed);

    // The link itself removed: the item is missing.
    fs::remove(bundlePath("Linked.app"));
    EXPECT_EQ(readAgain(url), Result::missing());
}

// A refused read is `inaccessible`, any other error of the disk `fileSystem`, with the path that
// failed; a bundle that is not there, or a path through something that is no folder, is missing.
TEST_F(DockBundleIdentifierResolverTest, FileSystemErrorsAreClassifiedWithTheirPath) {
    using Kind = ZelmarVekDockBundleIdentifierFailure::Kind;
    const Url url = bundle("Faulty.app", "com.example.Faulty");
    // Without a usable identifier the candidate files are read, the first of them failing below.
    write(bundlePath("Faulty.app") / "Contents" / "Info.plist", "<plist version=\"1.0\"><dict/></plist>");
    const std::string bundle = bundlePath("Faulty.app").string();
    const std::string candidate = bundle + "/Contents/Info.plist";
    struct Case {
        const char* operation;
        std::string path;
        int error;
        Result::Kind kind;
        Kind failure;
        std::string failedPath;
    };
    const Case cases[] = {
        {"stat", bundle, EACCES, Result::Kind::failure, Kind::inaccessible, bundle},
        {"stat", bundle, EPERM, Result::Kind::failure, Kind::inaccessible, bundle},
        {"stat", bundle, EIO, Result::Kind::failure, Kind::fileSystem, bundle},
        {"stat", bundle, ENOENT, Result::Kind::missing, Kind::fileSystem, {}},
        {"stat", bundle, ENOTDIR, Result::Kind::missing, Kind::fileSystem, {}},
        {"readFile", candidate, EACCES, Result::Kind::failure, Kind::inaccessible, candidate},
        {"readFile", candidate, EIO, Result::Kind::failure, Kind::fileSystem, candidate},
    };
    for (const Case& test : cases) {
        faultyFiles->clearFaults();
        faultyFiles->fail(test.operation, test.path, test.error);
        const Result result = resolver->readBundleIdentifier(url);
        EXPECT_EQ(result.kind, test.kind) << test.operation << " " << test.error;
        if (test.kind == Result::Kind::failure) {
            EXPECT_EQ(result.failure.kind, test.failure) << test.operation << " " << test.error;
            EXPECT_TRUE(result.failure.description.starts_with(test.failedPath + ": ")) << result.failure.description;
        }
    }
}

TEST_F(DockBundleIdentifierResolverTest, ABatchFollowsItsSessionAndTopology) {
    const Url one = bundle("One.app", "com.example.One");
    const Url two = bundle("Two.app", "com.example.Two");
    auto resolution = resolver->resolveBatch({one, two, one}, 5, 2, {}, DockBundleUrls{one, two});
    EXPECT_EQ(resolution.resolvedURLs, (DockBundleUrls{one, two}));
    EXPECT_EQ(parses, 2) << "a URL listed twice is read once";
    EXPECT_EQ(resolution.bundleIdentifiersByURL.at(two), "com.example.Two");
    EXPECT_EQ(resolution.revalidationDeadlines.at(two), 30);

    resolution = resolver->resolveBatch({one}, 5, 1, {}, DockBundleUrls{one});
    EXPECT_TRUE(resolution.resolvedURLs.empty()) << "an older session is a stale caller";
    EXPECT_TRUE(resolver->entry(two));

    resolver->resolveBatch({}, 4, 2, {}, DockBundleUrls{one});
    EXPECT_TRUE(resolver->entry(two)) << "an older topology prunes nothing";
    resolver->resolveBatch({}, 5, 2, {}, DockBundleUrls{one});
    EXPECT_FALSE(resolver->entry(two)) << "the current one drops URLs that left the Dock";

    resolver->resolveBatch({one}, 5, 2, {}, {});
    EXPECT_EQ(parses, 2) << "fresh";
    resolver->resolveBatch({one}, 0, 3, {}, {});
    EXPECT_EQ(parses, 3) << "a newer session starts afresh";
    spawn(executor, Resolver::invalidateSession(resolver, 4));
    executor.runUntilIdle();
    EXPECT_TRUE(resolver->entry(one)) << "the invalidation waits for the resolver's queue";
    resolverQueue.runUntilIdle();
    EXPECT_FALSE(resolver->entry(one));
}

// A due batch reads its bundles together, on one thread other than the queue's, so that a check of
// many bundles hands over once rather than once for each call on the disk: the four lstat calls of
// each unchanged bundle, and every read of one that is parsed at each due read (wrapped).
TEST_F(DockBundleIdentifierResolverTest, ABatchReadsItsBundlesInOneHandOver) {
    fileNow = {std::int64_t{1} << 40, 0};
    const std::vector<Url> urls{bundle("One.app", "com.example.One"), bundle("Two.app", "com.example.Two"),
                                bundle("Wrapped.app", "com.example.Wrapped")};
    fs::create_directories(bundlePath("Wrapped.app") / "Wrapper");
    resolver->resolveBatch(urls, 0, 0, {}, {});
    now = Resolver::kRevalidationInterval;
    std::mutex mutex;
    std::vector<std::thread::id> callers;
    faultyFiles->setBeforeOperation([&](const std::string&, const std::string&) {
        const std::lock_guard lock(mutex);
        callers.push_back(std::this_thread::get_id());
    });
    const int parsed = parses;
    const std::size_t before = faultyFiles->calls().size();
    const ZelmarVekDockBundleIdentifierResolution resolution = resolver->resolveBatch(urls, 0, 0, {}, {});
    faultyFiles->setBeforeOperation(nullptr);
    EXPECT_EQ(resolution.bundleIdentifiersByURL.at(urls[2]), "com.example.Wrapped");
    EXPECT_EQ(parses, parsed + 1) << "only the wrapped bundle is parsed again";
    const std::vector<std::string> calls = callsSince(before);
    EXPECT_GT(calls.size(), 12U) << "four lstat calls for each bundle, and the wrapped one's reads";
    ASSERT_EQ(callers.size(), calls.size());
    EXPECT_NE(callers.front(), std::this_thread::get_id());
    EXPECT_EQ(static_cast<std::size_t>(std::count(callers.begin(), callers.end(), callers.front())), callers.size());
}

// A due batch of bundles last found on file systems with a disk behind them, unchanged since by
// their revisions, is read on the calling thread: the check that found them due wakes no other.
// One on a file system without a disk (which may hang), or changed since, is read in the outside call.
TEST_F(DockBundleIdentifierResolverTest, ADueBatchOnADiskIsReadInPlaceAndAnyOtherInTheOutsideCall) {
    fileNow = {std::int64_t{1} << 40, 0};
    const std::vector<Url> urls{bundle("One.app", "com.example.One"), bundle("Two.app", "com.example.Two")};
    const std::uint64_t twosDevice =
        host.fileSystem->stat(bundlePath("Two.app").string(), platform::StatLinks::noFollow)->device;
    resolver->resolveBatch(urls, 0, 0, {}, {});
    struct Case {
        const char* name;
        std::function<bool(std::uint64_t)> hasDisk;
        bool changedSince;
        bool inPlace;
    };
    const Case cases[] = {
        {"every bundle on a disk", [](std::uint64_t) { return true; }, false, true},
        {"one on a file system without a disk",
         // Both lie on one file system here, which this case says has none.
         [twosDevice](std::uint64_t device) { return device != twosDevice; }, false, false},
        {"one changed since", [](std::uint64_t) { return true; }, true, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        deviceHasDisk = test.hasDisk;
        now += Resolver::kRevalidationInterval;
        if (test.changedSince) {
            revisions[urls[1]] += 1;
        }
        ZelmarVekDockBundleIdentifierResolution resolution;
        const DiskCalls calls = diskCallsOf([&] { resolution = resolver->resolveBatch(urls, 0, 0, revisions, {}); });
        EXPECT_EQ(resolution.bundleIdentifiersByURL.at(urls[1]), "com.example.Two");
        ASSERT_GT(calls.all, 0U);
        EXPECT_EQ(calls.here, test.inPlace ? calls.all : 0);
    }
}

// Whether a bundle lies on a disk is what its last read found, whether or not that read could keep
// stamps for the byte cache: a bundle first read while its files were new (just installed, or the
// check just after the start) or one whose bytes are never cached (wrapped) is read in place at its
// next due read. A bundle found missing tells nothing of the file system its path would be on.
TEST_F(DockBundleIdentifierResolverTest, WhereABundleLiesIsWhatItsLastReadFoundWithOrWithoutStamps) {
    deviceHasDisk = [](std::uint64_t) { return true; };
    struct Case {
        const char* name;
        std::function<Url()> arrange;
        bool inPlace;
    };
    const Case cases[] = {
        {"files new at the last read",
         [this] {
             const Url url = bundle("New.app", "com.example.New");
             fileNow = latestChange("New.app");
             return url;
         },
         true},
        {"a wrapped bundle",
         [this] {
             fileNow = {std::int64_t{1} << 40, 0};
             const Url url = bundle("Wrapped.app", "com.example.Wrapped");
             fs::create_directories(bundlePath("Wrapped.app") / "Wrapper");
             return url;
         },
         true},
        {"a missing bundle",
         [this] { return Url::fileURL(bundlePath("Gone.app").string(), DirectoryHint::isDirectory); }, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const Url url = test.arrange();
        resolver->resolveBatch({url}, 0, 0, revisions, {});
        ASSERT_TRUE(resolver->entry(url));
        EXPECT_FALSE(resolver->entry(url)->metadataStamps) << "nothing for the byte cache";
        now += Resolver::kRevalidationInterval;
        const DiskCalls calls = diskCallsOf([&] { resolver->resolveBatch({url}, 0, 0, revisions, {}); });
        ASSERT_GT(calls.all, 0U);
        EXPECT_EQ(calls.here, test.inPlace ? calls.all : 0);
    }
}

TEST_F(DockBundleIdentifierResolverTest, ACancelledBatchAnswersWhatItReadBefore) {
    const Url one = bundle("One.app", "com.example.One");
    const Url two = bundle("Two.app", "com.example.Two");
    std::optional<ZelmarVekDockBundleIdentifierResolution> result;
    TaskHandle<void> batch = spawn(executor, resolving(resolver, {one, two}, &result));
    executor.runUntilIdle();
    EXPECT_FALSE(result) << "the batch runs on the resolver's queue";
    duringParse = [this, &batch] {
        // The second read is the one cancelled.
        duringParse = [&batch] { batch.cancel(); };
    };
    while (resolverQueue.runUntilIdle() + executor.runUntilIdle() > 0) {
    }
    ASSERT_TRUE(result);
    EXPECT_EQ(result->resolvedURLs, DockBundleUrls{one});
    EXPECT_FALSE(resolver->entry(two)) << "the read that the cancellation overtook is dropped";
}

TEST(DockBundleIdentifierCache, AppliesOnlyItsOwnGenerationAndKeepsIdentifiersAFailureCannotRead) {
    const Url found = Url::fileURL("/Applications/Found.app/");
    const Url failed = Url::fileURL("/Applications/Failed.app/");
    const Url missing = Url::fileURL("/Applications/Missing.app/");
    Cache cache;
    cache.generation = 3;
    cache.bundleIdentifiersByURL = {{failed, "com.example.Before"}, {missing, "com.example.Gone"}};
    ZelmarVekDockBundleIdentifierResolution resolution;
    resolution.resolvedURLs = {found, failed, missing};
    resolution.bundleIdentifiersByURL = {{found, "com.example.Found"}};
    resolution.missingURLs = {missing};
    resolution.revalidationDeadlines = {{found, 30}, {failed, 30}};

    EXPECT_FALSE(cache.apply(resolution, 2));
    EXPECT_TRUE(cache.observations.empty());
    ASSERT_TRUE(cache.apply(resolution, 3));
    EXPECT_EQ(cache.bundleIdentifiersByURL,
              (DockUrlMap<std::string>{{found, "com.example.Found"}, {failed, "com.example.Before"}}));
    EXPECT_EQ(cache.observations.at(found), (Cache::Observation{true, 30.0}));
    EXPECT_EQ(cache.observations.at(failed), (Cache::Observation{false, 30.0}));
    EXPECT_EQ(cache.observations.at(missing), (Cache::Observation{true, std::nullopt}));

    EXPECT_EQ(cache.urlsNeedingResolution({failed, found, missing, failed}, 29), std::vector<Url>{});
    EXPECT_EQ(cache.urlsNeedingResolution({failed, found, missing, failed}, 30), (std::vector<Url>{failed, found}))
        << "due at the deadline, each once; without a deadline never by time";

    cache.retainCurrentURLs({found, failed, missing}, true);
    EXPECT_EQ(cache.generation, 4U);
    EXPECT_FALSE(cache.observations.contains(failed)) << "asked again once the Dock's items changed";
    EXPECT_EQ(cache.identifier(failed), "com.example.Before");
    cache.retainCurrentURLs({found}, false);
    EXPECT_EQ(cache.bundleIdentifiersByURL, (DockUrlMap<std::string>{{found, "com.example.Found"}}));

    cache.invalidateObservations({found});
    EXPECT_EQ(cache.generation, 6U);
    EXPECT_TRUE(cache.observations.empty());
    EXPECT_EQ(cache.identifier(found), "com.example.Found") << "kept until a new answer replaces it";
    cache.reset();
    EXPECT_EQ(cache.generation, 7U);
    EXPECT_TRUE(cache.bundleIdentifiersByURL.empty());
}

} // namespace
} // namespace zelmar
