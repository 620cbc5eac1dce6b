/*
 * Shows open and save panels by passing a description of the panel and its completion to the
 * world's user interface, which gives back the panel object. Both kinds go through one helper,
 * which first asks the fault rules and then logs the outcome.
 */
#include "platform/sim/ui/sim_file_panels.h"

#include "platform/sim/ui/world_user_interface.h"
#include "platform/sim/world.h"

namespace zelmar::platform::sim {

namespace {

Expected<std::shared_ptr<FilePanel>, Error> begin(World& world, const char* operation, const std::string& title,
                                                  ShownPanel panel, FilePanelCompletion completion) {
    // A fault ends the call before openPanel, so the completion is destroyed uncalled and the
    // returned error is all the caller gets.
    if (std::optional<FaultAction> fault = world.faults().take(std::string("FilePanels.") + operation, title)) {
        world.calls().record("FilePanels", operation, {title}, "failed");
        return unexpected(fault->error);
    }
    world.calls().record("FilePanels", operation, {title}, "shown");
    return std::shared_ptr<FilePanel>(world.ui().openPanel(std::move(panel), std::move(completion)));
}

} // namespace

Expected<std::shared_ptr<FilePanel>, Error> SimFilePanels::beginOpenPanel(OpenPanelOptions options,
                                                                          FilePanelCompletion completion) {
    // Copied before options is moved from, because the order in which begin's arguments are
    // evaluated is unspecified.
    const std::string title = options.title;
    return begin(world_, "beginOpenPanel", title, ShownPanel{ShownPanel::Kind::open, std::move(options), {}, {}},
                 std::move(completion));
}

Expected<std::shared_ptr<FilePanel>, Error> SimFilePanels::beginSavePanel(SavePanelOptions options,
                                                                          FilePanelCompletion completion) {
    const std::string title = options.title;
    return begin(world_, "beginSavePanel", title, ShownPanel{ShownPanel::Kind::save, {}, std::move(options), {}},
                 std::move(completion));
}

} // namespace zelmar::platform::sim
