#pragma once

// ZelmarVekMinimizationDiscovery: the window discovery pass of one refresh. Given the classified
// entries of an application's window list and the windows already known, it queries the native
// number of every element that proved to be a window, has those windows observed, forgets the
// known windows it did not find again, and says what it decided.
//
// - Two conditions keep every known window: a list that cannot be trusted (a role not read, the
//   application itself or an element of the application role among its windows), and an
//   application that is hidden or whose hidden state cannot be read.
// - Every native number of 0, with no failed query and no window resolved, judges the identity
//   facility malformed for the application.
// - `report` turns the pass's evidence into the application's diagnostics in four scopes:
//   window membership, native identity, discovery time-outs and the initial minimized state.
// - It touches neither Accessibility nor the monitor's tables itself: the refresh pass hands it
//   the operations, all on the monitor thread.

#include "minimize/tracking/zelmar_vek_minimization_diagnostics.h"
#include "minimize/tracking/zelmar_vek_minimization_timeout_configuration.h"

#include "platform/windows/accessibility.h"

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zelmar {

struct ZelmarVekMinimizationDiscovery {
    struct RoleResult {
        enum class Kind { value, unavailable, malformed, budgetExceeded };
        Kind kind = Kind::malformed;
        std::string role;
        platform::AXError error = platform::kAXErrorSuccess;

        static RoleResult value(std::string role) { return {Kind::value, std::move(role), 0}; }
        static RoleResult unavailable(platform::AXError error) { return {Kind::unavailable, {}, error}; }
    };

    struct Entry {
        platform::AXElement element;
        bool isApplicationRoot = false;
        RoleResult role;

        bool isWindowCandidate() const;
        bool isUnverified() const;
    };

    struct IdentityResult {
        enum class Kind { valid, unavailable, malformed };
        Kind kind = Kind::valid;
        platform::WindowNumber number = 0;
        platform::AXError error = platform::kAXErrorSuccess;
    };

    struct Outcome {
        bool removesMissingWindows = false;
        bool malformedCapability = false;
        std::unordered_set<ZelmarVekMinimizedWindowID> retainedWindows;
    };

    struct Operations {
        std::function<void(const Entry&, const std::optional<IdentityResult>&)> recordIdentityResult;
        std::function<std::pair<platform::AXError, platform::WindowNumber>(const platform::AXElement&)>
            queryNativeWindowID;
        std::function<void(const std::vector<platform::WindowNumber>&)> windowListNames;
        std::function<ZelmarVekMinimizedWindowID(const platform::AXElement&, platform::WindowNumber)> observeWindow;
        std::function<std::optional<bool>()> readApplicationHidden;
        std::function<void(const ZelmarVekMinimizedWindowID&)> forgetWindow;
    };

    // What the refresh pass gathered for the report.
    struct Evidence {
        std::vector<IdentityResult> identityResults;
        std::vector<std::string> candidateDescriptions;
        std::optional<ZelmarVekMinimizationDiagnostics::Failure> initialWindowState;
        ZelmarVekMinimizationTimeoutConfiguration timeouts;
    };

    bool hasUnavailableIdentity = false;
    bool hasMalformedIdentity = false;
    bool hasUnverifiedWindowElements = false;

    Outcome reconcile(const std::vector<Entry>& entries,
                      const std::unordered_map<ZelmarVekMinimizedWindowID, platform::AXElement>& knownWindows,
                      const Operations& operations);

    static void report(ZelmarVekMinimizationDiagnostics& diagnostics, const std::vector<Entry>& entries,
                       const Evidence& evidence, const Outcome& outcome,
                       const std::unordered_set<ZelmarVekMinimizedWindowID>& pendingOperations);
};

} // namespace zelmar
