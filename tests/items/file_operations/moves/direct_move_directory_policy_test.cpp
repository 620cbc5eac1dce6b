#include "items/file_operations/moves/direct_move_directory_policy.h"

#include "foundation/logging/log_sink.h"
#include "support/items/transfer_fixture.h"

#include <cerrno>
#include <filesystem>

namespace zelmar {
namespace {

using test_support::TransferFixture;

class DirectMoveDirectoryPolicyTest : public TransferFixture {
protected:
    DirectMoveDirectoryPolicyTest() {
        makeFolder("home/Movies");
        makeFolder("home/Music/Albums");
        makeFolder("elsewhere");
    }
    std::shared_ptr<DirectMoveDirectoryPolicy> policy(bool withStore) {
        std::optional<DirectMoveDirectoryPolicy::RememberedDirectories> access;
        if (withStore) {
            access = DirectMoveDirectoryPolicy::RememberedDirectories{
                [this] { return stored_; }, [this](std::vector<std::string> list) { stored_ = std::move(list); }};
        }
        return std::make_shared<DirectMoveDirectoryPolicy>(url("home", DirectoryHint::isDirectory), std::move(access),
                                                           DirectMoveEnvironment{&files_, &main_});
    }
    bool allows(const std::shared_ptr<DirectMoveDirectoryPolicy>& policy, const std::string& folder) {
        return run(DirectMoveDirectoryPolicy::allowsDirectMove(policy, url(folder, DirectoryHint::isDirectory)));
    }
    void remember(const std::shared_ptr<DirectMoveDirectoryPolicy>& policy, const std::string& folder) {
        spawn(main_,
              DirectMoveDirectoryPolicy::rememberDirectMoveDirectory(policy, url(folder, DirectoryHint::isDirectory)));
        main_.runUntilIdle();
    }

    std::vector<std::string> stored_;
};

TEST_F(DirectMoveDirectoryPolicyTest, BuiltInFoldersMatchThemselvesOnlyAlsoThroughLinks) {
    auto subject = policy(true);
    std::filesystem::create_directory_symlink(path("home/Movies"), path("movies-link"));
    EXPECT_TRUE(allows(subject, "home/Movies"));
    EXPECT_TRUE(allows(subject, "movies-link"));
    EXPECT_FALSE(allows(subject, "home/Music/Albums"));
    EXPECT_FALSE(allows(subject, "elsewhere"));
}

TEST_F(DirectMoveDirectoryPolicyTest, RememberedFoldersAreStoredOnceByCanonicalPath) {
    auto subject = policy(true);
    std::filesystem::create_directory_symlink(path("elsewhere"), path("alias"));
    LogCapture capture;
    remember(subject, "elsewhere");
    remember(subject, "alias");
    remember(subject, "elsewhere/");
    EXPECT_EQ(stored_, std::vector<std::string>{path("elsewhere")});
    EXPECT_EQ(capture.messages("items"),
              std::vector<std::string>{"Remembered direct-move directory " + path("elsewhere")});
    EXPECT_TRUE(allows(subject, "alias"));
}

TEST_F(DirectMoveDirectoryPolicyTest, StoredPathThatNoLongerExistsMatchesNothing) {
    auto subject = policy(true);
    stored_ = {path("gone")};
    LogCapture capture;
    EXPECT_FALSE(allows(subject, "elsewhere"));
    EXPECT_EQ(capture.messages("items").back(), "Could not read file resource identifier for " + path("gone") + ": " +
                                                    Error::posix(ENOENT).debugDescription());
}

TEST_F(DirectMoveDirectoryPolicyTest, WithoutAStoreFoldersLiveInMemory) {
    auto subject = policy(false);
    remember(subject, "elsewhere");
    EXPECT_TRUE(allows(subject, "elsewhere"));
    EXPECT_FALSE(allows(policy(false), "elsewhere"));
    EXPECT_TRUE(stored_.empty());
}

} // namespace
} // namespace zelmar
