#include "items/file_operations/views/file_move_window_factory.h"

#include "items/file_operations/views/file_move_conflict_window.h"
#include "items/file_operations/views/file_move_issue_window.h"

#include <algorithm>

namespace zelmar {

QImage toQImage(const Image& image) {
    const auto& representations = image.representations();
    const auto largest = std::max_element(representations.begin(), representations.end(),
                                          [](const auto& a, const auto& b) { return a.pixelsWide() < b.pixelsWide(); });
    if (largest == representations.end()) {
        return {};
    }
    QImage bitmap(largest->pixels().data(), largest->pixelsWide(), largest->pixelsHigh(), largest->pixelsWide() * 4,
                  QImage::Format_RGBA8888_Premultiplied);
    QImage copy = bitmap.copy();
    if (largest->size().width > 0) {
        copy.setDevicePixelRatio(largest->pixelsWide() / largest->size().width);
    }
    return copy;
}

FileMoveWindowFactory makeFileMoveWindowFactory(Executor& main, Executor& background, platform::Workspace& workspace,
                                                platform::PointerInput& input, platform::qt::QtWindowStack* windows) {
    FileMoveWindowFactory factory;
    factory.makeConflictWindow = [&workspace, &input, windows](FileMoveConflict conflict,
                                                               FileMoveConflictCompletion completion) {
        auto environment = FileMoveConflictWindowController::standardEnvironment(
            input, [&workspace](const std::string& path) { return toQImage(workspace.iconForFile(path)); }, windows);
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
