/*
 * Builds a small tree of folders and symbolic links on the real disk and checks how paths through
 * it resolve. The main test compares one resolution pass, reused for a whole list of paths, with a
 * separate single resolution per path, so that results shared inside the pass cannot change an
 * answer. The other tests check that application items get the same identity by both routes, and
 * that a new pass notices a link replaced on disk.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "model/items/palette_item.h"
#include "model/items/symbolic_link_resolution.h"
#include "support/files/disk_link_reads.h"
#include "support/uuids.h"

namespace zelmar {
namespace {

namespace fs = std::filesystem;

// A folder tree with links of every sort: to a folder, relative, dangling, a loop, and a file.
class SymbolicLinkResolutionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's trees.
        root_ = fs::path(::testing::TempDir()) / ("symbolic-link-resolution-" + std::to_string(::getpid()));
        // A run that ended before TearDown may have left a tree under the same process id, and
        // creating a link over an existing one fails.
        fs::remove_all(root_);
        fs::create_directories(root_ / "Real" / "Editor.app" / "Contents");
        fs::create_directories(root_ / "Other" / "Editor.app");
        std::FILE* file = std::fopen((root_ / "Real" / "notes.txt").c_str(), "w");
        std::fclose(file);
        fs::create_directory_symlink(root_ / "Real" / "Editor.app", root_ / "Link.app");
        // A relative target is read from the folder that holds the link, so this one leads to
        // root_/Real whatever the working directory is.
        fs::create_directory_symlink("Real", root_ / "Relative");
        fs::create_symlink(root_ / "Nowhere", root_ / "Dangling");
        // LoopB does not exist yet, which is fine because creating a link does not look at its
        // target.
        fs::create_symlink(root_ / "LoopB", root_ / "LoopA");
        fs::create_symlink(root_ / "LoopA", root_ / "LoopB");
        fs::create_symlink(root_ / "Real" / "notes.txt", root_ / "Notes");
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string at(const std::string& relative) const { return root_.string() + "/" + relative; }

    fs::path root_;
};

TEST_F(SymbolicLinkResolutionTest, AnswersAsASinglePathResolutionDoesOverAPassThatSharesFolders) {
    const std::vector<std::string> paths = {
        at("Link.app"),
        at("Link.app/Contents"),
        at("Link.app/Missing/Deeper"),
        at("Relative/Editor.app"),
        at("Relative/Editor.app/"),
        at("Relative/Editor.app//Contents"),
        at("Real/./Editor.app"),
        at("Real/../Other/Editor.app"),
        at("Real/notes.txt"),
        at("Real/notes.txt/Inside"),
        at("Notes"),
        at("Notes/Inside"),
        at("Dangling"),
        at("Dangling/Inside/Deeper"),
        at("LoopA"),
        at("LoopA/Inside"),
        at("Missing/Deeper/Editor.app"),
        at("Missing/Deeper/Other.app"),
        "/",
        "/Nowhere/./Editor.app",
        "relative/Editor.app",
        "",
    };
    SymbolicLinkResolution pass(*test_support::diskLinkReads());
    // Twice, so the second round answers from what the first examined.
    for (int round = 0; round < 2; ++round) {
        for (const std::string& path : paths) {
            EXPECT_EQ(pass.resolve(path), SymbolicLinkResolution::resolveOnce(path, *test_support::diskLinkReads()))
                << path << " round " << round;
        }
    }
    // Agreement alone would also hold if both routes were wrong in the same way, so two answers
    // are fixed here.
    EXPECT_EQ(pass.resolve(at("Link.app")), fs::canonical(root_ / "Real" / "Editor.app").string());
    // Only root_ goes through canonical, which throws for a path that does not exist. The missing
    // folders are expected to follow unchanged.
    EXPECT_EQ(pass.resolve(at("Missing/Deeper/Editor.app")),
              fs::canonical(root_).string() + "/Missing/Deeper/Editor.app");
}

TEST_F(SymbolicLinkResolutionTest, ApplicationItemsTakeTheSameIdentityThroughAPass) {
    SymbolicLinkResolution pass(*test_support::diskLinkReads());
    for (const std::string& path : {at("Link.app"), at("Relative/Editor.app/"), at("Missing/Editor.app")}) {
        PaletteItem item = PaletteItem::makeBareItem(test_support::uuidNumber(1), PaletteItemKind::app);
        item.path = path;
        EXPECT_EQ(item.resolvedApplicationCustomizationIdentifier(pass),
                  item.resolvedApplicationCustomizationIdentifier(*test_support::diskLinkReads()))
            << path;
    }
}

TEST_F(SymbolicLinkResolutionTest, ANewPassSeesALinkChangedAfterTheLastOne) {
    EXPECT_EQ(SymbolicLinkResolution(*test_support::diskLinkReads()).resolve(at("Link.app")),
              fs::canonical(root_ / "Real" / "Editor.app").string());
    // The link has to be removed first, since creating a link fails when the name is taken.
    fs::remove(root_ / "Link.app");
    fs::create_directory_symlink(root_ / "Other" / "Editor.app", root_ / "Link.app");
    EXPECT_EQ(SymbolicLinkResolution(*test_support::diskLinkReads()).resolve(at("Link.app")),
              fs::canonical(root_ / "Other" / "Editor.app").string());
}

} // namespace
} // namespace zelmar
