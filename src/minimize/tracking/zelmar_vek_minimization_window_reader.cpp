#include "minimize/tracking/zelmar_vek_minimization_window_reader.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <variant>

namespace zelmar {

namespace {

using Diagnostics = ZelmarVekMinimizationDiagnostics;
using Outcome = Diagnostics::Outcome;
using Reason = Diagnostics::Reason;
using platform::AXError;

LogLevel levelOf(AXError error) {
    return isExpectedAXError(error) ? LogLevel::debug : LogLevel::error;
}

Outcome axFailure(AXError error, std::string details) {
    return Outcome::failed({{{Reason::Kind::axError, error}}, levelOf(error), std::move(details)});
}

Outcome malformed(Reason::Kind reason, std::string details) {
    return Outcome::failed({{{reason}}, LogLevel::error, std::move(details)});
}

// The absence an error stands for, where absence is allowed.
std::optional<Diagnostics::EndReason> absenceOf(AXError error) {
    if (error == platform::kAXErrorNoValue) {
        return Diagnostics::EndReason::noValue;
    }
    if (error == platform::kAXErrorAttributeUnsupported) {
        return Diagnostics::EndReason::unsupported;
    }
    return std::nullopt;
}

template <typename Value> const Value* valueOf(const std::optional<platform::AXValue>& object) {
    return object ? std::get_if<Value>(&*object) : nullptr;
}

bool isGeometry(const std::optional<platform::AXValue>& object) {
    return valueOf<Point>(object) || valueOf<Size>(object) || valueOf<Rect>(object);
}

// A role is another application's text; evidence keeps a readable part of it.
constexpr std::size_t maximumRoleLength = 64;

} // namespace

std::string ZelmarVekMinimizationWindowReader::timeoutDetails(std::string_view name) {
    return "Reading " + std::string(name) + ", observation timeout " + shortestDecimal(observationTimeout) + " s";
}

std::string ZelmarVekMinimizationWindowReader::typeText(const std::optional<platform::AXValue>& value) {
    if (!value) {
        return "nil";
    }
    // The identifiers the system gives these kinds of values: string, number, Boolean, array, URL,
    // and its Accessibility element and geometry value types.
    const unsigned long identifier = std::visit(
        [](const auto& held) -> unsigned long {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, std::string>) {
                return 7;
            } else if constexpr (std::is_same_v<Held, bool>) {
                return 21;
            } else if constexpr (std::is_same_v<Held, std::int64_t> || std::is_same_v<Held, double>) {
                return 22;
            } else if constexpr (std::is_same_v<Held, std::vector<platform::AXElement>>) {
                return 19;
            } else if constexpr (std::is_same_v<Held, platform::AXURL>) {
                return 29;
            } else if constexpr (std::is_same_v<Held, platform::AXElement>) {
                return 440;
            } else {
                return 441;
            }
        },
        *value);
    return std::to_string(identifier);
}

bool ZelmarVekMinimizationWindowReader::isValidFrame(const Rect& frame) {
    return std::isfinite(frame.origin.x) && std::isfinite(frame.origin.y) && std::isfinite(frame.size.width) &&
           std::isfinite(frame.size.height) && frame.size.width > 3 && frame.size.height > 3;
}

Diagnostics* ZelmarVekMinimizationWindowReader::diagnosticsOf(platform::Pid pid) const {
    const auto found = monitor_.applications().find(pid);
    return found == monitor_.applications().end() ? nullptr : found->second.diagnostics.get();
}

ZelmarVekMinimizationWindowReader::RawRead
ZelmarVekMinimizationWindowReader::readAttribute(const platform::AXElement& element, std::string_view name,
                                                 const std::optional<Diagnostics::Target>& target,
                                                 bool absenceAllowed) {
    platform::AXAttributeResult result = monitor_.accessibility().copyAttribute(element, name);
    RawRead read;
    read.error = result.error;
    if (result.error == platform::kAXErrorSuccess) {
        read.object = std::move(result.value);
        read.outcome = Outcome::verified();
    } else {
        if (result.error == platform::kAXErrorAPIDisabled) {
            monitor_.reportCapabilityFailure(ZelmarVekMinimizationAccessibility::accessibilityLost);
        }
        const std::optional<Diagnostics::EndReason> absence = absenceOf(result.error);
        read.outcome =
            absenceAllowed && absence ? Outcome::absent(*absence) : axFailure(result.error, timeoutDetails(name));
    }
    if (target) {
        if (Diagnostics* diagnostics = diagnosticsOf(element.pid)) {
            diagnostics->recordOutcome(Diagnostics::Scope::attribute(*target, std::string(name)), read.outcome);
        }
    }
    return read;
}

