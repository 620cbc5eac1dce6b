#pragma once

// The drops of the editor's application lists, joined to the palettes' drags: a list that takes a
// drag tells the drag registry it hovers an application list and takes away the internal drag's
// not-allowed cursor; a shown list stands in the table the palettes' tile drags ask before they
// start; and a list stands in the window of ours that holds it (for a sheet, the window the sheet
// is attached to). Every call goes to the palette windows while they live and does nothing after.
// Main thread only.

#include "app/core/composition/subgraphs/palette_window_subgraph.h"
#include "editor/lists/application_list_services.h"

#include <memory>

namespace zelmar::app {

editor::ApplicationDropServices applicationListDrops(const platform::Host& host,
                                                     const std::weak_ptr<PaletteWindowSubgraph>& paletteWindows);

} // namespace zelmar::app
