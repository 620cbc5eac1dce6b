#pragma once

// The folder popup's services on a host, as the program gives them, with the level views of
// `makeLevelView` and the manual executor and clock of a test or benchmark.

#include "palette/coordination/panels/folder_contents_panel_controller.h"
#include "platform/host.h"

namespace zelmar::test_support {

inline FolderContentsPanelController::Services folderPopupServices(const platform::Host& host, Executor& main,
                                                                   Clock& clock,
                                                                   FolderContentsLevelViewFactory makeLevelView) {
    FolderContentsPanelController::Services services;
    services.mainExecutor = &main;
    services.clock = &clock;
    services.pointerInput = host.pointerInput.get();
    services.menus = host.menus.get();
    services.application = host.application.get();
    services.makeLevelView = std::move(makeLevelView);
    return services;
}

} // namespace zelmar::test_support
