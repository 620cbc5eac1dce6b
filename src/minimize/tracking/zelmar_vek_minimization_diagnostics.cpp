#include "minimize/tracking/zelmar_vek_minimization_diagnostics.h"

#include "foundation/logging/loggers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

namespace zelmar {

namespace {

using Diagnostics = ZelmarVekMinimizationDiagnostics;

constexpr std::array<std::pair<Diagnostics::EndReason, std::string_view>, 9> endReasonNames{{
    {Diagnostics::EndReason::processRemoved, "processRemoved"},
    {Diagnostics::EndReason::processReplaced, "processReplaced"},
    {Diagnostics::EndReason::windowRemoved, "windowRemoved"},
    {Diagnostics::EndReason::monitorStopped, "monitorStopped"},
    {Diagnostics::EndReason::unsupported, "unsupported"},
    {Diagnostics::EndReason::noValue, "noValue"},
    {Diagnostics::EndReason::targetRemoved, "targetRemoved"},
    {Diagnostics::EndReason::targetReplaced, "targetReplaced"},
    {Diagnostics::EndReason::fallbackNotNeeded, "fallbackNotNeeded"},
}};

// Details are built from other applications' values (titles, attribute names); a line stays readable
// however long those are.
constexpr std::size_t maximumDetailsLength = 1024;

Diagnostics::Impact peakOf(const Diagnostics::Impact& lhs, const Diagnostics::Impact& rhs) {
    return {std::max(lhs.retainedWindows, rhs.retainedWindows),
            std::max(lhs.retainedOperations, rhs.retainedOperations),
            std::max(lhs.pendingSubscriptions, rhs.pendingSubscriptions)};
}

} // namespace

std::string Diagnostics::capped(std::string_view text, std::size_t maximumLength) {
    if (text.size() <= maximumLength) {
        return std::string(text);
    }
    std::size_t cut = maximumLength;
    // Never split a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return std::string(text.substr(0, cut)) + "… (" + std::to_string(text.size()) + " bytes)";
}

std::string Diagnostics::Reason::text() const {
    switch (kind) {
    case Kind::axError:
        return "AX error " + std::to_string(code);
    case Kind::applicationRoot:
        return "application root in window list";
    case Kind::applicationRole:
        return "application role in window list";
    case Kind::roleUnavailable:
        return "role unavailable, AX error " + std::to_string(code);
    case Kind::malformedRole:
        return "malformed role";
    case Kind::roleBudgetExceeded:
        return "role validation budget exhausted";
    case Kind::malformedWindowList:
        return "malformed window list";
    case Kind::invalidWindowID:
        return "invalid zero window ID";
    case Kind::malformedGeometry:
        return "malformed geometry";
    case Kind::malformedBoolean:
        return "malformed Boolean attribute";
    case Kind::malformedAttribute:
        return "malformed attribute";
    }
    return {};
}

std::string Diagnostics::Target::text() const {
    const std::string named = std::to_string(window.windowID) + ", windowGeneration=" + window.generation.uuidString();
    switch (kind) {
    case Kind::application:
        return "application";
    case Kind::window:
        return "window " + named;
    case Kind::button:
        return "minimize button for window " + named;
    }
    return {};
}

bool Diagnostics::Target::operator==(const Target& other) const {
    return kind == other.kind && (kind == Kind::application || window == other.window);
}

std::string Diagnostics::Scope::text() const {
    switch (kind) {
    case Kind::membership:
        return "window membership";
    case Kind::nativeIdentity:
        return "native window identity";
    case Kind::initialWindowState:
        return "initial window minimized state";
    case Kind::discoveryTimeout:
        return "discovery messaging timeout";
    case Kind::timeoutConfiguration:
        return "messaging timeout, target=" + target.text();
    case Kind::observer:
        return "observer availability";
    case Kind::registration:
        return "registration " + name + ", target=" + target.text();
    case Kind::attribute:
        return "attribute " + name + ", target=" + target.text();
    case Kind::geometry:
        return "geometry, target=" + target.text();
    }
    return {};
}

std::optional<ZelmarVekMinimizedWindowID> Diagnostics::Scope::window() const {
    switch (kind) {
    case Kind::timeoutConfiguration:
    case Kind::registration:
    case Kind::attribute:
    case Kind::geometry:
        if (target.kind != Target::Kind::application) {
            return target.window;
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

bool Diagnostics::Scope::operator==(const Scope& other) const {
    return kind == other.kind && target == other.target && name == other.name;
}

std::size_t Diagnostics::ScopeHash::operator()(const Scope& scope) const {
    std::size_t hash = std::hash<int>{}(static_cast<int>(scope.kind)) * 31 + std::hash<std::string>{}(scope.name);
    hash = hash * 31 + static_cast<std::size_t>(scope.target.kind);
    if (scope.target.kind != Target::Kind::application) {
        hash = hash * 31 + std::hash<ZelmarVekMinimizedWindowID>{}(scope.target.window);
    }
    return hash;
}

std::string_view Diagnostics::rawValue(EndReason reason) {
    for (const auto& [each, name] : endReasonNames) {
        if (each == reason) {
            return name;
        }
    }
    return {};
}

std::optional<Diagnostics::EndReason> Diagnostics::endReason(std::string_view rawValue) {
    for (const auto& [each, name] : endReasonNames) {
        if (name == rawValue) {
            return each;
        }
    }
    return std::nullopt;
}

const std::vector<Diagnostics::EndReason>& Diagnostics::allEndReasons() {
    static const std::vector<EndReason> all = [] {
        std::vector<EndReason> listed;
        for (const auto& [each, name] : endReasonNames) {
            listed.push_back(each);
        }
        return listed;
    }();
    return all;
}

std::string Diagnostics::Kind::text() const {
    switch (kindCase) {
    case Case::began:
        return "degraded";
    case Case::changed:
        return "degradation changed";
    case Case::recovered:
        return "recovered";
    case Case::cleared:
        return "cleared after authoritative discovery";
    case Case::ended:
        return "ended, reason=" + std::string(rawValue(reason));
    }
    return {};
}

bool Diagnostics::Kind::operator==(const Kind& other) const {
    return kindCase == other.kindCase && (kindCase != Case::ended || reason == other.reason);
}

std::string Diagnostics::Event::line() const {
    std::vector<std::string> causes;
    for (const Reason& reason : failure.reasons) {
        causes.push_back(reason.text());
    }
    std::sort(causes.begin(), causes.end());
    std::string joined;
    for (const std::string& cause : causes) {
        joined += (joined.empty() ? "" : " | ") + cause;
    }
    std::array<char, 32> elapsed{};
    std::snprintf(elapsed.data(), elapsed.size(), "%.3f", duration);
    return "Minimized-window Accessibility: " + kind.text() + ", scope=" + scope.text() +
           ", application=" + application.logDescription() + ", processGeneration=" + generation.uuidString() +
           ", episode=" + episodeID.uuidString() + ", elapsed=" + elapsed.data() +
           " s, occurrences=" + std::to_string(occurrences) + ", suppressed=" + std::to_string(suppressed) +
           ", retainedWindows=" + std::to_string(impact.retainedWindows) +
           ", retainedOperations=" + std::to_string(impact.retainedOperations) +
           ", pendingSubscriptions=" + std::to_string(impact.pendingSubscriptions) +
           ", peakRetainedWindows=" + std::to_string(peakImpact.retainedWindows) +
           ", peakRetainedOperations=" + std::to_string(peakImpact.retainedOperations) + ", causes={" + joined +
           "}, details=" + capped(failure.details, maximumDetailsLength);
}

ZelmarVekMinimizationDiagnostics::ZelmarVekMinimizationDiagnostics(ZelmarVekMinimizationApplication application,
                                                                   Uuid generation, Now now, Emit emit)
    : application_(std::move(application)), generation_(generation), now_(std::move(now)),
      emit_(emit ? std::move(emit) : Emit(&ZelmarVekMinimizationDiagnostics::logEvent)) {}

void ZelmarVekMinimizationDiagnostics::logEvent(const Event& event) {
    if (Loggers::windows.isEnabled(event.level)) {
        Loggers::windows.log(event.level, "%{public}s", event.line());
    }
}

bool ZelmarVekMinimizationDiagnostics::isDueForEscalation(const Episode& episode) const {
    const bool lasted = now_() - episode.startedAt >= escalationSeconds;
    return lasted && (episode.peakImpact.retainedWindows > 0 || episode.peakImpact.retainedOperations > 0);
}

void ZelmarVekMinimizationDiagnostics::record(const Scope& scope, const std::optional<Failure>& failure,
                                              const Impact& impact) {
    if (!failure) {
        end(scope, {Kind::Case::recovered}, impact);
        return;
    }
    const auto found = episodes_.find(scope);
    if (found == episodes_.end()) {
        const Episode episode{Uuid::random(), now_(), 1,      0,
                              *failure,       impact, impact, failure->level != LogLevel::debug};
        episodes_.emplace(scope, episode);
        publish(scope, {Kind::Case::began}, episode);
        return;
    }
    Episode& episode = found->second;
    const bool changed = failure->reasons != episode.failure.reasons || failure->level != episode.failure.level ||
                         !(impact == episode.impact);
    ++episode.occurrences;
    episode.failure = *failure;
    episode.impact = impact;
    episode.peakImpact = peakOf(episode.peakImpact, impact);
    if (!episode.hadNonDebugFailure && isDueForEscalation(episode)) {
        episode.hadNonDebugFailure = true;
        publish(scope, {Kind::Case::changed}, episode);
        return;
    }
    if (failure->level != LogLevel::debug) {
        episode.hadNonDebugFailure = true;
    }
    if (changed) {
        publish(scope, {Kind::Case::changed}, episode);
    } else {
        ++episode.suppressed;
    }
}

void ZelmarVekMinimizationDiagnostics::recordOutcome(const Scope& scope, const Outcome& outcome) {
    switch (outcome.outcomeCase) {
    case Outcome::Case::absent:
        end(scope, Kind::ended(outcome.absence), Impact{});
        return;
    case Outcome::Case::failed:
        record(scope, outcome.failure, Impact{});
        return;
    case Outcome::Case::verified:
        end(scope, {Kind::Case::recovered}, Impact{});
        return;
    case Outcome::Case::unassessed:
        return;
    }
}

void ZelmarVekMinimizationDiagnostics::end(const Scope& scope, const Kind& kind, const std::optional<Impact>& impact) {
    const auto found = episodes_.find(scope);
    if (found == episodes_.end()) {
        return;
    }
    Episode episode = std::move(found->second);
    episodes_.erase(found);
    if (!episode.hadNonDebugFailure) {
        episode.hadNonDebugFailure = isDueForEscalation(episode);
    }
    if (impact) {
        episode.impact = *impact;
    }
    publish(scope, kind, episode);
}

void ZelmarVekMinimizationDiagnostics::endMatching(const std::function<bool(const Scope&)>& matches, const Kind& kind,
                                                   const std::optional<Impact>& impact) {
    std::vector<std::pair<std::string, Scope>> ending;
    for (const auto& [scope, episode] : episodes_) {
        if (matches(scope)) {
            ending.emplace_back(scope.text(), scope);
        }
    }
    std::sort(ending.begin(), ending.end(), [](const auto& lhs, const auto& rhs) { return lhs.first < rhs.first; });
    for (const auto& [text, scope] : ending) {
        end(scope, kind, impact);
    }
}

void ZelmarVekMinimizationDiagnostics::endAll(const Kind& kind, const std::optional<Impact>& impact) {
    endMatching([](const Scope&) { return true; }, kind, impact);
}

void ZelmarVekMinimizationDiagnostics::endWindow(const ZelmarVekMinimizedWindowID& window, const Kind& kind,
                                                 const std::optional<Impact>& impact) {
    endMatching([&window](const Scope& scope) { return scope.window() == window; }, kind, impact);
}

void ZelmarVekMinimizationDiagnostics::endButton(const ZelmarVekMinimizedWindowID& window, const Kind& kind) {
    endMatching(
        [&window](const Scope& scope) {
            return (scope.kind == Scope::Kind::attribute || scope.kind == Scope::Kind::geometry) &&
                   scope.target == Target::buttonOf(window);
        },
        kind, std::nullopt);
}

void ZelmarVekMinimizationDiagnostics::endMissingWindows(
    const std::unordered_set<ZelmarVekMinimizedWindowID>& present) {
    std::vector<std::pair<std::string, ZelmarVekMinimizedWindowID>> missing;
    for (const auto& [scope, episode] : episodes_) {
        const std::optional<ZelmarVekMinimizedWindowID> window = scope.window();
        const bool listed = std::any_of(missing.begin(), missing.end(),
                                        [&window](const auto& each) { return window && each.second == *window; });
        if (window && !present.contains(*window) && !listed) {
            missing.emplace_back(window->generation.uuidString(), *window);
        }
    }
    std::sort(missing.begin(), missing.end(), [](const auto& lhs, const auto& rhs) { return lhs.first < rhs.first; });
    for (const auto& [text, window] : missing) {
        endWindow(window, Kind::ended(EndReason::windowRemoved));
    }
}

void ZelmarVekMinimizationDiagnostics::publish(const Scope& scope, const Kind& kind, const Episode& episode) {
    LogLevel level = LogLevel::debug;
    if (kind.kindCase == Kind::Case::began || kind.kindCase == Kind::Case::changed) {
        level = episode.failure.level;
        if (level == LogLevel::debug && isDueForEscalation(episode)) {
            level = LogLevel::notice;
        }
    } else if (episode.hadNonDebugFailure) {
        level = LogLevel::notice;
    }
    const double elapsed = now_() - episode.startedAt;
    emit_({scope, kind, episode.id, elapsed > 0 ? elapsed : 0, episode.occurrences, episode.suppressed, episode.failure,
           episode.impact, episode.peakImpact, level, application_, generation_});
}

} // namespace zelmar
