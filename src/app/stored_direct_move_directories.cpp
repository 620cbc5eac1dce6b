/*
 * Builds a getter and a setter that share a plain pointer to the store, so each call works on the
 * settings as they are at that moment.
 */
#include "app/stored_direct_move_directories.h"

namespace zelmar {

DirectMoveDirectoryPolicy::RememberedDirectories storedDirectMoveDirectories(ZelmarStore& store) {
    ZelmarStore* target = &store;
    return DirectMoveDirectoryPolicy::RememberedDirectories{[target] { return target->global().directMoveDirectories; },
                                                            [target](std::vector<std::string> directories) {
                                                                // The setter takes the whole settings object, so the
                                                                // current one is copied and the other settings keep
                                                                // their values.
                                                                GlobalSettings global = target->global();
                                                                global.directMoveDirectories = std::move(directories);
                                                                target->setGlobal(std::move(global));
                                                            }};
}

} // namespace zelmar
