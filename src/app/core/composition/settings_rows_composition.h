#pragma once

// The editor's rows that the application's settings build: the reserve-space row over the store,
// the attached displays, the user's defaults, the reservation coordinator's last failure and the
// application's alerts; the minimized-windows section over the enable coordinator. The makers hold their sources
// weakly, through a handle that expires with the controller that owns them; a row made after the controller is
// gone is not made. Main thread only.

#include "editor/view/palettes_editor_services.h"
#include "platform/ui/alerts.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"

#include "foundation/uuid.h"

#include <functional>
#include <memory>
#include <set>
#include <string_view>

class QWidget;

namespace zelmar::app {

struct DockSubgraph;
struct MinimizationSubgraph;
struct StoreSubgraph;

// What the rows read. The application controller owns it.
struct SettingsRowSources {
    const StoreSubgraph& store;
    const DockSubgraph& dock;
    const MinimizationSubgraph& minimization;
    MainExecutor& mainExecutor;
    std::function<Task<platform::ModalResponse>(platform::Alert)> runModalAlert;
};

// The display records of the attached displays; none once the controller is gone.
std::set<Uuid> attachedDisplayRecordIDs(const std::weak_ptr<const SettingsRowSources>& sources);

std::function<QWidget*(editor::EditedPalette)>
spaceReservationRowMaker(std::weak_ptr<const SettingsRowSources> sources,
                         std::function<void(std::string_view anchor)> openHelp);
// The minimized-windows section over the one enable coordinator, with the Dock's own effect as the
// default animation.
std::function<QWidget*(editor::EditedPalette)>
minimizedWindowsSectionMaker(std::weak_ptr<const SettingsRowSources> sources,
                             std::function<void(std::string_view anchor)> openHelp);

} // namespace zelmar::app