ZelmarVekMinimizationWindowReader::Observation<bool>
ZelmarVekMinimizationWindowReader::decodeBoolean(const RawRead& read, std::string_view name, bool absenceAllowed) {
    if (read.error != platform::kAXErrorSuccess) {
        const std::optional<Diagnostics::EndReason> absence = absenceOf(read.error);
        if (absenceAllowed && absence) {
            return {std::nullopt, Outcome::absent(*absence)};
        }
        return {std::nullopt, axFailure(read.error, timeoutDetails(name))};
    }
    if (const bool* value = valueOf<bool>(read.object)) {
        return {*value, Outcome::verified()};
    }
    return {std::nullopt, malformed(Reason::Kind::malformedBoolean, "Reading " + std::string(name) +
                                                                        " returned a malformed Boolean, CF type " +
                                                                        typeText(read.object))};
}

ZelmarVekMinimizationWindowReader::Observation<std::string>
ZelmarVekMinimizationWindowReader::decodeTitle(const RawRead& read) {
    if (read.error != platform::kAXErrorSuccess) {
        if (const std::optional<Diagnostics::EndReason> absence = absenceOf(read.error)) {
            return {std::nullopt, Outcome::absent(*absence)};
        }
        return {std::nullopt, axFailure(read.error, timeoutDetails(platform::kAXTitleAttribute))};
    }
    if (const std::string* title = valueOf<std::string>(read.object)) {
        return {*title, Outcome::verified()};
    }
    return {std::nullopt, malformed(Reason::Kind::malformedAttribute,
                                    "Reading AXTitle returned a malformed string, CF type " + typeText(read.object))};
}

ZelmarVekMinimizationWindowReader::Button
ZelmarVekMinimizationWindowReader::verifyMinimizeButton(const RawRead& read,
                                                        const std::optional<platform::AXElement>& lastVerifiedButton,
                                                        const ZelmarVekMinimizedWindowID& window) {
    Diagnostics* diagnostics = diagnosticsOf(window.processIdentifier);
    const Diagnostics::Scope scope = Diagnostics::Scope::attribute(Diagnostics::Target::windowOf(window),
                                                                   std::string(platform::kAXMinimizeButtonAttribute));
    const auto recordFailure = [&](const Outcome& outcome) {
        if (diagnostics) {
            diagnostics->record(scope, outcome.failure, {});
        }
    };
    if (read.error != platform::kAXErrorSuccess) {
        if (const std::optional<Diagnostics::EndReason> absence = absenceOf(read.error)) {
            if (diagnostics) {
                diagnostics->end(scope, Diagnostics::Kind::ended(*absence));
                diagnostics->endButton(window, Diagnostics::Kind::ended(Diagnostics::EndReason::targetRemoved));
            }
            return {};
        }
        recordFailure(axFailure(read.error, timeoutDetails(platform::kAXMinimizeButtonAttribute)));
        return {std::nullopt, lastVerifiedButton};
    }
    if (const platform::AXElement* button = valueOf<platform::AXElement>(read.object)) {
        if (diagnostics) {
            if (lastVerifiedButton && !(*lastVerifiedButton == *button)) {
                diagnostics->endButton(window, Diagnostics::Kind::ended(Diagnostics::EndReason::targetReplaced));
            }
            diagnostics->end(scope, {Diagnostics::Kind::Case::recovered});
        }
        return {*button, *button};
    }
    recordFailure(malformed(Reason::Kind::malformedAttribute,
                            "Reading AXMinimizeButton returned a malformed element, CF type " + typeText(read.object)));
    return {std::nullopt, lastVerifiedButton};
}

