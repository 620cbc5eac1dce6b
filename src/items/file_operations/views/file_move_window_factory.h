#pragma once

// The presenter's window factory on Qt Widgets: move-conflict windows that show the workspace's
// icon for the moved item and follow Option through `input`'s monitors, and transfer-issue windows
// that retire records on `background`; both register in `windows` when given. The composition root
// hands it to FileMoveConflictPresenter::create. `main`, `background`, `workspace`, `input` and
// `windows` outlive every window made.

#include "foundation/async/executors/executor.h"
#include "items/file_operations/moves/file_move_conflict_presenter.h"
#include "platform/apps/workspace.h"
#include "platform/input/pointer_input.h"
#include "platform/qt/windows/qt_window_stack.h"

namespace zelmar {

FileMoveWindowFactory makeFileMoveWindowFactory(Executor& main, Executor& background, platform::Workspace& workspace,
                                                platform::PointerInput& input,
                                                platform::qt::QtWindowStack* windows = nullptr);

} // namespace zelmar
