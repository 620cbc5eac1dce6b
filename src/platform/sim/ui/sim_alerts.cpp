/*
 * Both calls take the answer from the world's user interface and log it at once; runModal hands it
 * back as its return value, beginSheet through a completion.
 */
#include "platform/sim/ui/sim_alerts.h"

#include "platform/sim/ui/world_user_interface.h"
#include "platform/sim/world.h"

namespace zelmar::platform::sim {

ModalResponse SimAlerts::runModal(const Alert& alert) {
    const ModalResponse response = world_.ui().answerAlert(alert, std::nullopt);
    world_.calls().record("Alerts", "runModal", {alert.messageText}, std::to_string(response));
    return response;
}

void SimAlerts::beginSheet(const Alert& alert, WindowNumber parent, std::function<void(ModalResponse)> completion) {
    const ModalResponse response = world_.ui().answerAlert(alert, parent);
    world_.calls().record("Alerts", "beginSheet", {alert.messageText, std::to_string(parent)},
                          std::to_string(response));
    // The response is captured by value, since this call has returned by the time the task runs.
    world_.mainExecutor().post(
        world_.guarded([completion = std::move(completion), response] { completion(response); }));
}

} // namespace zelmar::platform::sim
