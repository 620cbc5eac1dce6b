#pragma once

// The presenter's window factory on Qt Widgets: move-conflict windows that show the workspace's
// icon for the moved item, and transfer-issue windows that retire records on `background`.
// The composition root hands it to FileMoveConflictPresenter::create. `main`, `background` and
// `workspace` outlive every window made.

#include "foundation/async/executors/executor.h"
#include "foundation/image/image.h"
#include "items/file_operations/moves/file_move_conflict_presenter.h"
#include "platform/apps/workspace.h"

#include <QImage>

namespace zelmar {

FileMoveWindowFactory makeFileMoveWindowFactory(Executor& main, Executor& background, platform::Workspace& workspace);

// The image's largest bitmap (premultiplied RGBA), at its point size's device pixel ratio.
QImage toQImage(const Image& image);

} // namespace zelmar
