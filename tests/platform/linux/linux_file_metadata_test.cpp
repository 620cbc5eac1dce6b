/*
 * Checks what the file metadata, bundle and alias classes tell about a small tree of folders,
 * files and links. The fixture builds the tree on disk and wires real file system, bookmark and
 * alias objects together, while volumes come from a table the tests fill in. The tests read kinds
 * and names, open bundles, choose localized names and resolve aliases and links. The last one puts
 * the alias reader over a FUSE folder whose contents hang, with its own short deadline.
 */
#include "platform/linux/file_bookmarks.h"
#include "platform/linux/linux_file_metadata.h"
#include "platform/linux/linux_file_system.h"

#include "support/platform/hanging_fuse_folder.h"
#include "support/platform/table_volumes.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace zelmar::platform::linux_host {
namespace {

using test_support::TableVolumes;
using test_support::TemporaryFolder;

class LinuxFileMetadataTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder / "Editor.app/Contents");
        // Neither flag is a plist boolean: one is the string YES and the other the integer 0, so
        // that reading them as booleans has to convert.
        std::ofstream(folder / "Editor.app/Contents/Info.plist")
            << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
               R"(<key>CFBundleIdentifier</key><string>com.example.Editor</string>)"
               R"(<key>LSUIElement</key><string>YES</string><key>LSBackgroundOnly</key><integer>0</integer>)"
               R"(</dict></plist>)";
        std::filesystem::create_directories(folder / "Projects");
        std::filesystem::create_directories(folder / "Notes.rtfd");
        std::ofstream(folder / "Report.txt") << "report";
        std::filesystem::create_directory_symlink(folder / "Projects", folder / "Projects link");
        std::filesystem::create_symlink(folder / "Gone", folder / "Dangling");
        // A symbolic link can be made before its target exists, so the first link names one that
        // the next line makes, and together they form a loop.
        std::filesystem::create_symlink(folder / "LoopB", folder / "LoopA");
        std::filesystem::create_symlink(folder / "LoopA", folder / "LoopB");
        // The root is the one volume in the table at first. Its name ROOT and its shown name
        // Startup differ, so a test can tell which of them is used.
        volumes->table["/"] = VolumeInfo{true, "ROOT", "Startup", std::nullopt, true, true, true, "ext4"};
    }

    Url url(const std::string& name) const { return Url::fileURL((folder / name).string()); }

    TemporaryFolder folder;
    // The order of these members matters, because they are initialized from top to bottom: the
    // bookmarks take the volumes, the aliases take the files and the bookmarks, and the metadata
    // takes the aliases.
    std::shared_ptr<TableVolumes> volumes = std::make_shared<TableVolumes>();
    std::shared_ptr<LinuxFileSystem> files = std::make_shared<LinuxFileSystem>();
    std::shared_ptr<FileBookmarks> bookmarks = std::make_shared<FileBookmarks>(*volumes);
    std::shared_ptr<LinuxAliasFiles> aliases = std::make_shared<LinuxAliasFiles>(files, bookmarks);
    LinuxFileMetadata metadata{files, volumes, aliases};
    LinuxBundles bundles{files};
};

TEST_F(LinuxFileMetadataTest, ReadsKindFlagsInOneRequest) {
    struct Case {
        std::string name;
        bool directory, application, package, alias;
    };
    // The flags are independent: the application is also a package, the rtfd folder is a package
    // but no application, and the link to a folder is both a directory, by its target, and an
    // alias.
    for (const Case& c : {Case{"Editor.app", true, true, true, false}, Case{"Projects", true, false, false, false},
                          Case{"Notes.rtfd", true, false, true, false}, Case{"Report.txt", false, false, false, false},
                          Case{"Projects link", true, false, false, true}}) {
        SCOPED_TRACE(c.name);
        const auto values = metadata.resourceValues(url(c.name));
        ASSERT_TRUE(values.has_value());
        EXPECT_EQ(values->isDirectory, c.directory);
        EXPECT_EQ(values->isApplication, c.application);
        EXPECT_EQ(values->isPackage, c.package);
        EXPECT_EQ(values->isAliasFile, c.alias);
        EXPECT_EQ(values->isVolume, false);
    }
    EXPECT_EQ(metadata.resourceValues(Url::fileURL("/"))->isVolume, true);
    // A path where nothing exists fails as a whole and does not come back with every flag false.
    EXPECT_FALSE(metadata.resourceValues(url("Nothing here")).has_value());
}