ZelmarVekMinimizationWindowReader::Observation<Rect>
ZelmarVekMinimizationWindowReader::decodeGeometry(const RawRead& position, const platform::AXElement& element,
                                                  const Diagnostics::Target& target) {
    using Case = Outcome::Case;
    if (position.outcome.outcomeCase == Case::absent) {
        return {std::nullopt, position.outcome};
    }
    if (position.outcome.outcomeCase != Case::verified) {
        return {std::nullopt, Outcome::unassessed()};
    }
    if (!isGeometry(position.object)) {
        return {std::nullopt, malformed(Reason::Kind::malformedGeometry, "AXPosition did not contain an AXValue")};
    }
    const RawRead size = readAttribute(element, platform::kAXSizeAttribute, target, true);
    if (size.outcome.outcomeCase == Case::absent) {
        return {std::nullopt, size.outcome};
    }
    if (size.outcome.outcomeCase != Case::verified) {
        return {std::nullopt, Outcome::unassessed()};
    }
    if (!isGeometry(size.object)) {
        return {std::nullopt, malformed(Reason::Kind::malformedGeometry, "AXSize did not contain an AXValue")};
    }
    const Point* origin = valueOf<Point>(position.object);
    const Size* extent = valueOf<Size>(size.object);
    if (!origin || !extent) {
        return {std::nullopt, malformed(Reason::Kind::malformedGeometry, "Decoding AX geometry failed")};
    }
    const Rect frame(*origin, *extent);
    return {isValidFrame(frame) ? std::optional<Rect>(frame) : std::nullopt, Outcome::verified()};
}

ZelmarVekMinimizationWindowReader::Observation<Rect>
ZelmarVekMinimizationWindowReader::readFrame(const platform::AXElement& element, const Diagnostics::Target& target) {
    const RawRead position = readAttribute(element, platform::kAXPositionAttribute, target, true);
    Observation<Rect> frame = decodeGeometry(position, element, target);
    if (Diagnostics* diagnostics = diagnosticsOf(element.pid)) {
        diagnostics->recordOutcome(Diagnostics::Scope::geometry(target), frame.outcome);
    }
    return frame;
}

ZelmarVekMinimizationWindowReader::RoleResult
ZelmarVekMinimizationWindowReader::readRole(const platform::AXElement& element, float timeout,
                                            ZelmarVekMinimizationTimeoutConfiguration& configuration) {
    platform::Accessibility& accessibility = monitor_.accessibility();
    configuration.record(accessibility.setMessagingTimeout(element, timeout), timeout);
    const platform::AXAttributeResult read = accessibility.copyAttribute(element, platform::kAXRoleAttribute);
    RoleResult result;
    if (read.error != platform::kAXErrorSuccess) {
        result = RoleResult::unavailable(read.error);
    } else if (const std::string* role = valueOf<std::string>(read.value)) {
        result = RoleResult::value(*role);
    }
    configuration.record(accessibility.setMessagingTimeout(element, observationTimeout), observationTimeout);
    return result;
}

bool ZelmarVekMinimizationWindowReader::readMinimizedSettable(const platform::AXElement& element,
                                                              const ZelmarVekMinimizedWindowID& window) {
    const platform::AXSettableResult settable =
        monitor_.accessibility().isAttributeSettable(element, platform::kAXMinimizedAttribute);
    Outcome outcome = Outcome::verified();
    if (settable.error != platform::kAXErrorSuccess) {
        if (settable.error == platform::kAXErrorAPIDisabled) {
            monitor_.reportCapabilityFailure(ZelmarVekMinimizationAccessibility::accessibilityLost);
        }
        const std::optional<Diagnostics::EndReason> absence = absenceOf(settable.error);
        outcome =
            absence ? Outcome::absent(*absence) : axFailure(settable.error, "Reading whether AXMinimized is settable");
    }
    if (Diagnostics* diagnostics = diagnosticsOf(window.processIdentifier)) {
        diagnostics->recordOutcome(
            Diagnostics::Scope::attribute(Diagnostics::Target::windowOf(window), "AXMinimizedSettable"), outcome);
    }
    return settable.error == platform::kAXErrorSuccess && settable.settable;
}

