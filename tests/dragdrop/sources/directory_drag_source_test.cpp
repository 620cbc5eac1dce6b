// A folder or volume dragged out of a palette as its file URL: which cells drag, the operation the
// keys choose, and what the end of the drag does.

#include "dragdrop/sources/directory_drag_source.h"

#include "platform/windows/input_event.h"

#include "support/palette/palette_content_fixtures.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using namespace test_support;
using Operation = platform::DragOperation;
using Flags = platform::ModifierFlags;

constexpr std::uint64_t kNone = 0;

// A session that has already ended and has no items to enumerate, for handing to endedAt. Its
// setter ignores what it is given.
class EndedSession final : public platform::DraggingSession {
public:
    Point draggingLocation() const override { return {}; }
    bool animatesToStartingPositionsOnCancelOrFail() const override { return true; }
    void setAnimatesToStartingPositionsOnCancelOrFail(bool) override {}
    void enumerateDraggingItems(const std::function<void(platform::DraggingItem&, std::size_t)>&) override {}
    std::int64_t draggingSequenceNumber() const override { return 1; }
    bool hasEnded() const override { return true; }
};

// The path goes into both the item and its resolved URL, so the two agree. The kind alone then
// separates a folder from a volume in the tests below.
Cell folderCell(PaletteItemKind kind, const std::string& path) {
    PaletteItem item = pinnedItem(1, kind);
    item.path = path;
    ResolvedItem resolved{item, Url::fileURL(path, DirectoryHint::isDirectory)};
    return fileCell(resolved);
}

TEST(DirectoryDragSourceTest, TheKeysHeldChooseTheOperation) {
    struct Case {
        const char* name;
        std::uint64_t flags;
        bool volume;
        platform::DragOperationMask mask;
    };
    // Control overrides the other keys: with Option it gives none, although Option alone gives
    // copy. The volume restriction concerns Command by itself, so Option and Command together
    // still link a volume.
    const std::vector<Case> cases{
        {"no key", kNone, false, Operation::privateOperation},
        {"Option", Flags::option, false, Operation::copy},
        {"Option and Command", Flags::option | Flags::command, true, Operation::link},
        {"Command moves a folder", Flags::command, false, Operation::move},
        {"Command cannot move a volume", Flags::command, true, Operation::none},
        {"Control with anything", Flags::control | Flags::option, false, Operation::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flags are captured by value and supplied through a callback, the way the source asks
        // for the keys. No access lease, move callback or registry is needed to work out the mask.
        const DirectoryDragSource source({nullptr, {}, c.volume, [flags = c.flags] { return flags; }, nullptr});
        EXPECT_EQ(source.operationMask(), c.mask);
    }
}

TEST(DirectoryDragSourceTest, OnlyAFileFolderOutsideEditModeDragsAndAVolumeNotWithCommandAlone) {
    const Cell folder = folderCell(PaletteItemKind::folder, "/Users/u/Projects");
    const Cell volume = folderCell(PaletteItemKind::volume, "/Volumes/Backup");
    const Url projects = Url::fileURL("/Users/u/Projects", DirectoryHint::isDirectory);
    EXPECT_EQ(DirectoryDragSource::draggedDirectoryURL(folder, false, kNone), projects);
    // Command changes a folder's operation to a move but not the URL that is dragged.
    EXPECT_EQ(DirectoryDragSource::draggedDirectoryURL(folder, false, Flags::command), projects);
    EXPECT_EQ(DirectoryDragSource::draggedDirectoryURL(folder, true, kNone), std::nullopt) << "in edit mode";
    EXPECT_EQ(DirectoryDragSource::draggedDirectoryURL(folder, false, Flags::control), std::nullopt);
    // A volume can't be moved, so Command alone leaves no operation and the drag is refused before
    // it starts. This has to agree with the none that operationMask gives for the same keys.
    EXPECT_EQ(DirectoryDragSource::draggedDirectoryURL(volume, false, Flags::command), std::nullopt);
    // Checks that a URL is present: adding Option turns the refused move into a link, which a
    // volume allows.
    EXPECT_TRUE(DirectoryDragSource::draggedDirectoryURL(volume, false, Flags::command | Flags::option));
    EXPECT_EQ(
        DirectoryDragSource::draggedDirectoryURL(itemCell(pinnedItem(2, PaletteItemKind::file, "a")), false, kNone),
        std::nullopt)
        << "a plain file";

    // The item's path and its resolved URL both name the alias itself. Just the bookmark URL
    // differs, so getting /Data/Target back shows that the alias target takes precedence over
    // them.
    PaletteItem alias = pinnedItem(3, PaletteItemKind::folder);
    alias.path = "/Users/u/Alias";
    ResolvedItem resolved{alias, Url::fileURL("/Users/u/Alias", DirectoryHint::isDirectory)};
    resolved.folderAliasTargetBookmarkURL = Url::fileURL("/Data/Target", DirectoryHint::isDirectory);
    EXPECT_EQ(DirectoryDragSource::draggedDirectoryURL(fileCell(resolved), false, kNone),
              Url::fileURL("/Data/Target", DirectoryHint::isDirectory))
        << "an alias drags its target";
}

TEST(DirectoryDragSourceTest, TheEndGivesTheAccessBackAndRunsOnMoveOnlyForAMovedFolder) {
    struct Case {
        const char* name;
        bool volume;
        platform::DragOperationMask operation;
        int moves;
    };
    const std::vector<Case> cases{
        {"a moved folder", false, Operation::move, 1},
        {"a copied folder", false, Operation::copy, 0},
        {"a linked folder", false, Operation::link, 0},
        {"a moved volume", true, Operation::move, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The access callbacks, the move callback and the registry's signal all write to this one
        // log, so their relative order can be checked as well as their number.
        std::vector<std::string> calls;
        SecurityScopedResourceAccess access{[&](const Url&) {
                                                calls.push_back("start");
                                                return true;
                                            },
                                            [&](const Url&) { calls.push_back("stop"); }};
        DragSessionRegistry registry;
        const Connection ended = registry.nativeDragSessionDidEnd().connect([&] { calls.push_back("ended"); });
        int moves = 0;
        // Making the lease starts the access, which is why "start" is the first entry, ahead of
        // anything the source does.
        auto lease = SecurityScopedResourceAccessLease::make(access, Url::fileURL("/Users/u/Projects"));
        DirectoryDragSource source({lease,
                                    [&] {
                                        ++moves;
                                        calls.push_back("moved");
                                    },
                                    c.volume, [] { return kNone; }, &registry});
        // The test drops its own handle so that the source's copy is the one left. While another
        // handle lived, the access could stay open past endedAt, and "stop" would not come second.
        lease.reset();
        EndedSession session;
        source.endedAt(session, {}, c.operation);
        // The repeated end must change nothing: a moved folder still counts one move, and the
        // access is given back a single time.
        source.endedAt(session, {}, c.operation);
        EXPECT_EQ(moves, c.moves) << "once at most";
        // Three entries are the least a case produces: start, stop and the ended signal. A moved
        // folder adds "moved", whose order relative to "ended" is left open here. The ASSERT also
        // protects the indexing below.
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(calls[0], "start");
        EXPECT_EQ(calls[1], "stop") << "the access ends first";
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "stop"), 1);
    }
}

} // namespace
} // namespace zelmar
