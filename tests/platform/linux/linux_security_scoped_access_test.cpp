/*
 * Checks that access is granted on each start and that starts and stops are tallied under the
 * plain path of the file URL.
 */
#include "platform/linux/linux_security_scoped_access.h"

#include <gtest/gtest.h>

namespace zelmar::platform::linux_host {
namespace {

TEST(LinuxSecurityScopedAccess, AlwaysGrantsAndCountsPerPath) {
    LinuxSecurityScopedAccess access;
    const Url folder = Url::fileURL("/srv/data", DirectoryHint::isDirectory);
    EXPECT_TRUE(access.start(folder));
    EXPECT_TRUE(access.start(folder));
    access.stop(folder);
    EXPECT_EQ(access.counts().startCount("/srv/data"), 2u);
    EXPECT_EQ(access.counts().stopCount("/srv/data"), 1u);
    // Two starts against one stop leave the path listed as unbalanced until the second stop.
    EXPECT_EQ(access.counts().unbalanced(), std::vector<std::string>{"/srv/data"});
    access.stop(folder);
    EXPECT_TRUE(access.counts().unbalanced().empty());
    EXPECT_EQ(access.counts().startCount("/elsewhere"), 0u);
}

} // namespace
} // namespace zelmar::platform::linux_host