ZelmarVekMinimizedWindowID ZelmarVekMinimizationWindowReader::observeWindow(const platform::AXElement& element,
                                                                            platform::WindowNumber number,
                                                                            platform::Pid pid, PassState& pass) {
    const auto application = monitor_.applications().find(pid);
    const ZelmarVekMinimizationApplication record = application == monitor_.applications().end()
                                                        ? ZelmarVekMinimizationApplication{pid, {}, {}, {}, {}}
                                                        : application->second.application;
    const ZelmarVekMinimizationAccessibility::WindowObservation* existing = nullptr;
    ZelmarVekMinimizedWindowID window{pid, record.launchDate, number, Uuid::random()};
    for (const auto& [id, observation] : monitor_.windows()) {
        if (id.processIdentifier == pid && id.windowID == number && observation.element == element) {
            existing = &observation;
            window = id;
            break;
        }
    }
    Diagnostics* diagnostics = diagnosticsOf(pid);
    const Diagnostics::Target windowTarget = Diagnostics::Target::windowOf(window);

    const Observation<bool> minimized =
        decodeBoolean(readAttribute(element, platform::kAXMinimizedAttribute, std::nullopt, false),
                      platform::kAXMinimizedAttribute, false);
    if (!existing && minimized.outcome.outcomeCase == Outcome::Case::failed) {
        pass.newWindowReasons.insert(minimized.outcome.failure.reasons.begin(),
                                     minimized.outcome.failure.reasons.end());
        if (minimized.outcome.failure.level == LogLevel::error) {
            pass.newWindowLevel = LogLevel::error;
        }
    } else if (existing && diagnostics) {
        diagnostics->recordOutcome(Diagnostics::Scope::attribute(windowTarget, "AXMinimized"), minimized.outcome);
    }
    if (!minimized.value) {
        return window;
    }

    const Button button =
        verifyMinimizeButton(readAttribute(element, platform::kAXMinimizeButtonAttribute, std::nullopt, true),
                             existing ? existing->lastVerifiedButton : std::nullopt, window);
    const bool settable = readMinimizedSettable(element, window);
    bool enabled = false;
    if (button.button) {
        const Observation<bool> read =
            decodeBoolean(readAttribute(*button.button, platform::kAXEnabledAttribute, std::nullopt, true),
                          platform::kAXEnabledAttribute, true);
        if (diagnostics) {
            diagnostics->recordOutcome(
                Diagnostics::Scope::attribute(Diagnostics::Target::buttonOf(window), "AXEnabled"), read.outcome);
        }
        enabled = read.value == true;
    }
    std::optional<Rect> frame = readFrame(element, windowTarget).value;
    if (!frame && existing) {
        frame = existing->snapshot.frame;
    }
    std::string title = existing ? existing->snapshot.title : std::string();
    const Diagnostics::Scope titleScope = Diagnostics::Scope::attribute(windowTarget, "AXTitle");
    if (const auto named = pass.windowListNames.find(number); named != pass.windowListNames.end()) {
        title = named->second;
        if (diagnostics) {
            diagnostics->end(titleScope, Diagnostics::Kind::ended(Diagnostics::EndReason::fallbackNotNeeded));
        }
    } else {
        Observation<std::string> read =
            decodeTitle(readAttribute(element, platform::kAXTitleAttribute, std::nullopt, true));
        if (diagnostics) {
            diagnostics->recordOutcome(titleScope, read.outcome);
        }
        if (read.value) {
            title = std::move(*read.value);
        }
    }

    ZelmarVekMinimizationAccessibility::WindowObservation observation;
    observation.element = element;
    observation.button = button.button;
    observation.lastVerifiedButton = button.lastVerifiedButton;
    observation.hasAssignedSpace = *minimized.value ? monitor_.windowHasAssignedSpace(number) : std::nullopt;
    observation.snapshot = {window,
                            record,
                            std::move(title),
                            frame,
                            *minimized.value,
                            settable && !*minimized.value && enabled,
                            button.button ? readFrame(*button.button, Diagnostics::Target::buttonOf(window)).value
                                          : std::nullopt};
    monitor_.setWindowObservation(std::move(observation), window);
    pass.minimizedStates[window] = *minimized.value;
    return window;
}

std::optional<bool> ZelmarVekMinimizationWindowReader::readApplicationHidden(
    const ZelmarVekMinimizationAccessibility::ApplicationObservation& observation) {
    const RawRead read = readAttribute(observation.element, platform::kAXHiddenAttribute, std::nullopt, false);
    const Observation<bool> hidden = decodeBoolean(read, platform::kAXHiddenAttribute, false);
    if (observation.diagnostics) {
        observation.diagnostics->recordOutcome(
            Diagnostics::Scope::attribute(Diagnostics::Target::application(), "AXHidden"), hidden.outcome);
    }
    switch (read.error) {
    case platform::kAXErrorSuccess:
        return hidden.value;
    case platform::kAXErrorNoValue:
    case platform::kAXErrorNotImplemented:
    case platform::kAXErrorAttributeUnsupported:
        return runningApplicationHidden(observation.application);
    default:
        return std::nullopt;
    }
}

std::optional<bool>
ZelmarVekMinimizationWindowReader::runningApplicationHidden(const ZelmarVekMinimizationApplication& application) const {
    if (!application.launchDate) {
        return std::nullopt;
    }
    const platform::RunningApplicationRef running = monitor_.runningApplication(application.pid);
    // A reused process identifier is another process.
    if (!running || running->launchDate != application.launchDate || running->isTerminated ||
        running->processIdentifier != application.pid) {
        return std::nullopt;
    }
    return running->isHidden;
}

