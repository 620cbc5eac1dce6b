// The mount a drag starts when it hovers an unmounted volume of a palette: what a mounted, a
// cancelled and a failed mount leave behind.

#include "support/app/palette_drops_fixture.h"

#include "platform/sim/files/world_servers.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace zelmar::app {
namespace {

// The tests pin a missing volume whose share is kShare, hold a file over it and read what the
// mount left: log lines, the set of failed mounts and a new resolve of the items. The simulated
// server is scripted before the hover; without a script the mount fails. showUnmountedVolume must
// run before hoverWithAFile, which aims at the cell it draws. Outcomes are told apart by log text,
// so a change of wording in the program's messages has to be made here too.
constexpr const char* kShare = "smb://server/Share";

class DropTargetMountTest : public PaletteDropsTest {
protected:
    // A pinned volume at /Volumes/Share, known to be missing, whose share is kShare.
    void showUnmountedVolume() {
        volume = pinned(PaletteItemKind::volume, "/Volumes/Share");
        showPalette({volume});
        ResolvedItem missing{volume, Url::fileURL("/Volumes/Share", DirectoryHint::isDirectory)};
        missing.status = ResolvedItem::Status::missing;
        missing.volumeRemountURL = *Url::parse(kShare);
        components().central.zelmarModel->applyResolvedItems({missing}, paletteID, false, true);
        executor.runUntilIdle();
        draw();
    }

    // A file from the Finder held over the volume, and the mount it starts run to its end.
    void hoverWithAFile() {
        (void)finder().dragFromOtherApplication(finderDrag(cellCentre(0), {report}));
        executor.runUntilIdle();
        // The drag leaves before the clock is moved on, and the outcome is still recorded with no
        // drag over the palette. The second gives a mount that answers later the time to end.
        finder().leaveWithOtherApplicationDrag();
        clock.advance(std::chrono::seconds(1));
        executor.runUntilIdle();
    }

    // Counts only lines of the category "items" at the given level that speak of a drag target, so
    // other messages about items do not disturb the counts.
    std::vector<LogEntry> itemLines(LogLevel level) const {
        std::vector<LogEntry> lines;
        for (const LogEntry& entry : log.entries()) {
            if (entry.category == "items" && entry.level == level &&
                entry.message.find("drag target") != std::string::npos) {
                lines.push_back(entry);
            }
        }
        return lines;
    }

    // The resolve is known by the trigger written in its log line, whatever the line's level or
    // category.
    bool resolvedAgainForTheMount() const {
        const std::vector<LogEntry> entries = log.entries();
        return std::any_of(entries.begin(), entries.end(), [](const LogEntry& entry) {
            return entry.message.find("trigger=dropTargetMount") != std::string::npos;
        });
    }

    // Filled by showUnmountedVolume. A failed mount has to be recorded under its id.
    PaletteItem volume;
};

TEST_F(DropTargetMountTest, AMountedVolumeHasThePalettesResolveTheirItemsAgain) {
    world->servers().script(kShare, {.outcome = platform::sim::ServerScript::Outcome::mount,
                                     .volume = {.name = "Share", .fsType = "smbfs", .local = false}});
    showUnmountedVolume();
    hoverWithAFile();
    EXPECT_EQ(world->calls().count("NetworkMounts.start"), 1u);
    EXPECT_TRUE(resolvedAgainForTheMount());
    EXPECT_TRUE(itemLines(LogLevel::info).empty());
    EXPECT_TRUE(itemLines(LogLevel::error).empty());
    EXPECT_TRUE(components().central.zelmarModel->failedMountItemIDs().empty());
}

TEST_F(DropTargetMountTest, ACancelledMountIsOneInfoLineAndNothingRecorded) {
    // A cancel arrives as a failure too. The status ECANCELED alone sets it apart, and turns the
    // error line into an info line with no failed mount recorded.
    world->servers().script(kShare, {.outcome = platform::sim::ServerScript::Outcome::fail, .status = ECANCELED});
    showUnmountedVolume();
    hoverWithAFile();
    const std::vector<LogEntry> lines = itemLines(LogLevel::info);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(
        lines[0].message.starts_with("Mount cancelled for drag target /Volumes/Share on " + std::string(kShare) + ": "))
        << lines[0];
    EXPECT_TRUE(itemLines(LogLevel::error).empty());
    EXPECT_TRUE(components().central.zelmarModel->failedMountItemIDs().empty());
    EXPECT_FALSE(resolvedAgainForTheMount());
}

TEST_F(DropTargetMountTest, AFailedMountIsAnErrorLineAndTheItemsFailedMount) {
    // No server answers for the share.
    showUnmountedVolume();
    hoverWithAFile();
    const std::vector<LogEntry> lines = itemLines(LogLevel::error);
    // Stops the test here if there is no line, since lines[0] is read next.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(
        lines[0].message.starts_with("Could not mount " + std::string(kShare) + " for drag target /Volumes/Share: "))
        << lines[0];
    EXPECT_TRUE(itemLines(LogLevel::info).empty());
    EXPECT_EQ(components().central.zelmarModel->failedMountItemIDs(), std::set<Uuid>{volume.id});
    EXPECT_FALSE(resolvedAgainForTheMount());
}

} // namespace
} // namespace zelmar::app
