/*
 * Pins down which folders LinuxSystemInfo reports for application data and group containers, by
 * changing XDG_DATA_HOME through a scope guard and asking again.
 */
#include "platform/linux/linux_system_info.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace zelmar::platform::linux_host {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            // The text is copied because the setenv below may invalidate the pointer getenv
            // returned.
            old_ = old;
        }
        ::setenv(name, value, 1);
    }
    ~ScopedEnvironment() {
        // An empty optional means the variable did not exist before, so it is removed again
        // instead of being left set to empty text.
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(LinuxSystemInfoFolders, ApplicationSupportIsTheUsersDataFolderAndHoldsTheGroupContainers) {
    // Built before the variable changes, so the answers below hold only if the environment is read
    // at call time.
    const LinuxSystemInfo system;
    {
        ScopedEnvironment data("XDG_DATA_HOME", "/data/home");
        EXPECT_EQ(system.applicationSupport(), "/data/home");
        EXPECT_EQ(system.appGroupContainer("group.co.orvento.Zelmar"),
                  std::filesystem::path("/data/home/ZelmarVek/Group Containers/group.co.orvento.Zelmar"));
    }
    ScopedEnvironment relative("XDG_DATA_HOME", "relative/data");
    EXPECT_EQ(system.applicationSupport(), *system.homeDirectory() / ".local" / "share");
}

TEST(LinuxSystemInfoFolders, AGroupIdentifierNeverLeavesTheContainersFolder) {
    const LinuxSystemInfo system;
    // With plain path joining, "/etc" would replace the whole containers path and ".." would climb
    // out of it.
    for (const char* identifier : {"", ".", "..", "group/../../etc", "/etc"}) {
        EXPECT_FALSE(system.appGroupContainer(identifier)) << identifier;
    }
}

} // namespace
} // namespace zelmar::platform::linux_host
