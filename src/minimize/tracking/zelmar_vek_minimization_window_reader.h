#pragma once

// ZelmarVekMinimizationWindowReader: how the window monitor reads Accessibility attributes of
// other applications' windows and turns them into one window's observation: its minimized state,
// minimize button, whether it can be minimized, its frame and its button's, its title and, for a
// minimized window, whether it still stands on a Space.
//
// - Every read classifies its result as a diagnostics outcome (absent, failed, verified,
//   unassessed), so the application's diagnostics open, update and close episodes per attribute.
// - Nothing read is taken on trust: values of the wrong type are failures naming the type, frames
//   that are not finite or at most 3 points wide or high are no frames (and no failure either).
// - An answer of "Accessibility disabled" reports the capability failure (once per monitor).
// - It borrows the monitor and runs on the monitor thread only, on elements whose messaging
//   time-out is the observation time-out.

#include "minimize/tracking/zelmar_vek_minimization_accessibility.h"
#include "minimize/tracking/zelmar_vek_minimization_diagnostics.h"
#include "minimize/tracking/zelmar_vek_minimization_discovery.h"
#include "minimize/tracking/zelmar_vek_minimization_timeout_configuration.h"

#include "platform/windows/accessibility.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zelmar {

class ZelmarVekMinimizationWindowReader {
public:
    using Diagnostics = ZelmarVekMinimizationDiagnostics;
    using Outcome = Diagnostics::Outcome;

    template <typename Value> struct Observation {
        std::optional<Value> value;
        Outcome outcome;
    };

    struct RawRead {
        std::optional<platform::AXValue> object;
        platform::AXError error = platform::kAXErrorSuccess;
        Outcome outcome;
    };

    using RoleResult = ZelmarVekMinimizationDiscovery::RoleResult;

    struct Button {
        std::optional<platform::AXElement> button;
        std::optional<platform::AXElement> lastVerifiedButton;
    };

    // What observing the windows of one pass gathers beyond each window's observation.
    struct PassState {
        // Failures to read the minimized state of windows seen for the first time, reported once
        // for the whole pass.
        std::set<Diagnostics::Reason> newWindowReasons;
        LogLevel newWindowLevel = LogLevel::debug;
        // The window server's titles of the application's windows.
        std::map<platform::WindowNumber, std::string> windowListNames;
        std::unordered_map<ZelmarVekMinimizedWindowID, bool> minimizedStates;
    };

    explicit ZelmarVekMinimizationWindowReader(ZelmarVekMinimizationAccessibility& monitor) : monitor_(monitor) {}

    RawRead readAttribute(const platform::AXElement& element, std::string_view name,
                          const std::optional<Diagnostics::Target>& target, bool absenceAllowed);
    static Observation<bool> decodeBoolean(const RawRead& read, std::string_view name, bool absenceAllowed);
    static Observation<std::string> decodeTitle(const RawRead& read);
    Button verifyMinimizeButton(const RawRead& read, const std::optional<platform::AXElement>& lastVerifiedButton,
                                const ZelmarVekMinimizedWindowID& window);
    Observation<Rect> readFrame(const platform::AXElement& element, const Diagnostics::Target& target);
    RoleResult readRole(const platform::AXElement& element, float timeout,
                        ZelmarVekMinimizationTimeoutConfiguration& configuration);
    // Reads one window of `pid` and stores its observation; answers the identity it is tracked
    // under, which has no observation when its minimized state could not be read.
    ZelmarVekMinimizedWindowID observeWindow(const platform::AXElement& element, platform::WindowNumber number,
                                             platform::Pid pid, PassState& pass);

    // Whether the application is hidden; none when it cannot be told. Without an answer from
    // Accessibility, the running application's record tells, when it is the same process.
    std::optional<bool>
    readApplicationHidden(const ZelmarVekMinimizationAccessibility::ApplicationObservation& observation);
    std::optional<bool> runningApplicationHidden(const ZelmarVekMinimizationApplication& application) const;
    // The window server's number of a window element, within the observation time-out.
    std::pair<platform::AXError, platform::WindowNumber>
    queryNativeWindowID(const platform::AXElement& element, ZelmarVekMinimizationTimeoutConfiguration& configuration);
    // Keeps a discovery entry's identity result, with evidence for the first two failed ones.
    void recordIdentityResult(const ZelmarVekMinimizationDiscovery::Entry& entry,
                              const std::optional<ZelmarVekMinimizationDiscovery::IdentityResult>& result,
                              ZelmarVekMinimizationDiscovery::Evidence& evidence,
                              const std::vector<ZelmarVekMinimizationDiscovery::Entry>& entries,
                              const std::unordered_map<ZelmarVekMinimizedWindowID, platform::AXElement>& knownWindows);
    static std::optional<std::string> identityEvidence(const ZelmarVekMinimizationDiscovery::Entry& entry,
                                                       std::optional<std::size_t> position,
                                                       const ZelmarVekMinimizationDiscovery::IdentityResult& result,
                                                       std::vector<platform::WindowNumber> retainedIDs);
    void windowListNames(const std::vector<platform::WindowNumber>& numbers, platform::Pid pid, PassState& pass) const;

    // "Reading AXTitle, observation timeout 0.05 s".
    static std::string timeoutDetails(std::string_view name);
    // The type of a value as a log line names it: the system's type identifier, or "nil".
    static std::string typeText(const std::optional<platform::AXValue>& value);
    static bool isValidFrame(const Rect& frame);

private:
    Diagnostics* diagnosticsOf(platform::Pid pid) const;
    Observation<Rect> decodeGeometry(const RawRead& position, const platform::AXElement& element,
                                     const Diagnostics::Target& target);
    bool readMinimizedSettable(const platform::AXElement& element, const ZelmarVekMinimizedWindowID& window);

    ZelmarVekMinimizationAccessibility& monitor_;
};

} // namespace zelmar
