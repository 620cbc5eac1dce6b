/*
 * Binds the services that every window needs into two closures, one for conflict windows and one
 * for issue windows, so the caller of the factory supplies just the conflict or issue and its
 * callbacks.
 */
#include "items/file_operations/views/file_move_window_factory.h"

#include "items/file_operations/views/file_move_conflict_window.h"
#include "items/file_operations/views/file_move_issue_window.h"
#include "platform/qt/qt_image.h"

namespace zelmar {

FileMoveWindowFactory makeFileMoveWindowFactory(Executor& main, Executor& background, platform::Workspace& workspace,
                                                platform::PointerInput& input, platform::qt::QtWindowStack* windows) {
    FileMoveWindowFactory factory;
    // The workspace and input are captured by reference and the window stack as a plain pointer,
    // so no copy of the factory keeps them alive.
    factory.makeConflictWindow = [&workspace, &input, windows](FileMoveConflict conflict,
                                                               FileMoveConflictCompletion completion) {
        auto environment = FileMoveConflictWindowController::standardEnvironment(
            input,
            [&workspace](const std::string& path) { return platform::qt::toQImage(workspace.iconForFile(path)); },
            windows);
        // The window takes over the conflict and its completion by move, and the caller owns the
        // window through the returned pointer.
        return std::make_unique<FileMoveConflictWindowController>(std::move(conflict), std::move(completion),
                                                                  std::move(environment));
    };
    factory.makeIssueWindow = [&main, &background, windows](FileTransferIssue issue,
                                                            FileMoveIssueWindowActions actions) {
        return std::make_unique<FileMoveIssueWindowController>(std::move(issue), std::move(actions), main, background,
                                                               windows);
    };
    return factory;
}

} // namespace zelmar
