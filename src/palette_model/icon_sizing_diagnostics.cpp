#include "palette_model/icon_sizing_diagnostics.h"

#include "foundation/logging/loggers.h"
#include "foundation/logging/signposter.h"

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <unordered_map>

namespace zelmar {

namespace {

constexpr std::size_t kMaximumTrackedSessions = 32;
constexpr std::size_t kMaximumTrackedSequences = 32;
constexpr std::int64_t kWrittenEventsPerSession = 16;

constexpr std::array<std::pair<IconSizingDiagnostics::Boundary, std::string_view>, 2> kBoundaries{{
    {IconSizingDiagnostics::Boundary::dockTap, "dockTap"},
    {IconSizingDiagnostics::Boundary::editorWindow, "editorWindow"},
}};

// One press-drag-release sequence.
struct SequenceKey {
    IconSizingDiagnostics::Boundary boundary;
    std::int64_t window = 0;
    std::int64_t button = 0;

    auto operator<=>(const SequenceKey&) const = default;
};

enum class PointerPhase { press, release, drag };

// Left, right and other buttons, by Quartz event type.
std::optional<PointerPhase> phaseOf(std::uint32_t type) {
    switch (type) {
    case 1:
    case 3:
    case 25:
        return PointerPhase::press;
    case 2:
    case 4:
    case 26:
        return PointerPhase::release;
    case 6:
    case 7:
    case 27:
        return PointerPhase::drag;
    default:
        return std::nullopt;
    }
}

struct State {
    bool isEnabled = false;
    std::unordered_map<Uuid, std::int64_t> sessionEventCounts;
    // True once a drag of the sequence has been recorded.
    std::map<SequenceKey, bool> pointerSequences;
};

State& state() {
    static State shared;
    return shared;
}

void write(const std::string& message) {
    const double uptime = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    Loggers::iconSizing.info("arrival=%{public}f %{public}s", uptime, message);
    static constexpr Signposter signposter(Loggers::iconSizing);
    signposter.emitEvent("Icon sizing", "arrival=%{public}f %{public}s", uptime, message);
}

std::string sessionText(const std::optional<IconSizingSessionRef>& session) {
    return session ? session->id.uuidString() : "none";
}

double liveIconSize(const PaletteModel& model) {
    const std::optional<PaletteAppearance> live = model.liveIconSizingAppearance();
    return live ? live->iconSize : model.configuration().appearance.iconSize;
}

} // namespace

void IconSizingDiagnostics::setEnabled(bool on) {
    state().isEnabled = on;
    if (!on) {
        state().sessionEventCounts.clear();
        state().pointerSequences.clear();
    }
}

std::string_view IconSizingDiagnostics::rawValue(Boundary boundary) {
    for (const auto& [value, text] : kBoundaries) {
        if (value == boundary) {
            return text;
        }
    }
    return {};
}

bool IconSizingDiagnostics::isEnabled() {
    return state().isEnabled;
}

void IconSizingDiagnostics::recordArrival(std::string_view label, const PaletteModel& model) {
    if (!isEnabled()) {
        return;
    }
    write(fmt::format("{} palette={} display={} session={} event=0 window=0 owner={} size={}", label,
                      model.configuration().id.uuidString(), model.displayRecordID().uuidString(),
                      sessionText(model.iconSizingSession()), model.ownsIconSizingInteraction(), liveIconSize(model)));
}

void IconSizingDiagnostics::recordSessionEvent(const PaletteModel& model, double requested) {
    if (!isEnabled()) {
        return;
    }
    const std::optional<IconSizingSessionRef> session = model.iconSizingSession();
    if (session) {
        std::unordered_map<Uuid, std::int64_t>& counts = state().sessionEventCounts;
        if (!counts.contains(session->id) && counts.size() >= kMaximumTrackedSessions) {
            counts.clear();
        }
        if (counts[session->id]++ >= kWrittenEventsPerSession) {
            return;
        }
    }
    write(fmt::format("value palette={} display={} session={} event=0 requested={} accepted={}",
                      model.configuration().id.uuidString(), model.displayRecordID().uuidString(), sessionText(session),
                      requested, liveIconSize(model)));
}

void IconSizingDiagnostics::recordPointerEvent(Boundary boundary, const PointerEvent& event,
                                               std::string_view decision) {
    if (!isEnabled()) {
        return;
    }
    const std::optional<PointerPhase> phase = phaseOf(event.type);
    if (!phase) {
        return;
    }
    std::map<SequenceKey, bool>& sequences = state().pointerSequences;
    const SequenceKey key{boundary, event.window, event.button};
    const auto found = sequences.find(key);
    if (*phase == PointerPhase::drag && found != sequences.end() && found->second) {
        return;
    }
    if (found == sequences.end() && sequences.size() >= kMaximumTrackedSequences) {
        sequences.clear();
    }
    switch (*phase) {
    case PointerPhase::release:
        sequences.erase(key);
        break;
    case PointerPhase::press:
        sequences.insert_or_assign(key, false);
        break;
    case PointerPhase::drag:
        sequences.insert_or_assign(key, true);
        break;
    }
    write(fmt::format("pointer boundary={} type={} event={} screen_x={} screen_y={} button={} window={} target_pid={} "
                      "destination_window={} destination_pid={} decision={}",
                      rawValue(boundary), event.type, event.timestamp, event.x, event.y, event.button, event.window,
                      event.targetProcess, event.destinationWindow, event.destinationProcess, decision));
}

void IconSizingDiagnostics::recordPointerBoundary(Boundary boundary, const platform::TapEvent& event,
                                                  std::int64_t destinationWindow, std::int64_t destinationProcess,
                                                  std::string_view decision) {
    if (!isEnabled()) {
        return;
    }
    const Point location = event.unflippedLocation();
    recordPointerEvent(boundary,
                       PointerEvent{static_cast<std::uint32_t>(event.event().type), event.timestamp(), location.x,
                                    location.y, event.integerField(platform::TapEventField::button),
                                    event.integerField(platform::TapEventField::windowNumber),
                                    event.integerField(platform::TapEventField::targetPid), destinationWindow,
                                    destinationProcess},
                       decision);
}

void IconSizingDiagnostics::record(const std::function<std::string()>& message) {
    if (!isEnabled()) {
        return;
    }
    write(message());
}

void IconSizingDiagnostics::recordDockTapDisabled(std::uint32_t eventType, std::string_view target) {
    if (!isEnabled()) {
        return;
    }
    write(fmt::format("dock-tap-disabled type={} target={}", eventType, target));
}

void IconSizingDiagnostics::recordDockMovement(std::string_view tap, const platform::TapEvent& event, bool redirected) {
    if (!isEnabled()) {
        return;
    }
    const Point location = event.unflippedLocation();
    // The event's own time, in whole nanoseconds, as the tap reads it.
    const auto nanoseconds = static_cast<std::int64_t>(std::llround(event.timestamp() * 1e9));
    write(fmt::format("dock-movement tap={} event_target_pid={} event={} screen_x={} screen_y={} decision={}", tap,
                      event.integerField(platform::TapEventField::targetPid), nanoseconds, location.x, location.y,
                      redirected ? "redirected" : "pass-through"));
}

} // namespace zelmar
