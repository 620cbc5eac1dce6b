#include "platform/files/security_scoped_resource_access.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace zelmar {
namespace {

struct AccessLog {
    bool grants = true;
    std::vector<std::string> calls;

    SecurityScopedResourceAccess access() {
        return {[this](const Url& url) {
                    calls.push_back("start " + url.path());
                    return grants;
                },
                [this](const Url& url) { calls.push_back("stop " + url.path()); }};
    }
};

const Url kFolder = Url::fileURL("/Volumes/Data/Folder", DirectoryHint::isDirectory);

TEST(SecurityScopedResourceAccessLease, AClaimIsGivenBackExactlyOnce) {
    AccessLog log;
    {
        auto lease = SecurityScopedResourceAccessLease::make(log.access(), kFolder);
        EXPECT_TRUE(lease->isActive());
        lease->end();
        lease->end();
        EXPECT_FALSE(lease->isActive());
    }
    EXPECT_EQ(log.calls, (std::vector<std::string>{"start /Volumes/Data/Folder", "stop /Volumes/Data/Folder"}));

    log.calls.clear();
    auto released = SecurityScopedResourceAccessLease::make(log.access(), kFolder);
    auto holder = released;
    released.reset();
    EXPECT_EQ(log.calls.size(), 1u) << "another holder keeps the claim";
    holder.reset();
    EXPECT_EQ(log.calls.back(), "stop /Volumes/Data/Folder");
}

TEST(SecurityScopedResourceAccessLease, ARefusedClaimIsNeverGivenBack) {
    AccessLog log;
    log.grants = false;
    auto lease = SecurityScopedResourceAccessLease::make(log.access(), kFolder);
    EXPECT_FALSE(lease->isActive());
    lease->end();
    lease.reset();
    EXPECT_EQ(log.calls, std::vector<std::string>{"start /Volumes/Data/Folder"});
}

TEST(SecurityScopedResourceAccessLease, LeasesOnOneLocationAreIndependent) {
    AccessLog log;
    auto first = SecurityScopedResourceAccessLease::make(log.access(), kFolder);
    auto second = SecurityScopedResourceAccessLease::make(log.access(), kFolder);
    first->end();
    EXPECT_TRUE(second->isActive());
    second.reset();
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "stop /Volumes/Data/Folder"), 2);
}

TEST(SecurityScopedResourceAccess, WhileAccessingGivesAClaimBackHoweverTheOperationEnds) {
    AccessLog log;
    int runs = 0;
    log.access().whileAccessing(kFolder, [&] { ++runs; });
    EXPECT_THROW(log.access().whileAccessing(kFolder, [] { throw std::runtime_error("unreadable"); }),
                 std::runtime_error);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"start /Volumes/Data/Folder", "stop /Volumes/Data/Folder",
                                                   "start /Volumes/Data/Folder", "stop /Volumes/Data/Folder"}));

    log.calls.clear();
    log.grants = false;
    EXPECT_THROW(log.access().whileAccessing(kFolder, [] { throw std::runtime_error("unreadable"); }),
                 std::runtime_error);
    EXPECT_EQ(log.calls, std::vector<std::string>{"start /Volumes/Data/Folder"}) << "a refused claim is not given back";
}

} // namespace
} // namespace zelmar
