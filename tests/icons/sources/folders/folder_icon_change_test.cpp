/*
 * Checks how one file system event is turned into a set of change bits for an observed folder. The
 * result depends on the event's flags and on where its path stands: the folder itself, an entry
 * directly inside it, one of the known icon files, or elsewhere. The icon files are passed in as
 * full paths, so they are recognised even outside the folder.
 */
#include "icons/sources/folders/observation/folder_icon_change.h"

#include "platform/files/file_events.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

namespace F = platform::FileEventFlag;
using C = FolderIconChange;

TEST(FolderIconChangeTest, EachEventContributesWhatItsPathAndFlagsSay) {
    const std::string folder = "/Users/u/Work";
    // The first name ends in a carriage return, which is part of the file name.
    const std::set<std::string> icons{"/Users/u/Work/Icon\r", "/Users/u/Work/.VolumeIcon.icns"};
    struct Case {
        const char* what;
        std::string path;
        std::uint32_t flags;
        std::int64_t change;
    };
    // Creating or renaming an icon file adds the watch bit, while a change to its attributes gives
    // metadata alone. Neither reports contents, although the file lies directly in the folder. The
    // rows under /elsewhere have a path unrelated to the folder, so their flags alone decide; a
    // sibling with ordinary flags gives 0.
    const Case cases[] = {
        {"a file created inside", "/Users/u/Work/a.txt", F::created | F::isFile, C::contents},
        {"a file inside merely written", "/Users/u/Work/a.txt", F::modified | F::isFile, 0},
        {"an entry's attributes inside", "/Users/u/Work/a.txt", F::xattrMod | F::isFile, C::contents},
        {"the folder renamed", folder, F::renamed | F::isDir, C::metadata | C::contents | C::location},
        {"the folder removed", folder, F::removed | F::isDir, C::metadata | C::contents | C::location},
        {"the folder's own entries modified", folder, F::modified | F::isDir, C::contents},
        {"the folder's attributes (its label)", folder, F::inodeMetaMod | F::xattrMod | F::isDir,
         C::metadata | C::contents},
        {"the icon file created", "/Users/u/Work/Icon\r", F::created | F::isFile, C::metadata | C::watch},
        {"the icon file's fork changed", "/Users/u/Work/Icon\r", F::xattrMod | F::isFile, C::metadata},
        {"the volume icon renamed away", "/Users/u/Work/.VolumeIcon.icns", F::renamed | F::isFile,
         C::metadata | C::watch},
        {"dropped by the kernel", "/elsewhere", F::mustScanSubDirs | F::kernelDropped, C::metadata | C::contents},
        {"the root changed", "/elsewhere", F::rootChanged, C::metadata | C::contents | C::location},
        {"an unmount", "/elsewhere", F::unmount, C::metadata | C::contents | C::location},
        {"history done alone", "/elsewhere", F::historyDone, 0},
        {"deeper inside", "/Users/u/Work/sub/a.txt", F::created | F::isFile, 0},
        {"a sibling", "/Users/u/Other", F::created | F::isDir, 0},
    };
    for (const Case& c : cases) {
        const FolderIconFileSystemEvent event = FolderIconFileSystemEvent::make(c.path, c.flags);
        EXPECT_EQ(folderIconChange(event, folder, icons).rawValue, c.change) << c.what;
    }
}

TEST(FolderIconChangeTest, AnIconFileOutsideTheFolderCountsAsMetadata) {
    // The folder is a link: its icon file's real path lies elsewhere.
    const std::set<std::string> icons{"/Volumes/Disk/Real/Icon\r"};
    const FolderIconFileSystemEvent event = FolderIconFileSystemEvent::make("/Volumes/Disk/Real/Icon\r", F::xattrMod);
    EXPECT_EQ(folderIconChange(event, "/Users/u/Link", icons).rawValue, C::metadata);
    // The icon file is now also a direct entry of the observed folder, and the result must stay
    // the same.
    EXPECT_EQ(folderIconChange(event, "/Volumes/Disk/Real", icons).rawValue, C::metadata) << "under its real path";
}

TEST(FolderIconChangeTest, TheRootFolderSeesIconFilesDirectlyUnderIt) {
    const std::set<std::string> icons{"/Icon\r", "/.VolumeIcon.icns"};
    // The root path already ends in a slash, so adding another before the name would give
    // "//.VolumeIcon.icns", which matches no event path.
    const FolderIconFileSystemEvent event = FolderIconFileSystemEvent::make("/.VolumeIcon.icns", F::created);
    EXPECT_EQ(folderIconChange(event, "/", icons).rawValue, C::metadata | C::watch);
}

} // namespace
} // namespace zelmar
