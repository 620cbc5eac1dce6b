/*
 * Runs applyConfinement against fake kernel calls, so that each refusal can be provoked without
 * confining the test process. The fakes take their results from one shared global, whose defaults
 * let every step succeed, and each sets an errno of its own choice. A test sets that global, runs
 * the confinement and compares the whole refusal text, errno included.
 */
#include "docktile/shared/dock_tile_confinement.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace zelmar {
namespace {

// Which call of a fake confinement fails, and how the kernel answers it.
struct Failing {
    int noNewPrivileges = 0;
    int dataLimit = 0;
    int systemCallFilter = 0;
    long version = 6;
    // Only the sign counts: a negative value is returned as the failure, any other makes the fake
    // return a duplicated descriptor instead of this number.
    long ruleset = 9;
    long addRule = 0;
    long restrict = 0;
};

// The fakes read this when they are called, so it must be set before applyConfinement runs.
Failing current;

ConfinementCalls failingCalls() {
    ConfinementCalls calls;
    calls.setNoNewPrivileges = [] {
        errno = EPERM;
        return current.noNewPrivileges;
    };
    calls.limitData = [](std::uint64_t) {
        errno = EPERM;
        return current.dataLimit;
    };
    calls.installSystemCallFilter = [](SystemCallPolicy) {
        errno = EINVAL;
        return current.systemCallFilter;
    };
    calls.createRuleset = [](const void* attributes, std::size_t, std::uint32_t) -> long {
        // A call without attributes is Landlock's version query; one with attributes creates the
        // ruleset. Success hands out a fresh duplicate of standard input, so closing it cannot hit
        // a descriptor that belongs to something else.
        errno = attributes ? EMFILE : EOPNOTSUPP;
        return attributes ? (current.ruleset < 0 ? current.ruleset : ::dup(0)) : current.version;
    };
    calls.addRule = [](int, int, const void*, std::uint32_t) -> long {
        errno = EINVAL;
        return current.addRule;
    };
    calls.restrictSelf = [](int, std::uint32_t) -> long {
        errno = EPERM;
        return current.restrict;
    };
    return calls;
}

TEST(DockTileConfinementTest, ConfinementThatCannotBeEstablishedIsRefusedWithItsReason) {
    struct Case {
        Failing failing;
        std::string refusal;
    };
    const std::string prefix = "Could not confine the Dock tile process: ";
    // Each case breaks one step and leaves the others succeeding. The closing number is the fake's
    // errno as Linux counts it: 1 is EPERM, 22 EINVAL, 24 EMFILE and 95 EOPNOTSUPP.
    const std::vector<Case> cases{
        {{.noNewPrivileges = -1}, prefix + "no new privileges: 1"},
        {{.dataLimit = -1}, prefix + "cannot limit its data: 1"},
        {{.systemCallFilter = -1}, prefix + "the system call filter is unavailable: 22"},
        {{.version = -1}, prefix + "Landlock is unavailable: 95"},
        {{.ruleset = -1}, prefix + "cannot create the Landlock rules: 24"},
        {{.addRule = -1}, prefix + "cannot allow /usr/lib: 22"},
        {{.restrict = -1}, prefix + "cannot enforce the Landlock rules: 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        current = c.failing;
        const auto confined =
            applyConfinement({.readablePaths = {"/usr/lib"}, .dataLimit = std::uint64_t{1} << 30}, failingCalls());
        ASSERT_FALSE(confined);
        EXPECT_EQ(confined.error().description, c.refusal);
    }
    // Back to the defaults, as the last case left a failure behind. A readable path that does not
    // exist must not refuse the confinement.
    current = {};
    EXPECT_TRUE(applyConfinement({.readablePaths = {"/usr/lib", "/no/such/folder"}}, failingCalls()));
}

} // namespace
} // namespace zelmar
