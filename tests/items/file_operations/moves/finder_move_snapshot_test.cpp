/*
 * Checks how an inspection made before a Finder move decides, after a failure, which items may be
 * tried again. make records the sources and their places in the destination, the test then changes
 * files as Finder or someone else might, and retry compares the disk with that record. An
 * untouched file is offered again, an item found to have been moved needs nothing more, and what
 * cannot be verified becomes an uncertain issue. The files are real, and read errors are injected
 * into stat through files_.
 */
#include "items/file_operations/moves/finder_move_snapshot.h"

#include "support/file_fixture.h"

#include <filesystem>

namespace zelmar {
namespace {

using test_support::FileFixture;

constexpr std::string_view kNotVerified =
    "The original locations could not be verified as unchanged after Finder's failure.";

class FinderMoveInspectionTest : public FileFixture {
protected:
    FinderMoveInspectionTest() { makeFolder("to"); }

    // The record is taken during this call, so a test must set up its files before it and make its
    // changes after it.
    FinderMoveInspection inspect(const std::vector<std::string>& names) {
        std::vector<Url> sources;
        for (const auto& name : names) {
            sources.push_back(url(name));
        }
        return FinderMoveInspection::make(files_, sources, url("to", DirectoryHint::isDirectory));
    }
    // The reason line of an issue: its details after the two paths.
    static std::string reason(const FileTransferIssue& issue) {
        // The inner find stops at the first line break and the outer one at the second, so
        // "source\ndestination\nwhy" gives "why". With fewer than two breaks, npos + 1 wraps to 0
        // and the whole text comes back.
        return issue.details.substr(issue.details.find('\n', issue.details.find('\n') + 1) + 1);
    }
};

TEST_F(FinderMoveInspectionTest, ItemAlreadyInTheFolderIsLeftOut) {
    write("to/a", "A");
    write("in/b", "B");
    // The link leads to the same folder, so alias/a must be recognised as already there although
    // its path does not begin with that of "to".
    std::filesystem::create_directory_symlink(path("to"), path("alias"));
    const auto inspection = inspect({"to/a", "alias/a", "in/b"});
    EXPECT_EQ(inspection.sources(), std::vector<Url>{url("in/b")});
    const auto retry = inspection.retry(files_);
    EXPECT_EQ(retry.sources, std::vector<Url>{url("in/b")});
    EXPECT_TRUE(retry.issues.empty());
}

TEST_F(FinderMoveInspectionTest, EmptySourceListGivesAnEmptyRetry) {
    const auto inspection = inspect({});
    EXPECT_TRUE(inspection.items.empty());
    const auto retry = inspection.retry(files_);
    EXPECT_TRUE(retry.sources.empty() && retry.issues.empty());
}

TEST_F(FinderMoveInspectionTest, ItemsAreSortedByWhatBecameOfThem) {
    // before runs ahead of the inspection and during runs between inspection and retry. An empty
    // reason means that no issue is expected; with retried false as well, the item counts as
    // already moved.
    struct Case {
        const char* name;
        std::function<void()> before;
        std::function<void()> during;
        bool retried;
        std::string_view reason;
    };
    const Case cases[] = {
        {"untouched, nothing at the destination", [this] { write("in/x", "X"); }, [] {}, true, ""},
        {"untouched file beside an untouched file",
         [this] {
             write("in/x", "X");
             write("to/x", "old");
         },
         [] {}, true, ""},
        {"moved by the Finder, with a new change time", [this] { write("in/x", "X"); },
         [this] {
             // The rename keeps the file's identity while the permission change renews its change
             // time, so a new change time must not stop the item from being recognised as moved.
             std::filesystem::rename(path("in/x"), path("to/x"));
             std::filesystem::permissions(path("to/x"), std::filesystem::perms::owner_exec,
                                          std::filesystem::perm_options::add);
         },
         false, ""},
        {"untouched folder beside an untouched folder of the same name",
         [this] {
             // Nothing changes in this case, yet the folder is not retried: an existing folder of
             // the same name leaves it unverified, where two files would pass.
             write("in/x/inner", "X");
             makeFolder("to/x");
         },
         [] {}, false, kNotVerified},
        {"source modified", [this] { write("in/x", "X"); }, [this] { write("in/x", "changed"); }, false, kNotVerified},
        {"destination appeared", [this] { write("in/x", "X"); }, [this] { write("to/x", "new"); }, false, kNotVerified},
        {"source missing when inspected", [] {}, [] {}, false,
         "The source could not be identified before Finder started."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both folders are emptied for each case, or a file left by the previous one would pass
        // for an existing destination.
        std::filesystem::remove_all(path("in"));
        std::filesystem::remove_all(path("to"));
        makeFolder("in");
        makeFolder("to");
        c.before();
        const auto inspection = inspect({"in/x"});
        ASSERT_EQ(inspection.items.size(), 1u);
        c.during();
        const auto retry = inspection.retry(files_);
        EXPECT_EQ(retry.sources.size(), c.retried ? 1u : 0u);
        if (c.reason.empty()) {
            EXPECT_TRUE(retry.issues.empty());
            continue;
        }
        ASSERT_EQ(retry.issues.size(), 1u);
        const FileTransferIssue& issue = retry.issues[0];
        EXPECT_EQ(issue.kind, FileTransferIssue::Kind::uncertain);
        EXPECT_EQ(issue.message, "The outcome of a Finder move could not be confirmed.");
        EXPECT_EQ(issue.destination, url("to/x"));
        EXPECT_FALSE(issue.recoveryURL || issue.recoveryRecordURL || issue.sourceCanBeRetried);
        EXPECT_EQ(issue.details, path("in/x") + "\n" + path("to/x") + "\n" + std::string(c.reason));
    }
}

TEST_F(FinderMoveInspectionTest, UnreadableSnapshotsBecomeIssuesWithTheirError) {
    write("in/a", "A");
    write("in/b", "B");
    // Only the destination of the first item is unreadable, but that is enough to leave the item
    // without a source entry.
    files_.fail("stat", path("to/a"), EACCES);
    const auto inspection = inspect({"in/a", "in/b"});
    ASSERT_EQ(inspection.items.size(), 2u);
    EXPECT_EQ(inspection.items[0].inspectionFailure, Error::posix(EACCES).localizedDescription());
    EXPECT_FALSE(inspection.items[0].sourceEntry);
    // to/a can be read again from here on, yet retry must still report the EACCES kept from the
    // inspection. The second item was recorded without trouble and fails only now, with EIO.
    files_.clearFaults();
    files_.fail("stat", path("in/b"), EIO);
    const auto retry = inspection.retry(files_);
    EXPECT_TRUE(retry.sources.empty());
    ASSERT_EQ(retry.issues.size(), 2u);
    EXPECT_EQ(reason(retry.issues[0]), Error::posix(EACCES).localizedDescription());
    EXPECT_EQ(reason(retry.issues[1]), Error::posix(EIO).localizedDescription());
    EXPECT_NE(retry.issues[0].id, retry.issues[1].id);
}

} // namespace
} // namespace zelmar
