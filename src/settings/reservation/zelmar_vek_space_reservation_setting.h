#pragma once

// ZelmarVekSpaceReservationSetting: the palette editor's "Ask macOS to reserve space" switch for one
// palette on the editor's display: what it shows, why it is disabled, the conflict text, and what
// flipping it does. It reads the stored palettes (observed reads) and writes only through
// ZelmarVekSpaceReservationSettings.
//
// - The switch shows the stored flag; a palette missing from the store reads as off.
// - Switching on when another stored palette already has the flag on remembers the one-time warning
//   as met ("reserveSpaceInMacOSWarned"). A palette that cannot have space on the editor's display
//   is left as it is. With competing palettes the answer is a request to confirm; otherwise the
//   flag is stored on at once and, when it was off and the warning was never met, the warning runs
//   in a task of its own that outlives the editor: "I Understand" remembers it, any other answer
//   turns the flag off again.
// - Switching off stores the flag off, with no question.
// Main thread only; the store outlives the setting and its warning.

#include "settings/reservation/zelmar_vek_space_reservation_settings.h"

#include "store/defaults/defaults_backend.h"

#include "platform/ui/alerts.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace zelmar::settings {

inline constexpr std::string_view kSpaceReservationWarnedKey = "reserveSpaceInMacOSWarned";

struct SpaceReservationServices {
    ZelmarStore* store = nullptr;
    // The record ids of the displays attached now (an observed read).
    std::function<std::set<Uuid>()> attachedDisplayRecordIDs;
    // The application's defaults, which keep whether the warning was met.
    std::shared_ptr<DefaultsBackend> defaults;
    std::function<Task<platform::ModalResponse>(platform::Alert)> runModalAlert;
    Executor* mainExecutor = nullptr;
};

class ZelmarVekSpaceReservationSetting {
public:
    using Request = ZelmarVekSpaceReservationSettings::Request;

    ZelmarVekSpaceReservationSetting(SpaceReservationServices services,
                                     std::function<PaletteConfiguration()> configuration, Uuid displayRecordID);

    bool isOn() const;
    bool isAutoHidden() const;
    bool isTopEdge() const;
    std::optional<std::string> disabledReason() const;
    std::optional<std::string> conflictMessage() const;

    // Answers the request the user is to confirm, when other palettes compete.
    std::optional<Request> switchOn();
    void switchOff();
    void confirm(const Request& request);

    static platform::Alert warning();
    static std::string confirmationTitle(const Request& request);
    static std::string confirmationMessage(const Request& request);

private:
    bool hasMetWarning() const;
    void applyDirectly(const Request& request);

    SpaceReservationServices services_;
    std::function<PaletteConfiguration()> configuration_;
    Uuid displayRecordID_;
};

} // namespace zelmar::settings
