/*
 * Joins a direct-move policy to a store through storedDirectMoveDirectories and checks both ends:
 * the remembered folder appears in the store's global settings, and the policy then allows a
 * direct move there. The store runs on a transient backend.
 */
#include "app/stored_direct_move_directories.h"

#include "store/defaults/defaults_backend.h"
#include "support/items/transfer_fixture.h"

namespace zelmar {
namespace {

using test_support::TransferFixture;

class StoredDirectMoveDirectoriesTest : public TransferFixture {};

TEST_F(StoredDirectMoveDirectoriesTest, RememberedFoldersGoToTheStoresGlobalSettings) {
    makeFolder("home");
    makeFolder("elsewhere");
    ZelmarStore::Configuration configuration;
    configuration.backend = std::make_shared<TransientDefaultsBackend>();
    const auto store = ZelmarStore::load(std::move(configuration));
    auto subject = std::make_shared<DirectMoveDirectoryPolicy>(url("home", DirectoryHint::isDirectory),
                                                               storedDirectMoveDirectories(*store),
                                                               DirectMoveEnvironment{&files_, &main_});
    spawn(main_, DirectMoveDirectoryPolicy::rememberDirectMoveDirectory(subject,
                                                                        url("elsewhere", DirectoryHint::isDirectory)));
    // The spawned task makes its progress on `main_`, so the settings are read once that has run
    // dry.
    main_.runUntilIdle();
    // The list holds just the remembered folder: "home", handed to the policy at construction, is
    // not written to it.
    EXPECT_EQ(store->global().directMoveDirectories, std::vector<std::string>{path("elsewhere")});
    EXPECT_TRUE(
        run(DirectMoveDirectoryPolicy::allowsDirectMove(subject, url("elsewhere", DirectoryHint::isDirectory))));
}

} // namespace
} // namespace zelmar