TEST_F(LinuxFileMetadataTest, DisplayNamesHideTheApplicationExtension) {
    // Just the application loses its extension; the text file keeps it, and the root shows its
    // volume's name in place of the slash.
    EXPECT_EQ(metadata.displayName((folder / "Editor.app").string()), "Editor");
    EXPECT_EQ(metadata.displayName((folder / "Report.txt").string()), "Report.txt");
    EXPECT_EQ(metadata.displayName("/"), "Startup");
}

TEST_F(LinuxFileMetadataTest, BundlesReadIdentifierAndBooleanKeys) {
    const auto bundle = bundles.open(url("Editor.app"));
    ASSERT_TRUE(bundle.has_value());
    EXPECT_EQ(bundle->identifier(), "com.example.Editor");
    EXPECT_TRUE(bundle->infoBool("LSUIElement"));
    EXPECT_FALSE(bundle->infoBool("LSBackgroundOnly"));
    // A key that is absent reads as false, so callers cannot tell it from one set to 0.
    EXPECT_FALSE(bundle->infoBool("Missing"));
    // A plain folder without an Info.plist is not opened as a bundle.
    EXPECT_FALSE(bundles.open(url("Projects")).has_value());
}

TEST_F(LinuxFileMetadataTest, LocalizedNamesComeFromTheFirstLocalizationTheBundleHas) {
    const std::filesystem::path viewer = folder / "Viewer.app/Contents";
    std::filesystem::create_directories(viewer);
    std::ofstream(viewer / "Info.plist") << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
                                            R"(<key>CFBundleName</key><string>Viewer</string>)"
                                            R"(<key>CFBundleDisplayName</key><string>Viewer Pro</string>)"
                                            R"(<key>CFBundleDevelopmentRegion</key><string>fr</string>)"
                                            R"(</dict></plist>)";
    // Writes one localization of the bundle, as the InfoPlist.strings file in its own lproj
    // folder.
    const auto strings = [&](const std::string& localization, const std::string& text) {
        std::filesystem::create_directories(viewer / "Resources" / (localization + ".lproj"));
        std::ofstream(viewer / "Resources" / (localization + ".lproj") / "InfoPlist.strings") << text;
    };
    // The four localizations differ on purpose: fr is also the development region, de has a
    // comment before its entry, es breaks off inside a string, and it parses but has no display
    // name.
    strings("fr", "\"CFBundleDisplayName\" = \"Visionneuse\";");
    strings("de", "/* German */\n\"CFBundleDisplayName\" = \"Betrachter\";");
    strings("es", "\"CFBundleDisplayName\" = \"never ends");
    strings("it", "\"CFBundleName\" = \"Visore\";");
    // The copy is made after the localizations are written, so it has them too and differs from
    // the first bundle by its folder name alone.
    std::filesystem::copy(folder / "Viewer.app", folder / "My Viewer.app", std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(folder / "Backup");
    volumes->table[(folder / "Backup").string()] =
        VolumeInfo{true, "BACKUP", "Sauvegarde", std::nullopt, true, false, false, "ext4"};

    struct Case {
        std::vector<std::string> languages;
        std::string viewer;
    };
    // The region is dropped, so de_DE and de-AT both find de. The broken es is passed over for the
    // next language, de. The readable it ends the search, and since it lacks the key the plist's
    // own Viewer Pro is used, not de. With ja, with no language, or with ../de, which must not be
    // taken as a path, the development region fr decides.
    for (const Case& c : {Case{{"de_DE"}, "Betrachter"}, Case{{"de-AT"}, "Betrachter"},
                          Case{{"es", "de"}, "Betrachter"}, Case{{"it", "de"}, "Viewer Pro"},
                          Case{{"ja"}, "Visionneuse"}, Case{{"../de"}, "Visionneuse"}, Case{{}, "Visionneuse"}}) {
        SCOPED_TRACE(c.languages.empty() ? "none" : c.languages.front());
        // The languages are given at construction, so each case needs its own object; the
        // fixture's files and volumes are shared.
        const LinuxFileMetadata localized{files, volumes, aliases, c.languages};
        EXPECT_EQ(localized.localizedName((folder / "Viewer.app").string()), c.viewer);
        // The display name does not follow the languages: it stays the folder's name without its
        // extension in each case.
        EXPECT_EQ(localized.displayName((folder / "Viewer.app").string()), "Viewer");
        // A renamed bundle, and one without a localized name, show the display name.
        EXPECT_EQ(localized.localizedName((folder / "My Viewer.app").string()), "My Viewer");
        EXPECT_EQ(localized.localizedName((folder / "Editor.app").string()), "Editor");
        EXPECT_EQ(localized.localizedName((folder / "Report.txt").string()), "Report.txt");
        EXPECT_EQ(localized.localizedName((folder / "Projects").string()), "Projects");
        EXPECT_EQ(localized.localizedName("/"), "Startup");
        EXPECT_EQ(localized.localizedName((folder / "Backup").string()), "Sauvegarde");
    }
}

TEST_F(LinuxFileMetadataTest, AliasFilesResolveOrFailAsNotFound) {
    // An alias file is made in two steps: a bookmark of the target is created first, and its bytes
    // are then stored in the file.
    auto data = bookmarks->create(url("Projects"), 0, true);
    ASSERT_TRUE(data.has_value());
    ASSERT_TRUE(aliases->createAliasFile(url("Projects alias"), *data).has_value());

    EXPECT_EQ(aliases->isAliasFile(url("Projects alias")), true);
    EXPECT_EQ(aliases->isAliasFile(url("Report.txt")), false);
    // An alias file and a symbolic link resolve through the same call to the same folder, so
    // callers need not know which of them they hold.
    EXPECT_EQ(aliases->resolve(url("Projects alias"), 0x8300)->path(), url("Projects").path());
    EXPECT_EQ(aliases->resolve(url("Projects link"), 0x8300)->path(), url("Projects").path());
    // The recorded kind is read from the bookmark bytes alone, without resolving the target.
    EXPECT_EQ(bookmarks->recordedIsDirectory(*aliases->bookmarkData(url("Projects alias"))), true);
    // A link to nothing and a loop of links are different errors to the kernel, but both are
    // reported as fileNoSuchFile, so callers have one case to handle.
    for (const char* broken : {"Dangling", "LoopA"}) {
        const auto resolved = aliases->resolve(url(broken), 0x8300);
        ASSERT_FALSE(resolved.has_value()) << broken;
        EXPECT_TRUE(resolved.error().is(ErrorDomain::cocoa, CocoaError::fileNoSuchFile)) << broken;
    }
    // Resolving a file that is no alias fails and does not hand back the file itself.
    EXPECT_FALSE(aliases->resolve(url("Report.txt"), 0).has_value());
    // Bytes that are no bookmark give no value, which differs from a recorded false.
    EXPECT_FALSE(bookmarks->recordedIsDirectory(Bytes{1, 2, 3}).has_value());
}

// An alias file on a file system that answers its status but hangs on its contents (a network or
// FUSE folder) is no alias once the read deadline passed: it is neither told as one nor resolved,
// and while its read waits the file is not asked for again.
TEST_F(LinuxFileMetadataTest, AnAliasFileWhoseContentsHangIsNoAliasAtTheReadDeadline) {
    // The folder gives up by itself after 10 seconds, far beyond the 50 ms deadline, so the hangs
    // check at the end can tell which of the two ended the reads.
    test_support::HangingFuseFolder hanging(std::chrono::seconds(10), test_support::HangingFuseFolder::Answers::status);
    if (!hanging.mounted()) {
        GTEST_SKIP() << hanging.failure();
    }
    // The deadline belongs to the file system object, so a separate one is made here and the
    // fixture's keeps its own.
    const auto hangingFiles = std::make_shared<LinuxFileSystem>(std::chrono::milliseconds(50));
    const LinuxAliasFiles hangingAliases(hangingFiles, bookmarks);
    const Url alias = Url::fileURL((hanging.path() / "Projects alias").string());
    // This must hold first, or the false below could come from a failed status and not from
    // contents that never arrived.
    ASSERT_TRUE(hangingFiles->stat(alias.path(), StatLinks::noFollow)) << "the folder answers the file's status";

    // The answer is a definite false and not an error, so listing such a folder can go on with the
    // file treated as an ordinary one.
    EXPECT_EQ(hangingAliases.isAliasFile(alias), false);
    const auto resolved = hangingAliases.resolve(alias, 0x8300);
    ASSERT_FALSE(resolved);
    // The message gives the deadline in whole seconds, so 50 ms appears as 0.
    EXPECT_EQ(resolved.error().localizedDescription(), "The file did not answer within 0 seconds.");
    EXPECT_FALSE(hangingAliases.bookmarkData(alias));
    EXPECT_TRUE(hanging.asked());
    EXPECT_TRUE(hanging.hangs()) << "the alias files waited for the folder until it gave up";
}

} // namespace
} // namespace zelmar::platform::linux_host
