/*
 * Keeps what a folder level's bar draws from and ties it to observation: `follow` holds one
 * observation whose change handler is the subclass's `refresh`.
 */
#include "palette/coordination/views/folder_contents/folder_contents_level_bar.h"

#include "foundation/observation/observe.h"

#include <utility>

namespace zelmar::views {

FolderContentsLevelBar::FolderContentsLevelBar(std::shared_ptr<FolderContentsSession> session,
                                               std::shared_ptr<FolderContentsPresentation> presentation,
                                               const FolderContentsLevelActions& actions, int height, QWidget* parent)
    : QWidget(parent), session_(std::move(session)), presentation_(std::move(presentation)), actions_(actions) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(height);
}

// `refresh` is pure virtual here, so `follow` belongs in the subclass's constructor or later; a
// second call replaces the observation.
void FolderContentsLevelBar::follow(Executor& mainExecutor, std::function<void()> reads) {
    observation_ = observe(mainExecutor, std::move(reads), [this] { refresh(); });
    refresh();
}

} // namespace zelmar::views
