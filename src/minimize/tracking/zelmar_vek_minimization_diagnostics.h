#pragma once

// ZelmarVekMinimizationDiagnostics: turns the Accessibility failures of one tracked application into
// a few log lines. Failures are grouped per scope (one kind of problem: the window list, one
// attribute of one window, …) into episodes: a line when a problem begins, one each time its causes,
// level or impact change, and one when it ends; identical repeats are counted, not written.
//
// - A problem reported at debug level is raised to the default level once it has lasted 60 s while
//   the monitor still holds windows or operations for the application (its peak impact).
// - Ending a scope that has no episode, or reporting success for it, writes nothing.
// - Only the monitor thread reaches an instance; the sink runs synchronously there. A line is
//   composed only when an event is published and, with the default sink, only when the log would
//   take its level.

#include "minimize/tracking/zelmar_vek_minimization_records.h"

#include "platform/windows/accessibility.h"

#include "foundation/logging/log_sink.h"
#include "foundation/uuid.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zelmar {

class ZelmarVekMinimizationDiagnostics {
public:
    struct Reason {
        enum class Kind {
            axError,
            applicationRoot,
            applicationRole,
            roleUnavailable,
            malformedRole,
            roleBudgetExceeded,
            malformedWindowList,
            invalidWindowID,
            malformedGeometry,
            malformedBoolean,
            malformedAttribute,
        };
        Kind kind = Kind::axError;
        // For `axError` and `roleUnavailable`.
        platform::AXError code = 0;

        std::string text() const;
        auto operator<=>(const Reason&) const = default;
    };

    struct Failure {
        std::set<Reason> reasons;
        LogLevel level = LogLevel::debug;
        std::string details;

        bool operator==(const Failure&) const = default;
    };

    struct Impact {
        std::int64_t retainedWindows = 0;
        std::int64_t retainedOperations = 0;
        std::int64_t pendingSubscriptions = 0;

        bool operator==(const Impact&) const = default;
    };

    // What a scope is about: the application, one window, or one window's minimize button.
    struct Target {
        enum class Kind { application, window, button };
        Kind kind = Kind::application;
        ZelmarVekMinimizedWindowID window;

        static Target application() { return {}; }
        static Target windowOf(ZelmarVekMinimizedWindowID window) { return {Kind::window, std::move(window)}; }
        static Target buttonOf(ZelmarVekMinimizedWindowID window) { return {Kind::button, std::move(window)}; }
        std::string text() const;
        bool operator==(const Target& other) const;
    };

    struct Scope {
        enum class Kind {
            membership,
            nativeIdentity,
            initialWindowState,
            discoveryTimeout,
            timeoutConfiguration,
            observer,
            // The target is the application or a window, as a registration's target is.
            registration,
            attribute,
            geometry,
        };
        Kind kind = Kind::membership;
        Target target;
        // The notification of `registration`, the attribute of `attribute`.
        std::string name;

        static Scope of(Kind kind) { return {kind, {}, {}}; }
        static Scope timeoutConfiguration(Target target) { return {Kind::timeoutConfiguration, target, {}}; }
        static Scope registration(Target target, std::string notification) {
            return {Kind::registration, target, std::move(notification)};
        }
        static Scope attribute(Target target, std::string attribute) {
            return {Kind::attribute, target, std::move(attribute)};
        }
        static Scope geometry(Target target) { return {Kind::geometry, target, {}}; }

        std::string text() const;
        // The window the scope names, if any.
        std::optional<ZelmarVekMinimizedWindowID> window() const;
        bool operator==(const Scope& other) const;
    };

    enum class EndReason {
        processRemoved,
        processReplaced,
        windowRemoved,
        monitorStopped,
        unsupported,
        noValue,
        targetRemoved,
        targetReplaced,
        fallbackNotNeeded,
    };
    static std::string_view rawValue(EndReason reason);
    static std::optional<EndReason> endReason(std::string_view rawValue);
    static const std::vector<EndReason>& allEndReasons();

    struct Kind {
        enum class Case { began, changed, recovered, cleared, ended };
        Case kindCase = Case::began;
        EndReason reason = EndReason::processRemoved;

        static Kind ended(EndReason reason) { return {Case::ended, reason}; }
        std::string text() const;
        bool operator==(const Kind& other) const;
    };

    struct Outcome {
        enum class Case { absent, failed, verified, unassessed };
        Case outcomeCase = Case::unassessed;
        EndReason absence = EndReason::unsupported;
        Failure failure;

        static Outcome absent(EndReason reason) { return {Case::absent, reason, {}}; }
        static Outcome failed(Failure failure) { return {Case::failed, EndReason::unsupported, std::move(failure)}; }
        static Outcome verified() { return {Case::verified, EndReason::unsupported, {}}; }
        static Outcome unassessed() { return {}; }
    };

    struct Episode {
        Uuid id;
        double startedAt = 0;
        std::int64_t occurrences = 0;
        std::int64_t suppressed = 0;
        Failure failure;
        Impact impact;
        Impact peakImpact;
        bool hadNonDebugFailure = false;
    };

    struct Event {
        Scope scope;
        Kind kind;
        Uuid episodeID;
        double duration = 0;
        std::int64_t occurrences = 0;
        std::int64_t suppressed = 0;
        Failure failure;
        Impact impact;
        Impact peakImpact;
        LogLevel level = LogLevel::debug;
        ZelmarVekMinimizationApplication application;
        Uuid generation;

        // The log line of the event.
        std::string line() const;
    };

    // Seconds on a monotonic clock.
    using Now = std::function<double()>;
    using Emit = std::function<void(const Event&)>;

    static constexpr double escalationSeconds = 60;

    // Another application's text cut to a readable length for a log line, never inside a
    // character.
    static std::string capped(std::string_view text, std::size_t maximumLength);

    // Without a sink, events go to the windows log.
    ZelmarVekMinimizationDiagnostics(ZelmarVekMinimizationApplication application, Uuid generation, Now now,
                                     Emit emit = {});

    void record(const Scope& scope, const std::optional<Failure>& failure, const Impact& impact);
    void recordOutcome(const Scope& scope, const Outcome& outcome);
    void end(const Scope& scope, const Kind& kind, const std::optional<Impact>& impact = std::nullopt);
    void endAll(const Kind& kind, const std::optional<Impact>& impact = std::nullopt);
    void endWindow(const ZelmarVekMinimizedWindowID& window, const Kind& kind,
                   const std::optional<Impact>& impact = std::nullopt);
    void endButton(const ZelmarVekMinimizedWindowID& window, const Kind& kind);
    void endMissingWindows(const std::unordered_set<ZelmarVekMinimizedWindowID>& present);

    bool hasEpisode(const Scope& scope) const { return episodes_.contains(scope); }

private:
    struct ScopeHash {
        std::size_t operator()(const Scope& scope) const;
    };

    static void logEvent(const Event& event);
    bool isDueForEscalation(const Episode& episode) const;
    void endMatching(const std::function<bool(const Scope&)>& matches, const Kind& kind,
                     const std::optional<Impact>& impact);
    void publish(const Scope& scope, const Kind& kind, const Episode& episode);

    const ZelmarVekMinimizationApplication application_;
    const Uuid generation_;
    const Now now_;
    const Emit emit_;
    std::unordered_map<Scope, Episode, ScopeHash> episodes_;
};

} // namespace zelmar
