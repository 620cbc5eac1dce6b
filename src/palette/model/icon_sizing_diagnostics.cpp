/*
 * Writes trace lines about icon-size editing to the log and to signposts, limited per session so
 * that a long drag does not flood them. Both record functions check the switch, build one message
 * from the model and hand it to write. The switch and the session counts share one process-wide
 * state that has no lock, so calls must stay on one thread.
 */
#include "palette/model/icon_sizing_diagnostics.h"

#include "foundation/logging/loggers.h"
#include "foundation/logging/signposter.h"

#include <fmt/format.h>

#include <chrono>
#include <unordered_map>

namespace zelmar {

namespace {

constexpr std::size_t kMaximumTrackedSessions = 32;
constexpr std::int64_t kWrittenEventsPerSession = 16;

struct State {
    bool isEnabled = false;
    std::unordered_map<Uuid, std::int64_t> sessionEventCounts;
};

State& state() {
    static State shared;
    return shared;
}

void write(const std::string& message) {
    // Seconds on the monotonic clock, not the time of day. It is read once, so the log line and
    // the signpost carry the same value and can be matched.
    const double uptime = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    Loggers::iconSizing.info("arrival=%{public}f %{public}s", uptime, message);
    static constexpr Signposter signposter(Loggers::iconSizing);
    signposter.emitEvent("Icon sizing", "arrival=%{public}f %{public}s", uptime, message);
}

std::string sessionText(const std::optional<IconSizingSessionRef>& session) {
    return session ? session->id.uuidString() : "none";
}

// The size being previewed during live sizing, or the configured one when there is no live
// appearance.
double liveIconSize(const PaletteModel& model) {
    const std::optional<PaletteAppearance> live = model.liveIconSizingAppearance();
    return live ? live->iconSize : model.configuration().appearance.iconSize;
}

} // namespace

void IconSizingDiagnostics::setEnabled(bool on) {
    state().isEnabled = on;
    if (!on) {
        state().sessionEventCounts.clear();
    }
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
        // A new session arriving at a full table empties it, so a session still running starts
        // again from 0 and may write sixteen more events.
        if (!counts.contains(session->id) && counts.size() >= kMaximumTrackedSessions) {
            counts.clear();
        }
        // The count is compared before it is raised: 0 to 15 pass and the seventeenth event is
        // dropped. Events without a session skip this limit.
        if (counts[session->id]++ >= kWrittenEventsPerSession) {
            return;
        }
    }
    write(fmt::format("value palette={} display={} session={} event=0 requested={} accepted={}",
                      model.configuration().id.uuidString(), model.displayRecordID().uuidString(), sessionText(session),
                      requested, liveIconSize(model)));
}

} // namespace zelmar
