#pragma once

// The remembered direct-move folders of the file operations, kept in the settings store: the
// global settings' `directMoveDirectories`, written through the store's ordinary `global` setter,
// so observers hear of it and it is persisted. The store must outlive what this returns.

#include "items/file_operations/moves/direct_move_directory_policy.h"
#include "store/zelmar_store.h"

namespace zelmar {

DirectMoveDirectoryPolicy::RememberedDirectories storedDirectMoveDirectories(ZelmarStore& store);

} // namespace zelmar
