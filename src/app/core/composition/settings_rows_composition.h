#pragma once

// The editor's rows that the application's settings build: the reserve-space row over the store,
// the attached displays, the user's defaults, the reservation coordinator's last failure and the
// application's alerts. The makers hold the controller weakly; a row made after the controller is
// gone is not made. Main thread only.

#include "editor/view/palettes_editor_services.h"

#include <functional>
#include <string_view>

class QWidget;

namespace zelmar::app {

class AppController;

std::function<QWidget*(editor::EditedPalette)>
spaceReservationRowMaker(AppController& controller, std::function<void(std::string_view anchor)> openHelp);

} // namespace zelmar::app
