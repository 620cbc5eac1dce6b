#pragma once

// SimFilePanels: open and save panels on the simulated Mac, answered through WorldUserInterface.
// A fault rule on "FilePanels.beginOpenPanel" or "FilePanels.beginSavePanel" makes showing fail
// with its error. Each panel is logged with its title.

#include "platform/ui/file_panels.h"

namespace zelmar::platform::sim {

class World;

class SimFilePanels final : public FilePanels {
public:
    explicit SimFilePanels(World& world) : world_(world) {}

    Expected<std::shared_ptr<FilePanel>, Error> beginOpenPanel(OpenPanelOptions options,
                                                               FilePanelCompletion completion) override;
    Expected<std::shared_ptr<FilePanel>, Error> beginSavePanel(SavePanelOptions options,
                                                               FilePanelCompletion completion) override;

private:
    World& world_;
};

} // namespace zelmar::platform::sim
