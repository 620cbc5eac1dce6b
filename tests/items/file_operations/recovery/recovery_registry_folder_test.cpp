#include "items/file_operations/recovery/recovery_registry_folder.h"

#include "items/file_operations/recovery/file_move_recovery_store.h"
#include "support/file_fixture.h"

#include <cerrno>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace zelmar {
namespace {

using test_support::FileFixture;

class RecoveryRegistryFolderTest : public FileFixture {
protected:
    RecoveryRegistryFolderTest() {
        write("src/item.txt", "new");
        write("dst/item.txt", "old");
    }

    // A record that another user could have planted, naming folders of their choosing.
    void plantRecord() const {
        FileMoveRecoveryRecord planted{Uuid::random(),
                                       Uuid::random(),
                                       url("src/item.txt"),
                                       url("dst/item.txt"),
                                       url("dst/Zelmar Vek Recovery", DirectoryHint::isDirectory),
                                       {},
                                       {},
                                       {},
                                       FileMoveRecoveryRecord::Phase::installing};
        write("registry/" + planted.id.uuidString() + ".json", planted.encoded());
    }

    static std::string descriptionOf(const Expected<FileMoveRecoveryRecord, Error>& prepared) {
        return prepared ? std::string() : prepared.error().localizedDescription();
    }

    FileMoveRecoveryStore store_{Url::fileURL(path("registry"), DirectoryHint::isDirectory), files_};
};

TEST_F(RecoveryRegistryFolderTest, TheFolderIsMadePrivateToTheUser) {
    ASSERT_TRUE(store_.prepare(url("src/item.txt"), url("dst/item.txt")));
    struct stat status {};
    ASSERT_EQ(::lstat(path("registry").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    EXPECT_EQ(status.st_uid, ::geteuid());
}

TEST_F(RecoveryRegistryFolderTest, AFolderOthersCanWriteIsNeitherWrittenNorRead) {
    for (const mode_t mode : {0770, 0707, 0777}) {
        makeFolder("registry");
        plantRecord();
        std::filesystem::permissions(path("registry"), static_cast<std::filesystem::perms>(mode));

        const auto prepared = store_.prepare(url("src/item.txt"), url("dst/item.txt"));
        ASSERT_FALSE(prepared) << mode;
        EXPECT_TRUE(prepared.error().is(ErrorDomain::posix, EPERM)) << mode;
        EXPECT_EQ(descriptionOf(prepared),
                  "Crash-safe moves are unavailable: other users can write to the recovery folder “" +
                      path("registry") + "”.");
        EXPECT_FALSE(exists("dst/Zelmar Vek Recovery")) << mode;

        const auto issues = store_.recoveryIssues(FileMoveRecoveryStore::sessionID());
        ASSERT_EQ(issues.size(), 1u) << mode;
        EXPECT_EQ(issues[0].message, "The file move recovery records could not be read.");
        EXPECT_EQ(issues[0].recoveryURL, store_.root());
        std::filesystem::remove_all(path("registry"));
    }
}

TEST_F(RecoveryRegistryFolderTest, ALinkInPlaceOfTheFolderIsRefused) {
    makeFolder("elsewhere");
    std::filesystem::create_directory_symlink(path("elsewhere"), path("registry"));
    const auto prepared = store_.prepare(url("src/item.txt"), url("dst/item.txt"));
    ASSERT_FALSE(prepared);
    EXPECT_EQ(descriptionOf(prepared),
              "Crash-safe moves are unavailable: the recovery folder “" + path("registry") + "” is not a folder.");
    EXPECT_TRUE(std::filesystem::is_empty(path("elsewhere")));
}

TEST_F(RecoveryRegistryFolderTest, AFolderOfAnotherUserIsRefused) {
    makeFolder("registry");
    plantRecord();
    if (::chown(path("registry").c_str(), 65534, 65534) != 0) {
        GTEST_SKIP() << "handing a folder to another user needs root";
    }
    const auto prepared = store_.prepare(url("src/item.txt"), url("dst/item.txt"));
    ASSERT_FALSE(prepared);
    EXPECT_EQ(descriptionOf(prepared), "Crash-safe moves are unavailable: the recovery folder “" + path("registry") +
                                           "” belongs to another user.");
    const auto issues = store_.recoveryIssues(FileMoveRecoveryStore::sessionID());
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].message, "The file move recovery records could not be read.");
}

TEST(RecoveryRegistryFolder, LivesInTheHomeFolderAndNowhereElse) {
    EXPECT_EQ(recoveryRegistryFolder(std::nullopt, std::nullopt), std::nullopt);
    EXPECT_EQ(recoveryRegistryFolder(std::filesystem::path(), std::nullopt), std::nullopt);
    EXPECT_EQ(recoveryRegistryFolder(std::filesystem::path("/home/u"), std::string("co.orvento.ZelmarVek"))->path(),
              "/home/u/Library/Application Support/co.orvento.ZelmarVek/File Move Recovery");
}

} // namespace
} // namespace zelmar