std::pair<platform::AXError, platform::WindowNumber>
ZelmarVekMinimizationWindowReader::queryNativeWindowID(const platform::AXElement& element,
                                                       ZelmarVekMinimizationTimeoutConfiguration& configuration) {
    platform::Accessibility& accessibility = monitor_.accessibility();
    configuration.record(accessibility.setMessagingTimeout(element, observationTimeout), observationTimeout);
    if (!monitor_.identityBridge()) {
        return {platform::kAXErrorNotImplemented, 0};
    }
    const platform::AXWindowNumberResult result = accessibility.windowNumber(element);
    return {result.error, result.error == platform::kAXErrorSuccess ? result.number : 0};
}

void ZelmarVekMinimizationWindowReader::recordIdentityResult(
    const ZelmarVekMinimizationDiscovery::Entry& entry,
    const std::optional<ZelmarVekMinimizationDiscovery::IdentityResult>& result,
    ZelmarVekMinimizationDiscovery::Evidence& evidence,
    const std::vector<ZelmarVekMinimizationDiscovery::Entry>& entries,
    const std::unordered_map<ZelmarVekMinimizedWindowID, platform::AXElement>& knownWindows) {
    using IdentityKind = ZelmarVekMinimizationDiscovery::IdentityResult::Kind;
    if (result) {
        evidence.identityResults.push_back(*result);
    }
    if (result && result->kind != IdentityKind::valid && evidence.candidateDescriptions.size() < 2) {
        std::optional<std::size_t> position;
        for (std::size_t index = 0; index < entries.size(); ++index) {
            if (entries[index].element == entry.element) {
                position = index;
                break;
            }
        }
        std::vector<platform::WindowNumber> retained;
        for (const auto& [window, element] : knownWindows) {
            if (element == entry.element) {
                retained.push_back(window.windowID);
            }
        }
        if (std::optional<std::string> text = identityEvidence(entry, position, *result, std::move(retained))) {
            evidence.candidateDescriptions.push_back(std::move(*text));
        }
    }
    const bool identityLost =
        result && result->kind == IdentityKind::unavailable && result->error == platform::kAXErrorAPIDisabled;
    const bool roleLost = entry.role.kind == ZelmarVekMinimizationDiscovery::RoleResult::Kind::unavailable &&
                          entry.role.error == platform::kAXErrorAPIDisabled;
    if (identityLost || roleLost) {
        monitor_.reportCapabilityFailure(ZelmarVekMinimizationAccessibility::accessibilityLost);
    }
}

std::optional<std::string> ZelmarVekMinimizationWindowReader::identityEvidence(
    const ZelmarVekMinimizationDiscovery::Entry& entry, std::optional<std::size_t> position,
    const ZelmarVekMinimizationDiscovery::IdentityResult& result, std::vector<platform::WindowNumber> retainedIDs) {
    using IdentityKind = ZelmarVekMinimizationDiscovery::IdentityResult::Kind;
    if (result.kind == IdentityKind::valid) {
        return std::nullopt;
    }
    std::sort(retainedIDs.begin(), retainedIDs.end());
    std::string retained;
    for (std::size_t index = 0; index < retainedIDs.size() && index < 2; ++index) {
        retained += (index == 0 ? "" : "/") + std::to_string(retainedIDs[index]);
    }
    const bool plainRole = entry.role.kind == ZelmarVekMinimizationDiscovery::RoleResult::Kind::value;
    return "entry=" + (position ? std::to_string(*position) : std::string("unknown")) +
           ", root=" + (entry.isApplicationRoot ? "true" : "false") + ", role=" +
           (plainRole ? Diagnostics::capped(entry.role.role, maximumRoleLength) : std::string("unverified")) +
           ", retainedIDs=" + (retained.empty() ? std::string("none") : retained) +
           ", retainedCount=" + std::to_string(retainedIDs.size()) + ", result: " +
           (result.kind == IdentityKind::unavailable ? "AX error " + std::to_string(result.error)
                                                     : std::string("invalid zero window ID"));
}

void ZelmarVekMinimizationWindowReader::windowListNames(const std::vector<platform::WindowNumber>& numbers,
                                                        platform::Pid pid, PassState& pass) const {
    pass.windowListNames = monitor_.nativeWindowTitles(numbers, pid);
}

} // namespace zelmar
